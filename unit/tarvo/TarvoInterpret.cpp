/*
 * Turns the family's parameter map into a flat list of parameter instances and converts between
 * the unit's seven-bit wire bytes and float values in both directions. GenerateData also mirrors
 * written bytes into a preset image and sends controller or name messages through the owner's data
 * callback. SetProperties stores the unit identity and module records, then UpdateCaps builds a
 * TV_UNIT from the records and configuration entries and runs the capability rows over all
 * instances. InitNumParams must run before InitParams, because it sets the map row count, and
 * SetProperties fails until parameters exist.
 */
#include "unit/tarvo/TarvoInterpret.h"

#include <algorithm>
#include <cmath>

#include "unit/tarvo/TarvoCapRows.h"
#include "unit/tarvo/UnitAdapt.h"

namespace {

// A value byte for the wire: the unit's bytes are seven bits wide.
uint8_t WireByte(float value)
{
    // The negated test sends NaN, zero and negative values to 0. Other values are truncated and
    // clamped to 127, so 3.7 becomes 3.
    if (!(value > 0.0f))
        return 0;
    return value >= 127.0f ? 127 : static_cast<uint8_t>(value);
}

}  // namespace

CTarvoInterpret::CTarvoInterpret()
{
    m_pParamMap = TarvoTables::ParamMap.data();
    m_nNameLength = kNameLength;
}

bool CTarvoInterpret::InitNumParams()
{
    // The map pointer comes from the constructor; without it no count is made.
    if (!m_pParamMap)
        return false;
    // InitParams loops over m_nMapRows, so it depends on this count being set first.
    m_nMapRows = static_cast<uint32_t>(TarvoTables::ParamMap.size());
    m_nParams = 0;
    for (uint32_t r = 0; r < m_nMapRows; ++r)
        m_nParams += TarvoTables::GroupInstances(m_pParamMap[r].def.flags);
    return true;
}

