/*
 * Connects the unit inventory to a EuCon node. The constructor starts the EuCon manager and builds
 * the node frozen, with the system processor, optionally the monitor and mixer, and one unit
 * manager per inventory entry. It then numbers the channels, thaws and registers the node, and
 * subscribes to message and inventory callbacks. StatusChanged and InventoryChanged keep m_vUnits
 * and their managers in line with the inventory, and ProcMessage routes callback records to the
 * mixer, the monitor or the owning unit manager. The destructor undoes this, releasing callbacks
 * first.
 */
#include "eucon/EuConMain.h"

#include <cstdio>

#include "eucon/core/EuConLabels.h"
#include "eucon/core/EuConNode.h"
#include "eucon/core/EuEventQueue.h"
#include "eucon/core/ExProcessorSystem.h"
#include "eucon/mix/MixMan.h"
#include "eucon/monitor/ExProcessorMonitor.h"
#include "eucon/strips/UnitEuMan.h"
#include "shared/vocab/VlParamIds.h"

namespace {

const char kProductName[] = "Velmar";

constexpr tVlResult kNoUnitList = 0x80070005;
constexpr tVlResult kNullPointer = 0x80004003;

}  // namespace

CEuConMain::CEuConMain(IVlInvent* pInvent, IVlProfMan* pProfMan, void* pContext, tERR& result)
    : m_pContext(pContext), m_pInvent(pInvent), m_pProfMan(pProfMan)
{
    // Without an inventory nothing is built and result is left as the caller set it.
    if (!pInvent)
        return;
    // A manager that is already started counts as success.
    result = EuConManager::Initialize(2, 32);
    if (result != EU_OK && result != EU_ERR_STARTED)
        return;

    m_pNode = std::make_unique<CEuConNode>();
    // Built frozen, so attributes, processors and units are in place before the thaw below.
    m_pNode->Freeze();
    m_pNode->SetAttribute(95, 3, 0);
    char szName[32];
    // The name is truncated to 31 characters if longer.
    std::snprintf(szName, sizeof szName, "%s", kProductName);
    m_pNode->SetPersistenceID(szName);
    m_pNode->SetAttribute(1, tEuString(szName), 0);
    m_pNode->SetAttribute(5, tEuString(szName), 0);

    InitGenTables();

    m_pSysProc = std::make_unique<ExProcessorSystem>();
    m_pNode->RegisterProcessor(m_pSysProc.get());

    if (m_pProfMan && m_pProfMan->IsMonitorEnabled(0))
        StartMon(true);

    uint32_t nCount = 0;
    INVENT_DESC* pList = nullptr;
    // A failed inventory read gives an empty unit list. m_bHaveUnits is still set, so later
    // changes are accepted.
    if (m_pInvent->GetInventory(&nCount, &pList) != VL_OK || !pList)
        nCount = 0;
    m_vUnits.resize(nCount);
    m_bHaveUnits = true;
    for (uint32_t i = 0; i < nCount; ++i) {
        EU_UNIT_DESC& u = m_vUnits[i];
        u.key = pList[i].name;
        u.status = pList[i].status;
        u.params = pList[i].params;
        // Every entry gets a manager, but only admitted units are initialised; the rest wait for a
        // status or inventory change.
        u.man = std::make_unique<CUnitEuMan>(m_pContext, this);
        if (IsAdmitted(u.status, u.params))
            u.man->Initialize(u.params, this, m_pNode.get());
    }

    UpdateEuChans();
    m_pNode->Thaw();

    result = EuCon::GetInstance()->RegisterNode(m_pNode.get(), tEuString());

    // The callbacks are subscribed only once the units and node are complete.
    m_nMsgHandle = m_pInvent->SetMessageCallback(this, 0);
    m_nInvHandle = m_pInvent->SetInventCallback(this);
}

