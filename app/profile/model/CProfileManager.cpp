// Construction, unit binding and the inventory listeners of the profile manager.
#include "app/profile/model/CProfileManager.h"

#include <utility>

#include "app/profile/VlSpeakerRoles.h"
#include "app/profile/processing/CMonProcProf.h"
#include "app/profile/remotes/CPultManager.h"
#include "shared/BoardParts.h"
#include "shared/VlRoots.h"
#include "shared/vocab/VlDevType.h"
#include "shared/vocab/VlParamIds.h"

namespace {

// Unit channel at which the mixer's sum outputs begin, by device type.
uint32_t SumSourceBase(const std::wstring& devType)
{
    if (devType == pwcDevType[DEVTYPE_LYRAST])
        return 65;
    if (DevTypeIsOneOf(devType, {DEVTYPE_SABA, DEVTYPE_VOLHUB, DEVTYPE_NOVA, DEVTYPE_LYRAII, DEVTYPE_MIRHUB,
                                 DEVTYPE_ZENHUB}))
        return 2497;
    return 977;
}

bool IsLyraSt(const std::wstring& devType)
{
    return devType == pwcDevType[DEVTYPE_LYRAST];
}

}  // namespace

// Each pointer is filled once here and stays valid for the manager's life, because m_aGroups is a
// fixed array member and its slots never move.
CProfileManager::CProfileManager(IVlInvent* pInvent, IVlInventParam* pInventParam,
                                 std::function<void()> startDiscovery,
                                 std::function<void(bool)> profileEdited)
    : m_fnStartDiscovery(std::move(startDiscovery)), m_fnProfileEdited(std::move(profileEdited)),
      m_pInvent(pInvent), m_pInventParam(pInventParam)
{
    for (uint32_t i = 0; i < GROUP_MAX; ++i)
        m_apGroups[i] = &m_aGroups[i].Def();
    // The monitor processing registers with the groups and adds the talkback input while it
    // is being built; the group code runs without it until then.
    m_pMonProc = std::make_unique<CMonProcProf>(static_cast<IVlGroups*>(this), m_fnProfileEdited);
    // Built after the processing and torn down before it in the destructor, matching the order the
    // member declarations give.
    m_pPultManager = std::make_unique<CPultManager>(static_cast<IVlProfMan*>(this), m_fnProfileEdited);
    // A handle of 0 is what the destructor reads as "never registered", so a null inventory leaves
    // nothing to release.
    if (m_pInvent)
        m_hInvent = m_pInvent->SetInventCallback(this);
    if (m_pInventParam)
        m_hInventParam = m_pInventParam->SetInventParamCallback(this);
}

CProfileManager::~CProfileManager()
{
    // The inventory listeners are released before any owned object is reset, and the raw interface
    // pointers are cleared right after.
    if (m_pInvent && m_hInvent)
        m_pInvent->ReleaseInventCallback(static_cast<int32_t>(m_hInvent));
    if (m_pInventParam && m_hInventParam)
        m_pInventParam->ReleaseInventParamCallback(static_cast<int32_t>(m_hInventParam));
    m_pInvent = nullptr;
    m_pInventParam = nullptr;
    // The groups and formats outlive what points into them (see the members).
    m_GrpCallbacks.Clear();
    m_pPultManager.reset();
    m_pMonProc.reset();
    // Only this reference to the shared EuCon master is dropped; every use of m_pEuCon checks it
    // for null.
    m_pEuCon.reset();
}

void CProfileManager::SetEuConMaster(const std::shared_ptr<CEuConMaster>& pEuCon)
{
    m_pEuCon = pEuCon;
}

// These values stand in for the previous main unit when SetMainUnitMain finds no bound main. The
// boards are used for one remap and then cleared.
void CProfileManager::SetFileMainUnit(const std::wstring& key, const std::wstring& type,
                                      std::vector<SUnitBoard> boards)
{
    m_sFileMainKey = key;
    m_sFileMainType = type;
    m_vFileBoards = std::move(boards);
}

void CProfileManager::NotifyProfile(uint32_t reason, tProfiles profile)
{
    // Every registered group listener is called synchronously, in the registry's order.
    m_GrpCallbacks.NotifyAll([&](IVlGrpCallback* p) { p->ProfileChanged(reason, profile); });
}

