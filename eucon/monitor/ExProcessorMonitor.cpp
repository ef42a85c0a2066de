/*
 * Maps the control room and up to four monitors onto surface controls. Role groups (sources,
 * monitors, fold-downs) go to the control room or a monitor slot according to their number's mode
 * parameter. Their elements become switch arrays, and level, dim and mute parameters become knobs
 * and switches. m_aCtrlParam maps each control id to the parameter index it writes, -1 when
 * unbound; HandlePrimitiveCallback writes through it. Parameter and group callbacks arrive in
 * UnitParamChanged and GroupChanged and lead to UpdateSurface and UpdSurfGroup. Rebuilds are
 * bracketed by FreezeOnce and ThawIf so a batch is published once, and no freeze is taken while
 * the node is already frozen.
 */
#include "eucon/monitor/ExProcessorMonitor.h"

#include <cstdio>
#include <vector>

#include "eucon/core/EuConNode.h"
#include "eucon/core/ExUtils.h"
#include "shared/CConversions.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"

using ExUtils::kModeMomentary;
using ExUtils::kModeToggle;

namespace {

// Group callback reasons this processor tells apart.
constexpr uint32_t kRsnName = 0x1;
constexpr uint32_t kRsnFormat = 0x4;  // also the roles of the group's format
constexpr uint32_t kRsnValues = 0x20;
// UpdSurfGroup treats any reason numerically at or above this value as a structure change that
// rebuilds arrays.
constexpr uint32_t kRsnElement = 0x40;
constexpr uint32_t kRsnAvailability = 0x80;
constexpr uint32_t kRsnAssign = 0x100;
constexpr uint32_t kRsnRelease = 0x200;

// Only these group types can take a role in Assign.
bool IsRoleType(uint32_t type)
{
    return type == GROUP_TYPE_SOURCES || type == GROUP_TYPE_MONITOR || type == GROUP_TYPE_FOLDDOWNS;
}

// Must match the ids ArrayFor maps, or a member record would be read from the wrong control.
bool IsArrayControl(uint32_t id)
{
    return id == 5 || id == 9 || (id >= 14 && id <= 17) || id == 28;
}

}  // namespace

ExProcessorMonitor::ExProcessorMonitor(CEuConNode* pNode, IVlProfMan* pProfMan, IVlMessages*, void*)
    : m_pNode(pNode)
{
    // Every control starts unbound, so Set and Write ignore it until a parameter is bound.
    m_aCtrlParam.fill(-1);
    if (!pNode || !pProfMan)
        return;
    m_pMonParams = pProfMan->GetProfParams(0);
    m_pGroups = pProfMan->GetGroups();
    // Both interfaces or neither, so every later null check on either one stands for both.
    if (!m_pMonParams || !m_pGroups) {
        m_pMonParams = nullptr;
        m_pGroups = nullptr;
        return;
    }
    StartHandOver(nullptr, EU_REC_MONITOR, 0);

    SetAttribute(17, 2, 0);
    SetAttribute(27, 6, 0);
    // Every array container is created here, once; later rebuilds only clear and refill members.
    for (uint32_t id : {5u, 9u, 14u, 15u, 16u, 17u, 28u})
        InitSourceArray(id, true, false);

    std::vector<uint32_t> vRoleGroups;
    uint32_t nGroups = 0;
    GROUP_DEF** ppList = m_pGroups->GetGroupList(&nGroups);
    for (uint32_t i = 0; ppList && i < nGroups; ++i)
        if (ppList[i] && IsRoleType(ppList[i]->type))
            vRoleGroups.push_back(ppList[i]->grID);
    // Each role group found is assigned in list order; a group whose number's mode is 0 takes no
    // role.
    for (uint32_t id : vRoleGroups)
        GroupChanged(kRsnAssign, static_cast<int32_t>(id), -1);

    const struct {
        uint32_t pid;
        uint32_t control;
    } aSingles[] = {{kPidMonDimLevel, 3}, {kPidMonTBackLevel, 27}, {kPidMonTBackActive, 26}};
    for (const auto& s : aSingles) {
        uint32_t nIndex = 0;
        // A missing parameter leaves its control unbound. The PCR_CAPS update builds the control,
        // then shows the value.
        if (m_pMonParams->GetParamIndex(s.pid, 0, &nIndex) != PR_DONE)
            continue;
        m_aCtrlParam[s.control] = static_cast<int32_t>(nIndex);
        float fValue = 0.0f;
        m_pMonParams->GetParam(nIndex, &fValue, nullptr);
        UpdateSurface(PCR_CAPS, nIndex, fValue, nullptr, false);
    }

    // Callbacks are registered only after the initial surface is built.
    m_hParCb = m_pMonParams->SetVlParCallback(this);
    m_hGrpCb = m_pGroups->SetGrpCallback(this);
    SetActive(true);
}

