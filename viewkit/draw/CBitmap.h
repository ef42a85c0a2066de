#pragma once

#include <cstddef>
#include <memory>

#include "viewkit/draw/CBaseObject.h"
#include "viewkit/draw/CRect.h"

namespace VSTGUI {

class CDrawContext;
struct CBitmapImpl;

// A picture of width x height points held at a scale factor (pixels per point).
class CBitmap : public CBaseObject {
public:
    // A transparent bitmap.
    CBitmap(CCoord dWidth, CCoord dHeight, double dScaleFactor = 1.0);
    ~CBitmap() override;

    // Decodes an image file held in memory (BMP, PNG); null when it cannot be decoded.
    // The caller owns the returned bitmap.
    static CBitmap* createFromMemory(const void* pData, size_t nSize);

    CCoord getWidth() const;
    CCoord getHeight() const;
    double getScaleFactor() const;
    bool isLoaded() const;

    void draw(CDrawContext* pContext, const CRect& dest, const CPoint& offset = CPoint(0, 0),
              float fAlpha = 1.f);

    CBitmapImpl* getImpl() const { return m_pImpl.get(); }

private:
    CBitmap();
    std::unique_ptr<CBitmapImpl> m_pImpl;
};

}  // namespace VSTGUI
