// Table entries to messages: one entry's set or get word, and the list requests of the status
// poll. Parameters are filled in wire order through the word's layout.
#include <cstring>

#include "shared/VlColour.h"
#include "shared/vocab/VlDevType.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/requests/KALOReq.h"
#include "unit/requests/KALOReqFields.h"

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
    // Maps the table's rate index to the unit's code. Indices 6 to 9 are rearranged, so 6→9, 7→10,
    // 8→7 and 9→8. Every other index is shifted by one, so 0→1 and 5→6.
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

}  // namespace

// Builds and sends the one message for table entry index: the set word when set is true, otherwise
// the get word. It returns false only without an adapter, for an index past the table, or for an
// id with no case. Cases that end in "return true" count as handled but send nothing.
bool CKALOReq::SendMsg(bool set, uint32_t index)
{
    if (m_pAdapter == nullptr)
        return false;
    CKALOAdaptCore& a = *m_pAdapter;
    // Rejects an index past the table, before any EntryId, EntryChannel or Value lookup uses it.
    if (index >= a.GetNumberParams())
        return false;
    const uint32_t id = a.EntryId(index);
    const uint32_t n = a.EntryChannel(index);
    const float value = a.Value(index);
    // v is the entry value truncated toward zero, and 0 for NaN or out of range. Integer fields
    // use v; float fields (D) use value itself.
    const int32_t v = static_cast<int32_t>(Truncated(value));
    tsROBMsg msg;
    // The message starts with no tag. The Word call in the chosen case sets it, and the fields
    // follow in wire order.
    Prepare(msg, TRI_TAG_NONE);
    CReqFields f(msg);

    const std::wstring& type = a.DeviceType();
    const bool lyraSt = CKALOParamTable::IsLyraSt(type);
    const bool upper = CKALOParamTable::IsUpperGroup(type);  // rows 8-14
    const bool saba = CKALOParamTable::IsSabaGroup(type);    // rows 9-14
    const auto i32 = [](uint32_t x) { return static_cast<int32_t>(x); };
    // The addresses below are derived from the zero-based channel n. For n=13: n1=14, card8=2,
    // chan8=6, card2=7, port2=2.
    const int32_t n1 = i32(n + 1);
    const int32_t card8 = i32(n / 8 + 1), chan8 = i32(n % 8 + 1);
    const int32_t card2 = i32(n / 2 + 1), port2 = i32(n % 2 + 1);
    // MADI card fields for the channels from 3 on. mcard is 0 below 3 and is used only where n≥3.
    // mport gives odd n port 1 and even n port 2: n=3 → card 1 port 1, n=4 → card 1 port 2, n=5 →
    // card 2 port 1.
    const int32_t mcard = n >= 3 ? i32((n - 3) / 2 + 1) : 0, mport = i32(2 - n % 2);
    // Picks the set or get tag only. The fields chained after it are appended in both directions,
    // so a get through word() also carries the value fields.
    const auto word = [&](uint16_t setTag, uint16_t getTag) -> CReqFields& {
        return f.Word(set ? setTag : getTag);
    };
    // A companion entry's value; ok turns false when the unit has no such entry.
    bool ok = true;
    // Looks up a companion entry by id and channel. A missing one clears ok and yields 0. Callers
    // read every companion first and test ok once, so one missing entry drops the message and
    // still returns true.
    const auto valueOf = [&](uint32_t cid, uint32_t channel) -> float {
        uint32_t ci = 0;
        if (a.GetParamIndex(cid, channel, &ci) != PR_DONE) {
            ok = false;
            return 0.0f;
        }
        return a.Value(ci);
    };
    const auto intOf = [&](uint32_t cid, uint32_t channel) {
        return static_cast<int32_t>(Truncated(valueOf(cid, channel)));
    };
    // One buffer serves every textOf call, so a second call overwrites the first result. Each
    // message below uses textOf at most once, with at most 32 characters.
    char text[64];
    const auto textOf = [&](uint32_t ti, unsigned chars) -> const char* {
        VlString2Char(text, chars, a.Text(ti));
        return text;
    };

    // Dispatch on the entry id. Each case chooses the word and fills the fields the word's layout
    // needs from n, v or companion entries.
    switch (id) {
    // --- unit identity, features, clock and sync ---
    case 0x1000000:
    case 0x1000008:
    case 0x1000020: f.Word(TRI_GDEVINFO); break;
    // Both ids share one set word carrying the unit id and the name. Writing either sends both,
    // and reading either asks with TRI_GDEVID.
    case 0x1000028:
    case 0x1000038:
        if (!set) {
            f.Word(TRI_GDEVID);
            break;
        }
        {
            const int32_t unitId = intOf(0x1000028, 0);
            uint32_t ni = 0;
            // The name entry must exist too. Without it, or without the unit id entry, nothing is
            // sent.
            if (!ok || a.GetParamIndex(0x1000038, 0, &ni) != PR_DONE)
                return true;
            // Older firmware keeps 15 characters of the name.
            const unsigned chars = a.FirmwareVersion() > 2010016 ? 16 : 15;
            f.Word(TRI_SDEVID).I(unitId).S(textOf(ni, chars));
        }
        break;
    case 0x1000030:
    case 0x1000040:
    // Handled, with no message for either direction.
    case 0x1000050: return true;
    case 0x1000048:
    case 0x1000058:
    // The word's selector is the channel plus two, so channel 0 asks for selector 2.
    case 0x1000060: f.Word(TRI_GHWCONF).I(i32(n + 2)); break;
    case 0x1000068: f.Word(TRI_GSWVER).I(i32(n + 2)); break;
    case 0x1000070:
    case 0x1000078:
    // One word serves three ids, told apart by the selector 1, 2 or 3.
    case 0x1000080: f.Word(TRI_GDEVFEATURE).I(id == 0x1000070 ? 1 : id == 0x1000078 ? 2 : 3); break;
    // Any value above 0.5 is sent as 1, anything else as 0.
    case 0x1000088: word(TRI_SMASTER, TRI_GMASTER).I(value > 0.5f ? 1 : 0); break;
    case 0x1000089: f.Word(TRI_GREMOTE); break;
    case 0x800d8: word(TRI_SSYSTEMDELAY, TRI_GSYSTEMDELAY).I(v); break;
    case 0x800f8: return true;  // reported by the unit only
    // The rate index goes through RateCode, so index 8 is sent as 7.
    case 0x80000: word(TRI_SGENRATE, TRI_GGENRATE).I(RateCode(v)); break;
    case 0x80098: f.Word(TRI_GACTRATE); break;
    // The table counts from 0 and the unit from 1, so v=0 is sent as 1.
    case 0x80028: word(TRI_SRATEADPTSRC, TRI_GRATEADPTSRC).I(v + 1); break;
    case 0x80020: word(TRI_SSYNCPRIO, TRI_GSYNCPRIO).I(n1).I(v); break;
    case 0x80018: word(TRI_SSYNCTERM, TRI_GSYNCTERM).I(v); break;
    case 0x80010: word(TRI_SWCLKOUT, TRI_GWCLKOUT).I(v); break;
    case 0x80090: f.Word(TRI_GSYNCSTAT); break;
    case 0x80100: word(TRI_SAESCHSTAT, TRI_GAESCHSTAT).I(v); break;
    case 0x800e0:
    // Two ids share the channel field n+1 and differ only in the word.
    case 0x800e1: f.Word(id == 0x800e0 ? TRI_GMAININPSTATUS : TRI_GMAININPRATE).I(n1); break;
    case 0x80130: word(TRI_SSINEFREQ, TRI_GSINEFREQ).I(v); break;
    case 0x80131: word(TRI_SSINELEV, TRI_GSINELEV).D(value); break;

    // --- network ports and Dante ---
    case 0x800a8:
    case 0x800b0:
    case 0x800b8:
    case 0x800c0:
    case 0x800c8:
    case 0x800c9:
        // Addresses are written with SetNetwork; both paths ask.
        if (n == 0)
            f.Word(TRI_GIP);
        else if (n == 1)
            f.Word(TRI_GBKIP);
        else if (n == 2)
            f.Word(TRI_GBKSECIP);
        else
            f.Word(n % 2 == 1 ? TRI_GCDNTIP : TRI_GCDNTSECIP).I(i32((n - 3) / 2 + 1));
        break;
    // Channel 0 is the unit's own name. Other channels use the card word with n itself as the card
    // number, not n+1.
    case 0x800d0:
        if (n == 0)
            word(TRI_SBKNAME, TRI_GBKNAME).S(textOf(index, 32));
        else
            word(TRI_SCDNTNAME, TRI_GCDNTNAME).I(i32(n)).S(textOf(index, 32));
        break;
    case 0x800d1:
        if (n == 0)
            word(TRI_SSRENAIP, TRI_GSRENAIP).I(v);
        else
            word(TRI_SCSRENAIP, TRI_GCSRENAIP).I(i32(n)).I(v);
        break;
    // Channel 0 has no word for this id, so it is handled without a message.
    case 0x8010b:
        if (n == 0)
            return true;
        word(TRI_SCSRCENAIP, TRI_GCSRCENAIP).I(i32(n)).I(v);
        break;
    case 0x800d2:
        if (n == 0)
            word(TRI_SSWMODEIP, TRI_GSWMODEIP).I(v);
        else
            word(TRI_SCSWMODEIP, TRI_GCSWMODEIP).I(i32(n)).I(v);
        break;
    // Latency and frames per packet share one set word, so writing either reads both companions
    // and sends fpp before latency. Channels from 1 address card n. Channel 0 uses the host-less D
    // words on the upper group and the loopback-host form otherwise. Reads are separate per id.
    case 0x800d3:
    case 0x800d4:
        if (set) {
            const int32_t latency = intOf(0x800d3, n);
            const int32_t fpp = intOf(0x800d4, n);
            if (!ok)
                return true;
            if (n >= 1)
                f.Word(TRI_SCPERFORMIP).I(i32(n)).I(fpp).I(latency);
            else if (upper)
                f.Word(TRI_SDPERFORMIP).I(fpp).I(latency);
            else
                f.Word(TRI_SPERFORMIP).S(kLoopbackHost).I(fpp).I(latency);
        } else if (id == 0x800d3) {
            if (n >= 1)
                f.Word(TRI_GCLATENCYIP).I(i32(n));
            else if (upper)
                f.Word(TRI_GDLATENCYIP);
            else
                f.Word(TRI_GLATENCYIP).S(kLoopbackHost);
        } else {
            if (n >= 1)
                f.Word(TRI_GCFRAMEIP).I(i32(n));
            else if (upper)
                f.Word(TRI_GDFRAMEIP);
            else
                f.Word(TRI_GFRAMEIP).S(kLoopbackHost);
        }
        break;
    // Query only, with the same three addressing forms as the latency words.
    case 0x800d5:
        if (n >= 1)
            f.Word(TRI_GCMAXLATENCYIP).I(i32(n));
        else if (upper)
            f.Word(TRI_GDMAXLATENCYIP);
        else
            f.Word(TRI_GMAXLATENCYIP).S(kLoopbackHost);
        break;
    case 0x800d6:
        if (n >= 1)
            word(TRI_SCPREFMASTIP, TRI_GCPREFMASTIP).I(i32(n)).I(v);
        else if (upper)
            word(TRI_SDPREFMASTIP, TRI_GDPREFMASTIP).I(v);
        else
            word(TRI_SPREFMASTIP, TRI_GPREFMASTIP).S(kLoopbackHost).I(v);
        break;
    case 0x800d7:
        if (n >= 1)
            f.Word(TRI_GCDNTLOCK).I(i32(n));
        else
            f.Word(TRI_GBKLOCK);
        break;
    // Three ids share one domain query: card n for n≥1, the unit's own for n=0.
    case 0x80108:
    case 0x80109:
    case 0x8010a:
        if (n >= 1)
            f.Word(TRI_GCDNTDOMAIN).I(i32(n));
        else
            f.Word(TRI_GBKDOMAIN);
        break;
    case 0x8010c:
    case 0x8010d:
    case 0x8010e:
        f.Word(id == 0x8010c ? TRI_GDCIFSTATUS : id == 0x8010d ? TRI_GDCIFRATE : TRI_GDCIFCHAN).I(n1);
        break;
    // Four ids share one capabilities query, with the same three addressing forms as the latency
    // words.
    case 0x80118:
    case 0x80119:
    case 0x8011a:
    case 0x8011b:
        if (n >= 1)
            f.Word(TRI_GCRTCAPSIP).I(i32(n));
        else if (upper)
            f.Word(TRI_GDRTCAPSIP);
        else
            f.Word(TRI_GRTCAPSIP).S(kLoopbackHost);
        break;
    case 0x80110: f.Word(TRI_GPCIECHAN); break;

    // --- option slot, MADI, DigiLink, ADAT, AES, power, BrantLink, SDI ---
    case 0x80070:
        if (n <= 1)
            word(TRI_SOPTMODE, TRI_GOPTMODE).I(n1).I(v);
        else
            word(TRI_SCIFMODE, TRI_GCIFMODE).I(i32(n - 1)).I(v);
        break;
    // A get sends only the address. A set sends the redundancy value and its mode companion
    // together, whichever of the two ids changed.
    case 0x80071:
    case 0x80072: {
        if (!set) {
            if (n == 0)
                f.Word(TRI_GOPTRED);
            else
                f.Word(TRI_GCIFRED).I(i32(n));
            break;
        }
        const int32_t red = intOf(0x80071, n);
        const int32_t mode = intOf(0x80072, n);
        if (!ok)
            return true;
        if (n == 0)
            word(TRI_SOPTRED, TRI_GOPTRED).I(red).I(mode);
        else
            word(TRI_SCIFRED, TRI_GCIFRED).I(i32(n)).I(red).I(mode);
        break;
    }
    case 0x80076: word(TRI_SOPTFASTMODE, TRI_GOPTFASTMODE).I(v); break;
    // Channels 0 and 1 go to the option slot. From 2 on, the card is n/2 and the port n%2+1, so
    // n=2 → card 1 port 1 and n=3 → card 1 port 2.
    case 0x80074:
        if (n <= 1)
            f.Word(TRI_GOPTINACT).I(n1);
        else
            f.Word(TRI_GCIFINACT).I(i32(n / 2)).I(port2);
        break;
    // Channels 0 to 2 are the unit's MADI ports n+1. From 3 on they use mcard and mport.
    case 0x80060:
        if (n <= 2)
            word(TRI_SMADIINMODE, TRI_GMADIINMODE).I(n1).I(v);
        else
            word(TRI_SCMADIINMODE, TRI_GCMADIINMODE).I(mcard).I(mport).I(v);
        break;
    // Three output entries travel in one set word, in the order status, frame, usage.
    case 0x80038:
    case 0x80040:
    case 0x80068: {
        if (!set) {
            if (n <= 2)
                f.Word(TRI_GMADIOUTMODE).I(n1);
            else
                f.Word(TRI_GCMADIOUTMODE).I(mcard).I(mport);
            break;
        }
        const int32_t frameRate = intOf(0x80038, n);
        const int32_t usage = intOf(0x80040, n);
        const int32_t status = intOf(0x80068, n);
        if (!ok)
            return true;
        // The frame field is inverted: a frame-rate entry of 0 is sent as 1, any other value as 0.
        const int32_t frame = frameRate == 0 ? 1 : 0;
        if (n <= 2)
            word(TRI_SMADIOUTMODE, TRI_GMADIOUTMODE).I(n1).I(status).I(frame).I(usage);
        else
            word(TRI_SCMADIOUTMODE, TRI_GCMADIOUTMODE).I(mcard).I(mport).I(status).I(frame).I(usage);
        break;
    }
    case 0x80069:
        if (n <= 2)
            word(TRI_SMADIDSDMODE, TRI_GMADIDSDMODE).I(n1).I(v);
        else
            word(TRI_SCMADIDSDMODE, TRI_GCMADIDSDMODE).I(mcard).I(mport).I(v);
        break;
    case 0x8006a:
        if (n <= 2)
            f.Word(TRI_GMADIINCHAN).I(n1);
        else
            f.Word(TRI_GCIFINCHAN).I(mcard).I(mport);
        break;
    // Only card ports (n≥3) have this word. Lower channels are handled without a message.
    case 0x8006b:
        if (n < 3)
            return true;
        word(TRI_SCMADIRXSRCENA, TRI_GCMADIRXSRCENA).I(mcard).I(mport).I(v);
        break;
    // Source and rate are sent together, with the rate shifted by one, so rate 0 goes out as 1.
    case 0x8006c:
    case 0x8006d: {
        if (n < 3)
            return true;
        if (!set) {
            f.Word(TRI_GCMADITXSRCMODE).I(mcard).I(mport);
            break;
        }
        const int32_t src = intOf(0x8006c, n);
        const int32_t rate = intOf(0x8006d, n);
        if (!ok)
            return true;
        word(TRI_SCMADITXSRCMODE, TRI_GCMADITXSRCMODE).I(mcard).I(mport).I(src).I(rate + 1);
        break;
    }
    // Card and port come from card2 and port2, so n=3 → card 2 port 2.
    case 0x80073:
    case 0x80075: f.Word(id == 0x80073 ? TRI_GCIFSTATUS : TRI_GCIFRATE).I(card2).I(port2); break;
    // Each mode entry i owns two emulation entries, at channels 2i and 2i+1. A change to emulation
    // entry n therefore works on i=n/2: n=5 → i=2 sends mode(2), emulation(4) and emulation(5).
    // i≥1 is sent as card i, and i=0 as the unit's own word.
    case 0x80078:
    case 0x80080: {
        const uint32_t i = id == 0x80078 ? n : n / 2;
        if (set) {
            const int32_t mode = intOf(0x80078, i);
            const int32_t emu0 = intOf(0x80080, 2 * i);
            const int32_t emu1 = intOf(0x80080, 2 * i + 1);
            if (!ok)
                return true;
            if (i >= 1)
                f.Word(TRI_SCPHDMODE).I(i32(i)).I(mode).I(emu0).I(emu1);
            else
                f.Word(TRI_SPHDMODE).I(mode).I(emu0).I(emu1);
        } else if (i >= 1) {
            f.Word(TRI_GCPHDMODE).I(i32(i));
        } else {
            f.Word(TRI_GPHDMODE);
        }
        break;
    }
    case 0x80081:
    case 0x80082: f.Word(id == 0x80081 ? TRI_GDLCIFSTATUS : TRI_GDLCIFRATE).I(card2).I(port2); break;
    case 0x80120: word(TRI_SADATINMODE, TRI_GADATINMODE).I(n1).I(v); break;
    case 0x80121: word(TRI_SADATOUTMODE, TRI_GADATOUTMODE).I(n1).I(v); break;
    case 0x80122: f.Word(TRI_GCURADATINMODE).I(n1); break;
    // Card and channel come in groups of eight, so n=13 → card 2 channel 6.
    case 0x80101: word(TRI_SAESRXSRCENA, TRI_GAESRXSRCENA).I(card8).I(chan8).I(v); break;
    case 0x80102:
    case 0x80103: f.Word(id == 0x80102 ? TRI_GAESINPSTATUS : TRI_GAESINPRATE).I(card8).I(chan8); break;
    case 0x800e8:
    case 0x800f0: f.Word(id == 0x800e8 ? TRI_GPSUSTATUS : TRI_GFANSTATUS).I(n1); break;
    // Six ids share one status query keyed by n+1.
    case 0x80128:
    case 0x80129:
    case 0x8012a:
    case 0x8012b:
    case 0x8012c:
    case 0x8012d: f.Word(TRI_GBRANTLINKCON).I(n1); break;
    case 0x30000: word(TRI_SEMBENA, TRI_GEMBENA).I(card2).I(port2).I(v); break;
    case 0x30008: word(TRI_STXSRCRATE, TRI_GTXSRCRATE).I(card2).I(port2).I(v); break;
    // n splits into card n/8+1, port (n/4)%2+1 and channel n%4+1. So n=13 → card 2, port 2,
    // channel 2.
    case 0x30010:
    case 0x30018:
        (id == 0x30010 ? word(TRI_SEMBMODE, TRI_GEMBMODE) : word(TRI_SRXSRCENA, TRI_GRXSRCENA))
            .I(i32(n / 8 + 1))
            .I(i32((n / 4) % 2 + 1))
            .I(i32(n % 4 + 1))
            .I(v);
        break;
    case 0x30020:
    case 0x30028:
    case 0x30030: f.Word(TRI_GSDIRXSTAT).I(card2).I(port2); break;
    // Three fields from groups of 32, 16 and 4: n=37 → 2, 1, 2. The rate query below uses groups
    // of 8 and 4 instead.
    case 0x30038:
        f.Word(TRI_GSDIRXAUDSTAT).I(i32(n / 32 + 1)).I(i32((n / 16) % 2 + 1)).I(i32((n / 4) % 4 + 1));
        break;
    case 0x30039:
        f.Word(TRI_GSDIRXAUDRATE).I(i32(n / 8 + 1)).I(i32((n / 4) % 2 + 1)).I(i32(n % 4 + 1));
        break;

    // --- analog inputs ---
    case 0x10000:
    case 0x10008:
        if (lyraSt)
            word(TRI_SLTADINPMODE, TRI_GLTADINPMODE).I(n1).I(v - 1);
        else
            word(TRI_SADINPMODE, TRI_GADINPMODE).I(card8).I(chan8).I(v);
        break;
    case 0x10009: word(TRI_SLTMICLINK, TRI_GLTMICLINK).I(v); break;
    // The float sent is 3 minus the table value, so 1.0 goes out as 2.0.
    case 0x10010:
        if (lyraSt)
            word(TRI_SLTADMICLEVEL, TRI_GLTADMICLEVEL).I(n1).D(3.0f - value);
        else
            word(TRI_SADMICLEVEL, TRI_GADMICLEVEL).I(card8).I(chan8).D(3.0f - value);
        break;
    // Worked number: on the LYRAST, 1.0 goes out as -4.0 (-3 - 1). Elsewhere it goes out as 2.0.
    case 0x10011:
        // The LYRAST counts its instrument gain the other way round.
        if (lyraSt)
            word(TRI_SLTADINSTLEVEL, TRI_GLTADINSTLEVEL).I(n1).D(-3.0f - value);
        else
            word(TRI_SADINSTLEVEL, TRI_GADINSTLEVEL).I(card8).I(chan8).D(3.0f - value);
        break;
    case 0x10048:
        if (lyraSt)
            word(TRI_SLTADLINELEVEL, TRI_GLTADLINELEVEL).I(n1).D(value);
        else
            word(TRI_SADLINELEVEL, TRI_GADLINELEVEL).I(card8).I(chan8).D(value);
        break;
    // Mute, phantom power and phase share one layout. Only the word depends on the id.
    case 0x10038:
    case 0x10020:
    case 0x10028: {
        const bool mute = id == 0x10038, phantom = id == 0x10020;
        if (lyraSt)
            word(mute      ? TRI_SLTADMUTE
                 : phantom ? TRI_SLTADPHANPOW
                           : TRI_SLTADPHASE,
                 mute      ? TRI_GLTADMUTE
                 : phantom ? TRI_GLTADPHANPOW
                           : TRI_GLTADPHASE)
                .I(n1)
                .I(v);
        else
            word(mute      ? TRI_SADMUTE
                 : phantom ? TRI_SADPHANPOW
                           : TRI_SADPHASE,
                 mute      ? TRI_GADMUTE
                 : phantom ? TRI_GADPHANPOW
                           : TRI_GADPHASE)
                .I(card8)
                .I(chan8)
                .I(v);
        break;
    }
    case 0x10050:
    case 0x10058: f.Word(id == 0x10050 ? TRI_GADSIGDET : TRI_GADOVLDET).I(card8).I(chan8); break;
    case 0x10070: f.Word(TRI_GADBRDTYPE).I(n1); break;
    case 0x10078: word(TRI_SADGRP, TRI_GADGRP).I(card8).I(chan8).I(v); break;
    case 0x10012:
    case 0x10039: return true;

    // --- analog outputs ---
    case 0x20008:
    case 0x20010: {
        const bool level = id == 0x20008;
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
            break;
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
        break;
    }
    // The headphone filter channel is shifted the same way as the headphone outputs: minus 16 on
    // the LYRAST, minus 4 on an analog base board.
    case 0x20012:
        if (lyraSt) {
            word(TRI_SHPDAFILT, TRI_GHPDAFILT).I(i32(n) - 16).I(v);
        } else {
            const bool base = a.SlotKindAnyStatus(n / 8 + 7) == BOARD_ANALOG_BASE;
            word(TRI_SCHPDAFILT, TRI_GCHPDAFILT).I(card8).I(base ? chan8 - 4 : chan8).I(v);
        }
        break;
    case 0x20009: word(TRI_SLTDAGAIN, TRI_GLTDAGAIN).I(v); break;
    case 0x20018: word(TRI_SDADSDFILTER, TRI_GDADSDFILTER).I(n1).I(v); break;
    case 0x20020:
    case 0x20028: f.Word(id == 0x20020 ? TRI_GDASIGDET : TRI_GDAOVLDET).I(card8).I(chan8); break;
    case 0x20030:
        if (lyraSt)
            f.Word(TRI_GLTDACARDET).I(n1);
        else
            f.Word(TRI_GDACARDET).I(card8).I(chan8);
        break;
    case 0x20011:
    case 0x20013: return true;

    // --- routing matrix, labels, mixer and equaliser ---
    case 0x180010:
        if (set)
            f.Word(TRI_SCROSS).I(n1).I(v).I(0).I(0);
        else
            f.Word(TRI_GCROSS).I(n1);
        break;
    case 0x180028:
    // The first field tells the two label ids apart: 0 for 0x180028, 1 for 0x180030.
    case 0x180030: word(TRI_SLABEL, TRI_GLABEL).I(id == 0x180028 ? 0 : 1).I(n1).S(textOf(index, 16)); break;
    // Interface labels by channel range. Main-port types use channels 0 and 1 directly, and 19–24
    // become main interfaces 3–8. 2–18 are paired by card (n=5 → card 2, 2), 25–57 go four to a
    // card (n=30 → card 2, 2), and 58–74 are SDI pairs (n=60 → card 2, 1). Other channels send
    // nothing.
    case 0x180038: {
        uint16_t setTag, getTag;
        int32_t first = 0, second = -1;
        const bool mainPorts = DevTypeIsOneOf(type, {DEVTYPE_KALO, DEVTYPE_MIRA, DEVTYPE_TRI, DEVTYPE_QUA,
                                                     DEVTYPE_QUAS, DEVTYPE_LYRA}) ||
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
        // The second field is written only for the card forms, where it was set from its default
        // of -1.
        word(setTag, getTag).I(first);
        if (second >= 0)
            f.I(second);
        f.S(textOf(index, 16));
        break;
    }
    case 0x180000:
    case 0x180008:
    case 0x180018:
    case 0x180020:
    case 0x180029:
    case 0x180031: return true;
    // A gain set goes through SendGainFast, and nothing more is sent here. A get's first field is
    // 1 for ids from 0x190018 up, 0 below.
    case 0x190000:
    case 0x190008:
    case 0x190010:
    case 0x190018:
    case 0x190020:
    case 0x190028:
        if (set) {
            SendGainFast(id, n);
            return true;
        }
        f.Word(TRI_GGAIN).I(id >= 0x190018 ? 1 : 0).I(n1);
        break;
    // Five entries make one summing crosspoint. Writing any of them sends all five, with phase
    // before mute.
    case 0x190030:
    case 0x190038:
    case 0x190040:
    case 0x190048:
    case 0x190050:
        if (set) {
            const int32_t in = intOf(0x190030, n);
            const int32_t out = intOf(0x190038, n);
            const float gain = valueOf(0x190040, n);
            const int32_t phase = intOf(0x190050, n);
            const int32_t mute = intOf(0x190048, n);
            if (!ok)
                return true;
            f.Word(TRI_SSUMCROSS).I(n1).I(in).I(out).D(gain).I(phase).I(mute);
        } else {
            f.Word(TRI_GSUMCROSS).I(n1);
        }
        break;
    // n splits into block n/2048+1 and crosspoint n%2048+1, so n=2050 → block 2, crosspoint 3.
    case 0x190058:
        if (set)
            f.Word(TRI_SCCROSS).I(i32(n / 2048 + 1)).I(i32(n % 2048 + 1)).I(v).I(0).I(0);
        else
            f.Word(TRI_GCCROSS).I(i32(n / 2048 + 1)).I(i32(n % 2048 + 1));
        break;
    // Equaliser bands are written through SendEqBand. Reading them sends nothing from here.
    case 0x190060:
    case 0x190068:
    case 0x190070:
    case 0x190078:
    case 0x190080:
        if (set)
            SendEqBand(n);
        return true;
    case 0x190088: return true;
    // Only reads send a word. The LYRAST, and block 8 on SABA-group types, use the main word with
    // 6 or 8 as the last field. Other blocks use the card form: n=1030 → block 2, index 7. On
    // SABA, n=8195 → main word, index 4.
    case 0x190089:
        if (set)
            return true;
        if (lyraSt || (saba && n / 1024 == 8))
            f.Word(TRI_GBIQUAD).I(i32(n % 1024 + 1)).I(lyraSt ? 6 : 8);
        else
            f.Word(TRI_GCBIQUAD).I(i32(n / 1024 + 1)).I(i32(n % 1024 + 1)).I(8);
        break;
    case 0x19008a: {
        // Seconds become whole milliseconds, truncated: 0.0125 gives 12.
        const int32_t delay = static_cast<int32_t>(Truncated(value * 1000.0f));
        if (lyraSt || (saba && n / 128 == 8))
            word(TRI_SDELAY, TRI_GDELAY).I(i32(n % 128 + 1)).I(delay);
        else
            word(TRI_SCDELAY, TRI_GCDELAY).I(i32(n / 128 + 1)).I(i32(n % 128 + 1)).I(delay);
        break;
    }
    // The card summing crosspoints work like the unit's, with n split into groups of 256: n=260 →
    // card 2, crosspoint 5.
    case 0x190090:
    case 0x190098:
    case 0x1900a0:
    case 0x1900a8:
    case 0x1900b0:
        if (set) {
            const int32_t in = intOf(0x190090, n);
            const int32_t out = intOf(0x190098, n);
            const float gain = valueOf(0x1900a0, n);
            const int32_t phase = intOf(0x1900b0, n);
            const int32_t mute = intOf(0x1900a8, n);
            if (!ok)
                return true;
            f.Word(TRI_SCSUMCROSS)
                .I(i32(n / 256 + 1))
                .I(i32(n % 256 + 1))
                .I(in)
                .I(out)
                .D(gain)
                .I(phase)
                .I(mute);
        } else {
            f.Word(TRI_GCSUMCROSS).I(i32(n / 256 + 1)).I(i32(n % 256 + 1));
        }
        break;

    // --- routing presets and the remote control surface ---
    case 0x210000: word(TRI_SRTPREENA, TRI_GRTPREENA).I(n1).I(v); break;
    case 0x210001: word(TRI_SRTPRESORT, TRI_GRTPRESORT).I(n1).I(v); break;
    case 0x210008: word(TRI_SRTPRENAME, TRI_GRTPRENAME).I(n1).S(textOf(index, 17)); break;
    // n splits into preset n/256+1 and output n%256+1, so n=300 → 2, 45.
    case 0x210010: word(TRI_SRTPREOUTCH, TRI_GRTPREOUTCH).I(i32(n / 256 + 1)).I(i32(n % 256 + 1)).I(v); break;
    case 0x210018:
        word(TRI_SRTPREINNAME, TRI_GRTPREINNAME).I(i32(n / 4 + 1)).I(i32(n % 4 + 1)).S(textOf(index, 17));
        break;
    // Three fields from n: n/1024+1, (n/256)%4+1 and n%256+1. So n=1300 → 2, 2, 21.
    case 0x210020:
        word(TRI_SRTPREINCH, TRI_GRTPREINCH)
            .I(i32(n / 1024 + 1))
            .I(i32((n / 256) % 4 + 1))
            .I(i32(n % 256 + 1))
            .I(v);
        break;
    case 0x210028: word(TRI_SRTPREACTIN, TRI_GRTPREACTIN).I(n1).I(v); break;
    case 0x210030: word(TRI_SRTPRETRGPRIO, TRI_GRTPRETRGPRIO).I(i32(n / 4 + 1)).I(i32(n % 4 + 1)).I(v); break;
    // The trigger address is n/16+1, (n/4)%4+1 and n%4+1. A set also reads the mode entry 0x210038
    // and sends it one higher. A change to that mode entry alone is handled without a message
    // further down.
    case 0x210040:
    case 0x210048: {
        const int32_t t1 = i32(n / 16 + 1), t2 = i32((n / 4) % 4 + 1), t3 = i32(n % 4 + 1);
        if (!set) {
            f.Word(TRI_GRTPRINTRG).I(t1).I(t2).I(t3);
            break;
        }
        // The trigger's mode travels with its slot and channel.
        const int32_t mode = intOf(0x210038, n);
        const int32_t slot = intOf(0x210040, n);
        const int32_t chan = intOf(0x210048, n);
        if (!ok)
            return true;
        f.Word(TRI_SRTPRINTRG).I(t1).I(t2).I(t3).I(mode + 1).I(slot).I(chan);
        break;
    }
    case 0x210050:
        f.Word(TRI_GRTPRINTRGST).I(i32(n / 16 + 1)).I(i32((n / 4) % 4 + 1)).I(i32(n % 4 + 1));
        break;
    case 0x210058: f.Word(TRI_GRTPREACTINST).I(n1); break;
    case 0x210038:
    case 0x210060:
    case 0x210068:
    case 0x210070: return true;
    // Key mode and its value travel together, with the mode one higher than in the table.
    case 0x200000:
    case 0x200008:
        if (set) {
            const int32_t mode = intOf(0x200000, n);
            const int32_t modeValue = intOf(0x200008, n);
            if (!ok)
                return true;
            f.Word(TRI_SKEYMODE).I(n1).I(mode + 1).I(modeValue);
        } else {
            f.Word(TRI_GKEYMODE).I(n1);
        }
        break;
    case 0x200010: word(TRI_SKEYSTATE, TRI_GKEYSTATE).I(n1).I(v); break;
    case 0x200018: word(TRI_SLEDSTATE, TRI_GLEDSTATE).I(n1).I(v); break;
    // Sent one higher than the table index, like the other index values here.
    case 0x200019: word(TRI_SLEDINT, TRI_GLEDINT).I(v + 1); break;
    case 0x20001a:
    case 0x20001b: {
        CVlColour colour;
        // The value's low 24 bits are split into the r, g and b fields sent after the key or
        // switch number.
        colour.fromUint24(static_cast<uint32_t>(v), CVlColour{255, 255, 255, 255});
        (id == 0x20001a ? word(TRI_SLEDCOL, TRI_GLEDCOL) : word(TRI_SSWLEDCOL, TRI_GSWLEDCOL))
            .I(n1)
            .I(colour.r)
            .I(colour.g)
            .I(colour.b);
        break;
    }
    case 0x200020: word(TRI_SRINGLEDSTATE, TRI_GRINGLEDSTATE).I(n1).I(v); break;
    case 0x200028: f.Word(TRI_GROTCOUNT); break;
    // The value splits at 2048: the second field is v/2049 and the third drops 2048 once v exceeds
    // it. v=2050 → 1, 2; v=2049 → 1, 1; v=100 → 0, 100.
    case 0x200030: word(TRI_SFPPPMCH, TRI_GFPPPMCH).I(n1).I(v / 2049).I(v > 2048 ? v - 2048 : v); break;
    // Only unknown ids return false. Every other case either sent something or was handled without
    // a message.
    default: return false;
    }
    // Sends the built message, with the same direction flag the word was chosen for.
    a.MxROBCall(msg, set);
    return true;
}

