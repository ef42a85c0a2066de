// Speaker groups and their elements.
#include <algorithm>
#include <new>

#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "shared/VlParamWrite.h"

namespace {

// Types at or above GROUP_TYPE_SOURCES count as containers. These are the only groups RemoveGroup
// searches for references to a removed group, and the only ones RemoveSet and MoveElement act on.
bool IsContainer(uint32_t type)
{
    return type >= GROUP_TYPE_SOURCES;
}

// Only these four types take a number from FindFreeGroupNum; any other type gets 0 there, so many
// groups of such a type can share number 0.
bool IsNumberedContainer(uint32_t type)
{
    return type == GROUP_TYPE_SOURCES || type == GROUP_TYPE_MONITOR || type == GROUP_TYPE_METERS ||
           type == GROUP_TYPE_FOLDDOWNS;
}

// Words 0..2 of a caller's element; the processing's words start cleared.
GROUP_ELEM CallerWords(const GROUP_ELEM& src)
{
    // Only kind, ref and unitId come from the caller. Everything else keeps what a
    // default-constructed GROUP_ELEM holds, so state and the parameter indices are never taken
    // from the caller.
    GROUP_ELEM e;
    e.kind = src.kind;
    e.ref = src.ref;
    e.unitId = src.unitId;
    return e;
}

}  // namespace

// Silent edits do not reach the group callbacks, but the monitor processing still learns of
// them so its per-number tables and rows follow the model.
void CProfileManager::NotifyGroup(uint32_t reason, uint32_t grID, int32_t element)
{
    // GroupChanged takes a signed ID. The callers in this file pass element -1 for a change that
    // concerns the whole group.
    const int32_t id = static_cast<int32_t>(grID);
    m_GrpCallbacks.NotifyAll([&](IVlGrpCallback* p) { p->GroupChanged(reason, id, element); });
}

// Linear scan over the live prefix m_aGroups[0..m_nGroupCount). Returns -1 when no live group has
// the ID. The index is only good until RemoveGroup shifts the slots down.
int32_t CProfileManager::FindGroupIndex(uint32_t grID) const
{
    for (uint32_t i = 0; i < m_nGroupCount; ++i)
        if (m_aGroups[i].Def().grID == grID)
            return static_cast<int32_t>(i);
    return -1;
}

CGroupSlot* CProfileManager::FindSlot(uint32_t grID)
{
    // The pointer points into m_aGroups, so a later removal that shifts the array makes it point
    // at another group.
    const int32_t i = FindGroupIndex(grID);
    return i >= 0 ? &m_aGroups[static_cast<uint32_t>(i)] : nullptr;
}

// IDs 1..65535 from a counter that is never reset; an ID still held by a live group is skipped
// (at most 256 groups live, so a free one is always found).
uint32_t CProfileManager::NextGroupId()
{
    do {
        // The counter wraps from GROUP_ID_MAX to 1, so 0 is never issued. For example, a counter
        // at GROUP_ID_MAX yields 1, or 2 when 1 is still held.
        m_nGroupIdCounter = m_nGroupIdCounter >= GROUP_ID_MAX ? 1 : m_nGroupIdCounter + 1;
    } while (FindGroupIndex(m_nGroupIdCounter) >= 0);
    return m_nGroupIdCounter;
}

uint32_t CProfileManager::FindFreeGroupNum(uint32_t type) const
{
    // Types other than the four numbered containers always get 0, whether or not 0 is taken.
    if (!IsNumberedContainer(type))
        return 0;
    // Picks the lowest number no group of the same type holds. With 0 and 2 taken it returns 1.
    // GROUP_NUM_COUNT means none is free, and AddGroup refuses the group on that value.
    for (uint32_t n = 0; n < GROUP_NUM_COUNT; ++n) {
        bool taken = false;
        for (uint32_t i = 0; i < m_nGroupCount && !taken; ++i)
            taken = m_aGroups[i].Def().type == type && m_aGroups[i].Def().num == n;
        if (!taken)
            return n;
    }
    return GROUP_NUM_COUNT;
}

void CProfileManager::CreateMissingParams(GROUP_DEF& group)
{
    if (!m_pMonProc)
        return;
    // Elements whose low state byte is 1 are skipped. Calling this after a resize therefore asks
    // CreateElementParams, with each element's index, only for elements not already marked 1.
    for (uint32_t e = 0; e < group.numElems; ++e)
        if ((group.elems[e].state & 0xFF) != 1)
            m_pMonProc->CreateElementParams(group.grID, e, &group.elems[e]);
}

