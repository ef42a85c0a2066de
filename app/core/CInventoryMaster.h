#pragma once
// The application's registry of units: the serial ports of the machine and the network units
// that answered discovery (the device map), the connections it makes and removes on demand (one
// unit object per unit plus a connection object), and the list of connected units with their
// status that the libraries and dialogs read. Main thread only; nothing is locked.
//
// Network connections are made asynchronously: AddUnit starts the attempt and its outcome
// arrives on the main thread later (see AddUnit). Serial units connect at once; the port list
// follows the system's ports through a port source (udev, or the tests' own). The connection
// objects and the discovery cycle report to it through IConnectionListener and
// IDiscoveryListener.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/link/IConnectionListener.h"
#include "app/core/net/CNetInterfaces.h"
#include "platform/serialports/ISerialPortSource.h"
#include "shared/CallbackRegistry.h"
#include "shared/VlInvent.h"
#include "shared/VlUnit.h"

#include "app/core/settings/SUnitInfo.h"

class CSockCont;
class UDPListenerSocket;

class CInventoryMaster : public IVlInvent,
                         public IVlInventParam,
                         public IConnectionListener,
                         public IDiscoveryListener {
public:
    // Makes the unit object of one connection (VlUnitMain by default; tests give stand-ins).
    typedef std::function<CUnitMaster*(bool bNetwork, const std::wstring& devType)> tUnitFactory;
    // The outcome of a connection attempt started by AddUnit, on the main thread.
    typedef std::function<void(tVlResult result)> tDoneFn;
    // The Thunderbolt client's display name of the interface that knows a serial number; false
    // when it knows none.
    typedef std::function<bool(const std::wstring& serial, std::wstring* pName)> tThunderboltLookup;

    // Lists the serial ports, opens the discovery-reply listener, registers for port changes.
    CInventoryMaster(std::function<void()> fnStartDiscovery, std::function<void(bool)> fnSettingsEdited,
                     const SNetSettings& settings = SNetSettings(), tUnitFactory fnUnitFactory = {});
    ~CInventoryMaster() override;
    CInventoryMaster(const CInventoryMaster&) = delete;
    CInventoryMaster& operator=(const CInventoryMaster&) = delete;

    // IVlInvent
    tVlResult GetUnitStatus(std::wstring name, VL_STATUS* status) override;
    uint32_t GetNumUnits() override { return m_nListed; }
    uint32_t GetNumDevices() override { return static_cast<uint32_t>(m_mDevices.size()); }
    SDevInfo* GetDeviceByIndex(uint32_t index) override;
    tVlResult GetInventory(uint32_t* count, INVENT_DESC** list) override;
    uint32_t SetInventCallback(IVlInventCallback* callback) override;
    tVlResult ReleaseInventCallback(int32_t handle) override;
    tVlResult SetMessageCallback(IVlMessages*, uint32_t) override { return VL_OK; }
    tVlResult ReleaseMessageCallback(uint32_t) override { return VL_OK; }
    // IVlInventParam
    uint32_t SetInventParamCallback(IVlInventParamCB* callback) override;
    tVlResult ReleaseInventParamCallback(int32_t handle) override;

    // How a port listing is merged into the port list.
    enum SCAN_MODE {
        SCAN_INITIAL,
        SCAN_ADDED,
        SCAN_REMOVED
    };
    // Initial: one record per listed port, unpublished. Added: the list follows the listing
    // (known names keep their records and connections); ports no longer listed are disconnected
    // and freed; the list is published. Removed: the same, after dropping the vanished ports.
    void ScanSerialPorts(SCAN_MODE mode);

    uint32_t GetNumSerialPorts() const { return static_cast<uint32_t>(m_vPorts.size()); }
    SSerialInfo* GetSerialInfo(uint32_t index) const;

    // Connects the unit on a port or a device (one of them null). For a device the result is
    // 0 when an attempt started (fnDone gets its outcome later: 0, or the connection's error,
    // for example 0x80000001 when the echo probe went unanswered) or when the device is already
    // connected or connecting (fnDone is not called then); otherwise the error now: 0x80004003
    // nothing given, 0x80004005 an unknown device type, 16 units connected or connecting, or no
    // unit object, 0x80000003 a port or device the inventory does not hold. A removal while
    // connecting ends the attempt with 0x80004004.
    tVlResult AddUnit(SSerialInfo* pPort, SDevInfo* pDevice, tDoneFn fnDone = {});
    // Removes the connection; 0x80000003 (and nothing changed) when the unit is not listed.
    tVlResult RemoveUnit(SSerialInfo* pPort, SDevInfo* pDevice);
    // Removes the connection and the device; 0x80000003 when the map does not hold it.
    tVlResult RemoveDevice(SDevInfo* pDevice);
    SDevInfo* FindDevInfo(const std::wstring& serial) override;

    void AddSavedDevice(const std::wstring& serial) { m_sSaved.insert(serial); }
    void RemoveSavedDevice(const std::wstring& serial) { m_sSaved.erase(serial); }
    std::set<std::wstring> GetSavedDevices() const { return m_sSaved; }

    uint32_t GetNumConnectedUnits() const { return static_cast<uint32_t>(m_vConnected.size()); }
    SUnitInfo* GetConnectedUnit(uint32_t index) const;

    // From the connection objects, after they stored a new link state or saw a parameter change.
    tVlResult OnUnitStatus(SSerialInfo* pPort, SDevInfo* pDevice) override;
    tVlResult OnUnitParam(SSerialInfo* pPort, SDevInfo* pDevice, uint32_t reason, uint32_t index,
                          std::wstring* text, float value) override;

    // Rebuilds, sorts by unit ID and publishes the list.
    void NotifyInventoryChanged();
    static VL_STATUS ConvertStatus(uint32_t linkState);

    // Discovery: every known device unseen before a broadcast; the sweep after it; one reply.
    tVlResult BeginDiscovery() override;
    tVlResult EndDiscovery() override;
    tVlResult UpdateDevice(SDevInfo* pReply);
    // One datagram from the reply listener (sender: dotted IPv4).
    void OnDiscoveryDatagram(const std::vector<char>& vData, const std::string& sender);
    // The reply listener's port, 0 when it could not be opened.
    uint16_t GetReplyPort() const;
    uint32_t GetDiscoveryRetries() const { return m_nDiscoveryRetries; }
    const SNetSettings& GetNetSettings() const { return m_Settings; }

    // Set by the Thunderbolt client: replies from 127.0.0.1 are then its relays.
    void SetThunderboltLookup(tThunderboltLookup fnLookup) { m_fnThunderbolt = std::move(fnLookup); }

private:
    // A unit record with the unit object it describes: the record's interface pointers are
    // views into the unit, which dies with the holder.
    struct SUnitRecord {
        std::unique_ptr<CUnitMaster> pUnit;
        SUnitInfo info;  // info.pUnit views pUnit
    };
    typedef std::unique_ptr<SUnitRecord> tUnitRecord;

    // A port or device record with the connection object it names (record.connection views
    // pConn). The connection keeps the record's address, so it is declared after it and dies
    // first; it must have let go of its unit record (ForgetUnitInfo) before it dies.
    template <class tRecord, class tConn>
    struct SConnectable {
        tRecord info;
        std::unique_ptr<tConn> pConn;

        void Attach(std::unique_ptr<tConn> p)
        {
            pConn = std::move(p);
            info.connection = pConn.get();
        }
        void DropConnection()
        {
            info.connection = nullptr;
            pConn.reset();
        }
    };
    typedef SConnectable<SSerialInfo, CDataCom> SPort;
    typedef SConnectable<SDevInfo, CSockCont> SDevice;

    struct SPendingAdd {
        tUnitRecord pRecord;  // until the attempt ends
        tDoneFn fnDone;
    };

    void FinishAdd(const std::wstring& serial, tVlResult result);
    // Connected, or its first connection attempt still runs.
    bool IsConnectedOrConnecting(const SDevInfo& device) const;
    std::shared_ptr<SDevice> MakeDevice(const SDevInfo& from);
    // The map's holder of a device record, or null when the map does not hold this record.
    SDevice* DeviceOf(const SDevInfo* pDevice) const;
    // The list's holder of a port record, or null.
    SPort* PortOf(const SSerialInfo* pPort) const;
    // A new unit and its record; null when 16 units are connected or connecting, or no unit
    // object could be made.
    tUnitRecord MakeUnitRecord(bool bNetwork, const std::wstring& devType);
    // The unit record of a serial port's connection, or null.
    SUnitInfo* PortUnitInfo(SSerialInfo* pPort) const;
    tVlResult AddPortUnit(SPort& port);
    tVlResult RemovePortUnit(SPort& port);
    tVlResult RemoveDeviceUnit(SDevice& device);
    // The connected record's place; false when a record is given but not connected.
    bool FindRecord(const SUnitInfo* pInfo, std::vector<tUnitRecord>::iterator* pIt);
    // Lets go of a connected record's parameter callback and takes it out of the array.
    tUnitRecord ReleaseRecord(std::vector<tUnitRecord>::iterator itRecord);
    // After a removal: the shorter list to the listeners, the edited mark; the record (which
    // may be null) dies after them.
    void AnnounceRemoval(tUnitRecord pRecord);
    // Takes the listed entry out of both lists (the caller notifies).
    void DropListed(int nListed);
    // Disconnects a port that leaves the list; it dies with its holder.
    void DropPort(std::unique_ptr<SPort> pPort);
    int FindListed(const std::wstring& name) const;
    float ListedUnitId(const INVENT_DESC& entry) const;

    std::function<void()> m_fnStartDiscovery;
    std::function<void(bool)> m_fnSettingsEdited;
    std::unique_ptr<UDPListenerSocket> m_pListener;
    std::unique_ptr<ISerialPortSource> m_pPortSource;
    // Members die in reverse order: the unit records (pending, then connected) before the
    // ports and devices whose connections they call back; the connections let go of the
    // records first (see the destructor).
    std::vector<std::unique_ptr<SPort>> m_vPorts;
    std::map<std::wstring, std::shared_ptr<SDevice>> m_mDevices;
    std::vector<tUnitRecord> m_vConnected;  // connection order, at most 16
    std::set<std::wstring> m_sSaved;
    CCallbackRegistry<IVlInventCallback> m_InventCallbacks;
    CCallbackRegistry<IVlInventParamCB> m_ParamCallbacks;
    std::array<INVENT_DESC, VL_MAX_UNITS> m_aPublished{};
    std::array<INVENT_DESC, VL_MAX_UNITS> m_aHandOut{};
    uint32_t m_nListed = 0;
    uint32_t m_nDiscoveryRetries = 0;

    SNetSettings m_Settings;
    tUnitFactory m_fnUnitFactory;
    tThunderboltLookup m_fnThunderbolt;
    std::map<std::wstring, SPendingAdd> m_mPending;  // by serial number
};
