#pragma once
// What the profile editor reaches of the application core: the inventory and the profile
// manager, and a device's unit record. CMonCntlCoreHost answers from the main-window object,
// asked again on every call so an editor that outlives it sees nothing instead of a stale one;
// tests give a stand-in.
#include <cstdint>
#include <functional>

#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"

class CInventoryMaster;
class CProfileManager;
class TMainWindow;

class IMonCntlHost {
public:
    // Null once the main-window object, its inventory or its profile manager is gone.
    virtual IVlInvent* GetInvent() = 0;
    virtual IVlInventParam* GetInventParam() = 0;
    virtual IVlProfMan* GetProfMan() = 0;
    // The unit record of the device's connection: its parameters (may be null) and its link-state
    // word. False when the device has no connection or the connection no unit record.
    virtual bool GetDeviceUnit(SDevInfo* pDevice, IVlParams** ppParams, uint32_t* pLinkState) = 0;
    virtual ~IMonCntlHost() = default;
};

class CMonCntlCoreHost : public IMonCntlHost {
public:
    // Each function answers null once its object is gone.
    CMonCntlCoreHost(std::function<CInventoryMaster*()> fnInventory,
                     std::function<CProfileManager*()> fnProfile);
    // Both through the main-window object that fnMainWindow returns (null once deleted).
    static CMonCntlCoreHost ForMainWindow(std::function<TMainWindow*()> fnMainWindow);

    IVlInvent* GetInvent() override;
    IVlInventParam* GetInventParam() override;
    IVlProfMan* GetProfMan() override;
    bool GetDeviceUnit(SDevInfo* pDevice, IVlParams** ppParams, uint32_t* pLinkState) override;

private:
    std::function<CInventoryMaster*()> m_fnInventory;
    std::function<CProfileManager*()> m_fnProfile;
};
