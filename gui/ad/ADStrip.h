#pragma once
// One column of the AD section: the controls of one analog input of a unit, or of a linked
// input pair. Input type and stereo link on top, the switches phantom power, low cut, phase and
// mute, the gain fader with meters (or "ol"/"sig" LEDs), the 3 dB line-level step buttons
// "Max", the delay knob "Dly" and the group menu. The right channel of an input pair that is
// not linked lives in its own strip, embedded at this strip's right edge; this strip's
// input-type row then carries that channel's input-type button too.
// Every control writes its unit parameter at once and shows only what the unit reports back.
// Main thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiControls.h"
#include "gui/kit/VlKnobView.h"
#include "gui/section/VlBinding.h"
#include "gui/strips/ButArr.h"
#include "gui/strips/VlStrip.h"
#include "shared/CConversions.h"
#include "shared/IVlParams.h"

class CUnitMan;
class IVlSectionHost;

// Input type of an analog input (kPidAdInput).
enum INPUTTYPE : uint32_t {
    INPUT_LINE = 0,
    INPUT_MIC = 1,
    INPUT_INST = 2,
};

class CADStrip : public CViewGroup, public IVlTab, public CControlListener, public CConversions {
public:
    // Tags of the strip's controls; the fader strip keeps its own 0x1000, 0x1100, 0x1200 + k.
    static constexpr int32_t kTagFader = CVlStrip::kTagFader;
    static constexpr int32_t kTagGainField = CVlStrip::kTagGain;
    static constexpr int32_t kTagName = CVlStrip::kTagName;
    static constexpr int32_t kTagPhantom = 0x10000;
    static constexpr int32_t kTagLowCut = 0x10001;
    static constexpr int32_t kTagPhase = 0x10002;
    static constexpr int32_t kTagMute = 0x10003;
    static constexpr int32_t kTagInputType = 0x10004;
    static constexpr int32_t kTagLink = 0x10005;
    static constexpr int32_t kTagDelay = 0x10006;
    static constexpr int32_t kTagDelayField = 0x10007;
    static constexpr int32_t kTagGroup = 0x10008;
    static constexpr int32_t kTagLevel = 0x11000;  // + button index
    static constexpr uint32_t kTabRow = 0x1000;
    static constexpr uint32_t kNumGroups = 32;

    CADStrip(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost);
    ~CADStrip() override;

    // Builds or rebuilds every control for global AD channel nAdChan; nLabelBase counts the
    // unit's channels before this strip. False without unit, editor, the unit's parameters or
    // a local channel for nAdChan.
    bool Initialize(CUnitMan* pUnit, uint32_t nAdChan, uint32_t nLabelBase);
    // Sets the fader strip up for an input type.
    void SetMode(uint32_t eMode);
    bool IsEmbedded() const { return m_bEmbedded; }
    void SetIsEmbedded(bool bEmbedded);
    // Takes the right strip of a pair in; it is drawn transparent inside this strip.
    void AddEmbeddedStrip(SharedPointer<CADStrip> pStrip);
    void ResetEmbeddedState();
    // Groups 1..32 show the fader's ring in their colour; anything else hides it.
    void SetGrpRing(uint32_t nGroup);
    // Where the group menu stands (x from the strip's origin, at the top line).
    void SetGroupMenuX(double x);
    // Marks the level button of the current line step, releases the others.
    void SetLineStep();
    // Value-to-text of the group menu (pMenu: the menu): "G<n>", "-" for no group.
    static bool AdGrpMenuString(float fValue, char* pText, void* pMenu);
    void Terminate();

    void GetGroupSize(CRect& rect) override;
    void PlaceViews(bool bRedraw) override;

    // IVlTab: the strip passes its place in the tab row on to its fader strip.
    uint32_t SetTabRef(uint32_t nRow, uint32_t nColumn) override;
    bool GetTabRef(uint32_t& nRow, uint32_t& nColumn) override;
    void SetTabCallback(IVlTabCallback* pCallback) override;
    void SetFocus(uint32_t nRow, uint32_t nColumn, bool bSet) override;

    void valueChanged(CControl* pControl) override;
    void controlAltButChange(CControl* pControl) override;

    // 0; 11 without the unit's IVlParams. Changes of another unit are ignored.
    PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                              float value, std::wstring* text);
    // Every third GUI timer tick: brings the group ring back after the alternate modifier.
    void TimerTick();
    // Shows two levels (dB) on meter k. Always 0.
    tVlResult SetPpm(uint32_t k, float fLevel, float fLevel2);

    CUnitMan* GetUnitMan() const { return m_pUnit; }
    uint32_t GetAdChan() const { return m_nAdChan; }
    uint32_t GetLocalChan() const { return m_nLocalChan; }
    uint32_t GetLabelBase() const { return m_nLabelBase; }
    bool HasMeter() const { return m_bHasMeter; }
    uint32_t GetMeterIndex() const { return m_nMeterIndex; }
    bool HasLink() const { return m_bHasLink; }
    bool IsLinked() const { return m_bLinked; }
    int32_t GetLineStep() const { return m_nLineStep; }
    uint32_t GetGainIndex() const { return m_nGainIndex; }
    const std::vector<uint32_t>& GetNameIndices() const { return m_vNameIndex; }
    CVlStrip* GetFaderStrip() const { return m_pFaderStrip; }
    CButArr* GetSwitchRow() const { return m_pSwitchRow; }
    CButArr* GetTypeRow() const { return m_pTypeRow; }
    CButArr* GetLevelButtons() const { return m_pLevelButtons; }
    CVlKnobView* GetDelayKnob() const { return m_pDelayKnob; }
    CVlOptionMenu* GetGroupMenu() const { return m_pGroupMenu; }
    CADStrip* GetEmbeddedStrip() const { return m_pEmbedded; }
    bool IsLevelAvail() const { return m_bLevelAvail; }

