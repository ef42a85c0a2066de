#include "tests/support/CFakeVlProfile.h"

#include <algorithm>

// Every group is freed here, so pointers handed out by GetGroup or GetGroupList must not outlive
// the fake.
CFakeVlProfile::~CFakeVlProfile()
{
    for (GROUP_DEF* p : m_vGroups)
        DeleteGroupDef(p);
}

// Records the name so a test can check that no unmodelled operation was reached. Callers that
// return another type discard the VL_E_FAIL.
tVlResult CFakeVlProfile::Unmodelled(const char* name)
{
    m_vUnmodelled.emplace_back(name);
    return VL_E_FAIL;
}

// Linear search that gives the position in m_vGroups of the first group with this id, or -1 when
// there is none.
int CFakeVlProfile::FindIndex(uint32_t grID) const
{
    for (std::size_t i = 0; i < m_vGroups.size(); ++i)
        if (m_vGroups[i]->grID == grID)
            return static_cast<int>(i);
    return -1;
}

void CFakeVlProfile::SetMainUnit(const std::wstring& key, IVlParams* pParams, uint32_t blockId)
{
    m_sMainKey = key;
    m_pMainParams = pParams;
    m_nMainBlock = blockId;
}

// Each ref goes in silently, and AddElement skips a group-kind ref that the group already holds.
void CFakeVlProfile::AddElements(uint32_t grID, uint32_t kind, const std::vector<uint32_t>& vRefs)
{
    for (uint32_t ref : vRefs) {
        GROUP_ELEM e;
        e.kind = kind;
        e.ref = ref;
        AddElement(grID, &e, true);
    }
}

void CFakeVlProfile::FireGroupChanged(uint32_t reason, int32_t grID, int32_t element)
{
    m_GrpCallbacks.NotifyAll([&](IVlGrpCallback* p) { p->GroupChanged(reason, grID, element); });
}

void CFakeVlProfile::FireProfileChanged(uint32_t reason)
{
    m_GrpCallbacks.NotifyAll([&](IVlGrpCallback* p) { p->ProfileChanged(reason, VL_PROFILE_MAIN); });
}

// Other profiles are accepted and ignored. ProfileChanged fires only when the state flips, so
// enabling twice gives a single event.
tVlResult CFakeVlProfile::EnableMonitor(tProfiles profile, bool enable, bool)
{
    if (profile != VL_PROFILE_MAIN)
        return VL_OK;
    if (m_bMonitorOn != enable) {
        m_bMonitorOn = enable;
        FireProfileChanged(PROF_CHANGED_MONITOR);
    }
    return VL_OK;
}

tVlResult CFakeVlProfile::FreezeMon(tProfiles profile, bool freeze)
{
    // Records the pair (was it the main profile, freeze).
    m_vFreezeMon.emplace_back(profile == VL_PROFILE_MAIN, freeze);
    return VL_OK;
}

tVlResult CFakeVlProfile::SetMainUnit(std::wstring&, bool, int32_t)
{
    return Unmodelled("SetMainUnit");
}

tVlResult CFakeVlProfile::RemovePult(uint32_t)
{
    return Unmodelled("RemovePult");
}

GROUP_DEF** CFakeVlProfile::GetGroupList(uint32_t* count)
{
    if (count)
        *count = static_cast<uint32_t>(m_vGroups.size());
    // The pointer is m_vGroups' own storage, valid only until the next add or remove. An empty
    // list gives null while count is still set to 0.
    return m_vGroups.empty() ? nullptr : m_vGroups.data();
}

GROUP_DEF* CFakeVlProfile::GetGroup(uint32_t grID, uint32_t* index)
{
    const int i = FindIndex(grID);
    // On a miss the index is set to the group count, one past the last position.
    if (index)
        *index = i < 0 ? static_cast<uint32_t>(m_vGroups.size()) : static_cast<uint32_t>(i);
    return i < 0 ? nullptr : m_vGroups[static_cast<std::size_t>(i)];
}

