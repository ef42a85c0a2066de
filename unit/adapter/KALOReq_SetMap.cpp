// Table entries to messages: one entry's set or get word, by the protocol table or beside it,
// and the list requests of the status poll. Parameters are filled in wire order through the
// word's layout.
#include <cstring>

#include "shared/VlColour.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/adapter/KALOReq.h"
#include "unit/adapter/KALOReqFields.h"
#include "unit/adapter/KALOReqProtocol.h"

namespace {

// NaN and values outside int32 give 0. Negative values keep their two's-complement bits.
uint32_t Truncated(float v)
{
    if (!(v > -2147483648.0f && v < 2147483647.0f))
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

// The unit's sample-rate codes for the table's rate indices.
int32_t RateCode(int32_t v)
{
    // The reverse of Rate in the dispatch: index 2 gives code 3, and indices 6 to 9 map to 9, 10,
    // 7, 8.
    switch (v) {
    case 6: return 9;
    case 7: return 10;
    case 8: return 7;
    case 9: return 8;
    default: return v + 1;
    }
}

// The Dante words of the unit's own interface name it by host.
constexpr const char* kLoopbackHost = "localhost";

bool InstanceApplies(uint16_t when, uint32_t n)
{
    // The instance bits of when pick a range of n; an unknown range applies to every instance.
    switch (when & kWhenInstance) {
    case W_N0: return n == 0;
    case W_N1: return n == 1;
    case W_N2: return n == 2;
    case W_NGE1: return n >= 1;
    case W_NLE1: return n <= 1;
    case W_NLE2: return n <= 2;
    case W_ODD: return n % 2 == 1;
    case W_EVEN: return n % 2 == 0;
    case W_1_16: return n >= 1 && n <= 16;
    case W_17_18: return n >= 17 && n <= 18;
    case W_2_18: return n >= 2 && n <= 18;
    case W_19_24: return n >= 19 && n <= 24;
    case W_25_57: return n >= 25 && n <= 57;
    case W_58_74: return n >= 58 && n <= 74;
    default: return true;
    }
}

// The option slot of output n: eight outputs a card, from slot 7.
VL_BOARD_KIND OutputCard(CKALOAdaptCore& a, uint32_t n)
{
    // For example, output 19 lies in slot 9.
    return a.SlotKindAnyStatus(n / 8 + 7);
}

template <class ROW>
bool Applies(const ROW& row, uint32_t n, CKALOAdaptCore& a)
{
    if (!InstanceApplies(row.when, n))
        return false;
    // The remaining bits add a unit or card condition. Both parts must hold.
    switch (row.when & ~kWhenInstance) {
    case W_LYRAST: return a.LyraSt();
    case W_UPPER: return a.UpperGroup();
    // For instance blocks, n divided by the row's multiplier, block 8 counts only on the Saba
    // group.
    case W_OWNEQ: return a.LyraSt() || (a.SabaGroup() && n / static_cast<uint32_t>(row.mul) == 8);
    case W_MAINIF:
        return a.SabaGroup() || DevTypeIsOneOf(a.DeviceType(), {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_TRI,
                                                                DEVTYPE_QUA, DEVTYPE_QUAS, DEVTYPE_LYRA});
    case W_ANALOG: return OutputCard(a, n) == BOARD_ANALOG_BASE;
    // Only the upper four of each eight outputs, and only on an analog card.
    case W_HPANALOG: return n % 8 >= 4 && OutputCard(a, n) == BOARD_ANALOG_BASE;
    case W_HPAES: return OutputCard(a, n) == BOARD_AES_HP_BASE;
    default: return true;
    }
}

// One value of a set word in its row's form, from table entry index.
void PutValue(CKALOAdaptCore& a, CReqFields& f, const PROTO_ROW& row, uint32_t index)
{
    // Each form reverses the dispatch's mapping. For example, V_MINUS1 stores the wire value minus
    // one, so v+1 is sent.
    const float value = a.Value(index);
    const int32_t v = static_cast<int32_t>(Truncated(value));
    char text[64];
    switch (row.val) {
    case V_INT: f.I(v); break;
    case V_MINUS1: f.I(v + 1); break;
    case V_PLUS1: f.I(v - 1); break;
    // Any value above 0.5 sends 1.
    case V_HALF: f.I(value > 0.5f ? 1 : 0); break;
    case V_RATE: f.I(RateCode(v)); break;
    case V_DEC: f.D(value); break;
    case V_3_DEC: f.D(3.0f - value); break;
    case V_M3_DEC: f.D(-3.0f - value); break;
    // Thousandths: 1.5 sends 1500.
    case V_DIV1000: f.I(static_cast<int32_t>(Truncated(value * 1000.0f))); break;
    // Two zero parameters follow the value.
    case V_XPOINT: f.I(v).I(0).I(0); break;
    case V_TEXT:
        CKALOReq::VlString2Char(text, row.len, a.Text(index));
        f.S(text);
        break;
    case V_NAME:
        // Names are cut to the unit's name length.
        CKALOReq::VlString2Char(text, a.NameChars(), a.Text(index));
        f.S(text);
        break;
    case V_ISZERO: f.I(v == 0 ? 1 : 0); break;
    case V_COLOUR: {
        CVlColour colour;
        // Splits the 24-bit value into its red, green and blue bytes.
        colour.fromUint24(static_cast<uint32_t>(v), CVlColour{255, 255, 255, 255});
        f.I(colour.r).I(colour.g).I(colour.b);
        break;
    }
    // Values above 2048 carry a flag: 2053 sends 1, then 5.
    case V_FPPPM: f.I(v / 2049).I(v > 2048 ? v - 2048 : v); break;
    default: break;  // reported only
    }
}

// The message of the first of the parameter's rows that applies to entry index (instance n):
// the set word with the values of every entry the word carries, or the get word. False when
// nothing is to be sent, also when an entry the word carries is missing.
bool FillFromTable(CKALOAdaptCore& a, bool set, uint32_t index, uint32_t n, PROTO_SPAN rows, tsROBMsg& msg)
{
    const PROTO_ROW* row = nullptr;
    // Only the first applying row is used; later rows of the same id are ignored.
    for (uint16_t i = 0; i < rows.count && row == nullptr; ++i)
        if (Applies(*rows.row[i], n, a))
            row = rows.row[i];
    if (row == nullptr || (row->flags & PF_QUIET) != 0 || (set && (row->flags & PF_GETONLY) != 0))
        return false;
    // An ask row, or a row without a set word, answers a set with its get word.
    const bool setWord = set && row->setTag != TRI_TAG_NONE && (row->flags & PF_ASK) == 0;
    const uint16_t tag = setWord ? row->setTag : row->getTag;
    if (tag == TRI_TAG_NONE)
        return false;
    CReqFields f(msg);
    f.Word(tag);
    int64_t p[3] = {0, 0, 0};
    unsigned count = ProtoParams(*row, n, p);
    // Host rows replace the leading parameters with the loopback host text, counted as one
    // parameter.
    if (row->ch == CH_HOST) {
        f.S(kLoopbackHost);
        count = 1;
    } else {
        for (unsigned k = 0; k < count; ++k)
            f.I(static_cast<int32_t>(p[k]));
    }
    if (row->fixed != 0) {
        f.I(row->fixed);
        ++count;
    }
    if (!setWord)
        return true;
    // The values in wire order: this entry's, and those of the entries the same parameters name.
    const PROTO_SPAN word = ProtoRowsOfTag(tag);
    // A word with a single row carries a value only when the row's value position directly follows
    // the leading parameters.
    if (word.count <= 1) {
        if (row->pv == count + 1)
            PutValue(a, f, *row, index);
        return true;
    }
    // Each value position after the leading parameters is filled by this row or by another row of
    // the same set word. Its entry is found through the same leading parameters. A negative
    // channel passes the row over, and a missing entry stops the whole send. The word ends at the
    // first position no row fills.
    for (unsigned pv = count + 1;; ++pv) {
        const PROTO_ROW* value = row->pv == pv ? row : nullptr;
        uint32_t vi = index;
        for (uint16_t j = 0; j < word.count && value == nullptr; ++j) {
            const PROTO_ROW& other = *word.row[j];
            if (other.setTag != tag || other.pv != pv)
                continue;
            const int64_t c = ProtoChannel(other, p[0], p[1], p[2]);
            if (c < 0)
                continue;
            if (c > 0xFFFFFFFF || a.GetParamIndex(other.id, static_cast<uint32_t>(c), &vi) != PR_DONE)
                return false;
            value = &other;
        }
        if (value == nullptr)
            return true;
        PutValue(a, f, *value, vi);
    }
}

}  // namespace

// True means handled, so SendMsg sends nothing from the table; false lets the table row go out.
bool CKALOReq::SendBeside(bool set, uint32_t index, uint32_t id, uint32_t n)
{
    CKALOAdaptCore& a = *m_pAdapter;
    tsROBMsg msg;
    Prepare(msg, TRI_TAG_NONE);
    CReqFields f(msg);
    const auto i32 = [](uint32_t x) { return static_cast<int32_t>(x); };
    switch (id) {
    case kPidDanteLatency:
    case kPidDanteFpp: {
        if (!set)
            return false;
        // Frames per packet and latency are set together.
        uint32_t li = 0, fi = 0;
        // A missing partner entry still counts as handled, so nothing is sent.
        if (a.GetParamIndex(kPidDanteLatency, n, &li) != PR_DONE ||
            a.GetParamIndex(kPidDanteFpp, n, &fi) != PR_DONE)
            return true;
        const int32_t latency = static_cast<int32_t>(Truncated(a.Value(li)));
        const int32_t fpp = static_cast<int32_t>(Truncated(a.Value(fi)));
        // Instance 1 and up use the card word; instance 0 uses the upper-group word or the
        // loopback host word.
        if (n >= 1)
            f.Word(TRI_SCPERFORMIP).I(i32(n)).I(fpp).I(latency);
        else if (a.UpperGroup())
            f.Word(TRI_SDPERFORMIP).I(fpp).I(latency);
        else
            f.Word(TRI_SPERFORMIP).S(kLoopbackHost).I(fpp).I(latency);
        a.MxROBCall(msg, set);
        return true;
    }
    case kPidSdiAudioStatus:
        // One word for four instances.
        f.Word(TRI_GSDIRXAUDSTAT).I(i32(n / 32 + 1)).I(i32((n / 16) % 2 + 1)).I(i32((n / 4) % 4 + 1));
        a.MxROBCall(msg, set);
        return true;
    case kPidInputGain:
    case kPidInputMute:
    case kPidInputPhase:
    case kPidOutputGain:
    case kPidOutputMute:
    case kPidOutputPhase:
        if (!set)
            return false;
        // Sets go through the coalesced gain path; gets fall through to the table.
        SendGainFast(id, n);
        return true;
    case kPidEqType:
    case kPidEqFrequency:
    case kPidEqQ:
    case kPidEqGain:
    case kPidEqSlope:
        // Both sets and gets end here, so equaliser entries never reach the table.
        if (set)
            SendEqBand(n);
        return true;
    case kPidPresetName:
        // The rename is noted and the table still sends the set word.
        if (set)
            NoteRename(index);
        return false;
    default: break;
    }
    return false;
}

bool CKALOReq::SendMsg(bool set, uint32_t index)
{
    if (m_pAdapter == nullptr)
        return false;
    CKALOAdaptCore& a = *m_pAdapter;
    if (index >= a.GetNumberParams())
        return false;
    const uint32_t id = a.EntryId(index);
    const uint32_t n = a.EntryChannel(index);
    const PROTO_SPAN rows = ProtoRowsOfId(id);
    // Only an id without protocol rows returns false; a call that sends nothing still returns
    // true.
    if (rows.count == 0)
        return false;
    // Only a first row flagged PF_BESIDE leads to SendBeside.
    if ((rows.row[0]->flags & PF_BESIDE) != 0 && SendBeside(set, index, id, n))
        return true;
    tsROBMsg msg;
    Prepare(msg, TRI_TAG_NONE);
    if (FillFromTable(a, set, index, n, rows, msg))
        a.MxROBCall(msg, set);
    return true;
}

uint32_t CKALOReq::SendListMsg(bool set, uint32_t index, uint32_t count)
{
    if (m_pAdapter == nullptr)
        return 0;
    CKALOAdaptCore& a = *m_pAdapter;
    const uint32_t total = a.GetNumberParams();
    if (count == 0 || index >= total)
        return 0;
    if (count == 1) {
        SendMsg(set, index);
        return 1;
    }
    const uint32_t id = a.EntryId(index);
    const uint32_t n = a.EntryChannel(index);
    uint32_t k = 1;
    // The run grows while entries share the id, have consecutive channels and are present, up to
    // count.
    while (k < count && index + k < total && a.EntryId(index + k) == id &&
           a.EntryChannel(index + k) == n + k && a.IsPresent(index + k))
        ++k;

    const LIST_SPAN rows = ListRowsOfId(id);
    const LIST_ROW* row = nullptr;
    // The list row is picked by the instance of the run's first entry.
    for (uint16_t r = 0; r < rows.count && row == nullptr; ++r)
        if (Applies(rows.row[r], n, a))
            row = &rows.row[r];
    if (row == nullptr)
        return 0;
    tsROBMsg msg;
    Prepare(msg, TRI_TAG_NONE);
    CReqFields f(msg);
    f.Word(row->tag);
    int64_t p[3] = {0, 0, 0};
    const unsigned leading = ProtoParams(*row, n, p);
    for (unsigned j = 0; j < leading; ++j) {
        // fixedAt, counted from 1, places the fixed value before that leading parameter.
        if (row->fixedAt == j + 1)
            f.I(row->fixed);
        f.I(static_cast<int32_t>(p[j]));
    }
    f.I(static_cast<int32_t>(k));
    // Always sent as a get, whatever set says. The return is the number of entries asked for.
    a.MxROBCall(msg, false);
    return k;
}
