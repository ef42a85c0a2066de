// The monitor table following the profile's groups: element rows, equaliser bands and the
// group notifications.
#include <cmath>

#include "app/profile/VlSpeakerRoles.h"
#include "app/profile/processing/CMonProcProf.h"
#include "shared/VlGroupFormats.h"

namespace {

// Slot k holds the parameter ID for element parameter k. The order must match the ELEM_PAR_*
// indices, because CreateElementParams stores row k in aParIdx[k] and UpdateElementPresence pairs
// this order with its presence list.
constexpr uint32_t kElemIds[ELEM_PAR_COUNT] = {kPidMonElementActive, kPidMonElementLevel, kPidMonElementMute,
                                               kPidMonElementSolo,   kPidMonElementPhase, kPidMonElementPan,
                                               kPidMonElementDelay};
// The six per-band parameters. GetEqBandList copies IDs and values in this order, so position p of
// a returned band always refers to kBandIds[p].
constexpr uint32_t kBandIds[6] = {kPidMonEqActive, kPidMonEqType, kPidMonEqFrequency,
                                  kPidMonEqQ,      kPidMonEqGain, kPidMonEqSlope};
// Bass-management rows are created per LFE channel alongside band 0. RemoveEqBand removes them
// only when band 0 or all bands go.
constexpr uint32_t kLfeIds[3] = {kPidMonBassMngtActive, kPidMonBassMngtLevel, kPidMonBassMngtPhase};
// Caps how many LFE channels of one output-set format AddXpoint collects. Further LFE channels get
// no bass-management rows.
constexpr uint32_t kMaxLfe = 8;

bool IsBandId(uint32_t id)
{
    for (uint32_t b : kBandIds)
        if (b == id)
            return true;
    return false;
}

bool IsLfeId(uint32_t id)
{
    return id == kPidMonBassMngtActive || id == kPidMonBassMngtLevel || id == kPidMonBassMngtPhase;
}

// An element counts as created when the low byte of its state is 1. CreateElementParams sets that
// byte and RemoveElementParams clears it, leaving the upper bits untouched in both cases.
bool Created(const GROUP_ELEM& el)
{
    return (el.state & 0xFF) == 1;
}

}  // namespace

// Builds one table row per element parameter, records each row index in pElem->aParIdx and marks
// the element as created. It fails with PR_BAD_INDEX when the group list or the group is missing,
// pElem is null, or the index is past the group's element count.
tVlResult CMonProcProf::CreateElementParams(uint32_t grID, uint32_t elemIndex, GROUP_ELEM* pElem)
{
    GROUP_DEF* g = FindGroup(grID);
    if (!m_pGroups || !g || !pElem || elemIndex >= g->numElems)
        return PR_BAD_INDEX;
    // Fold-down elements always start inactive. In SOURCES-or-later group types, only element 0
    // starts active unless the mode is METERS. Example: a SOURCES group in SUMMED mode gets 1.0 on
    // element 0 and 0.0 on element 2.
    const bool startsActive =
        !(g->type == GROUP_TYPE_FOLDDOWN ||
          (elemIndex != 0 && g->type >= GROUP_TYPE_SOURCES && g->mode != GROUP_MODE_METERS));
    uint32_t cursor = 0;
    for (uint32_t k = 0; k < ELEM_PAR_COUNT; ++k) {
        const PROTO* proto = FindProto(kElemIds[k]);
        const uint32_t index = CreateRow(&cursor, *proto, ElemChannel(grID, elemIndex), false);
        if (k == ELEM_PAR_ACTIVE)
            m_vTable[index].value = startsActive ? 1.0f : 0.0f;
        if (k == ELEM_PAR_DELAY)
            m_vTable[index].def.max = m_vTable[index].def.usableMax = m_fElemDelayMax;
        pElem->aParIdx[k] = index;
    }
    // Presence is set without notification because the element is not yet marked created.
    UpdateElementPresence(grID, elemIndex, pElem, false);
    pElem->state = (pElem->state & ~0xFFu) | 1u;
    return VL_OK;
}

