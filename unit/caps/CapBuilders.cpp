// The capability builders' common frame: which builder a model gets, the walk over every entry
// that rebuilds present flags and offered indices from nothing, the first-index upkeep and the
// AD/DA configuration values. The remote-control units' builder lives here too.
#include <algorithm>
#include <cmath>
#include <new>

#include "shared/vocab/VlDevType.h"
#include "unit/adapter/KALOAdaptCore.h"
#include "unit/caps/CapBuildKit.h"

namespace {

// ReadFirmware parses the text of entry 0 of this id.
constexpr uint32_t kIdSwVersion = 0x1000068;
constexpr uint32_t kIdAdConfig = 0x2000000;
constexpr uint32_t kIdDaConfig = 0x2000008;
constexpr uint32_t kIdSumInput = 0x190030;

// LED intensity exists on PEN units from firmware 12.
constexpr uint32_t kPenLedIntensityFw = 12;

}  // namespace

// An unbuilt unit is left untouched and reports true. The builder is chosen by model, tested in
// this order: PEN and PENMOD, LyraSt, the Saba group; any other model gets the TRI builder.
bool CKALOAdaptCore::UpdateCaps()
{
    if (!IsBuilt())
        return true;
    try {
        if (DevTypeIsOneOf(m_DeviceType, {DEVTYPE_PEN, DEVTYPE_PENMOD}))
            return UpdateCapsPEN();
        if (IsLyraSt(m_DeviceType))
            return UpdateCapsLyraSt();
        if (IsSabaGroup(m_DeviceType))
            return UpdateCapsVolHub();
        return UpdateCapsTRI();
    } catch (const std::bad_alloc&) {
        // Out of memory in the middle of a walk: what was rebuilt stays, the rest is absent
        // until the next run.
        return true;
    }
}