// An element leaving its group: its rows and every equaliser band go.
void CProfileManager::DropElement(uint32_t grID, GROUP_ELEM& elem, uint32_t index)
{
    if (!m_pMonProc)
        return;
    m_pMonProc->RemoveElementParams(&elem);
    // The equaliser bands are keyed by group and element index, so they must go under the index
    // the element had before any shift of the array.
    m_pMonProc->RemoveEqBand(grID, static_cast<int32_t>(index), -1);
}

GROUP_DEF** CProfileManager::GetGroupList(uint32_t* count)
{
    // count may be null.
    if (count)
        *count = m_nGroupCount;
    // Only the first *count pointers belong to live groups.
    return m_apGroups.data();
}

GROUP_DEF* CProfileManager::GetGroup(uint32_t grID, uint32_t* index)
{
    const int32_t i = FindGroupIndex(grID);
    // When the group is absent, *index becomes m_nGroupCount, the first index past the live
    // groups.
    if (index)
        *index = i >= 0 ? static_cast<uint32_t>(i) : m_nGroupCount;
    return i >= 0 ? &m_aGroups[static_cast<uint32_t>(i)].Def() : nullptr;
}

GROUP_DEF* CProfileManager::GetGroupByNum(uint32_t type, int32_t num)
{
    // A negative number never matches any group.
    if (num < 0)
        return nullptr;
    // The first match in slot order wins, which matters for types whose groups share number 0.
    for (uint32_t i = 0; i < m_nGroupCount; ++i)
        if (m_aGroups[i].Def().type == type && m_aGroups[i].Def().num == static_cast<uint32_t>(num))
            return &m_aGroups[i].Def();
    return nullptr;
}

tVlResult CProfileManager::SetGroupNum(uint32_t grID, int32_t num)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g)
        return VL_E_FAIL;
    if (num < 0 || num >= static_cast<int32_t>(GROUP_NUM_COUNT))
        return VL_E_INVALIDARG;
    const uint32_t n = static_cast<uint32_t>(num);
    // Number 0 may be shared. Any other number stays unique per type: each other group of the same
    // type holding n is moved to 0 and notified before g takes n. Example: Sources A holds 2 and B
    // is set to 2, so A becomes 0 and is notified, then B becomes 2 and is notified.
    if (n != 0) {
        for (uint32_t i = 0; i < m_nGroupCount; ++i) {
            GROUP_DEF& other = m_aGroups[i].Def();
            if (&other == g || other.type != g->type || other.num != n)
                continue;
            other.num = 0;
            NotifyGroup(GRP_CHANGED_NUMBER, other.grID, -1);
        }
    }
    // The notifications run callbacks, and a slot pointer does not survive a removal that shifts
    // the array, so the group is looked up again.
    g = GetGroup(grID, nullptr);
    if (!g)
        return VL_E_FAIL;
    g->num = n;
    NotifyGroup(GRP_CHANGED_NUMBER, grID, -1);
    return VL_OK;
}

// Flattens one level. An element of ELEM_KIND_GROUP contributes the elements of the group it
// refers to, or nothing if that group is gone; any other element contributes itself. Counting and
// filling are two passes over the same data.
uint32_t CProfileManager::GetGroupElems(int32_t grID, GROUP_ELEM** elems)
{
    if (grID < 0 || !elems)
        return 0;
    const GROUP_DEF* g = GetGroup(static_cast<uint32_t>(grID), nullptr);
    if (!g)
        return 0;
    uint32_t count = 0;
    for (uint32_t e = 0; e < g->numElems; ++e) {
        if (g->elems[e].kind == ELEM_KIND_GROUP) {
            const GROUP_DEF* ref = GetGroup(g->elems[e].ref, nullptr);
            count += ref ? ref->numElems : 0;
        } else {
            ++count;
        }
    }
    // The caller owns the new[] array. A group of two speakers plus a reference to a three-element
    // set yields 5 elements. An empty result sets *elems to null and returns 0; a missing group or
    // a failed allocation returns 0 and leaves *elems untouched.
    GROUP_ELEM* out = count ? new (std::nothrow) GROUP_ELEM[count] : nullptr;
    if (count && !out)
        return 0;
    uint32_t k = 0;
    for (uint32_t e = 0; e < g->numElems; ++e) {
        if (g->elems[e].kind == ELEM_KIND_GROUP) {
            const GROUP_DEF* ref = GetGroup(g->elems[e].ref, nullptr);
            for (uint32_t r = 0; ref && r < ref->numElems; ++r)
                out[k++] = ref->elems[r];
        } else {
            out[k++] = g->elems[e];
        }
    }
    *elems = out;
    return count;
}