// Derives which element rows are visible from the group type and recomputes it on every call. Only
// rows whose presence actually changes are touched, and they are announced only when notify is
// set.
void CMonProcProf::UpdateElementPresence(uint32_t grID, uint32_t, GROUP_ELEM* pElem, bool notify)
{
    GROUP_DEF* g = FindGroup(grID);
    if (!g || !pElem)
        return;
    const bool sources = g->type == GROUP_TYPE_SOURCES;
    bool monoRef = false;
    // Pan is offered only for a sources element that refers to a group with mono input. Any other
    // element kind leaves pan hidden.
    if (sources && pElem->kind == ELEM_KIND_GROUP) {
        const GROUP_DEF* ref = FindGroup(pElem->ref);
        monoRef = ref && ref->fmtIn == FORMAT_MONO;
    }
    const bool aPresent[ELEM_PAR_COUNT] = {
        true, true, sources, sources, false, monoRef, g->type == GROUP_TYPE_OUTPUT_SET};
    for (uint32_t k = 0; k < ELEM_PAR_COUNT; ++k) {
        MON_PARAM* r = Row(pElem->aParIdx[k]);
        // Skips any index whose row now holds a different parameter, so a reused slot is never
        // altered.
        if (!r || r->def.id != kElemIds[k] || r->present == aPresent[k])
            continue;
        r->present = aPresent[k];
        if (notify)
            NotifyRead(pElem->aParIdx[k]);
    }
}

// Re-keys an element's rows to the channel its current group and index give. It is used after
// elements move, and rows no longer holding the expected parameter are left alone.
void CMonProcProf::RetagElementParams(uint32_t grID, uint32_t elemIndex, GROUP_ELEM* pElem)
{
    if (!pElem || !Created(*pElem))
        return;
    for (uint32_t k = 0; k < ELEM_PAR_COUNT; ++k) {
        MON_PARAM* r = Row(pElem->aParIdx[k]);
        if (r && r->def.id == kElemIds[k])
            RekeyRow(*r, ElemChannel(grID, elemIndex));
    }
}

void CMonProcProf::RemoveElementParams(GROUP_ELEM* pElem)
{
    if (!pElem || !Created(*pElem))
        return;
    for (uint32_t k = 0; k < ELEM_PAR_COUNT; ++k) {
        const uint32_t index = pElem->aParIdx[k];
        MON_PARAM* r = Row(index);
        if (!r || r->def.id != kElemIds[k])
            continue;  // stale index
        // Value and text are copied before FreeRow, so the notification still carries what the row
        // held.
        const float value = r->value;
        std::wstring text = r->pText ? *r->pText : std::wstring();
        const bool isText = r->def.kind == PARAM_KIND_TEXT;
        FreeRow(*r);
        Notify(0, PCR_CAPS, index, value, isText ? &text : nullptr);
    }
    pElem->state &= ~0xFFu;
}

// Re-keys every element of a group. An unknown group ID does nothing.
void CMonProcProf::RetagGroupElements(uint32_t grID)
{
    GROUP_DEF* g = FindGroup(grID);
    for (uint32_t e = 0; g && e < g->numElems; ++e)
        RetagElementParams(grID, e, &g->elems[e]);
}

