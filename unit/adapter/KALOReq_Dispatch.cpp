// What the unit reports, applied to the table. Most words carry values by a fixed rule (which
// parameter gives the instance, which the value, how it is scaled): the rows of the protocol
// table, the same rows that send them; list replies by the list rows that ask for them. Words
// whose effect depends on the unit, on the card in a slot or on the configuration collection are
// handled beside the table. Every value goes through UpdParameter, which stores it, notifies when
// it changed and counts it for the status poll.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/adapter/KALOReq.h"
#include "unit/adapter/KALOReqProtocol.h"
#include "unit/codec/TRIProtIF_Layouts.h"

namespace {

constexpr uint32_t kLinkUpConfigDone = kLinkUp | kConfigDone;

// Module slots of the "ghwconf" and "gswver" card numbers.
constexpr int kFirstCard = 2;
// Items of one list reply that are applied; the name lists are shorter.
constexpr int kListItems = 128;
constexpr int kNameListItems = 32;

// Parameter k (from 1) of a decoded message by its word's layout.
const TRI_FIELD* Field(const tsROBMsg& msg, unsigned k)
{
    const TRI_LAYOUT& layout = g_aTRILayout[msg.tag];
    if (k < 1 || k > layout.nFields)
        return nullptr;
    return &layout.field[k - 1];
}

int32_t P(const tsROBMsg& msg, unsigned k)
{
    const TRI_FIELD* f = Field(msg, k);
    if (f == nullptr)
        return 0;
    if (f->type == 'I')
        return msg.GetI(f->pos);
    if (f->type == 'U')
        return static_cast<int32_t>(static_cast<uint32_t>(msg.GetU(f->pos)));
    return 0;
}

float Dec(const tsROBMsg& msg, unsigned k)
{
    const TRI_FIELD* f = Field(msg, k);
    if (f == nullptr || f->type != 'D')
        return 0.0f;
    const tsDec d = msg.GetD(f->pos);
    const float v = static_cast<float>(d.integer) + static_cast<float>(d.hundredths) / 100.0f;
    return d.sign != 0 ? -v : v;
}

// Text of an S field; C fields are copied into scratch (they carry no terminator of their own).
const char* TextOf(const tsROBMsg& msg, unsigned k, char (&scratch)[64])
{
    const TRI_FIELD* f = Field(msg, k);
    if (f == nullptr)
        return "";
    if (f->type == 'S') {
        const char* s = msg.GetS(f->pos);
        return s != nullptr ? s : "";
    }
    if (f->type == 'C' && f->size < sizeof scratch) {
        std::memcpy(scratch, msg.Bytes() + f->pos, f->size);
        scratch[f->size] = 0;
        return scratch;
    }
    return "";
}

float Status(const char* text)
{
    float code = 0.0f;
    for (const char* p = text; *p != 0; ++p) {
        if (*p == 'E')
            code = 3.0f;
        else if (*p == 'S')
            code = 2.0f;
        else if (*p == 'a')
            code = 1.0f;
    }
    return code;
}

float Rate(int32_t r)
{
    switch (r) {
    case 7: return 8.0f;
    case 8: return 9.0f;
    case 9: return 6.0f;
    case 10: return 7.0f;
    default: return static_cast<float>(r - 1);
    }
}

// p: the message's leading parameters p1, p2, p3.
void ApplyRow(CKALOAdaptCore& a, const PROTO_ROW& row, const tsROBMsg& msg, const int64_t (&p)[3])
{
    const int64_t channel = ProtoChannel(row, p[0], p[1], p[2]);
    if (channel < 0 || channel > 0xFFFFFFFF)
        return;  // no such instance
    const uint32_t c = static_cast<uint32_t>(channel);
    char scratch[64];
    float value = 0.0f;
    const char* text = nullptr;
    switch (row.val) {
    case V_INT:
    case V_HALF:
    case V_XPOINT: value = static_cast<float>(P(msg, row.pv)); break;
    case V_MINUS1: value = static_cast<float>(static_cast<int64_t>(P(msg, row.pv)) - 1); break;
    case V_PLUS1: value = static_cast<float>(P(msg, row.pv)) + 1.0f; break;
    case V_RATE: value = Rate(P(msg, row.pv)); break;
    case V_DEC: value = Dec(msg, row.pv); break;
    case V_3_DEC: value = 3.0f - Dec(msg, row.pv); break;
    case V_M3_DEC: value = -3.0f - Dec(msg, row.pv); break;
    case V_DIV1000: value = static_cast<float>(P(msg, row.pv)) / 1000.0f; break;
    case V_STATUS: value = Status(TextOf(msg, row.pv, scratch)); break;
    case V_TEXT:
    case V_NAME: text = TextOf(msg, row.pv, scratch); break;
    case V_MAC: text = msg.tag == row.getTag ? TextOf(msg, row.pv, scratch) : ""; break;
    case V_ISZERO: value = P(msg, row.pv) == 0 ? 1.0f : 0.0f; break;
    case V_COLOUR: {
        const uint32_t r = static_cast<uint32_t>(P(msg, row.pv)) & 0xFF;
        const uint32_t g = static_cast<uint32_t>(P(msg, row.pv + 1u)) & 0xFF;
        const uint32_t b = static_cast<uint32_t>(P(msg, row.pv + 2u)) & 0xFF;
        value = static_cast<float>(r * 65536u + g * 256u + b);
        break;
    }
    case V_FPPPM: {
        const int64_t ch = P(msg, row.pv + 1u);
        value = static_cast<float>(P(msg, row.pv) != 0 ? ch + 2048 : ch);
        break;
    }
    default: return;
    }
    a.UpdParameter(row.id, c, value, text, (row.flags & PF_FORCED) != 0);
}

void DispatchIfLabel(CKALOAdaptCore& a, const tsROBMsg& msg)
{
    const int64_t p1 = msg.GetI(14);
    const std::wstring& type = a.DeviceType();
    int64_t i = p1;
    if (DevTypeIsOneOf(type, {DEVTYPE_LYRAST}))
        i = p1 - 1;
    else if ((p1 == 1 || p1 == 2) &&
             DevTypeIsOneOf(type, {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_TRI, DEVTYPE_QUA, DEVTYPE_QUAS,
                                   DEVTYPE_LYRA, DEVTYPE_SABA, DEVTYPE_VOLHUB, DEVTYPE_NOVA, DEVTYPE_LYRAII,
                                   DEVTYPE_MIRHUB, DEVTYPE_ZENHUB}))
        i = p1 - 1;
    else if (p1 >= 3 && p1 <= 8)
        i = p1 + 16;
    if (i < 0)
        return;
    a.UpdParameter(kPidMainIfLabel, static_cast<uint32_t>(i), 0.0f, msg.GetS(18), false);
}

void DispatchCardHeadphone(CKALOAdaptCore& a, const tsROBMsg& msg)
{
    const int64_t p1 = msg.GetI(14);
    const int64_t slot = p1 + 6;
    if (slot < 0 || slot > 0xFFFF)
        return;
    uint32_t typeIndex = 0;
    if (a.GetParamIndex(kPidModuleType, static_cast<uint32_t>(slot), &typeIndex) != PR_DONE)
        return;
    std::wstring type;
    float unused = 0.0f;
    if (a.GetParam(typeIndex, &unused, &type) != PR_DONE || type.size() < kBoardPartLength)
        return;
    int64_t c = (p1 - 1) * 8 + static_cast<int64_t>(msg.GetI(18)) - 1;
    if (BoardKindOfType(std::wstring_view(type)) == BOARD_ANALOG_BASE)
        c += 4;
    if (c < 0)
        return;
    const uint32_t ch = static_cast<uint32_t>(c);
    switch (msg.tag) {
    case TRI_GCHPDAOUTLEVEL:
    case TRI_SCHPDAOUTLEVEL: a.UpdParameter(kPidMaxOutputLevel, ch, Dec(msg, 3), nullptr, false); break;
    case TRI_GCHPDAMUTE:
    case TRI_SCHPDAMUTE:
        a.UpdParameter(kPidDaMute, ch, static_cast<float>(msg.GetI(22)), nullptr, false);
        break;
    default: a.UpdParameter(kPidDaFilter, ch, static_cast<float>(msg.GetI(22)), nullptr, false); break;
    }
}

// Items of one list reply by the row's codec: the run from instance base, count items.
void ApplyListItems(CKALOAdaptCore& a, const LIST_ROW& row, int64_t base, int count)
{
    const CTRIProtIF& codec = a.Codec();
    const auto update = [&](int64_t c, float value, const char* text) {
        if (c >= 0 && c <= 0xFFFFFFFF)
            a.UpdParameter(row.id, static_cast<uint32_t>(c), value, text, false);
    };
    switch (row.item) {
    case LI_CROSS:
    case LI_DELAY:
    case LI_PRESET: {
        // The stores hold at most 128 items; the codec refused larger counts already.
        if (count > kListItems)
            return;
        int items[kListItems];
        if (row.item == LI_CROSS)
            codec.GetCrossLst(count, items);
        else if (row.item == LI_DELAY)
            codec.GetCardDelayLst(count, items);
        else
            codec.GetRoutePreChns(count, items);
        // Delay items are thousandths of a millisecond, like the single replies.
        const float scale = row.item == LI_DELAY ? 1000.0f : 1.0f;
        for (int i = 0; i < count; ++i)
            update(base + i, static_cast<float>(items[i]) / scale, nullptr);
        return;
    }
    case LI_LABEL: {
        if (count > TRI_LST_CHNLABEL)
            return;
        tsChnLabel labels[TRI_LST_CHNLABEL];
        codec.GetChnLabelLst(count, labels);
        for (int i = 0; i < count; ++i) {
            labels[i].label[sizeof labels[i].label - 1] = 0;
            update(base + i, 0.0f, labels[i].label);
        }
        return;
    }
    case LI_NAME:
    case LI_INNAME: {
        if (count > kNameListItems)
            return;
        tsRoutePreName names[TRI_LST_ROUTEPRENAME];
        codec.GetRoutePreNameLst(count, names);
        for (int i = 0; i < count; ++i) {
            names[i].name[sizeof names[i].name - 1] = 0;
            // An input name carries its preset and its place in the item.
            const int64_t c =
                row.item == LI_NAME ? base + i : ProtoChannel(row, names[i].first, names[i].second, 0);
            update(c, 0.0f, names[i].name);
        }
        return;
    }
    default: return;  // the entries arrive as single messages
    }
}

void DispatchList(CKALOAdaptCore& a, const tsROBMsg& msg)
{
    const LIST_SPAN rows = ListRowsOfTag(msg.tag);
    const int64_t p1 = P(msg, 1);
    for (uint16_t r = 0; r < rows.count; ++r) {
        const LIST_ROW& row = rows.row[r];
        if (row.item == LI_NONE || !ProtoSelects(row, p1))
            continue;
        const unsigned leading = ProtoLeading(row.ch) + (row.fixedAt != 0 ? 1 : 0);
        const int count = P(msg, leading + 1);
        if (count > 0)
            ApplyListItems(a, row, ProtoChannel(row, p1, P(msg, 2), P(msg, 3)), count);
    }
}

}  // namespace