void CProfileManager::Edited(bool bEdited)
{
    if (m_fnProfileEdited)
        m_fnProfileEdited(bEdited);
}

// Reads the text of the parameter's index-0 instance. A null pParams or an unknown id yields an
// empty string, and the GetParam result itself is not checked.
std::wstring CProfileManager::ReadText(IVlParams* pParams, uint32_t id)
{
    uint32_t index = 0;
    std::wstring text;
    if (pParams && pParams->GetParamIndex(id, 0, &index) == PR_DONE)
        pParams->GetParam(index, nullptr, &text);
    return text;
}

// Matches on the unit's reported serial number parameter, not on the inventory entry name as
// FindDevice does. The first match wins, and an empty key always gives null.
IVlParams* CProfileManager::FindUnitParams(const std::wstring& key)
{
    if (!m_pInvent || key.empty())
        return nullptr;
    uint32_t count = 0;
    INVENT_DESC* list = nullptr;
    if (m_pInvent->GetInventory(&count, &list) != VL_OK || !list)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        if (list[i].params && ReadText(list[i].params, kPidSerialNumber) == key)
            return list[i].params;
    }
    return nullptr;
}

// The device record comes from the device map. It is connected when its connection carries a
// unit with parameters, ready when that unit's link state is ready: the published unit list
// holds both under the device's key, also while the unit is still initialising and has not
// reported its serial number yet.
CProfileManager::DEVICE CProfileManager::FindDevice(const std::wstring& key)
{
    // A default DEVICE means "unknown": null pointers, not connected, not ready.
    DEVICE d;
    if (!m_pInvent || key.empty())
        return d;
    const uint32_t n = m_pInvent->GetNumDevices();
    for (uint32_t i = 0; i < n; ++i) {
        SDevInfo* p = m_pInvent->GetDeviceByIndex(i);
        if (p && p->serial == key) {
            d.pDev = p;
            break;
        }
    }
    if (!d.pDev)
        return d;
    uint32_t count = 0;
    INVENT_DESC* list = nullptr;
    if (m_pInvent->GetInventory(&count, &list) != VL_OK || !list)
        return d;
    for (uint32_t i = 0; i < count; ++i) {
        // The entry is found by name, so a unit that has not reported its serial yet is still
        // found here.
        if (list[i].name == key && list[i].params) {
            d.pParams = list[i].params;
            d.connected = true;
            d.ready = list[i].status == VL_STATUS_READY;
            break;
        }
    }
    return d;
}

// Scans slots 0 to BOARD_SLOTS-1. A slot counts when its hardware-status value exceeds 0.5, and
// count truncates that value: 2.0 gives 2, while 0.4 skips the slot. If no module type is
// readable, partNumber stays empty. A null pParams gives an empty list.
std::vector<SUnitBoard> CProfileManager::ReadBoards(IVlParams* pParams)
{
    std::vector<SUnitBoard> v;
    for (uint32_t slot = 0; pParams && slot < BOARD_SLOTS; ++slot) {
        uint32_t iPresent = 0;
        uint32_t iPart = 0;
        float present = 0.0f;
        if (pParams->GetParamIndex(kPidModuleHwStatus, slot, &iPresent) != PR_DONE ||
            pParams->GetParam(iPresent, &present, nullptr) != PR_DONE || !(present > 0.5f))
            continue;
        SUnitBoard b;
        if (pParams->GetParamIndex(kPidModuleType, slot, &iPart) == PR_DONE)
            pParams->GetParam(iPart, nullptr, &b.partNumber);
        b.slot = slot;
        b.count = static_cast<uint32_t>(present);
        v.push_back(std::move(b));
    }
    return v;
}

