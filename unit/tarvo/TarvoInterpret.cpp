#include "unit/tarvo/TarvoInterpret.h"

#include <algorithm>
#include <cmath>

#include "unit/tarvo/UnitAdapt.h"

namespace {

// A value byte for the wire: the unit's bytes are seven bits wide.
uint8_t WireByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 127.0f ? 127 : static_cast<uint8_t>(value);
}

// Interface module -> choice of AD-DD Source (digital inputs).
int SourceChoice(uint32_t moduleId)
{
    switch (moduleId) {
    case 5: return 3;
    case 6: return 4;
    case 7: return 5;
    case 8: return 6;
    case 9: return 7;
    case 10: return 9;
    case 11: return 8;
    case 15: return 11;
    default: return -1;
    }
}

bool AtLeast(const PROP_STRUCT* p, uint8_t major, uint8_t minor)
{
    return p && (p->verMajor > major || (p->verMajor == major && p->verMinor >= minor));
}

}  // namespace

CTarvoInterpret::CTarvoInterpret()
{
    m_pParamMap = TarvoTables::ParamMap;
    m_nNameLength = kNameLength;
}

bool CTarvoInterpret::InitNumParams()
{
    if (!m_pParamMap)
        return false;
    m_nMapRows = TarvoTables::kParamMapRows;
    m_nParams = 0;
    for (uint32_t r = 0; r < m_nMapRows; ++r)
        m_nParams += TarvoTables::GroupInstances(m_pParamMap[r].def.flags);
    return true;
}

bool CTarvoInterpret::InitParams()
{
    m_nPresetBase = 18;
    m_vPreset.assign(195, 0);
    m_vCtlTables = {TarvoTables::aMidiCntl, TarvoTables::aEventCntl};
    m_nNameLength = kNameLength;
    uint32_t index = 0;
    for (uint32_t r = 0; r < m_nMapRows; ++r) {
        const TarvoTables::PARAM_MAP& row = m_pParamMap[r];
        const uint32_t n = TarvoTables::GroupInstances(row.def.flags);
        for (uint32_t j = 0; j < n; ++j) {
            if (row.def.id == kUnitName && j == 0)
                m_nNameParam = index;
            if (row.def.id == kUnitId && j == 0)
                m_nUnitIdParam = index;
            AddParam(index++, &row, j);
        }
    }
    return true;
}

bool CTarvoInterpret::Firmware(uint32_t* pHundredths) const
{
    const PROP_STRUCT* p = Module(0);
    if (!p)
        return false;
    if (pHundredths)
        *pHundredths = p->verMajor * 100u + (p->verMinor <= 99 ? p->verMinor : 99u);
    return true;
}

const CONF_ENTRY* CTarvoInterpret::Config(uint8_t code) const
{
    const CONF_ENTRY* found = nullptr;
    for (const CONF_ENTRY& e : m_vConfig)
        if (e.code == code)
            found = &e;
    return found;
}

const PROP_STRUCT* CTarvoInterpret::Module(uint8_t moduleId) const
{
    const PROP_STRUCT* found = nullptr;
    for (const PROP_STRUCT& p : m_vProps)
        if (p.moduleId == moduleId)
            found = &p;
    return found;
}

bool CTarvoInterpret::Current(uint32_t id, uint32_t nInstance, float* pValue)
{
    uint32_t index = 0;
    return FindParameter(id, nInstance, &index) && PresetToFloat(index, pValue);
}

bool CTarvoInterpret::DataToFloat(uint32_t nIndex, const uint8_t* pBytes, float* pValue)
{
    if (!pBytes || !pValue || nIndex >= m_vParams.size())
        return false;
    const uint32_t id = m_vParams[nIndex].def.id;
    const uint8_t b0 = pBytes[0];
    switch (id) {
    case kMicGain: *pValue = b0 - 18.0f + (pBytes[1] >= 64 ? 0.5f : 0.0f); return true;
    case kDelay: *pValue = b0 + static_cast<float>(pBytes[1] * 10 / 128) / 10.0f; return true;
    case kPhase:
    case kLowCut:
    case kAdMute:
    case kDaMute: *pValue = b0 < 64 ? 0.0f : 1.0f; return true;
    case kClockOutput: *pValue = b0 == 1 ? 2.0f : b0 == 2 ? 1.0f : 0.0f; return true;
    case kLineLevel: *pValue = b0 < 25 ? 0.0f : 1.0f; return true;
    case kAdddSignal: *pValue = b0 == 0 ? 0.0f : 1.0f; return true;
    case kAdddOverload: *pValue = b0 < 2 ? 0.0f : 1.0f; return true;
    case kAdInput:
    case kPhantom:
    case kUnitName: return false;
    default:
        if (id > kMadiChCount)
            return false;
        *pValue = b0;
        return true;
    }
}