ExProcessorMonitor::~ExProcessorMonitor()
{
    SetActive(false);
    // The node is frozen here only when no caller froze it, so every removal below is published
    // once, and it is thawed at the end.
    const bool bThawNode = m_pNode && !NodeFrozen();
    if (bThawNode)
        m_pNode->Freeze();
    // Off the client before the queue goes: no callback arrives after this returns.
    if (m_pNode)
        m_pNode->UnregisterProcessor(this);
    EndHandOver();
    // Zero handles mean no callback was registered.
    if (m_pMonParams && m_hParCb)
        m_pMonParams->ReleaseVlParCallback(m_hParCb);
    if (m_pGroups && m_hGrpCb)
        m_pGroups->ReleaseGrpCallback(static_cast<int32_t>(m_hGrpCb));
    m_hParCb = 0;
    m_hGrpCb = 0;
    // A non-null m_pMonParams means the constructor went past its checks, so these controls exist.
    if (m_pMonParams) {
        ClearArray(m_CntlSrc);
        RemoveControl(&m_Main);
        RemoveControl(&m_DimLevel);
        RemoveControl(&m_CntlSrc.m_Array);
        ClearArray(m_SpkSel);
        RemoveControl(&m_SpkSel.m_Array);
        for (uint32_t k = 0; k < 4; ++k) {
            ClearArray(m_aMonSrc[k]);
            RemoveControl(&m_aMonLevel[k]);
            RemoveControl(&m_aMonSrc[k].m_Array);
        }
        ClearArray(m_FoldDown);
        RemoveControl(&m_FoldDown.m_Array);
    }
    if (bThawNode)
        m_pNode->Thaw();
    ReleaseHandle();
}

// ---- helpers

bool ExProcessorMonitor::NodeFrozen()
{
    return m_pNode && m_pNode->IsFrozen();
}

void ExProcessorMonitor::FreezeOnce(bool& bFroze)
{
    // Freezes at most once per bracket and records it in the flag, so ThawIf undoes exactly this
    // freeze. Nothing happens while the node is frozen.
    if (bFroze || NodeFrozen())
        return;
    Freeze();
    bFroze = true;
}

void ExProcessorMonitor::ThawIf(bool bFroze)
{
    if (bFroze)
        Thaw();
}

ExProcessorMonitor::SSwitchArray* ExProcessorMonitor::ArrayFor(uint32_t controlId)
{
    switch (controlId) {
    case 5: return &m_CntlSrc;
    case 9: return &m_SpkSel;
    case 28: return &m_FoldDown;
    // Ids 14 to 17 map to monitor slots 0 to 3. Example: 16 gives m_aMonSrc[2].
    default: return controlId >= 14 && controlId <= 17 ? &m_aMonSrc[controlId - 14] : nullptr;
    }
}

EuControl* ExProcessorMonitor::ControlFor(uint32_t controlId)
{
    // Only single controls are mapped here; array ids and unknown ids return null.
    switch (controlId) {
    case 0: return &m_Main;
    case 1: return &m_Mute;
    case 2: return &m_Dim;
    case 3: return &m_DimLevel;
    case 6:
    case 7:
    case 8: return &m_aOutKeys[controlId - 6];
    case 26: return &m_TbActive;
    case 27: return &m_TbLevel;
    default: break;
    }
    // Ids 10 to 13 are monitor levels, 18 to 21 monitor mutes and 22 to 25 monitor dims, each
    // indexed by slot.
    if (controlId >= 10 && controlId <= 13)
        return &m_aMonLevel[controlId - 10];
    if (controlId >= 18 && controlId <= 21)
        return &m_aMonMute[controlId - 18];
    if (controlId >= 22 && controlId <= 25)
        return &m_aMonDim[controlId - 22];
    return nullptr;
}

int32_t ExProcessorMonitor::GroupFor(uint32_t controlId) const
{
    // Ids that are not arrays give -1, which Group turns into null.
    switch (controlId) {
    case 5: return m_grCntlSrc;
    case 9: return m_grSpkSel;
    case 28: return m_grFoldDown;
    default: return controlId >= 14 && controlId <= 17 ? m_aMonGroups[controlId - 14] : -1;
    }
}

GROUP_DEF* ExProcessorMonitor::Group(int32_t grID)
{
    if (!m_pGroups || grID < 0)
        return nullptr;
    return m_pGroups->GetGroup(static_cast<uint32_t>(grID), nullptr);
}

bool ExProcessorMonitor::ElementActive(const GROUP_ELEM& el)
{
    float fValue = 0.0f;
    // An unreadable Active parameter counts as off.
    if (m_pMonParams->GetParam(el.aParIdx[ELEM_PAR_ACTIVE], &fValue, nullptr) != PR_DONE)
        return false;
    return fValue > 0.5f;
}

std::string ExProcessorMonitor::GroupName(int32_t grID)
{
    const GROUP_DEF* g = Group(grID);
    return g && g->name ? CConversions::WString2String(*g->name) : std::string();
}

void ExProcessorMonitor::Set(int32_t index, float value)
{
    // Unbound (-1) ids are ignored, and a value that fails CheckCaps is not written.
    if (index < 0)
        return;
    const auto nIndex = static_cast<uint32_t>(index);
    if (m_pMonParams->CheckCaps(nIndex, value, 0) == PR_DONE)
        WriteParam(m_pMonParams, nIndex, value);
}

void ExProcessorMonitor::Write(int32_t index, float value, bool bDefer)
{
    // No capability check here; bDefer goes to the write as its hold option.
    if (index >= 0)
        WriteParam(m_pMonParams, static_cast<uint32_t>(index), value, nullptr, {.hold = bDefer});
}

// ---- control set-up

void ExProcessorMonitor::InitSoftKeyContainer(EuControlSwitchArray& array, uint32_t id, const tEuString& name)
{
    ExUtils::InitSoftKeyContainer(&array, id, name, this);
}

