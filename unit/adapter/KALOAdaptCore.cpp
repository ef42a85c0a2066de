/*
 * Implements the protocol half of the adapter. Lookups go to the parameter table and are narrowed
 * by the capability listing once one exists. Messages are encoded into a fixed buffer and handed
 * to the transport. Received bytes are either passed whole to the meter hook or decoded, with
 * probes echoed and other messages dispatched to the request engine. ProcessIpData and
 * ProcessTimer share m_nSilentTicks and m_bReceived: the first resets them on each accepted
 * message, and the second counts silent ticks toward declaring the link dead. UpdParameter stores
 * reported values and then runs the limit, capability, listener and derived-value follow-ups in
 * that order.
 */
#include "unit/adapter/KALOAdaptCore.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOReq.h"
#include "unit/codec/TextNarrow.h"

namespace {

// One encoded message must fit in these bytes; Encode is given this size and reports a longer
// message as an error.
constexpr int kTxBufferSize = 512;
// Counted in ProcessTimer calls: four silent ticks still send alive requests, and the fifth flags
// the link as not responding.
constexpr uint32_t kSilentLimit = 5;

// The module slot whose description is fixed text, whatever its type text says.
constexpr uint32_t kDanteModuleSlot = 16;

// Recovery firmware from which the older main board restarts safely without a cpu entry.
constexpr uint32_t kOldBoardRecoveryMin = 1010001;

}  // namespace

CKALOAdaptCore::CKALOAdaptCore(std::wstring devType, IIpCom* pIpCom, IUnitParCallback* pParCallback,
                               IDataCallback* pDataCallback)
    : CKALOParamTable(std::move(devType)), m_pParCallback(pParCallback), m_pDataCallback(pDataCallback),
      m_pIpCom(pIpCom)
{
    m_pReq = std::make_unique<CKALOReq>(this);
}

// The request engine goes first: its timers refer to this adapter.
CKALOAdaptCore::~CKALOAdaptCore() = default;

// --- table lookups ---------------------------------------------------------------------------

PARAM_RESULT CKALOAdaptCore::GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index)
{
    // Returns without writing *index, so the caller's variable keeps whatever it held.
    if (index == nullptr || !IsBuilt())
        return PR_BAD_INDEX;
    // One lookup of the id serves both the listing and the index.
    const CParamLayout& layout = *Layout();
    const PARAM_GROUP* grp = layout.FindGroup(id);
    // An empty listing means UpdateCaps has not run, so every id in the layout is found.
    // Afterwards, a group past the end of the flags or one without its flag reads as not found.
    if (grp != nullptr && !m_vListed.empty()) {
        // The group's position comes from its pointer distance to group 0, so FindGroup must
        // return a pointer into the layout's own group array.
        const auto g = static_cast<uint32_t>(grp - &layout.Group(0));
        if (g >= m_vListed.size() || !m_vListed[g])
            grp = nullptr;
    }
    // Not found writes Count, one past the last entry, so an unchecked caller gets an out-of-range
    // index; a group with count 4 asked for channel 4 lands here.
    if (grp == nullptr || channel >= grp->count) {
        *index = layout.Count();
        return PR_NOT_FOUND;
    }
    *index = grp->first + channel;
    return PR_DONE;
}

PARAM_RESULT CKALOAdaptCore::GetParamDef(uint32_t index, PARAM_DEF* def)
{
    const PARAM_RESULT r = CKALOParamTable::GetParamDef(index, def);
    // An override is applied only to a definition the table found, and an empty map skips the
    // lookup.
    if (r != PR_DONE || m_MaxOverride.empty())
        return r;
    auto it = m_MaxOverride.find(def->id);
    if (it != m_MaxOverride.end())
        def->max = it->second;
    return r;
}

const std::vector<PARAM_FST_PROTO>& CKALOAdaptCore::FirstIndices() const
{
    static const std::vector<PARAM_FST_PROTO> s_Empty;
    // Before UpdateCaps the layout's own array is used. Without a layout, a static empty vector
    // keeps the returned reference valid.
    if (!m_vListed.empty())
        return m_vFirst;
    return Layout() != nullptr ? Layout()->FirstIndices() : s_Empty;
}

void CKALOAdaptCore::SetMaxOverride(uint32_t id, float max)
{
    // If allocation fails, the id keeps its previous override or has none.
    try {
        m_MaxOverride[id] = max;
    } catch (const std::bad_alloc&) {}
}

