/*
 * Binds a remote client to its unit and provides the helpers that read and write unit and monitor
 * parameters. Hold and Release keep the listener's callback handle paired with the unit that
 * issued it, so a later Hold on another unit first releases the handle at the old unit. Write and
 * Read pass the held unit to WriteUnit and ReadUnit, which look up the index for (id, channel)
 * before touching the parameter. ApplyKeyMode and ApplyRotary turn key and encoder reports into
 * monitor writes. Each first reads the current monitor value and does nothing when that read
 * fails. RemoteNowMs gives the key press times.
 */
#include "app/profile/remotes/CRemoteLink.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "platform/mainloop/MainLoop.h"
#include "shared/VlParamWrite.h"

void CRemoteLink::Hold(IVlParams* pUnit)
{
    // A repeated Hold on the same unit keeps its handle, so the listener is not registered there
    // twice.
    if (m_nHandle != 0 && m_pHolder != pUnit)
        Release();
    // The unit is taken even if registration below fails, so writes still reach it without a
    // listener.
    m_pUnit = pUnit;
    if (m_nHandle == 0 && pUnit) {
        m_nHandle = pUnit->SetVlParCallback(m_pListener);
        // A zero handle means registration failed; the holder then stays null and Release has
        // nothing to release.
        m_pHolder = m_nHandle != 0 ? pUnit : nullptr;
    }
}

void CRemoteLink::Release()
{
    if (m_nHandle != 0 && m_pHolder)
        m_pHolder->ReleaseVlParCallback(m_nHandle);
    // All three fields are cleared even when no handle was held, so afterwards Write answers
    // PR_BAD_INDEX and Read answers false.
    m_nHandle = 0;
    m_pHolder = nullptr;
    m_pUnit = nullptr;
}

PARAM_RESULT CRemoteLink::Write(uint32_t id, uint32_t channel, float value, bool storeOnly, bool force)
{
    return WriteUnit(m_pUnit, id, channel, value, storeOnly, force);
}

bool CRemoteLink::Read(uint32_t id, uint32_t channel, float* pValue) const
{
    return ReadUnit(m_pUnit, id, channel, pValue);
}

PARAM_RESULT WriteUnit(IVlParams* pUnit, uint32_t id, uint32_t channel, float value, bool storeOnly,
                       bool force)
{
    uint32_t index = 0;
    if (!pUnit || pUnit->GetParamIndex(id, channel, &index) != PR_DONE)
        return PR_BAD_INDEX;
    // storeOnly becomes the write's hold option and force its numeric option.
    return WriteParam(pUnit, index, value, nullptr, {.hold = storeOnly, .numeric = force});
}

bool ReadUnit(IVlParams* pUnit, uint32_t id, uint32_t channel, float* pValue)
{
    uint32_t index = 0;
    if (!pUnit || pUnit->GetParamIndex(id, channel, &index) != PR_DONE)
        return false;
    return pUnit->GetParam(index, pValue, nullptr) == PR_DONE;
}

bool ReadMonitor(IVlParams* pMon, int32_t index, float* pValue)
{
    // A negative index fails here without calling the monitor, and WriteMonitor ignores it the
    // same way.
    return pMon && index >= 0 && pMon->GetParam(static_cast<uint32_t>(index), pValue, nullptr) == PR_DONE;
}

void WriteMonitor(IVlParams* pMon, int32_t index, float value)
{
    if (pMon && index >= 0)
        WriteParam(pMon, static_cast<uint32_t>(index), value);
}

void ApplyKeyMode(IVlParams* pMon, const SPultSwitch& rec, bool wasDown, bool down, uint64_t& pressMs)
{
    float v = 0.0f;
    if (!ReadMonitor(pMon, rec.param, &v))
        return;
    const bool press = !wasDown && down;
    const bool release = wasDown && !down;
    // Raw mirrors the key: 1 while down, 0 when up.
    if (rec.mode == PULT_MODE_RAW) {
        WriteMonitor(pMon, rec.param, down ? 1.0f : 0.0f);
    } else if (rec.mode == PULT_MODE_LATCH) {
        const uint64_t now = RemoteNowMs();
        // Latch, when on: a press turns it off. A release turns it off only when the key was held
        // longer than modeValue tenths of a second. With modeValue 5, holding 700 ms and releasing
        // switches off (momentary use), while a 200 ms tap leaves it on until the next press. Any
        // other event rewrites the value unchanged.
        if (v > 0.5f) {
            if (press)
                WriteMonitor(pMon, rec.param, 0.0f);
            else if (release && now - pressMs > static_cast<uint64_t>(rec.modeValue) * 100)
                WriteMonitor(pMon, rec.param, 0.0f);
            else
                WriteMonitor(pMon, rec.param, v);
        } else if (press) {
            WriteMonitor(pMon, rec.param, 1.0f);
            pressMs = now;
        } else {
            WriteMonitor(pMon, rec.param, v);
        }
    } else if (press) {
        WriteMonitor(pMon, rec.param, v < 0.5f ? 1.0f : 0.0f);
    }
}

void ApplyRotary(IVlParams* pMon, int32_t index, float reported, uint16_t& lastCount, bool move)
{
    const auto count = static_cast<uint16_t>(static_cast<int32_t>(reported));
    // The count is taken before any early return, so a failed read or move false still
    // resynchronises it and the next report moves only by new steps.
    const uint16_t last = std::exchange(lastCount, count);
    float v = 0.0f;
    if (!move || !ReadMonitor(pMon, index, &v))
        return;
    // The current value is rounded to half steps. For example v = -10.3 gives lround(-20.6) = -21,
    // a delta of 3 gives -18 half steps, and the written level is -9.0.
    const auto halfSteps = static_cast<int16_t>(std::lround(2.0f * v));
    // Subtracting as uint16 and reading the result as int16 handles wrap: last 65535 and count 1
    // give +2. Steps of more than 32767 counts read as a move in the other direction.
    const auto delta = static_cast<int16_t>(static_cast<uint16_t>(count - last));
    const float level = static_cast<float>(halfSteps + delta) * 0.5f;
    const auto i = static_cast<uint32_t>(index);
    // The caps check sees the unclamped level; clamping to the definition's limits happens only
    // after it passes.
    if (ParamUnavailable(pMon->CheckCaps(i, level, 0)))
        return;
    PARAM_DEF def;
    if (pMon->GetParamDef(i, &def) != PR_DONE)
        return;
    WriteMonitor(pMon, index, std::fmin(std::fmax(level, def.min), def.max));
}

// Only differences between two calls are used, as in the latch hold test, so the clock's epoch
// does not matter.
uint64_t RemoteNowMs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyNow().time_since_epoch()).count());
}