uint32_t CProfileManager::AddGroup(const std::wstring& name, uint32_t type, uint32_t fmtIn, uint32_t fmtOut,
                                   uint32_t mode, int32_t num, bool silent)
{
    if (m_nGroupCount >= GROUP_MAX)
        return VL_INVALID_ID;
    CGroupSlot* pSlot = nullptr;
    // At most one talkback group exists. A second AddGroup of that type reuses the existing slot,
    // renaming and reformatting it, and returns its existing ID.
    if (type == GROUP_TYPE_TALKBACK) {
        for (uint32_t i = 0; i < m_nGroupCount && !pSlot; ++i)
            if (m_aGroups[i].Def().type == GROUP_TYPE_TALKBACK)
                pSlot = &m_aGroups[i];
    }
    const bool bNew = !pSlot;
    if (!pSlot) {
        const uint32_t n = num < 0 ? FindFreeGroupNum(type) : static_cast<uint32_t>(num);
        if (n >= GROUP_NUM_COUNT)
            return VL_INVALID_ID;
        pSlot = &m_aGroups[m_nGroupCount];
        pSlot->Clear();
        // The empty name is tried before m_nGroupCount grows, so a failure here leaves the group
        // list as it was.
        if (!pSlot->SetName(std::wstring()))
            return VL_INVALID_ID;
        pSlot->Def().grID = NextGroupId();
        pSlot->Def().num = n;
        ++m_nGroupCount;
    }
    GROUP_DEF* g = &pSlot->Def();
    const uint32_t id = g->grID;
    pSlot->SetName(name);
    g->type = type;
    g->mode = mode;
    // fmtOut and chans are reset before SetGroupFormat rebuilds them. With chans at 0, a
    // FORMAT_MULTI output there gives 0 output channels.
    g->fmtOut = 0;
    g->chans = 0;
    // A group whose formats cannot be combined is no group: the caller must learn of it rather
    // than fill a group without formats.
    if (SetGroupFormat(id, static_cast<int32_t>(fmtIn), static_cast<int32_t>(fmtOut), silent) != VL_OK) {
        // Only a slot made by this call is removed; a reused talkback group keeps its ID.
        if (bNew)
            RemoveGroup(id, true);
        return VL_INVALID_ID;
    }
    // A silent add still tells the monitor processing, so its tables hold the new group.
    if (!silent)
        NotifyGroup(GRP_CHANGED_ADDED, id, -1);
    else if (m_pMonProc)
        m_pMonProc->GroupChanged(GRP_CHANGED_ADDED, static_cast<int32_t>(id), -1);
    return id;
}

uint32_t CProfileManager::AddGroupDef(GROUP_DEF* def)
{
    if (!def)
        return VL_INVALID_ID;
    // When elements follow, AddGroup runs silently, so callbacks learn of the group only through
    // GRP_CHANGED_ADDED_ELEMS at the end.
    const bool hasElems = def->numElems > 0 && def->elems;
    const uint32_t id = AddGroup(def->name ? *def->name : std::wstring(), def->type, def->fmtIn, def->fmtOut,
                                 def->mode, static_cast<int32_t>(def->num), hasElems);
    if (id == VL_INVALID_ID)
        return VL_INVALID_ID;
    CGroupSlot* pSlot = FindSlot(id);
    GROUP_DEF* g = &pSlot->Def();
    // SetGroupFormat may already have sized the elements from the formats. Only when it left none
    // is an array of the definition's size made here.
    if (hasElems && g->numElems == 0)
        pSlot->SetElems(std::unique_ptr<GROUP_ELEM[]>(new (std::nothrow) GROUP_ELEM[def->numElems]),
                        def->numElems);
    // Words 0..2 are copied for the smaller of the two counts. Definition elements past the
    // format's size are dropped, and slots the definition lacks keep their defaults.
    for (uint32_t k = 0; hasElems && k < g->numElems && k < def->numElems; ++k) {
        g->elems[k].kind = def->elems[k].kind;
        g->elems[k].ref = def->elems[k].ref;
        g->elems[k].unitId = def->elems[k].unitId;
        if ((g->elems[k].state & 0xFF) != 1 && m_pMonProc)
            m_pMonProc->CreateElementParams(id, k, &g->elems[k]);
    }
    // Set ports are checked once, after all elements are in place.
    if (m_pMonProc)
        m_pMonProc->ValidateSetPorts(g);
    NotifyGroup(GRP_CHANGED_ADDED_ELEMS, id, -1);
    return id;
}

