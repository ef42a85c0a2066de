#pragma once
// The GUI's editor: owns the frame inside the application's host widget, the bitmap set, the
// six sections and one unit model per inventory entry. It stacks the sections, sizes the host
// to them, keeps the unit list in step with the inventory, hands unit changes and meter levels
// to the sections and redraws dirty views on the idle step. Structural changes are never
// rebuilt inside a notification: they leave a pending view update for the next idle step.
// Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/kit/VlBitmaps.h"
#include "gui/model/LOParams.h"
#include "gui/model/UnitMan.h"
#include "gui/section/VlSection.h"
#include "gui/section/VlSectionHost.h"
#include "shared/SectionOrder.h"
#include "shared/VlGuiHost.h"
#include "shared/VlInvent.h"
#include "viewkit/frame/CFrame.h"

class IVlProfMan;

// One entry of the editor's unit list.
struct GUI_UNIT_DESC {
    std::wstring key;
    VL_STATUS status = VL_STATUS_PORT_CLOSED;
    IVlParams* pVlParams = nullptr;  // owned by the inventory
    CUnitMan* pUnitMan = nullptr;    // owned by the editor
};

class CVstEditor : public VSTGUI::VSTGUIEditorInterface,
                   public IVlInventCallback,
                   public CLOParams,
                   public CVlBitmaps,
                   public IUnitManEditor,
                   public IVlSectionHost {
public:
    CVstEditor(IGuiCont* pHost, IVlInvent* pInvent, IVlProfMan* pProfMan, ProgramSettings settings);
    ~CVstEditor() override;
    CVstEditor(const CVstEditor&) = delete;
    CVstEditor& operator=(const CVstEditor&) = delete;

    // --- Frame, layout and redraw ---
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect& oldSize) override;
    void dpiChanged() override;
    // Always true; whether a frame could be made shows in getFrame().
    virtual bool open(void* pParentView);
    virtual void close();
    void UpdViews();
    bool ResizeParent(bool bForce) override;
    void UpdSucViews(VIEW_CLASS viewClass) override;
    void UpdViewsOnIdle(VIEW_CLASS viewClass) override;
    void idle();
    void TimerTick();
    void SetScrollOffset(int32_t x, int32_t y);
    ProgramSettings GetProgramSettings() const override { return m_Settings; }
    VIEW_CLASS GetPendingUpdate() const { return m_ePending; }

    // --- Unit list and fan-out ---
    tVlResult StatusChanged(const std::wstring& key, VL_STATUS status) override;
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override;
    tVlResult ParamChanged(CUnitMan* pUnit, bool bUnitLevel, uint32_t reason, uint32_t index, float value,
                           std::wstring* text) override;
    void PpmChanged(CUnitMan* pUnit, uint32_t count, SPpmBuffer* records) override;
    PARAM_RESULT CheckCaps(uint32_t index, float value) override;
    void UpdChanRefs() override;

    // --- Services of the sections ---
    CVlBitmaps& Bitmaps() override { return *this; }
    const CColor& GetColor(uint32_t nIndex) const override { return CVlBitmaps::GetColor(nIndex); }
    ILOParams* LayoutParams() override { return this; }
    uint32_t GetNumUnits(CHAN_TYPE type) const override;
    uint32_t GetNumChans(CHAN_TYPE type) const override;
    CUnitMan* GetUnitMan(CHAN_TYPE type, uint32_t nChan) const override;
    CUnitMan* GetMonUnitMan() override;
    IVlParams* GetVlParams(CUnitMan* pUnit) const override;
    IVlProfMan* GetVlProfMan() const override { return m_pProfMan; }

    const std::vector<GUI_UNIT_DESC>& GetUnits() const { return m_vUnits; }
    CVlSection* GetSection(VL_SECTION s) const { return s < SECTION_COUNT ? m_aSections[s].get() : nullptr; }

protected:
    // Makes one section; the editor holds the reference returned.
    virtual CVlSection* CreateSection(VL_SECTION s, VSTGUI::CFrame* pFrame);

private:
    static int32_t PendingRank(VIEW_CLASS v);
    bool AllSections() const;
    void ReleaseSections();
    void MoveBelow(VL_SECTION moved, VL_SECTION above);
    bool IsUsable(IVlParams* pParams) const;
    void RaisePending(VIEW_CLASS v);
    void DeleteUnits();
    // Refreshes m_vKnownUnits from m_vUnits; after every change of the list.
    void IndexUnits();

    void* m_pParentView = nullptr;
    IVlInvent* m_pInvent;
    IVlProfMan* m_pProfMan;
    IGuiCont* m_pHost;
    uint32_t m_hInventCallback = 0;
    std::vector<GUI_UNIT_DESC> m_vUnits;
    // The unit models of m_vUnits, sorted: sections ask for a unit's parameters per value read.
    std::vector<const CUnitMan*> m_vKnownUnits;
    mutable size_t m_nUnitHint = 0;  // where the last GetUnitMan found its unit
    std::array<VSTGUI::SharedPointer<CVlSection>, SECTION_COUNT> m_aSections{};
    bool m_bRedrawAll = false;
    bool m_bRescaling = false;
    VIEW_CLASS m_ePending = VC_NONE;
    bool m_bUpdating = false;
    int32_t m_nScrollX = 0;  // where the window shows the frame from (points)
    ProgramSettings m_Settings;
};