void ExProcessorMonitor::InitSourceSwitch(EuControlSwitch& sw, const tEuString& label,
                                          const tEuString& persistenceId, uint32_t& memberId,
                                          EuControlSwitchArray& array)
{
    sw.SetAttribute(5, label, 0);
    sw.SetPersistenceID(persistenceId);
    EuPrimitiveControl* pPrim = sw.GetPrimitive(0);
    pPrim->Initialize(ExUtils::kTypeInt, 2);
    // A toggle with the two values 0 and 1.
    pPrim->LoadValueTableInterpolated(0, 1);
    pPrim->SetSwitchMode(kModeToggle);
    // A failed push marks the slot kNoMember, so ClearArray, callbacks and updates skip it.
    if (array.PushBack(&sw, memberId) != EU_OK)
        memberId = kNoMember;
}

void ExProcessorMonitor::InitSwitch(EuControlSwitch& sw, uint32_t id, int32_t attribute, tSWITCH mode,
                                    bool bAdd)
{
    EuPrimitiveControl* pPrim = sw.GetPrimitive(0);
    // A control being taken away is reset to 0 first, and after the removal below it stays off the
    // surface.
    if (!bAdd)
        pPrim->SetCurrentValue(0);
    // The switch is frozen only when the node is not, matching FreezeOnce.
    const bool bFroze = !NodeFrozen();
    if (bFroze)
        sw.Freeze();
    sw.SetId(id);
    sw.SetAttribute(35, attribute, 0);
    if (!bAdd)
        pPrim->SetCurrentValue(0);
    pPrim->Initialize(ExUtils::kTypeInt, 2);
    pPrim->LoadValueTableInterpolated(0, 1);
    pPrim->SetSwitchMode(mode);
    // Removed and added again, so that a re-initialised control is published anew.
    RemoveControl(&sw);
    if (bAdd)
        AddControl(&sw);
    if (bFroze)
        sw.Thaw();
}

void ExProcessorMonitor::InitKnob(EuControlKnob& knob, uint32_t id, int32_t attribute, const tEuString& label,
                                  int32_t index, bool bRemove)
{
    PARAM_DEF def;
    const bool bDef = index >= 0 && m_pMonParams->GetParamDef(static_cast<uint32_t>(index), &def) == PR_DONE;
    uint32_t nSteps = 1;
    // Steps count both ends of the range. Example: min 0, max 10, step 0.5 gives 20 + 0.5,
    // truncated to 20, plus 1, so 21 steps. Without a step there is 1.
    if (bDef && def.step > 0.0f)
        nSteps = static_cast<uint32_t>((def.max - def.min) / def.step + 0.5f) + 1;

    const bool bFroze = !NodeFrozen();
    if (bFroze)
        knob.Freeze();
    knob.SetId(id);
    knob.SetAttribute(35, attribute, 0);
    EuPrimitiveControl* pValue = knob.GetPrimitive(0);
    EuPrimitiveControl* pLabel = knob.GetPrimitive(1);
    // The knob shows only when the parameter has a definition and CheckCaps accepts its usableMin.
    const bool bAvailable =
        !bRemove && bDef &&
        m_pMonParams->CheckCaps(static_cast<uint32_t>(index), def.usableMin, 0) == PR_DONE;
    if (bAvailable) {
        pValue->Initialize(ExUtils::kTypeReal, nSteps);
        pValue->LoadValueTableInterpolated(static_cast<double>(def.min), static_cast<double>(def.max), 1);
        pLabel->Initialize(ExUtils::kTypeText, 1);
        pLabel->LoadValueAt(0, label, label, label);
        // Removing before adding publishes the rebuilt knob anew.
        RemoveControl(&knob);
        AddControl(&knob);
    } else {
        pValue->Reset();
        pLabel->Reset();
        RemoveControl(&knob);
    }
    if (bFroze)
        knob.Thaw();
}

void ExProcessorMonitor::ClearArray(SSwitchArray& a)
{
    // Members are taken out of the container before the switch storage they were pushed from is
    // freed. Afterwards the count is 0, so no stale index remains.
    for (uint32_t i = 0; i < a.m_nCount; ++i)
        if (a.m_pMemberIds[i] != kNoMember)
            a.m_Array.Remove(a.m_pMemberIds[i]);
    a.m_pSwitches.reset();
    a.m_pMemberIds.reset();
    a.m_nCount = 0;
}