tVlResult CProfileManager::SetGroupFormat(uint32_t grID, int32_t fmtIn, int32_t fmtOut, bool silent)
{
    CGroupSlot* pSlot = FindSlot(grID);
    if (!pSlot)
        return VL_E_INVALIDARG;
    GROUP_DEF* g = &pSlot->Def();
    const uint32_t in = static_cast<uint32_t>(fmtIn);
    const uint32_t out = static_cast<uint32_t>(fmtOut);
    // An unchanged pair of formats returns at once with no notification, even if the element count
    // no longer matches them.
    if (g->fmtIn == in && g->fmtOut == out)
        return VL_OK;

    uint32_t n = 0;
    uint32_t c = 0;
    const int32_t iIn = FindFormatIndex(in);
    const CHAN_FRM* pIn = iIn >= 0 ? &m_Formats[static_cast<uint32_t>(iIn)] : nullptr;
    const CHAN_FRM* pOut = nullptr;
    if (pIn) {
        // Elements = input channels (or the current element count for a FORMAT_MULTI input) times
        // the output width when fmtOut is a known format. The width is g->chans for a FORMAT_MULTI
        // output. Example: 6-channel input, 2-channel output gives n = 12 and c = 2. An unknown
        // fmtIn gives n = 0 and clears both formats below.
        n = in == FORMAT_MULTI ? g->numElems : pIn->chans;
        if (out != 0) {
            const int32_t iOut = FindFormatIndex(out);
            if (iOut >= 0) {
                pOut = &m_Formats[static_cast<uint32_t>(iOut)];
                const uint32_t u = out == FORMAT_MULTI ? g->chans : pOut->chans;
                n *= u;
                c = u;
            }
        }
    }

    // A fold-down matrix the file could not hold back is refused. One with more outputs than
    // inputs is a matrix like any other (only its defaults need fewer outputs).
    if (g->type == GROUP_TYPE_FOLDDOWN && n > FOLDDOWN_MAX_CELLS)
        return VL_E_INVALIDARG;

    const uint32_t oldCount = g->numElems;
    std::vector<bool> vCarried(oldCount, false);
    std::unique_ptr<GROUP_ELEM[]> pNew;
    // A fold-down maps its old cells through MapFoldDownCells, which marks the carried ones. Other
    // groups keep the first min(n, oldCount) elements in place: 8 elements cut to 4 keep indices
    // 0..3 and drop 4..7.
    if (g->type == GROUP_TYPE_FOLDDOWN) {
        pNew = MapFoldDownCells(*g, pIn, pOut, n, c, &vCarried);
        if (n && !pNew)
            return VL_E_FAIL;
    } else if (n) {
        pNew.reset(new (std::nothrow) GROUP_ELEM[n]);
        if (!pNew)
            return VL_E_FAIL;
        for (uint32_t k = 0; k < n && k < oldCount; ++k) {
            pNew[k] = g->elems[k];
            vCarried[k] = true;
        }
    }
    // Dropped elements are handled while the old array and its indices still exist, before
    // SetElems replaces it.
    for (uint32_t k = 0; k < oldCount; ++k)
        if (!vCarried[k])
            DropElement(grID, g->elems[k], k);

    pSlot->SetElems(std::move(pNew), n);
    g->chans = c;
    g->fmtIn = pIn ? in : 0;
    g->fmtOut = pIn ? out : 0;
    // Parameters are created after the formats and width are stored, and only for elements not
    // already marked in state.
    CreateMissingParams(*g);

    // The count flag is set only when the size changes. Going from 12 to 12 elements sends
    // GRP_CHANGED_FORMAT alone.
    const uint32_t reason = n != oldCount ? GRP_CHANGED_FORMAT | GRP_CHANGED_COUNT : GRP_CHANGED_FORMAT;
    if (!silent)
        NotifyGroup(reason, grID, -1);
    else if (m_pMonProc)
        m_pMonProc->GroupChanged(reason, static_cast<int32_t>(grID), -1);
    return VL_OK;
}

