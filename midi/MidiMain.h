#pragma once
// The MIDI engine: owns the sequencer client, the input and output port objects, one unit
// bridge per unit of the inventory and the two mode mappers, of which one is active. It
// follows the inventory, numbers the units' AD and DA channels globally, hands incoming bytes
// from the port's reader thread to the main thread and ticks the active mapper every 0.1 s.
//
// Main thread only, except SetInCode and the input signal, which the input port's reader
// thread uses (through CMidiInput::QueueInData).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midi/IMidiMapper.h"
#include "midi/MidiUnit.h"
#include "platform/mainloop/CRunLoopSignal.h"
#include "platform/mainloop/MainLoop.h"
#include "platform/midi/IMidiClient.h"
#include "shared/CallbackRegistry.h"
#include "shared/VlInvent.h"
#include "shared/VlRoots.h"

class CMidiInput;
class CMidiOutput;

// The sequencer client's name and its ports' names.
inline constexpr const char* kMidiClientName = "Velmar Midi";
inline constexpr const char* kMidiInputPort = "Input port";
inline constexpr const char* kMidiOutputPort = "Output port";
// Endpoints of this name are the application's virtual port: listed as empty records, never
// bound.
inline const std::wstring wcVirtPort = L"Velmar Virtual MIDI";
// Mode names by MIDI_COMP_MODE.
inline const std::wstring m_wcMmc[2] = {L"ProTools PRE", L"Mackie C4"};

// What an engine is built on. The library uses the ALSA client and CreateModeMapper; tests
// put a loopback client and recording mappers in their place.
struct MIDI_ENGINE_ENV {
    std::function<std::unique_ptr<IMidiClient>(const std::string& sClientName)> fnOpenClient;
    std::function<IMidiMapper*(MIDI_COMP_MODE eMode)> fnCreateMapper;
};
MIDI_ENGINE_ENV DefaultMidiEngineEnv();

// One unit of the engine's list, in inventory order. The bridge is owned; params is borrowed.
struct MIDI_UNIT_DESC {
    std::wstring key{};
    VL_STATUS status = VL_STATUS_PORT_CLOSED;
    IVlParams* pParams = nullptr;
    std::unique_ptr<CMidiUnit> pUnit;
};

class CMidiMain : public IVlMessages, public IVlInventCallback {
public:
    // Without an inventory the engine stays empty (no client, ports, mappers or units).
    CMidiMain(IVlInvent* pInvent, void* pReserved);
    CMidiMain(IVlInvent* pInvent, void* pReserved, const MIDI_ENGINE_ENV& env);
    ~CMidiMain() override;
    CMidiMain(const CMidiMain&) = delete;
    CMidiMain& operator=(const CMidiMain&) = delete;

    // The root's operations (CMidiMaster).
    tVlResult ConfigMidi() { return VL_OK; }
    tVlResult EnumMidiInputs(uint32_t* pCount, MIDI_DESCRIPTOR** ppList);
    tVlResult EnumMidiOutputs(uint32_t* pCount, MIDI_DESCRIPTOR** ppList);
    tVlResult EnumMidiModes(uint32_t* pCount, MIDI_MODE_DESCRIPTOR** ppList);
    int32_t GetMidiInputID(bool* pVirtual);
    int32_t GetMidiOutputID(bool* pVirtual);
    MIDI_COMP_MODE GetMidiMode() const { return m_eMode; }
    tVlResult GetAddMidi(uint32_t* pCount, unsigned char** ppData);
    tVlResult SetMidiInputID(int32_t id, bool bVirtual);
    tVlResult SetMidiOutputID(int32_t id, bool bVirtual);
    tVlResult SetMidiMode(uint32_t mode);
    tVlResult SetAddMidi(uint32_t nCount, unsigned char* pData);
    uint32_t SetMidiCallback(IMidiCallback* pCallback);
    bool ReleaseMidiCallback(uint32_t handle);

    // Numbers the bridges' channels as consecutive ranges in list order, then tells the
    // active mapper. Always true.
    bool UpdateChans();
    // Takes everything the input queue holds and gives it to the active mapper.
    tVlResult ProcessDataIn();
    // The mappers' only way out: sends at once through the output port.
    tVlResult QueueOutData(uint32_t nCount, unsigned char* pBytes);

    // The input hand-over's perform function and the mapper tick (info = the engine).
    static void MesCallBack(void* pInfo);
    static void DefTimer(tVlTimer hTimer, void* pUserData);

    // IVlInventCallback
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override;
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override;
    // IVlMessages: 1 takes the input, 3 drains the output queue.
    void ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam) override;

    // For the mappers: the unit list (valid until the next inventory change).
    uint32_t GetNumUnits() const { return static_cast<uint32_t>(m_vUnits.size()); }
    MIDI_UNIT_DESC* GetUnit(uint32_t n) { return n < m_vUnits.size() ? &m_vUnits[n] : nullptr; }
    IMidiMapper* GetActiveMapper() const { return m_pMapper; }
    // The first bridge in list order whose AD or DA range holds global channel nChan; null when
    // none does.
    CMidiUnit* FindBridge(MIDI_CHAN_GROUP eGroup, uint32_t nChan);
    // The channels of a group over all bridges.
    uint32_t CountChans(MIDI_CHAN_GROUP eGroup);

    // For the port objects.
    IMidiClient* GetClient() const { return m_pClient.get(); }
    CRunLoopSignal::CSender GetInputSignal() const;
    // Any thread: the input hand-over code (1 bytes queued, 2 the queue overflowed).
    void SetInCode(uint32_t nCode) { m_nInCode.store(nCode, std::memory_order_release); }

private:
    void Construct(const MIDI_ENGINE_ENV& env);
    // Whether a unit may be bridged: every model but the remote control units.
    static bool IsAdmitted(IVlParams* pParams);
    // A new bridge for an entry; initialised and given the mapper when the unit is ready.
    void MakeBridge(MIDI_UNIT_DESC& entry);
    tVlResult EnumEndpoints(uint32_t role, uint32_t* pCount, MIDI_DESCRIPTOR** ppList);
    void NotifyConf(uint32_t what);

    std::unique_ptr<IMidiClient> m_pClient;         // the client "Velmar Midi"
    std::unique_ptr<CRunLoopSignal> m_pRunLoopSrc;  // performs MesCallBack
    std::atomic<uint32_t> m_nInCode{0};
    std::vector<MIDI_UNIT_DESC> m_vUnits;
    std::unique_ptr<CMidiInput> m_pInput;
    std::unique_ptr<CMidiOutput> m_pOutput;
    MIDI_COMP_MODE m_eMode = 0;
    IMidiMapper* m_pMapper = nullptr;  // one of the two below, or null
    std::unique_ptr<IMidiMapper> m_pPToolsMapper;
    std::unique_ptr<IMidiMapper> m_pC4Mapper;
    IVlInvent* m_pInvent = nullptr;  // not owned
    uint32_t m_nInvHandle = 0;
    std::unique_ptr<CCallbackRegistry<IMidiCallback>> m_pCallbacks;
    tVlTimer m_pTimer = 0;
};