bool CKALOAdaptCore::Exists(uint32_t id, uint32_t channel) const
{
    // A pair the table lacks yields an index at or past Count, which is what makes this check
    // work.
    return IsBuilt() && IndexOf(id, channel) < Layout()->Count();
}

float CKALOAdaptCore::ValueOf(uint32_t id, uint32_t channel, bool* found) const
{
    const bool ok = Exists(id, channel);
    if (found != nullptr)
        *found = ok;
    return ok ? Value(IndexOf(id, channel)) : 0.0f;
}

int CKALOAdaptCore::IntOf(uint32_t id, uint32_t channel, bool* found) const
{
    const float v = ValueOf(id, channel, found);
    // Non-finite and out-of-range values read as 0, and the rest truncate toward zero (1.9 gives
    // 1, -1.9 gives -1); found still reports whether the entry exists.
    if (!std::isfinite(v) || v >= 2147483647.0f || v <= -2147483648.0f)
        return 0;
    return static_cast<int>(v);
}

std::wstring CKALOAdaptCore::SlotText(uint32_t id, uint32_t slot) const
{
    return Exists(id, slot) ? Text(IndexOf(id, slot)) : std::wstring();
}

bool CKALOAdaptCore::SlotFitted(uint32_t slot) const
{
    bool found = false;
    // IntOf runs first and fills found. A stored 1.5 truncates to 1 and counts as fitted, while 2
    // does not.
    return IntOf(kPidModuleHwStatus, slot, &found) == 1 && found;
}

VL_BOARD_KIND CKALOAdaptCore::SlotKindAnyStatus(uint32_t slot) const
{
    const std::wstring type = SlotText(kPidModuleType, slot);
    return BoardKindOfType(std::wstring_view(type));
}

VL_BOARD_KIND CKALOAdaptCore::SlotKind(uint32_t slot) const
{
    return SlotFitted(slot) ? SlotKindAnyStatus(slot) : BOARD_NONE;
}

// --- sending ---------------------------------------------------------------------------------

tVlResult CKALOAdaptCore::Send(const tsROBMsg& msg)
{
    char buffer[kTxBufferSize];
    int written = 0;
    const tVlResult result = m_Codec.Encode(msg, buffer, kTxBufferSize, written);
    if (result != VL_OK)
        return result;
    // A message that encodes to nothing, or an adapter without a transport, returns VL_OK with
    // nothing sent.
    if (written <= 0 || m_pIpCom == nullptr)
        return VL_OK;
    return m_pIpCom->TxMsg(buffer, written);
}

tVlResult CKALOAdaptCore::MxROBCall(tsROBMsg& msg, bool noReply)
{
    // len is always 6 less than totalLen, and a zero message number marks a request not numbered
    // by the engine.
    msg.totalLen = static_cast<uint16_t>(ROB_MSG_SIZE);
    msg.len = static_cast<uint16_t>(ROB_MSG_SIZE - 6);
    msg.msgNo = 0;
    msg.reserved = 0;
    msg.action = noReply ? ROB_ACT_NOTIFY : ROB_ACT_REQUEST;
    return Send(msg);
}

tVlResult CKALOAdaptCore::SendAliveRequest()
{
    tsROBMsg msg;
    // Zeroed so unused fields go out as 0. The action pair is the same one ProcessIpData answers
    // with an echo when it comes from the unit.
    std::memset(&msg, 0, sizeof msg);
    msg.tag = TRI_ALIVEREQUEST;
    msg.action = ROB_ACT_REQUEST | ROB_ACT_PROBE;
    return Send(msg);
}

std::wstring CKALOAdaptCore::KeptText(uint32_t index, const std::wstring& text) const
{
    const PARAM_GROUP* grp = EntryGroup(index);
    // Only the unit-name entry is cut. At firmware 2010016 or below, NameChars keeps one character
    // fewer.
    return grp != nullptr && grp->def.id == kPidUnitName ? VlSentText(text, NameChars()) : text;
}

PARAM_RESULT CKALOAdaptCore::SendParam(uint32_t index)
{
    // Once the engine exists, the result is PR_DONE whether or not SendMsg actually sent anything.
    if (!m_pReq)
        return PR_BAD_INDEX;
    m_pReq->SendMsg(true, index);
    return PR_DONE;
}

// --- received bytes --------------------------------------------------------------------------

