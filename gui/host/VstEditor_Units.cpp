// The editor's unit list, the fan-out of unit events to the sections and the queries the
// sections make.
#include <algorithm>

#include "gui/host/VstEditor.h"
#include "gui/meters/VlPpmBar.h"
#include "shared/VlProfile.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// The text of a parameter at channel 0; empty when it cannot be found or read.
bool ReadText(IVlParams* pParams, uint32_t id, std::wstring* pText)
{
    // Resolves the id to a flat index at channel 0, then reads the parameter only for its text;
    // the float value is thrown away. False when pParams is null or either call does not answer
    // PR_DONE.
    uint32_t index = 0;
    if (!pParams || pParams->GetParamIndex(id, 0, &index) != PR_DONE)
        return false;
    float value = 0.f;
    return pParams->GetParam(index, &value, pText) == PR_DONE;
}

// Treats the parameter as a per-channel flag: true as soon as one of the first
// CUnitMan::kNumAnalog channels reads above 0.5. A channel whose index or value cannot be read
// counts as absent. pParams must not be null; CheckCaps checks it before calling.
bool AnyPresent(IVlParams* pParams, uint32_t id)
{
    for (uint32_t c = 0; c < CUnitMan::kNumAnalog; ++c) {
        uint32_t index = 0;
        float value = 0.f;
        if (pParams->GetParamIndex(id, c, &index) == PR_DONE &&
            pParams->GetParam(index, &value, nullptr) == PR_DONE && value > 0.5f)
            return true;
    }
    return false;
}

}  // namespace

// Excludes only a unit whose device-type text can be read and is one of the two pen types;
// unreadable type text, including null params, counts as usable.
bool CVstEditor::IsUsable(IVlParams* pParams) const
{
    std::wstring sType;
    if (!ReadText(pParams, kPidDeviceType, &sType))
        return true;
    return !DevTypeIsOneOf(sType, {DEVTYPE_PEN, DEVTYPE_PENMOD});
}

void CVstEditor::UpdChanRefs()
{
    // Numbers channels globally per type, in list order: with AD counts 8 and 4, the first unit
    // starts at 0, the second at 8, and the next free AD channel is 12. Entries without a model
    // add nothing. GetUnitMan searches these ranges, so this must run after every change of order
    // or of a unit's channel counts.
    static constexpr CHAN_TYPE aOrder[] = {CHAN_AD, CHAN_DA, CHAN_RTPRESET, CHAN_MATRIX, CHAN_CONFIG};
    std::array<uint32_t, CHAN_TYPE_COUNT> aTotal{};
    for (auto& d : m_vUnits) {
        if (!d.pUnitMan)
            continue;
        for (CHAN_TYPE t : aOrder) {
            d.pUnitMan->SetFirstChan(t, aTotal[t]);
            aTotal[t] += d.pUnitMan->GetNumChans(t);
        }
    }
}

tVlResult CVstEditor::StatusChanged(const std::wstring& key, VL_STATUS status)
{
    auto it =
        std::find_if(m_vUnits.begin(), m_vUnits.end(), [&](const GUI_UNIT_DESC& d) { return d.key == key; });
    // An unknown key or an entry without a model is ignored but still answers VL_OK; a ready
    // status that came before the unit was listed is picked up in InventoryChanged.
    if (it == m_vUnits.end() || !it->pUnitMan)
        return VL_OK;
    it->status = status;
    if (status == VL_STATUS_READY) {
        if (IsUsable(it->pVlParams)) {
            CUnitMan* pUnit = it->pUnitMan;
            // Bind, renumber, then enable, so the unit's first channels are set before it is
            // enabled. A ready unit that is not usable only has its status stored, and the layout
            // is redone on the next idle step.
            pUnit->Initialize(it->pVlParams);
            UpdChanRefs();
            pUnit->EnableUnit(true);
            RaisePending(VC_ALL);
        }
    } else {
        it->pUnitMan->EnableUnit(false);
    }
    return VL_OK;
}