// Adds an equaliser band for one element and returns its band number, or VL_INVALID_ID. Bands 0
// and 1 are fixed low bands; a negative band appends a user band after the highest existing one,
// starting at 2. Asking for a band that already exists returns that band and creates nothing.
uint32_t CMonProcProf::AddXpoint(uint32_t grID, int32_t elemIndex, int32_t band)
{
    GROUP_DEF* g = FindGroup(grID);
    // The band rows keep the element index in 10 bits.
    if (!g || elemIndex < 0 || static_cast<uint32_t>(elemIndex) >= g->numElems ||
        elemIndex >= static_cast<int32_t>(EQ_ELEM_LIMIT))
        return VL_INVALID_ID;
    const uint32_t e = static_cast<uint32_t>(elemIndex);

    uint32_t aLfe[kMaxLfe] = {};
    uint32_t nLfe = 0;
    bool elemIsLfe = false;
    // LFE detection only applies to output sets whose format has channel roles.
    const CHAN_FRM* fmt = g->type == GROUP_TYPE_OUTPUT_SET ? FindFormat(m_pGroups, g->fmtIn) : nullptr;
    if (fmt && fmt->roles) {
        if (band == 0) {
            for (uint32_t c = 0; c < fmt->chans && nLfe < kMaxLfe; ++c)
                if ((fmt->roles[c].code & 0xFF00) == ROLE_LFE)
                    aLfe[nLfe++] = fmt->roles[c].code - ROLE_LFE;
        } else if (band == 1) {
            // Band 1 on an element whose own channel is an LFE is created inactive below.
            elemIsLfe = e < fmt->chans && (fmt->roles[e].code & 0xFF00) == ROLE_LFE;
        }
    }

    int64_t b = band >= 0 ? band : 2;
    bool hasAllEq = false;
    bool hasGroupBm = false;
    for (const MON_PARAM& r : m_vTable) {
        // Rows are matched on their channel bits: group in the top 16, band in bits 10–15, element
        // in the low 10.
        if (!r.valid || (r.def.channel >> 16) != grID)
            continue;
        if (r.def.id == kPidMonAllEqActive)
            hasAllEq = true;
        else if (r.def.id == kPidMonGroupBassMngtActive)
            hasGroupBm = true;
        else if (r.def.id == kPidMonEqActive && (r.def.channel & 0x3FF) == e) {
            const uint32_t existing = (r.def.channel >> 10) & 0x3F;
            if (band >= 0 && existing == static_cast<uint32_t>(band))
                return existing;
            // Appending tracks the highest band seen. Example: existing bands 0, 2 and 3 give b =
            // 4. With no user bands, b stays 2.
            if (band < 0 && static_cast<int64_t>(existing) + 1 > b)
                b = existing + 1;
        }
    }
    if (b > static_cast<int64_t>(EQ_BAND_MAX))
        return VL_INVALID_ID;
    const uint32_t nb = static_cast<uint32_t>(b);

    std::vector<uint32_t> vNew;
    uint32_t cursor = 0;
    for (uint32_t id : kBandIds) {
        const uint32_t index = CreateRow(&cursor, *FindProto(id), EqChannel(grID, nb, e), true);
        MON_PARAM& r = m_vTable[index];
        if (id == kPidMonEqType && nb < 2) {
            // Band 0 and band 1 get different default types and a default frequency of 80 with a
            // usable maximum of 200.
            r.def.def = nb == 0 ? 32.0f : 40.0f;
            r.value = r.def.def;
        } else if (id == kPidMonEqFrequency && nb < 2) {
            r.def.def = 80.0f;
            r.def.usableMax = 200.0f;
            r.value = 80.0f;
        } else if (id == kPidMonEqActive && nb == 1 && elemIsLfe) {
            r.value = 0.0f;
        }
        vNew.push_back(index);
    }
    // Only band 0 brings the per-LFE bass-management rows, three per collected LFE channel.
    if (nb == 0) {
        for (uint32_t id : kLfeIds)
            for (uint32_t l = 0; l < nLfe; ++l)
                vNew.push_back(CreateRow(&cursor, *FindProto(id), EqChannel(grID, aLfe[l], e), true));
    }
    // The group-wide all-EQ switch is created once, with the group's first user band. The group
    // bass-management switch is likewise created once, when LFE rows appear.
    if (!hasAllEq && nb >= 2)
        vNew.push_back(CreateRow(&cursor, *FindProto(kPidMonAllEqActive), grID << 16, true));
    if (!hasGroupBm && nLfe > 0)
        vNew.push_back(CreateRow(&cursor, *FindProto(kPidMonGroupBassMngtActive), grID << 16, true));
    // Rows are announced only after all of them exist.
    for (uint32_t index : vNew)
        NotifyRead(index);
    Modified(true);
    if (m_bActive)
        UpdateMonitorUsingSet(grID);
    return nb;
}

