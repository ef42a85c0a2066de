#pragma once
// The front panel of a LYRAST unit as a remote of the monitor: eight layers in two banks
// (0..3 control room, 4..7 "Monitor A".."Monitor D"), coloured switch lamps, a 13-lamp ring
// around the encoder, layer position lamps and the two channels its meters show. The panel is
// live only while the unit reports both "Master" and "Remote" on. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "app/profile/remotes/CRemoteLink.h"
#include "shared/IVlParams.h"
#include "shared/VlColour.h"
#include "shared/VlPult.h"

class IVlGroups;

class CLyraStFpClient : public IVlParCallback {
public:
    static constexpr uint32_t NO_LAYER = PULT_FRONT_LAYERS;
    static constexpr uint32_t KEYS = 13;  // keys 0..12; switch 13 is the encoder
    static constexpr uint32_t RING_LAMPS = 13;
    enum : uint32_t {
        BANK_ANY = 0,
        BANK_CONTROL_ROOM = 1,
        BANK_MONITOR = 2
    };

    CLyraStFpClient(IVlParams* pMonitor, IVlGroups* pGroups);
    ~CLyraStFpClient() = default;
    CLyraStFpClient(const CLyraStFpClient&) = delete;
    CLyraStFpClient& operator=(const CLyraStFpClient&) = delete;

    // A null unit changes nothing (0x80000003).
    tVlResult Attach(IVlParams* pUnit, bool attach);
    tVlResult SetLayerActive(uint32_t layer, bool active);
    bool IsLayerActive(uint32_t layer) const
    {
        return m_bTables && layer < PULT_FRONT_LAYERS && m_abLayer[layer];
    }
    tVlResult SelectLayer(bool next, uint32_t bank, bool force);
    tVlResult ShowLayer(uint32_t layer, bool force);
    tVlResult ShowSwitch(uint32_t sw, CVlColour off, CVlColour on, bool force, float value);
    tVlResult ShowEncoder(const PARAM_DEF* pDef, CVlColour colour, bool force, float value);
    void ShowMeterSources(bool force);
    tVlResult KeyEvent(uint32_t key, bool down);
    int32_t GetLayerMonitor(uint32_t layer) const;

    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;

    SPultSwitch* Layer(uint32_t layer)
    {
        return m_bTables && layer < PULT_FRONT_LAYERS ? m_aLayers[layer].data() : nullptr;
    }
    uint32_t CurrentLayer() const { return m_nCurrent; }
    IVlParams* Unit() const { return m_Link.Unit(); }
    bool IsLive() const { return m_Link.Unit() && m_bMaster && m_bRemote; }

private:
    bool HasCurrentTable() const { return m_bTables && m_nCurrent < PULT_FRONT_LAYERS; }
    void WriteColour(uint32_t id, uint32_t channel, CVlColour colour, CVlColour scale, bool force);
    // Meter channels (second meter set) of the monitor's active speaker set, 0 when unknown.
    void FindMeterChannels(int32_t monitor, uint32_t* pLeft, uint32_t* pRight, uint32_t* pCentre) const;

    IVlParams* m_pMonitor;
    IVlGroups* m_pGroups;
    bool m_bTables;
    std::array<std::array<SPultSwitch, PULT_FRONT_SWITCHES>, PULT_FRONT_LAYERS> m_aLayers{};
    std::array<bool, KEYS> m_abKey{};
    std::array<bool, PULT_FRONT_LAYERS> m_abLayer{};
    std::array<uint64_t, KEYS> m_anPressMs{};
    uint32_t m_nCurrent = NO_LAYER;
    uint16_t m_nLastCount = 0;
    bool m_bMaster = false;
    bool m_bRemote = false;
    CRemoteLink m_Link{this};
};
