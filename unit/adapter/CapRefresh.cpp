// Follow-ups of a changed value: which entries the listeners must read again because their
// capabilities or labels moved (reason 2), the per-unit labels that name option interfaces and
// ADAT ports, the route types of option cards, and the cross points that enabled routing
// presets reserve (block id 256, reason 3).
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>
#include <vector>

#include "shared/vocab/VlKaloLabels.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/KALOAdaptCore.h"

using KaloRules::Whole;

namespace {

constexpr uint32_t kPresetBlock = 256;  // block id of a cross point an enabled preset drives
constexpr uint32_t kRefreshPresetSlots = 256;
constexpr uint32_t kMadiPorts = 19;
constexpr uint32_t kPhdPorts = 18;
constexpr uint32_t kGroupFMinFw = 1000700;  // above it the SABA group has the "AE6 Valid" rules

enum : int {
    OPT_DISABLED = 0,
    OPT_MADI = 1,
    OPT_HOTLINK = 2,
    OPT_BRANTLINK = 3
};

template <size_t N>
const std::wstring* LabelOf(const std::wstring (&labels)[N], int i)
{
    return i >= 0 && static_cast<size_t>(i) < N ? &labels[i] : nullptr;
}

std::wstring Numbered(const wchar_t* format, unsigned n)
{
    wchar_t buffer[32];
    std::swprintf(buffer, std::size(buffer), format, n);
    return buffer;
}

}  // namespace

bool CKALOAdaptCore::GroupF() const
{
    return SabaGroup() && m_nFwVersion > kGroupFMinFw;
}

// Returns 0 for an unknown index and for text entries; any other entry reports its stored value
// after GetModParam has had the chance to rewrite it.
float CKALOAdaptCore::ShownValue(uint32_t index)
{
    if (EntryGroup(index) == nullptr || EntryGroup(index)->def.kind == PARAM_KIND_TEXT)
        return 0.0f;
    float value = Value(index);
    GetModParam(index, &value, nullptr);
    return value;
}

// With ifPresent set, an entry that exists but is not present is skipped. Without it, any existing
// entry is announced. In both cases the listener gets the shown value.
void CKALOAdaptCore::NotifyCaps(uint32_t id, uint32_t channel, bool ifPresent)
{
    if (!Exists(id, channel))
        return;
    const uint32_t index = IndexOf(id, channel);
    if (!ifPresent || IsPresent(index))
        Notify(PCR_CAPS, index, ShownValue(index));
}

// Sends the caller's value instead of the shown one. Callers pass 0 where only the capabilities
// matter, or the value from before the change.
void CKALOAdaptCore::NotifyCapsWith(uint32_t id, uint32_t channel, float value)
{
    if (Exists(id, channel))
        Notify(PCR_CAPS, IndexOf(id, channel), value);
}

void CKALOAdaptCore::NotifyAe6(bool ifPresent)
{
    if (GroupF())
        NotifyCaps(kPidAe6Valid, 0, ifPresent);
}