bool CProfileManager::RemapUnitChannels(const std::wstring& prevKey, const std::wstring& prevType,
                                        std::vector<SUnitBoard> oldBoards, const DEVICE& newDev,
                                        std::unique_ptr<UNIT_CHANNEL[]>* ppOld,
                                        std::unique_ptr<UNIT_CHANNEL[]>* ppNew)
{
    // A new unit without parameters has no boards to map onto.
    IVlParams* pNew = newDev.pParams;
    if (!pNew)
        return false;
    const std::vector<SUnitBoard> newBoards = ReadBoards(pNew);
    // A unit still starting may not have told its boards: every channel would map to none.
    if (newBoards.empty() && !newDev.ready)
        return false;
    // The type reported by the unit wins. The device record's type is used only when the unit has
    // not reported one.
    std::wstring newType = ReadText(pNew, kPidDeviceType);
    if (newType.empty() && newDev.pDev)
        newType = newDev.pDev->devType;
    // Old boards are only looked up when no profile file supplied them, and with no previous key
    // there is nothing to look up.
    if (oldBoards.empty()) {
        if (prevKey.empty())
            return false;
        // The previous unit is still in the inventory, so its actual boards are read.
        if (IVlParams* pPrev = FindDevice(prevKey).pParams) {
            oldBoards = ReadBoards(pPrev);
        } else {
            // Otherwise the old unit is taken to have the default main board of its type in slot
            // 0. When the type matches the new unit's, it is also given the new unit's boards in
            // every other slot.
            SUnitBoard main;
            main.partNumber = BoardPartW(DefaultMainBoard(std::wstring_view(prevType)));
            main.slot = 0;
            main.count = 1;
            oldBoards.push_back(main);
            if (prevType == newType)
                for (const SUnitBoard& b : newBoards)
                    if (b.slot != 0)
                        oldBoards.push_back(b);
        }
    }
    *ppNew = BuildChannelTable(newType, newBoards);
    *ppOld = BuildChannelTable(prevType, oldBoards);
    // Both tables must exist. A null table makes SetMainUnitMain fail with VL_E_INVALIDARG before
    // touching anything.
    return *ppNew && *ppOld;
}

// A remote serves the monitor: it takes over its unit only while the monitor is on and both
// the main unit and the remote are ready.
bool CProfileManager::RemoteActive(bool remoteReady)
{
    // With no main key bound, FindDevice returns a not-ready record, so no remote is ever active.
    return remoteReady && m_pMonProc && m_pMonProc->IsActive() && FindDevice(m_sMainKey).ready;
}

// pultPlace selects between binding a remote place and rebinding the main unit; place is only read
// on the remote path.
tVlResult CProfileManager::SetMainUnit(std::wstring& key, bool pultPlace, int32_t place)
{
    if (pultPlace)
        return SetMainUnitPlace(key, place);
    return SetMainUnitMain(key);
}

