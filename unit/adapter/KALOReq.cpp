/*
 * Sends the adapter's requests to a network unit through its MxROBCall and runs two collection
 * phases in order. A full Resync asks for the device id, then the hardware configuration and
 * software version of each card slot. HwConfRx and SwVerRx set one flag per reply, and
 * CheckAllConf, after the last one, marks the configuration done, updates capabilities and starts
 * GetStatAll. GetStatAll requests each unit-sourced entry singly or in list runs and flags what it
 * waits for in m_Awaited; StatusValueRx clears those flags until AllStatRx marks the status done.
 * The remaining methods each build one command record.
 */
#include "unit/adapter/KALOReq.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "shared/VlFlashLine.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/adapter/KALOReqProtocol.h"
#include "unit/codec/TextNarrow.h"
#include "unit/table/KaloProtoTables.h"

namespace {

// Entry counts of the coalescing queues for gain keys and equaliser entries. Both vectors are
// filled to these sizes with zeros at construction, so their storage is fixed before any timer
// runs.
constexpr size_t kGainQueue = 4096;
constexpr size_t kEqQueue = 8192;

// Highest port SetNetwork accepts: 0 main, 1 backbone, 2 backbone secondary, then 3 to 18 the
// primary and secondary ports of Dante cards 1 to 8. For example, port 18 gives n = 15, which is
// odd, so it selects the secondary word of card 15 / 2 + 1 = 8.
constexpr uint32_t kMaxNetworkPort = 18;
// Each address text holds at most 15 characters so that its NUL still fits the field; the texts
// buffers in SetNetwork are sized kAddressChars + 1.
constexpr unsigned kAddressChars = 15;  // 16-byte fields
// Longest S-record line whose text and NUL both fit between ROB_SPROG_TEXT_POS and the end of the
// record, since FlashProgram copies length + 1 bytes.
constexpr unsigned kSProgMaxLine = ROB_MSG_SIZE - ROB_SPROG_TEXT_POS - 1;
static_assert(kSProgMaxLine == kFlashLineMaxChars, "the firmware dialog checks files against this limit");
// FlashProgram pauses before each line on LYRAST units whose firmware version is at or below this
// value.
constexpr uint32_t kLyraStPauseFw = 1000301;  // LYRAST firmware that needs a pause per line

// Sent with TRI_SALIVETIME once a status poll completes, on PEN, PENMOD and LYRAST units only.
constexpr int32_t kAliveTimeSeconds = 20;

}  // namespace

// With a null adapter nothing is touched and the slot count stays 0, so the card flags are empty
// and the request methods return VL_E_NOTREADY.
CKALOReq::CKALOReq(CKALOAdaptCore* pAdapter) : m_pAdapter(pAdapter), m_nSlots(0)
{
    if (m_pAdapter != nullptr) {
        m_pAdapter->SetLinkStateQuiet(kLinkUp);
        m_nSlots = CardSlots(m_pAdapter->DeviceType());
    }
    // Two flags per slot: the first m_nSlots record hardware configuration replies, the next
    // m_nSlots software version replies. A KALO with 19 slots therefore gets 38 flags.
    m_vCardFlags.assign(2 * m_nSlots, 0);
    m_vGainQueue.assign(kGainQueue, 0);
    m_vEqQueue.assign(kEqQueue, 0);
}

// A 0 handle marks a timer that is not installed, so only live timers are handed to
// RemoveMainTimer.
CKALOReq::~CKALOReq()
{
    if (m_hGainTimer != 0)
        RemoveMainTimer(m_hGainTimer);
    if (m_hEqTimer != 0)
        RemoveMainTimer(m_hEqTimer);
}

// The PEN types are tested before the 19-slot list. Any type named in neither list falls through
// to 22 slots.
uint32_t CKALOReq::CardSlots(const std::wstring& devType)
{
    if (DevTypeIsOneOf(devType, {DEVTYPE_PEN, DEVTYPE_PENMOD}))
        return 1;
    if (DevTypeIsOneOf(devType, {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_TRI, DEVTYPE_QUA, DEVTYPE_QUAS,
                                 DEVTYPE_LYRA, DEVTYPE_LYRAST}))
        return 19;
    return 22;
}

void CKALOReq::Prepare(tsROBMsg& msg, uint16_t tag)
{
    // Every byte, including fields the word does not set, starts as 0xAA, so unused positions go
    // out with one fixed filler instead of stack contents. The inner length is then set to 8.
    std::memset(&msg, 0xAA, sizeof msg);
    msg.len = 8;
    msg.tag = tag;
}

