/*
 * Models an older-family unit's memory as internal parameters, each tied to the unit addresses of
 * its data bytes and to the controllers that carry those addresses per MIDI channel. Initialize
 * asks the model for the parameter count and then for the layout, which it builds with AddParam.
 * ProcessUnitData decodes control changes, heartbeats, whole presets, the name message and
 * configuration records. For each decoded value it calls the owning CUnitAdapt's UpdExtParam with
 * NO_ENTRY, so every linked external entry gets the new value. A local copy of the preset image
 * lets a multi-byte parameter be decoded again whenever any one of its bytes changes.
 */
#include "unit/tarvo/UnitInterpreter.h"

#include "shared/ParamEngine.h"
#include "unit/tarvo/UnitAdapt.h"

CUnitInterpreter::~CUnitInterpreter() = default;

bool CUnitInterpreter::Initialize(UNIT_IDENTITY* pIdentity)
{
    if (!pIdentity)
        return false;
    Terminate();
    // A count of zero fails here, because AddParam cannot place any parameter in an empty vector.
    if (!InitNumParams() || m_nParams == 0)
        return false;
    // The parameter vector and the identity are set up before InitParams, because the model places
    // parameters by index and may read the identity.
    m_vParams.assign(m_nParams, INT_PARAM{});
    m_Identity = *pIdentity;
    if (!InitParams())
        return false;
    m_vMatch.assign(MATCH_ROOM, 0);
    return true;
}

std::wstring CUnitInterpreter::KeptText(uint32_t nIndex, const std::wstring& text) const
{
    if (nIndex != m_nNameParam || m_nNameParam == NO_PARAM)
        return text;
    // Text is cut to the name length, and every character outside 0x20–0x7E becomes '?'; with a
    // length of 4, "Zürich" is kept as "Z?ri".
    std::wstring kept = text.substr(0, m_nNameLength);
    for (wchar_t& c : kept)
        if (c < 0x20 || c > 0x7E)
            c = L'?';
    return kept;
}

bool CUnitInterpreter::Terminate()
{
    m_Identity = UNIT_IDENTITY{};
    m_vProps.clear();
    m_bHaveProps = false;
    m_vConfig.clear();
    m_vConfigInfo.clear();
    m_nParams = 0;
    m_nPresetBase = 0;
    m_vPreset.clear();
    m_vParams.clear();
    m_vMatch.clear();
    m_nMapRows = 0;
    m_vCtlTables.clear();
    m_nNameParam = NO_PARAM;
    m_nNameLength = 0;
    m_nUnitIdParam = NO_PARAM;
    m_nLastUnitId = 0;
    return true;
}

bool CUnitInterpreter::AddParam(uint32_t nIndex, const TarvoTables::PARAM_MAP* pRow, uint32_t nInstance)
{
    if (!pRow || nIndex >= m_vParams.size())
        return false;
    INT_PARAM& p = m_vParams[nIndex];
    p = INT_PARAM{};
    p.def = pRow->def;
    p.def.channel = nInstance;
    p.bytes = pRow->bytes;
    p.ctl = pRow->ctl;
    const uint32_t* pTable = pRow->ctl < m_vCtlTables.size() ? m_vCtlTables[pRow->ctl] : nullptr;
    for (uint32_t k = 0; k < p.bytes; ++k) {
        // Addresses are consecutive per instance and wrap at 8 bits: with 2 bytes, base 0x10 and
        // instance 3, they are 0x16 and 0x17.
        const uint8_t address = static_cast<uint8_t>((p.bytes % 256) * nInstance + k + pRow->base);
        uint8_t controller = 0;
        // The controller is the first position in the channel table that holds this address, or
        // 255 if the address is absent. It stays 0 when the row has no table.
        if (pTable) {
            controller = 255;
            for (uint32_t c = 0; c < TarvoTables::kControllers; ++c)
                if (pTable[c] == address) {
                    controller = static_cast<uint8_t>(c);
                    break;
                }
        }
        p.addresses.push_back(address);
        p.controllers.push_back(controller);
    }
    // One choice slot is made per enumeration index from 0 to max; all start at zero, meaning not
    // offered.
    if (p.def.kind == PARAM_KIND_ENUM && p.def.max >= 0.0f)
        p.choices.assign(static_cast<size_t>(static_cast<int>(p.def.max + 1.0f)), 0);
    return true;
}