void ExProcessorMonitor::InitSourceArray(uint32_t controlId, bool bMakeContainer, bool bClearOnly)
{
    // bClearOnly empties the array; bMakeContainer creates the container and is used only by the
    // constructor.
    SSwitchArray* a = ArrayFor(controlId);
    if (!a)
        return;
    char szName[32];
    int32_t nAttribute = static_cast<int32_t>(controlId);
    switch (controlId) {
    case 5:
        std::snprintf(szName, sizeof szName, "Cntl Source");
        nAttribute = 3;
        break;
    case 9:
        std::snprintf(szName, sizeof szName, "Speaker Select");
        nAttribute = 21;
        break;
    case 28:
        std::snprintf(szName, sizeof szName, "Fold Down");
        nAttribute = 20;
        break;
    // Monitor arrays are numbered from 1. Example: id 14 gives "Mon Source 1".
    default: std::snprintf(szName, sizeof szName, "Mon Source %u", controlId - 13); break;
    }
    // A missing group leaves the array empty after clearing.
    const GROUP_DEF* g = Group(GroupFor(controlId));

    const bool bFroze = !NodeFrozen();
    if (bFroze)
        a->m_Array.Freeze();
    ClearArray(*a);
    if (bMakeContainer && !bClearOnly) {
        InitSoftKeyContainer(a->m_Array, controlId, szName);
        a->m_Array.SetAttribute(35, nAttribute, 0);
    }
    if (!bClearOnly && g && g->elems && g->numElems > 0) {
        const uint32_t n = g->numElems;
        // Storage covers every element, so switch i always stands for element i;
        // HandlePrimitiveCallback and UpdSurfGroup rely on that.
        a->m_pSwitches = std::make_unique<EuControlSwitch[]>(n);
        a->m_pMemberIds = std::make_unique<uint32_t[]>(n);
        a->m_nCount = n;
        const CHAN_FRM* pFormat = nullptr;
        // Speaker labels come from the roles of the group's input format.
        if (controlId == 9) {
            uint32_t nFormats = 0;
            const CHAN_FRM* pFormats = m_pGroups->GetFormats(&nFormats);
            for (uint32_t f = 0; pFormats && f < nFormats && !pFormat; ++f)
                if (pFormats[f].code == g->fmtIn)
                    pFormat = &pFormats[f];
        }
        // An element whose label cannot be found keeps the one before it.
        std::string sLabel;
        for (uint32_t i = 0; i < n; ++i) {
            a->m_pMemberIds[i] = kNoMember;
            const GROUP_ELEM& el = g->elems[i];
            // The second number of the persistence ID is the element index, or the referenced
            // group's id for the control-source array.
            int32_t nSecond = static_cast<int32_t>(i);
            if (controlId == 9) {
                char szCh[24];
                if (pFormat && pFormat->roles && i < pFormat->chans) {
                    sLabel = CConversions::WString2String(pFormat->roles[i].longName);
                } else if (g->fmtIn == FORMAT_MULTI) {
                    std::snprintf(szCh, sizeof szCh, "Ch. %u", i + 1);
                    sLabel = szCh;
                }
            } else if (const GROUP_DEF* ref =
                           el.kind == ELEM_KIND_GROUP ? Group(static_cast<int32_t>(el.ref)) : nullptr) {
                sLabel = ref->name ? CConversions::WString2String(*ref->name) : std::string();
                if (controlId == 5)
                    nSecond = static_cast<int32_t>(ref->grID);
            }
            char szPid[40];
            // Both numbers are zero-padded to 15 digits. Example: group 7, element 2 gives
            // "000000000000007-000000000000002".
            std::snprintf(szPid, sizeof szPid, "%015d-%015d", static_cast<int>(g->grID), nSecond);
            // An element whose Active parameter fails ParamUnavailable gets no switch, and its
            // member id stays kNoMember.
            if (ParamUnavailable(m_pMonParams->CheckCaps(el.aParIdx[ELEM_PAR_ACTIVE], 0.0f, 0)))
                continue;
            InitSourceSwitch(a->m_pSwitches[i], sLabel, szPid, a->m_pMemberIds[i], a->m_Array);
        }
    }
    if (bFroze) {
        // Refreshed and thawed only when this call froze the array.
        a->m_Array.Refresh();
        a->m_Array.Thaw();
    }
}

// ---- surface events

void ExProcessorMonitor::HandlePrimitiveCallback(MesPrimitiveCallback* pRec, bool bFollowed)
{
    if (!pRec || !m_pMonParams || !m_pGroups || pRec->m_nEvent != EU_EVT_PRIMITIVE)
        return;
    const uint32_t id = pRec->m_nControlId;
    // The value is read from the primitive of the control that stands for the id now: a rebuild
    // since the event was queued may have freed the switch the record points into.
    EuControl* pControl = ControlFor(id);
    SSwitchArray* a = IsArrayControl(id) ? ArrayFor(id) : nullptr;
    uint32_t nSwitch = 0;
    if (a) {
        // Linear search from member id to switch index. An unknown id or kNoMember drops the
        // record.
        while (nSwitch < a->m_nCount && a->m_pMemberIds[nSwitch] != pRec->m_nMemberId)
            ++nSwitch;
        if (pRec->m_nMemberId == kNoMember || nSwitch == a->m_nCount)
            return;
        pControl = &a->m_pSwitches[nSwitch];
    }
    EuPrimitiveControl* pPrim = pControl ? pControl->GetPrimitive(pRec->m_nPrimitive) : nullptr;
    double dValue = 0.0;
    if (!pPrim || pPrim->GetValueAt(pRec->m_nValueIndex, dValue) != EU_OK)
        return;
    const auto fValue = static_cast<float>(dValue);
    // Truncated toward zero. Example: 0.7 gives 0.
    const auto fInt = static_cast<float>(static_cast<int32_t>(dValue));

    if (id == 0) {
        // The main knob acts only while a control-room monitor is assigned. Primitive 0 writes the
        // level, primitive 3 the room mute bound at index 1.
        if (!Group(m_grMainSpk))
            return;
        if (pRec->m_nPrimitive == 0)
            Set(m_aCtrlParam[0], fValue);
        else if (pRec->m_nPrimitive == 3)
            Set(m_aCtrlParam[1], fValue);
    } else if (id == 1 || id == 2 || (id >= 18 && id <= 26)) {
        // Room mute and dim, monitor mutes and dims, and talkback active are written as whole
        // numbers.
        Set(m_aCtrlParam[id], fInt);
    } else if (id == 3 || id == 27) {
        Set(m_aCtrlParam[id], fValue);
    } else if (id >= 10 && id <= 13) {
        const uint32_t k = id - 10;
        const GROUP_DEF* g = Group(m_aMonGroups[k]);
        if (!g)
            return;
        // Primitive 3 of a monitor knob writes that slot's mute, bound at 18 + k.
        if (pRec->m_nPrimitive == 3) {
            Set(m_aCtrlParam[18 + k], fValue);
            return;
        }
        const uint32_t nNum = g->num;
        Set(m_aCtrlParam[id], fValue);
        // Turning a monitor's level unmutes it.
        uint32_t nMute = 0;
        // The unmute is written only when the mute parameter accepts 0.
        if (m_pMonParams->GetParamIndex(kPidMonMuteSpeakers, nNum, &nMute) == PR_DONE &&
            m_pMonParams->CheckCaps(nMute, 0.0f, 0) == PR_DONE)
            Write(static_cast<int32_t>(nMute), 0.0f, false);
    } else if (a) {
        // Any positive value selects the element. Only the speaker selection passes bFollowed on
        // as the hold option.
        const float fSwitch = static_cast<int32_t>(dValue) > 0 ? 1.0f : 0.0f;
        const GROUP_DEF* g = Group(GroupFor(id));
        if (g && g->elems && nSwitch < g->numElems)
            Write(static_cast<int32_t>(g->elems[nSwitch].aParIdx[ELEM_PAR_ACTIVE]), fSwitch,
                  id == 9 && bFollowed);
    } else if (id >= 6 && id <= 8) {
        // A key selects its output set and never deselects it.
        const GROUP_DEF* g = Group(m_grMainSpk);
        // Keys 6 to 8 stand for elements 0 to 2 of the control-room monitor.
        const uint32_t n = id - 6;
        if (g && g->elems && n < g->numElems)
            Write(static_cast<int32_t>(g->elems[n].aParIdx[ELEM_PAR_ACTIVE]), 1.0f, false);
    }
}

