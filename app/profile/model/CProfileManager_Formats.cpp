// Channel formats and fold-down matrices.
#include <new>

#include "app/profile/VlSpeakerRoles.h"
#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "shared/VlParamWrite.h"

namespace {

// Fold-downs mix a predefined bed down: inputs among the first 16 formats (not "Multi"),
// outputs among the first 15 (not "9.1.6" either).
constexpr int32_t kFoldInputFormats = 16;
constexpr int32_t kFoldOutputFormats = 15;

// A cell that no rule matches stays inactive with level 0.
struct CELL_DEFAULT {
    bool active = false;
    float level = 0.0f;
};

// Linear scan; an empty list yields false.
bool OneOf(uint32_t v, std::initializer_list<uint32_t> list)
{
    for (uint32_t x : list)
        if (v == x)
            return true;
    return false;
}

// The first stage is an else-if chain, so the first matching rule sets the cell. A role mapped to
// itself is active at 0, and surround, LFE and centre inputs get -6 or -3 into stereo or LCR. For
// input formats 80, 96 and 112, the second stage can then override that result.
CELL_DEFAULT FoldDownDefault(uint32_t fmtIn, uint32_t nIn, uint32_t fmtOut, uint32_t nOut, uint32_t rIn,
                             uint32_t rOut)
{
    CELL_DEFAULT d;
    if (rIn == rOut)
        d = {true, 0.0f};
    else if (rIn == ROLE_SURROUND && fmtOut == FORMAT_STEREO)
        d = {true, -6.0f};
    else if (rIn == ROLE_SURROUND && fmtOut == FORMAT_LCR && rOut == ROLE_CENTER)
        d = {true, -3.0f};
    else if (rIn == ROLE_LFE && fmtOut == FORMAT_STEREO)
        d = {true, -6.0f};
    else if (rIn == ROLE_LFE && fmtOut == FORMAT_LCR && rOut == ROLE_CENTER)
        d = {true, -3.0f};
    else if (rIn == ROLE_CENTER && fmtOut == FORMAT_STEREO)
        d = {true, -3.0f};

    // Surround beds: sides and rears fold into the front pair or the smaller bed's sides.
    if (fmtIn != 80 && fmtIn != 96 && fmtIn != 112)
        return d;
    // Both levels fall by 1.5 for each channel. For example, nIn 8 gives a frontLevel of 3 - 12 =
    // -9. nIn 8 with nOut 6 gives a bedLevel of -1.5 * 2 = -3.
    const float frontLevel = 3.0f - 1.5f * static_cast<float>(nIn);
    const float bedLevel = -1.5f * (static_cast<float>(nIn) - static_cast<float>(nOut));
    // For stereo or LCR outputs, the listed input roles feed only the right or only the left
    // output. Cells outside these lists keep the first-stage result.
    if (fmtOut == FORMAT_STEREO || fmtOut == FORMAT_LCR) {
        if (rOut == ROLE_RIGHT && OneOf(rIn, {0x900, 0x901, 0xB00}))
            d = {true, frontLevel};
        else if (rOut == ROLE_LEFT && OneOf(rIn, {0x800, 0x801, 0xA00}))
            d = {true, frontLevel};
    } else if (rOut == ROLE_SURROUND && OneOf(rIn, {0x800, 0x801, 0x900, 0x901, 0xA00, 0xB00})) {
        d = {true, bedLevel};
    } else if (rOut == ROLE_RSIDE && (OneOf(rIn, {0x900, 0x901}) || (rIn == 0xB00 && fmtOut == 80))) {
        d = {true, bedLevel};
    } else if (rOut == ROLE_LSIDE && (OneOf(rIn, {0x800, 0x801}) || (rIn == 0xA00 && fmtOut == 80))) {
        d = {true, bedLevel};
    }
    return d;
}

}  // namespace

// Returns the position of the first format with this code, or -1 when none has it.
int32_t CProfileManager::FindFormatIndex(uint32_t code) const
{
    for (uint32_t i = 0; i < m_Formats.Count(); ++i)
        if (m_Formats[i].code == code)
            return static_cast<int32_t>(i);
    return -1;
}

// count may be null. The returned array is the one m_Formats holds, so it reflects any later
// change to the formats.
const CHAN_FRM* CProfileManager::GetFormats(uint32_t* count)
{
    if (count)
        *count = m_Formats.Count();
    return m_Formats.Data();
}

