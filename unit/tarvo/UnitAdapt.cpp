/*
 * Presents an older-family unit to the facade as a flat table of external parameters, and keeps
 * that table in step with the interpreter's internal parameters through each entry's links.
 * Initialize sizes the table from the prototype rows, initializes the interpreter, lets the model
 * fill the entries, then seeds every value from its default. SetParam checks and stores an
 * external value, turns it into internal values with the model's ExtToInt, sends them and spreads
 * the result to other linked entries. Data coming from the unit goes the other way, through
 * UpdExtParam. m_pInterpreter must already be set by the model before Initialize.
 */
#include "unit/tarvo/UnitAdapt.h"

#include <cmath>

#include "shared/ParamEngine.h"
#include "unit/table/KaloProtoTables.h"
#include "unit/tarvo/UnitInterpreter.h"

CUnitAdapt::~CUnitAdapt() = default;

bool CUnitAdapt::Initialize(IUnitDataCallback* pDataCallback, IUnitParCallback* pParCallback,
                            UNIT_IDENTITY* pIdentity)
{
    if (!pDataCallback || !pParCallback || !pIdentity)
        return false;
    Terminate();
    m_pDataCallback = pDataCallback;
    m_pParCallback = pParCallback;
    // The entry count is the sum of each prototype row's instance count, so a row with three
    // instances adds three entries.
    m_nProtoRows = static_cast<uint32_t>(KaloTables::UnitParamProto.size());
    m_nParams = 0;
    for (const KaloTables::PARAM_PROTO& row : KaloTables::UnitParamProto)
        m_nParams += KaloTables::OlderInstances(row.olderCode);
    // The interpreter must be ready before the entries are built, because InitParamInfo fills in
    // each entry's links to internal indices.
    if (!m_pInterpreter || !m_pInterpreter->Initialize(pIdentity))
        return false;
    // Entries are reset to empty before the model fills them, so no links or definitions survive
    // from an earlier Initialize.
    m_vEntries.assign(m_nParams, EXT_ENTRY{});
    if (!InitParamInfo())
        return false;
    m_vValues.clear();
    m_vValues.resize(m_nParams);
    // Text entries get their own string, filled by the model's DefaultString; numeric entries
    // start at the definition's default.
    for (uint32_t i = 0; i < m_nParams; ++i) {
        if (m_vEntries[i].def.kind == PARAM_KIND_TEXT) {
            m_vValues[i].text = std::make_unique<std::wstring>();
            DefaultString(m_vEntries[i].def.id, m_vValues[i].text.get());
        } else {
            m_vValues[i].value = m_vEntries[i].def.def;
        }
    }
    return true;
}

// Drops the values and callbacks only; the entries, m_nParams and the interpreter's state are left
// as they are.
bool CUnitAdapt::Terminate()
{
    m_vValues.clear();
    m_pDataCallback = nullptr;
    m_pParCallback = nullptr;
    m_nProtoRows = 0;
    return true;
}

uint32_t CUnitAdapt::GetNumberParams()
{
    return m_nParams;
}

PARAM_RESULT CUnitAdapt::GetParamIndex(uint32_t id, uint32_t channel, uint32_t* index)
{
    if (!index)
        return PR_BAD_INDEX;
    // Linear search over (id, channel); when nothing matches, *index is set to one past the last
    // entry.
    for (uint32_t i = 0; i < m_vEntries.size(); ++i)
        if (m_vEntries[i].def.id == id && m_vEntries[i].def.channel == channel) {
            *index = i;
            return PR_DONE;
        }
    *index = static_cast<uint32_t>(m_vEntries.size());
    return PR_NOT_FOUND;
}

PARAM_RESULT CUnitAdapt::GetParamDef(uint32_t index, PARAM_DEF* def)
{
    if (!def || index >= m_vEntries.size())
        return PR_BAD_INDEX;
    *def = m_vEntries[index].def;
    return PR_DONE;
}

PARAM_RESULT CUnitAdapt::GetSetCat(uint32_t index, PARAM_SET_CAT* cat)
{
    if (!cat || index >= m_vEntries.size())
        return PR_BAD_INDEX;
    *cat = m_vEntries[index].cat;
    return PR_DONE;
}

