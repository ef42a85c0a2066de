/*
 * Keeps the registry of serial ports and network devices, the unit records of connected units, and
 * the sorted list the libraries read. Ports come from a port source and are merged by
 * ScanSerialPorts; devices enter through UpdateDevice from discovery replies and leave through
 * EndDiscovery's sweep or RemoveDevice. AddUnit makes a unit object through the factory and
 * attaches a connection object to the port or device holder. For a device it parks the record in
 * m_mPending until FinishAdd moves it into m_vConnected. Removals look everything up first, then
 * release the parameter callback, drop the listed entry, close the connection and make it forget
 * its record before the record dies.
 */
#include "app/core/CInventoryMaster.h"

#include <algorithm>

#include "app/core/net/CDiscoveryReply.h"
#include "app/core/net/CSockCont.h"
#include "app/core/net/CTessaSocket.h"
#include "app/core/net/UDPListenerSocket.h"
#include "app/core/serial/CDataCom.h"
#include "app/core/settings/SUnitInfo.h"
#include "shared/CConversions.h"
#include "shared/vocab/VlDevType.h"
#ifdef VELMAR_CORE_HAVE_VLUNIT
#include "shared/VlLibraries.h"
#include "shared/VlParamWrite.h"
#include "shared/vocab/VlParamIds.h"
#endif

namespace {
// Limit on the extra discovery rounds EndDiscovery starts for saved devices; in this code the
// counter only grows.
constexpr uint32_t MAX_DISCOVERY_RETRIES = 4;

// The factory used when the caller gives none. Without the unit library it always returns null, so
// MakeUnitRecord fails and AddUnit returns VL_E_FAIL for every unit.
CInventoryMaster::tUnitFactory DefaultFactory()
{
#ifdef VELMAR_CORE_HAVE_VLUNIT
    return [](bool bNetwork, const std::wstring& devType) { return VlUnitMain(bNetwork, devType); };
#else
    return [](bool, const std::wstring&) -> CUnitMaster* { return nullptr; };
#endif
}
}  // namespace

CInventoryMaster::CInventoryMaster(std::function<void()> fnStartDiscovery,
                                   std::function<void(bool)> fnSettingsEdited, const SNetSettings& settings,
                                   tUnitFactory fnUnitFactory)
    : m_fnStartDiscovery(std::move(fnStartDiscovery)), m_fnSettingsEdited(std::move(fnSettingsEdited)),
      m_Settings(settings), m_fnUnitFactory(fnUnitFactory ? std::move(fnUnitFactory) : DefaultFactory())
{
    // The source may be null; every use checks it, and ScanSerialPorts treats a missing source as
    // an empty listing.
    m_pPortSource = CreateSerialPortSource();
    // This first scan runs with m_vPorts empty, so it only fills the list and publishes nothing.
    ScanSerialPorts(SCAN_INITIAL);
    // The listener's callback captures this, which is why the destructor resets the listener
    // before it touches any record.
    m_pListener = std::make_unique<UDPListenerSocket>(
        [this](const std::vector<char>& vData, const std::string& sender) {
            OnDiscoveryDatagram(vData, sender);
        },
        UDPListenerSocket::Params{2048, 1, m_Settings.nReplyPort});
    // Hotplug events rescan: an addition merges the new listing, and a removal first drops the
    // ports that left it.
    if (m_pPortSource)
        m_pPortSource->Start([this] { ScanSerialPorts(SCAN_ADDED); },
                             [this] { ScanSerialPorts(SCAN_REMOVED); });
    // The first merge publishes the list.
    ScanSerialPorts(SCAN_ADDED);
}

// Stops the event sources first so no hotplug or datagram callback re-enters during teardown, then
// removes every device and port unit, which notifies the listeners once per removal.
CInventoryMaster::~CInventoryMaster()
{
    if (m_pPortSource)
        m_pPortSource->Stop();
    m_pPortSource.reset();
    m_pListener.reset();
    // The snapshot keeps every device alive, whatever a listener removes meanwhile.
    std::vector<std::shared_ptr<SDevice>> vSnapshot;
    for (auto& entry : m_mDevices)
        vSnapshot.push_back(entry.second);
    for (auto& pDevice : vSnapshot)
        RemoveDeviceUnit(*pDevice);
    for (size_t i = 0; i < m_vPorts.size(); ++i)
        RemovePortUnit(*m_vPorts[i]);
    // Records left by a removal that found no listed entry: their connections let go first.
    auto letGo = [](auto& pConn) {
        if (pConn) {
            pConn->Close();
            pConn->ForgetUnitInfo();
        }
    };
    // A removal that returned early leaves the connection holding a unit record pointer; closing
    // it and calling ForgetUnitInfo here keeps it from touching that record once the containers
    // below free it.
    for (auto& pDevice : vSnapshot)
        letGo(pDevice->pConn);
    for (auto& pPort : m_vPorts)
        letGo(pPort->pConn);
    // Pending and connected unit records go before the port and device holders, whose connections
    // they call back.
    m_mPending.clear();
    m_vConnected.clear();
    m_mDevices.clear();
    m_vPorts.clear();
}