tVlResult CVstEditor::InventoryChanged(uint32_t count, INVENT_DESC* list)
{
    if (!list)
        return 0x80004003;
    // Builds the new list in inventory order, matching old entries by key: a matched entry keeps
    // its model, an unmatched one gets a new model, and old entries left unmatched lose theirs.
    // vTaken lets each old entry match once, so a key listed twice gets a fresh model for its
    // second occurrence.
    std::vector<GUI_UNIT_DESC> vNew;
    vNew.reserve(count);
    std::vector<bool> vTaken(m_vUnits.size(), false);
    bool bChanged = false;
    std::vector<CUnitMan*> vEnable;
    for (uint32_t j = 0; j < count; ++j) {
        GUI_UNIT_DESC d{list[j].name, list[j].status, list[j].params, nullptr};
        auto it = std::find_if(m_vUnits.begin(), m_vUnits.end(),
                               [&](const GUI_UNIT_DESC& o) { return o.key == d.key; });
        if (it != m_vUnits.end() && !vTaken[static_cast<size_t>(it - m_vUnits.begin())]) {
            const auto i = static_cast<size_t>(it - m_vUnits.begin());
            vTaken[i] = true;
            d.pUnitMan = it->pUnitMan;
            // A kept entry at a new position counts as a change: old A,B and new B,A mark both.
            if (i != j)
                bChanged = true;
        } else {
            // A new model that is not ready is listed disabled and does not count as a change by
            // itself.
            d.pUnitMan = new CUnitMan(this);
            if (d.status == VL_STATUS_READY && IsUsable(d.pVlParams) && d.pUnitMan->Initialize(d.pVlParams)) {
                // Its StatusChanged to ready came before the unit was listed: enable it now.
                vEnable.push_back(d.pUnitMan);
                bChanged = true;
            }
        }
        vNew.push_back(d);
    }
    for (size_t i = 0; i < m_vUnits.size(); ++i) {
        if (vTaken[i])
            continue;
        if (CUnitMan* pUnit = m_vUnits[i].pUnitMan) {
            // The unit's interface may be gone already: release nothing on it.
            pUnit->m_pVlParams = nullptr;
            pUnit->m_pPpmCntl = nullptr;
            delete pUnit;
        }
        bChanged = true;
    }
    // Swap, index and renumber before enabling, so the enabled models are already in m_vKnownUnits
    // for GetVlParams and have their channel ranges for GetUnitMan.
    m_vUnits.swap(vNew);
    IndexUnits();
    UpdChanRefs();
    for (CUnitMan* pUnit : vEnable)
        pUnit->EnableUnit(true);
    if (bChanged)
        RaisePending(VC_ALL);
    return VL_OK;
}

tVlResult CVstEditor::ParamChanged(CUnitMan* pUnit, bool bUnitLevel, uint32_t reason, uint32_t index,
                                   float value, std::wstring* text)
{
    // Without a unit, every section or the unit's parameters, nothing is passed on and a non-OK
    // code is answered.
    if (!pUnit || !AllSections() || !pUnit->m_pVlParams)
        return 11;
    PARAM_DEF def{};
    const bool bDef = pUnit->m_pVlParams->GetParamDef(index, &def) == PR_DONE;
    for (VL_SECTION s : kSectionFanOutOrder)
        m_aSections[s]->ParamChanged(pUnit, bUnitLevel, reason, index, value, text);
    // A change of the unit-id parameter at channel level, with a frame open, marks the whole frame
    // for redraw.
    if (frame && !bUnitLevel && bDef && def.id == kPidUnitId)
        m_bRedrawAll = true;
    return VL_OK;
}

void CVstEditor::PpmChanged(CUnitMan* pUnit, uint32_t count, SPpmBuffer* records)
{
    if (count == 0 || !records || !pUnit || !AllSections())
        return;
    // The records are stored in the model before the fan-out, since the sections are passed only
    // the unit. The configuration section is left out, and the renderer's Begin/End pair brackets
    // every other section's meter update.
    pUnit->StorePpm(count, records);
    CvlPpmBarPlatformRenderer::BeginPpmUpdates();
    for (VL_SECTION s : kSectionFanOutOrder)
        if (s != SECTION_CONFIG)
            m_aSections[s]->PpmChanged(pUnit);
    CvlPpmBarPlatformRenderer::EndPpmUpdates();
    pUnit->CollectPpmKeep(count, records);
}

