#pragma once
// The speaker equaliser pane beside a monitor strip: for one output set of the profile, the
// list of its speakers, the selected speaker's user equalisers (slots 2 .. 17, "Eq 1" ..
// "Eq 16") with add, remove, copy and paste, the set's "Eq" and "BMngt" switches, the speaker's
// delay, and type, on/off, frequency, gain or slope and Q of the selected equaliser. A plot
// shows each slot's response and their sum. Every value is a parameter of the profile's monitor
// processing on the channel (set ID << 16) | (slot << 10) | speaker; equalisers are added,
// removed and listed through the profile's groups. Main thread only.
#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gui/kit/VlEqPlot.h"
#include "gui/kit/VlKnobView.h"
#include "gui/monitor/MonCommon.h"
#include "gui/section/VlBinding.h"
#include "gui/strips/ButArr.h"
#include "gui/strips/MenuArr.h"
#include "shared/FilterCalculator.h"
#include "shared/IVlParams.h"
#include "shared/VlProfile.h"

class CSpkEq : public CMonPanel, public FilterCalculator {
public:
    static constexpr uint32_t kNumCurves = 18;
    static constexpr uint32_t kFirstUserSlot = 2;
    static constexpr double kHeight = 328;

    static constexpr int32_t kTagSpeaker = 0x9000;  // + speaker index
    static constexpr int32_t kTagAddEq = 0x9100;
    static constexpr int32_t kTagCopyAll = 0x9101;
    static constexpr int32_t kTagRemoveEq = 0x9102;
    static constexpr int32_t kTagPasteAll = 0x9103;
    static constexpr int32_t kTagAllEq = 0x9104;
    static constexpr int32_t kTagBassMngt = 0x9105;
    static constexpr int32_t kTagDelay = 0x9106;   // value text 0x9107
    static constexpr int32_t kTagEqList = 0x9200;  // + list index
    static constexpr int32_t kTagType = 0x9300;
    static constexpr int32_t kTagActive = 0x9301;
    static constexpr int32_t kTagFreq = 0x9302;  // value text + 1
    static constexpr int32_t kTagQ = 0x9304;
    static constexpr int32_t kTagGain = 0x9306;
    static constexpr int32_t kTagSlope = 0x9308;

    // The curve colour of a slot: the hue circle in steps of 85, slot 0 red.
    static CColor CurveColor(uint32_t nSlot);
    // The off face of a list button: each channel of the slot's colour x 0.4, truncated.
    static CColor ListOffColor(uint32_t nSlot);
    // The unit's sample-rate setting (0x80000) as a rate: 1 .. 9 from a table, else 44100.
    static uint32_t IndexToSr(float fValue);
    // 20 log10 |h|, not below the floor; a zero or broken response lies on the floor.
    static float ResponseDb(const std::complex<double>& h, float fFloor);

    CSpkEq(CFrame* pFrame, IVlSectionHost* pHost);
    ~CSpkEq() override;
    CSpkEq(const CSpkEq&) = delete;
    CSpkEq& operator=(const CSpkEq&) = delete;

    // Lays the pane out for an output set, with its content at p within the pane. False
    // without the profile, or when the set is missing or no output set.
    bool Initialize(const CPoint& p, int32_t nSetId);
    void Terminate();
    void MoveView(const CPoint& p);

    void valueChanged(VSTGUI::CControl* pControl) override;

    // A change of the profile's monitor processing: 11 without it.
    PARAM_RESULT MonParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text);
    // A change at the monitor unit: its sample rate redraws the curves. 11 when the monitor
    // unit has no parameters.
    PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                              float value, std::wstring* text);
    tVlResult GroupChanged(uint32_t, int32_t, int32_t) { return VL_OK; }
    // The strip's monitor unit (a new one after the profile's main unit changed): its sample
    // rate is taken and the curves are drawn again when it differs.
    void SetMonUnit(CUnitMan* pUnit);

    void UpdateEqGen();
    void UpdateDlyKnob();
    void UpdateEqList();
    void UpdateEqPar();
    void UpdateMenus(int32_t nIndex);
    void UpdateKnob(int32_t nKnob);
    // Recomputes one slot (or all for a negative slot) and always the sum.
    void UpdateFiltPlot(int32_t nSlot, bool bDrawNow);
    // The response of a chain of biquads at every point of the plot; empty for an empty chain.
    std::vector<std::complex<double>> CalcFilter(const Biquad* pChain, uint32_t nCount) const;

    int32_t GetSetId() const { return m_nSetId; }
    int32_t GetSpeaker() const { return m_nSpeaker; }
    int32_t GetSlot() const { return m_nSlot; }
    double GetSampleRate() const { return m_dSampleRate; }
    bool IsSlotActive(uint32_t nSlot) const { return nSlot < kNumCurves && m_abActive[nSlot]; }
    bool HasResponse(uint32_t nSlot) const { return nSlot < kNumCurves && !m_avResponse[nSlot].empty(); }
    // The summed curve in dB as last handed to the plot.
    const std::vector<float>& GetSumDb() const { return m_vSumDb; }
    uint32_t GetCopyCount() const { return static_cast<uint32_t>(m_vCopy.size()); }
    CBitmap* GetListImage(uint32_t nIndex) const;

    CVlEqPlot* GetPlot() const { return m_pPlot; }
    CButArr* GetGeneralButtons() const { return m_pGenButtons; }
    CButArr* GetSpeakerList() const { return m_pSpeakers; }
    CButArr* GetControlButtons() const { return m_pCtlButtons; }
    CButArr* GetEqList() const { return m_pEqList; }
    CButArr* GetOnButton() const { return m_pOnButton; }
    CMenuArr* GetTypeMenu() const { return m_pTypeMenu; }
    CVlKnobView* GetDelayKnob() const { return m_pDelayKnob; }
    CVlKnobView* GetEqKnob(uint32_t k) const { return k < 3 ? m_apKnobs[k].get() : nullptr; }

