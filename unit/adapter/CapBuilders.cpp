// The capability builders' common frame: which builder a model gets, the walk over every entry
// that rebuilds present flags and offered indices from nothing, the first-index upkeep and the
// AD/DA configuration values. The remote-control units' builder lives here too.
#include <algorithm>
#include <cmath>
#include <new>

#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/adapter/CapBuildKit.h"
#include "unit/adapter/KALOAdaptCore.h"

namespace {

constexpr uint32_t kPenLedIntensityFw = 12;

}  // namespace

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

void CKALOAdaptCore::WalkCaps(const tCapRule& rule)
{
    const CParamLayout& layout = *Layout();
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
    if (!(old == value) && m_pParCallback != nullptr)
        m_pParCallback->UnitParamChanged(PCR_VALUE, index, value, nullptr);
}

uint32_t CKALOAdaptCore::ReadFirmware()
{
    const std::wstring version = SlotText(kPidModuleSwVersion, 0);
    m_nFwVersion = ExtSwVer(&version, L"cpufw");
    return m_nFwVersion;
}

void CKALOAdaptCore::Offer(uint32_t index, std::initializer_list<uint32_t> items, bool cond)
{
    if (cond)
        for (uint32_t i : items)
            SetOffered(index, i, true);
}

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
    const auto pick = [](float want, float have) { return std::isnan(want) ? have : want; };
    SetEntryLimits(index, pick(min, now.min), pick(max, now.max), pick(def, now.def));
    SetUsableRange(index, pick(usableMin, now.usableMin), pick(usableMax, now.usableMax));
}

void CKALOAdaptCore::LimitSumInputs()
{
    SetMaxOverride(kPidSumInput, 2048.0f);
    if (const PARAM_GROUP* sum = Layout()->FindGroup(kPidSumInput))
        for (uint32_t c = 0; c < sum->count; ++c)
            SetUsableRange(sum->first + c, sum->def.usableMin, 2048.0f);
}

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
    const uint32_t fw = ReadFirmware();
    WalkCaps([fw](uint32_t, uint32_t id, uint32_t c) -> CAP_RULE {
        switch (id) {
        case kPidSwitchMode:       // "Switch Mode"
        case kPidSwitchModeValue:  // "Switch Mode Value"
        case kPidSwitchLedState:   // "Switch LED State"
        case kPidRingLedState:     // "Ring LED State"
            return CAP_PRESENT;
        case kPidSwitchState:  // "Switch State": the twelve keys
            return c <= 11 ? CAP_PRESENT : CAP_ABSENT;
        case kPidLedIntensity:  // "LED Intensity"
            return c == 0 && fw >= kPenLedIntensityFw ? CAP_PRESENT : CAP_ABSENT;
        case kPidRotaryCount:  // "Rotary Count"
        case kPidDeviceType:
        case kPidModelNumber:
        case kPidSerialNumber:
        case kPidUnitId:
        case kPidUnitName:
        case kPidMaster:  // "Master"
        case kPidDhcpEnable:
        case kPidIpAddress:
        case kPidSubnetMask:
        case kPidGatewayAddress:
        case kPidMacAddress:
        case kPidModuleDescription:
        case kPidModuleType:
        case kPidModuleSerialNumber:
        case kPidModuleSwVersion: return c == 0 ? CAP_PRESENT : CAP_ABSENT;
        case kPidModuleHwStatus:  // "HW Status" of the main board, offering no index
            return c == 0 ? CAP_PRESENT_LISTED : CAP_ABSENT;
        default: return CAP_ABSENT;
        }
    });
    return true;
}