// The reply's connection pointer and connected flag describe no connection of this new holder, so
// both are cleared; Attach sets the pointer later.
std::shared_ptr<CInventoryMaster::SDevice> CInventoryMaster::MakeDevice(const SDevInfo& from)
{
    // The device holds its connection object, which may outlive failed attempts.
    auto p = std::make_shared<SDevice>();
    p->info = from;
    p->info.connection = nullptr;
    p->info.connected = false;
    return p;
}

// Matches the serial and then the address. A copy of a record with the same serial, such as a
// discovery reply, gives null, so only the map's own record is accepted.
CInventoryMaster::SDevice* CInventoryMaster::DeviceOf(const SDevInfo* pDevice) const
{
    auto it = pDevice ? m_mDevices.find(pDevice->serial) : m_mDevices.end();
    return it != m_mDevices.end() && &it->second->info == pDevice ? it->second.get() : nullptr;
}

// Identity by address only; a record with the same name but held elsewhere gives null.
CInventoryMaster::SPort* CInventoryMaster::PortOf(const SSerialInfo* pPort) const
{
    for (const std::unique_ptr<SPort>& p : m_vPorts)
        if (pPort && &p->info == pPort)
            return p.get();
    return nullptr;
}

// --- IVlInvent ------------------------------------------------------------------------------