private:
    // The monitor unit's sample rate in Hz; 48000 when it cannot be read.
    double UnitSampleRate() const;
    IVlParams* Params() const;
    IVlGroups* Groups() const;
    GROUP_DEF* Set() const;
    uint32_t SetChannel() const { return static_cast<uint32_t>(m_nSetId) << 16; }
    uint32_t SlotChannel(uint32_t nSlot) const;
    // Flat index of a parameter; ~0u when it does not exist.
    uint32_t IndexOf(uint32_t nId, uint32_t nChannel) const;
    bool Available(uint32_t nIndex) const;
    bool IsLfeSpeaker() const;
    uint32_t UserEqCount() const;
    void RebuildChildList();
    void SetupSpeakerList();
    void StyleButtons(CButArr* pArr);
    void SetupKnobView(CVlKnobView* pKnob, const CPoint& at, int32_t nTag, const char* pTitle);
    // How each row of the binding table shows a change of the profile, or what a row without
    // parameter does.
    enum tSpkShow : uint32_t {
        kShowGeneral,  // "Eq"/"BMngt" (nSlot), and every curve again
        kShowDelay,    // the speaker's delay knob
        kShowType,     // the type menu, and the knobs the type offers
        kShowActive,   // "Act"
        kShowKnob,     // equaliser knob nSlot
        kActSpeaker,   // a speaker chosen (tag - nTag)
        kActSelectEq,  // an equaliser chosen or released (tag - nTag)
        kActAddEq,     // the commands
        kActCopyAll,
        kActRemoveEq,
        kActPasteAll,
    };
    // Which channel word a row's parameter sits on (VL_BINDING::nInstance).
    enum tSpkInst : uint32_t {
        kInstSet,      // the output set
        kInstSpeaker,  // the selected speaker
        kInstBand,     // the selected equaliser of that speaker
    };
    static std::span<const VL_BINDING> Bindings();
    // The channel words of the current set, speaker and equaliser, and the button rows' sizes.
    void ResolveBindings();
    // The flat index of a show row's parameter on its current channel word; ~0u when none.
    uint32_t ShownIndex(uint32_t nShow, uint32_t nSlot = 0) const;
    void Act(const VL_BINDING& row, VSTGUI::CControl* pControl, uint32_t nOffset);
    void ShowChange(const VL_BINDING& row, uint32_t reason, uint32_t index, float value);
    void SelectSlot(int32_t nSlot);
    void PasteAll();
    void DrawPlotNow(bool bDrawNow);

    int32_t m_nSetId = -1;
    int32_t m_nSpeaker = -1;
    int32_t m_nSlot = -1;
    CPoint m_Offset;

    SharedPointer<CVlEqPlot> m_pPlot;
    SharedPointer<CButArr> m_pGenButtons, m_pSpeakers, m_pCtlButtons, m_pEqList, m_pOnButton;
    SharedPointer<CMenuArr> m_pTypeMenu;
    SharedPointer<CVlKnobView> m_pDelayKnob;
    std::array<SharedPointer<CVlKnobView>, 3> m_apKnobs;

    std::array<CColor, kNumCurves> m_aColors{};
    std::vector<SharedPointer<CBitmap>> m_vListImages;
    std::array<std::vector<std::complex<double>>, kNumCurves> m_avResponse;
    std::array<bool, kNumCurves> m_abActive{};
    std::vector<float> m_vSumDb;
    std::vector<XPOINT_DESC> m_vCopy;
    // The profile moves an equaliser's rows when a lower one goes, from here or elsewhere: the
    // table keeps channel words and each write looks its flat index up.
    CVlBindTable m_binds;
};
