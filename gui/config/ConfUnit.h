#pragma once
// One unit's configuration panel, 560 x 343: a row of view buttons ("Sync.", "Dante", ...) for
// the kinds of interface the unit has, a column of scope buttons ("Main", "Madi coax", "Card 1"
// ...) for the ports or cards of the chosen view, and up to four menu groups of settings, each
// an option menu of the values the unit accepts or a text field. What the groups hold comes
// from ConfMenus.h. Every setting writes its unit parameter and shows what the unit reports.
// Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "gui/config/ConfMenus.h"
#include "gui/kit/ViewGroup.h"
#include "gui/strips/ButArr.h"
#include "gui/strips/MenuArr.h"
#include "shared/CConversions.h"
#include "shared/IVlParams.h"

class CUnitMan;
class IVlSectionHost;

class CConfUnit : public CViewGroup, public VSTGUI::CControlListener, public CConversions {
public:
    static constexpr double kWidth = 560;
    static constexpr double kHeight = 343;
    static constexpr uint32_t kTagView = 0x40000;        // + view
    static constexpr uint32_t kTagScope = 0x41000;       // + scope
    static constexpr uint32_t kTagSetting = 0x10000000;  // + flat index

    CConfUnit(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost);
    ~CConfUnit() override;
    CConfUnit(const CConfUnit&) = delete;
    CConfUnit& operator=(const CConfUnit&) = delete;

    // Binds the panel to the unit and shows the "Sync." view; may run again on a built panel.
    // bKeepView: the same unit stays on the view and port shown while it still has them.
    // False without unit, editor or the unit's parameters.
    bool Initialize(CUnitMan* pUnit, bool bKeepView = false);
    void Terminate();

    void SelectView(uint32_t nViewTag);
    void SetScope(uint32_t nViewTag);
    void SelectScope(uint32_t nScopeTag, bool bNoScopeButtons);
    // Builds the four menu groups of the current view at the scope.
    void SetMenus(uint32_t nScopeTag);
    bool InitMenu(CMenuArr* pGroup, uint32_t nItem, int32_t nTag, const char* pTitle, bool bTextField);
    // Fill an item from the unit; true when it is usable.
    bool UpdEdit(CVlTextEdit* pField);
    bool UpdMenu(CVlOptionMenu* pMenu);

    void valueChanged(VSTGUI::CControl* pControl) override;
    // 0 (also for other units); 11 without the unit's parameters or menu groups.
    PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                              float value, std::wstring* text);
    void GetGroupSize(CRect& rect) override;
    void PlaceViews(bool bForce) override;

    CUnitMan* GetUnitMan() const { return m_pUnitMan; }
    uint32_t GetCurrentView() const { return m_nView; }
    uint32_t GetCurrentScope() const { return m_nScope; }
    CButArr* GetViewRow() const { return m_pViewRow; }
    CButArr* GetScopeColumn() const { return m_pScopeColumn; }
    CMenuArr* GetGroup(uint32_t g) const { return g < kConfGroups ? m_apGroups[g].get() : nullptr; }
    // Whether slot g holds a group now (a cleared slot keeps its object).
    bool HasGroup(uint32_t g) const { return g < kConfGroups && m_aGroupBuilt[g]; }
    const CONF_GROUPS& GetGroupDescriptions() const { return m_Groups; }
    float GetRowOffset() const { return m_fRowOffset; }

private:
    IVlParams* Params() const;
    const CColor& SchemeColor(uint32_t nRole) const;
    // The row or column of buttons with the texts and tags given.
    void InitButtons(CButArr& arr, const CPoint& at, uint32_t nPerColumn, uint32_t nFirstTag,
                     const std::vector<std::pair<uint32_t, const char*>>& vButtons);
    void BuildGroup(uint32_t g, const CONF_GROUP& d, double& dPrevWidth, double& dPrevHeight,
                    double dGroup0Height);
    // The channel-range menus of the second MADI layout.
    bool UpdRangeMenu(CVlOptionMenu* pMenu, IVlParams* pParams, uint32_t nIndex, const PARAM_DEF& def);
    void Rebuild();
    static bool HasButton(CButArr& arr, uint32_t nTag);

    IVlSectionHost* m_pHost;         // not owned
    CUnitMan* m_pUnitMan = nullptr;  // not owned
    SharedPointer<CVlBack> m_pBack;
    SharedPointer<CButArr> m_pViewRow;
    SharedPointer<CButArr> m_pScopeColumn;
    std::array<SharedPointer<CMenuArr>, kConfGroups> m_apGroups;
    std::array<bool, kConfGroups> m_aGroupBuilt{};
    CONF_GROUPS m_Groups;
    float m_fRowOffset = 0;
    uint32_t m_nView = kTagView;
    uint32_t m_nScope = kTagScope;
    CONF_UNIT_FACTS m_Facts;
};
