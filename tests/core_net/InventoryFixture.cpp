/*
 * Builds a `CInventoryMaster` against local test peers: a TCP data server, a TCP recovery server
 * and a UDP query peer. The inventory's callbacks are counters, and its factory makes
 * `CFakeNetUnit` objects, recording each creation and deletion so `TearDown` can check they
 * balance. `AddDevice` feeds a synthetic reply through `UpdateDevice`, `Connect` waits for the
 * completion callback through the overridable `WaitFor`, and `UnitOf` returns the fake unit behind
 * a connection. `RunUntil` lets manual-clock fixtures wait by pumping their loop.
 */
#include "tests/core_net/InventoryFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/mainloop/CManualMainLoop.h"

#include "tests/support/WaitUntil.h"

void InventoryFixture::SetUp()
{
    m_pDataServer = std::make_unique<CTestTcpServer>("127.0.0.1", 64);
    m_pRecoveryServer = std::make_unique<CTestTcpServer>("127.0.0.1", 64);
    m_pQueryPeer = std::make_unique<CTestUdp>("0.0.0.0");
    m_Settings.nDataPort = m_pDataServer->Port();
    m_Settings.nRecoveryPort = m_pRecoveryServer->Port();
    m_Settings.nQueryPort = m_pQueryPeer->Port();
    // A reply port of 0 lets the inventory choose its own port, which tests read back with
    // `GetReplyPort`.
    m_Settings.nReplyPort = 0;
    Rebuild();
}

void InventoryFixture::Rebuild()
{
    // The old inventory is destroyed before the new one is built, so the two never exist at the
    // same time.
    m_pInventory.reset();
    m_pInventory = std::make_unique<CInventoryMaster>(
        [this] {
            ++m_nStartDiscovery;
            if (m_fnOnStartDiscovery)
                m_fnOnStartDiscovery();
        },
        [this](bool) { ++m_nSettingsEdited; }, m_Settings,
        [this](bool bNetwork, const std::wstring& devType) -> CUnitMaster* {
            // Every unit these tests create goes over the network, so the factory flags any other
            // request.
            EXPECT_TRUE(bNetwork);
            if (m_bFactoryFails)
                return nullptr;
            // Unit ids are taken from the queue in order, and once it is empty every unit gets id
            // 1.
            const int id = m_dNextUnitIds.empty() ? 1 : m_dNextUnitIds.front();
            if (!m_dNextUnitIds.empty())
                m_dNextUnitIds.pop_front();
            ++m_nMade;
            // The deletion callback counts the object and removes it from `m_vLive`, so the list
            // holds only objects that still exist.
            auto* p = new CFakeNetUnit(devType, id, [this](CFakeNetUnit* pGone) {
                ++m_nGone;
                m_vLive.erase(std::remove(m_vLive.begin(), m_vLive.end(), pGone), m_vLive.end());
            });
            m_vLive.push_back(p);
            return p;
        });
    m_pInventory->SetInventCallback(&m_Listener);
}

void InventoryFixture::TearDown()
{
    m_pInventory.reset();
    // Destroying the inventory must delete every unit object the factory made.
    EXPECT_EQ(m_nMade, m_nGone) << "every unit object is deleted";
}

SDevInfo* InventoryFixture::AddDevice(const std::wstring& serial, int32_t protocol, const std::wstring& type,
                                      const std::wstring& address)
{
    SDevInfo reply;
    reply.serial = serial;
    reply.protocol = protocol;
    reply.devType = type;
    reply.address = address;
    reply.unitName = L"Unit " + serial;
    // A failed update is reported, but the lookup still runs, so the caller gets null if no record
    // exists.
    EXPECT_EQ(m_pInventory->UpdateDevice(&reply), VL_OK);
    return m_pInventory->FindDevInfo(serial);
}

tVlResult InventoryFixture::Connect(SDevInfo* pDevice)
{
    // 0xFFFFFFFF is only a marker for no result yet. The shared pointer keeps the slot valid if
    // the callback runs after this function returns.
    auto pOutcome = std::make_shared<std::pair<bool, tVlResult>>(false, 0xFFFFFFFF);
    const tVlResult started = m_pInventory->AddUnit(nullptr, pDevice, [pOutcome](tVlResult r) {
        *pOutcome = {true, r};
    });
    if (started != VL_OK)
        return started;
    // If the callback has not run and no attempt is in progress, the device was already connected,
    // and `VL_OK` is returned without waiting.
    if (!pOutcome->first && !(pDevice->connection && pDevice->connection->IsConnecting()))
        return VL_OK;  // already connected
    EXPECT_TRUE(WaitFor([&] { return pOutcome->first; }));
    return pOutcome->second;
}

CFakeNetUnit* InventoryFixture::UnitOf(SDevInfo* pDevice)
{
    if (!pDevice || !pDevice->connection || !pDevice->connection->GetUnitInfo())
        return nullptr;
    // The cast holds because this fixture's factory only ever makes `CFakeNetUnit` objects.
    return static_cast<CFakeNetUnit*>(pDevice->connection->GetUnitInfo()->pUnit);
}

bool InventoryFixture::WaitFor(const std::function<bool()>& cond)
{
    return WaitUntil(cond);
}

bool RunUntil(CManualMainLoop& loop, const std::function<bool()>& cond)
{
    // The wait gives up after 10 seconds of wall time. Each pass runs the loop's pending work and
    // yields, so socket events handled by other threads can complete.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        loop.RunPending();
        std::this_thread::yield();
    }
    return true;
}
