// Which routing-matrix channels exist right now: the cards in the slots, interface modes,
// redundancy, Dante and PCIe channel counts, ADAT modes and the sample rate decide. A channel
// that does not exist gives 3 for every value (2 where redundancy took its port over).
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"

namespace {

constexpr uint32_t kFwDanteCounts = 2020001;  // the main Dante interface reports its counts
// From this firmware on, non-SABA units honour MADI DSD mode, and MADI channels exist at rate 7.
constexpr uint32_t kFwDsdMadi = 1050003;

// A block of matrix channels, first and last channel from 0.
struct BLOCK {
    uint32_t first;
    uint32_t last;
    bool Has(uint32_t c) const { return c >= first && c <= last; }
};

// One table serves both directions. The input rules never look at madiCoax, block2 or block3.
struct LAYOUT {
    BLOCK digiLinkMain;
    BLOCK madiCoax;
    BLOCK module1;
    BLOCK module2;
    BLOCK danteMain;
    BLOCK pcie;  // empty when last < first
    BLOCK adat;
    BLOCK block2;
    BLOCK block3;
};

// Since first is above last, Has is false for every channel, so the tests for these blocks fall
// through.
constexpr BLOCK kNone = {1, 0};

constexpr LAYOUT kSabaLayout = {
    {1856, 1919}, {1536, 1599}, {1600, 1727}, {1728, 1855}, {1280, 1535},
    {1024, 1279}, {1920, 1935}, {2048, 2175}, {3072, 4095},
};
constexpr LAYOUT kOtherLayout = {
    {528, 591}, {592, 655}, {656, 783}, {784, 911}, {912, 975}, kNone, kNone, kNone, kNone,
};

enum RATE_BLOCK {
    RB_BLOCK2,
    RB_BLOCK3,
    RB_BRANTLINK,
    RB_MADI,
    RB_OTHER
};

constexpr PARAM_RESULT kGone = PR_NO_EFFECT_PARAM;

// Channels of a BrantLink module at the rate of its input.
PARAM_RESULT BrantLinkInput(int rate, uint32_t off)
{
    if ((rate == 2 || rate == 3) && off >= 64)
        return kGone;
    if (rate >= 4 && rate <= 6 && off >= 32)
        return kGone;
    if (rate >= 7 && rate <= 9 && off >= 16)
        return kGone;
    return PR_DONE;
}

}  // namespace

// The LyraSt check decides alone for that model. Source types use the input rules, and every other
// matrix id uses the output rules. Only a channel that exists now reaches RangeCheck.
PARAM_RESULT CKALOAdaptCore::CheckRouteChan(uint32_t id, uint32_t channel, uint32_t index, float value) const
{
    PARAM_RESULT r;
    if (LyraSt())
        r = RouteChanLyraSt(channel);
    else if (id == kPidRouteSrcType)
        r = RouteChanInput(channel);
    else
        r = RouteChanOutput(channel);
    return r != PR_DONE ? r : RangeCheck(index, value);
}

PARAM_RESULT CKALOAdaptCore::RouteChanLyraSt(uint32_t c) const
{
    // PCIe channels 512..575 exist up to the PCIe channel count; with a count of 8, channel 520 is
    // gone.
    if (c >= 512 && c <= 575) {
        if (static_cast<int>(c - 512) >= IntOf(kPidPcieChanCount, 0))
            return kGone;
    } else if (c >= 128 && c <= 191) {
        // Channels 128..191 keep their first 16 always, and the rest only while DigiLink mode
        // instance 0 is non-zero.
        if (c - 128 >= 16 && IntOf(kPidDigiLinkMode, 0) == 0)
            return kGone;
    }
    return PR_DONE;
}