// Answers the first group whose type and number both match.
GROUP_DEF* CFakeVlProfile::GetGroupByNum(uint32_t type, int32_t num)
{
    for (GROUP_DEF* p : m_vGroups)
        if (p->type == type && static_cast<int32_t>(p->num) == num)
            return p;
    return nullptr;
}

const CHAN_FRM* CFakeVlProfile::GetFormats(uint32_t* count)
{
    if (count)
        *count = static_cast<uint32_t>(m_vFormats.size());
    return m_vFormats.empty() ? nullptr : m_vFormats.data();
}

GROUP_DEF* CFakeVlProfile::NewFoldDown(const std::wstring&, uint32_t, uint32_t)
{
    Unmodelled("NewFoldDown");
    return nullptr;
}

bool CFakeVlProfile::SetFoldDownDefaults(uint32_t)
{
    Unmodelled("SetFoldDownDefaults");
    return false;
}

tVlResult CFakeVlProfile::SetGroupNum(uint32_t, int32_t)
{
    return Unmodelled("SetGroupNum");
}

// Flattens one level: an element of group kind is replaced by the referenced group's elements,
// copied as they stand, and a ref to an unknown group is dropped. For example, [channel 5, group
// 7], where group 7 holds [1, 2], gives three elements. The caller owns the new[] array.
uint32_t CFakeVlProfile::GetGroupElems(int32_t grID, GROUP_ELEM** elems)
{
    // On a negative or unknown id, *elems is left untouched.
    if (grID < 0 || !elems)
        return 0;
    const GROUP_DEF* g = GetGroup(static_cast<uint32_t>(grID), nullptr);
    if (!g)
        return 0;
    std::vector<GROUP_ELEM> v;
    for (uint32_t i = 0; i < g->numElems; ++i) {
        const GROUP_ELEM& e = g->elems[i];
        if (e.kind != ELEM_KIND_GROUP) {
            v.push_back(e);
            continue;
        }
        if (const GROUP_DEF* r = GetGroup(e.ref, nullptr))
            v.insert(v.end(), r->elems, r->elems + r->numElems);
    }
    if (v.empty()) {
        *elems = nullptr;
        return 0;
    }
    *elems = new GROUP_ELEM[v.size()];
    std::copy(v.begin(), v.end(), *elems);
    return static_cast<uint32_t>(v.size());
}

// Refuses a new group once GROUP_MAX groups exist. A negative num picks the lowest free number for
// types from GROUP_TYPE_SOURCES upward (with 0 and 1 taken, it picks 2), and 0 for other types.
uint32_t CFakeVlProfile::AddGroup(const std::wstring& name, uint32_t type, uint32_t fmtIn, uint32_t fmtOut,
                                  uint32_t mode, int32_t num, bool silent)
{
    if (m_vGroups.size() >= GROUP_MAX)
        return VL_INVALID_ID;
    if (num < 0) {
        num = 0;
        if (type >= GROUP_TYPE_SOURCES)
            while (num < static_cast<int32_t>(GROUP_NUM_COUNT) && GetGroupByNum(type, num))
                ++num;
    }
    if (num >= static_cast<int32_t>(GROUP_NUM_COUNT))
        return VL_INVALID_ID;
    auto* g = new GROUP_DEF;
    g->name = new std::wstring(name);
    // Ids cycle through 1..GROUP_ID_MAX and are never 0: after GROUP_ID_MAX the next id is 1.
    m_nNextId = m_nNextId % GROUP_ID_MAX + 1;
    g->grID = m_nNextId;
    g->type = type;
    g->fmtIn = fmtIn;
    g->fmtOut = fmtOut;
    g->mode = mode;
    g->num = static_cast<uint32_t>(num);
    // A group whose input format is listed with channels starts with that many blank elements. If
    // several formats share the code, the last one sets the size.
    for (const CHAN_FRM& f : m_vFormats) {
        if (f.code == fmtIn && f.chans > 0) {
            g->numElems = f.chans;
            g->elems = new GROUP_ELEM[f.chans];
        }
    }
    m_vGroups.push_back(g);
    if (!silent)
        FireGroupChanged(GRP_CHANGED_ADDED, static_cast<int32_t>(g->grID), -1);
    return g->grID;
}