// ---- model to surface

tVlResult ExProcessorMonitor::UnitParamChanged(uint32_t reason, uint32_t index, float value,
                                               std::wstring* text)
{
    // Parameter callbacks never remove controls.
    UpdateSurface(reason, index, value, text, false);
    return VL_OK;
}

tVlResult ExProcessorMonitor::ProfileChanged(uint32_t, tProfiles)
{
    // Profile changes do not change the surface.
    return VL_OK;
}

tVlResult ExProcessorMonitor::UpdateSurface(uint32_t reason, uint32_t index, float value, std::wstring*,
                                            bool bRemove)
{
    if (!m_pGroups || !m_pMonParams)
        return PR_BAD_INDEX;
    PARAM_DEF def;
    if (m_pMonParams->GetParamDef(index, &def) != PR_DONE)
        return VL_OK;
    // The channel holds the group id in its upper 16 bits and the element in its lower. Example:
    // 0x00030002 gives group 3, element 2.
    const auto grID = static_cast<int32_t>(def.channel >> 16);
    const auto nElem = static_cast<int32_t>(def.channel & 0xFFFF);
    const auto nIndex = static_cast<int32_t>(index);

    // The switch of a mute or dim parameter: the control room's, else the first monitor's.
    EuControlSwitch* pSwitch = nullptr;
    uint32_t nSwitchId = 0;
    int32_t nSwitchAttr = 0;
    // The room uses id 1 for mute and 2 for dim, with attributes 4 and 5. Monitor slot k uses ids
    // 18 + k and 22 + k with attributes 28 + 2k and 29 + 2k. Example: the dim of slot 1 is id 23,
    // attribute 31.
    if (def.id == kPidMonDimSpeakers || def.id == kPidMonMuteSpeakers) {
        const bool bDim = def.id == kPidMonDimSpeakers;
        const uint32_t nRoom = bDim ? 2 : 1;
        if (m_aCtrlParam[nRoom] == nIndex) {
            pSwitch = bDim ? &m_Dim : &m_Mute;
            nSwitchId = nRoom;
            nSwitchAttr = bDim ? 5 : 4;
        } else {
            for (uint32_t k = 0; k < 4 && !pSwitch; ++k) {
                const uint32_t nId = (bDim ? 22 : 18) + k;
                if (m_aCtrlParam[nId] == nIndex) {
                    pSwitch = bDim ? &m_aMonDim[k] : &m_aMonMute[k];
                    nSwitchId = nId;
                    nSwitchAttr = static_cast<int32_t>((bDim ? 29 : 28) + 2 * k);
                }
            }
        }
    }

    bool bFroze = false;
    // On PCR_CAPS the control is rebuilt first; the value is then shown by the second switch
    // below.
    if (reason == PCR_CAPS) {
        const bool bAvailable = !bRemove && m_pMonParams->CheckCaps(index, def.usableMin, 0) == PR_DONE;
        switch (def.id) {
        case kPidMonDimLevel: InitKnob(m_DimLevel, 3, 9, "DLev", nIndex, bRemove); break;
        case kPidMonTBackLevel: InitKnob(m_TbLevel, 27, 19, "TLev", nIndex, bRemove); break;
        case kPidMonSpeakerLevel:
            // Only the main knob takes a freeze here; the other rebuilds rely on their own freeze
            // inside InitKnob and InitSwitch.
            if (m_aCtrlParam[0] == nIndex) {
                FreezeOnce(bFroze);
                InitKnob(m_Main, 0, 1, "Main", nIndex, bRemove);
            } else {
                for (uint32_t k = 0; k < 4; ++k) {
                    if (m_aCtrlParam[10 + k] != nIndex)
                        continue;
                    // A monitor knob is labelled with the name of the monitor group that has the
                    // same number as the slot's source group.
                    const GROUP_DEF* src = Group(m_aMonGroups[k]);
                    const GROUP_DEF* mon =
                        src ? m_pGroups->GetGroupByNum(GROUP_TYPE_MONITOR, static_cast<int32_t>(src->num))
                            : nullptr;
                    const std::string sLabel =
                        mon && mon->name ? CConversions::WString2String(*mon->name) : std::string();
                    InitKnob(m_aMonLevel[k], 10 + k, static_cast<int32_t>(10 + k), sLabel, nIndex, bRemove);
                }
            }
            break;
        case kPidMonDimSpeakers:
        case kPidMonMuteSpeakers:
            if (pSwitch)
                InitSwitch(*pSwitch, nSwitchId, nSwitchAttr, kModeToggle, bAvailable);
            break;
        case kPidMonTBackActive: InitSwitch(m_TbActive, 26, 18, kModeMomentary, bAvailable); break;
        case kPidMonElementActive: UpdSurfGroup(kRsnAvailability, grID, nElem); break;
        default: break;
        }
    }

    switch (def.id) {
    case kPidMonDimSpeakers:
    case kPidMonMuteSpeakers:
        if (pSwitch)
            pSwitch->GetPrimitive(0)->SetCurrentValue(static_cast<int32_t>(value));
        break;
    case kPidMonDimLevel: m_DimLevel.GetPrimitive(0)->SetCurrentValue(static_cast<double>(value)); break;
    case kPidMonTBackLevel: m_TbLevel.GetPrimitive(0)->SetCurrentValue(static_cast<double>(value)); break;
    case kPidMonSpeakerLevel:
        if (m_aCtrlParam[0] == nIndex) {
            m_Main.GetPrimitive(0)->SetCurrentValue(static_cast<double>(value));
        } else {
            for (uint32_t k = 0; k < 4; ++k)
                if (m_aCtrlParam[10 + k] == nIndex)
                    m_aMonLevel[k].GetPrimitive(0)->SetCurrentValue(static_cast<double>(value));
        }
        break;
    case kPidMonTBackActive: m_TbActive.GetPrimitive(0)->SetCurrentValue(static_cast<int32_t>(value)); break;
    case kPidMonEuConMode: {
        // A number's new mode (re)assigns, or unassigns, its three groups.
        const uint32_t r = static_cast<int32_t>(value) != 0 ? kRsnAssign : kRsnRelease;
        for (uint32_t type : {GROUP_TYPE_SOURCES, GROUP_TYPE_MONITOR, GROUP_TYPE_FOLDDOWNS}) {
            if (const GROUP_DEF* g = m_pGroups->GetGroupByNum(type, static_cast<int32_t>(def.channel)))
                GroupChanged(r, static_cast<int32_t>(g->grID), -1);
        }
        break;
    }
    case kPidMonElementActive: UpdSurfGroup(kRsnValues, grID, nElem); break;
    default: break;
    }
    ThawIf(bFroze);
    return VL_OK;
}

