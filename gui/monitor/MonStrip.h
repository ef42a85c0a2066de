#pragma once
// One monitor of the monitor profile as a column of the monitor section: its name, its sources
// (with optional mix strips), the source mode, its outputs and fold-downs, the speakers of the
// active output set, dim, cut and reference, the delay knob, the level fader with the meters of
// the active output set, and on request the speaker equaliser pane at its right. Every control
// writes the profile's monitor processing or its groups; the strip shows what the profile
// reports back (MonParamChanged, GroupChanged). Only the meters and the availability of delay
// and equaliser come from the monitor unit itself. Main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlKnobView.h"
#include "gui/monitor/SpkEq.h"
#include "gui/section/Header.h"
#include "gui/section/VlBinding.h"
#include "gui/strips/ButArr.h"
#include "gui/strips/VlStrip.h"
#include "gui/strips/VlStripArr.h"
#include "shared/CConversions.h"
#include "shared/IVlParams.h"
#include "shared/VlProfile.h"

class CUnitMan;
class IVlSectionHost;

class CMonStrip : public CViewGroup, public IVlTab, public VSTGUI::CControlListener, public CConversions {
public:
    static constexpr double kHeight = 328;
    static constexpr double kFaderLength = 248;
    static constexpr uint32_t kSourceRows = 10;
    static constexpr uint32_t kDelayDecimals = 2;

    // Tags of the strip's own controls; buttons that write a parameter carry its index.
    static constexpr int32_t kTagFader = CVlStrip::kTagFader;
    static constexpr int32_t kTagGain = CVlStrip::kTagGain;
    static constexpr int32_t kTagSetName = CVlStrip::kTagName;
    static constexpr int32_t kTagSourceName = CVlStrip::kTagName + 1;  // + source
    static constexpr int32_t kTagMonName = 0x1500;
    static constexpr int32_t kTagDelay = 0x1A00;  // value text + 1, "En" + 2
    static constexpr int32_t kTagSource = 0x2000;
    static constexpr int32_t kTagMode = 0x2800;  // "Switch"/"Sum", "All", "Exp>>"/"Col<<"
    static constexpr int32_t kTagOutput = 0x3000;
    static constexpr int32_t kTagFoldDown = 0x4000;
    static constexpr int32_t kTagSpeaker = 0x5000;
    static constexpr int32_t kTagFunction = 0x6000;      // "Dim", "Cut", "Ref", "Eq >>"
    static constexpr uint32_t kTagIndex = 0x20000000;    // tag = flat index | this
    static constexpr uint32_t kTagConvert = 0x01000000;  // with kTagIndex: fader law or inverted
    static constexpr uint32_t kIndexMask = 0x00FFFFFF;

    // The section is told to lay itself out again whenever the strip's size changes.
    CMonStrip(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost, CViewGroup* pSection);
    ~CMonStrip() override;
    CMonStrip(const CMonStrip&) = delete;
    CMonStrip& operator=(const CMonStrip&) = delete;

    // Builds the strip for a monitor group. False without the monitor unit, the profile, its
    // parameters or groups, or when the group is no monitor.
    bool Initialize(int32_t nMonitorId);
    // Lays every control out for a fader strip with n meters.
    void InitStrip(uint32_t n);
    // The meter records for an output set (-1: the one kept); answers their count.
    uint32_t InitPpm(int32_t nSetId);
    void Terminate();

    // 0x80070005 without unit, host, fader strip or profile.
    tVlResult PpmChanged(CUnitMan* pUnit);

    void EnableGroup(bool bEnable) override;
    void GetGroupSize(CRect& rect) override;
    void PlaceViews(bool bForce) override;

    uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn) override;
    bool GetTabRef(uint32_t& nRow, uint32_t& nColumn) override;
    void SetTabCallback(IVlTabCallback* pCallback) override;
    void SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet) override;

    void valueChanged(VSTGUI::CControl* pControl) override;
    // A change of the monitor processing. 11 without the profile, its parameters or groups.
    PARAM_RESULT MonParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text);
    // A change of the profile's groups. 0x80070005 without host, buttons, profile or for a
    // negative group ID.
    tVlResult GroupChanged(uint32_t reason, int32_t nGroupId, int32_t nElement);
    // A change at a unit: only the monitor unit's enabled state and what the pane follows.
    PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                              float value, std::wstring* text);
    // The monitor unit the strip shows meters of (a new one after the profile's main unit
    // changed); null while there is none.
    void SetMonUnit(CUnitMan* pUnit);

    struct METER_REC {
        uint32_t nChannel = 0;
        bool bOutput = false;
    };

    int32_t GetActiveSetId() const { return m_nActiveSetId; }
    bool IsPaneOpen() const { return m_bPaneOpen; }
    bool IsDelayAvail() const { return m_bDelayAvail; }
    const std::vector<METER_REC>& GetMeterRecords() const { return m_vMeters; }

    CSimpleHeader* GetHeader() const { return m_pHeader; }
    CVlStrip* GetFaderStrip() const { return m_pFaderStrip; }
    CVlStripArr* GetSourceStrips() const { return m_pSourceStrips; }
    CButArr* GetSourceButtons() const { return m_pSourceButtons; }
    CButArr* GetModeButtons() const { return m_pModeButtons; }
    CButArr* GetOutputButtons() const { return m_pOutputButtons; }
    CButArr* GetFoldDownButtons() const { return m_pFoldDownButtons; }
    CButArr* GetSpeakerButtons() const { return m_pSpeakerButtons; }
    CButArr* GetFunctionButtons() const { return m_pFunctionButtons; }
    CVlKnobView* GetDelayKnob() const { return m_pDelayKnob; }
    CSpkEq* GetPane() const { return m_pPane; }
    // Rows per column of the output and fold-down lists at the last lay-out, and whether the
    // fold-downs stood beside the outputs.
    uint32_t GetOutputRows() const { return m_nOutputRows; }
    uint32_t GetFoldDownRows() const { return m_nFoldDownRows; }
    bool FoldDownsBeside() const { return m_bSideBySide; }