uint32_t CFakeVlProfile::AddGroupDef(GROUP_DEF*)
{
    Unmodelled("AddGroupDef");
    return VL_INVALID_ID;
}

uint32_t CFakeVlProfile::AddFormat(uint32_t, const std::wstring&, const uint32_t*)
{
    Unmodelled("AddFormat");
    return VL_INVALID_ID;
}

bool CFakeVlProfile::RemoveFormat(int32_t)
{
    Unmodelled("RemoveFormat");
    return false;
}

bool CFakeVlProfile::SetFormatRole(int32_t, uint32_t, const std::wstring&, const uint32_t*)
{
    Unmodelled("SetFormatRole");
    return false;
}

tVlResult CFakeVlProfile::RenameGroup(uint32_t grID, const std::wstring& name, bool silent)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g)
        return VL_E_INVALIDARG;
    // An existing name string is overwritten in place rather than replaced.
    if (g->name)
        *g->name = name;
    else
        g->name = new std::wstring(name);
    if (!silent)
        FireGroupChanged(GRP_CHANGED_NAME, static_cast<int32_t>(grID), -1);
    return VL_OK;
}

tVlResult CFakeVlProfile::SetGroupFormat(uint32_t, int32_t, int32_t, bool)
{
    return Unmodelled("SetGroupFormat");
}

tVlResult CFakeVlProfile::SetGroupMode(uint32_t grID, uint32_t mode, bool silent)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g)
        return VL_E_INVALIDARG;
    // Setting the mode the group already has changes nothing and fires no event.
    if (g->mode != mode) {
        g->mode = mode;
        if (!silent)
            FireGroupChanged(GRP_CHANGED_MODE, static_cast<int32_t>(grID), -1);
    }
    return VL_OK;
}

tVlResult CFakeVlProfile::RemoveGroup(uint32_t grID, bool silent)
{
    const int i = FindIndex(grID);
    if (i < 0)
        return VL_E_INVALIDARG;
    // The group is freed before its slot is erased, and the event reports only the id.
    DeleteGroupDef(m_vGroups[static_cast<std::size_t>(i)]);
    m_vGroups.erase(m_vGroups.begin() + i);
    if (!silent)
        FireGroupChanged(GRP_CHANGED_REMOVED, static_cast<int32_t>(grID), -1);
    return VL_OK;
}

uint32_t CFakeVlProfile::AddElement(uint32_t grID, const GROUP_ELEM* elem, bool silent)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g || !elem)
        return VL_INVALID_ID;
    // Adding a group-kind ref that the group already holds returns that element's position and
    // adds nothing.
    if (elem->kind == ELEM_KIND_GROUP)
        for (uint32_t k = 0; k < g->numElems; ++k)
            if (g->elems[k].kind == ELEM_KIND_GROUP && g->elems[k].ref == elem->ref)
                return k;
    // The array is reallocated one larger. Only kind, ref and unitId are taken from the caller;
    // the rest of the new element is value-initialised. The return value is the new count, not a
    // position.
    auto* aNew = new GROUP_ELEM[g->numElems + 1];
    std::copy(g->elems, g->elems + g->numElems, aNew);
    aNew[g->numElems] = GROUP_ELEM{};
    aNew[g->numElems].kind = elem->kind;
    aNew[g->numElems].ref = elem->ref;
    aNew[g->numElems].unitId = elem->unitId;
    delete[] g->elems;
    g->elems = aNew;
    ++g->numElems;
    if (!silent)
        FireGroupChanged(GRP_CHANGED_ELEMENTS, static_cast<int32_t>(grID),
                         static_cast<int32_t>(g->numElems - 1));
    return g->numElems;
}

