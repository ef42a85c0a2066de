/*
 * Holds two test doubles. CFakePpmCntl records channel enables and hands meter records to its
 * listeners. CFakeVlParams holds rows looked up by id and channel, answers the IVlParams queries
 * from them, and records every SetParam with the result it returned in m_vSetCalls. SetParam
 * checks flags, block ownership and per-value caps, then leaves range checking, storing and
 * notification to ParamEngine under the network rules. Tests change rows directly through Store
 * and SetCaps, or as the unit would through UnitReports and the Change methods, which tell
 * listeners. The GUI and flash calls are only logged and answer m_nGuiResult.
 */
#include "tests/support/CFakeVlParams.h"

#include <cmath>
#include <cstring>
#include <string>

#include "shared/ParamEngine.h"

namespace {

// The fake answers as a network unit's table does.
constexpr const PARAM_RULES& kRules = kNetworkParamRules;

// A value the test or the unit puts in directly: whole kinds hold the nearest whole number.
float Rounded(uint32_t kind, float value)
{
    // std::round rounds halves away from zero, so 2.5 becomes 3 and -0.5 becomes -1.
    return kind == PARAM_KIND_REAL || kind == PARAM_KIND_TEXT ? value : std::round(value);
}

// Every value counts as offered when CheckValue asks.
bool AnyOffered(uint32_t)
{
    return true;
}

std::string Narrow(const std::wstring& s)
{
    // Keeps the low byte of each wide character, so characters above 0xFF lose their high bits.
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s)
        out.push_back(static_cast<char>(static_cast<uint32_t>(c) & 0xFF));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------- CFakePpmCntl

tVlResult CFakePpmCntl::SetPpmPort(std::wstring host, uint32_t port)
{
    m_sHost = std::move(host);
    m_nPort = port;
    return 0;
}

tVlResult CFakePpmCntl::EnaPpmChan(bool secondSet, uint32_t channel)
{
    // The call is recorded before the range check, so rejected channels show up in the log too.
    m_vEnabled.push_back({secondSet, channel});
    if (channel < 1 || channel > PPM_MAX_CHANNEL)
        return VL_E_INVALIDARG;
    return VL_OK;
}

std::vector<SPpmBuffer> CFakePpmCntl::Deliver(std::vector<SPpmBuffer> vRecords)
{
    // keep is cleared before the listeners run, so afterwards it holds only what they set; the
    // stored copy is what KeptInLastDelivery reads.
    for (SPpmBuffer& r : vRecords)
        r.keep = 0;
    m_Callbacks.NotifyAll(
        [&](IPpmCallback* p) { p->PpmChanged(static_cast<uint32_t>(vRecords.size()), vRecords.data()); });
    m_vLastDelivery = vRecords;
    return vRecords;
}

std::vector<CFakePpmCntl::ENABLE_CALL> CFakePpmCntl::KeptInLastDelivery() const
{
    std::vector<ENABLE_CALL> v;
    for (const SPpmBuffer& r : m_vLastDelivery)
        if (r.keep)
            v.push_back({r.secondSet != 0, r.channel});
    return v;
}

// ---------------------------------------------------------------------------- CFakeVlParams

CFakeVlParams::CFakeVlParams(const std::vector<FAKE_PARAM_ROW>& vRows)
{
    for (const FAKE_PARAM_ROW& row : vRows)
        AddRow(row);
}

uint32_t CFakeVlParams::AddRow(const FAKE_PARAM_ROW& row)
{
    ENTRY& e = m_dEntries.emplace_back();
    e.name = row.name;
    e.unit = row.unit;
    e.labels = row.labels;
    e.text = row.text;
    e.setCat = row.setCat;
    // The stored value is rounded by kind, while def.def below keeps the value as given.
    e.value = Rounded(row.kind, row.value);
    e.def.id = row.id;
    e.def.flags = row.flags;
    e.def.channel = row.channel;
    e.def.kind = row.kind;
    e.def.min = row.min;
    e.def.max = row.max;
    // A NaN usable bound means the usable range is the full min..max.
    e.def.usableMin = std::isnan(row.usableMin) ? row.min : row.usableMin;
    e.def.usableMax = std::isnan(row.usableMax) ? row.max : row.usableMax;
    e.def.def = row.value;
    e.def.step = row.step;
    // These pointers aim into the entry itself, so they stay valid only while the entry stays
    // where it is.
    e.def.unit = &e.unit;
    e.def.name = &e.name;
    e.def.labels = e.labels.empty() ? nullptr : e.labels.data();
    const auto index = static_cast<uint32_t>(m_dEntries.size() - 1);
    // The key puts the id in the high 32 bits and the channel in the low ones: id 5 channel 3
    // gives 0x0000000500000003. emplace keeps the first row for a duplicate key, so a later
    // duplicate is reachable only by its index.
    m_mIndex.emplace((static_cast<uint64_t>(row.id) << 32) | row.channel, index);
    return index;
}

uint32_t CFakeVlParams::IndexOf(uint32_t id, uint32_t channel) const
{
    const auto it = m_mIndex.find((static_cast<uint64_t>(id) << 32) | channel);
    // A missing row maps to one past the last index, which Entry turns into null and Value into 0.
    return it != m_mIndex.end() ? it->second : static_cast<uint32_t>(m_dEntries.size());
}

CFakeVlParams::ENTRY* CFakeVlParams::Entry(uint32_t index)
{
    return index < m_dEntries.size() ? &m_dEntries[index] : nullptr;
}

const CFakeVlParams::ENTRY* CFakeVlParams::Entry(uint32_t index) const
{
    return index < m_dEntries.size() ? &m_dEntries[index] : nullptr;
}

float CFakeVlParams::Value(uint32_t index) const
{
    const ENTRY* e = Entry(index);
    return e ? e->value : 0.0f;
}

std::wstring CFakeVlParams::Text(uint32_t index) const
{
    const ENTRY* e = Entry(index);
    return e ? e->text : std::wstring();
}

void CFakeVlParams::Store(uint32_t index, float value)
{
    if (ENTRY* e = Entry(index))
        e->value = Rounded(e->def.kind, value);
}

void CFakeVlParams::StoreText(uint32_t index, const std::wstring& text)
{
    if (ENTRY* e = Entry(index))
        e->text = text;
}

void CFakeVlParams::SetCaps(uint32_t index, PARAM_RESULT result)
{
    if (ENTRY* e = Entry(index))
        e->caps = result;
}

void CFakeVlParams::SetCapsForValue(uint32_t index, float value, PARAM_RESULT result)
{
    if (ENTRY* e = Entry(index))
        e->capsByValue[value] = result;
}

PARAM_RESULT CFakeVlParams::Caps(const ENTRY& e, float value) const
{
    // A per-value answer overrides the row's caps unless it is PR_DONE; the float must match
    // exactly.
    auto it = e.capsByValue.find(value);
    if (it != e.capsByValue.end() && it->second != PR_DONE)
        return it->second;
    return e.caps;
}

void CFakeVlParams::NotifyAll(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    m_Listeners.NotifyAll([&](IVlParCallback* p) { p->UnitParamChanged(reason, index, value, text); });
}

void CFakeVlParams::UnitReports(uint32_t index, float value)
{
    ENTRY* e = Entry(index);
    if (!e)
        return;
    // Stored by kind first, so listeners hear the rounded value; nothing is recorded in
    // m_vSetCalls.
    e->value = Rounded(e->def.kind, value);
    NotifyAll(PCR_VALUE, index, e->value, nullptr);
}

void CFakeVlParams::UnitReportsText(uint32_t index, const std::wstring& text)
{
    ENTRY* e = Entry(index);
    if (!e)
        return;
    e->text = text;
    // The listener takes a non-const pointer, so it gets a copy of the text.
    std::wstring copy = text;
    NotifyAll(PCR_VALUE, index, 0.0f, &copy);
}

void CFakeVlParams::ChangeUsableRange(uint32_t index, float usableMin, float usableMax)
{
    ENTRY* e = Entry(index);
    if (!e)
        return;
    e->def.usableMin = usableMin;
    e->def.usableMax = usableMax;
    NotifyAll(PCR_RANGE, index, e->value, nullptr);
}

void CFakeVlParams::ChangeCaps(uint32_t index, PARAM_RESULT result)
{
    ENTRY* e = Entry(index);
    if (!e)
        return;
    e->caps = result;
    NotifyAll(PCR_CAPS, index, e->value, nullptr);
}

void CFakeVlParams::Inject(uint32_t reason, uint32_t index, float value, std::wstring* text)
{
    // Reaches the listeners without touching any row.
    NotifyAll(reason, index, value, text);
}

uint32_t CFakeVlParams::GetNumberParams()
{
    return static_cast<uint32_t>(m_dEntries.size());
}

PARAM_RESULT CFakeVlParams::GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index)
{
    if (!index)
        return PR_BAD_INDEX;
    *index = IndexOf(id, channel);
    return *index < m_dEntries.size() ? PR_DONE : PR_NOT_FOUND;
}

