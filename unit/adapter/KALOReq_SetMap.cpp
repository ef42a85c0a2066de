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

uint32_t Truncated(float v)
{
    if (!(v > -2147483648.0f && v < 2147483647.0f))
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(v));
}

// The unit's sample-rate codes for the table's rate indices.
int32_t RateCode(int32_t v)
{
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

template <class ROW>
bool Applies(const ROW& row, uint32_t n, CKALOAdaptCore& a)
{
    switch (row.when) {
    case W_N0: return n == 0;
    case W_N1: return n == 1;
    case W_N2: return n == 2;
    case W_NGE1: return n >= 1;
    case W_NLE1: return n <= 1;
    case W_NLE2: return n <= 2;
    case W_ODD: return n % 2 == 1;
    case W_EVEN: return n % 2 == 0;
    case W_LYRAST: return a.LyraSt();
    case W_UPPER: return a.UpperGroup();
    case W_OWNEQ: return a.LyraSt() || (a.SabaGroup() && n / static_cast<uint32_t>(row.mul) == 8);
    default: return true;
    }
}

// One value of a set word in its row's form, from table entry index.
void PutValue(CKALOAdaptCore& a, CReqFields& f, const PROTO_ROW& row, uint32_t index)
{
    const float value = a.Value(index);
    const int32_t v = static_cast<int32_t>(Truncated(value));
    char text[64];
    switch (row.val) {
    case V_INT: f.I(v); break;
    case V_MINUS1: f.I(v + 1); break;
    case V_PLUS1: f.I(v - 1); break;
    case V_HALF: f.I(value > 0.5f ? 1 : 0); break;
    case V_RATE: f.I(RateCode(v)); break;
    case V_DEC: f.D(value); break;
    case V_3_DEC: f.D(3.0f - value); break;
    case V_M3_DEC: f.D(-3.0f - value); break;
    case V_DIV1000: f.I(static_cast<int32_t>(Truncated(value * 1000.0f))); break;
    case V_XPOINT: f.I(v).I(0).I(0); break;
    case V_TEXT:
        CKALOReq::VlString2Char(text, row.len, a.Text(index));
        f.S(text);
        break;
    case V_NAME:
        CKALOReq::VlString2Char(text, a.NameChars(), a.Text(index));
        f.S(text);
        break;
    case V_ISZERO: f.I(v == 0 ? 1 : 0); break;
    case V_COLOUR: {
        CVlColour colour;
        colour.fromUint24(static_cast<uint32_t>(v), CVlColour{255, 255, 255, 255});
        f.I(colour.r).I(colour.g).I(colour.b);
        break;
    }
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
    for (uint16_t i = 0; i < rows.count && row == nullptr; ++i)
        if (Applies(*rows.row[i], n, a))
            row = rows.row[i];
    if (row == nullptr || (row->flags & PF_QUIET) != 0)
        return false;
    const bool setWord = set && row->setTag != TRI_TAG_NONE && (row->flags & PF_ASK) == 0;
    const uint16_t tag = setWord ? row->setTag : row->getTag;
    if (tag == TRI_TAG_NONE)
        return false;
    CReqFields f(msg);
    f.Word(tag);
    int64_t p[3] = {0, 0, 0};
    unsigned count = ProtoParams(*row, n, p);
    if (row->ch == CH_HOST) {
        f.S(kLoopbackHost);
        count = 1;
    } else {
        for (unsigned k = 0; k < count; ++k)
            f.I(static_cast<int32_t>(p[k]));
    }
    if (!setWord)
        return true;
    // The values in wire order: this entry's, and those of the entries the same parameters name.
    const PROTO_SPAN word = ProtoRowsOfTag(tag);
    if (word.count <= 1) {
        if (row->pv == count + 1)
            PutValue(a, f, *row, index);
        return true;
    }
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

bool CKALOReq::SendBeside(bool set, uint32_t index, uint32_t id, uint32_t n)
{
    CKALOAdaptCore& a = *m_pAdapter;
    tsROBMsg msg;
    Prepare(msg, TRI_TAG_NONE);
    CReqFields f(msg);
    const float value = a.Value(index);
    const int32_t v = static_cast<int32_t>(Truncated(value));
    const bool lyraSt = a.LyraSt();
    const bool saba = a.SabaGroup();  // rows 9-14
    const auto i32 = [](uint32_t x) { return static_cast<int32_t>(x); };
    const int32_t n1 = i32(n + 1);
    const int32_t card8 = i32(n / 8 + 1), chan8 = i32(n % 8 + 1);
    const auto word = [&](uint16_t setTag, uint16_t getTag) -> CReqFields& {
        return f.Word(set ? setTag : getTag);
    };
    char text[64];
    const auto textOf = [&](uint32_t ti, unsigned chars) -> const char* {
        VlString2Char(text, chars, a.Text(ti));
        return text;
    };
    switch (id) {
    case kPidDanteLatency:
    case kPidDanteFpp: {
        if (!set)
            return false;
        // Frames per packet and latency are set together.
        uint32_t li = 0, fi = 0;
        if (a.GetParamIndex(kPidDanteLatency, n, &li) != PR_DONE ||
            a.GetParamIndex(kPidDanteFpp, n, &fi) != PR_DONE)
            return true;
        const int32_t latency = static_cast<int32_t>(Truncated(a.Value(li)));
        const int32_t fpp = static_cast<int32_t>(Truncated(a.Value(fi)));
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
        f.Word(TRI_GSDIRXAUDSTAT).I(i32(n / 32 + 1)).I(i32((n / 16) % 2 + 1)).I(i32((n / 4) % 4 + 1));
        a.MxROBCall(msg, set);
        return true;
    case kPidMaxOutputLevel:
    case kPidDaMute: {
        const bool level = id == kPidMaxOutputLevel;
        const auto fill = [&](CReqFields& w) -> CReqFields& { return level ? w.D(value) : w.I(v); };
        if (lyraSt) {
            if (n == 0)
                fill(level ? word(TRI_SMONDAOUTLEVEL, TRI_GMONDAOUTLEVEL)
                           : word(TRI_SMONDAMUTE, TRI_GMONDAMUTE));
            else if (n <= 16)
                fill((level ? word(TRI_SLTDAOUTLEVEL, TRI_GLTDAOUTLEVEL) : word(TRI_SLTDAMUTE, TRI_GLTDAMUTE))
                         .I(i32(n)));
            else if (n <= 18)
                fill((level ? word(TRI_SHPDAOUTLEVEL, TRI_GHPDAOUTLEVEL) : word(TRI_SHPDAMUTE, TRI_GHPDAMUTE))
                         .I(i32(n - 16)));
            else
                return true;
            a.MxROBCall(msg, set);
            return true;
        }
        // The card's headphone outputs have words of their own.
        const VL_BOARD_KIND kind = a.SlotKindAnyStatus(n / 8 + 7);
        int32_t chan = chan8;
        bool headphone = false;
        if (kind == BOARD_ANALOG_BASE && chan8 >= 5) {
            headphone = true;
            chan = chan8 - 4;
        } else if (kind == BOARD_AES_HP_BASE) {
            headphone = true;
        }
        if (headphone)
            fill((level ? word(TRI_SCHPDAOUTLEVEL, TRI_GCHPDAOUTLEVEL) : word(TRI_SCHPDAMUTE, TRI_GCHPDAMUTE))
                     .I(card8)
                     .I(chan));
        else
            fill((level ? word(TRI_SDAOUTLEVEL, TRI_GDAOUTLEVEL) : word(TRI_SDAMUTE, TRI_GDAMUTE))
                     .I(card8)
                     .I(chan));
        a.MxROBCall(msg, set);
        return true;
    }
    case kPidDaFilter:
        if (lyraSt) {
            word(TRI_SHPDAFILT, TRI_GHPDAFILT).I(i32(n) - 16).I(v);
        } else {
            const bool base = a.SlotKindAnyStatus(n / 8 + 7) == BOARD_ANALOG_BASE;
            word(TRI_SCHPDAFILT, TRI_GCHPDAFILT).I(card8).I(base ? chan8 - 4 : chan8).I(v);
        }
        a.MxROBCall(msg, set);
        return true;
    case kPidMainIfLabel: {
        uint16_t setTag, getTag;
        int32_t first = 0, second = -1;
        const bool mainPorts = DevTypeIsOneOf(a.DeviceType(), {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_TRI,
                                                               DEVTYPE_QUA, DEVTYPE_QUAS, DEVTYPE_LYRA}) ||
                               saba;
        if (lyraSt || (mainPorts && n <= 1)) {
            setTag = TRI_SIFLABEL, getTag = TRI_GIFLABEL, first = n1;
        } else if (n >= 19 && n <= 24) {
            setTag = TRI_SIFLABEL, getTag = TRI_GIFLABEL, first = i32(n - 16);
        } else if (n >= 2 && n <= 18) {
            setTag = TRI_SDLCIFLABEL, getTag = TRI_GDLCIFLABEL;
            first = i32((n - 2) / 2 + 1), second = i32(n % 2 + 1);
        } else if (n >= 25 && n <= 57) {
            setTag = TRI_SCIFLABEL, getTag = TRI_GCIFLABEL;
            first = i32((n - 25) / 4 + 1), second = i32((n - 1) % 4 + 1);
        } else if (n >= 58 && n <= 74) {
            setTag = TRI_SSDIIFLABEL, getTag = TRI_GSDIIFLABEL;
            first = i32((n - 58) / 2 + 1), second = i32(n % 2 + 1);
        } else {
            return true;
        }
        word(setTag, getTag).I(first);
        if (second >= 0)
            f.I(second);
        f.S(textOf(index, 16));
        a.MxROBCall(msg, set);
        return true;
    }
    case kPidInputGain:
    case kPidInputMute:
    case kPidInputPhase:
    case kPidOutputGain:
    case kPidOutputMute:
    case kPidOutputPhase:
        if (!set)
            return false;
        SendGainFast(id, n);
        return true;
    case kPidEqType:
    case kPidEqFrequency:
    case kPidEqQ:
    case kPidEqGain:
    case kPidEqSlope:
        if (set)
            SendEqBand(n);
        return true;
    case kPidEqStat:
        if (set)
            return true;
        if (lyraSt || (saba && n / 1024 == 8))
            f.Word(TRI_GBIQUAD).I(i32(n % 1024 + 1)).I(lyraSt ? 6 : 8);
        else
            f.Word(TRI_GCBIQUAD).I(i32(n / 1024 + 1)).I(i32(n % 1024 + 1)).I(8);
        a.MxROBCall(msg, set);
        return true;
    case kPidEqDelay: {
        const int32_t delay = static_cast<int32_t>(Truncated(value * 1000.0f));
        if (lyraSt || (saba && n / 128 == 8))
            word(TRI_SDELAY, TRI_GDELAY).I(i32(n % 128 + 1)).I(delay);
        else
            word(TRI_SCDELAY, TRI_GCDELAY).I(i32(n / 128 + 1)).I(i32(n % 128 + 1)).I(delay);
        a.MxROBCall(msg, set);
        return true;
    }
    case kPidPresetName:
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
    if (rows.count == 0)
        return false;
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
    while (k < count && index + k < total && a.EntryId(index + k) == id &&
           a.EntryChannel(index + k) == n + k && a.IsPresent(index + k))
        ++k;

    const LIST_SPAN rows = ListRowsOfId(id);
    const LIST_ROW* row = nullptr;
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
        if (row->fixedAt == j + 1)
            f.I(row->fixed);
        f.I(static_cast<int32_t>(p[j]));
    }
    f.I(static_cast<int32_t>(k));
    a.MxROBCall(msg, false);
    return k;
}
