// The capability builders' common frame: which builder a model gets, the walk that reads a
// model's rows for every entry and rebuilds present flags and offered indices from nothing, the
// first-index upkeep and the AD/DA configuration values. The remote-control units' rows live
// here too.
#include <algorithm>
#include <cmath>
#include <new>

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapBuildKit.h"
#include "unit/adapter/CapRows.h"
#include "unit/adapter/KALOAdaptCore.h"

namespace {

constexpr uint32_t kPenLedIntensityFw = 12;

// The remote-control units: keys, rings and LEDs, the network port and the main board.
const CCapTable& PenRows()
{
    // Built once, on the first call, by the lambda; C++ guarantees this initialisation runs
    // exactly once even with concurrent callers.
    static const CCapTable table = [] {
        const CAP_ROW first = {.id = 0, .hi = 0};
        CCapTable t;
        t.Each({kPidSwitchMode, kPidSwitchModeValue, kPidSwitchLedState, kPidRingLedState}, {{.id = 0}});
        t.Each({kPidSwitchState}, {{.id = 0, .hi = 11}});  // the twelve keys
        // The LED intensity row carries kPenLedIntensityFw as its firmware condition, judged
        // against the x.fw that UpdateCapsPEN reads before walking.
        t.Each({kPidLedIntensity}, {{.id = 0, .hi = 0, .when = {.fw = kPenLedIntensityFw}}});
        t.Each({kPidRotaryCount, kPidDeviceType, kPidModelNumber, kPidSerialNumber, kPidUnitId, kPidUnitName,
                kPidMaster, kPidDhcpEnable, kPidIpAddress, kPidSubnetMask, kPidGatewayAddress, kPidMacAddress,
                kPidModuleDescription, kPidModuleType, kPidModuleSerialNumber, kPidModuleSwVersion},
               {first});
        // "HW Status" of the main board, offering no index.
        t.Each({kPidModuleHwStatus}, {{.id = 0, .hi = 0, .make = CAP_MAKE_LISTED}});
        t.Done();
        return t;
    }();
    return table;
}

}  // namespace

// Dispatch order matters: the PEN device types are matched first, then LyraSt, then SabaGroup, and
// any other unit falls through to the TRI builder. An unbuilt unit, or an allocation failure
// anywhere inside a builder, still reports success.
bool CKALOAdaptCore::UpdateCaps()
{
    if (!IsBuilt())
        return true;
    try {
        if (DevTypeIsOneOf(m_DeviceType, {DEVTYPE_PEN, DEVTYPE_PENMOD}))
            return UpdateCapsPEN();
        if (LyraSt())
            return UpdateCapsLyraSt();
        if (SabaGroup())
            return UpdateCapsVolHub();
        return UpdateCapsTRI();
    } catch (const std::bad_alloc&) {
        // Out of memory in the middle of a walk: what was rebuilt stays, the rest is absent
        // until the next run.
        return true;
    }
}

// Rebuilds every entry from scratch. Each channel is first cleared (not present, and for enum
// groups nothing offered), then given the first table row for its id whose Holds accepts the unit
// and channel. With no such row, or an absent verdict, the entry stays cleared. CAP_PRESENT offers
// every enum item. CAP_PRESENT_LISTED keeps only the offers ApplyRow just made. For example, a
// group with first 40 and count 3 covers entries 40..42 as channels 0..2.
void CKALOAdaptCore::WalkRows(const CCapTable& table, const CAP_UNIT& x, const CAP_MATRIX* matrix,
                              const tCapHook& hook)
{
    const CParamLayout& layout = *Layout();
    // On the first walk, or after the layout's group count changes, the first-index list restarts
    // from the layout's own list with every group marked listed. KeepFirstIndex then only has to
    // drop or re-add groups. On allocation failure both vectors are emptied, so the size test
    // fails again and the next walk retries.
    if (m_vListed.size() != layout.GroupCount()) {
        try {
            m_vFirst = layout.FirstIndices();
            m_vListed.assign(layout.GroupCount(), 1);
        } catch (const std::bad_alloc&) {
            m_vFirst.clear();
            m_vListed.clear();
            return;
        }
    }
    for (uint32_t g = 0; g < layout.GroupCount(); ++g) {
        const PARAM_GROUP& grp = layout.Group(g);
        const bool isEnum = grp.def.kind == PARAM_KIND_ENUM && grp.enumCount > 0;
        const auto [begin, end] = table.Rows(grp.def.id);
        bool anyPresent = false;
        for (uint32_t c = 0; c < grp.count; ++c) {
            const uint32_t index = grp.first + c;
            SetPresent(index, false);
            if (isEnum)
                SetAllOffered(index, false);
            // Rows are tried in table order, so an earlier row for the same id wins over later
            // ones.
            const CAP_ROW* row = begin;
            while (row != end && !row->Holds(x, c))
                ++row;
            if (row == end)
                continue;
            const CAP_RULE r = ApplyRow(*row, x, matrix, hook, index, c);
            if (r == CAP_ABSENT)
                continue;
            SetPresent(index, true);
            if (r == CAP_PRESENT && isEnum)
                SetAllOffered(index, true);
            anyPresent = true;
        }
        KeepFirstIndex(grp.def.id, grp.first, anyPresent);
    }
}