// Asks for a run of entries with one list message and returns how many entries it covers. It
// returns 0 without an adapter, for count 0, for an index past the table, or for an id with no
// list word. A count of 1 goes through SendMsg and reports 1 whatever SendMsg did.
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
    // Extends the run while the entries keep the same id, channels follow on by one, and each is
    // present. Starting at channel 10, with 11 and 12 next and then 14, k becomes 3. The run never
    // passes count or the table's end.
    while (k < count && index + k < total && a.EntryId(index + k) == id &&
           a.EntryChannel(index + k) == n + k && a.IsPresent(index + k))
        ++k;

    const std::wstring& type = a.DeviceType();
    const bool lyraSt = CKALOParamTable::IsLyraSt(type);
    const bool saba = CKALOParamTable::IsSabaGroup(type);
    // Block 8 of the equaliser is the unit's own, addressed without a card number.
    const auto mainEq = [&](uint32_t block) { return lyraSt || (saba && block == 8); };
    const int32_t ik = static_cast<int32_t>(k);
    const auto i32 = [](uint32_t x) { return static_cast<int32_t>(x); };

    tsROBMsg msg;
    Prepare(msg, TRI_TAG_NONE);
    // Each list word is filled with SetI at fixed offsets: the address fields first, then the run
    // length ik.
    switch (id) {
    case 0x180010:
        msg.tag = TRI_LCROSS;
        msg.SetI(14, i32(n + 1));
        msg.SetI(18, ik);
        break;
    case 0x180028:
    case 0x180030:
        msg.tag = TRI_LLABEL;
        msg.SetI(14, id == 0x180028 ? 0 : 1);
        msg.SetI(18, i32(n + 1));
        msg.SetI(22, ik);
        break;
    // Only these two gain ids have a list form, with 0 or 1 telling them apart.
    case 0x190000:
    case 0x190018:
        msg.tag = TRI_LGAIN;
        msg.SetI(14, id == 0x190000 ? 0 : 1);
        msg.SetI(18, i32(n + 1));
        msg.SetI(22, ik);
        break;
    case 0x190030:
        msg.tag = TRI_LSUMCROSS;
        msg.SetI(14, i32(n + 1));
        msg.SetI(18, ik);
        break;
    case 0x190058:
        msg.tag = TRI_LCCROSS;
        msg.SetI(14, i32(n / 2048 + 1));
        msg.SetI(18, i32(n % 2048 + 1));
        msg.SetI(22, ik);
        break;
    case 0x190089:
        // Chooses the main or card biquad list, split by 1024 as in the single read.
        if (mainEq(n / 1024)) {
            msg.tag = TRI_LBIQUAD;
            msg.SetI(18, lyraSt ? 6 : 8);
            msg.SetI(22, i32(n % 1024 + 1));
            msg.SetI(26, ik);
        } else {
            msg.tag = TRI_LCBIQUAD;
            msg.SetI(14, i32(n / 1024 + 1));
            msg.SetI(18, 8);
            msg.SetI(22, i32(n % 1024 + 1));
            msg.SetI(26, ik);
        }
        break;
    case 0x19008a:
        // The delay list splits by 128: n=300 → card 3, delay 45.
        if (mainEq(n / 128)) {
            msg.tag = TRI_LDELAY;
            msg.SetI(18, i32(n % 128 + 1));
            msg.SetI(22, ik);
        } else {
            msg.tag = TRI_LCDELAY;
            msg.SetI(14, i32(n / 128 + 1));
            msg.SetI(18, i32(n % 128 + 1));
            msg.SetI(22, ik);
        }
        break;
    case 0x190090:
        msg.tag = TRI_LCSUMCROSS;
        msg.SetI(14, i32(n / 256 + 1));
        msg.SetI(18, i32(n % 256 + 1));
        msg.SetI(22, ik);
        break;
    // These five preset words put the first index at offset 14 and the count at 26.
    case 0x210000:
    case 0x210001:
    case 0x210008:
    case 0x210028:
    case 0x210058:
        msg.tag = id == 0x210000   ? TRI_LRTPREENA
                  : id == 0x210001 ? TRI_LRTPRESORT
                  : id == 0x210008 ? TRI_LRTPRENAME
                  : id == 0x210028 ? TRI_LRTPREACTIN
                                   : TRI_LRTPREACTINST;
        msg.SetI(14, i32(n + 1));
        msg.SetI(26, ik);
        break;
    case 0x210010:
        msg.tag = TRI_LRTPREOUTCH;
        msg.SetI(14, i32(n / 256 + 1));
        msg.SetI(22, i32(n % 256 + 1));
        msg.SetI(26, ik);
        break;
    case 0x210018:
        msg.tag = TRI_LRTPREINNAME;
        msg.SetI(14, i32(n / 4 + 1));
        msg.SetI(18, i32(n % 4 + 1));
        msg.SetI(26, ik);
        break;
    case 0x210020:
        msg.tag = TRI_LRTPREINCH;
        msg.SetI(14, i32(n / 1024 + 1));
        msg.SetI(18, i32((n / 256) % 4 + 1));
        msg.SetI(22, i32(n % 256 + 1));
        msg.SetI(26, ik);
        break;
    case 0x210030:
        msg.tag = TRI_LRTPRETRGPRIO;
        msg.SetI(14, i32(n / 4 + 1));
        msg.SetI(18, i32(n % 4 + 1));
        msg.SetI(26, ik);
        break;
    // The trigger and trigger-state lists share the 16/4/4 split of the trigger address.
    case 0x210038:
    case 0x210050:
        msg.tag = id == 0x210038 ? TRI_LRTPRINTRG : TRI_LRTPRINTRGST;
        msg.SetI(14, i32(n / 16 + 1));
        msg.SetI(18, i32((n / 4) % 4 + 1));
        msg.SetI(22, i32(n % 4 + 1));
        msg.SetI(26, ik);
        break;
    default: return 0;
    }
    // List messages are always sent as reads, whatever set says.
    a.MxROBCall(msg, false);
    return k;
}
