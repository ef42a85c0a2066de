#pragma once
// The root objects of the GUI, EuCon and MIDI libraries as the application drives them. Each
// library derives its root from the class here and hands it out through its factory
// (shared/VlLibraries.h); the application owns it, calls Terminate and deletes it. Every call
// is made on the main thread.
#include <cstdint>
#include <string>

#include "shared/VlResult.h"

class IVlInvent;
class IVlProfMan;
class IGuiCont;
class ILOParams;
struct ProgramSettings;

class CGuiMaster {
public:
    virtual ~CGuiMaster() = default;
    // False when any pointer is null; true at once when already initialised. pParentView is
    // the host widget (a QWidget*) the GUI frame is placed in. The settings are copied.
    virtual bool Initialize(IVlInvent* pInvent, IVlProfMan* pProfMan, void* pParentView, IGuiCont* pHost,
                            const ProgramSettings& settings) = 0;
    virtual bool IsInitialized() = 0;
    // Deletes the editor; the root can be initialised again. Always true.
    virtual bool Terminate() = 0;
    // Every 0.2 s from the host's timer; TimerTick every third tick, just before DoIdle.
    virtual void DoIdle() = 0;
    virtual void TimerTick() = 0;
    // Null without an editor; valid until Terminate.
    virtual ILOParams* GetLOParamsIntf() = 0;
    virtual void SetScrollOffset(int32_t x, int32_t y) = 0;
};

class CEuConMaster {
public:
    virtual ~CEuConMaster() = default;
    // False for a null inventory or when the EuCon node could not be made; the caller then
    // calls Terminate. pContext is handed on unchanged (the application passes null).
    virtual bool Initialize(IVlInvent* pInvent, IVlProfMan* pProfMan, void* pContext) = 0;
    virtual bool Terminate() = 0;
    // Returns whether the node was frozen before the call (true without a node).
    virtual bool FreezeNode(bool bFreeze) = 0;
    virtual bool FreezeMon(bool bFreeze) = 0;
    // Creates (true) or drops (false) the monitor processor and mixer.
    virtual bool StartMon(bool bStart) = 0;
};

// One MIDI endpoint. Lists are new[] arrays released by the caller with delete[].
struct MIDI_DESCRIPTOR {
    int32_t id = 0;  // the endpoint's unique ID
    std::wstring name{};
    bool isVirtual = false;  // the application's own virtual port
};

struct MIDI_MODE_DESCRIPTOR {
    uint32_t mode = 0;
    std::wstring name{};
};

// MIDI modes.
enum : uint32_t {
    MIDI_MODE_PROTOOLS_PRE = 0,  // "ProTools PRE"
    MIDI_MODE_MACKIE_C4 = 1,     // "Mackie C4"
};

// What of MidiConfChanged.
enum : uint32_t {
    MIDI_CONF_INPUT = 0,
    MIDI_CONF_OUTPUT = 1,
    MIDI_CONF_MODE = 2,
    MIDI_CONF_ADD_DATA = 3,
};

class IMidiCallback {
public:
    virtual void MidiConfChanged(uint32_t what) = 0;
    virtual ~IMidiCallback() = default;
};

// Without an engine the operations answer 0x80070005 (IDs -1, mode all bits set, handle 0).
class CMidiMaster {
public:
    virtual ~CMidiMaster() = default;
    // False for a null inventory. pReserved is not used.
    virtual bool Initialize(IVlInvent* pInvent, void* pReserved) = 0;
    virtual bool Terminate() = 0;
    virtual tVlResult ConfigMidi() = 0;
    virtual tVlResult EnumMidiInputs(uint32_t* count, MIDI_DESCRIPTOR** list) = 0;
    virtual tVlResult EnumMidiOutputs(uint32_t* count, MIDI_DESCRIPTOR** list) = 0;
    virtual tVlResult EnumMidiModes(uint32_t* count, MIDI_MODE_DESCRIPTOR** list) = 0;
    // -1 for none; pVirtual may be null.
    virtual int32_t GetMidiInputID(bool* pVirtual) = 0;
    virtual int32_t GetMidiOutputID(bool* pVirtual) = 0;
    virtual uint32_t GetMidiMode() = 0;
    // The mode's additional data; data may be null to ask for the size alone.
    virtual tVlResult GetAddMidi(uint32_t* size, uint8_t** data) = 0;
    // -1 closes the port; a choice marked virtual is refused with 0x80070005.
    virtual tVlResult SetMidiInputID(int32_t id, bool bVirtual) = 0;
    virtual tVlResult SetMidiOutputID(int32_t id, bool bVirtual) = 0;
    virtual tVlResult SetMidiMode(uint32_t mode) = 0;
    virtual tVlResult SetAddMidi(uint32_t size, uint8_t* data) = 0;
    virtual uint32_t SetMidiCallback(IMidiCallback* callback) = 0;
    virtual bool ReleaseMidiCallback(uint32_t handle) = 0;
};
