#pragma once
// A bar of group boxes beside the detail matrix's channel strips: one rounded box per group of
// channels, 20 points per channel along the bar, with the group's name (a second line after
// '\n' in the second font and colour; turned by 90 degrees on a vertical bar). The boxes are
// drawn once into an image, and the bar shows the part of it at its scroll offset; each name
// stands centred in the part of its box in view. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/VlGuiElem.h"
#include "viewkit/draw/CBitmap.h"
#include "viewkit/draw/CFontDesc.h"

class IVlSectionHost;

class CMatChanGr : public CView, public CVlGuiElem {
public:
    static constexpr double kCell = 20;

    CMatChanGr(const CRect& rect, IVlSectionHost* pHost, bool bHorizontal);

    // n groups of 0 channels without names.
    void SetNumGroups(uint32_t n);
    // Ignored past the group count; a null name keeps the old one.
    void SetGroup(uint32_t nIndex, uint32_t nChannels, const char* pName);
    // The view takes the visible rectangle; the image is drawn at the content's size.
    void SetSize(const CRect& visible, const CRect& content);
    void SetFont(VSTGUI::CFontRef pFirst, VSTGUI::CFontRef pSecond);
    void SetFontColor(const CColor& first, const CColor& second);
    // In whole cells: the offset is rounded down to 20 points.
    void SetScroll(const CPoint& pixels);

    void draw(CDrawContext* pContext) override;

    uint32_t GetNumGroups() const { return static_cast<uint32_t>(m_vGroups.size()); }
    uint32_t GetGroupChannels(uint32_t n) const { return n < m_vGroups.size() ? m_vGroups[n].channels : 0; }
    std::string GetGroupName(uint32_t n) const { return n < m_vGroups.size() ? m_vGroups[n].name : ""; }
    const CPoint& GetScroll() const { return m_Scroll; }
    bool IsHorizontal() const { return m_bHorizontal; }
    // The drawn boxes (null before the first drawing with groups).
    VSTGUI::CBitmap* GetImage() const { return m_pImage; }

private:
    struct GROUP {
        uint32_t channels = 0;
        std::string name;
    };
    void Rebuild();
    void DrawName(CDrawContext* pContext, const CRect& box, const std::string& sName) const;

    IVlSectionHost* m_pHost;
    SharedPointer<VSTGUI::CBitmap> m_pImage;
    bool m_bHorizontal;
    CRect m_Content;
    CPoint m_Scroll;
    std::vector<GROUP> m_vGroups;
    VSTGUI::CFontRef m_pFont;
    VSTGUI::CFontRef m_pSubFont;
    CColor m_FontColor;
    CColor m_SubFontColor;
    bool m_bRedraw = true;
};