PARAM_RESULT CTarvoInterpret::GenerateData(uint32_t nIndex, float value, std::wstring* pText, bool bSend)
{
    if (nIndex >= m_vParams.size())
        return PR_BAD_INDEX;
    INT_PARAM& p = m_vParams[nIndex];
    if (p.def.flags & PARAM_FLAG_READONLY)
        return PR_DONE;
    IUnitDataCallback* pLink = m_pOwner ? m_pOwner->DataCallback() : nullptr;
    if (p.def.kind == PARAM_KIND_TEXT) {
        if (!pText)
            return PR_BAD_INDEX;
        if (p.def.id != kUnitName)
            return PR_NOT_FOUND;
        // The frame carries seven-bit bytes: anything but printable ASCII goes out as '?'.
        for (uint32_t i = 0; i < kNameLength; ++i) {
            uint8_t b = 0;
            if (i < pText->size()) {
                const wchar_t c = (*pText)[i];
                b = c >= 0x20 && c <= 0x7E ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?');
            }
            m_aMessage[i] = b;
        }
        if (bSend && pLink)
            pLink->SendData(UNIT_DATA_MESSAGE, m_aMessage, kNameLength);
        return PR_DONE;
    }

    uint8_t data[2] = {0, 0};
    switch (p.def.id) {
    case kMicGain: {
        const float v = value + 18.0f;
        data[0] = WireByte(v);
        data[1] = static_cast<int>(2.0f * (v - data[0])) >= 1 ? 64 : 0;
        break;
    }
    case kDelay: {
        // Quantised to the unit's 0.1 ms first, so the fraction byte stays below 128.
        const long tenths = value > 0.0f ? std::lround(value * 10.0f) : 0;
        data[0] = WireByte(static_cast<float>(tenths / 10));
        const long f = (tenths % 10) * 128;
        data[1] = static_cast<uint8_t>(f / 10 + (f % 10 != 0 ? 1 : 0));
        break;
    }
    case kPhase:
    case kLowCut:
    case kAdMute:
    case kDaMute: data[0] = value >= 0.5f ? 64 : 0; break;
    case kClockOutput: {
        const int v = static_cast<int>(value + 0.5f);
        data[0] = v == 1 ? 2 : v == 2 ? 1 : 0;
        break;
    }
    case kLineLevel: data[0] = value >= 0.5f ? 30 : 21; break;
    default: data[0] = WireByte(value + 0.5f); break;
    }
    for (uint32_t k = 0; k < p.bytes && k < 2 && k < p.addresses.size(); ++k) {
        const uint32_t address = p.addresses[k];
        if (address >= m_nPresetBase && address < m_nPresetBase + m_vPreset.size())
            m_vPreset[address - m_nPresetBase] = data[k];
        if (p.controllers[k] >= TarvoTables::kControllers)
            continue;  // no controller reaches this byte
        m_aMessage[0] = p.ctl;
        m_aMessage[1] = p.controllers[k];
        m_aMessage[2] = data[k];
        if (bSend && pLink)
            pLink->SendData(UNIT_DATA_CONTROL, m_aMessage, 3);
    }
    return PR_DONE;
}