tVlResult CProfileManager::SetMainUnitMain(const std::wstring& key)
{
    // Without groups, or before both helpers exist, nothing can be bound.
    if (m_nGroupCount == 0 || !m_pMonProc || !m_pPultManager)
        return VL_E_NOTREADY;
    // Rebinding the same key is a no-op, even if the unit behind it has changed.
    if (key == m_sMainKey)
        return VL_OK;
    if (!m_pInvent)
        return VL_E_NOTREADY;
    const DEVICE d = FindDevice(key);
    // An unknown or unconnected key turns the monitor off while the old key is still set, then
    // leaves the profile with no main unit.
    if (!d.pDev || !d.connected) {
        EnableMonitor(VL_PROFILE_MAIN, false, false);
        m_sMainKey.clear();
        m_sMainType.clear();
        return VL_E_FAIL;
    }

    // What can fail comes first: a change that fails leaves the old unit and the monitor as
    // they were.
    const std::wstring prevKey = m_sMainKey.empty() ? m_sFileMainKey : m_sMainKey;
    const std::wstring prevType = m_sMainType.empty() ? m_sFileMainType : m_sMainType;
    std::unique_ptr<UNIT_CHANNEL[]> pOld;
    std::unique_ptr<UNIT_CHANNEL[]> pNew;
    // With no previous type known there is nothing to remap, and element references are kept
    // unchanged.
    if (!prevType.empty() && !RemapUnitChannels(prevKey, prevType, m_vFileBoards, d, &pOld, &pNew))
        return VL_E_INVALIDARG;
    m_vFileBoards.clear();

    // Stop the processing around the change and start it again afterwards, if it ran.
    const bool wasOn = m_pMonProc->IsActive();
    if (wasOn)
        m_pMonProc->MonitorOffStep(false);
    // This runs before m_sMainKey changes, so GetMainUnitParams still returns the old unit while
    // the front place is detached from it.
    if (IsLyraSt(m_sMainType))
        m_pPultManager->AttachPlace(PULT_FRONT_PLACE, false, GetMainUnitParams(nullptr));

    m_sMainKey = key;
    m_sMainType = d.pDev->devType;
    // Reset so that a bind without parameters leaves block id 0.
    m_nMainBlockId = 0;

    tVlResult result = VL_OK;
    // The key is bound but unusable, so the remap, the registry updates and the restart of the
    // processing are all skipped.
    if (!d.pParams) {
        result = VL_E_NOTREADY;
    } else {
        m_pMonProc->SetSumSourceBase(SumSourceBase(m_sMainType));
        m_nMainBlockId = d.pParams->GetBlockID(-1);
        if (pOld && pNew) {
            m_pMonProc->UpdatePortRegistry(nullptr, false);
            for (uint32_t g = 0; g < m_nGroupCount; ++g) {
                GROUP_DEF& grp = m_aGroups[g].Def();
                // Only input and output sets hold unit channel references, so only those are
                // remapped.
                if (grp.type != GROUP_TYPE_INPUT_SET && grp.type != GROUP_TYPE_OUTPUT_SET)
                    continue;
                const bool input = grp.type == GROUP_TYPE_INPUT_SET;
                for (uint32_t e = 0; e < grp.numElems; ++e) {
                    const uint32_t c = grp.elems[e].ref;
                    uint32_t mapped = 0;
                    // References are 1-based; 0 or anything above UNIT_CHANNELS maps to 0, meaning
                    // no channel.
                    if (c >= 1 && c <= UNIT_CHANNELS) {
                        const UNIT_CHANNEL& old = pOld[c - 1];
                        const uint32_t kind = input ? old.inKind : old.outKind;
                        // Takes the first new channel with the same kind, read per set direction,
                        // and the same number. For example, ref 5 whose old entry is kind 3,
                        // number 2 becomes k+1 of the first new entry with kind 3, number 2. A
                        // kind of 0 or no match gives 0.
                        for (uint32_t k = 0; kind != 0 && k < UNIT_CHANNELS && mapped == 0; ++k) {
                            const UNIT_CHANNEL& cand = pNew[k];
                            if ((input ? cand.inKind : cand.outKind) == kind && cand.number == old.number)
                                mapped = k + 1;
                        }
                    }
                    grp.elems[e].ref = mapped;
                }
            }
        }
        // Every element of every group, set or not, is moved to the new unit.
        const uint32_t unitId = static_cast<uint32_t>(d.pDev->unitId);
        for (uint32_t g = 0; g < m_nGroupCount; ++g) {
            GROUP_DEF& grp = m_aGroups[g].Def();
            for (uint32_t e = 0; e < grp.numElems; ++e) {
                grp.elems[e].unitId = unitId;
                m_pMonProc->UpdatePortRegistry(&grp, false);
            }
            m_pMonProc->ValidateSetPorts(&grp);
        }
        // The processing is restarted only if it was running before the change.
        if (wasOn)
            m_pMonProc->MonitorOnStep(true);
        if (IsLyraSt(m_sMainType)) {
            if (RemoteActive(d.ready))
                m_pPultManager->AttachPlace(PULT_FRONT_PLACE, true, d.pParams);
            else
                m_pPultManager->SetPlaceClient(PULT_FRONT_PLACE, true, nullptr);
        }
    }
    // The listeners are told even when the result is VL_E_NOTREADY, since the key did change.
    NotifyProfile(PROF_CHANGED_UNITS, VL_PROFILE_MAIN);
    return result;
}