tVlResult CKALOReq::SendWord(uint16_t tag)
{
    tsROBMsg msg;
    Prepare(msg, tag);
    return m_pAdapter->MxROBCall(msg, false);
}

// The single integer argument is written at byte position 14, the first parameter position the
// other senders here also use.
tVlResult CKALOReq::SendWordI14(uint16_t tag, int32_t value)
{
    tsROBMsg msg;
    Prepare(msg, tag);
    msg.SetI(14, value);
    return m_pAdapter->MxROBCall(msg, false);
}

// --- configuration collection ----------------------------------------------------------------

tVlResult CKALOReq::Resync(bool full)
{
    if (m_pAdapter == nullptr)
        return VL_E_NOTREADY;
    IIpCom* ipCom = m_pAdapter->IpCom();
    // The buffering the IP channel starts here lasts until the guard leaves scope at return,
    // covering every request this call sends. Without an IpCom there is no guard.
    const auto guard = ipCom != nullptr ? ipCom->StartScopedBuffering() : nullptr;

    m_bFullResync = full;
    m_pAdapter->SetLinkStateQuiet(kLinkUp);
    // Clearing the card flags makes CheckAllConf wait for a fresh reply from every slot before the
    // configuration counts as done again.
    std::fill(m_vCardFlags.begin(), m_vCardFlags.end(), 0);
    // A poll of the previous configuration must not complete the new one.
    m_Awaited.Free();

    // A partial resync asks for the IP settings and, only if that send succeeds, the hardware
    // configuration and software version of card 2. Because m_bFullResync is false, CheckAllConf
    // then never marks the configuration done or starts a poll.
    if (!full) {
        if (GetIp() == VL_OK) {
            SendWordI14(TRI_GHWCONF, 2);
            SendWordI14(TRI_GSWVER, 2);
        }
        return VL_OK;
    }
    // The full chain stops at the first send that fails and returns its result. GetHwConf and
    // GetSwVer return VL_OK even when single sends inside them fail.
    tVlResult r = GetDevId();
    if (r == VL_OK)
        r = GetHwConf(-1);
    if (r == VL_OK)
        r = GetSwVer(-1);
    return r;
}

tVlResult CKALOReq::GetDevId()
{
    return m_pAdapter ? SendWord(TRI_GDEVID) : VL_E_NOTREADY;
}

tVlResult CKALOReq::GetIp()
{
    return m_pAdapter ? SendWord(TRI_GIP) : VL_E_NOTREADY;
}

tVlResult CKALOReq::GetHwConf(int card)
{
    if (m_pAdapter == nullptr)
        return VL_E_NOTREADY;
    if (card >= 0) {
        SendWordI14(TRI_GHWCONF, card);
        return VL_OK;
    }
    // Card numbers start at 2: with 19 slots the requests name cards 2 to 20.
    for (uint32_t k = 2; k < m_nSlots + 2; ++k)
        SendWordI14(TRI_GHWCONF, static_cast<int32_t>(k));
    return VL_OK;
}

tVlResult CKALOReq::GetSwVer(int card)
{
    if (m_pAdapter == nullptr)
        return VL_E_NOTREADY;
    if (card >= 0) {
        SendWordI14(TRI_GSWVER, card);
        return VL_OK;
    }
    for (uint32_t k = 2; k < m_nSlots + 2; ++k)
        SendWordI14(TRI_GSWVER, static_cast<int32_t>(k));
    return VL_OK;
}

void CKALOReq::HwConfRx(uint32_t slot)
{
    // A slot outside the flags' range is ignored, so a report from an unexpected card can neither
    // write past the vector nor complete the collection.
    if (m_pAdapter == nullptr || slot >= m_nSlots)
        return;
    m_vCardFlags[slot] = 1;
    CheckAllConf();
}

void CKALOReq::SwVerRx(uint32_t slot)
{
    if (m_pAdapter == nullptr || slot >= m_nSlots)
        return;
    // Software version flags sit after all hardware flags: slot 3 of 19 sets flag 19 + 3 = 22.
    m_vCardFlags[m_nSlots + slot] = 1;
    CheckAllConf();
}