tVlResult CProfileManager::RenameGroup(uint32_t grID, const std::wstring& name, bool silent)
{
    CGroupSlot* pSlot = FindSlot(grID);
    if (!pSlot)
        return VL_E_INVALIDARG;
    if (!pSlot->SetName(name))
        return VL_E_FAIL;
    const uint32_t type = pSlot->Def().type;
    if (!silent)
        NotifyGroup(GRP_CHANGED_NAME, grID, -1);
    // Whoever shows a reference to the group shows its name: these notices always go out.
    if (type == GROUP_TYPE_INPUT_SET || type == GROUP_TYPE_OUTPUT_SET || type == GROUP_TYPE_FOLDDOWN ||
        type == GROUP_TYPE_MONITOR) {
        std::vector<std::pair<uint32_t, int32_t>> vRefs;
        for (uint32_t i = 0; i < m_nGroupCount; ++i)
            for (uint32_t e = 0; e < m_aGroups[i].Def().numElems; ++e)
                if (m_aGroups[i].Def().elems[e].ref == grID)
                    vRefs.emplace_back(m_aGroups[i].Def().grID, static_cast<int32_t>(e));
        for (const auto& [owner, e] : vRefs)
            NotifyGroup(GRP_CHANGED_ELEMENT, owner, e);
    }
    return VL_OK;
}

tVlResult CProfileManager::SetGroupMode(uint32_t grID, uint32_t mode, bool silent)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g)
        return VL_E_INVALIDARG;
    if (g->mode != mode) {
        g->mode = mode;
        if (!silent)
            NotifyGroup(GRP_CHANGED_MODE, grID, -1);
        else if (m_pMonProc)
            m_pMonProc->GroupChanged(GRP_CHANGED_MODE, static_cast<int32_t>(grID), -1);
    }
    return VL_OK;
}

tVlResult CProfileManager::RemoveGroup(uint32_t grID, bool silent)
{
    if (!GetGroup(grID, nullptr))
        return VL_E_INVALIDARG;
    // References to it in every container.
    for (uint32_t i = 0; i < m_nGroupCount; ++i) {
        if (!IsContainer(m_aGroups[i].Def().type))
            continue;
        const uint32_t owner = m_aGroups[i].Def().grID;
        for (;;) {
            GROUP_DEF* c = GetGroup(owner, nullptr);
            uint32_t e = 0;
            while (c && e < c->numElems && c->elems[e].ref != grID)
                ++e;
            if (!c || e >= c->numElems || RemoveElementAt(owner, static_cast<int32_t>(e), silent) != VL_OK)
                break;
        }
    }
    // Elements go from the last one down, so no removal shifts an element still waiting. These
    // removals are silent because the whole group is about to go.
    for (;;) {
        GROUP_DEF* g = GetGroup(grID, nullptr);
        if (!g || g->numElems == 0 ||
            RemoveElementAt(grID, static_cast<int32_t>(g->numElems - 1), true) != VL_OK)
            break;
    }
    const int32_t idx = FindGroupIndex(grID);
    if (idx < 0)
        return VL_E_INVALIDARG;
    const uint32_t type = m_aGroups[static_cast<uint32_t>(idx)].Def().type;
    const uint32_t num = m_aGroups[static_cast<uint32_t>(idx)].Def().num;
    // Later slots move down one, so the live groups stay contiguous. Every later group's index
    // drops by one, and the freed last slot is cleared.
    for (uint32_t i = static_cast<uint32_t>(idx); i + 1 < m_nGroupCount; ++i)
        m_aGroups[i] = std::move(m_aGroups[i + 1]);
    --m_nGroupCount;
    m_aGroups[m_nGroupCount].Clear();

    if (!silent)
        NotifyGroup(GRP_CHANGED_REMOVED, grID, -1);
    else if (m_pMonProc)
        m_pMonProc->GroupChanged(GRP_CHANGED_REMOVED, static_cast<int32_t>(grID), -1);

    // A Monitor group's number ties it to the Sources, Meters and Fold-downs groups of that
    // number, and all of them are removed. The scan restarts after each removal because slots
    // shift. Those types are not Monitor, so the recursion goes only one step deep.
    if (type == GROUP_TYPE_MONITOR) {
        for (;;) {
            uint32_t victim = VL_INVALID_ID;
            for (uint32_t i = 0; i < m_nGroupCount && victim == VL_INVALID_ID; ++i) {
                const GROUP_DEF& c = m_aGroups[i].Def();
                if ((c.type == GROUP_TYPE_SOURCES || c.type == GROUP_TYPE_METERS ||
                     c.type == GROUP_TYPE_FOLDDOWNS) &&
                    c.num == num)
                    victim = c.grID;
            }
            if (victim == VL_INVALID_ID || RemoveGroup(victim, silent) != VL_OK)
                break;
        }
        if (m_pMonProc)
            m_pMonProc->ResetMonitorNumber(num);
    }
    return VL_OK;
}