PARAM_RESULT CUnitAdapt::GetParam(uint32_t index, float* value, std::wstring* text)
{
    // Both vectors are checked, so an index that is valid for the entries but beyond the values is
    // rejected.
    if (index >= m_vEntries.size() || index >= m_vValues.size())
        return PR_BAD_INDEX;
    const PARAM_DEF& def = m_vEntries[index].def;
    if (def.flags & PARAM_FLAG_UNAVAILABLE)
        return PR_NOT_AVAILABLE;
    if (def.kind == PARAM_KIND_TEXT) {
        if (!text)
            return PR_BAD_INDEX;
        *text = m_vValues[index].text ? *m_vValues[index].text : std::wstring();
    } else {
        if (!value)
            return PR_BAD_INDEX;
        *value = m_vValues[index].value;
    }
    // The stored value is copied out first, and then the model's GetModParam decides the final
    // result and may adjust what was copied.
    return GetModParam(index, value, text);
}

bool CUnitAdapt::InternalSettable(uint32_t nInternal)
{
    PARAM_DEF def;
    return m_pInterpreter && m_pInterpreter->GetParamDef(nInternal, &def) &&
           (def.flags & PARAM_FLAG_READONLY) == 0;
}

// values is prefilled with the external value, so any position that ExtToInt leaves alone keeps
// it; skip starts at all zero, mirroring the zeroed bool array given to the model.
PARAM_RESULT CUnitAdapt::LinkValues(uint32_t nExt, float value, std::vector<float>& values,
                                    std::vector<char>& skip)
{
    const size_t nLinks = m_vEntries[nExt].links.size();
    values.assign(nLinks, value);
    skip.assign(nLinks, 0);
    std::unique_ptr<bool[]> pSkip(new bool[nLinks]());
    const PARAM_RESULT r = ExtToInt(nExt, value, values.data(), pSkip.get());
    for (size_t k = 0; k < nLinks; ++k)
        skip[k] = pSkip[k] ? 1 : 0;
    return r;
}

PARAM_RESULT CUnitAdapt::SetParam(uint32_t index, float value, std::wstring* text, bool force, bool dependent,
                                  uint32_t blockId, bool, bool)
{
    if (index >= m_vEntries.size() || index >= m_vValues.size())
        return PR_BAD_INDEX;
    // A dependent write reaches the model's SetSlaveParam before any check, even if the entry
    // turns out to be read-only or the value out of range.
    if (dependent)
        SetSlaveParam(index, value, text, force, blockId);
    const EXT_ENTRY& entry = m_vEntries[index];
    if (entry.def.flags & PARAM_FLAG_READONLY)
        return PR_NOT_SETTABLE;
    // Rounding a NaN or an infinity has no meaning; no check may let one through.
    if (entry.def.kind != PARAM_KIND_TEXT && !std::isfinite(value))
        return PR_OUT_OF_RANGE;
    const PARAM_RESULT r = CheckCaps(index, value, 0);
    // Results ordered after PR_OUTSIDE_USABLE, and PR_UNCHANGED, end the call before anything is
    // stored; PR_DONE and the milder results continue on to the store.
    if (r > PR_OUTSIDE_USABLE || r == PR_UNCHANGED)
        return r;

    EXT_VALUE& stored = m_vValues[index];
    if (entry.def.kind == PARAM_KIND_TEXT) {
        // Held, and reported to the writer, as the unit will keep it.
        if (text && m_pInterpreter && entry.links.size() == 1)
            *text = m_pInterpreter->KeptText(entry.links[0], *text);
        // The text is stored only when it differs from the current string; a differing text
        // replaces the stored string with a new copy.
        const PARAM_RESULT t = ParamEngine::StoreText(
            kOlderParamRules, text, false,
            [&](const std::wstring& t) { return stored.text && *stored.text == t; },
            [&](const std::wstring& t) {
                stored.text = std::make_unique<std::wstring>(t);
                return true;
            });
        if (t != PR_DONE)
            return t;
    } else {
        const float previous = stored.value;
        // UpdParamLim and GenCapsCb run only when the stored number actually changed; they are
        // given the value from before the store.
        if (ParamEngine::StoreNumber(kOlderParamRules, entry.def, stored.value, value, false) == PR_UNCHANGED)
            return PR_UNCHANGED;
        UpdParamLim(index);
        GenCapsCb(index, previous);
    }
    // A milder result such as PR_OUTSIDE_USABLE keeps the value locally but sends nothing to the
    // unit unless force is set.
    if (r != PR_DONE && !force)
        return r;  // stored, not sent

    if (!m_pInterpreter)
        return r;
    // With one link, the value goes straight to that internal parameter. UpdExtParam is then given
    // this entry as nSkip, so only the other entries sharing that internal parameter are
    // refreshed.
    if (entry.links.size() == 1) {
        const uint32_t link = entry.links[0];
        if (InternalSettable(link)) {
            m_pInterpreter->GenerateData(link, value, text, true);
            UpdExtParam(link, index, value, text, false, false);
        }
    } else if (entry.links.size() > 1) {
        std::vector<float> values;
        std::vector<char> skip;
        LinkValues(index, value, values, skip);
        // The copy keeps the loops independent of changes to entry.links made during GenerateData
        // or UpdExtParam.
        const std::vector<uint32_t> links = entry.links;  // the model may not change them, but be safe
        // Every internal value is sent before any external entry is refreshed. Read-only and
        // skipped links are left out of both passes.
        for (size_t k = 0; k < links.size(); ++k)
            if (!skip[k] && InternalSettable(links[k]))
                m_pInterpreter->GenerateData(links[k], values[k], text, true);
        for (size_t k = 0; k < links.size(); ++k)
            if (!skip[k] && InternalSettable(links[k]))
                UpdExtParam(links[k], index, values[k], text, false, false);
    }
    return r;
}

