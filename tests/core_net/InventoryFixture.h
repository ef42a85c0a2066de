#pragma once
// An inventory whose units are scripted stand-ins and whose network units connect to loopback
// servers of the test: one for the data port, one for the recovery port. Listeners record
// every inventory notification in order.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CInventoryMaster.h"
#include "app/core/net/CSockCont.h"
#include "app/core/settings/SUnitInfo.h"
#include "tests/core_net/CFakeNetUnit.h"
#include "tests/core_net/NetTestPeers.h"

class CRecordingInventCallback : public IVlInventCallback {
public:
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override
    {
        m_vEvents.push_back("S " + Narrow(name) + " " + std::to_string(status));
        return VL_OK;
    }
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override
    {
        std::string s = "I " + std::to_string(count);
        for (uint32_t i = 0; i < count; ++i)
            s += " " + Narrow(list[i].name);
        m_vEvents.push_back(s);
        return VL_OK;
    }
    static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
    std::vector<std::string> m_vEvents;
};

class CRecordingParamCallback : public IVlInventParamCB {
public:
    tVlResult InvParamChanged(SSerialInfo*, SDevInfo* device, uint32_t reason, uint32_t index, float value,
                              std::wstring*) override
    {
        m_vCalls.push_back({device, reason, index, value});
        return VL_OK;
    }
    struct CALL {
        SDevInfo* device;
        uint32_t reason;
        uint32_t index;
        float value;
    };
    std::vector<CALL> m_vCalls;
};

class CManualMainLoop;
// Runs the manual loop's posted blocks until cond holds (bounded, 10 s of real time).
bool RunUntil(CManualMainLoop& loop, const std::function<bool()>& cond);

class InventoryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A device as its discovery reply would make it.
    SDevInfo* AddDevice(const std::wstring& serial, int32_t protocol, const std::wstring& type = L"KALO",
                        const std::wstring& address = L"127.0.0.1");
    // AddUnit and wait for the outcome.
    tVlResult Connect(SDevInfo* pDevice);
    CFakeNetUnit* UnitOf(SDevInfo* pDevice);
    // Makes the inventory again with the fixture's settings.
    void Rebuild();
    // Runs the main loop until cond holds (bounded); a fixture with a manual loop drives that.
    virtual bool WaitFor(const std::function<bool()>& cond);

    SNetSettings m_Settings;
    std::unique_ptr<CTestTcpServer> m_pDataServer;
    std::unique_ptr<CTestTcpServer> m_pRecoveryServer;
    std::unique_ptr<CTestUdp> m_pQueryPeer;  // stands in at the units' query port
    std::deque<int> m_dNextUnitIds;          // unit ID of each unit the factory makes; 1 when empty
    std::vector<CFakeNetUnit*> m_vLive;
    int m_nMade = 0;
    int m_nGone = 0;
    int m_nStartDiscovery = 0;
    std::function<void()> m_fnOnStartDiscovery;  // runs at each start-discovery notification
    int m_nSettingsEdited = 0;
    bool m_bFactoryFails = false;
    std::unique_ptr<CInventoryMaster> m_pInventory;
    CRecordingInventCallback m_Listener;
};