void CKALOReq::CheckAllConf()
{
    if (m_pAdapter == nullptr)
        return;
    // Any unset flag defers completion. The same check runs after each reply, so whichever reply
    // arrives last, in any order, triggers it.
    for (uint8_t flag : m_vCardFlags)
        if (flag == 0)
            return;
    // Replies to a partial resync set flags too, but only a full resync goes on to mark the
    // configuration done, refresh capabilities and start the poll.
    if (!m_bFullResync)
        return;
    m_pAdapter->SetLinkState(m_pAdapter->LinkState() | kConfigDone);
    m_pAdapter->UpdateCaps();
    GetStatAll();
}

// --- status poll -----------------------------------------------------------------------------

namespace {

// Values that arrive inside the reply to another request.
constexpr uint32_t kAwaitedOnly[] = {
    kPidSdiInputFormat,  kPidSdiInpFrameRate,  kPidMadiFrameUsage, kPidMadiChannelStatus, kPidMadiTxSrcRate,
    kPidRedundancyMode,  kPidPhdEmulationMode, kPidIpAddress,      kPidSubnetMask,        kPidGatewayAddress,
    kPidDnsAddress,      kPidMacAddress,       kPidDdmConnection,  kPidDdmPolicy,         kPidDanteTxChannels,
    kPidDanteRxFlows,    kPidDanteTxFlows,     kPidBrantLinkId,    kPidBrantLinkName,     kPidBrantLinkType,
    kPidBrantLinkIfNo,   kPidBrantLinkIfLabel, kPidInputMute,      kPidInputPhase,        kPidOutputMute,
    kPidOutputPhase,     kPidSumOutput,        kPidSumInpGain,     kPidSumInpMute,        kPidSumInpPhase,
    kPidEqSumOut,        kPidEqSumGain,        kPidEqSumMute,      kPidEqSumPhase,        kPidSwitchModeValue,
    kPidPresetTrgSlotIn, kPidPresetTrgChanIn,  kPidModelNumber,    kPidSerialNumber,
};

// Band settings the unit never reports one by one, and what the resync itself collected.
constexpr uint32_t kNotPolled[] = {
    kPidEqType,          kPidEqFrequency,       kPidEqQ,        kPidEqGain,
    kPidEqSlope,         kPidEqScope,           kPidUnitId,     kPidUnitName,
    kPidModuleHwStatus,  kPidModuleDescription, kPidModuleType, kPidModuleSerialNumber,
    kPidModuleSwVersion,
};

template <size_t N>
bool In(const uint32_t (&ids)[N], uint32_t id)
{
    for (uint32_t x : ids)
        if (x == id)
            return true;
    return false;
}

}  // namespace

bool CKALOReq::AwaitedWithoutRequest(uint32_t id, uint32_t channel) const
{
    // SDI audio status comes in groups of four. Only channels divisible by 4 are requested, and
    // the other three channels of each group are awaited from that reply; for example, channel 5
    // gives 5 & 3 = 1, so it is awaited.
    if (id == kPidSdiAudioStatus)
        return (channel & 3) != 0;
    return In(kAwaitedOnly, id);
}

bool CKALOReq::NeitherRequestedNorAwaited(uint32_t id, uint32_t channel, uint32_t cpuFw) const
{
    if (In(kNotPolled, id))
        return true;
    // On a LYRAST the card equaliser crosspoints and the analog inputs above channel 1 are left
    // out of the poll.
    const bool lyraSt = m_pAdapter->LyraSt();
    if (lyraSt && (id == kPidEqCrossPoint || (id == kPidAdInput && channel > 1)))
        return true;
    // Instrument gain is polled only on a LYRAST whose CPU firmware exceeds 110, or when
    // SabaGroup() holds. A cpuFw of 0, the value when no version was read, leaves it out on a
    // LYRAST.
    if (id == kPidInstGain)
        return !((lyraSt && cpuFw > 110) || m_pAdapter->SabaGroup());
    return false;
}

uint32_t CKALOReq::PollRunLimit(uint32_t id, uint32_t channel) const
{
    // A run stays inside its block: the unit answers a card's block only, and delay lists
    // longer than 128 come back as error records.
    const LIST_SPAN rows = ListRowsOfId(id);
    // No list row for the id: the caller sends a single request instead.
    if (rows.count == 0)
        return 0;
    const LIST_ROW& list = rows.row[0];
    // Only the first row is read; the protocol table's static asserts keep limit and block equal
    // across an id's rows. For example, with limit 128, block 128 and channel 200: 200 % 128 = 72
    // and 128 - 72 = 56 < 128, so the run ends at the block boundary after 56 entries.
    uint32_t limit = list.limit;
    if (list.block != 0 && list.block - channel % list.block < limit)
        limit = list.block - channel % list.block;
    return limit;
}