int CKALOAdaptCore::ProcessIpData(char* data, int length, bool meter)
{
    // The return is the number of bytes consumed. A meter datagram returns 0 after being handed
    // whole to ProcessPpmData.
    if (data == nullptr || length <= 0)
        return 0;
    if (meter) {
        ProcessPpmData(reinterpret_cast<const uint8_t*>(data), length);
        return 0;
    }

    // Preset so that a record the codec could not decode is never taken for a good one.
    tsROBMsg msg;
    std::memset(&msg, 0, sizeof msg);
    msg.tag = TRI_TAG_NONE;
    msg.SetResult(-1);
    const int consumed = m_Codec.RxMsg(data, length, msg);
    // When nothing was consumed or the tag is unknown, the count is returned with no dispatch and
    // no sign of life recorded.
    if (consumed == 0 || msg.tag >= TRI_TAG_COUNT)
        return consumed;

    if (msg.action == (ROB_ACT_REQUEST | ROB_ACT_PROBE)) {
        // The unit's probe goes back at once as its echo; it is no answer to our requests.
        msg.action = ROB_ACT_REPLY | ROB_ACT_PROBE;
        Send(msg);
        return consumed;
    }
    if (msg.GetResult() != 0) {
        // A refused command leaves what the application stored, but for a refused firmware
        // record (still the answer its programming waits for) and a refused preset rename (the
        // names are asked for again). Neither counts as a sign of life.
        if (m_pReq) {
            if (msg.tag == TRI_SPROG)
                m_pReq->DispatchMsg(msg, msg.action == ROB_ACT_REPLY ? 1 : 0);
            else
                m_pReq->SetRefused(msg);
        }
        return consumed;
    }
    // Only accepted messages land here, so echoed probes and refusals never restart the silent
    // count.
    m_nSilentTicks = 0;
    m_bReceived = true;
    if (m_pReq)
        m_pReq->DispatchMsg(msg, msg.action == ROB_ACT_REPLY ? 1 : 0);
    return consumed;
}

// --- link supervision ------------------------------------------------------------------------

void CKALOAdaptCore::SetLinkState(UNIT_LINK_STATE linkState)
{
    // An unchanged word is not reported; ReportLinkState is the path that always reports.
    if (linkState == m_nLinkState)
        return;
    m_nLinkState = linkState;
    if (m_pDataCallback != nullptr)
        m_pDataCallback->StateChanged(linkState);
}

void CKALOAdaptCore::ReportLinkState(UNIT_LINK_STATE linkState)
{
    m_nLinkState = linkState;
    if (m_pDataCallback != nullptr)
        m_pDataCallback->StateChanged(linkState);
}

void CKALOAdaptCore::ProcessTimer()
{
    // The counter stops at 5. While it stays there, each tick keeps the flag without a new report
    // and calls PpmLinkLost again.
    if (m_nSilentTicks < kSilentLimit)
        ++m_nSilentTicks;
    if (m_nSilentTicks == kSilentLimit) {
        // Declared dead: no alive requests until something arrives again.
        SetLinkState(m_nLinkState | ULS_NOT_RESPONDING);
        PpmLinkLost();
        return;
    }
    // Below the limit the flag is cleared. An alive request goes out only when nothing was
    // accepted since the previous tick, then the mark is reset for the next tick.
    SetLinkState(m_nLinkState & ~ULS_NOT_RESPONDING);
    if (!m_bReceived)
        SendAliveRequest();
    m_bReceived = false;
    PpmTimerTick();
}

// --- unit commands ---------------------------------------------------------------------------

tVlResult CKALOAdaptCore::Restart(bool hard)
{
    if (!m_pReq)
        return VL_E_NOTREADY;
    // The older main board cannot restart on early recovery firmware without a cpu entry.
    try {
        // An allocation failure while reading the version texts is treated as a refusal.
        if (RestartRefused())
            return VL_E_FAIL;
    } catch (const std::bad_alloc&) {
        return VL_E_FAIL;
    }
    return m_pReq->Restart(hard);
}

bool CKALOAdaptCore::RestartRefused() const
{
    if (Exists(kPidModuleType, 0)) {
        const std::wstring type = Text(IndexOf(kPidModuleType, 0));
        if (type.size() >= kBoardPartLength &&
            BoardKindOfType(std::wstring_view(type).substr(0, kBoardPartLength)) == BOARD_MAIN_KALO_OLD &&
            Exists(kPidModuleSwVersion, 0)) {
            const std::wstring version = Text(IndexOf(kPidModuleSwVersion, 0));
            const uint32_t cpu = ExtSwVer(&version, L"cpufw");
            const uint32_t recovery = ExtSwVer(&version, L"recovery");
            if (cpu == 0 && recovery < kOldBoardRecoveryMin)
                return true;
        }
    }
    return false;
}