PARAM_RESULT CFakeVlParams::GetParamDef(uint32_t index, PARAM_DEF* def)
{
    const ENTRY* e = Entry(index);
    if (!e || !def)
        return PR_BAD_INDEX;
    *def = e->def;
    return PR_DONE;
}

std::string CFakeVlParams::GetParamLabel(uint32_t index)
{
    const ENTRY* e = Entry(index);
    return e ? Narrow(e->name) : std::string();
}

PARAM_RESULT CFakeVlParams::GetSetCat(uint32_t index, PARAM_SET_CAT* cat)
{
    const ENTRY* e = Entry(index);
    if (!e || !cat)
        return PR_BAD_INDEX;
    *cat = e->setCat;
    return PR_DONE;
}

PARAM_RESULT CFakeVlParams::GetParam(uint32_t index, float* value, std::wstring* text)
{
    const ENTRY* e = Entry(index);
    if (!e)
        return PR_BAD_INDEX;
    // Hidden is checked before unavailable, and a text row needs a text pointer, not a value
    // pointer.
    if (e->def.flags & PARAM_FLAG_HIDDEN)
        return PR_HIDDEN;
    if (e->def.flags & PARAM_FLAG_UNAVAILABLE)
        return PR_NOT_AVAILABLE;
    if (e->def.kind == PARAM_KIND_TEXT) {
        if (!text)
            return PR_BAD_INDEX;
        *text = e->text;
        return PR_DONE;
    }
    if (!value)
        return PR_BAD_INDEX;
    *value = e->value;
    return PR_DONE;
}