tVlResult CProfileManager::SetMainUnitPlace(std::wstring& key, int32_t place)
{
    if (m_nGroupCount == 0 || !m_pMonProc || !m_pPultManager || !m_pInvent)
        return VL_E_NOTREADY;
    // The remote manager owns this array of PULT_PLACES keys, and this method edits it in place.
    std::wstring* keys = m_pPultManager->GetPultUnits();
    if (!keys)
        return VL_E_NOTREADY;
    // A negative place picks the first empty place. When all places are taken, the call fails.
    if (place < 0) {
        place = -1;
        for (uint32_t p = 0; p < PULT_PLACES && place < 0; ++p)
            if (keys[p].empty())
                place = static_cast<int32_t>(p);
        if (place < 0)
            return VL_E_NOTREADY;
    } else if (place >= static_cast<int32_t>(PULT_PLACES) &&
               place != static_cast<int32_t>(PULT_FRONT_PLACE)) {
        return VL_E_NOTREADY;
    }
    const uint32_t up = static_cast<uint32_t>(place);

    // The caller's key is rewritten too, because it is passed by reference.
    if (key.empty())
        key = wcPultUnAtt;
    // j is another place already holding the same key; the unattached marker is never searched
    // for.
    int32_t j = -1;
    if (key != wcPultUnAtt)
        for (uint32_t p = 0; p < PULT_PLACES && j < 0; ++p)
            if (p != up && keys[p] == key)
                j = static_cast<int32_t>(p);
    const DEVICE d = key != wcPultUnAtt ? FindDevice(key) : DEVICE{};

    if (up == PULT_FRONT_PLACE) {
        m_pPultManager->AttachPlace(PULT_FRONT_PLACE, false, d.pParams);
    } else if (keys[up] != key) {
        if (!keys[up].empty() && keys[up] != wcPultUnAtt)
            m_pPultManager->AttachPlace(up, false, FindDevice(keys[up]).pParams);
        if (j >= 0 && keys[j] != wcPultUnAtt) {
            IVlParams* p = FindDevice(keys[j]).pParams;
            // If the unit at j has left the inventory, the client the remote manager still holds
            // for that place is used instead.
            if (!p)
                p = m_pPultManager->ClientUnit(static_cast<uint32_t>(j));
            m_pPultManager->AttachPlace(static_cast<uint32_t>(j), false, p);
            keys[j] = wcPultUnAtt;
        }
    }
    if (RemoteActive(d.ready))
        m_pPultManager->AttachPlace(up, true, d.pParams);
    else
        m_pPultManager->SetPlaceClient(up, true, nullptr);
    // The front place has no entry in the key array.
    if (up < PULT_PLACES)
        keys[up] = key;
    NotifyProfile(PROF_CHANGED_UNITS, VL_PROFILE_MAIN);
    return VL_OK;
}

tVlResult CProfileManager::RemovePult(uint32_t place)
{
    std::wstring* keys = m_pPultManager ? m_pPultManager->GetPultUnits() : nullptr;
    // The front place cannot be removed here. Removing an empty place succeeds without notifying
    // anyone.
    if (place >= PULT_PLACES || !keys)
        return VL_E_NOTREADY;
    if (!keys[place].empty()) {
        m_pPultManager->SetPlaceClient(place, false, FindDevice(keys[place]).pParams);
        keys[place].clear();
        NotifyProfile(PROF_CHANGED_UNITS, VL_PROFILE_MAIN);
    }
    return VL_OK;
}

IVlParams* CProfileManager::GetMainUnitParams(uint32_t* blockId)
{
    if (blockId)
        *blockId = m_nMainBlockId;
    // The block id is the one cached when the unit was bound, while the parameters are looked up
    // fresh by serial number.
    return FindUnitParams(m_sMainKey);
}

tVlResult CProfileManager::StatusChanged(const std::wstring& name, VL_STATUS status)
{
    if (!m_pInvent)
        return VL_E_NOTREADY;
    const DEVICE dev = FindDevice(name);
    // Status changes of units unknown to the device map are ignored.
    if (!dev.pDev)
        return VL_OK;
    if (!m_sMainKey.empty() && name == m_sMainKey) {
        IVlParams* pMain = dev.pParams;
        // The remotes serve the monitor: they stay inactive while it is off.
        const bool ready = status == VL_STATUS_READY && m_pMonProc && m_pMonProc->IsActive();
        // When ready, the monitor is re-enabled and unfrozen. Otherwise it is only frozen, and its
        // enabled state is left as it is.
        if (ready) {
            EnableMonitor(VL_PROFILE_MAIN, true, false);
            FreezeMon(VL_PROFILE_MAIN, false);
        } else {
            FreezeMon(VL_PROFILE_MAIN, true);
        }
        if (!m_pPultManager)
            return VL_OK;
        // The front place is touched only when it already has a client.
        if (m_pPultManager->HasClient(PULT_FRONT_PLACE))
            m_pPultManager->AttachPlace(PULT_FRONT_PLACE, ready, pMain);
        std::wstring* keys = m_pPultManager->GetPultUnits();
        for (uint32_t p = 0; keys && p < PULT_PLACES; ++p) {
            if (keys[p].empty() || keys[p] == wcPultUnAtt)
                continue;
            const DEVICE pd = FindDevice(keys[p]);
            // A remote is attached as active only when the main unit and that remote are both
            // ready.
            m_pPultManager->AttachPlace(p, ready && pd.ready, pd.pParams);
        }
        return VL_OK;
    }
    std::wstring* keys = m_pPultManager ? m_pPultManager->GetPultUnits() : nullptr;
    for (uint32_t p = 0; keys && p < PULT_PLACES; ++p) {
        if (keys[p] != name)
            continue;
        // A remote without parameters keeps its current attachment.
        if (!dev.pParams)
            return VL_OK;
        m_pPultManager->AttachPlace(p, RemoteActive(status == VL_STATUS_READY), dev.pParams);
        return VL_OK;
    }
    return VL_OK;
}