bool CUnitInterpreter::FindParameter(uint32_t id, uint32_t nInstance, uint32_t* pIndex) const
{
    for (uint32_t i = 0; i < m_vParams.size(); ++i)
        if (m_vParams[i].def.id == id && m_vParams[i].def.channel == nInstance) {
            if (pIndex)
                *pIndex = i;
            return true;
        }
    // When nothing matches, *pIndex is set to m_nParams.
    if (pIndex)
        *pIndex = m_nParams;
    return false;
}

bool CUnitInterpreter::GetParamDef(uint32_t nIndex, PARAM_DEF* pDef) const
{
    if (!pDef || nIndex >= m_vParams.size())
        return false;
    *pDef = m_vParams[nIndex].def;
    return true;
}

PARAM_RESULT CUnitInterpreter::CheckCaps(uint32_t nIndex, float value) const
{
    // An index out of range and a parameter not offered both give PR_NOT_PRESENT. For
    // enumerations, an item is accepted only where its choice slot is non-zero.
    if (nIndex >= m_vParams.size() || !m_vParams[nIndex].present)
        return PR_NOT_PRESENT;
    const INT_PARAM& p = m_vParams[nIndex];
    return ParamEngine::CheckValue(kOlderParamRules, p.def, value, false, [&](uint32_t item) {
        return item < p.choices.size() && p.choices[item] != 0;
    });
}

bool CUnitInterpreter::PresetToFloat(uint32_t nIndex, float* pValue)
{
    if (!pValue || nIndex >= m_vParams.size())
        return false;
    const INT_PARAM& p = m_vParams[nIndex];
    if (p.bytes == 0 || p.addresses.empty())
        return false;
    std::vector<uint8_t> bytes;
    for (uint8_t address : p.addresses) {
        // Each address is taken relative to the preset base: with base 0x20, address 0x25 reads
        // image byte 5. A single byte outside the image fails the whole decode.
        if (address < m_nPresetBase || address >= m_nPresetBase + m_vPreset.size())
            return false;
        bytes.push_back(m_vPreset[address - m_nPresetBase]);
    }
    return DataToFloat(nIndex, bytes.data(), pValue);
}

bool CUnitInterpreter::CmdToIndex(const uint8_t* pMessage, uint32_t* pCount, uint32_t** ppList,
                                  uint32_t* pAddress)
{
    if (!pMessage || !pCount || !ppList || !pAddress)
        return false;
    // The low nibble of the first byte selects the channel and the second byte is the controller.
    // The address then comes from that channel's table.
    const uint32_t channel = pMessage[0] % 16;
    const uint32_t controller = pMessage[1];
    if (channel >= m_vCtlTables.size() || !m_vCtlTables[channel] || controller >= TarvoTables::kControllers)
        return false;
    const uint32_t address = m_vCtlTables[channel][controller];
    *pAddress = address;
    uint32_t nCount = 0;
    // Each parameter is listed at most once, and at most MATCH_ROOM of them are kept.
    for (uint32_t i = 0; i < m_vParams.size() && nCount < m_vMatch.size(); ++i)
        for (uint8_t a : m_vParams[i].addresses)
            if (a == address) {
                m_vMatch[nCount++] = i;
                break;
            }
    *pCount = nCount;
    *ppList = m_vMatch.data();
    return nCount > 0;
}

PROP_STRUCT* CUnitInterpreter::Properties(uint32_t* pCount)
{
    if (pCount)
        *pCount = static_cast<uint32_t>(m_vProps.size());
    return m_vProps.empty() ? nullptr : m_vProps.data();
}

CONF_INFO* CUnitInterpreter::ConfigInfo(uint32_t* pCount)
{
    // The views are rebuilt from the stored entries on every call and point into m_vConfig, so
    // changing the configuration invalidates them.
    m_vConfigInfo.resize(m_vConfig.size());
    for (size_t i = 0; i < m_vConfig.size(); ++i)
        m_vConfigInfo[i] = CONF_INFO{m_vConfig[i].code, m_vConfig[i].data};
    if (pCount)
        *pCount = static_cast<uint32_t>(m_vConfigInfo.size());
    return m_vConfigInfo.empty() ? nullptr : m_vConfigInfo.data();
}

