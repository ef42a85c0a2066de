/*
 * Implements the root by holding at most one engine, built in Initialize from the stored
 * environment and destroyed in Terminate. Every other operation forwards to the engine when one
 * exists. Otherwise it returns a fixed answer: VL_E_NOTREADY for results, -1 with *pVirtual
 * cleared for port IDs, 0xFFFFFFFF for the mode, 0 for a callback handle and false for a release.
 */
#include "midi/MidiMaster.h"

#include <new>

// The environment is kept, so every Initialize after a Terminate builds its engine on the same
// factories.
CMidiMasterImpl::CMidiMasterImpl(MIDI_ENGINE_ENV env) : m_Env(std::move(env)) {}

CMidiMasterImpl::~CMidiMasterImpl() = default;

bool CMidiMasterImpl::Initialize(IVlInvent* pInvent, void* pReserved)
{
    // A null inventory is refused, so this root never builds the empty engine. A construction
    // exception leaves no engine and returns false.
    if (m_pMidiMain || !pInvent)
        return false;
    try {
        m_pMidiMain = std::make_unique<CMidiMain>(pInvent, pReserved, m_Env);
    } catch (...) {
        m_pMidiMain.reset();
        return false;
    }
    return true;
}

bool CMidiMasterImpl::Terminate()
{
    // Always true, even with no engine. Destroying the engine runs its full teardown, including
    // removing the timer and the inventory callback.
    m_pMidiMain.reset();
    return true;
}

tVlResult CMidiMasterImpl::ConfigMidi()
{
    return m_pMidiMain ? m_pMidiMain->ConfigMidi() : VL_E_NOTREADY;
}

tVlResult CMidiMasterImpl::EnumMidiInputs(uint32_t* count, MIDI_DESCRIPTOR** list)
{
    return m_pMidiMain ? m_pMidiMain->EnumMidiInputs(count, list) : VL_E_NOTREADY;
}

tVlResult CMidiMasterImpl::EnumMidiOutputs(uint32_t* count, MIDI_DESCRIPTOR** list)
{
    return m_pMidiMain ? m_pMidiMain->EnumMidiOutputs(count, list) : VL_E_NOTREADY;
}

tVlResult CMidiMasterImpl::EnumMidiModes(uint32_t* count, MIDI_MODE_DESCRIPTOR** list)
{
    return m_pMidiMain ? m_pMidiMain->EnumMidiModes(count, list) : VL_E_NOTREADY;
}

int32_t CMidiMasterImpl::GetMidiInputID(bool* pVirtual)
{
    if (m_pMidiMain)
        return m_pMidiMain->GetMidiInputID(pVirtual);
    if (pVirtual)
        *pVirtual = false;
    return -1;
}

int32_t CMidiMasterImpl::GetMidiOutputID(bool* pVirtual)
{
    if (m_pMidiMain)
        return m_pMidiMain->GetMidiOutputID(pVirtual);
    if (pVirtual)
        *pVirtual = false;
    return -1;
}

uint32_t CMidiMasterImpl::GetMidiMode()
{
    // 0xFFFFFFFF is the answer when there is no engine.
    return m_pMidiMain ? static_cast<uint32_t>(m_pMidiMain->GetMidiMode()) : 0xFFFFFFFFu;
}

tVlResult CMidiMasterImpl::GetAddMidi(uint32_t* size, uint8_t** data)
{
    return m_pMidiMain ? m_pMidiMain->GetAddMidi(size, data) : VL_E_NOTREADY;
}

tVlResult CMidiMasterImpl::SetMidiInputID(int32_t id, bool bVirtual)
{
    return m_pMidiMain ? m_pMidiMain->SetMidiInputID(id, bVirtual) : VL_E_NOTREADY;
}

tVlResult CMidiMasterImpl::SetMidiOutputID(int32_t id, bool bVirtual)
{
    return m_pMidiMain ? m_pMidiMain->SetMidiOutputID(id, bVirtual) : VL_E_NOTREADY;
}

tVlResult CMidiMasterImpl::SetMidiMode(uint32_t mode)
{
    return m_pMidiMain ? m_pMidiMain->SetMidiMode(mode) : VL_E_NOTREADY;
}

tVlResult CMidiMasterImpl::SetAddMidi(uint32_t size, uint8_t* data)
{
    return m_pMidiMain ? m_pMidiMain->SetAddMidi(size, data) : VL_E_NOTREADY;
}

uint32_t CMidiMasterImpl::SetMidiCallback(IMidiCallback* callback)
{
    return m_pMidiMain ? m_pMidiMain->SetMidiCallback(callback) : 0;
}

bool CMidiMasterImpl::ReleaseMidiCallback(uint32_t handle)
{
    return m_pMidiMain ? m_pMidiMain->ReleaseMidiCallback(handle) : false;
}
