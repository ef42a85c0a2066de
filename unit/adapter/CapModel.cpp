// The dynamic capability rules: whether a unit can take a value now, judged from the current
// values of other entries, the model and the firmware. Present flags, offered indices and
// block ids are checked before (CIpUnitAdapt::CheckCaps); these rules end with the range check.
#include <cmath>
#include <limits>

#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"

using KaloRules::Whole;

namespace {

// Below this firmware, at actual sample rate value 7, CheckRouteSel refuses MADI coax and option
// modules in mode 1 as destinations.
constexpr uint32_t kFwDsd128Madi = 1050003;  // MADI at DSD 128 fs and the DSD-over-PCM mode

// A candidate value as the table would store it: rounded half up.
int Rounded(float v)
{
    // NaN and infinities map to the smallest int, and values past the int range clamp to its ends.
    // For example, 2.5 becomes 3.0 and then 3; 2.4 becomes 2.9 and then 2.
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

// Only int, real and on/off entries are range checked; every other kind passes. The hard limits
// are tested first, so a value beyond both the hard and usable limits reports PR_OUT_OF_RANGE.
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

// An earlier verdict other than PR_DONE passes through unchanged. Ports 1 and 2 map to options 0
// and 1, and each later pair shares one option: ports 3/4 use 2, ports 5/6 use 3. The even port's
// redundancy channel is 0 for port 2, 1 for port 4 and 2 for port 6. Only option mode 1 lets the
// port take values.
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
        if (ValueOf(kPidRedundancy, red) > 0.5f)
            return PR_NO_EFFECT_VALUE;
    }
    if (IntOf(kPidOptionMode, option) != 1)
        return PR_NO_EFFECT_VALUE;
    return RangeCheck(index, value);
}