tVlResult CKALOAdaptCore::Reload(bool boot)
{
    return m_pReq ? m_pReq->Reload(boot) : VL_E_NOTREADY;
}

tVlResult CKALOAdaptCore::Identify(uint32_t on)
{
    return m_pReq ? m_pReq->Identify(on) : VL_E_NOTREADY;
}

tVlResult CKALOAdaptCore::SetNetwork(NETWORK_PORTS port, bool dhcp, std::wstring address, std::wstring mask,
                                     std::wstring gateway, std::wstring dns)
{
    if (!m_pReq)
        return VL_E_FAIL;
    return m_pReq->SetNetwork(port, dhcp, address, mask, gateway, dns);
}

tVlResult CKALOAdaptCore::FlashProgram(uint32_t action, char* line)
{
    return m_pReq ? m_pReq->FlashProgram(action, line) : VL_E_FAIL;
}

tVlResult CKALOAdaptCore::Resync(bool full)
{
    // Resync and ClearSettings restart the silent count, giving the unit the full five ticks
    // before it is declared not responding.
    m_nSilentTicks = 0;
    return m_pReq ? m_pReq->Resync(full) : VL_E_NOTREADY;
}

tVlResult CKALOAdaptCore::ClearSettings()
{
    m_nSilentTicks = 0;
    return m_pReq ? m_pReq->ClearSettings() : VL_E_NOTREADY;
}

// --- version texts ---------------------------------------------------------------------------

