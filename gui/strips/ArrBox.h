#pragma once
// What the button array and the menu array share: a raised background box with an optional
// bold title line above the controls, the title and group-size handling, moving the whole
// box and tearing it down. Main thread only.
#include <cstdint>
#include <string>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiControls.h"

// The array's background: a raised box with an optional title, drawn at titleAt from the
// box's top-left corner.
class CArrBack : public CVlBack {
public:
    CArrBack(const CRect& rect, const CPoint& titleAt);

    void SetTitle(const char* pTitle) { m_sTitle = pTitle ? pTitle : ""; }
    const std::string& GetTitle() const { return m_sTitle; }
    void draw(CDrawContext* pContext) override;

private:
    std::string m_sTitle;
    CPoint m_TitleAt;
};

class CArrBox : public CViewGroup {
public:
    static constexpr uint32_t kNoTag = 0xFFFFFFFF;
    static constexpr double kTitleHeight = 18;

    void GetGroupSize(CRect& rect) override;
    void PlaceViews(bool bForce) override;
    void MoveView(const CPoint& p);
    // Only for a box made with a title line; redraws when the text changes.
    void SetTitle(const char* pTitle);
    CArrBack* GetBackground() const { return m_pBack; }

protected:
    CArrBox(CFrame* pFrame, const CPoint& titleAt) : CViewGroup(pFrame), m_TitleAt(titleAt) {}
    // The background made at rect, or the one there resized to it.
    void PrepareBackground(const CRect& rect);
    // Everything off the frame and released, the background too.
    void ClearBox();

    SharedPointer<CArrBack> m_pBack;
    bool m_bTitle = false;

private:
    CPoint m_TitleAt;
};
