// Crosspoints, usage queries and summing resources.
#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"

uint32_t CProfileManager::AddXpoint(uint32_t grID, uint32_t elemIndex, int32_t xpoint)
{
    if (!m_pMonProc)
        return VL_INVALID_ID;
    return m_pMonProc->AddXpoint(grID, static_cast<int32_t>(elemIndex), xpoint);
}

tVlResult CProfileManager::RemoveXpoint(uint32_t grID, int32_t elemIndex, int32_t xpoint)
{
    if (!m_pMonProc)
        return VL_E_NOTREADY;
    if (elemIndex < 0)
        return VL_E_FAIL;
    return m_pMonProc->RemoveEqBand(grID, elemIndex, xpoint);
}

uint32_t CProfileManager::GetXpointCount(uint32_t grID, uint32_t elemIndex, bool* hasBand0, bool* hasBand1)
{
    if (!m_pMonProc)
        return 0;
    return m_pMonProc->CountEqBands(grID, elemIndex, hasBand0, hasBand1);
}

XPOINT_DESC* CProfileManager::GetXpointList(uint32_t grID, uint32_t elemIndex, uint32_t* count)
{
    // count is zeroed together with the null return, so a caller looping over count items does
    // nothing.
    if (!m_pMonProc) {
        if (count)
            *count = 0;
        return nullptr;
    }
    return m_pMonProc->GetEqBandList(grID, elemIndex, count);
}

// Only input and output sets are tested; a set is unused when no group of type GROUP_TYPE_SOURCES
// or above has an element whose ref is the set's grID.
std::vector<int32_t> CProfileManager::GetUnusedGroups()
{
    std::vector<int32_t> v;
    for (uint32_t i = 0; i < m_nGroupCount; ++i) {
        const GROUP_DEF& s = m_aGroups[i].Def();
        if (s.type != GROUP_TYPE_INPUT_SET && s.type != GROUP_TYPE_OUTPUT_SET)
            continue;
        bool used = false;
        for (uint32_t k = 0; k < m_nGroupCount && !used; ++k) {
            const GROUP_DEF& c = m_aGroups[k].Def();
            if (c.type < GROUP_TYPE_SOURCES)
                continue;
            for (uint32_t e = 0; e < c.numElems && !used; ++e)
                used = c.elems[e].ref == s.grID;
        }
        if (!used)
            v.push_back(static_cast<int32_t>(s.grID));
    }
    return v;
}

tVlResult CProfileManager::RemoveUnusedGroups()
{
    // The list is complete before the first removal, and RemoveGroup results are ignored, so VL_OK
    // always comes back.
    for (int32_t id : GetUnusedGroups())
        RemoveGroup(static_cast<uint32_t>(id), false);
    return VL_OK;
}

// kind 1 looks for id in output sets, any other kind in Monitor or Meters groups, and num gets the
// holding group's num. Example: channel 5 sits in output set 12, which a Monitor group lists;
// IsUsed(5, 1, ...) finds set 12, then IsUsed(12, 2, ...) finds the Monitor.
bool CProfileManager::IsUsed(uint32_t id, int32_t kind, uint32_t* num, bool* active)
{
    for (uint32_t i = 0; i < m_nGroupCount; ++i) {
        const GROUP_DEF& g = m_aGroups[i].Def();
        const bool searched = kind == 1 ? g.type == GROUP_TYPE_OUTPUT_SET
                                        : (g.type == GROUP_TYPE_MONITOR || g.type == GROUP_TYPE_METERS);
        if (!searched)
            continue;
        const uint32_t setId = g.grID;
        const uint32_t setNum = g.num;
        for (uint32_t e = 0; e < g.numElems; ++e) {
            const GROUP_ELEM el = g.elems[e];
            if (el.ref == 0 || el.ref != id)
                continue;
            bool result = true;
            if (m_pMonProc && active) {
                float v = 0.0f;
                *active = (el.state & 0xFF) == 1 &&
                          m_pMonProc->GetParam(el.aParIdx[ELEM_PAR_ACTIVE], &v, nullptr) == PR_DONE &&
                          v > 0.5f;
                if (kind == 1) {
                    bool setActive = false;
                    // For kind 1, a set that no Monitor or Meters group uses doesn't count and the
                    // search goes on; without an active pointer any match counts.
                    result = IsUsed(setId, 2, nullptr, &setActive);
                    *active = *active && setActive;
                }
            }
            if (num)
                *num = setNum;
            if (result)
                return true;
        }
    }
    return false;
}

bool CProfileManager::IsAssignable(uint32_t grID, int32_t kind, int32_t id, GROUP_DEF* target, bool exclusive)
{
    const GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g || !target)
        return false;
    // A whole group is assignable only when no Monitor or Meters group uses it and each of its
    // elements passes the kind 1 test without exclusivity.
    if (kind == 2) {
        if (IsUsed(grID, 2, nullptr, nullptr))
            return false;
        for (uint32_t e = 0; e < g->numElems; ++e)
            if (!IsAssignable(grID, 1, static_cast<int32_t>(g->elems[e].ref), target, false))
                return false;
        return true;
    }
    if (kind != 1 || id == 0)
        return true;
    const uint32_t channel = static_cast<uint32_t>(id);
    for (uint32_t i = 0; i < m_nGroupCount; ++i) {
        const GROUP_DEF& c = m_aGroups[i].Def();
        if (c.type != GROUP_TYPE_MONITOR && c.type != GROUP_TYPE_METERS)
            continue;
        for (uint32_t e = 0; e < c.numElems; ++e) {
            const GROUP_DEF* s = GetGroup(c.elems[e].ref, nullptr);
            for (uint32_t k = 0; s && k < s->numElems; ++k) {
                if (s->elems[k].ref != channel)
                    continue;
                // With a Meters target, any channel already found this way is refused; otherwise a
                // channel found through a Meters group or a Monitor of another num is refused, and
                // with exclusive also one sitting in grID itself. Example: channel 4 under Monitor
                // 1 and a target with num 2 gives false.
                if ((exclusive && s->grID == grID) || target->type == GROUP_TYPE_METERS ||
                    (c.type == GROUP_TYPE_MONITOR && c.num != target->num) || c.type == GROUP_TYPE_METERS)
                    return false;
            }
        }
    }
    return true;
}

uint32_t CProfileManager::GetSumUsage(uint32_t* functionsUsed, uint32_t* functionsMax, uint32_t* inputsUsed,
                                      uint32_t* inputsMax)
{
    uint32_t fu = 0, fm = 0, iu = 0, im = 0;
    if (m_pMonProc)
        m_pMonProc->GetSumUsage(&fu, &fm, &iu, &im);
    if (functionsUsed)
        *functionsUsed = fu;
    if (functionsMax)
        *functionsMax = fm;
    if (inputsUsed)
        *inputsUsed = iu;
    if (inputsMax)
        *inputsMax = im;
    // Bit 0 flags functions over their limit and bit 1 inputs; 33 of 32 functions with 10 of 256
    // inputs returns 1.
    return (fu > fm ? 1u : 0u) | (iu > im ? 2u : 0u);
}