uint32_t CKALOAdaptCore::ExtSwVer(const std::wstring* text, const std::wstring& key)
{
    if (text == nullptr || text->empty() || key.empty())
        return 0;
    // A single running match counter: after a mismatch only key[0] restarts the match.
    size_t matched = 0;
    size_t pos = 0;
    bool found = false;
    for (; pos < text->size(); ++pos) {
        const wchar_t ch = (*text)[pos];
        if (ch == key[matched])
            ++matched;
        else
            matched = ch == key[0] ? 1 : 0;
        if (matched == key.size()) {
            found = true;
            // Steps past the key's last character, so the rest starts right after the key.
            ++pos;
            break;
        }
    }
    if (!found)
        return 0;
    std::string rest;
    try {
        rest.reserve(text->size() - pos);
        for (size_t i = pos; i < text->size(); ++i) {
            const wchar_t ch = (*text)[i];
            // Characters outside ASCII become '?', which stops sscanf at that point.
            rest.push_back(ch > 0 && ch < 0x80 ? static_cast<char>(ch) : '?');
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(rest.c_str(), ": %u.%u.%u.%u", &a, &b, &c, &d);
    return a * 1000000u + b * 10000u + c * 100u + d;
}

// --- received values -------------------------------------------------------------------------

bool CKALOAdaptCore::UpdParameter(uint32_t id, uint32_t channel, float value, const char* text, bool force,
                                  bool notifyAlways)
{
    uint32_t index = 0;
    if (GetParamIndex(id, channel, &index) != PR_DONE)
        return false;
    // A value for an absent entry is dropped before the status poll sees it.
    if (!force && !IsPresent(index))
        return false;
    // Read before anything is stored, so the poll count matches the state at the time of arrival.
    const bool polling = m_pReq && m_pReq->StatusPollRunning();
    const PARAM_DEF& def = EntryGroup(index)->def;
    bool changed = false;
    // There are three branches. Texts are widened and compared. Enumeration values are dropped
    // when their rounded value lies outside the rounded min..max: with max 3, 3.6 rounds to 4 and
    // is dropped, while 3.4 is stored unrounded. Everything else is stored as a value.
    if (def.kind == PARAM_KIND_TEXT) {
        if (text != nullptr) {
            std::wstring wide;
            try {
                // Bytes widen unsigned: the inverse of the narrowing on the way out.
                for (const char* p = text; *p != 0; ++p)
                    wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
            } catch (const std::bad_alloc&) {
                return false;
            }
            const bool same = Text(index) == wide;
            if (!same)
                SetText(index, wide);
            if (!same || notifyAlways) {
                if (m_pParCallback != nullptr)
                    m_pParCallback->UnitParamChanged(PCR_VALUE, index, 0.0f, &wide);
                changed = true;
            }
            UpdSlaveParam(index, 0.0f, &wide);
        }
    } else if (def.kind == PARAM_KIND_ENUM &&
               !(std::isfinite(value) && std::lround(value) >= std::lround(def.min) &&
                 std::lround(value) <= std::lround(def.max))) {
        // An index the labels do not have is not stored: readers index label arrays by it.
        // The unit did answer, so the status poll still counts it.
    } else {
        const float old = Value(index);
        SetValue(index, value);
        // Written as !(old == value), so NaN replacing NaN counts as a change. Limits and
        // capabilities, which get the old value, are updated before listeners hear of the change.
        if (!(old == value) || notifyAlways) {
            UpdParamLim(index);
            GenCapsCb(index, old);
            if (m_pParCallback != nullptr)
                m_pParCallback->UnitParamChanged(PCR_VALUE, index, value, nullptr);
            changed = true;
        }
        // Derived values are refreshed on every report, changed or not.
        UpdSlaveParam(index, value, nullptr);
    }
    // Counted even when an enumeration value was dropped above.
    if (polling)
        m_pReq->StatusValueRx(index);
    return changed;
}

// --- derived values --------------------------------------------------------------------------

void CKALOAdaptCore::SetDescription(uint32_t slot, const wchar_t* description)
{
    // Only slots that have a description entry are touched.
    if (!Exists(kPidModuleDescription, slot))
        return;
    const uint32_t index = IndexOf(kPidModuleDescription, slot);
    try {
        std::wstring text(description);
        if (Text(index) == text)
            return;
        SetText(index, text);
        if (m_pParCallback != nullptr)
            m_pParCallback->UnitParamChanged(PCR_VALUE, index, 0.0f, &text);
    } catch (const std::bad_alloc&) {}
}

PARAM_RESULT CKALOAdaptCore::UpdSlaveParam(uint32_t index, float value, const std::wstring* text)
{
    if (!IsBuilt() || index >= Layout()->Count())
        return PR_BAD_INDEX;
    const uint32_t id = EntryId(index);
    const uint32_t c = EntryChannel(index);
    switch (id) {
    case kPidAdBoardType: {
        const uint32_t slot = c + 7;
        const std::wstring type = SlotText(kPidModuleType, slot);
        if (!Exists(kPidModuleDescription, slot) || type.size() < kBoardPartLength)
            break;
        const VL_BOARD_KIND kind = BoardKindOfType(std::wstring_view(type));
        if (kind == BOARD_AD_MIC || kind == BOARD_AD_2CH_MIC)
            SetDescription(slot, BoardDescription(kind, value == 0.0f));
        break;
    }
    case kPidSyncPriority: {
        // The unit chose its source itself: stored, nothing is sent.
        const float input = static_cast<float>(SyncWinner(c, value));
        if (Exists(kPidSyncInput, 0)) {
            const uint32_t in = IndexOf(kPidSyncInput, 0);
            // Sync Input is written and reported only when the winner differs from its stored
            // value.
            if (Value(in) != input) {
                SetValue(in, input);
                Notify(PCR_VALUE, in, input);
            }
        }
        break;
    }
    case kPidPresetOutChan: RaisePresetChannels(c, value); break;
    case kPidModuleType: {
        if (!Exists(kPidModuleDescription, c))
            break;
        // Slot 16 always gets this text, before its type text is looked at.
        if (c == kDanteModuleSlot) {
            SetDescription(c, L"Dante IP");
            break;
        }
        // With no text, or a type shorter than a part number, the existing description is left
        // unchanged.
        if (text == nullptr || text->size() < kBoardPartLength)
            break;
        const VL_BOARD_KIND kind = BoardKindOfType(std::wstring_view(*text));
        bool line = false;
        if ((kind == BOARD_AD_MIC || kind == BOARD_AD_2CH_MIC) && c >= 7) {
            bool found = false;
            const float board = ValueOf(kPidAdBoardType, c - 7, &found);
            line = found && board == 0.0f;
        }
        // A type naming no known board clears the description to empty text.
        SetDescription(c, kind == BOARD_NONE ? L"" : BoardDescription(kind, line));
        break;
    }
    default: break;
    }
    return PR_DONE;
}
