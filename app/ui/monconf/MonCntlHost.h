#pragma once
// What the profile editor reaches of the application core: the inventory and the profile
// manager, and a device's unit record. CMonCntlCoreHost answers from the main-window object,
// asked again on every call so an editor that outlives it sees nothing instead of a stale one;
// tests give a stand-in.
#include <cstdint>
#include <functional>
#include <string>

#include "app/profile/CProfileFile.h"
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
    // The unit commands of the device's unit record, or null.
    virtual IGuiParams* GetDeviceGui(SDevInfo* pDevice) = 0;
    // Reads another profile file into the profile manager's import copy: 0 on success.
    virtual tVlResult LoadImportProfile(const std::string& path) = 0;
    // The import copy; null without a profile manager.
    virtual const SProfileImport* GetImportCopy() = 0;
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
    IGuiParams* GetDeviceGui(SDevInfo* pDevice) override;
    tVlResult LoadImportProfile(const std::string& path) override;
    const SProfileImport* GetImportCopy() override;

private:
    std::function<CInventoryMaster*()> m_fnInventory;
    std::function<CProfileManager*()> m_fnProfile;
};