bool CTarvoInterpret::SetProperties(UNIT_IDENTITY* pIdentity, PROP_STRUCT* pList, uint32_t nCount)
{
    if (!pIdentity || (!pList && nCount > 0) || m_vParams.empty())
        return false;
    m_Identity = *pIdentity;
    const uint8_t identity[4] = {pIdentity->family, pIdentity->model, pIdentity->series, pIdentity->run};
    for (uint32_t k = 0; k < 4; ++k) {
        uint32_t index = 0;
        if (FindParameter(kFamilyId + k, 0, &index) && m_pOwner)
            m_pOwner->UpdExtParam(index, CUnitAdapt::NO_ENTRY, identity[k], nullptr, false, false);
    }
    m_vProps.assign(pList, pList + nCount);
    m_bHaveProps = true;
    for (PROP_STRUCT& p : m_vProps) {
        p.name = TarvoTables::ModuleName(p.moduleId);
        p.code = static_cast<uint8_t>(TarvoTables::ModuleCode(p.moduleId));
    }
    for (INT_PARAM& p : m_vParams) {
        p.present = false;
        std::fill(p.choices.begin(), p.choices.end(), 0);
    }
    return UpdateCaps();
}

bool CTarvoInterpret::UpdateCaps()
{
    if (!m_bHaveProps || m_vParams.empty())
        return false;
    const uint32_t F = m_Identity.family;
    bool has[16] = {};
    bool foreign = false;  // a module outside the processor, panels, AD/DD, PHD and DA set
    for (const PROP_STRUCT& p : m_vProps) {
        if (p.moduleId < 16)
            has[p.moduleId] = true;
        switch (p.moduleId) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 9:
        case 12:
        case 13: break;
        default: foreign = true; break;
        }
    }
    const PROP_STRUCT* m3 = Module(3);
    const PROP_STRUCT* m4 = Module(4);
    const PROP_STRUCT* m9 = Module(9);
    const PROP_STRUCT* m12 = Module(12);
    const PROP_STRUCT* m13 = Module(13);
    uint32_t fw = 0;
    Firmware(&fw);
    const CONF_ENTRY* c0 = Config(0);
    const CONF_ENTRY* c1 = Config(1);
    const CONF_ENTRY* c2 = Config(2);

    const bool invalid = c2 && F == 3 && fw > 213 && c2->data[1] == 1 && foreign;
    if (m_pOwner && m_pOwner->DataCallback())
        m_pOwner->DataCallback()->ConfStat(!invalid);

    // Configuration flags of the AD and DA pairs.
    for (uint32_t k = 0; k < 4; ++k) {
        const bool adModule = k < 2 ? m3 != nullptr : m4 != nullptr;
        const bool daModule = k < 2 ? m12 != nullptr : m13 != nullptr;
        const float a = adModule && (!c0 || c0->data[k] != 0) ? 1.0f : 0.0f;
        const float d = daModule && (!c1 || c1->data[k] != 0) ? 1.0f : 0.0f;
        for (uint32_t c = 2 * k; c <= 2 * k + 1; ++c) {
            uint32_t index = 0;
            if (FindParameter(kAdConfig, c, &index) && m_pOwner)
                m_pOwner->UpdExtParam(index, CUnitAdapt::NO_ENTRY, a, nullptr, false, false);
            if (FindParameter(kDaConfig, c, &index) && m_pOwner)
                m_pOwner->UpdExtParam(index, CUnitAdapt::NO_ENTRY, d, nullptr, false, false);
        }
    }

    const bool anyAD = m3 || m4;
    const bool anyDA = m12 || m13;
    const bool madi = has[15];
    // Whether any pair of the AD (DA) modules is switched on by C0 (C1); read only when it exists.
    auto pairsActive = [](const CONF_ENTRY* c, const PROP_STRUCT* first, const PROP_STRUCT* second) {
        const uint8_t* d = c ? c->data : nullptr;
        const bool none = (!d || d[0] == 0 || !first) && (!d || d[1] == 0 || !first) &&
                          !(second && d && d[2] != 0) && !(second && d && d[3] != 0);
        return !none;
    };
    const bool adActive = pairsActive(c0, m3, m4);
    const bool daActive = pairsActive(c1, m12, m13);
    const bool m9Digital = m9 && m9->variant == 0x40;

    auto choose = [](INT_PARAM& p, int c, bool on) {
        if (c >= 0 && static_cast<size_t>(c) < p.choices.size())
            p.choices[static_cast<size_t>(c)] = on ? 1 : 0;
    };
    auto all = [](INT_PARAM& p, bool on) { std::fill(p.choices.begin(), p.choices.end(), on ? 1 : 0); };
    auto rateOffered = [&](uint32_t d) {
        if (d < 4)
            return true;
        if (F == 2)
            return m3 && m4 && m3->variant == 0x12 && m4->variant == 0x12 && d < 9;
        if (F == 3) {
            auto plain = [](const PROP_STRUCT* m) {
                return m && (m->variant == 0 || m->variant == 16 || m->variant == 17);
            };
            if (plain(m3) || plain(m4))
                return false;
            if (anyDA)
                return true;
            if (m3 && m3->variant != 0x13)
                return true;
            if (m3 && m3->variant == 0x13)
                return (m4 && m4->variant != 0x13) || (m4 && m4->variant == 0x13 && d < 6) || (!m4 && d <= 5);
            return false;
        }
        return false;
    };
    // Targets of the sample-rate index d in Sample Rate, Sample Rate Mode and Audio Mode.
    auto rateTarget = [](uint32_t id, uint32_t d) -> int {
        if (id == kSampleRate)
            return static_cast<int>(d);
        if (id == kSampleRateMode)
            return d < 6 ? static_cast<int>(d / 2) : -1;
        return d == 0 ? 0 : d >= 6 ? static_cast<int>(d - 5) : -1;
    };

    for (INT_PARAM& p : m_vParams) {
        const uint32_t j = p.def.channel;  // pair or channel instance
        const PROP_STRUCT* pairAd = j < 2 ? m3 : m4;
        const PROP_STRUCT* chanAd = j < 4 ? m3 : m4;
        const uint8_t c0Pair = c0 && j < 4 ? c0->data[j] : 0;
        const uint8_t c0Chan = c0 ? c0->data[(j / 2) & 3] : 0;
        const uint8_t c1Chan = c1 ? c1->data[(j / 2) & 3] : 0;
        switch (p.def.id) {
        case kAdddSource:
            if (pairAd) {
                p.present = true;
                choose(p, 0, true);
                if (pairAd->variant == 0x14) {
                    choose(p, 1, true);
                    choose(p, 2, true);
                } else if (pairAd->variant != 0x12) {
                    choose(p, 1, true);
                    choose(p, 2, true);
                    if (F != 3)
                        for (uint32_t m = 0; m < 16; ++m)
                            if (has[m])
                                choose(p, SourceChoice(m), true);
                }
            }
            if (c0 && c0Pair == 1) {
                choose(p, 1, false);
                choose(p, 2, false);
            } else if (c0 && c0Pair == 0) {
                p.present = false;
                for (int c = 0; c <= 2; ++c)
                    choose(p, c, false);
            }
            break;
        case kAdInput:
            if (pairAd && pairAd->variant != 0x12) {
                p.present = true;
                choose(p, 0, true);
                choose(p, 1, true);
            }
            if (c0 && c0Pair <= 1) {
                p.present = false;
                choose(p, 0, false);
                choose(p, 1, false);
            }
            break;
        case kPhantom:
            if (pairAd && pairAd->variant != 0x12)
                p.present = true;
            if (c0 && c0Pair <= 1)
                p.present = false;
            break;
        case kMicGain:
        case kDelay:
        case kLowCut:
            if (chanAd && chanAd->variant != 0x12)
                p.present = true;
            if (c0 && c0Chan <= 1)
                p.present = false;
            break;
        case kPhase:
        case kAdMute:
        case kAdddSignal:
        case kAdddOverload:
            if (chanAd)
                p.present = true;
            if (c0 && c0Chan == 0)
                p.present = false;
            break;
        case kDdCarrier:
            if (chanAd && chanAd->variant != 0x12 && chanAd->variant != 0x14 && F != 3)
                p.present = true;
            if (c0 && c0Chan == 0)
                p.present = false;
            break;
        case kDaSignal:
        case kDaCarrier:
            if ((m12 && j <= 3) || (m13 && j >= 4))
                p.present = true;
            if (c1 && c1Chan == 0)
                p.present = false;
            break;
        case kDaMute:
            // Versions compare as (major, minor) pairs: 4.10 is above 3.32.
            if (F == 3 && ((AtLeast(m12, 3, 32) && j <= 3) || (AtLeast(m13, 3, 32) && j >= 4)))
                p.present = true;
            if (c1 && c1Chan == 0)
                p.present = false;
            break;
        case kSampleRate:
        case kSampleRateMode:
        case kAudioMode:
            p.present = true;
            for (uint32_t d = 0; d <= 9; ++d)
                if (rateOffered(d) || (p.def.id == kAudioMode && d == 0))
                    choose(p, rateTarget(p.def.id, d), true);
            if (c2) {
                // A choice goes when every index that leads to it is beyond the unit's limit.
                for (size_t c = 0; c < p.choices.size(); ++c) {
                    bool reachable = false;
                    for (uint32_t d = 0; d <= c2->data[0] && d <= 9; ++d)
                        reachable = reachable || rateTarget(p.def.id, d) == static_cast<int>(c);
                    if (!reachable)
                        p.choices[c] = 0;
                }
            }
            break;
        case kSyncInput:
            p.present = true;
            for (int c : {0, 1, 2, 5})
                choose(p, c, true);
            if (has[5] || has[6] || has[7] || has[8] || has[10] || has[14] || has[15] ||
                (has[9] && m9Digital))
                choose(p, 4, true);
            if (has[11])
                choose(p, 3, true);
            break;
        case kDigInSync: {
            static const int kChoice[16] = {-1, -1, -1, -1, -1, 1, 2, 3, 4, 5, 7, -1, -1, -1, 8, 9};
            for (uint32_t m = 0; m < 16; ++m)
                if (has[m] && kChoice[m] >= 0 && (m != 9 || m9Digital)) {
                    p.present = true;
                    choose(p, kChoice[m], true);
                }
            break;
        }
        case kClockOutput:
            p.present = true;
            choose(p, 0, true);
            choose(p, 2, true);
            if (!(F == 1 && fw <= 200))
                choose(p, 1, true);
            break;
        case kSrAdapt:
            if (fw > 210 && has[9] && m9 && m9->variant == 0x58) {
                p.present = true;
                choose(p, 0, true);
                choose(p, 5, true);
            }
            break;
        case kDither:
            p.present = F == 1;
            if (F == 1)
                all(p, true);
            break;
        case kLineLevel:
            if (anyAD) {
                p.present = true;
                all(p, true);
            }
            if (c0 && !adActive) {
                p.present = false;
                all(p, false);
            }
            break;
        case kDaSource: {
            static const int kChoice[16] = {-1, -1, -1, 0, 0, 3, 4, 5, 6, 7, 9, 8, -1, -1, 10, 11};
            if (anyDA) {
                p.present = true;
                for (uint32_t m = 0; m < 16; ++m)
                    if (has[m])
                        choose(p, kChoice[m], true);
            }
            if (c1 && !daActive) {
                p.present = false;
                for (int c = 0; c <= 13; ++c)
                    choose(p, c, false);
            }
            if (c0 && !adActive)
                choose(p, 0, false);
            break;
        }
        case kTdifMode:
            if (has[8]) {
                p.present = true;
                all(p, true);
            }
            break;
        case kMadiFrameRate:
        case kMadiFrameUsage:
            if (madi) {
                p.present = true;
                all(p, true);
            }
            break;
        case kMadiFirstOut:
            if (madi && anyAD)
                p.present = true;
            if (c0 && !adActive)
                p.present = false;
            break;
        case kMadiEnableIns:
            if (madi) {
                p.present = true;
                if (!m3)
                    p.def.usableMax = 0.0f;
            }
            if (c0)
                p.def.usableMax = adActive ? p.def.max : p.def.min;
            break;
        case kMadiFirstIn:
        case kMadiRxMode:
            if (madi && anyDA) {
                p.present = true;
                all(p, true);
            }
            break;
        case kProToolsHd:
            if (has[9] && m9 && fw > 210) {
                if (m9->variant == 0x58)
                    p.present = true;
                all(p, true);
            }
            break;
        default:  // the unit's identity, status, configuration and event parameters
            p.present = true;
            all(p, true);
            break;
        }
    }

    uint32_t event = 0;
    if (FindParameter(kPropertyEvent, 0, &event) && m_pOwner)
        m_pOwner->UpdExtParam(event, CUnitAdapt::NO_ENTRY, 0.0f, nullptr, true, false);
    return true;
}