// c is the channel within the entry's group and v the candidate rounded as the table stores it.
// Each case either refuses with a reason or breaks to the final range check. Several cases return
// their own checks instead.
PARAM_RESULT CKALOAdaptCore::CheckDynCaps(uint32_t index, float value)
{
    const PARAM_GROUP* grp = EntryGroup(index);
    if (grp == nullptr)
        return PR_BAD_INDEX;
    const uint32_t id = grp->def.id;
    const uint32_t c = index - grp->first;
    const int v = Rounded(value);
    const bool lyraSt = LyraSt();
    const bool saba = SabaGroup();

    // A maximum this unit moved below the shared definition's is part of the range check that
    // precedes every rule.
    if (!m_MaxOverride.empty()) {
        auto it = m_MaxOverride.find(id);
        // Compared against the raw float, not the rounded value.
        if (it != m_MaxOverride.end() && value > it->second)
            return PR_OUT_OF_RANGE;
    }

    switch (id) {
    case kPidAdSource:
    case kPidAdInput: {
        if (lyraSt)
            break;
        // One board type entry covers eight channels; for example, c = 13 reads board 1. The
        // line-only refusal applies only while that board entry is present.
        const uint32_t board = IndexOf(kPidAdBoardType, c >> 3);
        if (IsPresent(board) && Whole(Value(board)) == 0 && v != 0)
            return PR_BAD_ENUM;  // a line-only card
        break;
    }
    case kPidMicGain:
    case kPidInstGain:
        if (!lyraSt && IntOf(kPidAdBoardType, c >> 3) == 0)
            return PR_NO_EFFECT_PARAM;
        // Mic gain needs input value 1 and instrument gain needs 2.
        if (IntOf(kPidAdInput, c) != (id == kPidMicGain ? 1 : 2))
            return PR_NO_EFFECT_PARAM;
        break;
    case kPidPhantomPower: {
        if (!lyraSt && IntOf(kPidAdBoardType, c >> 3) == 0)
            return PR_NO_EFFECT_PARAM;
        float input = 0.0f;
        const uint32_t in = IndexOf(kPidAdInput, c);
        // A missing input entry, or one that cannot be read, refuses the same way as an input
        // other than 1.
        if (!Exists(kPidAdInput, c) || GetParam(in, &input, nullptr) != PR_DONE || Whole(input) != 1)
            return PR_NO_EFFECT_PARAM;
        break;
    }
    case kPidLineClipLevel:
        if (IntOf(kPidAdInput, c) != 0)
            return PR_NO_EFFECT_PARAM;
        break;
    case kPidAdGroup: {
        const uint32_t board = IndexOf(kPidAdBoardType, c >> 3);
        if (IsPresent(board) && Whole(Value(board)) == 0)
            return PR_NOT_PRESENT;
        const int input = IntOf(kPidAdInput, c);
        if (input != 1 && input != 2)
            return PR_NO_EFFECT_PARAM;
        break;
    }
    case kPidSampleRate: {
        // While the rate follows a source, a different generator rate has no effect.
        const uint32_t adapt = IndexOf(kPidSampleRateAdapt, 0);
        // The adapt entry must itself pass the capability checks and be non-zero before the actual
        // rate restricts the choice.
        if (Exists(kPidSampleRateAdapt, 0) && CheckCaps(adapt, 0.0f, 0) == PR_DONE && Value(adapt) != 0.0f &&
            v != IntOf(kPidActSampleRate, 0))
            return PR_NO_EFFECT_VALUE;
        break;
    }
    case kPidSyncInput:
    case kPidSampleRateAdapt: {
        if (lyraSt)
            break;
        // For example, off Saba v = 16 gives module 1. That module is also refused while
        // redundancy channel 0 is on.
        const int b = saba ? 6 : 15;  // the two option modules
        if (v != b && v != b + 1)
            break;
        const int m = v - b;
        if (IntOf(kPidOptionMode, static_cast<uint32_t>(m)) == 0)
            return PR_NO_EFFECT_VALUE;
        if (m == 1 && IntOf(kPidRedundancy, 0) != 0)
            return PR_NO_EFFECT_VALUE;
        break;
    }
    case kPidMadiFrameRate:
    case kPidMadiFrameUsage: {
        const int wanted = id == kPidMadiFrameRate ? 1 : 0;
        bool dsdFound = false;
        const int dsd = IntOf(kPidMadiDsdMode, c, &dsdFound);
        // At actual rate value 6, with no DSD mode entry or DSD mode 0, the value wanted has no
        // effect. The port check still runs, with c used as the port.
        const PARAM_RESULT r = IntOf(kPidActSampleRate, 0) == 6 && (!dsdFound || dsd == 0) && v == wanted
                                   ? PR_NO_EFFECT_VALUE
                                   : PR_DONE;
        return MadiPortCheck(r, c, index, value);
    }
    case kPidMadiRxMode:
    case kPidMadiChannelStatus:
    case kPidMadiDsdMode:
    case kPidMadiRxSrc:
    case kPidMadiTxSrc: return MadiPortCheck(PR_DONE, c, index, value);
    case kPidMadiTxSrcRate: {
        PARAM_RESULT r = PR_NO_EFFECT_VALUE;
        switch (IntOf(kPidMadiTxSrc, c)) {
        case 2:  // set rate
            r = v > 5 ? PR_NO_EFFECT_VALUE : PR_DONE;
            break;
        case 1: {  // follow the MADI input
            bool found = false;
            // Only ports 3 and above have an input rate entry, at channel c - 3. If that entry is
            // missing, any rate is accepted.
            const int in = c >= 3 ? IntOf(kPidMadiInputRate, c - 3, &found) : 0;
            r = found && v != in ? PR_NO_EFFECT_VALUE : PR_DONE;
            break;
        }
        case 0:  // disabled: the unit's own rate
            r = v != IntOf(kPidActSampleRate, 0) ? PR_NO_EFFECT_VALUE : PR_DONE;
            break;
        // Any other source mode keeps the no-effect verdict.
        default: break;
        }
        return MadiPortCheck(r, c, index, value);
    }
    case kPidOptionMode: {
        if (saba)
            break;
        // For example, c = 3 reads fast-link channel 2, while channels 0 and 1 both read channel
        // 0.
        const uint32_t fc = c > 1 ? c - 1 : 0;
        if (!Exists(kPidFastLinkMode, fc))
            break;
        const int fast = IntOf(kPidFastLinkMode, fc);
        if ((v == 2 && fast == 0) || (v == 3 && fast == 1))
            return PR_NO_EFFECT_VALUE;
        break;
    }
    case kPidPhdEmulationMode: {
        // Odd channels of a DigiLink pair in mode 0 have no effect. On LyraSt the entry never has
        // effect, whatever r holds.
        const PARAM_RESULT r = IntOf(kPidDigiLinkMode, c >> 1) == 0 && (c & 1) ? PR_NO_EFFECT_PARAM : PR_DONE;
        if (lyraSt)
            return PR_NO_EFFECT_PARAM;
        if (r != PR_DONE)
            return r;
        break;
    }
    case kPidDanteSrControl: {
        const int policy = IntOf(kPidDdmPolicy, c);
        // A unit is managed when locked, or when enrolled with value 3 under policy 1 or 2.
        // Managed units accept only 2, and unmanaged ones accept anything but 2.
        const bool managed = ValueOf(kPidDanteLock, c) > 0.5f ||
                             (IntOf(kPidDdmEnrollment, c) == 3 && (policy == 1 || policy == 2));
        if (managed ? v != 2 : v == 2)
            return PR_NO_EFFECT_VALUE;
        break;
    }
    case kPidSystemDelay:
        if (v == 1 || v == 2)
            return PR_BAD_ENUM;
        if (v < IntOf(kPidMinSystemDelay, 0))
            return PR_NO_EFFECT_VALUE;
        break;
    case kPidAe6Valid: return CheckAE6(index, value);
    case kPidRouteSources:
    case kPidRouteDestinations: return CheckRouteSel(id, index, value);
    case kPidCrossPoint:
    case kPidRouteSrcType:
    case kPidRouteDestType: return CheckRouteChan(id, c, index, value);
    default:
        // The linked-interface ids need option mode 3 on the same channel. Ids in the gain to
        // sum-phase span whose low three bits are zero need the gain-sum feature set to 1.
        if (id >= kPidBrantLinkSn && id <= kPidBrantLinkIfLabel) {
            if (IntOf(kPidOptionMode, c) != 3)
                return PR_NO_EFFECT_PARAM;
        } else if (id >= kPidInputGain && id <= kPidSumInpPhase && (id & 7) == 0) {
            if (IntOf(kPidGainSumFeature, 0) != 1)
                return PR_NO_EFFECT_PARAM;
        }
        break;
    }
    return RangeCheck(index, value);
}