PARAM_RESULT CVstEditor::CheckCaps(uint32_t index, float)
{
    PARAM_DEF def{};
    // An out-of-range or undefined layout index answers PR_NOT_FOUND; an empty unit list answers
    // PR_NO_EFFECT_PARAM.
    if (index >= LO_PARAM_COUNT || GetParamDef(index, &def) != PR_DONE)
        return PR_NOT_FOUND;
    if (m_vUnits.empty())
        return PR_NO_EFFECT_PARAM;
    // The AD and DA layout parameters answer PR_DONE as soon as a listed unit flags any channel
    // present; any other parameter answers PR_DONE at the first entry with a model. The first
    // model found without parameters ends the check with PR_NO_EFFECT_PARAM; when no entry
    // decides, the answer is PR_NOT_PRESENT.
    for (const auto& d : m_vUnits) {
        if (!d.pUnitMan)
            continue;
        IVlParams* pParams = d.pUnitMan->m_pVlParams;
        if (!pParams)
            return PR_NO_EFFECT_PARAM;
        if (def.id == LO_PARAM_AD) {
            if (AnyPresent(pParams, kPidAdPresent))
                return PR_DONE;
        } else if (def.id == LO_PARAM_DA) {
            if (AnyPresent(pParams, kPidDaPresent))
                return PR_DONE;
        } else {
            return PR_DONE;
        }
    }
    return PR_NOT_PRESENT;
}

uint32_t CVstEditor::GetNumUnits(CHAN_TYPE type) const
{
    // Counts units, not channels: only entries whose model has at least one channel of the type.
    return static_cast<uint32_t>(std::count_if(
        m_vUnits.begin(), m_vUnits.end(),
        [type](const GUI_UNIT_DESC& d) { return d.pUnitMan && d.pUnitMan->GetNumChans(type) != 0; }));
}

uint32_t CVstEditor::GetNumChans(CHAN_TYPE type) const
{
    uint32_t n = 0;
    for (const auto& d : m_vUnits)
        if (d.pUnitMan)
            n += d.pUnitMan->GetNumChans(type);
    return n;
}

CUnitMan* CVstEditor::GetUnitMan(CHAN_TYPE type, uint32_t nChan) const
{
    // A unit holds nChan when it lies in [first, first + count), so a unit with no channels of the
    // type never holds. Example: AD ranges [0,8) and [8,12); asking for 9 after a hit on unit 0
    // finds unit 1 inside the hint window.
    const auto holds = [type, nChan](const GUI_UNIT_DESC& d) {
        if (!d.pUnitMan)
            return false;
        const uint32_t nFirst = d.pUnitMan->GetFirstChan(type);
        return nFirst <= nChan && nChan < nFirst + d.pUnitMan->GetNumChans(type);
    };
    // Callers walk the channels in order: the unit found last, or the one after it, holds the
    // next channel asked for, so a walk over every unit does not search the list each time.
    for (size_t i = m_nUnitHint; i < m_vUnits.size() && i < m_nUnitHint + 2; ++i)
        if (holds(m_vUnits[i])) {
            m_nUnitHint = i;
            return m_vUnits[i].pUnitMan;
        }
    // Full scan; null when the channel lies past every range. A hint left past the end after the
    // list shrank skips the window and lands here.
    for (size_t i = 0; i < m_vUnits.size(); ++i)
        if (holds(m_vUnits[i])) {
            m_nUnitHint = i;
            return m_vUnits[i].pUnitMan;
        }
    return nullptr;
}

void CVstEditor::IndexUnits()
{
    m_vKnownUnits.clear();
    for (const auto& d : m_vUnits)
        if (d.pUnitMan)
            m_vKnownUnits.push_back(d.pUnitMan);
    // Sorted by pointer value so GetVlParams can use binary_search.
    std::sort(m_vKnownUnits.begin(), m_vKnownUnits.end());
}

IVlParams* CVstEditor::GetVlParams(CUnitMan* pUnit) const
{
    // Only a unit still listed: a section may hold a model the last inventory change deleted.
    if (!pUnit || !std::binary_search(m_vKnownUnits.begin(), m_vKnownUnits.end(), pUnit))
        return nullptr;
    return pUnit->m_pVlParams;
}

CUnitMan* CVstEditor::GetMonUnitMan()
{
    if (!m_pInvent || !m_pProfMan)
        return nullptr;
    IVlGroups* pGroups = m_pProfMan->GetGroups();
    if (!pGroups)
        return nullptr;
    // A query must not delete models the sections hold: a changed inventory is rebuilt on
    // the next idle step, and the answer comes from the current list.
    uint32_t nCount = 0;
    INVENT_DESC* pList = nullptr;
    if (m_pInvent->GetInventory(&nCount, &pList) == VL_OK && nCount != m_vUnits.size())
        RaisePending(VC_ALL);
    // The main unit is matched against each listed unit's serial-number text; null when none
    // matches.
    const std::wstring sMain = pGroups->GetMainUnit();
    for (const auto& d : m_vUnits) {
        std::wstring sKey;
        if (d.pVlParams && ReadText(d.pVlParams, kPidSerialNumber, &sKey) && sKey == sMain)
            return d.pUnitMan;
    }
    return nullptr;
}
