/*
 * Implements the box shared by the button and menu arrays: a background that draws its optional
 * title at a fixed offset, and a group whose size is that background's rectangle. The derived
 * arrays fill m_vControls. MoveView shifts every entry, and ClearBox drops them all together with
 * the background.
 */
#include "gui/strips/ArrBox.h"

using namespace VSTGUI;

CArrBack::CArrBack(const CRect& rect, const CPoint& titleAt) : CVlBack(rect, 2, true), m_TitleAt(titleAt)
{
    setFadeWhenDisabled(false);
    setMouseEnabled(false);
}

void CArrBack::draw(CDrawContext* pContext)
{
    CVlBack::draw(pContext);
    if (!pContext || m_sTitle.empty())
        return;
    pContext->setFont(kNormalFontSmall, 0, kBoldFace);
    pContext->setFontColor(kBlackCColor);
    const CRect& r = getViewSize();
    const CPoint at = r.getTopLeft() + m_TitleAt;
    // The title line is 18 points high, like CArrBox::kTitleHeight; with the button array's offset
    // of (2, 2) it runs from 2 points inside the left edge to the box's right edge.
    pContext->drawString(m_sTitle.c_str(), CRect(at.x, at.y, r.right + m_TitleAt.x - 2, at.y + 18), kLeftText,
                         true);
}

void CArrBox::GetGroupSize(CRect& rect)
{
    rect = m_pBack ? m_pBack->getViewSize() : CRect();
}

void CArrBox::PlaceViews(bool /*bForce*/) {}

void CArrBox::MoveView(const CPoint& p)
{
    // Stops at whichever is smaller, the entry count or the list size.
    for (uint32_t i = 0; i < m_nControls && i < m_vControls.size(); ++i) {
        m_vControls[i].position = m_vControls[i].position + p;
        UpdSubview(i);
    }
}

void CArrBox::SetTitle(const char* pTitle)
{
    if (!m_pBack || !m_bTitle)
        return;
    const std::string s = pTitle ? pTitle : "";
    // A null title counts as empty; an unchanged text is not redrawn.
    if (s == m_pBack->GetTitle())
        return;
    m_pBack->SetTitle(pTitle);
    setDirty(true);
}

void CArrBox::PrepareBackground(const CRect& rect)
{
    if (m_pBack)
        m_pBack->setViewSize(rect, true);
    else
        m_pBack = makeOwned<CArrBack>(rect, m_TitleAt);
}

void CArrBox::ClearBox()
{
    RemSubviews(true, 0);
    m_vControls.clear();
    m_nControls = 0;
    m_pBack = nullptr;
}