tVlResult CProfileManager::InventoryChanged(uint32_t count, INVENT_DESC* list)
{
    if (!list)
        return VL_OK;
    std::wstring* keys = m_pPultManager ? m_pPultManager->GetPultUnits() : nullptr;
    // Holds, for each place, the parameters of the first inventory entry whose serial matches that
    // place's key.
    std::array<IVlParams*, PULT_PLACES> aFound{};
    bool mainPresent = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!list[i].params)
            continue;
        const std::wstring serial = ReadText(list[i].params, kPidSerialNumber);
        // The main unit is matched by its reported serial, so one that has not reported it yet
        // counts as absent.
        if (!m_sMainKey.empty() && serial == m_sMainKey)
            mainPresent = true;
        for (uint32_t p = 0; keys && p < PULT_PLACES; ++p)
            if (!keys[p].empty() && keys[p] == serial && !aFound[p])
                aFound[p] = list[i].params;
    }
    // Without the main unit, the monitor is frozen, EuCon's monitor is stopped and the front place
    // is detached.
    if (!mainPresent) {
        FreezeMon(VL_PROFILE_MAIN, true);
        if (m_pEuCon)
            m_pEuCon->StartMon(false);
        if (m_pPultManager)
            m_pPultManager->AttachPlace(PULT_FRONT_PLACE, false, nullptr);
    }
    // A place whose unit vanished is detached with null. When the main unit is absent, every
    // filled place is detached, keeping any parameters found for it.
    for (uint32_t p = 0; keys && p < PULT_PLACES; ++p)
        if (!keys[p].empty() && (!aFound[p] || !mainPresent))
            m_pPultManager->AttachPlace(p, false, aFound[p]);
    return VL_OK;
}

tVlResult CProfileManager::InvParamChanged(SSerialInfo*, SDevInfo* device, uint32_t, uint32_t index, float,
                                           std::wstring*)
{
    if (!device)
        return VL_OK;
    IVlParams* pParams = FindUnitParams(device->serial);
    // A unit missing from the inventory, or a missing processing, is reported as a bad index even
    // for units other than the main one.
    if (!pParams || !m_pMonProc)
        return PR_BAD_INDEX;
    if (device->serial != m_sMainKey)
        return VL_OK;
    PARAM_DEF def;
    if (pParams->GetParamDef(index, &def) != PR_DONE)
        return PR_BAD_INDEX;
    // A new sample rate changes the summing and equaliser resources the unit offers.
    if (def.id == kPidActSampleRate) {
        m_pMonProc->SyncEqResources(false, false);
        m_pMonProc->UpdateMonitor(0, 0, false, 7);
    }
    return VL_OK;
}