tVlResult ExProcessorMonitor::GroupChanged(uint32_t reason, int32_t grID, int32_t element)
{
    if (!m_pGroups || !m_pMonParams)
        return VL_E_NOTREADY;
    // A release ignores the group, so it wins even when the assign bit is also set.
    GROUP_DEF* g = (reason & kRsnRelease) ? nullptr : Group(grID);
    if ((reason & kRsnAssign) && g) {
        if (IsRoleType(g->type))
            Assign(*g);
        else
            UpdSurfGroup(reason, grID, element);
        return VL_OK;
    }
    if (reason & kRsnRelease) {
        Release(grID);
        return VL_OK;
    }
    UpdSurfGroup(reason, grID, element);
    return VL_OK;
}

void ExProcessorMonitor::TakeDownLevels(int32_t k)
{
    // k < 0 takes down the control room; bindings 0 to 2 are cleared only after InitKnob has used
    // the old index.
    if (k < 0) {
        InitKnob(m_Main, 0, 1, "Main", m_aCtrlParam[0], true);
        InitSwitch(m_Dim, 2, 5, kModeToggle, false);
        InitSwitch(m_Mute, 1, 4, kModeToggle, false);
        m_aCtrlParam[0] = m_aCtrlParam[1] = m_aCtrlParam[2] = -1;
        return;
    }
    const auto j = static_cast<uint32_t>(k);
    // A monitor slot loses its level knob, dim and mute, and bindings 10 + j, 22 + j and 18 + j.
    InitKnob(m_aMonLevel[j], 10 + j, static_cast<int32_t>(10 + j), tEuString(), m_aCtrlParam[10 + j], true);
    InitSwitch(m_aMonDim[j], 22 + j, static_cast<int32_t>(29 + 2 * j), kModeToggle, false);
    InitSwitch(m_aMonMute[j], 18 + j, static_cast<int32_t>(28 + 2 * j), kModeToggle, false);
    m_aCtrlParam[10 + j] = m_aCtrlParam[22 + j] = m_aCtrlParam[18 + j] = -1;
}

