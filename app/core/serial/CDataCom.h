#pragma once
// The connection of one serial unit: opens the unit's port through its port control and relays
// the unit's link states and parameter changes to the inventory (through IConnectionListener).
// Made by the inventory for a port (one per connected port) and deleted by it. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "app/core/link/IConnectionListener.h"
#include "shared/IVlParams.h"
#include "shared/VlInvent.h"
#include "shared/VlUnit.h"

struct SUnitInfo;

class CDataCom : public IDataCallback, public IVlParCallback {
public:
    CDataCom(IConnectionListener* pInventory, const std::function<void(bool)>& fnSettingsEdited);
    virtual ~CDataCom();
    CDataCom(const CDataCom&) = delete;
    CDataCom& operator=(const CDataCom&) = delete;

    // Registers for the unit's link states and opens its port; 0x80004003 for missing records
    // or interfaces, else the port's error. The record's link state is 0 after a success.
    tVlResult Initialize(SSerialInfo* pPort, SUnitInfo* pInfo);
    // Closes the port and lets go of the link-state registration. Always 0.
    tVlResult Close();
    // Closes and opens the port again with its current path and available flag.
    tVlResult ReopenPort();
    // Closes the port and refreshes the available flag.
    tVlResult StopPort();

    SUnitInfo* GetUnitInfo() const { return m_pUnitInfo; }
    void ForgetUnitInfo() { m_pUnitInfo = nullptr; }
    SSerialInfo* GetPort() const { return m_pPort; }

    // IDataCallback
    tVlResult StateChanged(UNIT_LINK_STATE linkState) override;
    // IVlParCallback
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override;

private:
    IComControl* PortControl() const;

    SUnitInfo* m_pUnitInfo = nullptr;      // borrowed from the inventory
    std::unique_ptr<SComCont> m_pComCont;  // while the port is open
    std::function<void(bool)> m_fnSettingsEdited;
    SSerialInfo* m_pPort = nullptr;               // borrowed from the inventory
    IConnectionListener* m_pInventory = nullptr;  // borrowed
};