tVlResult CProfileManager::EnableMonitor(tProfiles profile, bool enable, bool reset)
{
    if (!m_pMonProc || !m_pPultManager)
        return VL_E_NOTREADY;
    if (profile != VL_PROFILE_MAIN)
        return VL_OK;
    const DEVICE main = FindDevice(m_sMainKey);
    // Enabling needs a connected main unit; with no main key bound, the result is always off.
    const bool on = enable && main.connected;
    // Compared before the state is set, so the listeners are notified only on a real change.
    const bool changed = m_pMonProc->IsActive() != on;
    m_pMonProc->SetMonitorActive(on, reset);
    // Set ports are checked again whenever the monitor ends up on, including when it already was.
    if (on)
        for (uint32_t g = 0; g < m_nGroupCount; ++g)
            m_pMonProc->ValidateSetPorts(&m_aGroups[g].Def());
    if (IsLyraSt(m_sMainType))
        m_pPultManager->AttachPlace(PULT_FRONT_PLACE, RemoteActive(main.ready), main.pParams);
    std::wstring* keys = m_pPultManager->GetPultUnits();
    for (uint32_t p = 0; keys && p < PULT_PLACES; ++p)
        if (!keys[p].empty()) {
            const DEVICE pd = FindDevice(keys[p]);
            m_pPultManager->AttachPlace(p, RemoteActive(pd.ready), pd.pParams);
        }
    // EuCon's monitor follows the resulting state, not the requested one.
    if (m_pEuCon)
        m_pEuCon->StartMon(on);
    if (changed)
        NotifyProfile(PROF_CHANGED_MONITOR, profile);
    return VL_OK;
}

tVlResult CProfileManager::FreezeMon(tProfiles profile, bool freeze)
{
    // Only the main profile is forwarded to EuCon; every profile returns VL_OK.
    if (profile == VL_PROFILE_MAIN && m_pEuCon)
        m_pEuCon->FreezeMon(freeze);
    return VL_OK;
}

bool CProfileManager::IsMonitorEnabled(tProfiles profile)
{
    return profile == VL_PROFILE_MAIN && m_pMonProc && m_pMonProc->IsActive();
}

IVlParams* CProfileManager::GetProfParams(tProfiles profile)
{
    // The processing itself serves as the main profile's parameter set.
    return profile == VL_PROFILE_MAIN ? m_pMonProc.get() : nullptr;
}

IVlPultConfig* CProfileManager::GetPultConfig()
{
    return m_pPultManager.get();
}

bool CProfileManager::CloseProfile(bool thawEuCon)
{
    bool wasFrozen = false;
    // Freezes the EuCon node for the whole close and remembers whether it was frozen already.
    if (m_pEuCon)
        wasFrozen = m_pEuCon->FreezeNode(true);
    std::wstring* keys = m_pPultManager ? m_pPultManager->GetPultUnits() : nullptr;
    for (uint32_t p = 0; keys && p < PULT_PLACES; ++p)
        if (!keys[p].empty())
            RemovePult(p);
    if (IsLyraSt(m_sMainType) && !m_sMainKey.empty() && m_pPultManager)
        m_pPultManager->SetPlaceClient(PULT_FRONT_PLACE, false, GetMainUnitParams(nullptr));
    m_fFileMonOn = 0.0f;
    m_sFileMainKey.clear();
    m_sFileMainType.clear();
    m_vFileBoards.clear();
    // The monitor is switched off with a reset while the groups still exist.
    EnableMonitor(VL_PROFILE_MAIN, false, true);

    uint32_t pos = 0;
    // The loop ends at the first slot without a valid group id. pos advances only past a talkback
    // group or a failed removal; after a successful removal, the same slot is read again.
    while (pos < m_nGroupCount && m_aGroups[pos].Def().grID != VL_INVALID_ID) {
        GROUP_DEF& g = m_aGroups[pos].Def();
        if (g.type == GROUP_TYPE_TALKBACK) {
            const uint32_t id = g.grID;
            // Talkback groups are kept but emptied by removing element 0 until they are empty or a
            // removal fails.
            while (GROUP_DEF* tb = GetGroup(id, nullptr)) {
                if (tb->numElems == 0 || RemoveElementAt(id, 0, false) != VL_OK)
                    break;
            }
            ++pos;
        } else if (RemoveGroup(g.grID, false) != VL_OK) {
            ++pos;
        }
    }

    m_Formats.DropCustom();

    // The main unit is forgotten only after its groups are gone.
    m_sMainKey.clear();
    m_sMainType.clear();
    NotifyProfile(PROF_CHANGED_UNITS, VL_PROFILE_MAIN);
    // The node is thawed only if this call froze it and the caller asked for it.
    if (!wasFrozen && thawEuCon && m_pEuCon)
        m_pEuCon->FreezeNode(false);
    // A closed profile counts as unedited.
    Edited(false);
    return wasFrozen;
}