CEuConMain::~CEuConMain()
{
    // The node is frozen before anything is taken from it.
    if (m_pNode && !m_pNode->IsFrozen())
        m_pNode->Freeze();
    // Callbacks are released first, so no status change or message reaches units that are being
    // destroyed.
    if (m_pInvent) {
        m_pInvent->ReleaseMessageCallback(m_nMsgHandle);
        m_pInvent->ReleaseInventCallback(static_cast<int32_t>(m_nInvHandle));
        m_nMsgHandle = 0;
        m_nInvHandle = 0;
        m_pInvent = nullptr;
    }
    m_vUnits.clear();
    m_bHaveUnits = false;
    if (m_pNode) {
        m_pNode->UnregisterProcessor(m_pSysProc.get());
        m_pSysProc.reset();
        // Removes the monitor and mixer. The node is already frozen, so StartMon neither syncs nor
        // thaws it.
        StartMon(false);
        EuTableManager* pTables = EuTableManager::GetInstance();
        for (const tEuString* pName :
             {&wcVlSwitch, &wcVlGainTable, &wcVlGainTableEmpty, &wcVlMixGainTable, &wcVlPanTable})
            pTables->RemoveTable(*pName);
        EuCon::GetInstance()->UnregisterNode(m_pNode.get());
        m_pNode.reset();
    }
    EuConManager::Destroy();
}

// A unit is admitted when it is ready and its device type is neither PEN nor PENMOD. Missing
// parameters or type leave sType empty, which admits the unit.
bool CEuConMain::IsAdmitted(VL_STATUS status, IVlParams* pParams) const
{
    if (status != VL_STATUS_READY)
        return false;
    std::wstring sType;
    uint32_t nIndex = 0;
    if (pParams && pParams->GetParamIndex(kPidDeviceType, 0, &nIndex) == PR_DONE)
        pParams->GetParam(nIndex, nullptr, &sType);
    return sType != L"PEN" && sType != L"PENMOD";
}

// Initialising alone is not enough, because a manager frozen earlier stays frozen until
// FreezeProc(false).
void CEuConMain::InitUnit(EU_UNIT_DESC& unit)
{
    unit.man->Initialize(unit.params, this, m_pNode.get());
    unit.man->FreezeProc(false);
}

// Gives each manager consecutive channel numbers starting at 1. Managers with 4, 0 and 2 channels
// get 1, 5 and 5. Slots without a manager are skipped.
bool CEuConMain::UpdateEuChans()
{
    if (!m_pNode || !m_bHaveUnits)
        return true;
    uint32_t nChan = 1;
    for (EU_UNIT_DESC& u : m_vUnits) {
        if (!u.man)
            continue;
        u.man->SetAdChan(nChan);
        nChan += u.man->GetNumAdChans();
    }
    return true;
}

// Syncs, refreshes and thaws only if this call did the freezing. When the caller holds the node
// frozen, as the constructor and destructor do, that is left to the caller. An existing mixer is
// initialised again on each start.
bool CEuConMain::StartMon(bool bStart)
{
    if (!m_pNode)
        return true;
    const bool bWasFrozen = m_pNode->IsFrozen();
    if (!bWasFrozen)
        m_pNode->Freeze();
    if (bStart) {
        if (!m_pMonProc) {
            m_pMonProc = std::make_unique<ExProcessorMonitor>(m_pNode.get(), m_pProfMan, this, m_pContext);
            m_pNode->RegisterProcessor(m_pMonProc.get());
        }
        if (!m_pMixMan) {
            m_pMixMan = std::make_unique<CMixMan>(m_pContext, this);
            m_pNode->RegisterProcessor(m_pMixMan->Processor());
        }
        m_pMixMan->Initialize(m_pNode.get(), m_pProfMan, this);
    } else {
        if (m_pMonProc) {
            m_pNode->UnregisterProcessor(m_pMonProc.get());
            m_pMonProc.reset();
        }
        m_pMixMan.reset();
    }
    if (!bWasFrozen) {
        m_pNode->SyncNode();
        m_pNode->Refresh();
        m_pNode->Thaw();
    }
    return true;
}

// Returns the state before the call, so a caller can restore it. A thaw is always preceded by a
// refresh.
bool CEuConMain::FreezeNode(bool bFreeze)
{
    if (!m_pNode)
        return true;
    const bool bFrozen = m_pNode->IsFrozen();
    if (bFreeze && !bFrozen) {
        m_pNode->Freeze();
    } else if (!bFreeze && bFrozen) {
        m_pNode->Refresh();
        m_pNode->Thaw();
    }
    return bFrozen;
}

// While the node is frozen the request is neither applied nor recorded, and true is returned.
// Without a monitor it returns false and also records nothing.
bool CEuConMain::FreezeMon(bool bFreeze)
{
    if (m_pNode && m_pNode->IsFrozen())
        return true;
    if (!m_pMonProc)
        return false;
    if (bFreeze != m_bMonFrozen) {
        if (bFreeze)
            m_pMonProc->Freeze();
        else
            m_pMonProc->Thaw();
    }
    m_bMonFrozen = bFreeze;
    return false;
}