PARAM_RESULT CUnitAdapt::UpdExtParam(uint32_t nInternal, uint32_t nSkip, float value, std::wstring* pText,
                                     bool bForce, bool)
{
    // Walks every entry and acts only on those whose links include nInternal. With one link the
    // value is taken as it is; with two or more, the model's IntToExt converts it for that entry.
    for (uint32_t e = 0; e < m_vEntries.size() && e < m_vValues.size(); ++e) {
        const EXT_ENTRY& entry = m_vEntries[e];
        if (e == nSkip)
            continue;
        bool linked = false;
        for (uint32_t link : entry.links)
            linked = linked || link == nInternal;
        if (!linked)
            continue;
        float extValue = value;
        std::wstring extText = pText ? *pText : std::wstring();
        PARAM_RESULT r = PR_DONE;
        if (entry.links.size() >= 2)
            r = IntToExt(e, nInternal, value, &extValue, &extText);
        EXT_VALUE& stored = m_vValues[e];
        // Text entries are always overwritten. They are reported when no text came in, when the
        // converted text differs from the text that came in, or when bForce is set.
        if (entry.def.kind == PARAM_KIND_TEXT) {
            stored.text = std::make_unique<std::wstring>(extText);
            const bool differs = !pText || *pText != extText;
            if ((differs || bForce) && m_pParCallback)
                m_pParCallback->UnitParamChanged(PCR_VALUE, e, 0.0f, stored.text.get());
            continue;
        }
        // A failed conversion leaves that numeric entry unchanged and unreported.
        if (r != PR_DONE)
            continue;
        const float previous = stored.value;
        stored.value = extValue;
        // The value is stored even when equal, but limits, the model's callback and the report
        // only follow a real change or bForce.
        if (previous == extValue && !bForce)
            continue;
        UpdParamLim(e);
        GenCapsCb(e, previous);
        if (m_pParCallback)
            m_pParCallback->UnitParamChanged(PCR_VALUE, e, extValue, nullptr);
    }
    return PR_DONE;
}

PARAM_RESULT CUnitAdapt::CheckCaps(uint32_t index, float value, uint32_t)
{
    if (m_vEntries.empty() || index >= m_vEntries.size())
        return PR_BAD_INDEX;
    const EXT_ENTRY& entry = m_vEntries[index];
    PARAM_RESULT r = PR_DONE;
    // An entry with no links is checked only by the model. With one link, the interpreter checks
    // the value directly. With several, each non-skipped internal value is checked in link order,
    // stopping at the first result that is not PR_DONE. The model's CheckDynCaps runs only once
    // all of these pass.
    if (entry.links.empty()) {
        r = CheckExtCaps(index, value);
    } else if (!m_pInterpreter) {
        r = PR_BAD_INDEX;
    } else if (entry.links.size() == 1) {
        r = m_pInterpreter->CheckCaps(entry.links[0], value);
    } else {
        std::vector<float> values;
        std::vector<char> skip;
        r = LinkValues(index, value, values, skip);
        for (size_t k = 0; r == PR_DONE && k < entry.links.size(); ++k)
            if (!skip[k])
                r = m_pInterpreter->CheckCaps(entry.links[k], values[k]);
    }
    if (r != PR_DONE)
        return r;
    return CheckDynCaps(index, value);
}

bool CUnitAdapt::BlockParam(uint32_t, uint32_t)
{
    return false;
}

uint32_t CUnitAdapt::GetParamBlock(uint32_t)
{
    return 0;
}

// The returned array belongs to the interpreter and is handed out without copying.
bool CUnitAdapt::GetUnitProperties(uint32_t* count, PROP_STRUCT** props)
{
    if (!count || !props || !m_pInterpreter)
        return false;
    uint32_t n = 0;
    PROP_STRUCT* list = m_pInterpreter->Properties(&n);
    if (!list)
        return false;
    *count = n;
    *props = list;
    return true;
}