PARAM_RESULT CUnitInterpreter::ProcessUnitData(UNIT_DATA_TYPES kind, const uint8_t* pData, uint32_t nLength)
{
    switch (kind) {
    case UNIT_DATA_CONTROL: {
        if (!pData || nLength != 3)
            return PR_BAD_INDEX;
        uint32_t nCount = 0;
        uint32_t* pList = nullptr;
        uint32_t address = 0;
        if (!CmdToIndex(pData, &nCount, &pList, &address))
            return PR_NOT_FOUND;
        // When the address lies inside the image, the new byte is written there first. Each
        // matching parameter is then decoded from the whole image, so its other bytes are kept.
        // Outside the image, only the message's value byte is decoded.
        const bool inImage = address >= m_nPresetBase && address < m_nPresetBase + m_vPreset.size();
        if (inImage)
            m_vPreset[address - m_nPresetBase] = pData[2];
        // Copied: decoding may run a model operation that asks for matches again.
        const std::vector<uint32_t> list(pList, pList + nCount);
        for (uint32_t i : list) {
            float value = 0.0f;
            const bool ok = inImage ? PresetToFloat(i, &value) : DataToFloat(i, &pData[2], &value);
            if (ok && m_pOwner)
                m_pOwner->UpdExtParam(i, CUnitAdapt::NO_ENTRY, value, nullptr, false, false);
        }
        return PR_DONE;
    }
    case UNIT_DATA_HEARTBEAT:
        if (!pData || nLength != 5)
            return PR_BAD_INDEX;
        // The unit id, in byte 4, is reported only when it differs from the last one seen.
        if (pData[4] != m_nLastUnitId) {
            m_nLastUnitId = pData[4];
            if (m_pOwner)
                m_pOwner->UpdExtParam(m_nUnitIdParam, CUnitAdapt::NO_ENTRY, static_cast<float>(pData[4]),
                                      nullptr, false, false);
        }
        return PR_DONE;
    case UNIT_DATA_PRESET:
        // The image is replaced only by data of its current size. Every parameter is then decoded
        // again and its change is forced out.
        if (!pData || nLength != m_vPreset.size())
            return PR_BAD_INDEX;
        m_vPreset.assign(pData, pData + nLength);
        for (uint32_t i = 0; i < m_vParams.size(); ++i) {
            float value = 0.0f;
            if (PresetToFloat(i, &value) && m_pOwner)
                m_pOwner->UpdExtParam(i, CUnitAdapt::NO_ENTRY, value, nullptr, true, false);
        }
        return PR_DONE;
    case UNIT_DATA_MESSAGE: {
        if (!pData || nLength != m_nNameLength)
            return PR_BAD_INDEX;
        // Bytes are widened as Latin-1, the inverse of the narrowing on the way out.
        std::wstring name;
        // The name ends at the first zero byte or at the name length, whichever comes first.
        for (uint32_t i = 0; i < nLength && pData[i] != 0; ++i)
            name.push_back(static_cast<wchar_t>(pData[i]));
        if (m_pOwner)
            m_pOwner->UpdExtParam(m_nNameParam, CUnitAdapt::NO_ENTRY, 0.0f, &name, true, false);
        return PR_DONE;
    }
    case UNIT_DATA_CONFIG:
        if (!pData && nLength > 0)
            return PR_BAD_INDEX;
        m_vConfig.clear();
        m_vConfigInfo.clear();
        // Records are five bytes each and a shorter remainder is dropped, so 12 bytes give two
        // entries. The old views are cleared, and UpdateCaps is run after the new records are in.
        for (uint32_t k = 0; k + 5 <= nLength; k += 5) {
            CONF_ENTRY e;
            e.code = pData[k];
            for (int j = 0; j < 4; ++j)
                e.data[j] = pData[k + 1 + static_cast<uint32_t>(j)];
            m_vConfig.push_back(e);
        }
        UpdateCaps();
        return PR_DONE;
    default: return PR_DONE;
    }
}