void CKALOReq::DispatchMsg(tsROBMsg& msg, int)
{
    if (m_pAdapter == nullptr || msg.tag >= TRI_TAG_COUNT)
        return;
    CKALOAdaptCore& a = *m_pAdapter;
    switch (msg.tag) {
    case TRI_ALIVEREQUEST: a.ResetSilentTicks(); return;
    case TRI_SPROG:
        if (a.ParCallback() != nullptr)
            a.ParCallback()->FlashResponse(static_cast<uint32_t>(msg.GetResult()),
                                           static_cast<uint32_t>(msg.GetI(14)));
        return;
    case TRI_GHWCONF: DispatchHwConf(msg); return;
    case TRI_GSWVER: DispatchSwVer(msg); return;
    case TRI_GPPMID: a.CreatePpmStream(static_cast<uint32_t>(msg.GetU(14))); return;
    case TRI_GIFLABEL:
    case TRI_SIFLABEL: DispatchIfLabel(a, msg); return;
    case TRI_GCHPDAOUTLEVEL:
    case TRI_SCHPDAOUTLEVEL:
    case TRI_GCHPDAMUTE:
    case TRI_SCHPDAMUTE:
    case TRI_GCHPDAFILT:
    case TRI_SCHPDAFILT: DispatchCardHeadphone(a, msg); return;
    case TRI_GSDIRXAUDSTAT: {
        const int64_t b = (static_cast<int64_t>(P(msg, 1)) - 1) * 32 +
                          (static_cast<int64_t>(P(msg, 2)) - 1) * 16 +
                          (static_cast<int64_t>(P(msg, 3)) - 1) * 4;
        const bool valid = P(msg, 4) != 0;
        for (unsigned k = 0; k < 4; ++k) {
            if (b + k < 0)
                continue;
            a.UpdParameter(kPidSdiAudioStatus, static_cast<uint32_t>(b + k),
                           valid ? static_cast<float>(P(msg, 5 + k)) : 0.0f, nullptr, false);
        }
        return;
    }
    default: break;
    }
    if (msg.tag >= TRI_FIRST_LIST) {
        DispatchList(a, msg);
        return;
    }
    const PROTO_SPAN rows = ProtoRowsOfTag(msg.tag);
    const int64_t p[3] = {P(msg, 1), P(msg, 2), P(msg, 3)};
    for (uint16_t i = 0; i < rows.count; ++i)
        ApplyRow(a, *rows.row[i], msg, p);
}