PARAM_RESULT CFakeVlParams::SetParam(uint32_t index, float value, std::wstring* text, uint32_t callerHandle,
                                     bool force, bool notify, uint32_t blockId, bool noSend,
                                     bool forceNumeric)
{
    // The call is recorded first with PR_DONE and answer overwrites its result, so every return
    // path leaves the outcome that Changes and WritesTo read.
    m_vSetCalls.push_back({index, value, text != nullptr, text ? *text : std::wstring(), callerHandle, force,
                           notify, blockId, noSend, forceNumeric, PR_DONE});
    auto answer = [&](PARAM_RESULT r) {
        m_vSetCalls.back().result = r;
        return r;
    };

    ENTRY* e = Entry(index);
    if (!e)
        return answer(PR_BAD_INDEX);
    // The order of these checks decides which result a row carrying several flags returns.
    if (e->def.flags & PARAM_FLAG_NOFACADE_SET)
        return answer(PR_NOT_SETTABLE);
    if (e->def.flags & PARAM_FLAG_HIDDEN)
        return answer(PR_HIDDEN);
    if (e->def.flags & PARAM_FLAG_READONLY)
        return answer(PR_NOT_SETTABLE);
    if (e->def.flags & PARAM_FLAG_UNAVAILABLE)
        return answer(PR_NOT_AVAILABLE);
    // A blocked row (blockId not 0) takes writes only from the same block id.
    if (e->blockId != 0 && blockId != e->blockId)
        return answer(PR_NOT_SETTABLE);

    const bool bText = e->def.kind == PARAM_KIND_TEXT;
    if (bText && !text)
        return answer(PR_BAD_INDEX);

    // PR_UNCHANGED or a caps answer past PR_OUTSIDE_USABLE refuses the write unless it is forced;
    // a forced write goes on as PR_DONE. Answers in between let the write through and become the
    // final result.
    PARAM_RESULT caps = Caps(*e, value);
    if ((caps == PR_UNCHANGED || caps > PR_OUTSIDE_USABLE) && !force)
        return answer(caps);
    if (caps == PR_UNCHANGED || caps > PR_OUTSIDE_USABLE)
        caps = PR_DONE;

    if (!bText) {
        const PARAM_RESULT range = ParamEngine::CheckValue(kRules, e->def, value, false, AnyOffered);
        if (range != PR_DONE)
            return answer(range);
        // An equal value comes back as PR_UNCHANGED without notifying anyone; this is the
        // compare-and-set answer.
        if (ParamEngine::StoreNumber(kRules, e->def, e->value, value, forceNumeric) == PR_UNCHANGED)
            return answer(PR_UNCHANGED);
    } else {
        const PARAM_RESULT t = ParamEngine::StoreText(
            kRules, text, force, [&](const std::wstring& t) { return t == e->text; },
            [&](const std::wstring& t) {
                e->text = t;
                return true;
            });
        if (t != PR_DONE)
            return answer(t);
    }

    // Listeners hear the stored value, not the one passed in.
    std::wstring textCopy = e->text;
    // ParamEngine decides from callerHandle and notify whether and which listeners hear the
    // change.
    ParamEngine::NotifySet(m_Listeners, callerHandle, notify, index, bText ? 0.0f : e->value,
                           bText ? &textCopy : nullptr);
    // The caps answer, not PR_DONE, goes back, so a warning reaches the caller even though the
    // value was stored.
    return answer(caps);
}