// The card type is read from the destination type at c, for inputs too. In the non-SABA second run
// the offset starts at 64, so channel 1090 gives 2 + 64 = 66. A channel outside both runs, or one
// without a type entry, returns false, and the callers then treat it as existing.
bool CKALOAdaptCore::CardSlotOf(uint32_t c, bool saba, int& type, uint32_t& offset) const
{
    // Slots fill the first half of the channel range; outside the SABA group a second run of
    // slots starts at 1024 and continues the block offsets at 64.
    const bool firstHalf = saba ? c < 1024 : c < 512;
    const bool secondHalf = !saba && c >= 1024 && c < 1536;
    if (!firstHalf && !secondHalf)
        return false;
    bool found = false;
    type = IntOf(kPidRouteDestType, c, &found);
    if (!found)
        return false;
    const uint32_t blockSize = saba ? 128 : 64;
    offset = c % blockSize + (secondHalf ? 64 : 0);
    return true;
}

PARAM_RESULT CKALOAdaptCore::RouteChanInput(uint32_t c) const
{
    const bool saba = SabaGroup();
    const LAYOUT& lay = saba ? kSabaLayout : kOtherLayout;
    const int rate = IntOf(kPidActSampleRate, 0);

    if (lay.digiLinkMain.Has(c)) {
        if (c - lay.digiLinkMain.first >= 16 && IntOf(kPidDigiLinkMode, 0) == 0)
            return kGone;
        return PR_DONE;
    }
    for (uint32_t module = 0; module < 2; ++module) {
        const BLOCK& blk = module == 0 ? lay.module1 : lay.module2;
        if (!blk.Has(c))
            continue;
        // While redundancy instance 0 is on, the second module's channels give 2 instead of 3.
        if (module == 1 && ValueOf(kPidRedundancy, 0) > 0.5f)
            return PR_NO_EFFECT_VALUE;
        const uint32_t off = c - blk.first;
        switch (IntOf(kPidOptionMode, module)) {
        case 1:  // MADI
            return off >= 64 ? kGone : PR_DONE;
        case 3:  // BrantLink
            // The BrantLink input rate is read from input-sample-rate instance 3 or 4 with SABA,
            // and from 11 or 12 otherwise.
            return BrantLinkInput(IntOf(kPidInputSampleRate, saba ? 3 + module : 11 + module), off);
        default: return PR_DONE;
        }
    }
    if (lay.danteMain.Has(c)) {
        const uint32_t off = c - lay.danteMain.first;
        if (saba || m_nFwVersion >= kFwDanteCounts)
            return static_cast<int>(off) >= IntOf(kPidDanteRxChannels, 0) ? kGone : PR_DONE;
        // Without reported counts, the rate limits the main Dante receive side: 32 channels at
        // rates 2-3 and 16 at rates 4-5.
        if ((rate == 2 || rate == 3) && off >= 32)
            return kGone;
        if ((rate == 4 || rate == 5) && off >= 16)
            return kGone;
        return PR_DONE;
    }
    if (lay.pcie.Has(c))
        return static_cast<int>(c - lay.pcie.first) >= IntOf(kPidPcieChanCount, 0) ? kGone : PR_DONE;
    if (lay.adat.Has(c)) {
        // S/PDIF carries audio on the first two channels of each eight-channel port only.
        if (IntOf(kPidAdatInStat, (c - lay.adat.first) >> 3) == 1 && (c & 6) != 0)
            return kGone;
        return PR_DONE;
    }
    // Option card slots.
    int t = 0;
    uint32_t off = 0;
    if (!CardSlotOf(c, saba, t, off))
        return PR_DONE;
    const uint32_t blockSize = saba ? 128 : 64;
    // Types 44..51 read the receive count of Dante instance t - 43, so type 44 uses instance 1.
    if (t >= 44 && t <= 51)
        return static_cast<int>(off) >= IntOf(kPidDanteRxChannels, static_cast<uint32_t>(t - 43)) ? kGone
                                                                                                  : PR_DONE;
    if (t >= 8 && t <= 23) {
        // Types 8..23 share a DigiLink mode instance in pairs: types 8 and 9 use instance 1, and
        // types 22 and 23 use instance 8. The 16-channel cut is measured from the slot start.
        if (c % blockSize >= 16 && IntOf(kPidDigiLinkMode, static_cast<uint32_t>(((t - 8) >> 1) + 1)) == 0)
            return kGone;
    }
    return PR_DONE;
}