private:
    enum tTypeLayout : uint32_t {
        kTypeSingle = 0,
        kTypeDouble = 1,
        kTypeTriple = 2,
    };
    // What the input-type parameter allows for one channel.
    struct TYPE_CHOICES {
        bool bLine = false;
        bool bMic = false;
        bool bInst = false;
        uint32_t nChoices = 0;
    };

    // The integer part; 0 for NaN and values that do not fit.
    static int32_t TruncInt(float f);
    static std::string Narrow(const std::wstring* p);
    IVlParams* Params() const;
    uint32_t GetParameterIndex(uint32_t id, uint32_t instance) const;
    uint32_t InstanceOf(uint32_t id) const;
    bool Exists(uint32_t index) const;
    bool ReadValue(uint32_t index, float& value) const;
    bool IsAvailable(uint32_t index, float value) const;
    bool ReadDef(uint32_t index, PARAM_DEF& def) const;
    const CColor& Scheme(uint32_t nRole) const;
    void LookUpIndices();
    void SetupNames();
    void SetupLevelButtons();
    void SetupDelayKnob();
    void SetupSwitchRow();
    void SetupSwitches();
    void SetupTypeRow();
    void SetupGroupMenu();
    void RebuildChildList();
    TYPE_CHOICES TypeChoices(uint32_t nTypeIndex) const;
    void SetTypeButton(uint32_t nButton, uint32_t nTypeIndex, const TYPE_CHOICES& choices,
                       CControlListener* pListener);
    CBitmap* TypeImage(double dWidth, bool bSelected);
    // Line mode: shows level v as a 3 dB step and the fader's trim around it.
    void ShowLineLevel(float v, const PARAM_DEF& def, bool bNoRedraw);
    void SetLineClamp(const PARAM_DEF& def);
    void UpdateButton(CButArr* pRow, uint32_t nButton, uint32_t reason, uint32_t index, float value);
    // Works the binding table's indices out for the current mode, link and group.
    void ResolveBindings();
    // Shows a change of the unit as the binding row says.
    void ShowChange(const VL_BINDING& row, uint32_t reason, uint32_t index, float value,
                    const std::wstring* text);
    void EnableMeters();

    IVlSectionHost* m_pHost;      // not owned
    CUnitMan* m_pUnit = nullptr;  // not owned
    uint32_t m_nAdChan = 0;
    uint32_t m_nLabelBase = 0;
    uint32_t m_nLocalChan = 0;
    uint32_t m_nMeterIndex = 0;
    bool m_bHasMeter = false;
    SharedPointer<CVlStrip> m_pFaderStrip;
    SharedPointer<CButArr> m_pSwitchRow;
    SharedPointer<CButArr> m_pTypeRow;
    SharedPointer<CButArr> m_pLevelButtons;
    SharedPointer<CVlKnobView> m_pDelayKnob;
    SharedPointer<CVlOptionMenu> m_pGroupMenu;
    SharedPointer<CADStrip> m_pEmbedded;
    bool m_bEmbedded = false;

    // Flat indices; an absent parameter holds the table's parameter count.
    uint32_t m_nTypeIndex = 0;
    uint32_t m_nGainIndex = 0;
    uint32_t m_nLinkIndex = 0;
    uint32_t m_nDelayIndex = 0;
    uint32_t m_nOverloadIndex = 0;
    uint32_t m_nSignalIndex = 0;
    uint32_t m_nGroupIndex = 0;
    std::vector<uint32_t> m_vNameIndex;
    // How each row of the binding table shows a change of the unit.
    enum tAdShow : uint32_t {
        kShowFader,
        kShowName,
        kShowLed1,
        kShowLed2,
        kShowSwitch,
        kShowType,
        kShowPairType,
        kShowLink,
        kShowDelay,
        kShowGroup,
        kShowLevel,
    };
    static std::span<const VL_BINDING> Bindings();
    CVlBindTable m_binds;
    // A group is chosen and the input type is Mic or Inst: gain and mute write the group's.
    bool m_bGroupActive = false;

    float m_fTrimUpper = 1.5f;
    float m_fTrimLower = -1.5f;
    int32_t m_nLineStep = 8;
    std::array<CColor, kNumGroups> m_aGroupColors{};
    int32_t m_nRingCountdown = 2;
    IVlTabCallback* m_pTabCallback = nullptr;  // not owned
    uint32_t m_nTabColumn = 0;
    bool m_bHasLink = false;
    bool m_bLinked = false;
    bool m_bGroupPresent = false;
    bool m_bGroupUsable = false;
    bool m_bGroupOffered = false;
    bool m_bLevelAvail = false;
    bool m_bDelayAvail = false;
    double m_dMenuX = 40;
    double m_dEmbMenuX = -1;  // the embedded strip's menu, from this strip's origin; < 0 none
};
