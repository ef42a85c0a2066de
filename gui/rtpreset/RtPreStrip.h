#pragma once
// One routing preset of one unit: a box "n. Sources" with a line per source set in use (a
// button with the set's name, a row of trigger lamps under it and a meter per source row of
// the set), a box "n. Outputs" with a meter per destination, and the preset's name below.
// A click on a set's button chooses that set directly (or releases the choice); buttons and
// lamps show the direct choice, the set the unit's triggers chose and each trigger's state.
// The strip lays itself out again when its routing, set names, triggers or meter counts
// change, and then asks its section to place its views. Main thread only.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "gui/kit/ViewGroup.h"
#include "gui/meters/VlPpmMulti.h"
#include "gui/section/VlBinding.h"
#include "gui/strips/ArrBox.h"
#include "gui/strips/ButArr.h"
#include "shared/IVlParams.h"

class CUnitMan;
class IVlSectionHost;

// A framed box of the strip with its title in the top line.
class CRtStrpGrBack : public CArrBack {
public:
    explicit CRtStrpGrBack(const CRect& rect);
    // Redraws only when the title changes.
    void setTitle(const std::string& sTitle);
};

class CRtPreStrip : public CViewGroup, public VSTGUI::CControlListener {
public:
    static constexpr uint32_t kSets = 4;
    static constexpr uint32_t kTriggers = 4;  // per set
    static constexpr uint32_t kRows = 256;
    static constexpr int32_t kTagSet = 0x50000;   // + set: the set buttons
    static constexpr int32_t kTagLamp = 0x50004;  // + trigger: the lamps
    static constexpr int32_t kTagName = 0x50014;
    static constexpr float kNoLevel = -127.5f;

    // The rectangle is not used: the strip sizes itself from its preset. pSection is told to
    // place its views when the strip changed its size.
    CRtPreStrip(const CRect& rect, CFrame* pFrame, IVlSectionHost* pHost, CViewGroup* pSection);
    ~CRtPreStrip() override;
    CRtPreStrip(const CRtPreStrip&) = delete;
    CRtPreStrip& operator=(const CRtPreStrip&) = delete;

    // Binds the strip to global preset strip nGlobal of the unit and builds it. False without
    // unit, editor, the unit's parameters or a preset at that number.
    bool Initialize(CUnitMan* pUnit, uint32_t nGlobal);
    void Terminate();
    // Lays the strip out from the parameters as they are; false without the unit's parameters.
    bool InitStrip();
    // Enables the meter streams of the routed channels (destinations in set 1, sources in set 0).
    void InitPpms();
    // Buttons and lamps from the direct choice (1..4, 0 none) and the unit's trigger states.
    void SetActiveIn(float fDirect, IVlParams* pParams);

    void ShowGroup(bool bShow) override;
    void GetGroupSize(CRect& rect) override;
    void PlaceViews(bool bForce) override;
    void valueChanged(VSTGUI::CControl* pControl) override;

    // 0 (also for other units); 11 without the unit's parameters.
    PARAM_RESULT ParamChanged(CUnitMan* pUnit, bool bEnableChange, uint32_t reason, uint32_t index,
                              float value, std::wstring* text);
    // 0, or 0x80070005 for another unit or without editor.
    tVlResult PpmChanged(CUnitMan* pUnit);