// Runs the same checks as SetParam except flags and force, and records nothing.
PARAM_RESULT CFakeVlParams::CheckCaps(uint32_t index, float value, uint32_t blockId)
{
    const ENTRY* e = Entry(index);
    if (!e)
        return PR_BAD_INDEX;
    if (e->blockId != 0 && blockId != e->blockId)
        return PR_NOT_SETTABLE;
    const PARAM_RESULT caps = Caps(*e, value);
    if (caps != PR_DONE)
        return caps;
    return ParamEngine::CheckValue(kRules, e->def, value, false, AnyOffered);
}

uint32_t CFakeVlParams::GetBlockID(int32_t index)
{
    if (index < 0) {
        // 1..255, never 0 ("no block").
        m_nBlockCounter = m_nBlockCounter % 255 + 1;
        return m_nBlockCounter;
    }
    const ENTRY* e = Entry(static_cast<uint32_t>(index));
    // The row's current block id, or 0 for an unknown or unblocked row.
    return e ? e->blockId : 0;
}

PARAM_RESULT CFakeVlParams::BlockParam(uint32_t index, uint32_t blockId)
{
    ENTRY* e = Entry(index);
    if (!e)
        return PR_BAD_INDEX;
    // Setting the same block again does not notify.
    if (e->blockId == blockId)
        return PR_DONE;
    e->blockId = blockId;
    NotifyAll(PCR_BLOCK, index, e->def.kind == PARAM_KIND_TEXT ? 0.0f : e->value, nullptr);
    return PR_DONE;
}

bool CFakeVlParams::GetGuiProperties(uint32_t* count, PROP_STRUCT** props)
{
    m_vGuiCalls.push_back("GetGuiProperties");
    // Logged by name, with an empty answer.
    if (count)
        *count = 0;
    if (props)
        *props = nullptr;
    return true;
}