bool CTarvoInterpret::InitParams()
{
    // The preset image covers 195 bytes from address 18, so GenerateData mirrors only bytes
    // addressed from 18 up to 212.
    m_nPresetBase = 18;
    m_vPreset.assign(195, 0);
    m_vCtlTables = {TarvoTables::aMidiCntl, TarvoTables::aEventCntl};
    m_nNameLength = kNameLength;
    uint32_t index = 0;
    for (uint32_t r = 0; r < m_nMapRows; ++r) {
        const TarvoTables::PARAM_MAP& row = m_pParamMap[r];
        const uint32_t n = TarvoTables::GroupInstances(row.def.flags);
        for (uint32_t j = 0; j < n; ++j) {
            // Remembers the running index of the first instance of the unit name and of the unit
            // ID.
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
    // Module 0's last record supplies the processor firmware; without that record this returns
    // false.
    const PROP_STRUCT* p = Module(0);
    if (!p)
        return false;
    // The minor version is capped at 99 so it cannot carry into the major. For example, version
    // 2.13 gives 213.
    if (pHundredths)
        *pHundredths = p->verMajor * 100u + (p->verMinor <= 99 ? p->verMinor : 99u);
    return true;
}

const CONF_ENTRY* CTarvoInterpret::Config(uint8_t code) const
{
    const CONF_ENTRY* found = nullptr;
    // The loop does not stop at the first match, so the last entry with the code wins; Module
    // below does the same.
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
    // The second byte adds a half step. For example, bytes (30, 64) give 30 - 18 + 0.5 = 12.5.
    case kMicGain: *pValue = b0 - 18.0f + (pBytes[1] >= 64 ? 0.5f : 0.0f); return true;
    // The fraction byte is scaled to tenths and truncated. For example, (5, 77) gives 770 / 128 =
    // 6, so the delay is 5.6.
    case kDelay: *pValue = b0 + static_cast<float>(pBytes[1] * 10 / 128) / 10.0f; return true;
    case kPhase:
    case kLowCut:
    case kAdMute:
    case kDaMute: *pValue = b0 < 64 ? 0.0f : 1.0f; return true;
    // The wire codes 1 and 2 are swapped against the value; GenerateData swaps them back.
    case kClockOutput: *pValue = b0 == 1 ? 2.0f : b0 == 2 ? 1.0f : 0.0f; return true;
    // Values of 25 or more read as on; GenerateData writes 30 for on and 21 for off.
    case kLineLevel: *pValue = b0 < 25 ? 0.0f : 1.0f; return true;
    case kAdddSignal: *pValue = b0 == 0 ? 0.0f : 1.0f; return true;
    case kAdddOverload: *pValue = b0 < 2 ? 0.0f : 1.0f; return true;
    case kAdInput:
    case kPhantom:
    // These ids have no float form here.
    case kUnitName: return false;
    default:
        // Ids numbered above kMadiChCount return false; every other id takes its first byte
        // unchanged.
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
    // Read-only parameters report success without writing anything.
    if (p.def.flags & PARAM_FLAG_READONLY)
        return PR_DONE;
    IUnitDataCallback* pLink = m_pOwner ? m_pOwner->DataCallback() : nullptr;
    // Only the unit name is written as text. A missing text gives PR_BAD_INDEX, and any other text
    // id gives PR_NOT_FOUND.
    if (p.def.kind == PARAM_KIND_TEXT) {
        if (!pText)
            return PR_BAD_INDEX;
        if (p.def.id != kUnitName)
            return PR_NOT_FOUND;
        // The frame carries seven-bit bytes, zeros after the name.
        const std::wstring kept = KeptText(nIndex, *pText);
        for (uint32_t i = 0; i < kNameLength; ++i)
            m_aMessage[i] = i < kept.size() ? static_cast<uint8_t>(kept[i]) : 0;
        // The message buffer is filled even when nothing is sent.
        if (bSend && pLink)
            pLink->SendData(UNIT_DATA_MESSAGE, m_aMessage, kNameLength);
        return PR_DONE;
    }

    uint8_t data[2] = {0, 0};
    switch (p.def.id) {
    case kMicGain: {
        // Reverses DataToFloat. For example, 12.5 gives v = 30.5, so byte 0 is 30 and byte 1 is
        // 64. Values below -18 give 0 and 0.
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
        // Rounds to the nearest choice and applies the swap that DataToFloat undoes.
        const int v = static_cast<int>(value + 0.5f);
        data[0] = v == 1 ? 2 : v == 2 ? 1 : 0;
        break;
    }
    case kLineLevel: data[0] = value >= 0.5f ? 30 : 21; break;
    // Adding 0.5 before truncation rounds to the nearest byte within 0 to 127.
    default: data[0] = WireByte(value + 0.5f); break;
    }
    // Handles at most two bytes. Each byte is mirrored into the preset image when its address
    // falls inside it, even without sending, and then goes out as a three-byte control message
    // (ctl, controller, value).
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
    // A null list is accepted only with a count of zero.
    if (!pIdentity || (!pList && nCount > 0) || m_vParams.empty())
        return false;
    m_Identity = *pIdentity;
    // Family, model, series and run go to the four consecutive ids starting at kFamilyId, instance
    // 0.
    const uint8_t identity[4] = {pIdentity->family, pIdentity->model, pIdentity->series, pIdentity->run};
    for (uint32_t k = 0; k < 4; ++k) {
        uint32_t index = 0;
        if (FindParameter(kFamilyId + k, 0, &index) && m_pOwner)
            m_pOwner->UpdExtParam(index, CUnitAdapt::NO_ENTRY, identity[k], nullptr, false, false);
    }
    // The copied records replace any earlier ones, and m_bHaveProps enables UpdateCaps.
    m_vProps.assign(pList, pList + nCount);
    m_bHaveProps = true;
    for (PROP_STRUCT& p : m_vProps) {
        // Names and codes come from the tables by module ID, overwriting whatever the caller's
        // records held.
        p.name = TarvoTables::ModuleName(p.moduleId);
        p.code = static_cast<uint8_t>(TarvoTables::ModuleCode(p.moduleId));
    }
    // Clearing every instance here means the walk rebuilds presence and choices from scratch. A
    // direct call to UpdateCaps instead applies the rows over the previous result.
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
    TV_UNIT u;
    u.family = m_Identity.family;
    // When module 0 is missing, fw stays 0.
    Firmware(&u.fw);
    bool foreign = false;  // a module outside the processor, panels, AD/DD, PHD and DA set
    for (const PROP_STRUCT& p : m_vProps) {
        // IDs of 16 or more never enter the bit set, but they still count as foreign below.
        if (p.moduleId < kTvModules)
            u.modules |= TvMod(p.moduleId);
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
    for (uint8_t m = 0; m < kTvModules; ++m)
        u.mod[m] = Module(m);
    for (uint8_t code = 0; code < 3; ++code)
        u.conf[code] = Config(code);
    const PROP_STRUCT* m3 = u.mod[3];
    const PROP_STRUCT* m4 = u.mod[4];
    const PROP_STRUCT* m12 = u.mod[12];
    const PROP_STRUCT* m13 = u.mod[13];
    const CONF_ENTRY* c0 = u.conf[0];
    const CONF_ENTRY* c1 = u.conf[1];
    const CONF_ENTRY* c2 = u.conf[2];

    // The configuration is reported invalid only when all of these hold: family 3, firmware above
    // 2.13, byte 1 of entry 2 equal to 1, and a foreign module. ConfStat receives the opposite.
    const bool invalid = c2 && u.family == 3 && u.fw > 213 && c2->data[1] == 1 && foreign;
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

    // Whether any pair of the AD (DA) modules is switched on by C0 (C1); read only when it exists.
    auto pairsActive = [](const CONF_ENTRY* c, const PROP_STRUCT* first, const PROP_STRUCT* second) {
        const uint8_t* d = c ? c->data : nullptr;
        // Without an entry the result is false. With one, pairs 0 and 1 count only if the first
        // module exists and pairs 2 and 3 only if the second does. For example, data {0, 0, 1, 0}
        // with the second module present counts as active.
        const bool none = (!d || d[0] == 0 || !first) && (!d || d[1] == 0 || !first) &&
                          !(second && d && d[2] != 0) && !(second && d && d[3] != 0);
        return !none;
    };
    u.active[0] = pairsActive(c0, m3, m4);
    u.active[1] = pairsActive(c1, m12, m13);
    WalkTarvoRows(TarvoCapRows(), u, m_vParams);

    uint32_t event = 0;
    // The property event is raised only after the walk, so it reflects the recomputed
    // capabilities.
    if (FindParameter(kPropertyEvent, 0, &event) && m_pOwner)
        m_pOwner->UpdExtParam(event, CUnitAdapt::NO_ENTRY, 0.0f, nullptr, true, false);
    return true;
}