    CUnitMan* GetUnitMan() const { return m_pUnitMan; }
    uint32_t GetGlobalNumber() const { return m_nGlobal; }
    uint32_t GetPreset() const { return m_nPreset; }
    CRtStrpGrBack* GetSourcesBox() const { return m_pSourcesBox; }
    CRtStrpGrBack* GetOutputsBox() const { return m_pOutputsBox; }
    CButArr* GetSetButtons(uint32_t s) const { return s < kSets ? m_apSetButtons[s].get() : nullptr; }
    CButArr* GetTriggerRow(uint32_t s) const { return s < kSets ? m_apTriggerRows[s].get() : nullptr; }
    CVlPpmMultiGrp* GetSetMeters(uint32_t s) const { return s < kSets ? m_apSetMeters[s].get() : nullptr; }
    CVlPpmMultiGrp* GetOutputMeters() const { return m_pOutputMeters; }
    CVlTextEdit* GetNameField() const { return m_pNameField; }
    const std::map<uint32_t, uint32_t>& GetOutputMap() const { return m_mOutputs; }
    const std::map<uint32_t, uint32_t>& GetInputMap(uint32_t s) const
    {
        return m_amInputs[s < kSets ? s : 0];
    }
    float GetInputLevel(uint32_t s, uint32_t r) const { return m_afInLevels[s][r]; }
    float GetOutputLevel(uint32_t r) const { return m_afOutLevels[r]; }

private:
    // How each row of the binding table shows a change of the unit.
    enum tRtShow : uint32_t {
        kShowChoice,    // the direct choice: buttons and lamps from the value
        kShowChosen,    // the set the triggers chose: buttons and lamps again
        kShowTrgState,  // a trigger's state: likewise
        kShowTrgMode,   // a trigger's mode: the strip lays itself out again
        kShowName,      // the preset's name field
        kShowSetName,   // a set's button text, or its line appears or goes
        kShowOutRow,    // a destination row: the outputs map and meters
        kShowInRow,     // a source row of a set: its map, meters and line
    };
    static std::span<const VL_BINDING> Bindings();
    // The index of the parameter a row shows (nPlace: in its block); kBindNoIndex without a row.
    uint32_t IndexOf(uint32_t nShow, uint32_t nPlace = 0) const;
    void ShowChange(IVlParams* p, const VL_BINDING& row, uint32_t nPlace, float value,
                    const std::wstring* text);

    IVlParams* Params() const;
    float ReadValue(IVlParams* pParams, uint32_t nIndex) const;
    std::wstring ReadText(IVlParams* pParams, uint32_t nIndex) const;
    void ReadMaps(IVlParams* pParams);
    // The layout of one source set at its line; answers whether the set is in use.
    bool LayoutSet(IVlParams* pParams, uint32_t s, CPoint& extent, double& dMeterColumn);
    void EnableMeter(bool bSecondSet, uint32_t nValue);
    // A routed row changed: into the map (and its meter enabled) or out of it.
    void UpdateRow(std::map<uint32_t, uint32_t>& mRows, float* pLevels, uint32_t r, float fValue,
                   bool bSecondSet);
    // The levels of a map's rows from the unit's meter table; answers the meter count.
    uint32_t ReadLevels(const std::map<uint32_t, uint32_t>& mRows, uint32_t nSet, float* pLevels);

    CUnitMan* m_pUnitMan = nullptr;  // not owned
    IVlSectionHost* m_pHost;         // not owned
    CViewGroup* m_pSection;          // the owning section; not owned
    uint32_t m_nGlobal = 0;
    uint32_t m_nPreset = 0;
    CVlBindTable m_binds;
    std::map<uint32_t, uint32_t> m_mOutputs;                     // row -> destination channel + 1
    std::array<std::map<uint32_t, uint32_t>, kSets> m_amInputs;  // per set: row -> source channel + 1

    SharedPointer<CVlBack> m_pBack;
    SharedPointer<CRtStrpGrBack> m_pSourcesBox;
    SharedPointer<CRtStrpGrBack> m_pOutputsBox;
    std::array<SharedPointer<CButArr>, kSets> m_apSetButtons;
    std::array<SharedPointer<CButArr>, kSets> m_apTriggerRows;
    std::array<SharedPointer<CVlPpmMultiGrp>, kSets> m_apSetMeters;
    SharedPointer<CVlPpmMultiGrp> m_pOutputMeters;
    SharedPointer<CVlTextEdit> m_pNameField;
    std::array<std::array<float, kRows>, kSets> m_afInLevels{};
    std::array<float, kRows> m_afOutLevels{};
};