void ExProcessorMonitor::Assign(GROUP_DEF& g)
{
    const auto grID = static_cast<int32_t>(g.grID);
    const uint32_t nNum = g.num;
    const bool bWasCntlSrc = m_grCntlSrc == grID;
    int32_t nMode = 0;
    uint32_t nModeIndex = 0;
    float fMode = 0.0f;
    // An unreadable mode counts as 0, which gives no role.
    if (m_pMonParams->GetParamIndex(kPidMonEuConMode, nNum, &nModeIndex) == PR_DONE &&
        m_pMonParams->GetParam(nModeIndex, &fMode, nullptr) == PR_DONE)
        nMode = static_cast<int32_t>(fMode);

    int32_t nArray = -1;
    int32_t k = -1;  // the monitor slot, -1 for the control room
    bool bRole = false;
    bool bControlRoomMonitor = false;
    // Mode 1 puts the group in the control room. Modes 2 to 5 put a sources group into monitor
    // slot 0 to 3. Example: mode 3 gives slot 1 and array 15.
    if (nMode == 1) {
        bRole = true;
        if (g.type == GROUP_TYPE_MONITOR) {
            m_grMainSpk = grID;
            // With no break, the last active element becomes the speaker selection.
            for (uint32_t i = 0; g.elems && i < g.numElems; ++i) {
                if (ElementActive(g.elems[i])) {
                    m_grSpkSel = static_cast<int32_t>(g.elems[i].ref);
                    nArray = 9;
                }
            }
            bControlRoomMonitor = true;
        } else if (g.type == GROUP_TYPE_SOURCES) {
            m_grCntlSrc = grID;
            nArray = 5;
        } else {
            m_grFoldDown = grID;
            nArray = 28;
        }
    } else if (nMode >= 2 && nMode <= 5 && g.type == GROUP_TYPE_SOURCES) {
        bRole = true;
        k = nMode - 2;
        m_aMonGroups[static_cast<uint32_t>(k)] = grID;
        nArray = 14 + k;
    }

    bool bFroze = false;
    // A group sits in at most one monitor slot. The old role goes before the new one is built:
    // both may stand for the same number's parameters.
    int32_t j = -1;
    // j is another slot still holding this group.
    for (int32_t s = 0; s < 4 && j < 0; ++s)
        if (s != k && m_aMonGroups[static_cast<uint32_t>(s)] == grID)
            j = s;
    // A source group that moves from the control room to a monitor slot takes the control room
    // down with it, including fold-down and main monitor.
    if ((k >= 0 && bWasCntlSrc) || j >= 0) {
        FreezeOnce(bFroze);
        if (j >= 0) {
            TakeDownLevels(j);
            m_aMonGroups[static_cast<uint32_t>(j)] = -1;
            InitSourceArray(14 + static_cast<uint32_t>(j), false, true);
        } else {
            // The source selection left the control room.
            m_grCntlSrc = -1;
            InitSourceArray(5, false, true);
            TakeDownLevels(-1);
            m_grMainSpk = -1;
            m_grFoldDown = -1;
            InitSourceArray(28, false, true);
        }
    }

    if (bRole) {
        FreezeOnce(bFroze);
        const struct {
            uint32_t pid;
            uint32_t room;
            uint32_t monitor;
        } aLevels[] = {
            {kPidMonSpeakerLevel, 0, 10}, {kPidMonDimSpeakers, 2, 22}, {kPidMonMuteSpeakers, 1, 18}};
        for (const auto& l : aLevels) {
            uint32_t nIndex = 0;
            if (m_pMonParams->GetParamIndex(l.pid, nNum, &nIndex) != PR_DONE)
                continue;
            // The binding slot depends on the role. Example: k = 2 binds level, dim and mute at
            // 12, 24 and 20; the control room uses 0, 2 and 1.
            m_aCtrlParam[k < 0 ? l.room : l.monitor + static_cast<uint32_t>(k)] =
                static_cast<int32_t>(nIndex);
            float fValue = 0.0f;
            m_pMonParams->GetParam(nIndex, &fValue, nullptr);
            UpdateSurface(PCR_CAPS, nIndex, fValue, nullptr, false);
        }
    }

    if (nArray >= 0) {
        // The array is rebuilt first, then its switches show the Active values.
        InitSourceArray(static_cast<uint32_t>(nArray), false, false);
        UpdSurfGroup(kRsnValues, grID, -1);
    }
    if (bControlRoomMonitor)
        UpdSurfGroup(kRsnAssign, m_grMainSpk, -1);
    ThawIf(bFroze);
}

void ExProcessorMonitor::Release(int32_t grID)
{
    bool bFroze = false;
    if (grID == m_grMainSpk) {
        // The output-set keys and the speaker selection stay on the surface.
        FreezeOnce(bFroze);
        TakeDownLevels(-1);
        m_grMainSpk = -1;
    }
    int32_t nArray = -1;
    if (grID == m_grCntlSrc) {
        m_grCntlSrc = -1;
        nArray = 5;
    }
    for (uint32_t k = 0; k < 4; ++k) {
        if (m_aMonGroups[k] != grID)
            continue;
        FreezeOnce(bFroze);
        TakeDownLevels(static_cast<int32_t>(k));
        m_aMonGroups[k] = -1;
        nArray = static_cast<int32_t>(14 + k);
    }
    // The fold-down array is cleared on its own; otherwise the last matching array is cleared.
    if (grID == m_grFoldDown) {
        m_grFoldDown = -1;
        InitSourceArray(28, false, true);
    } else if (nArray >= 0) {
        InitSourceArray(static_cast<uint32_t>(nArray), false, true);
    }
    ThawIf(bFroze);
}