PARAM_RESULT CKALOAdaptCore::CheckAE6(uint32_t index, float value)
{
    // value is a routing-matrix input channel from 0.
    const int v = Rounded(value);
    // The source type entry for that channel must exist and pass its own capability checks before
    // its type is read.
    if (v < 0 || !Exists(kPidRouteSrcType, static_cast<uint32_t>(v)))
        return PR_NOT_FOUND;
    const uint32_t src = IndexOf(kPidRouteSrcType, static_cast<uint32_t>(v));
    const PARAM_RESULT r = CheckCaps(src, 0.0f, 0);
    if (r != PR_DONE)
        return r;
    if (v > 2047)
        return PR_BAD_ENUM;
    const int t = Whole(Value(src));
    // Type 53 is accepted only on channel 1936.
    if (v != 1936 && t == 53)  // generators only on their own channel
        return PR_BAD_ENUM;
    if (v > 1023)
        return RangeCheck(index, value);
    if (t == 0)
        return PR_BAD_ENUM;
    // u is the 128-channel block. For example, t = 3 and v = 130 give u = 1 and read AES enable
    // channel ((65 & 63) + 8) = 9. A non-zero converter entry means the value has no effect.
    const uint32_t u = static_cast<uint32_t>(v) >> 7;
    const uint32_t uv = static_cast<uint32_t>(v);
    float converter = 0.0f;
    if (t == 3)
        converter = ValueOf(kPidAesRxSrcEna, ((uv >> 1) & 63) + 8 * u);
    else if (t == 2)
        converter = ValueOf(kPidSdiRxSrcEna, ((uv >> 2) & 31) + 8 * u);
    else if (t >= 27 && t <= 42)
        converter = ValueOf(kPidMadiRxSrc, ((uv >> 6) & 1) + 2 * u + 3);
    else if (t >= 44 && t <= 51)
        converter = ValueOf(kPidDanteSrcEnable, u + 1);
    else
        return RangeCheck(index, value);
    if (Whole(converter) != 0)
        return PR_NO_EFFECT_VALUE;
    return RangeCheck(index, value);
}

PARAM_RESULT CKALOAdaptCore::CheckRouteSel(uint32_t id, uint32_t index, float value) const
{
    // value indexes the route names: 7 and odd 9..23 are the second ports of DigiLink pairs,
    // 24 MADI coax, 25/26 the option modules, 27..42 the MADI ports of option cards.
    const int v = Rounded(value);
    // v = 9 maps to DigiLink channel 1 and v = 23 to channel 8, while 7 maps to channel 0.
    if (v == 7 || (v >= 9 && v <= 23 && (v & 1))) {
        const uint32_t ch = v == 7 ? 0 : static_cast<uint32_t>(((v - 8) >> 1) + 1);
        if (IntOf(kPidDigiLinkMode, ch) == 0)
            return PR_NO_EFFECT_VALUE;
        return RangeCheck(index, value);
    }
    if (v == 26) {
        if (ValueOf(kPidRedundancy, 0) > 0.5f)
            return PR_NO_EFFECT_VALUE;
        if (IntOf(kPidOptionMode, 1) == 0)
            return PR_NO_EFFECT_VALUE;
    }
    if (v == 25 && IntOf(kPidOptionMode, 0) == 0)
        return PR_NO_EFFECT_VALUE;
    // For example, v = 30 gives k = 1 as the second port. It is refused while redundancy channel 2
    // is on, or when option mode 3 is 0 or 2.
    if (v >= 27 && v <= 42) {
        const uint32_t k = static_cast<uint32_t>(v - 27) >> 1;
        const bool second = ((v - 27) & 1) != 0;
        if (second && ValueOf(kPidRedundancy, k + 1) > 0.5f)
            return PR_NO_EFFECT_VALUE;
        const int mode = IntOf(kPidOptionMode, k + 2);
        if (mode == 0 || (mode == 2 && second))
            return PR_NO_EFFECT_VALUE;
    }
    // Only destinations are restricted here, at actual rate value 7 with firmware below
    // kFwDsd128Madi.
    if (id == kPidRouteDestinations && IntOf(kPidActSampleRate, 0) == 7 && m_nFwVersion < kFwDsd128Madi) {
        if ((v == 25 || v == 26) && IntOf(kPidOptionMode, static_cast<uint32_t>(v - 25)) == 1)
            return PR_NO_EFFECT_VALUE;
        if (v == 24)
            return PR_NO_EFFECT_VALUE;
    }
    return RangeCheck(index, value);
}
