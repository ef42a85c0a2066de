#pragma once
// The GUI's model of one unit: subscribes to the unit's parameter changes and meter levels,
// keeps the presence tables that decide how many GUI channels of each kind the unit brings
// (analog inputs and outputs, routing matrix, configuration block, routing presets), keeps the
// last meter levels for the sections to read, maps global and local channel numbers and
// computes the cross-point address of an analog channel. Presence and routing-preset changes
// are consumed here; every other change goes on to the editor. Main thread only.
#include <array>
#include <cstdint>
#include <list>
#include <string>

#include "shared/IVlParams.h"
#include "shared/SectionOrder.h"
#include "viewkit/controls/CControl.h"

class CUnitMan;

// What a unit model needs of the editor that owns it.
class IUnitManEditor {
public:
    // A change of one parameter (bUnitLevel false) or of the model's enabled state (true,
    // reason 0, index 0, value 0, no text). 0 passed on, 11 when nothing was passed on.
    virtual tVlResult ParamChanged(CUnitMan* pUnit, bool bUnitLevel, uint32_t reason, uint32_t index,
                                   float value, std::wstring* text) = 0;
    // Stores the levels in the model's meter table and collects the keep flags.
    virtual void PpmChanged(CUnitMan* pUnit, uint32_t count, SPpmBuffer* records) = 0;
    // Renumbers the global channel ranges of all models.
    virtual void UpdChanRefs() = 0;
    // Defers layout work to the next idle step.
    virtual void UpdViewsOnIdle(VIEW_CLASS viewClass) = 0;

protected:
    ~IUnitManEditor() = default;
};

// The last meter reading of one channel.
struct PPM_LEVEL {
    float level = -127.5f;   // dB
    float level2 = -128.0f;  // dB; -128 when the unit sends none
    bool keep = false;       // a section showed this channel since the last delivery
};

class CUnitMan : public VSTGUI::CControlListener, public IVlParCallback, public IPpmCallback {
public:
    static constexpr uint32_t kNumAnalog = 64;
    static constexpr uint32_t kNumPresets = 32;

    explicit CUnitMan(IUnitManEditor* pEditor);
    ~CUnitMan() override;
    CUnitMan(const CUnitMan&) = delete;
    CUnitMan& operator=(const CUnitMan&) = delete;

    // False for null, or for an interface other than the one already held (the same one is
    // read again).
    bool Initialize(IVlParams* pParams);
    void EnableUnit(bool bEnable);
    bool IsEnabled() const { return m_bEnabled; }
    // Changes whenever what the sections build from this unit may have changed (its tables,
    // capabilities, links or state); unique across all models, so a new model at an old
    // address never shares one.
    uint64_t GetLayoutGen() const { return m_nLayoutGen; }

    uint32_t GetNumChans(CHAN_TYPE type) const;
    void SetFirstChan(CHAN_TYPE type, uint32_t nFirst);
    uint32_t GetFirstChan(CHAN_TYPE type) const;
    // Global channel -> AD/DA channel 0..63 or routing preset number in display order.
    bool Conv2LocChan(CHAN_TYPE type, uint32_t nGlobal, uint32_t* pLocal) const;
    // Cross-point (and meter) address of analog channel c and the number of its first output;
    // pFirstOut may be null.
    bool Conv2XPoint(CHAN_TYPE type, uint32_t c, uint32_t* pXPoint, uint32_t* pFirstOut) const;
    // Re-places routing preset n in the display order (removes it when it is not present).
    void UpdRtPreSort(uint32_t n);

    // The editor's two passes over a meter delivery: store the levels of channels 1..2048 in
    // m_aPpm and clear their keep flags; after the sections have read them, OR each entry's
    // keep flag into its record so the unit drops the channels nobody showed.
    void StorePpm(uint32_t count, const SPpmBuffer* records);
    void CollectPpmKeep(uint32_t count, SPpmBuffer* records) const;

    // Routing preset numbers in display order.
    const std::list<uint32_t>& GetSortedPresets() const { return m_lSortedPresets; }
    bool HasMatrix() const { return m_bMatrix; }
    bool HasConfig() const { return m_bConfig; }

    // CControlListener: nothing happens here.
    void valueChanged(VSTGUI::CControl* pControl) override;
    // IVlParCallback
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;
    // IPpmCallback
    tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override;

    // Read by the sections directly. The editor clears m_pVlParams before deleting a model
    // whose unit has left, so the destructor releases nothing on a unit that is gone.
    IVlParams* m_pVlParams = nullptr;  // not owned
    IPpmCntl* m_pPpmCntl = nullptr;    // not owned; null without meters
    // [set][channel - 1]
    std::array<std::array<PPM_LEVEL, PPM_MAX_CHANNEL>, 2> m_aPpm{};

private:
    void TouchLayout();
    bool ReadPresence(uint32_t id, uint32_t channel) const;
    float ReadSortKey(uint32_t n) const;
    std::wstring ReadDevType() const;
    uint32_t CountMatrixChoices(uint32_t index) const;
    bool FindIndex(uint32_t id, uint32_t channel, uint32_t* pIndex) const;
    bool ReadValue(uint32_t id, uint32_t channel, float* pValue) const;

    IUnitManEditor* m_pEditor;
    uint32_t m_hParCallback = 0;
    uint32_t m_hPpmCallback = 0;
    std::array<bool, kNumAnalog> m_aAdPresent{};
    std::array<bool, kNumAnalog> m_aDaPresent{};
    std::array<bool, kNumPresets> m_aPresetPresent{};
    uint32_t m_nAdCount = 0;
    uint32_t m_nDaCount = 0;
    uint32_t m_nPresetCount = 0;
    std::list<uint32_t> m_lSortedPresets;
    bool m_bMatrix = false;
    bool m_bConfig = true;
    std::array<uint32_t, CHAN_TYPE_COUNT> m_aFirstChan{};
    bool m_bEnabled = false;
    uint64_t m_nLayoutGen = 0;
};