// Removes one band of an element, or all of its bands when band is negative. Band 0 or below also
// removes the element's LFE rows. It then drops group-wide switches that nothing uses any more and
// closes the gap left by a removed user band. It returns VL_OK even when nothing matched.
tVlResult CMonProcProf::RemoveEqBand(uint32_t grID, int32_t elemIndex, int32_t band)
{
    if (elemIndex < 0)
        return VL_E_FAIL;
    const uint32_t e = static_cast<uint32_t>(elemIndex);
    bool removed = false;
    for (MON_PARAM& r : m_vTable) {
        if (!r.valid || (r.def.channel >> 16) != grID || (r.def.channel & 0x3FF) != e)
            continue;
        const uint32_t rb = (r.def.channel >> 10) & 0x3F;
        const bool bandRow = IsBandId(r.def.id) && (band < 0 || rb == static_cast<uint32_t>(band));
        // LFE rows carry an LFE number in their band bits, so they are matched by ID alone.
        const bool lfeRow = band < 1 && IsLfeId(r.def.id);
        if (bandRow || lfeRow) {
            FreeRow(r);
            removed = true;
        }
    }
    bool anyUserBand = false;
    bool anyLfe = false;
    for (const MON_PARAM& r : m_vTable) {
        if (!r.valid || (r.def.channel >> 16) != grID)
            continue;
        if (r.def.id == kPidMonEqActive && ((r.def.channel >> 10) & 0x3F) >= 2)
            anyUserBand = true;
        if (r.def.id == kPidMonBassMngtActive)
            anyLfe = true;
    }
    for (uint32_t i = 0; i < m_vTable.size(); ++i) {
        MON_PARAM& r = m_vTable[i];
        if (!r.valid || r.def.channel != (grID << 16))
            continue;
        if (r.def.id == kPidMonAllEqActive && !anyUserBand) {
            FreeRow(r);
            removed = true;
        } else if (r.def.id == kPidMonGroupBassMngtActive && !anyLfe) {
            // The group bass-management switch is first hidden and announced, and only then freed.
            r.present = false;
            NotifyRead(i);
            FreeRow(m_vTable[i]);
            removed = true;
        }
    }
    // User bands are kept contiguous from 2. Example: removing band 3 of bands 2–5 renumbers 4 to
    // 3 and 5 to 4, which GetEqBandList relies on.
    if (band >= 2) {
        for (MON_PARAM& r : m_vTable) {
            if (!r.valid || !IsBandId(r.def.id) || (r.def.channel >> 16) != grID ||
                (r.def.channel & 0x3FF) != e)
                continue;
            const uint32_t rb = (r.def.channel >> 10) & 0x3F;
            if (rb > static_cast<uint32_t>(band))
                RekeyRow(r, EqChannel(grID, rb - 1, e));
        }
    }
    if (removed) {
        Modified(true);
        if (m_bActive)
            UpdateMonitor(0, 0, false, 7);
    }
    return VL_OK;
}

// Counts the element's bands by their active rows, bands 0 and 1 included, and reports whether
// those two exist. The element index is compared on its low 10 bits only.
uint32_t CMonProcProf::CountEqBands(uint32_t grID, uint32_t elemIndex, bool* hasBand0, bool* hasBand1)
{
    uint32_t n = 0;
    if (hasBand0)
        *hasBand0 = false;
    if (hasBand1)
        *hasBand1 = false;
    for (const MON_PARAM& r : m_vTable) {
        if (!r.valid || r.def.id != kPidMonEqActive || (r.def.channel >> 16) != grID ||
            (r.def.channel & 0x3FF) != (elemIndex & 0x3FF))
            continue;
        ++n;
        const uint32_t b = (r.def.channel >> 10) & 0x3F;
        if (b == 0 && hasBand0)
            *hasBand0 = true;
        if (b == 1 && hasBand1)
            *hasBand1 = true;
    }
    return n;
}