tVlResult CKALOReq::GetStatAll()
{
    if (m_pAdapter == nullptr)
        return VL_E_NOTREADY;
    CKALOAdaptCore& a = *m_pAdapter;
    IIpCom* ipCom = a.IpCom();
    const auto guard = ipCom != nullptr ? ipCom->StartScopedBuffering() : nullptr;

    const uint32_t count = a.GetNumberParams();
    // Reset sizes the awaited flags to the whole table; if it fails, the call returns before any
    // request is sent.
    if (!m_Awaited.Reset(count))
        return VL_E_FAIL;

    uint32_t cpuFw = 0;
    uint32_t versionIndex = 0;
    // The CPU firmware number is taken from instance 0 of the module software version. If that
    // entry is absent or building the text runs out of memory, cpuFw stays 0.
    if (a.GetParamIndex(kPidModuleSwVersion, 0, &versionIndex) == PR_DONE) {
        try {
            const std::wstring version = a.Text(versionIndex);
            cpuFw = CKALOAdaptCore::ExtSwVer(&version, L"cpufw");
        } catch (const std::bad_alloc&) {}
    }

    tVlResult result = VL_OK;
    // i advances by the number of entries each branch covered, so entries already in a list run
    // are never visited twice.
    for (uint32_t i = 0; i < count;) {
        // Only entries that are present and sourced from the unit are polled; everything else is
        // skipped without setting a flag.
        if (!a.IsPresent(i) || a.EntrySource(i) != KaloTables::PARAM_SRC_UNIT) {
            ++i;
            continue;
        }
        const uint32_t id = a.EntryId(i);
        const uint32_t c = a.EntryChannel(i);
        // The checks run in this order: values that arrive inside other replies are only flagged,
        // excluded ids are skipped, list-capable ids go out as runs, and the rest go out as single
        // gets.
        if (AwaitedWithoutRequest(id, c)) {
            m_Awaited.Set(i);
            ++i;
        } else if (NeitherRequestedNorAwaited(id, c, cpuFw)) {
            ++i;
        } else if (const uint32_t limit = PollRunLimit(id, c); limit != 0) {
            const uint32_t covered = SendListMsg(false, i, limit);
            // A run that sent nothing ends the loop with VL_E_ABORT; flags already set stay set.
            if (covered == 0) {
                result = VL_E_ABORT;
                break;
            }
            for (uint32_t j = 0; j < covered; ++j)
                m_Awaited.Set(i + j);
            i += covered;
        } else {
            SendMsg(false, i);
            m_Awaited.Set(i);
            ++i;
        }
    }
    // Nothing to wait for: the poll is complete at once.
    if (m_Awaited.Active() && m_Awaited.Remaining() == 0)
        AllStatRx();
    return result;
}

tVlResult CKALOReq::AllStatRx()
{
    if (m_pAdapter == nullptr)
        return VL_E_NOTREADY;
    // Returns VL_OK while flags remain, so the result cannot tell completion from waiting.
    if (!m_Awaited.Active() || m_Awaited.Remaining() != 0)
        return VL_OK;
    // Freeing the flags before marking the status done means later values no longer count, because
    // StatusValueRx checks Active first.
    m_Awaited.Free();
    m_pAdapter->SetLinkState(m_pAdapter->LinkState() | kStatusDone);
    if (DevTypeIsOneOf(m_pAdapter->DeviceType(), {DEVTYPE_PEN, DEVTYPE_PENMOD, DEVTYPE_LYRAST}))
        SendWordI14(TRI_SALIVETIME, kAliveTimeSeconds);
    return VL_OK;
}

void CKALOReq::StatusValueRx(uint32_t index)
{
    if (!m_Awaited.Active())
        return;
    m_Awaited.Clear(index);
    AllStatRx();
}

// --- unit commands ---------------------------------------------------------------------------

tVlResult CKALOReq::ClearSettings()
{
    return m_pAdapter ? SendWord(TRI_SCLEAR) : VL_E_NOTREADY;
}