// Each run starts every entry absent with no offered items and lets rule decide, so nothing from
// an earlier run survives.
void CKALOAdaptCore::WalkCaps(const tCapRule& rule)
{
    const CParamLayout& layout = *Layout();
    // A size mismatch means a first run or a changed layout. The first-index list is then taken
    // from the layout and every group is marked listed, so KeepFirstIndex only has to remove
    // groups left with nothing present. On allocation failure both lists are emptied and nothing
    // is walked; a later call tries again.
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
        bool anyPresent = false;
        for (uint32_t c = 0; c < grp.count; ++c) {
            const uint32_t index = grp.first + c;
            SetPresent(index, false);
            if (isEnum)
                SetAllOffered(index, false);
            // CAP_PRESENT_LISTED keeps only the items the rule offered itself; CAP_PRESENT on an
            // enum offers all of them.
            const CAP_RULE r = rule(index, grp.def.id, c);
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

// m_vListed[g] mirrors whether the id is in m_vFirst, so an id is added once when its group gains
// a present entry, and all its records are removed when none is present. The group number comes
// from the pointer distance to group 0. A failed push_back leaves the flag clear, so the next walk
// adds the id again.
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

void CKALOAdaptCore::SetConverterConfig(const bool (&ad)[64], const bool (&da)[64])
{
    for (uint32_t which = 0; which < 2; ++which) {
        const uint32_t id = which == 0 ? kIdAdConfig : kIdDaConfig;
        for (uint32_t i = 0; i < 64; ++i)
            SetReported(id, i, (which == 0 ? ad[i] : da[i]) ? 1.0f : 0.0f);
    }
}

// Writes only existing entries. The callback fires only on a change, and because NaN equals
// nothing, an old or new NaN always notifies.
void CKALOAdaptCore::SetReported(uint32_t id, uint32_t channel, float value)
{
    if (!Exists(id, channel))
        return;
    const uint32_t index = IndexOf(id, channel);
    const float old = Value(index);
    SetValue(index, value);
    if (!(old == value) && m_pParCallback != nullptr)
        m_pParCallback->UnitParamChanged(PCR_VALUE, index, value, nullptr);
}

// m_nFwVersion is kept for the DSD gate in CheckRouteSel.
uint32_t CKALOAdaptCore::ReadFirmware()
{
    const std::wstring version = SlotText(kIdSwVersion, 0);
    m_nFwVersion = ExtSwVer(&version, L"cpufw");
    return m_nFwVersion;
}

void CKALOAdaptCore::Offer(uint32_t index, std::initializer_list<uint32_t> items, bool cond)
{
    if (cond)
        for (uint32_t i : items)
            SetOffered(index, i, true);
}

// Both bounds are included: 9..16 offers eight items.
void CKALOAdaptCore::OfferRange(uint32_t index, uint32_t from, uint32_t to, bool cond)
{
    if (cond)
        for (uint32_t i = from; i <= to; ++i)
            SetOffered(index, i, true);
}

// Any NaN argument keeps the current value of that limit; when the definition can't be read,
// nothing changes.
void CKALOAdaptCore::SetEntryDef(uint32_t index, float min, float max, float usableMin, float usableMax,
                                 float def)
{
    PARAM_DEF now;
    if (CKALOParamTable::GetParamDef(index, &now) != PR_DONE)
        return;
    const auto pick = [](float want, float have) { return std::isnan(want) ? have : want; };
    SetEntryLimits(index, pick(min, now.min), pick(max, now.max), pick(def, now.def));
    SetUsableRange(index, pick(usableMin, now.usableMin), pick(usableMax, now.usableMax));
}

// CheckDynCaps tests this 2048 max override before its rules; the usable maximum of every sum
// input entry is lowered to match.
void CKALOAdaptCore::LimitSumInputs()
{
    SetMaxOverride(kIdSumInput, 2048.0f);
    if (const PARAM_GROUP* sum = Layout()->FindGroup(kIdSumInput))
        for (uint32_t c = 0; c < sum->count; ++c)
            SetUsableRange(sum->first + c, sum->def.usableMin, 2048.0f);
}

// Returns true, with rule set, only for the ids it handles; false lets the caller's own switch
// decide. A null channel from At makes these entries absent.
bool CKALOAdaptCore::MatrixRule(const CAP_MATRIX& m, uint32_t index, uint32_t id, uint32_t c, CAP_RULE& rule)
{
    const CAP_CHANNEL* ch = m.At(c);
    const auto present = [&rule](bool b) {
        rule = b ? CAP_PRESENT : CAP_ABSENT;
        return true;
    };
    switch (id) {
    case 0x180010: return present(ch != nullptr && ch->cross);  // "Cross point"
    case 0x180018:                                              // "Route Src. Type"
    case 0x180020: {                                            // "Route Dest. Type"
        if (ch == nullptr)
            return present(false);
        const int type = id == 0x180018 ? ch->srcType : ch->dstType;
        // Besides presence, the channel's type is written as the entry's value unless it is
        // kCapNoWrite.
        if (type != kCapNoWrite)
            SetValue(index, static_cast<float>(type));
        return present(id == 0x180018 ? ch->source : ch->dest);
    }
    case 0x180028: return present(ch != nullptr && ch->source);  // "Input Label"
    case 0x180030: return present(ch != nullptr && ch->dest);    // "Output Label"
    case 0x190000:
    case 0x190008:
    case 0x190010: return present(ch != nullptr && ch->source && m.inputGains);
    case 0x190018:
    case 0x190020:
    case 0x190028: return present(ch != nullptr && ch->dest && m.outputGains);
    default: return false;
    }
}

// The rule ignores the index. Mode and LED state entries are present on every channel, the key
// states on the first twelve, and the rest on entry 0 only.
bool CKALOAdaptCore::UpdateCapsPEN()
{
    const uint32_t fw = ReadFirmware();
    WalkCaps([fw](uint32_t, uint32_t id, uint32_t c) -> CAP_RULE {
        switch (id) {
        case 0x200000:  // "Switch Mode"
        case 0x200008:  // "Switch Mode Value"
        case 0x200018:  // "Switch LED State"
        case 0x200020:  // "Ring LED State"
            return CAP_PRESENT;
        case 0x200010:  // "Switch State": the twelve keys
            return c <= 11 ? CAP_PRESENT : CAP_ABSENT;
        case 0x200019:  // "LED Intensity"
            return c == 0 && fw >= kPenLedIntensityFw ? CAP_PRESENT : CAP_ABSENT;
        case 0x200028:  // "Rotary Count"
        case 0x1000000:
        case 0x1000008:
        case 0x1000020:
        case 0x1000028:
        case 0x1000038:
        case 0x1000088:  // "Master"
        case 0x800a8:
        case 0x800b0:
        case 0x800b8:
        case 0x800c0:
        case 0x800c9:
        case 0x1000050:
        case 0x1000058:
        case 0x1000060:
        case 0x1000068: return c == 0 ? CAP_PRESENT : CAP_ABSENT;
        case 0x1000048:  // "HW Status" of the main board, offering no index
            return c == 0 ? CAP_PRESENT_LISTED : CAP_ABSENT;
        default: return CAP_ABSENT;
        }
    });
    return true;
}