XPOINT_DESC* CMonProcProf::GetEqBandList(uint32_t grID, uint32_t elemIndex, uint32_t* count)
{
    bool b0 = false;
    bool b1 = false;
    uint32_t n = CountEqBands(grID, elemIndex, &b0, &b1);
    // Only user bands are listed, and they are read as bands 2 to n+1.
    n -= (b0 ? 1 : 0) + (b1 ? 1 : 0);
    if (count)
        *count = n;
    if (n == 0)
        return nullptr;
    // The caller owns the returned array and must free it with delete[]. On any failure, count is
    // set to 0 and null is returned.
    XPOINT_DESC* pList = new (std::nothrow) XPOINT_DESC[n];
    if (!pList) {
        if (count)
            *count = 0;
        return nullptr;
    }
    try {
        for (uint32_t k = 0; k < n; ++k) {
            XPOINT_DESC& d = pList[k];
            d.numParams = 6;
            d.ids.assign(6, 0);
            d.values.assign(6, 0.0f);
            for (uint32_t p = 0; p < 6; ++p) {
                uint32_t index = 0;
                // A missing row leaves ID 0 and value 0 in that slot.
                if (FindRow(kBandIds[p], EqChannel(grID, k + 2, elemIndex), &index)) {
                    d.ids[p] = kBandIds[p];
                    d.values[p] = ReadValue(index);
                }
            }
        }
    } catch (...) {
        delete[] pList;
        if (count)
            *count = 0;
        return nullptr;
    }
    return pList;
}

// The per-monitor speaker rows are keyed by monitor number. Rows are only touched and announced
// when their presence changes.
void CMonProcProf::SetPerMonitorPresence(uint32_t num, bool present)
{
    for (uint32_t id : {kPidMonSpeakerLevel, kPidMonDimSpeakers, kPidMonMuteSpeakers}) {
        uint32_t i = 0;
        if (!FindRow(id, num, &i) || m_vTable[i].present == present)
            continue;
        m_vTable[i].present = present;
        NotifyRead(i);
    }
}

// Stores a group's ID in the table for its type and number. Talkback is recorded regardless of
// number, while other groups with a number past MON_NUMBERS are ignored.
void CMonProcProf::RecordGroup(const GROUP_DEF& g)
{
    if (g.type == GROUP_TYPE_TALKBACK) {
        m_nTbGrp = static_cast<int32_t>(g.grID);
        return;
    }
    if (g.num >= MON_NUMBERS)
        return;
    const int32_t id = static_cast<int32_t>(g.grID);
    switch (g.type) {
    case GROUP_TYPE_SOURCES: {
        m_nSrcGrp[g.num] = id;
        uint32_t i = 0;
        if (FindRow(kPidMonSourcesSummed, g.num, &i))
            SetParamInternal(i, g.mode == GROUP_MODE_SUMMED ? 1.0f : 0.0f, nullptr, 0, false, true, false,
                             false);
        break;
    }
    case GROUP_TYPE_MONITOR: m_nMonGrp[g.num] = id; break;
    case GROUP_TYPE_METERS: m_nMeterGrp[g.num] = id; break;
    case GROUP_TYPE_FOLDDOWNS: m_nFoldGrp[g.num] = id; break;
    default: break;
    }
}

