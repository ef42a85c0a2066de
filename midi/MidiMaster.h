#pragma once
// The library's root as the application drives it: forwards every operation to the engine,
// which exists from Initialize to Terminate. Without an engine the operations answer as
// CMidiMaster documents.
#include <memory>

#include "midi/MidiMain.h"
#include "shared/VlRoots.h"

class CMidiMasterImpl : public CMidiMaster {
public:
    explicit CMidiMasterImpl(MIDI_ENGINE_ENV env = DefaultMidiEngineEnv());
    ~CMidiMasterImpl() override;

    // A second call while an engine exists returns false and keeps that engine.
    bool Initialize(IVlInvent* pInvent, void* pReserved) override;
    bool Terminate() override;
    tVlResult ConfigMidi() override;
    tVlResult EnumMidiInputs(uint32_t* count, MIDI_DESCRIPTOR** list) override;
    tVlResult EnumMidiOutputs(uint32_t* count, MIDI_DESCRIPTOR** list) override;
    tVlResult EnumMidiModes(uint32_t* count, MIDI_MODE_DESCRIPTOR** list) override;
    int32_t GetMidiInputID(bool* pVirtual) override;
    int32_t GetMidiOutputID(bool* pVirtual) override;
    uint32_t GetMidiMode() override;
    tVlResult GetAddMidi(uint32_t* size, uint8_t** data) override;
    tVlResult SetMidiInputID(int32_t id, bool bVirtual) override;
    tVlResult SetMidiOutputID(int32_t id, bool bVirtual) override;
    tVlResult SetMidiMode(uint32_t mode) override;
    tVlResult SetAddMidi(uint32_t size, uint8_t* data) override;
    uint32_t SetMidiCallback(IMidiCallback* callback) override;
    bool ReleaseMidiCallback(uint32_t handle) override;

    // The engine, null outside Initialize..Terminate (for tests and diagnostics).
    CMidiMain* GetMidiMain() const { return m_pMidiMain.get(); }

private:
    MIDI_ENGINE_ENV m_Env;
    std::unique_ptr<CMidiMain> m_pMidiMain;
};