uint32_t CFakeVlProfile::SetElement(uint32_t, int32_t, const GROUP_ELEM*, bool)
{
    Unmodelled("SetElement");
    return VL_INVALID_ID;
}

tVlResult CFakeVlProfile::RemoveElementAt(uint32_t grID, int32_t index, bool silent)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g || index < 0 || static_cast<uint32_t>(index) >= g->numElems)
        return VL_E_INVALIDARG;
    // Shifts the tail down one place. The array keeps its size, and numElems alone tracks the live
    // length.
    std::copy(g->elems + index + 1, g->elems + g->numElems, g->elems + index);
    --g->numElems;
    if (!silent)
        FireGroupChanged(GRP_CHANGED_ELEMENTS, static_cast<int32_t>(grID), index);
    return VL_OK;
}

tVlResult CFakeVlProfile::RemoveSet(uint32_t, int32_t, bool)
{
    return Unmodelled("RemoveSet");
}

tVlResult CFakeVlProfile::FindElement(uint32_t grID, int32_t id, uint32_t* index)
{
    const GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g || id < 0)
        return VL_E_INVALIDARG;
    // Matches on ref alone, whatever the element's kind, and answers the first match.
    for (uint32_t k = 0; k < g->numElems; ++k) {
        if (g->elems[k].ref == static_cast<uint32_t>(id)) {
            if (index)
                *index = k;
            return VL_OK;
        }
    }
    return VL_E_INVALIDARG;
}

tVlResult CFakeVlProfile::MoveElement(uint32_t, int32_t, uint32_t, bool)
{
    return Unmodelled("MoveElement");
}

uint32_t CFakeVlProfile::AddXpoint(uint32_t, uint32_t, int32_t)
{
    Unmodelled("AddXpoint");
    return VL_INVALID_ID;
}

tVlResult CFakeVlProfile::RemoveXpoint(uint32_t, int32_t, int32_t)
{
    return Unmodelled("RemoveXpoint");
}

// The fake models no crosspoints, so both band flags are false and the count is 0.
uint32_t CFakeVlProfile::GetXpointCount(uint32_t, uint32_t, bool* hasBand0, bool* hasBand1)
{
    if (hasBand0)
        *hasBand0 = false;
    if (hasBand1)
        *hasBand1 = false;
    return 0;
}

XPOINT_DESC* CFakeVlProfile::GetXpointList(uint32_t, uint32_t, uint32_t* count)
{
    if (count)
        *count = 0;
    return nullptr;
}

std::vector<int32_t> CFakeVlProfile::GetUnusedGroups()
{
    Unmodelled("GetUnusedGroups");
    return {};
}

tVlResult CFakeVlProfile::RemoveUnusedGroups()
{
    return Unmodelled("RemoveUnusedGroups");
}

bool CFakeVlProfile::IsUsed(uint32_t, int32_t, uint32_t*, bool*)
{
    Unmodelled("IsUsed");
    return false;
}

bool CFakeVlProfile::IsAssignable(uint32_t, int32_t, int32_t, GROUP_DEF*, bool)
{
    Unmodelled("IsAssignable");
    return false;
}

IVlParams* CFakeVlProfile::GetMainUnitParams(uint32_t* blockId)
{
    if (blockId)
        *blockId = m_nMainBlock;
    return m_pMainParams;
}

// Each requested usage figure is set to zero.
uint32_t CFakeVlProfile::GetSumUsage(uint32_t* functionsUsed, uint32_t* functionsMax, uint32_t* inputsUsed,
                                     uint32_t* inputsMax)
{
    for (uint32_t* p : {functionsUsed, functionsMax, inputsUsed, inputsMax})
        if (p)
            *p = 0;
    return 0;
}