void CKALOReq::NoteRename(uint32_t index)
{
    if (std::find(m_vRenamed.begin(), m_vRenamed.end(), index) != m_vRenamed.end())
        return;
    try {
        m_vRenamed.push_back(index);
    } catch (const std::bad_alloc&) {
        // Without the note a refusal cannot restore this name; the next status poll does.
    }
}

void CKALOReq::SetRefused(const tsROBMsg& msg)
{
    if (m_pAdapter == nullptr || msg.tag != TRI_SRTPRENAME)
        return;
    // The unit takes requests in order: the answers come after every rename sent so far.
    std::vector<uint32_t> vAsk;
    vAsk.swap(m_vRenamed);
    for (uint32_t index : vAsk)
        SendMsg(false, index);
}

void CKALOReq::DispatchHwConf(const tsROBMsg& msg)
{
    CKALOAdaptCore& a = *m_pAdapter;
    const int32_t card = msg.GetI(14);
    if (card < kFirstCard)
        return;  // no such slot: nothing stored, nothing counted
    const uint32_t slot = static_cast<uint32_t>(card - kFirstCard);
    bool changed = false;
    changed |= a.UpdParameter(kPidModuleHwStatus, slot, static_cast<float>(msg.GetI(18)), nullptr, true);
    changed |= a.UpdParameter(kPidModuleType, slot, 0.0f, msg.GetS(22), true);
    changed |= a.UpdParameter(kPidModuleSerialNumber, slot, 0.0f, msg.GetS(39), true);
    if ((a.LinkState() & kConfigDone) == 0) {
        HwConfRx(slot);
        return;
    }
    // A card changed after the configuration was complete: collect it again.
    if (!changed)
        return;
    GetSwVer(card);
    // Reported even when the word stays the same: the listeners rebuild for the new card.
    a.ReportLinkState(a.LinkState() | kLinkUpConfigDone);
    a.UpdateCaps();
    GetStatAll();
}

void CKALOReq::DispatchSwVer(const tsROBMsg& msg)
{
    CKALOAdaptCore& a = *m_pAdapter;
    const int32_t card = msg.GetI(14);
    // At most five pairs of 16-character texts: the buffer always holds them.
    char text[5 * (16 + 2 + 16 + 2) + 1] = {};
    size_t used = 0;
    const auto append = [&](const char* part) {
        const size_t n = std::strlen(part);
        if (used + n < sizeof text) {
            std::memcpy(text + used, part, n + 1);
            used += n;
        }
    };
    for (unsigned k = 0; k < 5; ++k) {
        const char* name = msg.GetS(18 + 17 * k);
        const char* version = msg.GetS(103 + 17 * k);
        if (name == nullptr || version == nullptr || *name == 0 || *version == 0)
            continue;
        if (used != 0)
            append(", ");
        append(name);
        append(": ");
        append(version);
    }
    if (card < kFirstCard)
        return;
    const uint32_t slot = static_cast<uint32_t>(card - kFirstCard);
    a.UpdParameter(kPidModuleSwVersion, slot, 0.0f, text, true);
    if ((a.LinkState() & kConfigDone) == 0)
        SwVerRx(slot);
}