// Roles of a user format: a valid kind with an instance no larger than the kind allows; the
// numbered kinds carry instance + 1 in their names.
bool CProfileManager::BuildRoles(uint32_t chans, const uint32_t* roles,
                                 std::unique_ptr<CHAN_ROLE[]>* ppOut) const
{
    // The role code is split into family (bits 8 to 15) and offset (all the others). For 0x0803,
    // the family is 0x0800 and the offset is 3; it is valid when that family's maximum instance is
    // at least 3. When a family allows more than one instance, the names get offset + 1, so " 4"
    // and "4" here. On any failure *ppOut is left untouched.
    if (!roles || chans == 0 || chans > FORMAT_MAX_CHANS)
        return false;
    std::unique_ptr<CHAN_ROLE[]> p(new (std::nothrow) CHAN_ROLE[chans]);
    if (!p)
        return false;
    // String building can throw, and a throw is turned into a false return.
    try {
        for (uint32_t c = 0; c < chans; ++c) {
            const uint32_t family = roles[c] & 0xFF00;
            const int row = GenRoleRow(family);
            if (row < 0 || roles[c] - family > pGenRoleMaxInst[row] || roles[c] > 0xFFFF)
                return false;
            const uint32_t offset = roles[c] - family;
            p[c].code = roles[c];
            p[c].longName = pGenRoles[row].longName;
            p[c].shortName = pGenRoles[row].shortName;
            if (pGenRoleMaxInst[row] > 1) {
                const std::wstring number = std::to_wstring(offset + 1);
                p[c].longName += L" " + number;
                p[c].shortName += number;
            }
        }
    } catch (...) {
        return false;
    }
    *ppOut = std::move(p);
    return true;
}

uint32_t CProfileManager::AddFormat(uint32_t chans, const std::wstring& name, const uint32_t* roles)
{
    if (chans == 0 || !roles || m_Formats.Count() >= FORMAT_MAX)
        return VL_INVALID_ID;
    std::unique_ptr<CHAN_ROLE[]> pRoles;
    if (!BuildRoles(chans, roles, &pRoles))
        return VL_INVALID_ID;
    // The code is FORMAT_CUSTOM_BASE + 1 + counter, so counter 0 gives FORMAT_CUSTOM_BASE + 1. The
    // counter advances only after a successful Append, and this file never lowers it. Codes are
    // therefore not handed out twice, even after a removal.
    const uint32_t code = FORMAT_CUSTOM_BASE + 1 + m_nCustomFormatCounter;
    if (!m_Formats.Append(code, name, chans, std::move(pRoles)))
        return VL_INVALID_ID;
    ++m_nCustomFormatCounter;
    Edited(true);
    return code;
}

bool CProfileManager::RemoveFormat(int32_t fmt)
{
    // Codes below FORMAT_CUSTOM_BASE are predefined formats and cannot be removed here.
    if (fmt < static_cast<int32_t>(FORMAT_CUSTOM_BASE) || m_Formats.Count() == 0)
        return false;
    const uint32_t code = static_cast<uint32_t>(fmt);
    if (FindFormatIndex(code) < 0)
        return false;
    // The scan restarts after each removal because RemoveGroup changes the group array. It ends
    // when no group uses the format in or out, or when a removal does not return VL_OK.
    for (;;) {
        uint32_t victim = VL_INVALID_ID;
        for (uint32_t i = 0; i < m_nGroupCount && victim == VL_INVALID_ID; ++i)
            if (m_aGroups[i].Def().fmtIn == code || m_aGroups[i].Def().fmtOut == code)
                victim = m_aGroups[i].Def().grID;
        if (victim == VL_INVALID_ID || RemoveGroup(victim, false) != VL_OK)
            break;
    }
    // The index is looked up afresh after the group removals rather than reusing the earlier
    // lookup.
    const int32_t idx = FindFormatIndex(code);
    if (idx < 0)
        return false;
    m_Formats.Erase(static_cast<uint32_t>(idx));
    Edited(true);
    return true;
}

