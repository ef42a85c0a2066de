#pragma once

#include <cstdint>
#include <string>

#include "viewkit/draw/CBaseObject.h"
#include "viewkit/draw/CRect.h"

namespace VSTGUI {

enum CTxtFace : int32_t {
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
};

// A font: family name, size in points and face bits (CTxtFace).
class CFontDesc : public CBaseObject {
public:
    CFontDesc(const char* pName = "", CCoord dSize = 12, int32_t nStyle = kNormalFace)
        : m_Name(pName ? pName : ""), m_dSize(dSize), m_nStyle(nStyle)
    {}

    const std::string& getName() const { return m_Name; }
    CCoord getSize() const { return m_dSize; }
    int32_t getStyle() const { return m_nStyle; }
    void setName(const char* pName) { m_Name = pName ? pName : ""; }
    void setSize(CCoord dSize) { m_dSize = dSize; }
    void setStyle(int32_t nStyle) { m_nStyle = nStyle; }

private:
    std::string m_Name;
    CCoord m_dSize;
    int32_t m_nStyle;
};

using CFontRef = CFontDesc*;

// The standard fonts; they live for the whole process. An empty name means the toolkit's
// sans-serif family.
extern const CFontRef kSystemFont;
extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontSmaller;
extern const CFontRef kNormalFontVerySmall;
extern const CFontRef kNormalFontTiny;
extern const CFontRef kSymbolFont;

}  // namespace VSTGUI