// Reacts to a group change notice. Each reason bit is handled in turn, and the group is looked up
// afresh before each step because the earlier steps set parameters and change rows. Removed groups
// and negative IDs skip these steps. The change is then routed to talkback, to one monitor number,
// or to all monitors.
tVlResult CMonProcProf::GroupChanged(uint32_t reason, int32_t grID, int32_t element)
{
    if (!m_pGroups)
        return VL_E_NOTREADY;
    Modified(true);
    const bool removal = (reason & GRP_CHANGED_REMOVED) != 0;
    GROUP_DEF* g = removal || grID < 0 ? nullptr : FindGroup(static_cast<uint32_t>(grID));

    if (g && (reason & GRP_CHANGED_MODE)) {
        if ((g->mode == GROUP_MODE_SWITCHED || g->mode == GROUP_MODE_MONITOR) && g->numElems) {
            const uint32_t id = g->grID;
            // Re-asserting each active element in order leaves only the first one active.
            for (uint32_t e = 0; (g = FindGroup(id)) != nullptr && e < g->numElems; ++e) {
                const GROUP_ELEM& el = g->elems[e];
                if (Created(el) && ReadValue(el.aParIdx[ELEM_PAR_ACTIVE]) > 0.5f)
                    SetParamInternal(el.aParIdx[ELEM_PAR_ACTIVE], 1.0f, nullptr, 0, false, false, true, true);
            }
            g = FindGroup(id);
            if (g && g->mode == GROUP_MODE_MONITOR && g->numElems) {
                bool anyActive = false;
                for (uint32_t e = 0; e < g->numElems; ++e)
                    anyActive = anyActive || (Created(g->elems[e]) &&
                                              ReadValue(g->elems[e].aParIdx[ELEM_PAR_ACTIVE]) > 0.5f);
                // A monitor-mode group keeps one active element. If none is active, element 0 is
                // switched on.
                if (!anyActive && Created(g->elems[0]))
                    SetParamInternal(g->elems[0].aParIdx[ELEM_PAR_ACTIVE], 1.0f, nullptr, 0, false, false,
                                     true, true);
            }
        }
        g = FindGroup(static_cast<uint32_t>(grID));
        if (g && g->type == GROUP_TYPE_SOURCES && g->num < MON_NUMBERS) {
            uint32_t i = 0;
            if (FindRow(kPidMonSourcesSummed, g->num, &i))
                SetParamInternal(i, g->mode == GROUP_MODE_SUMMED ? 1.0f : 0.0f, nullptr, 0, false, true,
                                 false, false);
        }
        std::vector<uint32_t> vRows;
        // Solo and pan rows are re-announced for every created element after a mode change.
        for (uint32_t e = 0; g && e < g->numElems; ++e) {
            if (!Created(g->elems[e]))
                continue;
            vRows.push_back(g->elems[e].aParIdx[ELEM_PAR_SOLO]);
            vRows.push_back(g->elems[e].aParIdx[ELEM_PAR_PAN]);
        }
        for (uint32_t i : vRows)
            NotifyRead(i);
    }

    g = removal || grID < 0 ? nullptr : FindGroup(static_cast<uint32_t>(grID));
    if (g && (reason & GRP_CHANGED_FORMAT)) {
        const uint32_t id = g->grID;
        uint32_t n = 0;
        GROUP_DEF** list = m_pGroups->GetGroupList(&n);
        for (uint32_t k = 0; list && k < n; ++k) {
            GROUP_DEF* src = list[k];
            if (!src || src->type != GROUP_TYPE_SOURCES)
                continue;
            // A format change can change the input of a group referenced by sources elements, so
            // their pan presence is recomputed.
            for (uint32_t e = 0; e < src->numElems; ++e)
                if (src->elems[e].kind == ELEM_KIND_GROUP && src->elems[e].ref == id)
                    UpdateElementPresence(src->grID, e, &src->elems[e], true);
        }
        g = FindGroup(id);
        if (g && g->type == GROUP_TYPE_OUTPUT_SET) {
            const CHAN_FRM* fmt = FindFormat(m_pGroups, g->fmtIn);
            bool hasLfe = false;
            for (uint32_t c = 0; fmt && fmt->roles && c < fmt->chans; ++c)
                hasLfe = hasLfe || (fmt->roles[c].code & 0xFF00) == ROLE_LFE;
            const uint32_t numElems = g->numElems;
            for (uint32_t e = 0; e < numElems; ++e) {
                // Without any LFE in the format, bands 0 and 1 are removed from every element; the
                // band 0 call also takes the LFE rows. With an LFE, band 1 is switched off on
                // elements whose own channel is an LFE.
                if (!hasLfe) {
                    RemoveEqBand(id, static_cast<int32_t>(e), 1);
                    RemoveEqBand(id, static_cast<int32_t>(e), 0);
                } else if (e < fmt->chans && (fmt->roles[e].code & 0xFF00) == ROLE_LFE) {
                    uint32_t i = 0;
                    if (FindRow(kPidMonEqActive, EqChannel(id, 1, e), &i))
                        SetParamInternal(i, 0.0f, nullptr, 0, false, false, false, true);
                }
            }
        }
    }

    g = removal || grID < 0 ? nullptr : FindGroup(static_cast<uint32_t>(grID));
    if (g && (reason & GRP_CHANGED_ELEMENT) && g->type == GROUP_TYPE_SOURCES && element >= 0 &&
        static_cast<uint32_t>(element) < g->numElems)
        UpdateElementPresence(g->grID, static_cast<uint32_t>(element), &g->elems[element], true);

    g = removal || grID < 0 ? nullptr : FindGroup(static_cast<uint32_t>(grID));
    if (g && (reason & (GRP_CHANGED_COUNT | GRP_CHANGED_ADDED)))
        RecordGroup(*g);

    if (grID < 0)
        return VL_OK;
    const bool gone = g == nullptr;
    // A talkback group refreshes all monitors and the port registry. The stored talkback ID is
    // cleared once the group is gone.
    if (grID == m_nTbGrp) {
        if (gone)
            m_nTbGrp = -1;
        UpdateMonitor(0, 0, false, 7);
        UpdatePortRegistry(nullptr, false);
        return VL_OK;
    }
    int32_t num = -1;
    // The first monitor number whose source, monitor, fold-down or meter slot holds this group is
    // used.
    for (uint32_t n = 0; n < MON_NUMBERS && num < 0; ++n)
        if (m_nSrcGrp[n] == grID || m_nMonGrp[n] == grID || m_nFoldGrp[n] == grID || m_nMeterGrp[n] == grID)
            num = static_cast<int32_t>(n);
    if (num < 0) {
        UpdateMonitor(0, 0, false, 7);
        // Reason is compared by value here, so any reason numerically at or above
        // GRP_CHANGED_ELEMENT refreshes the output set's ports.
        if (gone)
            UpdatePortRegistry(nullptr, false);
        else if (reason >= GRP_CHANGED_ELEMENT && g->type == GROUP_TYPE_OUTPUT_SET)
            UpdatePortRegistry(g, false);
        return VL_OK;
    }
    const uint32_t n = static_cast<uint32_t>(num);
    if (gone) {
        // Monitor outputs are cleared only while active, and only when the removed group was that
        // number's monitor group. Afterwards every slot holding the group is reset to -1.
        if (m_nMonGrp[n] == grID && m_bActive)
            ClearMonitorOutputs(nullptr, n);
        for (auto* pTable : {&m_nSrcGrp, &m_nMonGrp, &m_nFoldGrp, &m_nMeterGrp})
            if ((*pTable)[n] == grID)
                (*pTable)[n] = -1;
    }
    // The per-monitor speaker rows stay present only while the number still has a monitor group.
    SetPerMonitorPresence(n, m_nMonGrp[n] >= 0);
    UpdateMonitor(BusOf(n), n, false, 7);
    if (gone) {
        UpdatePortRegistry(nullptr, false);
    } else if (reason >= GRP_CHANGED_ELEMENT) {
        // The speaker and meter sets the group names bring their ports into the registry.
        std::vector<uint32_t> vSets;
        g = FindGroup(static_cast<uint32_t>(grID));
        for (uint32_t e = 0; g && g->elems && e < g->numElems; ++e) {
            const GROUP_DEF* set = g->elems[e].kind == ELEM_KIND_GROUP ? FindGroup(g->elems[e].ref) : nullptr;
            if (set && set->type == GROUP_TYPE_OUTPUT_SET)
                vSets.push_back(set->grID);
        }
        if (vSets.empty())
            UpdatePortRegistry(nullptr, false);
        for (uint32_t id : vSets)
            UpdatePortRegistry(FindGroup(id), false);
    }
    return VL_OK;
}

// Any profile change only marks the profile as modified.
tVlResult CMonProcProf::ProfileChanged(uint32_t, tProfiles)
{
    Modified(true);
    return VL_OK;
}
