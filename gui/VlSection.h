#pragma once
// The common base of the editor's six sections. Each is a view group on the editor's one frame,
// built by UpdateView from the editor's unit list, placed with MoveTo and told about unit
// changes and meter levels. This base builds nothing: it is an empty, zero-size section, and
// the real sections override what they show.
#include <cstdint>
#include <string>

#include "gui/ViewGroup.h"
#include "shared/VlGuiHost.h"
#include "shared/VlResult.h"

class CUnitMan;
class CVstEditor;

class CVlSection : public CViewGroup, public ILOParCallback
{
public:
    CVlSection(CFrame* pFrame, CVstEditor* pEditor);
    ~CVlSection() override;

    // (Re)builds the section from the editor and sets its group rectangle.
    virtual void UpdateView();
    virtual void TimerTick() {}
    // 11 without a model or parameters, 0 once passed on.
    virtual tVlResult ParamChanged(CUnitMan* pUnit, bool bUnitLevel, uint32_t reason, uint32_t index,
                                   float value, std::wstring* text);
    // Shows the unit's meter levels and sets the keep flag of each level shown.
    virtual void PpmChanged(CUnitMan* pUnit);

    void GetGroupSize(VSTGUI::CRect& rect) override;
    void PlaceViews(bool bForce) override;
    // ILOParCallback
    PARAM_RESULT LayoutParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;

    CVstEditor* GetEditor() const { return m_pEditor; }

protected:
    CVstEditor* m_pEditor;
};