tVlResult CKALOReq::Restart(bool hard)
{
    if (m_pAdapter == nullptr)
        return VL_E_NOTREADY;
    // A hard restart sends 0, a soft restart 1.
    const tVlResult r = SendWordI14(TRI_SRESTART, hard ? 0 : 1);
    if (r != VL_OK)
        return r;  // the unit was not told: it is not restarting
    m_pAdapter->SetLinkState(m_pAdapter->LinkState() | kRestarting);
    return VL_OK;
}

tVlResult CKALOReq::Reload(bool boot)
{
    if (m_pAdapter == nullptr)
        return VL_E_NOTREADY;
    const tVlResult r = boot ? SendWord(TRI_SLOADBOOT) : SendWordI14(TRI_SLOADAPP, 0);
    if (r != VL_OK)
        return r;
    // As in Restart, kRestarting is set only after the word was actually sent.
    m_pAdapter->SetLinkState(m_pAdapter->LinkState() | kRestarting);
    return VL_OK;
}

tVlResult CKALOReq::Identify(uint32_t on)
{
    return m_pAdapter ? SendWordI14(TRI_SIDENTIFY, static_cast<int32_t>(on)) : VL_E_NOTREADY;
}

tVlResult CKALOReq::VlString2Char(char* out, unsigned maxChars, const std::wstring& text)
{
    VlNarrowText(out, maxChars, text);
    return VL_OK;
}

tVlResult CKALOReq::SetNetwork(NETWORK_PORTS port, bool dhcp, const std::wstring& address,
                               const std::wstring& mask, const std::wstring& gateway, const std::wstring& dns)
{
    if (m_pAdapter == nullptr)
        return VL_E_NOTREADY;
    if (port > kMaxNetworkPort)
        return VL_E_INVALIDARG;
    char texts[4][kAddressChars + 1];
    VlString2Char(texts[0], kAddressChars, address);
    VlString2Char(texts[1], kAddressChars, mask);
    VlString2Char(texts[2], kAddressChars, gateway);
    VlString2Char(texts[3], kAddressChars, dns);

    tsROBMsg msg;
    unsigned first;  // position of the address field
    // Ports 0 to 2 each have their own word, with DHCP at 14 and the address from 18. Dante ports
    // carry the card number n / 2 + 1 at 14 and DHCP at 18; for example, port 6 gives n = 3, which
    // selects the secondary word of card 2.
    if (port <= 2) {
        Prepare(msg, port == 0 ? TRI_SIP : port == 1 ? TRI_SBKIP : TRI_SBKSECIP);
        msg.SetI(14, dhcp ? 1 : 0);
        first = 18;
    } else {
        const uint32_t n = port - 3;
        Prepare(msg, (n & 1) == 0 ? TRI_SCDNTIP : TRI_SCDNTSECIP);
        msg.SetI(14, static_cast<int32_t>(n / 2 + 1));
        msg.SetI(18, dhcp ? 1 : 0);
        first = 22;
    }
    // The main port's word carries no DNS field.
    const unsigned fields = port == 0 ? 3 : 4;
    // Fields sit 16 bytes apart from first: the main port uses 18, 34 and 50, and the other ports
    // add the DNS field, as in 22, 38, 54 and 70.
    for (unsigned f = 0; f < fields; ++f)
        msg.SetS(first + 16 * f, 16, texts[f]);
    return m_pAdapter->MxROBCall(msg, false);
}

tVlResult CKALOReq::FlashProgram(uint32_t action, const char* line)
{
    if (m_pAdapter == nullptr)
        return VL_E_NOTREADY;
    if (action > 2)
        return VL_E_INVALIDARG;
    tsROBMsg msg;
    Prepare(msg, TRI_SPROG);
    msg.SetI(14, static_cast<int32_t>(action));
    if (action == 0) {
        // The pause decision is made once per programming run, at action 0, and is kept for every
        // line that follows.
        m_bProgPause = m_pAdapter->LyraSt() && m_pAdapter->FirmwareVersion() <= kLyraStPauseFw;
    } else if (action == 1) {
        if (line == nullptr)
            return VL_E_POINTER;
        const size_t length = std::strlen(line);
        if (length > kSProgMaxLine)
            return VL_E_INVALIDARG;  // a cut record would program a wrong image
        if (m_bProgPause)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        // The copy includes the NUL, which the length check keeps inside the record.
        std::memcpy(msg.Bytes() + ROB_SPROG_TEXT_POS, line, length + 1);
    }
    return m_pAdapter->MxROBCall(msg, false);
}
