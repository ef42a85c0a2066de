#pragma once
// One analog output strip of a unit: a level fader ("Max Output Level") with its value field,
// one or two channel-name fields, level meters (or carrier and signal lamps when the unit has
// no meters) and a row of two buttons, "M" (output mute) and "SD" (short delay filter). A
// strip covers one output, or a pair when the unit joins two channels. It writes the unit's
// parameters and shows only what the unit reports back. Main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/section/VlBinding.h"
#include "gui/section/VlHeaderMember.h"
#include "gui/strips/ButArr.h"
#include "gui/strips/VlStrip.h"
#include "shared/IVlParams.h"

class CUnitMan;
class IVlSectionHost;

class CDAStrip : public CViewGroup, public IVlTab, public VSTGUI::CControlListener, public IVlHeaderMember {
public:
    static constexpr int32_t kTagFader = CVlStrip::kTagFader;
    static constexpr int32_t kTagGain = CVlStrip::kTagGain;
    static constexpr int32_t kTagName = CVlStrip::kTagName;
    static constexpr int32_t kTagMute = 0x20000;
    static constexpr int32_t kTagFilter = 0x20001;
    // Buttons of the row: the first two are never shown.
    static constexpr uint32_t kButtonFilter = 2;
    static constexpr uint32_t kButtonMute = 3;

    // The rectangle is not used: the strip sizes itself from its unit.
    CDAStrip(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost);
    ~CDAStrip() override;
    CDAStrip(const CDAStrip&) = delete;
    CDAStrip& operator=(const CDAStrip&) = delete;

    // Binds the strip to global DA strip nStrip of the unit; nMeterOffset is the number of
    // output channels of the unit's earlier strips (the strip's printed channel numbers
    // follow it). May run again on a built strip, which keeps its children. False without
    // unit, editor, the unit's parameters or a local channel: the strip then shows nothing.
    bool Initialize(CUnitMan* pUnit, uint32_t nStrip, uint32_t nMeterOffset);
    void Terminate();

    // IVlHeaderMember: 11 without the unit's parameters; 0 otherwise (also for other units).
    PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                              float value, std::wstring* text) override;
    // Levels in dB of the strip's channel nChannel (0 or 1). Always 0.
    int32_t SetPpm(uint32_t nChannel, float fLevel, float fLevel2);

    void ShowGroup(bool bShow) override;
    void GetGroupSize(CRect& rect) override;
    void PlaceViews(bool bForce) override;

    // IVlTab: forwarded to the fader strip; the strip itself is no tab stop.
    uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn) override;
    bool GetTabRef(uint32_t& nRow, uint32_t& nColumn) override;
    void SetTabCallback(IVlTabCallback* pCallback) override;
    void SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet) override;

    void valueChanged(VSTGUI::CControl* pControl) override;

    CUnitMan* GetUnitMan() const { return m_pUnitMan; }
    uint32_t GetStripNumber() const { return m_nStrip; }
    uint32_t GetLocalChannel() const { return m_nLocalChan; }
    uint32_t GetNumChannels() const { return m_nChannels; }
    // Meter position of the strip's first channel (its cross-point number); valid while
    // HasMeterRoute().
    uint32_t GetMeterRoute() const { return m_nXPoint; }
    bool HasMeterRoute() const { return m_bPpm; }
    CVlStrip* GetFaderStrip() const { return m_pStrip; }
    CButArr* GetButtons() const { return m_pButtons; }
    uint32_t GetLevelIndex() const { return m_nLevelIndex; }
    const std::vector<uint32_t>& GetNameIndices() const { return m_vNameIndices; }

private:
    // The index of (id, channel), or the unit's parameter count (no parameter) when absent.
    uint32_t IndexOf(IVlParams* pParams, uint32_t id, uint32_t channel) const;
    bool Available(IVlParams* pParams, uint32_t index, float value) const;
    // The flat indexes of the strip's parameters; true when its cross point is known.
    bool BindIndices(IVlParams* pParams);
    void BuildViews(IVlParams* pParams, uint32_t nMeters);
    void SetupButtons(IVlParams* pParams);
    void ShowValues(IVlParams* pParams);
    void ApplyLevelLimits(IVlParams* pParams);
    void ApplyLevelTooltip(IVlParams* pParams);
    // Availability from the unit's caps and the value, as read now.
    void SetButtonState(IVlParams* pParams, uint32_t nButton, uint32_t index);
    void ShowLedTooltip(IVlParams* pParams, VSTGUI::CView* pLed, uint32_t index);
    IVlParams* Params() const;
    // How each row of the binding table shows a change of the unit.
    enum tDaShow : uint32_t {
        kShowLevel,
        kShowName,
        kShowCarrier,
        kShowSignal,
        kShowButton,
    };
    static std::span<const VL_BINDING> Bindings();
    void ShowChange(IVlParams* p, const VL_BINDING& row, uint32_t reason, uint32_t index, float value,
                    const std::wstring* text);

    CUnitMan* m_pUnitMan = nullptr;
    uint32_t m_nXPoint = 0;
    bool m_bPpm = false;
    IVlSectionHost* m_pHost;
    uint32_t m_nStrip = 0;
    uint32_t m_nMeterOffset = 0;
    uint32_t m_nLocalChan = 0;
    uint32_t m_nChannels = 1;
    SharedPointer<CVlStrip> m_pStrip;
    SharedPointer<CButArr> m_pButtons;
    uint32_t m_nLevelIndex = 0;
    std::vector<uint32_t> m_vNameIndices;
    uint32_t m_nMuteIndex = 0;
    uint32_t m_nFilterIndex = 0;
    std::vector<uint32_t> m_vCarrierIndices;
    uint32_t m_nSignalIndex = 0;
    CVlBindTable m_binds;
};
