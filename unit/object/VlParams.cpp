/*
 * Implements the parameter facade: queries and sets are checked and forwarded to the family
 * adapter installed by SetAdapter, the adapter's changes are fanned out to the listeners in
 * m_Listeners, and unit commands go either to the link given at construction or to the adapter's
 * unit-data side. Until SetAdapter runs, most parameter calls answer PR_BAD_INDEX, 0, false or
 * VL_E_NOTREADY, and unit-data commands VL_E_FAIL. Listeners get handles from SetVlParCallback;
 * flash programming has a single callback slot.
 */
#include "unit/object/VlParams.h"

#include <utility>

#include "shared/ParamEngine.h"
#include "unit/object/IUnitData.h"

// The link is not owned and may be null, which makes RestoreDefaults and Synchronize answer
// VL_E_FAIL.
CVlParams::CVlParams(IUnitLink* pLink) : m_pLink(pLink) {}

CVlParams::~CVlParams() = default;

// The three views may be one object, as CIpCom passes its adapter for all three; any may be null,
// since every forwarding call checks its own pointer.
void CVlParams::SetAdapter(IUnitParams* pAdapter, IPpmCntl* pPpmCntl, IUnitData* pUnitData)
{
    m_pAdapter = pAdapter;
    m_pPpmCntl = pPpmCntl;
    m_pUnitData = pUnitData;
}

uint32_t CVlParams::GetNumberParams()
{
    return m_pAdapter ? m_pAdapter->GetNumberParams() : 0;
}

PARAM_RESULT CVlParams::GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index)
{
    // A null out pointer is reported as PR_BAD_INDEX, the same as an unknown index.
    if (!m_pAdapter || !index)
        return PR_BAD_INDEX;
    return m_pAdapter->GetParamIndex(id, channel, index);
}

PARAM_RESULT CVlParams::GetParamDef(uint32_t index, PARAM_DEF* def)
{
    if (!m_pAdapter || !def)
        return PR_BAD_INDEX;
    return m_pAdapter->GetParamDef(index, def);
}

std::string CVlParams::GetParamLabel(uint32_t index)
{
    PARAM_DEF def;
    // Any failure to read the definition, or a definition without a name, gives an empty label.
    if (GetParamDef(index, &def) != PR_DONE || !def.name)
        return std::string();
    std::string label;
    try {
        label.reserve(def.name->size());
        // Each wide character keeps only its low byte, so U+0141 becomes 0x41, 'A'.
        for (wchar_t c : *def.name)
            label.push_back(static_cast<char>(static_cast<unsigned char>(c & 0xFF)));
    } catch (...) {
        // An allocation failure gives an empty label instead of an exception.
        return std::string();
    }
    return label;
}

PARAM_RESULT CVlParams::GetSetCat(uint32_t index, PARAM_SET_CAT* cat)
{
    if (!m_pAdapter || !cat)
        return PR_BAD_INDEX;
    return m_pAdapter->GetSetCat(index, cat);
}

PARAM_RESULT CVlParams::GetParam(uint32_t index, float* value, std::wstring* text)
{
    if (!m_pAdapter)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (m_pAdapter->GetParamDef(index, &def) != PR_DONE)
        return PR_BAD_INDEX;
    // Only the pointer the parameter's kind needs is required: text for a text parameter, value
    // for any other; the other one may be null.
    if (def.kind == PARAM_KIND_TEXT ? !text : !value)
        return PR_BAD_INDEX;
    // Hidden is tested before unavailable, so an entry with both flags answers PR_HIDDEN.
    if (def.flags & PARAM_FLAG_HIDDEN)
        return PR_HIDDEN;
    if (def.flags & PARAM_FLAG_UNAVAILABLE)
        return PR_NOT_AVAILABLE;
    return m_pAdapter->GetParam(index, value, text);
}

PARAM_RESULT CVlParams::SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle,
                                 bool force, bool notify, uint32_t blockId, bool noSend, bool forceNumeric)
{
    if (!m_pAdapter)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    const PARAM_RESULT defResult = m_pAdapter->GetParamDef(index, &def);
    // Unlike GetParam, the definition lookup's own failure result is passed on unchanged.
    if (defResult != PR_DONE)
        return defResult;
    // Tested before hidden, so an entry that is both hidden and not settable by the facade answers
    // PR_NOT_SETTABLE.
    if (def.flags & PARAM_FLAG_NOFACADE_SET)
        return PR_NOT_SETTABLE;
    if (def.flags & PARAM_FLAG_HIDDEN)
        return PR_HIDDEN;

    // true: the adapter applies its rules for dependent parameters first.
    const PARAM_RESULT result =
        m_pAdapter->SetParam(index, value, text, force, true, blockId, noSend, forceNumeric);
    // A rejected result returns at once, and no listener hears of it; for PR_DONE the listeners
    // get the written value as ParamEngine quantises it for the kind.
    if (!ParamAccepted(result))
        return result;
    // An accepted value may have been adjusted: report what the table holds.
    if (result != PR_DONE)
        m_pAdapter->GetParam(index, &value, text);
    else
        value = ParamEngine::Quantise(def.kind, value);

    // The writer's own place hears no echo; handle 0 (or any handle outside 1..16) skips none.
    ParamEngine::NotifySet(m_Listeners, callerHandle, notify, index, value,
                           def.kind == PARAM_KIND_TEXT ? text : nullptr);
    // The adapter's result goes back to the caller even when the value was adjusted.
    return result;
}