bool CUnitAdapt::GetConfigInfo(CONF_INFO** info, uint32_t* count)
{
    if (!count || !info || !m_pInterpreter)
        return false;
    uint32_t n = 0;
    CONF_INFO* list = m_pInterpreter->ConfigInfo(&n);
    if (!list)
        return false;
    *count = n;
    *info = list;
    return true;
}

bool CUnitAdapt::SetConfigInfo(CONF_INFO* info, uint32_t count)
{
    if (!m_pInterpreter || !m_pDataCallback || (!info && count > 0))
        return false;
    // Each entry becomes five bytes: its code and then four data bytes, which are zero when data
    // is null. Two entries give ten bytes, in the same layout the interpreter parses for
    // UNIT_DATA_CONFIG.
    std::vector<uint8_t> bytes;
    bytes.reserve(count * 5u);
    for (uint32_t i = 0; i < count; ++i) {
        bytes.push_back(info[i].code);
        for (int j = 0; j < 4; ++j)
            bytes.push_back(info[i].data ? info[i].data[j] : 0);
    }
    uint8_t none = 0;
    // An empty list still passes a non-null pointer, to a single zero byte, with length 0.
    return m_pDataCallback->SendData(UNIT_DATA_CONFIG, bytes.empty() ? &none : bytes.data(),
                                     static_cast<uint32_t>(bytes.size()));
}

// Gives out a pointer to the interpreter's own preset image, not a copy. VL_E_NOTREADY means the
// image is empty.
tVlResult CUnitAdapt::GetPreset(uint32_t* size, uint8_t** data)
{
    if (!size || !data)
        return VL_E_POINTER;
    if (!m_pInterpreter || !m_pInterpreter->PresetImage())
        return VL_E_NOTREADY;
    *size = m_pInterpreter->PresetSize();
    *data = m_pInterpreter->PresetImage();
    return VL_OK;
}

tVlResult CUnitAdapt::SetPreset(uint32_t size, uint8_t* data)
{
    if (!data)
        return VL_E_POINTER;
    if (!m_pInterpreter)
        return VL_E_NOTREADY;
    // The incoming preset must be exactly the size of the current image. It is sent to the unit
    // only; the local image is not changed here.
    if (size != m_pInterpreter->PresetSize())
        return VL_E_INVALIDARG;
    if (!m_pDataCallback || !m_pDataCallback->SendData(UNIT_DATA_PRESET, data, size))
        return VL_E_FAIL;
    return VL_OK;
}

tVlResult CUnitAdapt::ProcessUnitData(UNIT_DATA_TYPES kind, uint8_t* data, uint32_t length)
{
    if (!m_pInterpreter)
        return PR_BAD_INDEX;
    return m_pInterpreter->ProcessUnitData(kind, data, length);
}

// Sends the interpreter's current image to the unit unchanged.
bool CUnitAdapt::DownloadPreset()
{
    if (!m_pInterpreter || !m_pInterpreter->PresetImage() || !m_pDataCallback)
        return false;
    return m_pDataCallback->SendData(UNIT_DATA_PRESET, m_pInterpreter->PresetImage(),
                                     m_pInterpreter->PresetSize());
}

bool CUnitAdapt::SetProperties(UNIT_IDENTITY* identity, PROP_STRUCT* props, uint32_t count)
{
    return m_pInterpreter ? m_pInterpreter->SetProperties(identity, props, count) : false;
}

// This and the operations that follow do nothing on this unit family and report success;
// BlockParam and GetParamBlock above likewise block nothing and report block 0.
int CUnitAdapt::ProcessIpData(char*, int, bool)
{
    return 0;
}

tVlResult CUnitAdapt::Restart(bool)
{
    return VL_OK;
}

tVlResult CUnitAdapt::Reload(bool)
{
    return VL_OK;
}

tVlResult CUnitAdapt::Identify(uint32_t)
{
    return VL_OK;
}

tVlResult CUnitAdapt::SetNetwork(NETWORK_PORTS, bool, std::wstring, std::wstring, std::wstring, std::wstring)
{
    return VL_OK;
}

tVlResult CUnitAdapt::FlashProgram(uint32_t, char*)
{
    return VL_OK;
}

tVlResult CUnitAdapt::Resync(bool)
{
    return VL_OK;
}

tVlResult CUnitAdapt::ClearSettings()
{
    return VL_OK;
}

void CUnitAdapt::ProcessTimer() {}
