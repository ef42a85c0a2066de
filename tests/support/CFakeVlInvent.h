#pragma once
// A stand-in for the unit inventory (IVlInvent + IVlInventParam) that behaves as the real one
// towards its listeners: a rebuild sends StatusChanged for every listed unit whose status
// changed, then InventoryChanged with the list sorted by unit ID; a status report sends
// StatusChanged alone (the hand-out list keeps the old status until GetInventory or the next
// rebuild); a removal sends InventoryChanged alone. Tests change units and devices directly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/CallbackRegistry.h"
#include "shared/VlInvent.h"

class CFakeVlInvent : public IVlInvent, public IVlInventParam {
public:
    CFakeVlInvent() = default;
    ~CFakeVlInvent() override = default;
    CFakeVlInvent(const CFakeVlInvent&) = delete;
    CFakeVlInvent& operator=(const CFakeVlInvent&) = delete;

    // A unit joins the list (at most 16), then the list is rebuilt and published.
    void AddUnit(const std::wstring& name, VL_STATUS status, IVlParams* pParams);
    // Changes a unit's status and parameters without telling anyone; Publish() tells.
    void SetUnit(const std::wstring& name, VL_STATUS status, IVlParams* pParams);
    // Rebuild: StatusChanged for units already listed whose status changed, sort by unit ID
    // (kPidUnitId; 100 without it), then InventoryChanged.
    void Publish();
    // A link-state report: the status is stored and StatusChanged goes to every listener,
    // even when the status did not change.
    void ReportStatus(const std::wstring& name, VL_STATUS status);
    // The unit leaves the list: InventoryChanged only, no status call, no resort.
    void RemoveUnit(const std::wstring& name);
    // Forwards a parameter change of a unit to the parameter listeners.
    void ReportParam(SSerialInfo* port, SDevInfo* device, uint32_t reason, uint32_t index, float value,
                     std::wstring* text);

    // Devices of the device map (kept in the order added; the real map orders by serial).
    SDevInfo* AddDevice(const std::wstring& serial, const std::wstring& devType, int32_t unitId,
                        const std::wstring& unitName);
    void ClearDevices() { m_vDevices.clear(); }
    // A device whose connection carries the unit, listed under its key with the status. The
    // unit's own parameters need not know the key yet: a unit still initialising (status 4)
    // has not reported its serial number.
    SDevInfo* AddConnectedUnit(const std::wstring& serial, const std::wstring& devType, int32_t unitId,
                               VL_STATUS status, IVlParams* pParams);

    // IVlInvent
    tVlResult GetUnitStatus(std::wstring name, VL_STATUS* status) override;
    uint32_t GetNumUnits() override { return m_nListed; }
    uint32_t GetNumDevices() override { return static_cast<uint32_t>(m_vDevices.size()); }
    SDevInfo* GetDeviceByIndex(uint32_t index) override;
    tVlResult GetInventory(uint32_t* count, INVENT_DESC** list) override;
    uint32_t SetInventCallback(IVlInventCallback* callback) override { return m_Callbacks.Add(callback); }
    tVlResult ReleaseInventCallback(int32_t handle) override;
    tVlResult SetMessageCallback(IVlMessages*, uint32_t) override { return VL_OK; }
    tVlResult ReleaseMessageCallback(uint32_t) override { return VL_OK; }

    // IVlInventParam
    uint32_t SetInventParamCallback(IVlInventParamCB* callback) override
    {
        return m_ParamCallbacks.Add(callback);
    }
    tVlResult ReleaseInventParamCallback(int32_t handle) override;

    CCallbackRegistry<IVlInventCallback> m_Callbacks;
    CCallbackRegistry<IVlInventParamCB> m_ParamCallbacks;

private:
    struct UNIT {
        std::wstring name;
        VL_STATUS status = VL_STATUS_PORT_CLOSED;
        IVlParams* pParams = nullptr;
    };

    static float UnitIdOf(IVlParams* pParams);
    int FindListed(const std::wstring& name) const;
    void CopyToHandOut();

    std::vector<UNIT> m_vUnits;              // what the next rebuild lists, in added order
    INVENT_DESC m_aPublished[VL_MAX_UNITS];  // current list with up-to-date statuses
    INVENT_DESC m_aHandOut[VL_MAX_UNITS];    // the list given to clients
    uint32_t m_nListed = 0;
    std::vector<std::unique_ptr<SDevInfo>> m_vDevices;
};