int CInventoryMaster::FindListed(const std::wstring& name) const
{
    // Linear search by name (port name or device serial) over the used part of the published list;
    // -1 when absent.
    for (uint32_t i = 0; i < m_nListed; ++i)
        if (m_aPublished[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Reads the status stored in the published list, not the connection's current link state.
tVlResult CInventoryMaster::GetUnitStatus(std::wstring name, VL_STATUS* status)
{
    if (!status)
        return VL_E_POINTER;
    const int i = FindListed(name);
    if (i < 0)
        return VL_E_INVALIDARG;
    *status = m_aPublished[static_cast<size_t>(i)].status;
    return VL_OK;
}

// The index follows the map's serial order, so indexes shift whenever a device is added or
// removed; the walk costs index steps.
SDevInfo* CInventoryMaster::GetDeviceByIndex(uint32_t index)
{
    if (index >= m_mDevices.size())
        return nullptr;
    auto it = m_mDevices.begin();
    std::advance(it, index);
    return &it->second->info;
}

// Refreshes the hand-out copy and returns a pointer into it. A caller writing into it leaves
// m_aPublished untouched; FindListed and the status comparisons use m_aPublished.
tVlResult CInventoryMaster::GetInventory(uint32_t* count, INVENT_DESC** list)
{
    if (!count || !list)
        return VL_E_POINTER;
    for (uint32_t i = 0; i < m_nListed; ++i)
        m_aHandOut[i] = m_aPublished[i];
    *count = m_nListed;
    *list = m_aHandOut.data();
    return VL_OK;
}

uint32_t CInventoryMaster::SetInventCallback(IVlInventCallback* callback)
{
    return m_InventCallbacks.Add(callback);
}

tVlResult CInventoryMaster::ReleaseInventCallback(int32_t handle)
{
    // Release returns false for a handle it does not know.
    return m_InventCallbacks.Release(handle) ? VL_OK : VL_E_INVALIDARG;
}

uint32_t CInventoryMaster::SetInventParamCallback(IVlInventParamCB* callback)
{
    return m_ParamCallbacks.Add(callback);
}

tVlResult CInventoryMaster::ReleaseInventParamCallback(int32_t handle)
{
    return m_ParamCallbacks.Release(handle) ? VL_OK : VL_E_INVALIDARG;
}

SSerialInfo* CInventoryMaster::GetSerialInfo(uint32_t index) const
{
    return index < m_vPorts.size() ? &m_vPorts[index]->info : nullptr;
}

// The index follows connection order, not the sorted published order.
SUnitInfo* CInventoryMaster::GetConnectedUnit(uint32_t index) const
{
    return index < m_vConnected.size() ? &m_vConnected[index]->info : nullptr;
}

SDevInfo* CInventoryMaster::FindDevInfo(const std::wstring& serial)
{
    auto it = m_mDevices.find(serial);
    return it == m_mDevices.end() ? nullptr : &it->second->info;
}

// --- Connections ----------------------------------------------------------------------------

CInventoryMaster::tUnitRecord CInventoryMaster::MakeUnitRecord(bool bNetwork, const std::wstring& devType)
{
    // Pending attempts count toward the limit. For example, 15 connected plus 1 pending reach 16
    // and return null, so no more than VL_MAX_UNITS records exist at once.
    if (m_vConnected.size() + m_mPending.size() >= VL_MAX_UNITS)
        return nullptr;
    // Owned at once, so an early return frees the unit object.
    std::unique_ptr<CUnitMaster> pUnit(m_fnUnitFactory(bNetwork, devType));
    if (!pUnit)
        return nullptr;
    auto pRecord = std::make_unique<SUnitRecord>();
    // These pointers are views into the unit; they stay valid only while the record owns pUnit.
    pRecord->info.pUnit = pUnit.get();
    pRecord->info.pDataCom = pUnit->m_pDataCom;
    pRecord->info.pIpCom = pUnit->m_pIpCom;
    pRecord->pUnit = std::move(pUnit);
    return pRecord;
}

// For a port the unit connects at once and fnDone is never called. For a device fnDone runs only
// when an attempt actually started.
tVlResult CInventoryMaster::AddUnit(SSerialInfo* pPort, SDevInfo* pDevice, tDoneFn fnDone)
{
    if (!pPort && !pDevice)
        return VL_E_POINTER;
    if (!pDevice) {
        SPort* pHeld = PortOf(pPort);
        return pHeld ? AddPortUnit(*pHeld) : VL_E_INVALIDARG;
    }
    // An unknown device type is refused before the device record is even checked.
    if (DevTypeRow(pDevice->devType) < 0)
        return VL_E_FAIL;
    // An existing or running connection returns VL_OK without a second attempt and without calling
    // fnDone.
    if (pDevice->connected || m_mPending.count(pDevice->serial))
        return VL_OK;
    SDevice* pHeld = DeviceOf(pDevice);
    if (!pHeld)
        return VL_E_INVALIDARG;
    tUnitRecord pRecord = MakeUnitRecord(true, pDevice->devType);
    if (!pRecord)
        return VL_E_FAIL;
    SUnitInfo* pInfo = &pRecord->info;
    CUnitMaster* pUnit = pRecord->pUnit.get();
    // The connection announces its meter port through the parameters before the unit is
    // published, and a reconnect synchronises through the unit operations.
    pInfo->pGuiParams = pUnit->m_pGuiParams;
    pInfo->pVlParams = pUnit->m_pVlParams;

    // The connection object is kept on the holder across attempts and is only made when none is
    // attached.
    if (!pHeld->pConn)
        pHeld->Attach(std::make_unique<CSockCont>(m_fnSettingsEdited, m_Settings));
    CSockCont* pConn = pHeld->pConn.get();
    const std::wstring serial = pDevice->serial;
    // Registered before Open, so its completion callback can find the record by serial.
    m_mPending[serial] = SPendingAdd{std::move(pRecord), std::move(fnDone)};
    tVlResult result = pConn->Initialize(pDevice, pInfo, this);
    if (result == VL_OK)
        result = pConn->Open([this, serial](tVlResult r) { FinishAdd(serial, r); });
    // FinishAdd cleans up and publishes even for a failure reported here, but with fnDone cleared
    // only the return value carries the error.
    if (result != VL_OK) {
        auto it = m_mPending.find(serial);
        if (it != m_mPending.end())
            it->second.fnDone = nullptr;  // the caller gets the error now
        FinishAdd(serial, result);
    }
    return result;
}

// Acts at most once per attempt: a second call, or a call after RemoveDeviceUnit took the pending
// entry, finds nothing and returns.
void CInventoryMaster::FinishAdd(const std::wstring& serial, tVlResult result)
{
    auto it = m_mPending.find(serial);
    if (it == m_mPending.end())
        return;
    // The entry is taken out before anything calls out, so a listener that re-enters AddUnit or
    // RemoveUnit sees no pending attempt for this serial.
    SPendingAdd pending = std::move(it->second);
    m_mPending.erase(it);
    SDevInfo* pDevice = FindDevInfo(serial);
    CSockCont* pConn = pDevice ? pDevice->connection : nullptr;
    // The device or its connection vanished meanwhile: the record is freed and the caller gets
    // VL_E_FAIL, without publishing.
    if (!pConn) {
        pending.pRecord.reset();
        if (pending.fnDone)
            pending.fnDone(VL_E_FAIL);
        return;
    }

    IGuiParams* pGuiParams = nullptr;
    if (result == VL_OK) {
        SUnitInfo* pInfo = &pending.pRecord->info;
        pDevice->connected = true;
        // The unit's outgoing network bytes go straight to this connection's socket.
        if (pInfo->pIpCom)
            pInfo->pIpCom->SetSendCallback(
                [pConn](const char* pBytes, int nCount) { return pConn->Send(pBytes, nCount); });
        pInfo->pSerialCom = nullptr;
        if (pInfo->pVlParams)
            pInfo->nCallbackHandle = pInfo->pVlParams->SetVlParCallback(pConn);
        if (pInfo->pDataCom)
            pInfo->pDataCom->SetDataCallback(pConn);
        pGuiParams = pInfo->pGuiParams;
        m_vConnected.push_back(std::move(pending.pRecord));
    } else {
        pConn->Close();
        pDevice->connected = false;
        pConn->ForgetUnitInfo();
        pending.pRecord.reset();
    }
    // Publishes on failure too, so listeners see the list and the edited mark after every attempt.
    NotifyInventoryChanged();
    if (m_fnSettingsEdited)
        m_fnSettingsEdited(true);
    if (pGuiParams) {
        // A listener may have removed the unit (and its record) meanwhile.
        SDevInfo* pNow = FindDevInfo(serial);
        if (pNow && pNow->connected)
            pGuiParams->Synchronize(pNow->protocol != 0);
    }
    // fnDone runs last, after the list is published and the unit synchronised.
    if (pending.fnDone)
        pending.fnDone(result);
}

// A record the inventory does not hold gives VL_E_POINTER on both paths.
tVlResult CInventoryMaster::RemoveUnit(SSerialInfo* pPort, SDevInfo* pDevice)
{
    if (!pPort && !pDevice)
        return VL_E_POINTER;
    if (!pDevice) {
        SPort* pHeld = PortOf(pPort);
        return pHeld ? RemovePortUnit(*pHeld) : VL_E_POINTER;
    }
    SDevice* pHeld = DeviceOf(pDevice);
    return pHeld ? RemoveDeviceUnit(*pHeld) : VL_E_POINTER;
}

// Handles two cases: an attempt still pending, and a connected, listed unit. Without a connection
// object it returns VL_E_POINTER and changes nothing.
tVlResult CInventoryMaster::RemoveDeviceUnit(SDevice& device)
{
    SDevInfo* pDevice = &device.info;
    CSockCont* pConn = device.pConn.get();
    if (!pConn)
        return VL_E_POINTER;

    // An attempt still running: end it and drop what it made.
    auto itPending = m_mPending.find(pDevice->serial);
    // A pending attempt has no listed entry and no connected record yet, so only the connection
    // and the parked record go. The caller gets VL_E_ABORT, and nothing is published.
    if (itPending != m_mPending.end()) {
        SPendingAdd pending = std::move(itPending->second);
        m_mPending.erase(itPending);
        pConn->Close();
        pConn->ForgetUnitInfo();
        pDevice->connected = false;
        device.DropConnection();
        pending.pRecord.reset();
        if (pending.fnDone)
            pending.fnDone(VL_E_ABORT);
        return VL_OK;
    }

    // Look everything up before changing anything.
    SUnitInfo* pInfo = pConn->GetUnitInfo();
    auto itRecord = m_vConnected.end();
    if (!FindRecord(pInfo, &itRecord))
        return VL_E_POINTER;
    // An unlisted device returns VL_E_INVALIDARG here, before anything has changed.
    const int nListed = FindListed(pDevice->serial);
    if (nListed < 0)
        return VL_E_INVALIDARG;

    tUnitRecord pRecord = pInfo ? ReleaseRecord(itRecord) : nullptr;
    DropListed(nListed);

    // The device is now neither connected nor seen, so EndDiscovery's sweep removes it unless a
    // reply marks it seen again.
    pDevice->unseen = true;
    pConn->Close();
    pDevice->connected = false;
    pConn->ForgetUnitInfo();
    device.DropConnection();
    // Publishes the shortened list without a new sort, then frees the record after the listeners
    // ran.
    AnnounceRemoval(std::move(pRecord));
    return VL_OK;
}

// A null pInfo counts as found with the end iterator; a non-null record missing from m_vConnected
// gives false.
bool CInventoryMaster::FindRecord(const SUnitInfo* pInfo, std::vector<tUnitRecord>::iterator* pIt)
{
    *pIt = pInfo ? std::find_if(m_vConnected.begin(), m_vConnected.end(),
                                [pInfo](const tUnitRecord& p) { return &p->info == pInfo; })
                 : m_vConnected.end();
    return !pInfo || *pIt != m_vConnected.end();
}

// The callback is released only when a unit, a parameter object and a nonzero handle exist. The
// record is moved out before the erase, so it outlives its slot.
CInventoryMaster::tUnitRecord CInventoryMaster::ReleaseRecord(std::vector<tUnitRecord>::iterator itRecord)
{
    SUnitInfo* pInfo = &(*itRecord)->info;
    if (pInfo->pUnit && pInfo->pVlParams && pInfo->nCallbackHandle)
        pInfo->pVlParams->ReleaseVlParCallback(pInfo->nCallbackHandle);
    pInfo->nCallbackHandle = 0;
    tUnitRecord pRecord = std::move(*itRecord);
    m_vConnected.erase(itRecord);
    return pRecord;
}

void CInventoryMaster::AnnounceRemoval(tUnitRecord pRecord)
{
    // No status notice and no new sort: the others keep their places. The unit's parameter
    // object lives through these notices.
    m_InventCallbacks.NotifyAll(
        [this](IVlInventCallback* p) { p->InventoryChanged(m_nListed, m_aHandOut.data()); });
    if (m_fnSettingsEdited)
        m_fnSettingsEdited(true);
    pRecord.reset();
}

// Shifts both arrays left by one from nListed and clears the last used slot; an out-of-range index
// does nothing. Example: with 3 listed, dropping index 0 moves entries 1 and 2 to 0 and 1, clears
// slot 2 and leaves 2 listed.
void CInventoryMaster::DropListed(int nListed)
{
    if (nListed < 0 || static_cast<uint32_t>(nListed) >= m_nListed)
        return;
    for (uint32_t i = static_cast<uint32_t>(nListed); i + 1 < m_nListed; ++i) {
        m_aPublished[i] = m_aPublished[i + 1];
        m_aHandOut[i] = m_aHandOut[i + 1];
    }
    m_aPublished[m_nListed - 1] = INVENT_DESC();
    m_aHandOut[m_nListed - 1] = INVENT_DESC();
    --m_nListed;
}

// --- Serial ports ---------------------------------------------------------------------------

SUnitInfo* CInventoryMaster::PortUnitInfo(SSerialInfo* pPort) const
{
    return pPort && pPort->connection ? pPort->connection->GetUnitInfo() : nullptr;
}

// A port that already has a connection object returns VL_OK without a new attempt.
tVlResult CInventoryMaster::AddPortUnit(SPort& port)
{
    if (port.pConn)
        return VL_OK;
    SSerialInfo* pPort = &port.info;
    // A serial unit is made with bNetwork false and an empty device type.
    tUnitRecord pRecord = MakeUnitRecord(false, std::wstring());
    if (!pRecord)
        return VL_E_FAIL;
    SUnitInfo* pInfo = &pRecord->info;
    CUnitMaster* pUnit = pRecord->pUnit.get();
    // The connection is attached before Initialize. On failure it is closed, forgotten and
    // destroyed, and the record dies with pRecord at return.
    port.Attach(std::make_unique<CDataCom>(this, m_fnSettingsEdited));
    CDataCom* pConn = port.pConn.get();
    const tVlResult result = pConn->Initialize(pPort, pInfo);
    if (result != VL_OK) {
        pConn->Close();
        pConn->ForgetUnitInfo();
        port.DropConnection();
        return result;
    }
    // Unlike the network path, the serial connection itself is the unit's serial com.
    pInfo->pSerialCom = pConn;
    pInfo->pGuiParams = pUnit->m_pGuiParams;
    pInfo->pVlParams = pUnit->m_pVlParams;
    if (pInfo->pVlParams)
        pInfo->nCallbackHandle = pInfo->pVlParams->SetVlParCallback(pConn);
    // Serial units become connected at once, with no pending stage.
    m_vConnected.push_back(std::move(pRecord));
    NotifyInventoryChanged();
    if (m_fnSettingsEdited)
        m_fnSettingsEdited(true);
    // A listener may have removed the unit (and its record) meanwhile.
    if (PortUnitInfo(pPort) == pInfo && pInfo->pGuiParams)
        pInfo->pGuiParams->Synchronize(false);
    return VL_OK;
}

// Like RemoveDeviceUnit, it changes nothing when the connection or its connected record is
// missing.
tVlResult CInventoryMaster::RemovePortUnit(SPort& port)
{
    SSerialInfo* pPort = &port.info;
    CDataCom* pConn = port.pConn.get();
    if (!pConn)
        return VL_E_POINTER;
    // Look everything up before changing anything.
    SUnitInfo* pInfo = pConn->GetUnitInfo();
    auto itRecord = m_vConnected.end();
    if (!FindRecord(pInfo, &itRecord))
        return VL_E_POINTER;
    tUnitRecord pRecord = pInfo ? ReleaseRecord(itRecord) : nullptr;
    // A connected port is always listed; should it not be, the connection still goes.
    DropListed(FindListed(pPort->name));
    // The result of Close is returned, but the removal completes regardless of it.
    const tVlResult result = pConn->Close();
    pConn->ForgetUnitInfo();
    port.DropConnection();
    AnnounceRemoval(std::move(pRecord));
    return result;
}

// RemovePortUnit fails only before changing anything, so the connection is then closed and
// forgotten here. The holder and its connection die when pPort leaves scope.
void CInventoryMaster::DropPort(std::unique_ptr<SPort> pPort)
{
    if (pPort->pConn && RemovePortUnit(*pPort) != VL_OK && pPort->pConn) {
        // A removal that found no record: the connection still lets go of it.
        pPort->pConn->Close();
        pPort->pConn->ForgetUnitInfo();
    }
}

void CInventoryMaster::ScanSerialPorts(SCAN_MODE mode)
{
    std::vector<SSerialPortListing> vListing;
    // A failed listing counts as an empty one.
    if (!m_pPortSource || !m_pPortSource->List(&vListing))
        vListing.clear();
    // A new record starts available and without a connection.
    auto fromListing = [](const SSerialPortListing& l) {
        auto p = std::make_unique<SPort>();
        p->info.path = l.path;
        p->info.name = l.name;
        p->info.description = l.description;
        p->info.ttyName = l.ttyName;
        p->info.connection = nullptr;
        p->info.available = true;
        return p;
    };
    // Every old record is disconnected and replaced; the new list is not published.
    if (mode == SCAN_INITIAL) {
        std::vector<std::unique_ptr<SPort>> vOld = std::move(m_vPorts);
        m_vPorts.clear();
        for (std::unique_ptr<SPort>& pPort : vOld)
            DropPort(std::move(pPort));
        for (const SSerialPortListing& l : vListing)
            m_vPorts.push_back(fromListing(l));
        return;
    }
    auto isListed = [&](const SPort& port) {
        return std::any_of(vListing.begin(), vListing.end(),
                           [&](const SSerialPortListing& l) { return l.name == port.info.name; });
    };
    // Ports missing from the listing are dropped before the merge, so their units are removed
    // first.
    if (mode == SCAN_REMOVED) {
        std::vector<std::unique_ptr<SPort>> vKept;
        std::vector<std::unique_ptr<SPort>> vGone;
        for (std::unique_ptr<SPort>& pPort : m_vPorts)
            (isListed(*pPort) ? vKept : vGone).push_back(std::move(pPort));
        m_vPorts = std::move(vKept);
        for (std::unique_ptr<SPort>& pPort : vGone)
            DropPort(std::move(pPort));
    }
    // Builds the new list in listing order. Known names move their record, and so their
    // connection, out of m_vPorts with refreshed fields; unknown names get new records. Example:
    // old [A, B] and listing [B, C] give [B (old record), C (new)], while A stays behind and is
    // dropped below.
    std::vector<std::unique_ptr<SPort>> vNew;
    for (const SSerialPortListing& l : vListing) {
        auto it = std::find_if(m_vPorts.begin(), m_vPorts.end(),
                               [&](const std::unique_ptr<SPort>& p) { return p && p->info.name == l.name; });
        if (it == m_vPorts.end()) {
            vNew.push_back(fromListing(l));
            continue;
        }
        std::unique_ptr<SPort> pPort = std::move(*it);  // taken
        pPort->info.path = l.path;
        pPort->info.description = l.description;
        pPort->info.ttyName = l.ttyName;
        pPort->info.name = l.name;
        vNew.push_back(std::move(pPort));
    }
    // Records no longer listed are disconnected and freed like removed ports: their connection
    // must not keep a pointer to a freed record.
    std::vector<std::unique_ptr<SPort>> vGone;
    for (std::unique_ptr<SPort>& pPort : m_vPorts)
        if (pPort)
            vGone.push_back(std::move(pPort));
    // The new list is in place before the leftovers are dropped, so those records are no longer
    // reachable through m_vPorts while they are removed.
    m_vPorts = std::move(vNew);
    for (std::unique_ptr<SPort>& pPort : vGone)
        DropPort(std::move(pPort));
    // Both the added and removed modes end by publishing.
    NotifyInventoryChanged();
}

// The unit removal's result is ignored, so an unconnected device is still erased. The map is
// checked again by serial and address afterwards.
tVlResult CInventoryMaster::RemoveDevice(SDevInfo* pDevice)
{
    if (!pDevice)
        return VL_E_POINTER;
    RemoveUnit(nullptr, pDevice);
    auto it = m_mDevices.find(pDevice->serial);
    if (it == m_mDevices.end() || &it->second->info != pDevice)
        return VL_E_INVALIDARG;
    m_mDevices.erase(it);
    NotifyInventoryChanged();
    return VL_OK;
}

// --- The published list ---------------------------------------------------------------------

VL_STATUS CInventoryMaster::ConvertStatus(uint32_t linkState)
{
    if (linkState == 0)
        return VL_STATUS_NO_ANSWER;
    if (linkState == ULS_NOT_RESPONDING)
        return VL_STATUS_NO_UNIT;
    if (linkState & ULS_INVALID_UNIT)
        return VL_STATUS_INVALID;
    if (linkState & ULS_RESTARTING)
        return VL_STATUS_RESTARTING;
    if (linkState & ULS_NOT_RESPONDING)
        return VL_STATUS_NOT_RESPONDING;
    if (linkState & ULS_SER_INIT_ERROR_MASK)
        return VL_STATUS_INIT_ERROR;
    if (linkState == ULS_READY)
        return VL_STATUS_READY;
    if (linkState & ULS_RECOVERY)
        return VL_STATUS_RECOVERY;
    return VL_STATUS_INITIALIZING;
}

// Reads the unit ID on channel 0; without parameters, or when either lookup fails, it gives 100.
float CInventoryMaster::ListedUnitId(const INVENT_DESC& entry) const
{
    uint32_t index = 0;
    float value = 100.0f;
    if (!entry.params || entry.params->GetParamIndex(kPidUnitId, 0, &index) != PR_DONE)
        return 100.0f;
    if (entry.params->GetParam(index, &value, nullptr) != PR_DONE)
        return 100.0f;
    return value;
}

// Lists ports whose connection has a unit record, then connected devices in serial order, capped
// at VL_MAX_UNITS. A status change is reported only for units already listed, and before the new
// list is published.
void CInventoryMaster::NotifyInventoryChanged()
{
    std::vector<INVENT_DESC> vList;
    for (const std::unique_ptr<SPort>& pHeld : m_vPorts) {
        SSerialInfo* pPort = &pHeld->info;
        SUnitInfo* pInfo = PortUnitInfo(pPort);
        // An unavailable port is listed with VL_STATUS_PORT_UNAVAILABLE whatever its link state.
        if (!pInfo || vList.size() >= VL_MAX_UNITS)
            continue;
        vList.push_back({pPort->name,
                         pPort->available ? ConvertStatus(pInfo->nLinkState) : VL_STATUS_PORT_UNAVAILABLE,
                         pInfo->pVlParams});
    }
    for (auto& entry : m_mDevices) {
        SDevInfo* pDevice = &entry.second->info;
        SUnitInfo* pInfo = pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
        if (!pDevice->connected || !pInfo || vList.size() >= VL_MAX_UNITS)
            continue;
        vList.push_back({pDevice->serial, ConvertStatus(pInfo->nLinkState), pInfo->pVlParams});
    }

    for (const INVENT_DESC& d : vList) {
        const int i = FindListed(d.name);
        if (i >= 0 && m_aPublished[static_cast<size_t>(i)].status != d.status)
            m_InventCallbacks.NotifyAll([&](IVlInventCallback* p) { p->StatusChanged(d.name, d.status); });
    }

    // Stable insertion sort by unit ID; units without parameters count as 100.
    for (size_t i = 1; i < vList.size(); ++i) {
        INVENT_DESC entry = vList[i];
        const float id = ListedUnitId(entry);
        size_t j = 0;
        while (j < i && ListedUnitId(vList[j]) <= id)
            ++j;
        if (j < i) {
            vList.erase(vList.begin() + static_cast<std::ptrdiff_t>(i));
            vList.insert(vList.begin() + static_cast<std::ptrdiff_t>(j), entry);
        }
    }

    // Every slot is rewritten, so slots beyond the new count are cleared in both arrays.
    for (size_t i = 0; i < VL_MAX_UNITS; ++i) {
        m_aPublished[i] = i < vList.size() ? vList[i] : INVENT_DESC();
        m_aHandOut[i] = m_aPublished[i];
    }
    m_nListed = static_cast<uint32_t>(vList.size());
    m_InventCallbacks.NotifyAll(
        [this](IVlInventCallback* p) { p->InventoryChanged(m_nListed, m_aHandOut.data()); });
}

// A device takes precedence when both are given, but a given unavailable port still forces
// VL_STATUS_PORT_UNAVAILABLE. Only m_aPublished is updated; m_aHandOut catches up on the next
// GetInventory or publish.
tVlResult CInventoryMaster::OnUnitStatus(SSerialInfo* pPort, SDevInfo* pDevice)
{
    if (!pPort && !pDevice)
        return VL_E_POINTER;
    SUnitInfo* pInfo = nullptr;
    std::wstring name;
    if (pDevice) {
        pInfo = pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
        name = pDevice->serial;
    } else {
        pInfo = PortUnitInfo(pPort);
        name = pPort->name;
    }
    if (!pInfo)
        return VL_E_POINTER;
    const int i = FindListed(name);
    if (i < 0)
        return VL_E_FAIL;
    const VL_STATUS status =
        (pPort && !pPort->available) ? VL_STATUS_PORT_UNAVAILABLE : ConvertStatus(pInfo->nLinkState);
    m_aPublished[static_cast<size_t>(i)].status = status;
    m_InventCallbacks.NotifyAll([&](IVlInventCallback* p) { p->StatusChanged(name, status); });
    return VL_OK;
}

// A set with notify is copied to every connected unit that has the same parameter ID and channel,
// the originating one included, and is then reported as a plain value change.
tVlResult CInventoryMaster::OnUnitParam(SSerialInfo* pPort, SDevInfo* pDevice, uint32_t reason,
                                        uint32_t index, std::wstring* text, float value)
{
    SUnitInfo* pInfo = nullptr;
    if (pDevice)
        pInfo = pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
    else if (pPort)
        pInfo = PortUnitInfo(pPort);
    IVlParams* pParams = pInfo ? pInfo->pVlParams : nullptr;

    if (reason == PCR_SET_NOTIFY) {
        PARAM_DEF def;
        if (pParams && pParams->GetParamDef(index, &def) == PR_DONE) {
            // A change made with the notify flag goes to every unit that has the parameter.
            std::vector<SUnitInfo*> vUnits;
            // The record pointers are collected before any write runs.
            for (const tUnitRecord& pRecord : m_vConnected)
                vUnits.push_back(&pRecord->info);
            for (SUnitInfo* pOther : vUnits) {
                uint32_t nOther = 0;
                if (pOther->pVlParams &&
                    pOther->pVlParams->GetParamIndex(def.id, def.channel, &nOther) == PR_DONE)
                    WriteParam(pOther->pVlParams, nOther, value, text);
            }
        }
        reason = PCR_VALUE;
    }

    PARAM_DEF def;
    const bool bDef = pParams && pParams->GetParamDef(index, &def) == PR_DONE;
    // The device record keeps its own copy of the unit name and ID.
    if (pDevice && bDef) {
        if (def.id == kPidUnitName && text)
            pDevice->unitName = *text;
        else if (def.id == kPidUnitId)
            pDevice->unitId = static_cast<int32_t>(value);
    }
    m_ParamCallbacks.NotifyAll(
        [&](IVlInventParamCB* p) { p->InvParamChanged(pPort, pDevice, reason, index, value, text); });
    // A new unit ID or name republishes the list, since the sort order depends on the ID.
    if (reason == PCR_VALUE && pParams && pParams->GetParamDef(index, &def) == PR_DONE &&
        (def.id == kPidUnitId || def.id == kPidUnitName))
        NotifyInventoryChanged();
    return VL_OK;
}

// --- Discovery ------------------------------------------------------------------------------

uint16_t CInventoryMaster::GetReplyPort() const
{
    return m_pListener ? m_pListener->GetPort() : 0;
}

// An unparsable datagram is dropped without a trace.
void CInventoryMaster::OnDiscoveryDatagram(const std::vector<char>& vData, const std::string& sender)
{
    SDevInfo reply;
    if (!CDiscoveryReply::Parse(vData.data(), vData.size(), &reply))
        return;
    std::wstring tbName;
    // Without a Thunderbolt client nothing relays, and a reply from this host is a network unit.
    if (sender == "127.0.0.1" && m_fnThunderbolt) {
        m_fnThunderbolt(reply.serial, &tbName);
        reply.tbName = tbName;
    } else {
        reply.address = CConversions::String2WString(sender);
    }
    UpdateDevice(&reply);
}

// A new serial is added and published. A known one fills gaps in address and Thunderbolt name from
// either side, and is then refreshed or reconnected.
tVlResult CInventoryMaster::UpdateDevice(SDevInfo* pReply)
{
    if (!pReply)
        return VL_E_POINTER;
    pReply->unseen = false;
    const std::wstring serial = pReply->serial;
    auto it = m_mDevices.find(serial);
    if (it == m_mDevices.end()) {
        m_mDevices[serial] = MakeDevice(*pReply);
        NotifyInventoryChanged();
    } else {
        std::shared_ptr<SDevice> pHeld = it->second;  // kept alive across a removal below
        SDevInfo* pKnown = &pHeld->info;
        if (pReply->address.empty())
            pReply->address = pKnown->address;
        if (pKnown->address.empty())
            pKnown->address = pReply->address;
        if (pReply->tbName.empty())
            pReply->tbName = pKnown->tbName;
        if (pKnown->tbName.empty())
            pKnown->tbName = pReply->tbName;
        bool bReconnect = false;
        if (pReply->address == pKnown->address) {
            pKnown->unseen = false;
            // Reconnects when a connected unit that used a nonzero protocol now reports protocol
            // 0.
            bReconnect = pKnown->connected && pKnown->protocol != 0 && pReply->protocol == 0;
            std::wstring tbName;
            CSockCont* pConn = pKnown->connection;
            if (pKnown->connected && m_fnThunderbolt && m_fnThunderbolt(serial, &tbName) && pConn &&
                pConn->GetKind() != CSockCont::KIND_THUNDERBOLT && pConn->GetSocket())
                pConn->GetSocket()->Close();  // supervision reconnects it over Thunderbolt
            pKnown->protocol = pReply->protocol;
            pKnown->unitName = pReply->unitName;
            pKnown->unitId = pReply->unitId;
        } else {
            // With a different address only a connected device is rebuilt; an unconnected one
            // keeps its stored address, protocol, name and ID.
            bReconnect = pKnown->connected;
        }
        if (bReconnect) {
            // The device is removed entirely and made anew from the reply, then the connection is
            // tried again without a completion callback.
            RemoveDevice(pKnown);
            m_mDevices[serial] = MakeDevice(*pReply);
            NotifyInventoryChanged();
            AddUnit(nullptr, &m_mDevices[serial]->info);
        } else {
            NotifyInventoryChanged();
        }
    }
    // A saved device that is not connected gets an attempt; one already pending just returns VL_OK
    // from AddUnit.
    SDevInfo* pDevice = FindDevInfo(serial);
    if (pDevice && m_sSaved.count(serial) && !pDevice->connected)
        AddUnit(nullptr, pDevice);
    return VL_OK;
}

tVlResult CInventoryMaster::BeginDiscovery()
{
    for (auto& entry : m_mDevices)
        entry.second->info.unseen = true;
    return VL_OK;
}

bool CInventoryMaster::IsConnectedOrConnecting(const SDevInfo& device) const
{
    return device.connected || m_mPending.count(device.serial) != 0;
}

// Devices are collected first because RemoveDevice erases map entries; the shared pointers keep
// each record alive until its removal.
tVlResult CInventoryMaster::EndDiscovery()
{
    // A device whose attempt still runs counts as connected: a unit slow to accept is neither
    // dropped (ending its attempt) nor a reason to spend a repetition.
    std::vector<std::shared_ptr<SDevice>> vGone;
    for (auto& entry : m_mDevices) {
        SDevInfo* pDevice = &entry.second->info;
        if (!pDevice->unseen)
            continue;
        SUnitInfo* pInfo = pDevice->connection ? pDevice->connection->GetUnitInfo() : nullptr;
        // A connected unit that still answers stays even when it did not reply.
        if (!IsConnectedOrConnecting(*pDevice) || !pDevice->connection ||
            (pInfo && ConvertStatus(pInfo->nLinkState) == VL_STATUS_NOT_RESPONDING))
            vGone.push_back(entry.second);
    }
    for (auto& pDevice : vGone)
        RemoveDevice(&pDevice->info);

    // At most one extra round per sweep, started only for a saved device that is known but neither
    // connected nor connecting; saved serials missing from the map start none.
    if (m_nDiscoveryRetries < MAX_DISCOVERY_RETRIES) {
        for (const std::wstring& serial : m_sSaved) {
            SDevInfo* pDevice = FindDevInfo(serial);
            if (pDevice && !IsConnectedOrConnecting(*pDevice)) {
                ++m_nDiscoveryRetries;
                if (m_fnStartDiscovery)
                    m_fnStartDiscovery();
                break;
            }
        }
    }
    return VL_OK;
}