bool CProfileManager::SetFormatRole(int32_t fmt, uint32_t chans, const std::wstring& name,
                                    const uint32_t* roles)
{
    if (fmt < static_cast<int32_t>(FORMAT_CUSTOM_BASE) || m_Formats.Count() == 0)
        return false;
    const uint32_t code = static_cast<uint32_t>(fmt);
    const int32_t idx = FindFormatIndex(code);
    if (idx < 0)
        return false;
    CHAN_FRM& f = m_Formats[static_cast<uint32_t>(idx)];
    // GRP_CHANGED_FORMAT is always reported, and GRP_CHANGED_COUNT is added when the channel count
    // changes. With chans 0 or null roles, the roles stay as they are and only the name is set.
    uint32_t reason = GRP_CHANGED_FORMAT;
    if (chans != 0 && roles) {
        std::unique_ptr<CHAN_ROLE[]> pRoles;
        if (!BuildRoles(chans, roles, &pRoles))
            return false;
        if (chans != f.chans)
            reason |= GRP_CHANGED_COUNT;
        m_Formats.SetRoles(static_cast<uint32_t>(idx), chans, std::move(pRoles));
    }
    try {
        f.name = name;
    } catch (...) {}
    // The ids are collected before any notification is sent, so handlers that change groups cannot
    // disturb the scan.
    std::vector<uint32_t> vIds;
    for (uint32_t i = 0; i < m_nGroupCount; ++i)
        if (m_aGroups[i].Def().fmtIn == code || m_aGroups[i].Def().fmtOut == code)
            vIds.push_back(m_aGroups[i].Def().grID);
    for (uint32_t id : vIds)
        NotifyGroup(reason, id, -1);
    Edited(true);
    return true;
}

bool CProfileManager::FoldDownFormatsOk(uint32_t fmtIn, uint32_t fmtOut, const CHAN_FRM** ppIn,
                                        const CHAN_FRM** ppOut) const
{
    const int32_t iIn = FindFormatIndex(fmtIn);
    const int32_t iOut = FindFormatIndex(fmtOut);
    // Formats are judged by their position in m_Formats, not by code. The output must have between
    // 1 and the input's channel count, and both formats need roles.
    if (iIn < 0 || iIn >= kFoldInputFormats || iOut < 0 || iOut >= kFoldOutputFormats)
        return false;
    const CHAN_FRM& in = m_Formats[static_cast<uint32_t>(iIn)];
    const CHAN_FRM& out = m_Formats[static_cast<uint32_t>(iOut)];
    if (out.chans < 1 || out.chans > in.chans || !in.roles || !out.roles)
        return false;
    if (ppIn)
        *ppIn = &in;
    if (ppOut)
        *ppOut = &out;
    return true;
}

GROUP_DEF* CProfileManager::NewFoldDown(const std::wstring& name, uint32_t fmtIn, uint32_t fmtOut)
{
    const CHAN_FRM* pIn = nullptr;
    const CHAN_FRM* pOut = nullptr;
    if (!FoldDownFormatsOk(fmtIn, fmtOut, &pIn, &pOut))
        return nullptr;
    GROUP_DEF* def = new (std::nothrow) GROUP_DEF;
    if (!def)
        return nullptr;
    // The cells are stored input-major: cell k is input k / nOut and output k % nOut. For example,
    // with 6 inputs and 2 outputs there are 12 cells, and cell 5 is input 2, output 1.
    const uint32_t n = pIn->chans * pOut->chans;
    def->name = new (std::nothrow) std::wstring;
    def->elems = new (std::nothrow) GROUP_ELEM[n];
    if (!def->name || !def->elems) {
        DeleteGroupDef(def);
        return nullptr;
    }
    try {
        *def->name = name;
    } catch (...) {}
    // The group id is left as VL_INVALID_ID here.
    def->grID = VL_INVALID_ID;
    def->type = GROUP_TYPE_FOLDDOWN;
    def->fmtIn = fmtIn;
    def->fmtOut = fmtOut;
    def->mode = GROUP_MODE_NONE;
    def->num = 0;
    def->chans = pOut->chans;
    def->numElems = n;
    for (uint32_t k = 0; k < n; ++k)
        def->elems[k].kind = ELEM_KIND_COEFFICIENT;
    return def;
}