// Limits and a fixed value are written before the make kind is looked at, so even a row that ends
// absent still changes them; a NaN value means no value to write. For listed offers with a card
// mask, each card slot k whose card type's bit is in the mask offers the range shifted by step*k.
// For example, from 0, to 3, step 4, with x.card[1] in the mask, offers 4..7.
CKALOAdaptCore::CAP_RULE CKALOAdaptCore::ApplyRow(const CAP_ROW& row, const CAP_UNIT& x,
                                                  const CAP_MATRIX* matrix, const tCapHook& hook,
                                                  uint32_t index, uint32_t c)
{
    if (row.limits != nullptr) {
        const CAP_LIMITS& l = *row.limits;
        SetEntryDef(index, l.min, l.max, l.usableMin, l.usableMax, l.def);
    }
    if (!std::isnan(row.value))
        SetValue(index, row.value);
    switch (row.make) {
    case CAP_MAKE_ON: return CAP_PRESENT;
    case CAP_MAKE_LISTED:
        for (const CAP_OFFER& o : row.offers) {
            if (!o.when.Holds(x))
                continue;
            if (o.cards == 0) {
                OfferRange(index, o.from, o.to);
                continue;
            }
            for (uint32_t k = 0; k < kCapCards; ++k)
                if (((1u << x.card[k]) & o.cards) != 0)
                    OfferRange(index, o.from + o.step * k, o.to + o.step * k);
        }
        return CAP_PRESENT_LISTED;
    case CAP_MAKE_HOOK: return hook ? hook(index, row.id, c) : CAP_ABSENT;
    case CAP_MAKE_MATRIX: {
        // Stays absent when there is no matrix, or when MatrixRule does not handle this id and
        // leaves r untouched.
        CAP_RULE r = CAP_ABSENT;
        if (matrix != nullptr)
            MatrixRule(*matrix, index, row.id, c, r);
        return r;
    }
    case CAP_MAKE_OFF:
    default: return CAP_ABSENT;
    }
}

// The group's position is taken from the pointer FindGroup returns, measured from Group(0), so
// FindGroup must point into the same contiguous group storage. If push_back fails, the flag stays
// 0 and a later walk tries the add again. Removal drops every entry with this id.
void CKALOAdaptCore::KeepFirstIndex(uint32_t id, uint32_t first, bool anyPresent)
{
    const PARAM_GROUP* grp = Layout()->FindGroup(id);
    if (grp == nullptr)
        return;
    const size_t g = static_cast<size_t>(grp - &Layout()->Group(0));
    if (g >= m_vListed.size())
        return;
    if (anyPresent && !m_vListed[g]) {
        try {
            m_vFirst.push_back({id, first});
        } catch (const std::bad_alloc&) {
            return;
        }
        m_vListed[g] = 1;
    } else if (!anyPresent && m_vListed[g]) {
        m_vFirst.erase(std::remove_if(m_vFirst.begin(), m_vFirst.end(),
                                      [id](const PARAM_FST_PROTO& p) { return p.id == id; }),
                       m_vFirst.end());
        m_vListed[g] = 0;
    }
}

// The 64 AD flags are written first, then the 64 DA flags, each as 1 or 0 on channels 0..63.
// Channels that do not exist are skipped by SetReported.
void CKALOAdaptCore::SetConverterConfig(const bool (&ad)[64], const bool (&da)[64])
{
    for (uint32_t which = 0; which < 2; ++which) {
        const uint32_t id = which == 0 ? kPidAdPresent : kPidDaPresent;
        for (uint32_t i = 0; i < 64; ++i)
            SetReported(id, i, (which == 0 ? ad[i] : da[i]) ? 1.0f : 0.0f);
    }
}