// After unit changes the monitor freeze last asked for is applied again.
void CEuConMain::ReassertMonFreeze()
{
    if (m_bMonFrozen && m_pMonProc)
        m_pMonProc->Freeze();
}

// Only the first unit with a matching key is updated. Before construction finishes or after
// destruction, m_bHaveUnits is false and the call is refused.
tVlResult CEuConMain::StatusChanged(const std::wstring& name, VL_STATUS status)
{
    if (!m_bHaveUnits)
        return kNoUnitList;
    for (EU_UNIT_DESC& u : m_vUnits) {
        if (u.key != name)
            continue;
        u.status = status;
        // A unit that is not ready is frozen; a ready, admitted unit is initialised and channels
        // are renumbered. A ready unit that is not admitted is left as it is.
        if (status != VL_STATUS_READY) {
            if (u.man)
                u.man->FreezeProc(true);
        } else if (u.man && IsAdmitted(status, u.params)) {
            InitUnit(u);
            UpdateEuChans();
        }
        break;
    }
    ReassertMonFreeze();
    return VL_OK;
}

// Rebuilds the unit list. A manager is kept when an old entry with the same key still has the same
// parameter object; otherwise a new manager is made. If keys repeat, the last old match with a
// manager wins; taking its manager leaves it null, so it cannot be reused twice.
tVlResult CEuConMain::InventoryChanged(uint32_t count, INVENT_DESC* list)
{
    if (!list)
        return kNullPointer;
    if (!m_bHaveUnits)
        return kNoUnitList;
    std::vector<EU_UNIT_DESC> vNew(count);
    for (uint32_t i = 0; i < count; ++i) {
        EU_UNIT_DESC& u = vNew[i];
        u.key = list[i].name;
        u.status = list[i].status;
        u.params = list[i].params;
        EU_UNIT_DESC* pOld = nullptr;
        for (EU_UNIT_DESC& o : m_vUnits)
            if (o.man && o.key == u.key)
                pOld = &o;
        if (pOld && pOld->params == u.params) {
            u.man = std::move(pOld->man);
            // A unit that got its parameters and became ready in one change: StatusChanged
            // saw the old parameters, so it is initialised here.
            if (IsAdmitted(u.status, u.params) && u.params && !u.man->IsInitialized())
                InitUnit(u);
            continue;
        }
        if (pOld) {
            // The unit's parameter object was replaced, and a manager serves one object only.
            // The old object lives until this change is announced: the manager lets go of it
            // here.
            pOld->man.reset();
        }
        u.man = std::make_unique<CUnitEuMan>(m_pContext, this);
        if (u.status != VL_STATUS_READY)
            u.man->FreezeProc(true);
        else if (IsAdmitted(u.status, u.params))
            InitUnit(u);
    }
    // Departed: their objects still live while the inventory announces it, so each manager
    // releases its callbacks on its own.
    for (EU_UNIT_DESC& o : m_vUnits)
        o.man.reset();
    m_vUnits = std::move(vNew);
    // Channels are renumbered in the new order.
    UpdateEuChans();
    ReassertMonFreeze();
    return VL_OK;
}

void CEuConMain::ProcMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    // Only message 1 is handled, and its wParam is the address of a callback record.
    if (message != 1 || !wParam)
        return;
    auto* pRec = reinterpret_cast<MesPrimitiveCallback*>(wParam);
    // Records without an owner belong to the mixer or the monitor according to their kind. Owned
    // records go to the unit manager that matches, and a record with no matching manager is
    // dropped.
    if (!pRec->m_pOwner) {
        if (pRec->m_nKind == EU_REC_MIX) {
            if (m_pMixMan)
                m_pMixMan->ProcMessage(1, wParam, lParam);
            return;
        }
        if (pRec->m_nKind == EU_REC_MONITOR) {
            if (m_pMonProc)
                m_pMonProc->ProcMessage(1, wParam, lParam);
            return;
        }
    }
    for (EU_UNIT_DESC& u : m_vUnits) {
        if (u.man && u.man.get() == pRec->m_pOwner) {
            u.man->ProcMessage(1, wParam, lParam);
            return;
        }
    }
}
