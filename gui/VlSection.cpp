/*
 * Gives the base section its defaults. UpdateView shrinks the group rectangle to its top-left
 * corner. ParamChanged returns 11 when the unit, the editor or the unit's parameters are missing,
 * and 0 otherwise. Placement, meter and layout calls do nothing.
 */
#include "gui/VlSection.h"

#include "gui/UnitMan.h"

CVlSection::CVlSection(CFrame* pFrame, CVstEditor* pEditor) : CViewGroup(pFrame), m_pEditor(pEditor) {}

CVlSection::~CVlSection() = default;

void CVlSection::UpdateView()
{
    // Nothing to show: a zero-size rectangle where the section was placed.
    m_GroupRect = VSTGUI::CRect(m_GroupRect.left, m_GroupRect.top, m_GroupRect.left, m_GroupRect.top);
}

tVlResult CVlSection::ParamChanged(CUnitMan* pUnit, bool, uint32_t, uint32_t, float, std::wstring*)
{
    if (!pUnit || !m_pEditor || !pUnit->m_pVlParams)
        return 11;
    return 0;
}

void CVlSection::PpmChanged(CUnitMan*) {}

void CVlSection::GetGroupSize(VSTGUI::CRect& rect)
{
    rect = m_GroupRect;
}

void CVlSection::PlaceViews(bool) {}

PARAM_RESULT CVlSection::LayoutParamChanged(uint32_t, uint32_t, float, std::wstring*)
{
    return PR_DONE;
}