PARAM_RESULT CVlParams::CheckCaps(uint32_t index, float value, uint32_t blockId)
{
    if (!m_pAdapter)
        return PR_BAD_INDEX;
    return m_pAdapter->CheckCaps(index, value, blockId);
}

uint32_t CVlParams::GetBlockID(int32_t index)
{
    // A negative index asks for a new block id rather than an entry's: a counter at 254 gives 255,
    // and at 255 gives 1 again; no adapter is needed for this.
    if (index < 0)
        return VlNextBlockId(m_nBlockCounter);
    if (!m_pAdapter)
        return 0;
    // 0 without an adapter, otherwise the entry's current block id.
    return m_pAdapter->GetParamBlock(static_cast<uint32_t>(index));
}

PARAM_RESULT CVlParams::BlockParam(uint32_t index, uint32_t blockId)
{
    if (!m_pAdapter)
        return PR_BAD_INDEX;
    // Listeners hear PCR_BLOCK only when the block id changed; the call answers PR_DONE either way
    // once an adapter is set.
    const bool changed = m_pAdapter->BlockParam(index, blockId);
    // A text entry has no numeric value to report: it stays 0.
    float value = 0.0f;
    // The read's result is not checked, so a failed read also reports 0.
    m_pAdapter->GetParam(index, &value, nullptr);
    if (changed)
        m_Listeners.NotifyAll([&](IVlParCallback* pListener) {
            pListener->UnitParamChanged(PCR_BLOCK, index, value, nullptr);
        });
    return PR_DONE;
}

uint32_t CVlParams::SetVlParCallback(IVlParCallback* callback)
{
    // The handle is what SetParam takes as callerHandle to skip the writer's own echo.
    return m_Listeners.Add(callback);
}

bool CVlParams::ReleaseVlParCallback(uint32_t handle)
{
    return m_Listeners.Release(handle);
}

IPpmCntl* CVlParams::GetPpmCntl()
{
    return m_pPpmCntl;
}

tVlResult CVlParams::UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    // Changes coming from the adapter go to every listener; no handle is skipped here.
    m_Listeners.NotifyAll(
        [&](IVlParCallback* pListener) { pListener->UnitParamChanged(reason, index, value, text); });
    return VL_OK;
}

tVlResult CVlParams::FlashResponse(uint32_t response, uint32_t action)
{
    // Without a registered flash callback the adapter's response is answered with VL_E_NOTREADY.
    if (!m_pFlProgCallback)
        return VL_E_NOTREADY;
    return m_pFlProgCallback->FlashResponse(response, action);
}

bool CVlParams::GetGuiProperties(uint32_t* count, PROP_STRUCT** props)
{
    return m_pAdapter ? m_pAdapter->GetUnitProperties(count, props) : false;
}

bool CVlParams::GetConfigInfo(CONF_INFO** info, uint32_t* count)
{
    return m_pAdapter ? m_pAdapter->GetConfigInfo(info, count) : false;
}

bool CVlParams::SetConfigInfo(CONF_INFO* info, uint32_t count)
{
    return m_pAdapter ? m_pAdapter->SetConfigInfo(info, count) : false;
}

tVlResult CVlParams::GetPreset(uint32_t* size, uint8_t** data)
{
    return m_pAdapter ? m_pAdapter->GetPreset(size, data) : VL_E_NOTREADY;
}

tVlResult CVlParams::SetPreset(uint32_t size, uint8_t* data)
{
    return m_pAdapter ? m_pAdapter->SetPreset(size, data) : VL_E_NOTREADY;
}

// Restoring and synchronising go to the link, which knows its family; the network-only
// operations below answer 0x80004005 for a serial unit, whose adapter has no unit-data side.
tVlResult CVlParams::RestoreDefaults()
{
    return m_pLink ? m_pLink->RestoreDefaults() : VL_E_FAIL;
}

tVlResult CVlParams::Synchronize(bool full)
{
    return m_pLink ? m_pLink->Synchronize(full) : VL_E_FAIL;
}

tVlResult CVlParams::Restart(bool hard)
{
    return m_pUnitData ? m_pUnitData->Restart(hard) : VL_E_FAIL;
}

tVlResult CVlParams::Reload(bool full)
{
    return m_pUnitData ? m_pUnitData->Reload(full) : VL_E_FAIL;
}

tVlResult CVlParams::Identify(uint32_t on)
{
    return m_pUnitData ? m_pUnitData->Identify(on) : VL_E_FAIL;
}

tVlResult CVlParams::SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address, std::wstring mask,
                                std::wstring gateway, std::wstring dns)
{
    if (!m_pUnitData)
        return VL_E_FAIL;
    // The four texts are moved on, so the adapter receives them without another copy here.
    return m_pUnitData->SetNetwork(port, dhcp, std::move(address), std::move(mask), std::move(gateway),
                                   std::move(dns));
}

tVlResult CVlParams::FlashProgram(uint32_t action, char* line)
{
    return m_pUnitData ? m_pUnitData->FlashProgram(action, line) : VL_E_FAIL;
}

uint32_t CVlParams::SetFlProgCallback(IFlProgCallback* callback)
{
    // One slot only: a null callback, or any callback while one is held, returns 0 and keeps the
    // first; 1 means registered.
    if (!callback || m_pFlProgCallback)
        return 0;
    m_pFlProgCallback = callback;
    return 1;
}

bool CVlParams::ReleaseFlProgCallback(IFlProgCallback* callback)
{
    // Only the registered callback is released; the result is true whenever the slot is empty
    // afterwards, so a release with nothing registered also answers true.
    if (m_pFlProgCallback == callback)
        m_pFlProgCallback = nullptr;
    return !m_pFlProgCallback;
}