bool CProfileManager::SetFoldDownDefaults(uint32_t grID)
{
    GROUP_DEF* g = GetGroup(grID, nullptr);
    const CHAN_FRM* pIn = nullptr;
    const CHAN_FRM* pOut = nullptr;
    // Besides valid formats, the element count must match inputs times outputs, or the role
    // lookups below would go past the role arrays.
    if (!g || !FoldDownFormatsOk(g->fmtIn, g->fmtOut, &pIn, &pOut) || !g->elems ||
        g->numElems != pIn->chans * pOut->chans)
        return false;
    g->mode = GROUP_MODE_NONE;
    g->num = 0;
    const uint32_t nOut = pOut->chans;
    for (uint32_t k = 0; k < g->numElems; ++k) {
        g = GetGroup(grID, nullptr);  // writes may call back into the groups
        if (!g || k >= g->numElems)
            return false;
        GROUP_ELEM& cell = g->elems[k];
        const uint32_t rIn = pIn->roles[k / nOut].code;
        const uint32_t rOut = pOut->roles[k % nOut].code;
        cell.kind = ELEM_KIND_COEFFICIENT;
        cell.ref = 0;
        cell.unitId = 0;
        const CELL_DEFAULT d = FoldDownDefault(pIn->code, pIn->chans, pOut->code, nOut, rIn, rOut);
        // Every cell is reset to a coefficient cell, but parameters are written only when the
        // monitor processor exists and the low byte of the cell's state is 1.
        if (!m_pMonProc || (cell.state & 0xFF) != 1)
            continue;
        // The parameter indices are copied out first because the writes may call back and change
        // the group, which would leave the cell reference dangling.
        const uint32_t aIdx[ELEM_PAR_COUNT] = {cell.aParIdx[0], cell.aParIdx[1], cell.aParIdx[2],
                                               cell.aParIdx[3], cell.aParIdx[4], cell.aParIdx[5],
                                               cell.aParIdx[6]};
        auto set = [&](uint32_t par, float v) { WriteParam(m_pMonProc.get(), aIdx[par], v); };
        set(ELEM_PAR_LEVEL, d.active ? d.level : 0.0f);
        set(ELEM_PAR_ACTIVE, d.active ? 1.0f : 0.0f);
        set(ELEM_PAR_MUTE, 0.0f);
        set(ELEM_PAR_PAN, 0.0f);
        set(ELEM_PAR_PHASE, 0.0f);
        set(ELEM_PAR_SOLO, 0.0f);
    }
    return true;
}

// The cells of a fold-down after a format change: a cell whose input and output roles both
// exist in the old formats keeps its old cell (and its rows, re-keyed to the new position).
std::unique_ptr<GROUP_ELEM[]> CProfileManager::MapFoldDownCells(GROUP_DEF& group, const CHAN_FRM* pNewIn,
                                                                const CHAN_FRM* pNewOut, uint32_t n,
                                                                uint32_t c, std::vector<bool>* pCarried)
{
    // c is the new output channel count: new cell k is new input k / c and new output k % c. Its
    // old position is row * group.chans + col; for example, old row 3 and column 1 with
    // group.chans 2 give old cell 7. pCarried is indexed by old cell and needs at least
    // group.numElems entries. It stops one old cell from being copied twice when roles repeat.
    // Cells with no match start fresh as coefficient cells.
    if (n == 0)
        return nullptr;
    std::unique_ptr<GROUP_ELEM[]> pNew(new (std::nothrow) GROUP_ELEM[n]);
    if (!pNew)
        return nullptr;
    const int32_t iOldIn = FindFormatIndex(group.fmtIn);
    const int32_t iOldOut = FindFormatIndex(group.fmtOut);
    const CHAN_FRM* pOldIn = iOldIn >= 0 ? &m_Formats[static_cast<uint32_t>(iOldIn)] : nullptr;
    const CHAN_FRM* pOldOut = iOldOut >= 0 ? &m_Formats[static_cast<uint32_t>(iOldOut)] : nullptr;
    const bool mappable = pNewIn && pNewOut && pOldIn && pOldOut && pNewIn->roles && pNewOut->roles &&
                          pOldIn->roles && pOldOut->roles && c > 0;
    auto find = [](const CHAN_FRM* f, uint32_t role) -> int32_t {
        for (uint32_t i = 0; i < f->chans; ++i)
            if (f->roles[i].code == role)
                return static_cast<int32_t>(i);
        return -1;
    };
    for (uint32_t k = 0; k < n; ++k) {
        pNew[k] = GROUP_ELEM{};
        pNew[k].kind = ELEM_KIND_COEFFICIENT;
        if (!mappable || k / c >= pNewIn->chans || k % c >= pNewOut->chans)
            continue;
        const int32_t col = find(pOldOut, pNewOut->roles[k % c].code);
        const int32_t row = find(pOldIn, pNewIn->roles[k / c].code);
        if (col < 0 || row < 0)
            continue;
        const uint32_t old = static_cast<uint32_t>(row) * group.chans + static_cast<uint32_t>(col);
        if (old >= group.numElems || (*pCarried)[old])
            continue;
        pNew[k] = group.elems[old];
        (*pCarried)[old] = true;
        // The moved cell's parameters are re-keyed to its new position k.
        if (m_pMonProc)
            m_pMonProc->RetagElementParams(group.grID, k, &pNew[k]);
    }
    return pNew;
}
