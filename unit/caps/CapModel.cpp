// The dynamic capability rules: whether a unit can take a value now, judged from the current
// values of other entries, the model and the firmware. Present flags, offered indices and
// block ids are checked before (CIpUnitAdapt::CheckCaps); these rules end with the range check.
#include <cmath>
#include <limits>

#include "unit/adapter/KALOAdaptCore.h"

namespace {

// Parameter ids the rules read or decide on.
enum : uint32_t {
    ID_AD_INPUT_LOCAL = 0x10000,
    ID_AD_INPUT = 0x10008,
    ID_MIC_GAIN = 0x10010,
    ID_INST_GAIN = 0x10011,
    ID_PHANTOM = 0x10020,
    ID_LINE_CLIP = 0x10048,
    ID_AD_BOARD_TYPE = 0x10070,
    ID_AD_GROUP = 0x10078,
    ID_SAMPLE_RATE = 0x80000,
    ID_SYNC_INPUT = 0x80008,
    ID_RATE_ADAPT = 0x80028,
    ID_MADI_FRAME_RATE = 0x80038,
    ID_MADI_FRAME_USAGE = 0x80040,
    ID_MADI_RX_MODE = 0x80060,
    ID_MADI_CHAN_STATUS = 0x80068,
    ID_MADI_DSD = 0x80069,
    ID_MADI_RX_SRC = 0x8006b,
    ID_MADI_TX_SRC = 0x8006c,
    ID_MADI_TX_RATE = 0x8006d,
    ID_OPTION_MODE = 0x80070,
    ID_REDUNDANCY = 0x80071,
    ID_MADI_INPUT_RATE = 0x80075,
    ID_FAST_LINK = 0x80076,
    ID_DIGILINK_MODE = 0x80078,
    ID_PHD_EMULATION = 0x80080,
    ID_ACT_RATE = 0x80098,
    ID_DANTE_SR_CONTROL = 0x800d1,
    ID_DANTE_LOCK = 0x800d7,
    ID_DDM_ENROLL = 0x80108,
    ID_DDM_POLICY = 0x8010a,
    ID_SYSTEM_DELAY = 0x800d8,
    ID_MIN_SYSTEM_DELAY = 0x800d9,
    ID_DANTE_SRC_ENABLE = 0x8010b,
    ID_AES_RX_SRC = 0x80101,
    ID_SDI_RX_SRC = 0x30018,
    ID_BRANTLINK_FIRST = 0x80128,
    ID_BRANTLINK_LAST = 0x8012d,
    ID_ROUTE_SOURCES = 0x180000,
    ID_ROUTE_DESTS = 0x180008,
    ID_CROSS_POINT = 0x180010,
    ID_ROUTE_SRC_TYPE = 0x180018,
    ID_ROUTE_DEST_TYPE = 0x180020,
    ID_MIX_FIRST = 0x190000,  // "Input Gain" .. "Sum Inp Phase", every 8
    ID_MIX_LAST = 0x190050,
    ID_AE6_VALID = 0x210060,
    ID_GAIN_SUM_FEATURE = 0x1000078,
};

constexpr uint32_t kFwDsd128Madi = 1050003;  // MADI at DSD 128 fs and the DSD-over-PCM mode

// Whole part of a stored value, as the rules compare integers.
int Whole(float v)
{
    // Non-finite and out-of-range values count as 0. Otherwise the cast drops the fraction toward
    // zero, so 2.9 gives 2 and -1.7 gives -1.
    if (!std::isfinite(v) || v >= 2147483647.0f || v <= -2147483648.0f)
        return 0;
    return static_cast<int>(v);
}

// A candidate value as the table would store it: rounded half up.
int Rounded(float v)
{
    // Non-finite values give the int minimum, and values past the int range saturate. Example: 2.5
    // + 0.5 = 3.0 gives 3, while 2.4 gives 2.
    if (!std::isfinite(v))
        return std::numeric_limits<int>::min();
    const double d = static_cast<double>(v) + 0.5;
    if (d >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (d <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

}  // namespace

// Only integer, real and on/off entries are range-checked; other kinds pass. A value that is not
// finite or is outside the hard limits is out of range; a value inside them but outside the usable
// range gets its own result.
PARAM_RESULT CKALOAdaptCore::RangeCheck(uint32_t index, float value) const
{
    PARAM_DEF def;
    if (const_cast<CKALOAdaptCore*>(this)->GetParamDef(index, &def) != PR_DONE)
        return PR_BAD_INDEX;
    if (def.kind != PARAM_KIND_INT && def.kind != PARAM_KIND_REAL && def.kind != PARAM_KIND_ONOFF)
        return PR_DONE;
    if (!std::isfinite(value) || value < def.min || value > def.max)
        return PR_OUT_OF_RANGE;
    if (value < def.usableMin || value > def.usableMax)
        return PR_OUTSIDE_USABLE;
    return PR_DONE;
}

// Chains a result already decided: anything but PR_DONE passes through. Port 0, the coax, has no
// option or redundancy entry. Ports 1 and 2 use option modes 0 and 1; ports 3 + 2k and 4 + 2k use
// mode k + 2. Even ports also read redundancy, at 0 for port 2 and k + 1 otherwise. Example: port
// 6 checks redundancy 2 and needs option 3 at mode 1.
PARAM_RESULT CKALOAdaptCore::MadiPortCheck(PARAM_RESULT r, uint32_t port, uint32_t index, float value) const
{
    if (r != PR_DONE)
        return r;
    if (port == 0)
        return RangeCheck(index, value);
    const uint32_t option = port <= 2 ? port - 1 : ((port - 3) >> 1) + 2;
    if ((port & 1) == 0) {
        // The second port of a pair is taken over while its interface runs redundant.
        const uint32_t red = port == 2 ? 0 : ((port - 3) >> 1) + 1;
        if (ValueOf(ID_REDUNDANCY, red) > 0.5f)
            return PR_NO_EFFECT_VALUE;
    }
    if (IntOf(ID_OPTION_MODE, option) != 1)
        return PR_NO_EFFECT_VALUE;
    return RangeCheck(index, value);
}

// c is the position within the group and v the candidate rounded as stored. Each case either
// returns its own answer or breaks to the final range check; ids without a case get only the range
// check, apart from the two id families in default.
PARAM_RESULT CKALOAdaptCore::CheckDynCaps(uint32_t index, float value)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr)
        return PR_BAD_INDEX;
    const uint32_t id = grp->def.id;
    const uint32_t c = index - grp->first;
    const int v = Rounded(value);
    const bool lyraSt = IsLyraSt(m_DeviceType);
    const bool saba = IsSabaGroup(m_DeviceType);

    // A maximum this unit moved below the shared definition's is part of the range check that
    // precedes every rule.
    if (!m_MaxOverride.empty()) {
        auto it = m_MaxOverride.find(id);
        if (it != m_MaxOverride.end() && value > it->second)
            return PR_OUT_OF_RANGE;
    }

    switch (id) {
    case ID_AD_INPUT_LOCAL:
    case ID_AD_INPUT: {
        if (lyraSt)
            break;
        // The board type is one entry per card, at c >> 3; a present board type of 0 allows only
        // input 0.
        const uint32_t board = IndexOf(ID_AD_BOARD_TYPE, c >> 3);
        if (IsPresent(board) && Whole(Value(board)) == 0 && v != 0)
            return PR_BAD_ENUM;  // a line-only card
        break;
    }
    case ID_MIC_GAIN:
    case ID_INST_GAIN:
        // Gains matter only on a card whose board type isn't 0 (LyraSt skips that test) and only
        // with the matching input selected: 1 for the mic gain, 2 for the instrument gain.
        if (!lyraSt && IntOf(ID_AD_BOARD_TYPE, c >> 3) == 0)
            return PR_NO_EFFECT_PARAM;
        if (IntOf(ID_AD_INPUT, c) != (id == ID_MIC_GAIN ? 1 : 2))
            return PR_NO_EFFECT_PARAM;
        break;
    case ID_PHANTOM: {
        if (!lyraSt && IntOf(ID_AD_BOARD_TYPE, c >> 3) == 0)
            return PR_NO_EFFECT_PARAM;
        // Phantom power needs input 1. The input is read through GetParam, so a failed read also
        // means no effect.
        float input = 0.0f;
        const uint32_t in = IndexOf(ID_AD_INPUT, c);
        if (!Exists(ID_AD_INPUT, c) || GetParam(in, &input, nullptr) != PR_DONE || Whole(input) != 1)
            return PR_NO_EFFECT_PARAM;
        break;
    }
    case ID_LINE_CLIP:
        if (IntOf(ID_AD_INPUT, c) != 0)
            return PR_NO_EFFECT_PARAM;
        break;
    case ID_AD_GROUP: {
        const uint32_t board = IndexOf(ID_AD_BOARD_TYPE, c >> 3);
        if (IsPresent(board) && Whole(Value(board)) == 0)
            return PR_NOT_PRESENT;
        const int input = IntOf(ID_AD_INPUT, c);
        if (input != 1 && input != 2)
            return PR_NO_EFFECT_PARAM;
        break;
    }
    case ID_SAMPLE_RATE: {
        // While the rate follows a source, a different generator rate has no effect.
        const uint32_t adapt = IndexOf(ID_RATE_ADAPT, 0);
        if (Exists(ID_RATE_ADAPT, 0) && CheckCaps(adapt, 0.0f, 0) == PR_DONE && Value(adapt) != 0.0f &&
            v != IntOf(ID_ACT_RATE, 0))
            return PR_NO_EFFECT_VALUE;
        break;
    }
    case ID_SYNC_INPUT:
    case ID_RATE_ADAPT: {
        if (lyraSt)
            break;
        // Values b and b + 1 select option modules 0 and 1. A module in option mode 0 has no
        // effect, and module 1 also has none while redundancy entry 0 is set.
        const int b = saba ? 6 : 15;  // the two option modules
        if (v != b && v != b + 1)
            break;
        const int m = v - b;
        if (IntOf(ID_OPTION_MODE, static_cast<uint32_t>(m)) == 0)
            return PR_NO_EFFECT_VALUE;
        if (m == 1 && IntOf(ID_REDUNDANCY, 0) != 0)
            return PR_NO_EFFECT_VALUE;
        break;
    }
    case ID_MADI_FRAME_RATE:
    case ID_MADI_FRAME_USAGE: {
        // At active rate 6, with no DSD set on the port or no DSD entry, frame rate 1 or frame
        // usage 0 has no effect; the port gates still follow.
        const int wanted = id == ID_MADI_FRAME_RATE ? 1 : 0;
        bool dsdFound = false;
        const int dsd = IntOf(ID_MADI_DSD, c, &dsdFound);
        const PARAM_RESULT r = IntOf(ID_ACT_RATE, 0) == 6 && (!dsdFound || dsd == 0) && v == wanted
                                   ? PR_NO_EFFECT_VALUE
                                   : PR_DONE;
        return MadiPortCheck(r, c, index, value);
    }
    case ID_MADI_RX_MODE:
    case ID_MADI_CHAN_STATUS:
    case ID_MADI_DSD:
    case ID_MADI_RX_SRC:
    case ID_MADI_TX_SRC: return MadiPortCheck(PR_DONE, c, index, value);
    case ID_MADI_TX_RATE: {
        PARAM_RESULT r = PR_NO_EFFECT_VALUE;
        // The port's TX source decides. With set rate, values up to 5 are allowed. With follow
        // input, only the input rate of entry c - 3 is allowed, and ports 0..2 have none to
        // compare, so they pass. With disabled, only the active rate is allowed. Any other source
        // means no effect.
        switch (IntOf(ID_MADI_TX_SRC, c)) {
        case 2:  // set rate
            r = v > 5 ? PR_NO_EFFECT_VALUE : PR_DONE;
            break;
        case 1: {  // follow the MADI input
            bool found = false;
            const int in = c >= 3 ? IntOf(ID_MADI_INPUT_RATE, c - 3, &found) : 0;
            r = found && v != in ? PR_NO_EFFECT_VALUE : PR_DONE;
            break;
        }
        case 0:  // disabled: the unit's own rate
            r = v != IntOf(ID_ACT_RATE, 0) ? PR_NO_EFFECT_VALUE : PR_DONE;
            break;
        default: break;
        }
        return MadiPortCheck(r, c, index, value);
    }
    case ID_OPTION_MODE: {
        if (saba)
            break;
        // c 0 and 1 both read fast link entry 0, and c from 2 reads entry c - 1. Mode 2 needs fast
        // link non-zero, and mode 3 needs it other than 1. The test runs only where the entry
        // exists, and never on the Saba group.
        const uint32_t fc = c > 1 ? c - 1 : 0;
        if (!Exists(ID_FAST_LINK, fc))
            break;
        const int fast = IntOf(ID_FAST_LINK, fc);
        if ((v == 2 && fast == 0) || (v == 3 && fast == 1))
            return PR_NO_EFFECT_VALUE;
        break;
    }
    case ID_PHD_EMULATION: {
        // The odd entry of a DigiLink pair has no effect while that pair's mode, entry c >> 1, is
        // 0; on LyraSt no value has any effect.
        const PARAM_RESULT r = IntOf(ID_DIGILINK_MODE, c >> 1) == 0 && (c & 1) ? PR_NO_EFFECT_PARAM : PR_DONE;
        if (lyraSt)
            return PR_NO_EFFECT_PARAM;
        if (r != PR_DONE)
            return r;
        break;
    }
    case ID_DANTE_SR_CONTROL: {
        const int policy = IntOf(ID_DDM_POLICY, c);
        // Counts as managed when the lock is set, or when the enroll value is 3 with policy 1 or
        // 2. Managed interfaces accept only control value 2; others accept anything but 2.
        const bool managed = ValueOf(ID_DANTE_LOCK, c) > 0.5f ||
                             (IntOf(ID_DDM_ENROLL, c) == 3 && (policy == 1 || policy == 2));
        if (managed ? v != 2 : v == 2)
            return PR_NO_EFFECT_VALUE;
        break;
    }
    case ID_SYSTEM_DELAY:
        // Items 1 and 2 are refused outright; any other value must reach the minimum system delay.
        if (v == 1 || v == 2)
            return PR_BAD_ENUM;
        if (v < IntOf(ID_MIN_SYSTEM_DELAY, 0))
            return PR_NO_EFFECT_VALUE;
        break;
    case ID_AE6_VALID: return CheckAE6(index, value);
    case ID_ROUTE_SOURCES:
    case ID_ROUTE_DESTS: return CheckRouteSel(id, index, value);
    case ID_CROSS_POINT:
    case ID_ROUTE_SRC_TYPE:
    case ID_ROUTE_DEST_TYPE: return CheckRouteChan(id, c, index, value);
    default:
        // Entries 0x80128..0x8012d of interface c need option mode 3. The mix ids every eight from
        // 0x190000 to 0x190050 need the gain-sum feature at 1: 0x190018 is gated, 0x190019 is not.
        if (id >= ID_BRANTLINK_FIRST && id <= ID_BRANTLINK_LAST) {
            if (IntOf(ID_OPTION_MODE, c) != 3)
                return PR_NO_EFFECT_PARAM;
        } else if (id >= ID_MIX_FIRST && id <= ID_MIX_LAST && (id & 7) == 0) {
            if (IntOf(ID_GAIN_SUM_FEATURE, 0) != 1)
                return PR_NO_EFFECT_PARAM;
        }
        break;
    }
    return RangeCheck(index, value);
}

// The candidate channel is checked through its route source type entry, which must exist and pass
// its own checks; channels above 2047 are refused.
PARAM_RESULT CKALOAdaptCore::CheckAE6(uint32_t index, float value)
{
    // value is a routing-matrix input channel from 0.
    const int v = Rounded(value);
    if (v < 0 || !Exists(ID_ROUTE_SRC_TYPE, static_cast<uint32_t>(v)))
        return PR_NOT_FOUND;
    const uint32_t src = IndexOf(ID_ROUTE_SRC_TYPE, static_cast<uint32_t>(v));
    const PARAM_RESULT r = CheckCaps(src, 0.0f, 0);
    if (r != PR_DONE)
        return r;
    if (v > 2047)
        return PR_BAD_ENUM;
    const int t = Whole(Value(src));
    if (v != 1936 && t == 53)  // generators only on their own channel
        return PR_BAD_ENUM;
    // Channels 1024..2047 get only the range check. Below that, a source type of 0 is refused.
    if (v > 1023)
        return RangeCheck(index, value);
    if (t == 0)
        return PR_BAD_ENUM;
    // u is the card, channel / 128. The converter entry comes from the channel: AES at ((v >> 1) &
    // 63) + 8u, SDI at ((v >> 2) & 31) + 8u, MADI at port 3 + 2u plus the half, Dante at card u +
    // 1. Example: v = 448 is card 3, second half, MADI port 10.
    const uint32_t u = static_cast<uint32_t>(v) >> 7;
    const uint32_t uv = static_cast<uint32_t>(v);
    float converter = 0.0f;
    if (t == 3)
        converter = ValueOf(ID_AES_RX_SRC, ((uv >> 1) & 63) + 8 * u);
    else if (t == 2)
        converter = ValueOf(ID_SDI_RX_SRC, ((uv >> 2) & 31) + 8 * u);
    else if (t >= 27 && t <= 42)
        converter = ValueOf(ID_MADI_RX_SRC, ((uv >> 6) & 1) + 2 * u + 3);
    else if (t >= 44 && t <= 51)
        converter = ValueOf(ID_DANTE_SRC_ENABLE, u + 1);
    else
        return RangeCheck(index, value);
    // A non-zero converter setting on that input means the choice has no effect; types without a
    // converter entry go straight to the range check.
    if (Whole(converter) != 0)
        return PR_NO_EFFECT_VALUE;
    return RangeCheck(index, value);
}

PARAM_RESULT CKALOAdaptCore::CheckRouteSel(uint32_t id, uint32_t index, float value) const
{
    // value indexes the route names: 7 and odd 9..23 are the second ports of DigiLink pairs,
    // 24 MADI coax, 25/26 the option modules, 27..42 the MADI ports of option cards.
    const int v = Rounded(value);
    // v = 7 is the main board pair, with mode entry 0. An odd v from 9 is card (v - 9) / 2, with
    // mode entry k + 1; for example, v = 13 gives entry 3.
    if (v == 7 || (v >= 9 && v <= 23 && (v & 1))) {
        const uint32_t ch = v == 7 ? 0 : static_cast<uint32_t>(((v - 8) >> 1) + 1);
        if (IntOf(ID_DIGILINK_MODE, ch) == 0)
            return PR_NO_EFFECT_VALUE;
        return RangeCheck(index, value);
    }
    // Module 2 (26) has no effect while redundancy 0 is set or its option mode is 0; module 1 (25)
    // has none only when its option mode is 0.
    if (v == 26) {
        if (ValueOf(ID_REDUNDANCY, 0) > 0.5f)
            return PR_NO_EFFECT_VALUE;
        if (IntOf(ID_OPTION_MODE, 1) == 0)
            return PR_NO_EFFECT_VALUE;
    }
    if (v == 25 && IntOf(ID_OPTION_MODE, 0) == 0)
        return PR_NO_EFFECT_VALUE;
    // k is the card and second marks its odd port. These are the same redundancy k + 1 and option
    // mode k + 2 entries MadiPortCheck uses, and option mode 2 keeps only the first port.
    if (v >= 27 && v <= 42) {
        const uint32_t k = static_cast<uint32_t>(v - 27) >> 1;
        const bool second = ((v - 27) & 1) != 0;
        if (second && ValueOf(ID_REDUNDANCY, k + 1) > 0.5f)
            return PR_NO_EFFECT_VALUE;
        const int mode = IntOf(ID_OPTION_MODE, k + 2);
        if (mode == 0 || (mode == 2 && second))
            return PR_NO_EFFECT_VALUE;
    }
    // Applies only to destinations, at active rate 7 with firmware before kFwDsd128Madi: MADI
    // coax, and modules in option mode 1, have no effect.
    if (id == ID_ROUTE_DESTS && IntOf(ID_ACT_RATE, 0) == 7 && m_nFwVersion < kFwDsd128Madi) {
        if ((v == 25 || v == 26) && IntOf(ID_OPTION_MODE, static_cast<uint32_t>(v - 25)) == 1)
            return PR_NO_EFFECT_VALUE;
        if (v == 24)
            return PR_NO_EFFECT_VALUE;
    }
    return RangeCheck(index, value);
}