void ExProcessorMonitor::ShowOutputSetKeys(GROUP_DEF& g)
{
    // Key values are set before InitSwitch; keys that InitSwitch removes are reset to 0.
    for (uint32_t i = 0; i < 3; ++i) {
        const bool bOn = g.elems && i < g.numElems && ElementActive(g.elems[i]);
        m_aOutKeys[i].GetPrimitive(0)->SetCurrentValue(bOn ? 1 : 0);
    }
    bool bFroze = false;
    FreezeOnce(bFroze);
    for (uint32_t i = 0; i < 3; ++i)
        InitSwitch(m_aOutKeys[i], 6 + i, static_cast<int32_t>(6 + i), kModeToggle, i < g.numElems);
    if (bFroze) {
        Refresh();
        Thaw();
    }
}

tVlResult ExProcessorMonitor::UpdSurfGroup(uint32_t reason, int32_t grID, int32_t element)
{
    GROUP_DEF* g = Group(grID);
    if (!g)
        return PR_BAD_INDEX;
    // A renamed monitor re-runs the caps update of its speaker level, so the main or monitor knob
    // takes the new label.
    if (reason == kRsnName && g->type == GROUP_TYPE_MONITOR) {
        // The main knob or the monitor knob of that number takes the new name.
        uint32_t nIndex = 0;
        float fValue = 0.0f;
        if (m_pMonParams->GetParamIndex(kPidMonSpeakerLevel, g->num, &nIndex) == PR_DONE) {
            m_pMonParams->GetParam(nIndex, &fValue, nullptr);
            UpdateSurface(PCR_CAPS, nIndex, fValue, nullptr, false);
        }
        return VL_OK;
    }

    int32_t nMonSlot = -1;
    for (int32_t k = 0; k < 4 && nMonSlot < 0; ++k)
        if (m_aMonGroups[static_cast<uint32_t>(k)] == grID)
            nMonSlot = k;

    // A new format or new roles of the chosen output set relabel its speakers, also when the
    // element count stays.
    const bool bSpeakerLabels = (reason & kRsnFormat) && grID == m_grSpkSel;
    // Structure changes rebuild the group's array or keys, and the group is then looked up again
    // instead of reusing the earlier pointer.
    if (reason >= kRsnElement || bSpeakerLabels) {
        if (grID == m_grCntlSrc)
            InitSourceArray(5, false, false);
        else if (grID == m_grSpkSel)
            InitSourceArray(9, false, false);
        else if (grID == m_grFoldDown)
            InitSourceArray(28, false, false);
        else if (grID == m_grMainSpk)
            ShowOutputSetKeys(*g);
        else if (nMonSlot >= 0)
            InitSourceArray(14 + static_cast<uint32_t>(nMonSlot), false, false);
        g = Group(grID);
        if (!g)
            return VL_OK;
    }

    // 0 stands for no array, since ArrayFor(0) returns null.
    uint32_t nArray = 0;
    if (grID == m_grCntlSrc)
        nArray = 5;
    else if (grID == m_grSpkSel)
        nArray = 9;
    else if (grID == m_grFoldDown)
        nArray = 28;
    else if (nMonSlot >= 0)
        nArray = 14 + static_cast<uint32_t>(nMonSlot);
    if (SSwitchArray* a = ArrayFor(nArray)) {
        uint32_t nFirst = 0;
        uint32_t nEnd = a->m_nCount;
        // A value reason with an element updates only that switch; an element at or past the count
        // gives an empty range. Example: element 7 with count 5 gives 7 to 7.
        if (reason < kRsnElement && element >= 0) {
            nFirst = static_cast<uint32_t>(element);
            nEnd = nFirst < a->m_nCount ? nFirst + 1 : nFirst;
        }
        for (uint32_t i = nFirst; i < nEnd; ++i) {
            if (a->m_pMemberIds[i] == kNoMember)
                continue;
            const bool bOn = g->elems && i < g->numElems && ElementActive(g->elems[i]);
            a->m_pSwitches[i].GetPrimitive(0)->SetCurrentValue(bOn ? 1 : 0);
        }
    }

    if (grID == m_grMainSpk) {
        // A control-room monitor without elements clears the speaker selection.
        if (g->numElems == 0 || !g->elems) {
            InitSourceArray(9, false, true);
            return VL_OK;
        }
        for (uint32_t i = 0; i < 3 && i < g->numElems; ++i)
            m_aOutKeys[i].GetPrimitive(0)->SetCurrentValue(ElementActive(g->elems[i]) ? 1 : 0);
        bool bAny = false;
        const uint32_t n = g->numElems;
        // The group is looked up again on each pass after InitSourceArray runs. With several
        // active elements the last one stays as the speaker selection.
        for (uint32_t i = 0; i < n; ++i) {
            g = Group(grID);
            if (!g || !g->elems || i >= g->numElems)
                break;
            if (!ElementActive(g->elems[i]))
                continue;
            m_grSpkSel = static_cast<int32_t>(g->elems[i].ref);
            InitSourceArray(9, false, false);
            bAny = true;
        }
        if (bAny)
            UpdSurfGroup(kRsnValues, m_grSpkSel, -1);
    }
    return VL_OK;
}