// The label belongs to instance 0 of the id, and item picks one of its labels. Callers ignore the
// result, so a failed write only leaves the old text standing.
bool CKALOAdaptCore::SetUnitLabel(uint32_t id, uint32_t item, const std::wstring& text)
{
    // Every writer goes through here: an item the copy does not have is left alone.
    if (!Exists(id, 0))
        return false;
    std::wstring* label = OwnLabel(IndexOf(id, 0), item);
    if (label == nullptr)
        return false;
    try {
        *label = text;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Runs after the value at index changed, with previous as the old value. It only announces entries
// whose capabilities or labels depend on that value, and returns PR_BAD_INDEX only when the layout
// is not built or the index is past it.
PARAM_RESULT CKALOAdaptCore::GenCapsCb(uint32_t index, float previous)
{
    if (!IsBuilt() || index >= Layout()->Count())
        return PR_BAD_INDEX;
    const float n = Value(index);
    // An unchanged value, or no listener to tell, ends the work early.
    if (n == previous || m_pParCallback == nullptr)
        return PR_DONE;
    const uint32_t id = EntryId(index);
    const uint32_t c = EntryChannel(index);
    switch (id) {
    case kPidAdSource:
    case kPidAdInput:
        // A source or input change touches only the same channel's gain, clip level, phantom and
        // group entries.
        for (uint32_t target : {kPidMicGain, kPidLineClipLevel, kPidInstGain, kPidPhantomPower, kPidAdGroup})
            NotifyCaps(target, c, true);
        break;
    // Board instance c covers the eight channels 8c..8c+7; for example, board 2 re-announces
    // channels 16 to 23.
    case kPidAdBoardType:
        for (uint32_t i = 0; i < 8; ++i)
            for (uint32_t target : {kPidAdSource, kPidAdInput, kPidMicGain, kPidPhantomPower})
                NotifyCaps(target, 8 * c + i, true);
        break;
    case kPidSdiRxSrcEna:
    case kPidMadiRxSrc:
    case kPidAesRxSrcEna:
    case kPidDanteSrcEnable: NotifyAe6(true); break;
    case kPidSampleRate: SampleRateCaps(index, n, previous); break;
    // The sample-rate entry itself is announced before the MADI and routing follow-ups.
    case kPidActSampleRate:
        NotifyCaps(kPidSampleRate, 0);
        SampleRateCaps(index, n, previous);
        break;
    case kPidSampleRateAdapt: NotifyCaps(kPidSampleRate, 0); break;
    case kPidMadiFrameUsage:
    case kPidMadiDsdMode:
        NotifyCapsWith(kPidRouteDestinations, 0, 0.0f);
        NotifyCapsWith(kPidRouteDestType, 0, 0.0f);
        if (id == kPidMadiDsdMode) {
            NotifyCaps(kPidMadiFrameRate, c);
            NotifyCaps(kPidMadiFrameUsage, c);
        }
        break;
    case kPidMadiTxSrc: NotifyCaps(kPidMadiTxSrcRate, c); break;
    case kPidOptionMode:
    case kPidRedundancy: OptionCaps(id == kPidRedundancy, c, n); break;
    case kPidMadiInputRate:
        // A MADI input rate on instance c drives the transmit source rate of port c + 3 (instance
        // 0 drives port 3), but only while that port's transmit source is 1. The listener gets the
        // old rate.
        if (IntOf(kPidMadiTxSrc, c + 3) == 1 && IsPresentEntry(kPidMadiTxSrcRate, c + 3))
            NotifyCapsWith(kPidMadiTxSrcRate, c + 3, previous);
        break;
    case kPidFastLinkMode:
        NotifyCaps(kPidOptionMode, 0, true);
        NotifyCaps(kPidOptionMode, 1, true);
        break;
    case kPidDigiLinkMode: DigiLinkCaps(n); break;
    case kPidDanteLock:
    case kPidDdmEnrollment:
    case kPidDdmPolicy: NotifyCaps(kPidDanteSrControl, c); break;
    case kPidMinSystemDelay: NotifyCaps(kPidSystemDelay, 0); break;
    case kPidInputSampleRate:
        NotifyCaps(kPidRouteSrcType, 0);
        NotifyAe6(true);
        break;
    case kPidDanteChanCount:
    case kPidPcieChanCount:
        NotifyCaps(kPidRouteDestType, 0);
        NotifyCaps(kPidRouteSrcType, 0);
        NotifyAe6(true);
        break;
    case kPidDanteRxChannels:
        NotifyCaps(kPidRouteSrcType, 0);
        NotifyAe6(false);
        break;
    case kPidDanteTxChannels: NotifyCaps(kPidRouteDestType, 0); break;
    case kPidAdatOutMode:
    case kPidAdatInStat: AdatCaps(id == kPidAdatInStat, c, n); break;
    // A preset switched on or off reserves or releases every output it drives.
    case kPidPresetEnable: ReservePreset(c, n); break;
    case kPidPresetOutChan: ReserveOutput(c, n, previous); break;
    default: break;
    }
    return PR_DONE;
}

// When the rate moves, each MADI port's frame rate and usage may change. After that, the routing
// type and destination lists are announced, and finally the changed entry itself once more.
void CKALOAdaptCore::SampleRateCaps(uint32_t index, float n, float previous)
{
    for (uint32_t q = 0; q < kMadiPorts; ++q) {
        NotifyCaps(kPidMadiFrameRate, q, true);
        NotifyCaps(kPidMadiFrameUsage, q, true);
        // Ports 0 to 2 have no transmit source rows, so only the card ports from 3 on are checked.
        if (q >= 3 && IntOf(kPidMadiTxSrc, q) == 0 && IsPresentEntry(kPidMadiTxSrcRate, q))
            NotifyCapsWith(kPidMadiTxSrcRate, q, previous);
    }
    NotifyCaps(kPidRouteDestType, 0);
    NotifyCapsWith(kPidRouteDestinations, 0, 0.0f);
    if (Exists(kPidSampleRateAdapt, 0)) {
        const uint32_t adapt = IndexOf(kPidSampleRateAdapt, 0);
        // The changed entry is announced again with its new value only while the rate-adapt entry
        // passes CheckCaps and shows a non-zero value.
        if (CheckCaps(adapt, 0.0f, 0) == PR_DONE && ShownValue(adapt) != 0.0f)
            Notify(PCR_CAPS, index, n);
    }
}

// The interface o numbers the two modules 0 and 1 and the cards from 2 on. A redundancy instance c
// maps to o = 0 for c = 0 and to o = c + 1 otherwise, so redundancy 1 is card o = 2. Both modules
// share redundancy instance 0.
void CKALOAdaptCore::OptionCaps(bool redundancyChange, uint32_t c, float n)
{
    const bool saba = SabaGroup();
    uint32_t o = c;
    int m = Whole(n);
    float red = 0.0f;
    if (redundancyChange) {
        o = c == 0 ? 0 : c + 1;
        bool found = false;
        const int mode = IntOf(kPidOptionMode, o, &found);
        // On a redundancy change, the mode comes from the option-mode entry, and n is used only
        // when that entry is missing.
        m = found ? mode : Whole(n);
        red = n;
    } else {
        red = ValueOf(kPidRedundancy, o < 2 ? 0 : o - 1);
    }
    const bool module = o < 2;

    // 1. The MADI ports of the interface.
    std::vector<uint32_t> ports;
    // The ports are: redundancy c = 0 gives port 2, and c >= 1 gives 2c + 2. A module gives port o
    // + 1, and a card gives 2o - 1 and 2o, so card o = 2 gives ports 3 and 4.
    if (redundancyChange)
        ports = {c == 0 ? 2u : 2 * c + 2};
    else if (module)
        ports = {o + 1};
    else
        ports = {2 * o - 1, 2 * o};
    for (uint32_t q : ports)
        for (uint32_t target :
             {kPidMadiFrameRate, kPidMadiFrameUsage, kPidMadiRxMode, kPidMadiChannelStatus, kPidMadiDsdMode})
            NotifyCaps(target, q);

    // 2. The interface's name among the routing sources and destinations.
    const unsigned number = !redundancyChange && module ? o + 1 : 1;
    // Any mode other than BrantLink or Hotlink, disabled included, is named "Madi". For example, a
    // Hotlink card at o = 3 becomes "Hotlink card 2".
    std::wstring name = m == OPT_BRANTLINK ? L"BrantLink" : m == OPT_HOTLINK ? L"Hotlink" : L"Madi";
    name += module ? std::wstring(L" module") : Numbered(L" card %u", o - 1);
    // The " - n" suffix only appears without redundancy, and for a card only in MADI mode. Module
    // o = 1 thus reads "Madi module - 2".
    if (red < 0.5f && (module || m == OPT_MADI))
        name += Numbered(L" - %u", number);
    // The label item for card o is 2o + 23 (27 for o = 2), and for module o it is o + 25. A
    // redundancy change on module 0 uses 25.
    const uint32_t item = !module ? 2 * o + 23 : redundancyChange ? 25 : o + 25;
    for (uint32_t target : {kPidRouteSources, kPidRouteDestinations}) {
        SetUnitLabel(target, item, name);
        NotifyCapsWith(target, 0, 0.0f);
    }

    // 3. The trigger ports of the option modules.
    if (GroupF() && module) {
        std::wstring trigger = m == OPT_BRANTLINK ? L"BrantLink module" : L"Madi module";
        if (red < 0.5f)
            trigger += Numbered(L" - %u", number);
        SetUnitLabel(kPidTriggerPort, redundancyChange ? 3 : o + 3, trigger);
        NotifyCapsWith(kPidTriggerPort, 0, 0.0f);
    }

    // 4. A card's second port carries the type of its second MADI port, or of the single link.
    if (!redundancyChange && !module) {
        // Card k = o - 2 stamps a route type on its 64 second-port channels. With SABA these are
        // the upper half of its 128-channel slot; otherwise they are its slot in the run from
        // 1024. For example, SABA k = 1 writes channels 192..255 with type 30, or 29 for Hotlink.
        // The output rules read these types back (27..42).
        const uint32_t k = o - 2;
        const uint32_t base = saba ? 128 * k + 64 : 1024 + 64 * k;
        const float type = static_cast<float>(2 * k + 28 - (m == OPT_HOTLINK ? 1 : 0));
        for (uint32_t ch = base; ch < base + 64; ++ch)
            for (uint32_t target : {kPidRouteDestType, kPidRouteSrcType})
                if (Exists(target, ch))
                    SetValue(IndexOf(target, ch), type);
    }

    // 5.
    NotifyCaps(kPidRouteDestType, 0);
    // The source and destination type lists are announced after the card types above are written,
    // so listeners read the new types.
    NotifyCaps(kPidRouteSrcType, 0);
    NotifyAe6(true);

    // 6. The option modules as sync sources.
    if ((!redundancyChange && module) || (redundancyChange && c == 0)) {
        const uint32_t at = o + (saba ? 6 : 15);
        // A disabled mode falls back to the sync table's own name at the item's position. A name
        // outside its table leaves the label unchanged, but the entries are still announced.
        const std::wstring* label = m == OPT_MADI      ? LabelOf(pwcKaloRouteOptMadi, static_cast<int>(o))
                                    : m == OPT_HOTLINK ? LabelOf(pwcKaloRouteOptHl, static_cast<int>(o))
                                    : m == OPT_BRANTLINK
                                        ? LabelOf(pwcKaloRouteOptDl, static_cast<int>(o))
                                        : (saba ? LabelOf(pwcVolHubSync, static_cast<int>(at))
                                                : LabelOf(pwcKaloSync, static_cast<int>(at)));
        for (uint32_t target : {kPidSyncInput, kPidSampleRateAdapt}) {
            if (label != nullptr)
                SetUnitLabel(target, at, *label);
            NotifyCaps(target, 0);
        }
    }
}

void CKALOAdaptCore::DigiLinkCaps(float n)
{
    // The walk stops at the first missing emulation instance, and at the latest after 18.
    for (uint32_t q = 0; q < kPhdPorts && Exists(kPidPhdEmulationMode, q); ++q) {
        const uint32_t phd = IndexOf(kPidPhdEmulationMode, q);
        const int v = Whole(Value(phd));
        // A mode outside the table (never stored on receive) leaves the labels alone.
        const std::wstring* mode = LabelOf(pwcPHDEmuMode, v);
        if (mode != nullptr) {
            // The label item is the stored mode value itself. While DigiLink mode n is non-zero,
            // mode 0 is shown with a "2x" prefix.
            std::wstring* label = OwnLabel(phd, static_cast<uint32_t>(v));
            if (label != nullptr) {
                try {
                    *label = n != 0.0f && v == 0 ? L"2x" + *mode : *mode;
                } catch (const std::bad_alloc&) {}
            }
        }
        Notify(PCR_CAPS, phd, Value(phd));
    }
    NotifyCapsWith(kPidRouteSources, 0, 0.0f);
    NotifyCapsWith(kPidRouteDestinations, 0, 0.0f);
    NotifyCaps(kPidRouteDestType, 0);
    NotifyCaps(kPidRouteSrcType, 0);
    NotifyAe6(true);
}

// Only modes below 2 that are in the table get a new label text, for example the mode name
// followed by " 2" for c = 1. Other values still trigger every notification.
void CKALOAdaptCore::AdatCaps(bool input, uint32_t c, float n)
{
    const int mode = Whole(n);
    const std::wstring* modeName = n < 2.0f ? LabelOf(pwcAdatMode, mode) : nullptr;
    std::wstring text;
    if (modeName != nullptr)
        text = *modeName + Numbered(L" %u", c + 1);
    const uint32_t route = input ? kPidRouteSources : kPidRouteDestinations;
    if (modeName != nullptr)
        SetUnitLabel(route, c + 4, text);
    NotifyCapsWith(route, 0, 0.0f);
    // An output mode change only affects the destination list and types. An input mode change also
    // reaches trigger ports, source types and the sync lists.
    if (!input) {
        NotifyCaps(kPidRouteDestType, 0);
        return;
    }
    if (GroupF()) {
        if (modeName != nullptr)
            SetUnitLabel(kPidTriggerPort, c, text);
        NotifyCapsWith(kPidTriggerPort, 0, 0.0f);
    }
    NotifyCaps(kPidRouteSrcType, 0);
    NotifyAe6(true);
    for (uint32_t target : {kPidSyncInput, kPidSampleRateAdapt}) {
        if (modeName != nullptr)
            SetUnitLabel(target, c + 3, text);
        NotifyCaps(target, 0);
    }
}

// --- routing preset reservations -------------------------------------------------------------

bool CKALOAdaptCore::PresetDrives(int output) const
{
    // Outputs are numbered from 1, and output k drives cross point instance k - 1. A preset counts
    // as enabled only when its value is above 0, so NaN counts as off.
    const PARAM_GROUP* enable = Layout()->FindGroup(kPidPresetEnable);
    const PARAM_GROUP* outs = Layout()->FindGroup(kPidPresetOutChan);
    if (enable == nullptr || outs == nullptr)
        return false;
    for (uint32_t p = 0; p < enable->count; ++p) {
        if (!(Value(enable->first + p) > 0.0f))
            continue;
        // Preset p owns out-channel slots 256p..256p + 255, cut off at the group's end.
        for (uint32_t k = kRefreshPresetSlots * p; k < kRefreshPresetSlots * (p + 1) && k < outs->count; ++k)
            if (Whole(Value(outs->first + k)) == output)
                return true;
    }
    return false;
}

// An output of 0 or below, or one with no cross point, never takes part in reservations.
void CKALOAdaptCore::ReserveCross(int output, bool reserve)
{
    if (output <= 0 || !Exists(kPidCrossPoint, static_cast<uint32_t>(output - 1)))
        return;
    const uint32_t cross = IndexOf(kPidCrossPoint, static_cast<uint32_t>(output - 1));
    const uint32_t block = GetParamBlock(cross);
    // An editor's reservation (1 to 255) is never taken over or released here, and a cross point
    // stays reserved while any enabled preset still drives it.
    if (reserve ? block != 0 : block != kPresetBlock || PresetDrives(output))
        return;
    // After the block id changes, PCR_BLOCK tells listeners about the new id.
    SetBlockId(cross, reserve ? kPresetBlock : 0);
    Notify(PCR_BLOCK, cross, Value(cross));
}

bool CKALOAdaptCore::BlockParam(uint32_t index, uint32_t blockId)
{
    const bool changed = CIpUnitAdapt::BlockParam(index, blockId);
    // The preset was enabled while the editor held the cross point, so it could not reserve it
    // then. The facade reports the one change from the editor's id to the preset's.
    if (changed && blockId == 0 && EntryId(index) == kPidCrossPoint &&
        PresetDrives(static_cast<int>(EntryChannel(index)) + 1))
        SetBlockId(index, kPresetBlock);
    return changed;
}

// The enable value is already stored when this runs. PresetDrives therefore counts preset p's
// slots when it is switched on and skips them when it is switched off, so only outputs that other
// enabled presets still drive stay reserved.
void CKALOAdaptCore::ReservePreset(uint32_t preset, float n)
{
    // The walk ends at the first missing slot of the preset.
    for (uint32_t s = 0;
         s < kRefreshPresetSlots && Exists(kPidPresetOutChan, kRefreshPresetSlots * preset + s); ++s)
        ReserveCross(Whole(ValueOf(kPidPresetOutChan, kRefreshPresetSlots * preset + s)), n > 0.0f);
}

void CKALOAdaptCore::ReserveOutput(uint32_t outChannel, float n, float previous)
{
    // The old output is released first, which happens only if no enabled preset still drives it.
    // The new one is then reserved if the slot's preset (slot 300 belongs to preset 1) is enabled.
    ReserveCross(Whole(previous), false);
    if (ValueOf(kPidPresetEnable, outChannel / kRefreshPresetSlots) > 0.0f)
        ReserveCross(Whole(n), true);
}