uint32_t CProfileManager::AddElement(uint32_t grID, const GROUP_ELEM* elem, bool silent)
{
    CGroupSlot* pSlot = FindSlot(grID);
    if (!elem || !pSlot)
        return VL_INVALID_ID;
    GROUP_DEF* g = &pSlot->Def();
    // A reference to a group already in this group is not added twice; the existing element's
    // index is returned instead.
    if (elem->kind == ELEM_KIND_GROUP)
        for (uint32_t e = 0; e < g->numElems; ++e)
            if (g->elems[e].ref == elem->ref)
                return e;
    const uint32_t n = g->numElems;
    // On append, the elements are copied into a new array one longer, and the new element count is
    // returned.
    std::unique_ptr<GROUP_ELEM[]> pNew(new (std::nothrow) GROUP_ELEM[n + 1]);
    if (!pNew)
        return VL_INVALID_ID;
    std::copy(g->elems, g->elems + n, pNew.get());
    pNew[n] = CallerWords(*elem);
    pSlot->SetElems(std::move(pNew), n + 1);
    if (m_pMonProc) {
        // After SetElems, g->elems is the new array, so the new element is at index n.
        m_pMonProc->CreateElementParams(grID, n, &g->elems[n]);
        m_pMonProc->ValidateSetPorts(g);
    }
    if (!silent)
        NotifyGroup(GRP_CHANGED_ELEMENTS, grID, static_cast<int32_t>(n));
    else if (m_pMonProc)
        m_pMonProc->GroupChanged(GRP_CHANGED_ELEMENTS, static_cast<int32_t>(grID), static_cast<int32_t>(n));
    return n + 1;
}

uint32_t CProfileManager::SetElement(uint32_t grID, int32_t index, const GROUP_ELEM* elem, bool silent)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!elem || !g || index < 0)
        return VL_INVALID_ID;
    const uint32_t i = static_cast<uint32_t>(index);
    // For FORMAT_MULTI input, an index equal to the count appends the element, and ref 0 at an
    // existing index removes it.
    if (g->fmtIn == FORMAT_MULTI) {
        if (i == g->numElems)
            return AddElement(grID, elem, silent);
        if (i < g->numElems && elem->ref == 0) {
            RemoveElementAt(grID, index, false);
            return VL_INVALID_ID;
        }
    }
    // Otherwise only words 0..2 are overwritten in place, so the element keeps its parameters. The
    // append path returns AddElement's result; every other path returns VL_INVALID_ID.
    if (i < g->numElems) {
        g->elems[i].kind = elem->kind;
        g->elems[i].ref = elem->ref;
        g->elems[i].unitId = elem->unitId;
        if (m_pMonProc)
            m_pMonProc->ValidateSetPorts(g);
        if (!silent)
            NotifyGroup(GRP_CHANGED_ELEMENT, grID, index);
        else if (m_pMonProc)
            m_pMonProc->GroupChanged(GRP_CHANGED_ELEMENT, static_cast<int32_t>(grID), index);
    }
    return VL_INVALID_ID;
}