void CKALOAdaptCore::SetReported(uint32_t id, uint32_t channel, float value)
{
    if (!Exists(id, channel))
        return;
    const uint32_t index = IndexOf(id, channel);
    const float old = Value(index);
    SetValue(index, value);
    // Written as !(old == value), so a NaN old value also counts as a change and is reported.
    if (!(old == value) && m_pParCallback != nullptr)
        m_pParCallback->UnitParamChanged(PCR_VALUE, index, value, nullptr);
}

uint32_t CKALOAdaptCore::ReadFirmware()
{
    const std::wstring version = SlotText(kPidModuleSwVersion, 0);
    // The result is cached in m_nFwVersion, which CheckRouteSel compares against later.
    m_nFwVersion = ExtSwVer(&version, L"cpufw");
    return m_nFwVersion;
}

void CKALOAdaptCore::Offer(uint32_t index, std::initializer_list<uint32_t> items, bool cond)
{
    if (cond)
        for (uint32_t i : items)
            SetOffered(index, i, true);
}

// Both ends are inclusive; from greater than to offers nothing.
void CKALOAdaptCore::OfferRange(uint32_t index, uint32_t from, uint32_t to, bool cond)
{
    if (cond)
        for (uint32_t i = from; i <= to; ++i)
            SetOffered(index, i, true);
}

void CKALOAdaptCore::SetEntryDef(uint32_t index, float min, float max, float usableMin, float usableMax,
                                 float def)
{
    PARAM_DEF now;
    if (CKALOParamTable::GetParamDef(index, &now) != PR_DONE)
        return;
    // A NaN argument keeps the current definition's value. For example, min NaN and max 10 keeps
    // now.min and sets max to 10. If the definition cannot be read, nothing changes.
    const auto pick = [](float want, float have) { return std::isnan(want) ? have : want; };
    SetEntryLimits(index, pick(min, now.min), pick(max, now.max), pick(def, now.def));
    SetUsableRange(index, pick(usableMin, now.usableMin), pick(usableMax, now.usableMax));
}

void CKALOAdaptCore::LimitSumInputs()
{
    // The override is checked per group in CheckDynCaps. Each channel's usable maximum is lowered
    // to the same 2048 while keeping the shared usable minimum.
    SetMaxOverride(kPidSumInput, 2048.0f);
    if (const PARAM_GROUP* sum = Layout()->FindGroup(kPidSumInput))
        for (uint32_t c = 0; c < sum->count; ++c)
            SetUsableRange(sum->first + c, sum->def.usableMin, 2048.0f);
}

// Returns true only for the ids it knows, after setting rule; any other id returns false and
// leaves rule as it was. The route type ids write the channel's type as the entry's value, unless
// it is kCapNoWrite, even when the entry then ends absent.
bool CKALOAdaptCore::MatrixRule(const CAP_MATRIX& m, uint32_t index, uint32_t id, uint32_t c, CAP_RULE& rule)
{
    const CAP_CHANNEL* ch = m.At(c);
    const auto present = [&rule](bool b) {
        rule = b ? CAP_PRESENT : CAP_ABSENT;
        return true;
    };
    switch (id) {
    case kPidCrossPoint: return present(ch != nullptr && ch->cross);  // "Cross point"
    case kPidRouteSrcType:                                            // "Route Src. Type"
    case kPidRouteDestType: {                                         // "Route Dest. Type"
        if (ch == nullptr)
            return present(false);
        const int type = id == kPidRouteSrcType ? ch->srcType : ch->dstType;
        if (type != kCapNoWrite)
            SetValue(index, static_cast<float>(type));
        return present(id == kPidRouteSrcType ? ch->source : ch->dest);
    }
    case kPidInputLabel: return present(ch != nullptr && ch->source);  // "Input Label"
    case kPidOutputLabel: return present(ch != nullptr && ch->dest);   // "Output Label"
    case kPidInputGain:
    case kPidInputMute:
    case kPidInputPhase: return present(ch != nullptr && ch->source && m.inputGains);
    case kPidOutputGain:
    case kPidOutputMute:
    case kPidOutputPhase: return present(ch != nullptr && ch->dest && m.outputGains);
    default: return false;
    }
}

bool CKALOAdaptCore::UpdateCapsPEN()
{
    CAP_UNIT x;
    // The firmware has to be read before the walk so the firmware-gated row can be judged. With no
    // matrix and no hook, matrix and hook rows come out absent.
    x.fw = ReadFirmware();
    WalkRows(PenRows(), x, nullptr, nullptr);
    return true;
}