namespace {

struct RATE_CTX {
    int rate;
    bool saba;
    uint32_t fw;
};

// off is the channel's position in its block. ext lets a MADI block use its full width. For
// example, at rate 4 a MADI block keeps offsets 0..13 without ext and 0..15 with it.
PARAM_RESULT RateRule(const RATE_CTX& x, RATE_BLOCK block, uint32_t off, bool ext, bool dsd)
{
    const auto over = [](bool gone) { return gone ? kGone : PR_DONE; };
    switch (x.rate) {
    case 0:
    // At rates 0-1 only MADI is limited, to 56 channels without ext; the full 64-channel cut is up
    // to the caller.
    case 1: return block == RB_MADI ? over(off >= 56 && !ext) : PR_DONE;
    case 2:
    case 3:
        switch (block) {
        case RB_BLOCK2:
        case RB_BRANTLINK: return over(off > 63);
        case RB_BLOCK3: return PR_DONE;
        case RB_MADI: return over((off >= 28 && !ext) || off > 31);
        default: return over(off > 31);
        }
    case 4:
    case 5:
        switch (block) {
        case RB_BLOCK2:
        case RB_BRANTLINK: return over(off > 31);
        case RB_BLOCK3: return over(off > 511);
        case RB_MADI: return over((off >= 14 && !ext) || off > 15);
        default: return over(off > 15);
        }
    case 6:  // DSD 64 fs
        switch (block) {
        case RB_BLOCK2:
        case RB_BLOCK3: return kGone;
        case RB_BRANTLINK: return over(off > 31);
        // At rate 6, MADI keeps 16 channels in DSD mode (14 without ext), and 24 otherwise.
        case RB_MADI: return dsd ? over((off >= 14 && !ext) || off > 15) : over(off > 23);
        default: return over(off > 15);
        }
    case 7:  // DSD 128 fs
        switch (block) {
        case RB_BLOCK2:
        case RB_BLOCK3: return kGone;
        case RB_BRANTLINK: return over(off > 15);
        case RB_MADI:
            // Below kFwDsdMadi, a non-SABA unit has no MADI channels at rate 7.
            if (!x.saba && x.fw < kFwDsdMadi)
                return kGone;
            return over((off >= 7 && !ext) || off > 7);
        // At rates 7 to 9, blocks of type RB_OTHER keep every channel.
        default: return PR_DONE;
        }
    case 8:
    case 9:
        switch (block) {
        case RB_BLOCK2:
        case RB_BRANTLINK: return over(off > 15);
        case RB_BLOCK3: return over(off > 255);
        case RB_MADI: return over((off >= 7 && !ext) || off > 7);
        default: return PR_DONE;
        }
    default: return PR_DONE;
    }
}

}  // namespace