bool CFakeVlParams::GetConfigInfo(CONF_INFO** info, uint32_t* count)
{
    m_vGuiCalls.push_back("GetConfigInfo");
    if (count)
        *count = 0;
    if (info)
        *info = nullptr;
    return true;
}

bool CFakeVlParams::SetConfigInfo(CONF_INFO*, uint32_t count)
{
    m_vGuiCalls.push_back("SetConfigInfo(" + std::to_string(count) + ")");
    return true;
}

tVlResult CFakeVlParams::GetPreset(uint32_t* size, uint8_t** data)
{
    m_vGuiCalls.push_back("GetPreset");
    if (size)
        *size = static_cast<uint32_t>(m_vPreset.size());
    // The pointer aims into m_vPreset and stays valid until the next SetPreset.
    if (data)
        *data = m_vPreset.empty() ? nullptr : m_vPreset.data();
    return m_nGuiResult;
}

tVlResult CFakeVlParams::SetPreset(uint32_t size, uint8_t* data)
{
    m_vGuiCalls.push_back("SetPreset(" + std::to_string(size) + ")");
    // The size is logged even when nothing is stored: storing needs data and a zero m_nGuiResult.
    if (m_nGuiResult == 0 && data)
        m_vPreset.assign(data, data + size);
    return m_nGuiResult;
}

tVlResult CFakeVlParams::RestoreDefaults()
{
    m_vGuiCalls.push_back("RestoreDefaults");
    return m_nGuiResult;
}

tVlResult CFakeVlParams::Synchronize(bool full)
{
    m_vGuiCalls.push_back(std::string("Synchronize(") + (full ? "1" : "0") + ")");
    return m_nGuiResult;
}

tVlResult CFakeVlParams::Restart(bool hard)
{
    m_vGuiCalls.push_back(std::string("Restart(") + (hard ? "1" : "0") + ")");
    return m_nGuiResult;
}

tVlResult CFakeVlParams::Reload(bool full)
{
    m_vGuiCalls.push_back(std::string("Reload(") + (full ? "1" : "0") + ")");
    return m_nGuiResult;
}

tVlResult CFakeVlParams::Identify(uint32_t on)
{
    m_vGuiCalls.push_back("Identify(" + std::to_string(on) + ")");
    return m_nGuiResult;
}

tVlResult CFakeVlParams::SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address, std::wstring mask,
                                    std::wstring gateway, std::wstring dns)
{
    m_vGuiCalls.push_back("SetNetwork(" + std::to_string(port) + "," + (dhcp ? "1" : "0") + "," +
                          Narrow(address) + "," + Narrow(mask) + "," + Narrow(gateway) + "," + Narrow(dns) +
                          ")");
    return m_nGuiResult;
}

tVlResult CFakeVlParams::FlashProgram(uint32_t action, char* line)
{
    m_vFlashCalls.emplace_back(action, line ? std::string(line) : std::string());
    return m_nGuiResult;
}

uint32_t CFakeVlParams::SetFlProgCallback(IFlProgCallback* callback)
{
    // Only one callback at a time; a second registration answers 0 until the first is released.
    if (!callback || m_pFlProgCallback)
        return 0;
    m_pFlProgCallback = callback;
    return 1;
}

bool CFakeVlParams::ReleaseFlProgCallback(IFlProgCallback* callback)
{
    if (m_pFlProgCallback == callback)
        m_pFlProgCallback = nullptr;
    // True when no callback remains, so releasing a callback that is not the registered one
    // answers false.
    return !m_pFlProgCallback;
}

tVlResult CFakeVlParams::FlashRespond(uint32_t response, uint32_t action)
{
    // Without a registered callback a test's response has nowhere to go.
    if (!m_pFlProgCallback)
        return VL_E_NOTREADY;
    return m_pFlProgCallback->FlashResponse(response, action);
}
