#pragma once
// What the two remote clients share: the remote unit they talk to, the callback handle they
// hold at a unit (released at the unit that gave it, whichever unit is attached later), reads
// and writes by id, and the key and encoder rules that turn a remote's reports into monitor
// changes. Main thread only.
#include <cstdint>

#include "shared/IVlParams.h"
#include "shared/VlPult.h"

class CRemoteLink {
public:
    explicit CRemoteLink(IVlParCallback* pListener) : m_pListener(pListener) {}
    ~CRemoteLink() { Release(); }
    CRemoteLink(const CRemoteLink&) = delete;
    CRemoteLink& operator=(const CRemoteLink&) = delete;

    // Makes pUnit the unit written to and registers the listener there; a handle held at
    // another unit is released there first.
    void Hold(IVlParams* pUnit);
    // Releases the handle at the unit that holds it and forgets the unit.
    void Release();

    IVlParams* Unit() const { return m_pUnit; }
    bool HoldsHandle() const { return m_nHandle != 0; }

    PARAM_RESULT Write(uint32_t id, uint32_t channel, float value, bool storeOnly = false,
                       bool force = false);
    bool Read(uint32_t id, uint32_t channel, float* pValue) const;
    // The attached unit's definition of a reported index.
    bool Definition(uint32_t index, PARAM_DEF* pDef) const
    {
        return m_pUnit && m_pUnit->GetParamDef(index, pDef) == PR_DONE;
    }

private:
    IVlParCallback* m_pListener;
    IVlParams* m_pUnit = nullptr;
    IVlParams* m_pHolder = nullptr;  // the unit that gave m_nHandle
    uint32_t m_nHandle = 0;
};

// Writes (id, channel) of a unit: no text, caller handle 0. PR_BAD_INDEX when there is no unit
// or the unit lacks the parameter.
PARAM_RESULT WriteUnit(IVlParams* pUnit, uint32_t id, uint32_t channel, float value, bool storeOnly = false,
                       bool force = false);
// Reads (id, channel) of a unit; false when it cannot be read.
bool ReadUnit(IVlParams* pUnit, uint32_t id, uint32_t channel, float* pValue);

// Monitor-side helpers.
bool ReadMonitor(IVlParams* pMon, int32_t index, float* pValue);
void WriteMonitor(IVlParams* pMon, int32_t index, float value);
// What a key event does to the parameter of rec by its mode; pressMs is the key's last press
// time in milliseconds. Nothing when the parameter cannot be read.
void ApplyKeyMode(IVlParams* pMon, const SPultSwitch& rec, bool wasDown, bool down, uint64_t& pressMs);
// Moves the parameter by the encoder's count difference in 0.5 dB steps (16-bit wrap), unless
// the monitor calls it unavailable; clamped to its limits. lastCount becomes the reported count
// in every case; move false only takes the count.
void ApplyRotary(IVlParams* pMon, int32_t index, float reported, uint16_t& lastCount, bool move = true);
// Milliseconds on the main loop's clock.
uint64_t RemoteNowMs();
