#pragma once
// What the profile editor reaches of the application core: the inventory and the profile
// manager with its import copy (IProfileImport, all its import dialog sees), and a device's unit
// record. CMonCntlCoreHost answers from the main-window object, asked again on every call so an
// editor that outlives it sees nothing instead of a stale one; tests give a stand-in.
#include <cstdint>
#include <functional>
#include <string>

#include "app/ui/monconf/import/IProfileImport.h"
#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlProfile.h"

class CInventoryMaster;
class CProfileManager;
class TMainWindow;

class IMonCntlHost : public IProfileImport {
public:
    // Null once the main-window object, its inventory or its profile manager is gone (the
    // profile manager: IProfileImport::GetProfMan).
    virtual IVlInvent* GetInvent() = 0;
    virtual IVlInventParam* GetInventParam() = 0;
    // The unit record of the device's connection: its parameters (may be null) and its link-state
    // word. False when the device has no connection or the connection no unit record.
    virtual bool GetDeviceUnit(SDevInfo* pDevice, IVlParams** ppParams, uint32_t* pLinkState) = 0;
    // The unit commands of the device's unit record, or null.
    virtual IGuiParams* GetDeviceGui(SDevInfo* pDevice) = 0;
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
    tVlResult LoadImportProfile(const std::string& path, SProfileLoadReport* pReport) override;
    const SProfileImport* GetImportCopy() override;

private:
    std::function<CInventoryMaster*()> m_fnInventory;
    std::function<CProfileManager*()> m_fnProfile;
};