tVlResult CProfileManager::RemoveElementAt(uint32_t grID, int32_t index, bool silent)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g || index < 0 || static_cast<uint32_t>(index) >= g->numElems)
        return VL_E_INVALIDARG;
    const uint32_t i = static_cast<uint32_t>(index);
    // The element's parameters and bands go while its index still names it.
    DropElement(grID, g->elems[i], i);
    // The group is looked up again after the processing calls, and the index is checked against
    // the count at that moment.
    CGroupSlot* pSlot = FindSlot(grID);
    if (!pSlot || i >= pSlot->Def().numElems)
        return VL_E_FAIL;
    g = &pSlot->Def();
    if (g->numElems == 1) {
        pSlot->SetElems(nullptr, 0);
    } else {
        std::unique_ptr<GROUP_ELEM[]> pNew(new (std::nothrow) GROUP_ELEM[g->numElems - 1]);
        if (!pNew)
            return VL_E_FAIL;
        std::copy(g->elems, g->elems + i, pNew.get());
        std::copy(g->elems + i + 1, g->elems + g->numElems, pNew.get() + i);
        pSlot->SetElems(std::move(pNew), g->numElems - 1);
        if (m_pMonProc) {
            // Elements after the removed one have moved down one index, so the processing retags
            // them.
            m_pMonProc->RetagGroupElements(grID);
            // A Monitor group keeps one selected output set.
            if (g->mode == GROUP_MODE_MONITOR) {
                // Example: three output sets with the active one at index 1; after it is removed
                // none is above 0.5, so element 0 is set active.
                bool anyActive = false;
                for (uint32_t e = 0; e < g->numElems; ++e) {
                    float v = 0.0f;
                    if ((g->elems[e].state & 0xFF) == 1 &&
                        m_pMonProc->GetParam(g->elems[e].aParIdx[ELEM_PAR_ACTIVE], &v, nullptr) == PR_DONE &&
                        v > 0.5f)
                        anyActive = true;
                }
                if (!anyActive && (g->elems[0].state & 0xFF) == 1)
                    WriteParam(m_pMonProc.get(), g->elems[0].aParIdx[ELEM_PAR_ACTIVE], 1.0f);
            }
        }
    }
    if (!silent)
        NotifyGroup(GRP_CHANGED_ELEMENTS, grID, index);
    else if (m_pMonProc)
        m_pMonProc->GroupChanged(GRP_CHANGED_ELEMENTS, static_cast<int32_t>(grID), index);
    return VL_OK;
}

tVlResult CProfileManager::RemoveSet(uint32_t grID, int32_t id, bool silent)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g || id < 0)
        return VL_E_INVALIDARG;
    if (!IsContainer(g->type))
        return VL_E_FAIL;
    // Removes each element that refers to id, one per pass, searching again after every removal as
    // the indices shift. Returns VL_OK also when none matched.
    for (;;) {
        uint32_t index = 0;
        if (FindElement(grID, id, &index) != VL_OK ||
            RemoveElementAt(grID, static_cast<int32_t>(index), silent) != VL_OK)
            break;
    }
    return VL_OK;
}

tVlResult CProfileManager::FindElement(uint32_t grID, int32_t id, uint32_t* index)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g || id < 0)
        return VL_E_INVALIDARG;
    // The first element whose ref equals id is found, whatever its kind.
    for (uint32_t e = 0; e < g->numElems; ++e) {
        if (g->elems[e].ref == static_cast<uint32_t>(id)) {
            if (index)
                *index = e;
            return VL_OK;
        }
    }
    return VL_E_INVALIDARG;
}

tVlResult CProfileManager::MoveElement(uint32_t grID, int32_t id, uint32_t to, bool silent)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    if (!g || id < 0 || to >= g->numElems)
        return VL_E_INVALIDARG;
    if (!IsContainer(g->type))
        return VL_E_FAIL;
    uint32_t from = 0;
    const tVlResult r = FindElement(grID, id, &from);
    if (r != VL_OK)
        return r;
    if (from == to)
        return VL_OK;
    // For elements ABCDE, moving B from 1 to 3 gives ACDBE, and moving D from 3 to 1 gives ADBCE.
    // The notification carries the old index.
    if (from < to)
        std::rotate(g->elems + from, g->elems + from + 1, g->elems + to + 1);
    else
        std::rotate(g->elems + to, g->elems + from, g->elems + from + 1);
    if (m_pMonProc)
        m_pMonProc->RetagGroupElements(grID);
    if (!silent)
        NotifyGroup(GRP_CHANGED_ELEMENTS, grID, static_cast<int32_t>(from));
    else if (m_pMonProc)
        m_pMonProc->GroupChanged(GRP_CHANGED_ELEMENTS, static_cast<int32_t>(grID),
                                 static_cast<int32_t>(from));
    return VL_OK;
}
