#pragma once
// One Pult remote unit driving the monitor processing: takes the unit over ("Master"), turns
// its key and encoder reports into monitor changes by the switches of the current layer, and
// shows the bound parameters on its switch lamps, level ring and layer lamps. Keys, encoder
// and lamps work only after the unit has reported "Master" on. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "app/profile/remotes/CRemoteLink.h"
#include "shared/IVlParams.h"
#include "shared/VlPult.h"

class CPultClient : public IVlParCallback {
public:
    static constexpr uint32_t NO_LAYER = PULT_LAYERS;
    static constexpr uint32_t KEYS = 12;  // keys 0..11; switch 12 is the encoder
    static constexpr uint32_t RING_LAMPS = 27;

    explicit CPultClient(IVlParams* pMonitor);
    ~CPultClient() = default;
    CPultClient(const CPultClient&) = delete;
    CPultClient& operator=(const CPultClient&) = delete;

    // A null unit changes nothing (0x80000003).
    tVlResult Attach(IVlParams* pUnit, bool attach);
    tVlResult SetLayerActive(uint32_t layer, bool active);
    bool IsLayerActive(uint32_t layer) const { return m_bTables && layer < PULT_LAYERS && m_abLayer[layer]; }
    tVlResult SelectLayer(bool next);
    tVlResult ShowLayer(uint32_t layer);
    tVlResult ShowSwitch(uint32_t sw, float value);
    tVlResult ShowLevel(bool off, float level);
    tVlResult KeyEvent(uint32_t key, bool down);

    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;

    // The layer's 13 switches, null out of range or without tables.
    SPultSwitch* Layer(uint32_t layer)
    {
        return m_bTables && layer < PULT_LAYERS ? m_aLayers[layer].data() : nullptr;
    }
    uint32_t CurrentLayer() const { return m_nCurrent; }
    IVlParams* Unit() const { return m_Link.Unit(); }
    bool IsMaster() const { return m_bMaster; }

private:
    bool HasCurrentTable() const { return m_bTables && m_nCurrent < PULT_LAYERS; }
    float BoundValue(uint32_t layer, uint32_t sw) const;

    IVlParams* m_pMonitor;
    bool m_bTables;
    std::array<std::array<SPultSwitch, PULT_SWITCHES>, PULT_LAYERS> m_aLayers{};
    std::array<bool, KEYS> m_abKey{};
    std::array<bool, PULT_LAYERS> m_abLayer{};
    std::array<uint64_t, KEYS> m_anPressMs{};
    uint32_t m_nCurrent = NO_LAYER;
    uint16_t m_nLastCount = 0;
    bool m_bMaster = false;
    CRemoteLink m_Link{this};
};