private:
    // Locks the fader and level field when the reference lock is on or the strip is disabled.
    void ApplyGainLock(bool bReferenceLock);
    IVlParams* Params() const;
    IVlGroups* Groups() const;
    GROUP_DEF* Group(int32_t nId) const;
    uint32_t IndexOf(uint32_t nId) const;
    bool ReadParam(uint32_t nIndex, float& f) const;
    bool Available(uint32_t nIndex, float fValue) const;
    bool ElementActive(const GROUP_ELEM& e) const;
    // The output set of a monitor: the last (or the first) active element's group, -1 without one.
    int32_t ActiveSetOf(const GROUP_DEF* pMonitor, bool bLast = true) const;
    // The current output set: the first (bLast: the last) output button reading above 0.5.
    int32_t CurrentSet(bool bLast) const;
    // The group that feeds a source: a monitor's active output set, or a source set itself.
    const GROUP_DEF* SourceFeed(const GROUP_ELEM& e) const;
    uint32_t SourceChannels(const GROUP_ELEM& e) const;
    void Rebuild(int32_t nSetId);
    // Layout steps.
    double LayoutSources(const CVlBitmaps& bm, double h);
    void LayoutMixStrip(uint32_t i, const GROUP_ELEM& e);
    void LayoutModeButtons(const CVlBitmaps& bm, double h);
    void ShowLabelsAndValues(const GROUP_DEF* pSet);
    void ShowSpeakers(const GROUP_DEF* pSet);
    void ApplyLevelDef();
    void RefreshLevelTooltip();
    void ApplyDelayDef();
    void SetButtonTip(CButArr* pArr, uint32_t i, uint32_t nIndex, const char* pText);
    void StyleButtons(CButArr* pArr, VSTGUI::CFontRef pFont, const CColor& color);
    void RenameFromControl(VSTGUI::CControl* pControl, int32_t nGroupId);
    // How each row of the binding table shows a change of the profile, or what a row without
    // parameter does.
    enum tMonShow : uint32_t {
        kShowLevel,         // the fader strip
        kShowDelay,         // the delay knob
        kShowDelayEn,       // its "En" button
        kShowFunction,      // function button nSlot
        kShowRefLock,       // the same, and the level locked
        kShowMix,           // the strip laid out again, with or without mix strips
        kShowElement,       // the buttons and mix strips whose tag carries the index
        kActPane,           // "Eq >>": the pane opened or closed
        kActRenameSet,      // the active output set renamed
        kActRenameMonitor,  // the monitor renamed
        kActRenameSource,   // source tag - nTag renamed
        kActSummed,         // "Switch"/"Sum": the source list's mode
        kActSumAll,         // "All": every source on
    };
    static std::span<const VL_BINDING> Bindings();
    // The flat indices of this monitor's rows; every one absent (~0u) without a monitor.
    void ResolveBindings(bool bMonitor);
    // The index a show row currently stands for; ~0u when none.
    uint32_t BoundIndex(uint32_t nShow, uint32_t nSlot = 0) const;
    // The control's value, through the fader law where the row has one.
    float ControlValue(const VL_BINDING& row, VSTGUI::CControl* pControl) const;
    void Act(const VL_BINDING& row, VSTGUI::CControl* pControl, uint32_t nOffset);
    void ShowChange(const VL_BINDING& row, uint32_t reason, uint32_t index, float value);
    void SwitchPane(bool bOpen);
    void MixParamChanged(uint32_t reason, uint32_t index, float value);

    CUnitMan* m_pMonUnit = nullptr;
    std::vector<METER_REC> m_vMeters;
    IVlSectionHost* m_pHost;
    CViewGroup* m_pSection;
    uint32_t m_nMonitorNum = 0;

    SharedPointer<CSimpleHeader> m_pHeader;
    SharedPointer<CVlStrip> m_pFaderStrip;
    SharedPointer<CVlStripArr> m_pSourceStrips;
    SharedPointer<CButArr> m_pSourceButtons, m_pModeButtons, m_pOutputButtons, m_pFoldDownButtons,
        m_pSpeakerButtons, m_pFunctionButtons;
    SharedPointer<CVlKnobView> m_pDelayKnob;
    SharedPointer<CSpkEq> m_pPane;

    int32_t m_nMonitorId = -1;
    int32_t m_nSourceListId = -1;
    int32_t m_nFoldDownListId = -1;
    int32_t m_nActiveSetId = -1;
    // What the controls write and show; no index (~0u) until the first lay-out.
    CVlBindTable m_binds;
    bool m_bPaneOpen = false;
    bool m_bDelayAvail = false;
    bool m_bMixShown = false;
    uint32_t m_nOutputRows = 0;
    uint32_t m_nFoldDownRows = 0;
    bool m_bSideBySide = false;
    IVlTabCallback* m_pTabCallback = nullptr;
    uint32_t m_nTabColumn = 0;
    static constexpr uint32_t kTabRow = 0x3000;
};