PARAM_RESULT CKALOAdaptCore::RouteChanOutput(uint32_t c) const
{
    const bool saba = SabaGroup();
    const LAYOUT& lay = saba ? kSabaLayout : kOtherLayout;
    const RATE_CTX x = {IntOf(kPidActSampleRate, 0), saba, m_nFwVersion};
    // A MADI block: a known port p (-1 for none) brings its frame usage and DSD mode.
    const auto madi = [&](int p, uint32_t off) {
        bool ext = true;
        bool dsd = false;
        if (p >= 0) {
            const uint32_t port = static_cast<uint32_t>(p);
            ext = IntOf(kPidMadiFrameUsage, port) != 0;
            dsd = (saba || m_nFwVersion >= kFwDsdMadi) && (IntOf(kPidMadiDsdMode, port) == 1 || port >= 3);
        }
        return RateRule(x, RB_MADI, off, ext, dsd);
    };

    if (lay.digiLinkMain.Has(c)) {
        if (c - lay.digiLinkMain.first >= 16 && IntOf(kPidDigiLinkMode, 0) == 0)
            return kGone;
        return PR_DONE;
    }
    // The coax block is MADI port 0.
    if (lay.madiCoax.Has(c))
        return madi(0, c - lay.madiCoax.first);
    for (uint32_t module = 0; module < 2; ++module) {
        const BLOCK& blk = module == 0 ? lay.module1 : lay.module2;
        if (!blk.Has(c))
            continue;
        if (module == 1 && ValueOf(kPidRedundancy, 0) > 0.5f)
            return PR_NO_EFFECT_VALUE;
        const uint32_t off = c - blk.first;
        switch (IntOf(kPidOptionMode, module)) {
        // Module 0 maps to MADI port 1 and module 1 to port 2. Channels from 64 on are gone in
        // MADI mode.
        case 1: return off >= 64 ? kGone : madi(static_cast<int>(module) + 1, off);
        case 2:  // ZEL Hotlink carries every channel at every rate
            return PR_DONE;
        case 3: return RateRule(x, RB_BRANTLINK, off, true, false);
        case 0: return madi(-1, off);
        default: return PR_DONE;
        }
    }
    if (lay.danteMain.Has(c)) {
        const uint32_t off = c - lay.danteMain.first;
        if (saba || m_nFwVersion >= kFwDanteCounts)
            return static_cast<int>(off) >= IntOf(kPidDanteTxChannels, 0) ? kGone : PR_DONE;
        // Without reported counts, the main Dante send side follows the generic rate column.
        return RateRule(x, RB_OTHER, off, true, false);
    }
    if (lay.pcie.Has(c))
        return static_cast<int>(c - lay.pcie.first) >= IntOf(kPidPcieChanCount, 0) ? kGone : PR_DONE;
    if (lay.adat.Has(c)) {
        if (IntOf(kPidAdatOutMode, (c - lay.adat.first) >> 3) == 1 && (c & 6) != 0)
            return kGone;
        return PR_DONE;
    }
    // Only the SABA layout has these blocks; for other models the tests fail and the channel goes
    // on to the card slots.
    if (lay.block2.Has(c))
        return RateRule(x, RB_BLOCK2, c - lay.block2.first, true, false);
    if (lay.block3.Has(c))
        return RateRule(x, RB_BLOCK3, c - lay.block3.first, true, false);

    // Option card slots.
    int t = 0;
    uint32_t cardOff = 0;
    if (!CardSlotOf(c, saba, t, cardOff))
        return PR_DONE;
    const uint32_t blockSize = saba ? 128 : 64;
    // Types 27..42 are the ones OptionCaps stamps on a card's second port. With SABA, card k owns
    // 128 channels and the upper 64 are its second port. Otherwise the run from 1024 holds the
    // second ports. MADI port 2k + 3 (+1 for the second port) supplies frame usage and DSD.
    if (t >= 27 && t <= 42) {
        uint32_t k;
        uint32_t off;
        bool second;
        if (saba) {
            k = c / 128;
            off = c % 128;
            second = off >= 64;
            if (second)
                off -= 64;
        } else {
            second = c >= 1024;  // on a slot of the second run
            k = second ? (c - 1024) / 64 : c / 64;
            off = c % 64;
        }
        const int mode = IntOf(kPidOptionMode, k + 2);
        // A card's second MADI port gives 2 while that card's redundancy (instance k + 1) is on.
        if (second && mode == 1 && ValueOf(kPidRedundancy, k + 1) > 0.5f)
            return PR_NO_EFFECT_VALUE;
        if (mode == 1)
            return madi(static_cast<int>(2 * k + 3 + (second ? 1 : 0)), off);
        if (mode == 2)
            return PR_DONE;
        return madi(-1, off);
    }
    if (t >= 44 && t <= 51)
        return static_cast<int>(cardOff) >= IntOf(kPidDanteTxChannels, static_cast<uint32_t>(t - 43))
                   ? kGone
                   : PR_DONE;
    // Type 55 follows the RB_BLOCK2 rate column.
    if (t == 55)
        return RateRule(x, RB_BLOCK2, cardOff, true, false);
    if (t >= 8 && t <= 23) {
        if (c % blockSize >= 16 && IntOf(kPidDigiLinkMode, static_cast<uint32_t>(((t - 8) >> 1) + 1)) == 0)
            return kGone;
    }
    return PR_DONE;
}
