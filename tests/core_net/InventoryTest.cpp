#include <gtest/gtest.h>
#include <unistd.h>
#include <QCoreApplication>

#include <string>
#include <vector>

#include "tests/core_net/InventoryFixture.h"
#include "tests/support/RegistryContract.h"
#include "tests/support/RemoveOnListing.h"
#include "tests/support/WaitUntil.h"

namespace {

// --- Status conversion --------------------------------------------------------------------

struct STATUS_CASE {
    uint32_t linkState;
    VL_STATUS status;
};

// Each case checks which bit test wins when several bits are set. 0x10001000 and 0x10010000 give
// 9, like 0x10000000 alone, so that bit is tested first. 0x11000 and 0x1007 give 7, like 0x1000
// alone. 0x10000 gives 3 alone but 6 with any low bit set, as 0x10001 and 0x10300 show.
TEST(InventoryStatus, ConvertStatus_TestsInTheirOrder)
{
    const STATUS_CASE aCases[] = {
        {0x0, 2},    {0x10000, 3}, {0x10000000, 9}, {0x10001000, 9}, {0x10010000, 9},
        {0x1000, 7}, {0x11000, 7}, {0x1007, 7},     {0x10001, 6},    {0x10300, 6},
        {0x100, 5},  {0x200, 5},   {0x301, 5},      {0x7, 8},        {0x407, 10},
        {0x400, 10}, {0x401, 10},  {0x1, 4},        {0x3, 4},        {0xF, 4},
    };
    // The hex link state is streamed into the failure message, so a failing case names itself.
    for (const STATUS_CASE& c : aCases)
        EXPECT_EQ(CInventoryMaster::ConvertStatus(c.linkState), c.status)
            << std::hex << "link state 0x" << c.linkState;
}

// --- Registries ---------------------------------------------------------------------------

TEST_F(InventoryFixture, InventCallbacks_FollowTheRegistryContract)
{
    // Seventeen distinct listeners, so that every index the contract helper passes has an object
    // of its own.
    std::vector<CRecordingInventCallback> vListeners(17);
    m_pInventory->ReleaseInventCallback(1);  // the fixture's own listener
    // A release the registry takes answers VL_OK, any other VL_E_INVALIDARG.
    ExpectRegistryContract(
        {"inventory",
         [&](int k) { return m_pInventory->SetInventCallback(k < 0 ? nullptr : &vListeners[k]); },
         [&](int64_t h) {
             // A release the registry does not take must still answer with an error code and not
             // some other result; only VL_OK counts as taken.
             const tVlResult r = m_pInventory->ReleaseInventCallback(static_cast<int32_t>(h));
             EXPECT_TRUE(r == VL_OK || r == VL_E_INVALIDARG) << r;
             return r == VL_OK;
         }});

    CRecordingParamCallback param;
    // The parameter registry answers 1 for a listener and 0 for null; handle 1 then releases, and
    // a negative handle is refused.
    EXPECT_EQ(m_pInventory->SetInventParamCallback(&param), 1u);
    EXPECT_EQ(m_pInventory->SetInventParamCallback(nullptr), 0u);
    EXPECT_EQ(m_pInventory->ReleaseInventParamCallback(1), VL_OK);
    EXPECT_EQ(m_pInventory->ReleaseInventParamCallback(-1), VL_E_INVALIDARG);
}

// --- AddUnit ------------------------------------------------------------------------------

TEST_F(InventoryFixture, AddUnit_NothingGiven_NullPointer)
{
    EXPECT_EQ(m_pInventory->AddUnit(nullptr, nullptr), VL_E_POINTER);
}

TEST_F(InventoryFixture, AddUnit_UnknownDeviceType_RefusedAndNothingMade)
{
    // Type matching is exact: a prefix, lower case and an empty type are each refused, while the
    // fixture's default "KALO" is accepted.
    for (const wchar_t* type : {L"KAL", L"kalo", L"XYZ", L""}) {
        SDevInfo* pDevice = AddDevice(std::wstring(L"T-") + type, 2, type);
        ASSERT_NE(pDevice, nullptr);
        EXPECT_EQ(m_pInventory->AddUnit(nullptr, pDevice), VL_E_FAIL);
        EXPECT_EQ(pDevice->connection, nullptr);
    }
    // The type is refused before the factory runs, so no unit object was ever made.
    EXPECT_EQ(m_nMade, 0);
}

TEST_F(InventoryFixture, AddUnit_SeventeenthUnit_RefusedWithoutMakingAUnit)
{
    // Sixteen units connect; the seventeenth is refused before the factory is called, so m_nMade
    // stays at 16.
    for (int i = 0; i < 16; ++i) {
        SDevInfo* pDevice = AddDevice(L"S" + std::to_wstring(100 + i), 2);
        ASSERT_EQ(Connect(pDevice), VL_OK) << i;
    }
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 16u);
    EXPECT_EQ(m_pInventory->GetNumUnits(), 16u);
    SDevInfo* p17 = AddDevice(L"S999", 2);
    EXPECT_EQ(m_pInventory->AddUnit(nullptr, p17), VL_E_FAIL);
    EXPECT_EQ(m_nMade, 16);
    EXPECT_FALSE(p17->connected);
}

TEST_F(InventoryFixture, AddUnit_Connected_PublishedSynchronisedAndParamsRegistered)
{
    SDevInfo* pDevice = AddDevice(L"123456", 2);
    m_Listener.m_vEvents.clear();
    const int nEditedBefore = m_nSettingsEdited;
    ASSERT_EQ(Connect(pDevice), VL_OK);
    EXPECT_TRUE(pDevice->connected);
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    ASSERT_NE(pUnit, nullptr);
    // Connecting registers the inventory once as a listener on the unit's parameters, routes the
    // data callback to the device's connection and asks the unit to synchronise exactly once.
    EXPECT_EQ(pUnit->m_Params.m_Listeners.Count(), 1u);
    EXPECT_EQ(pUnit->m_DataCom.m_pCallback, static_cast<IDataCallback*>(pDevice->connection));
    EXPECT_EQ(pUnit->m_Params.m_vGuiCalls, std::vector<std::string>{"Synchronize(1)"});
    EXPECT_GT(m_nSettingsEdited, nEditedBefore);
    ASSERT_FALSE(m_Listener.m_vEvents.empty());
    // The last notification is the republished list with the new unit.
    EXPECT_EQ(m_Listener.m_vEvents.back(), "I 1 123456");

    uint32_t count = 0;
    INVENT_DESC* pList = nullptr;
    ASSERT_EQ(m_pInventory->GetInventory(&count, &pList), VL_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(pList[0].name, L"123456");
    EXPECT_EQ(pList[0].params, &pUnit->m_Params);
    // No link state has been reported yet, so the listed status is still NO_ANSWER.
    EXPECT_EQ(pList[0].status, VL_STATUS_NO_ANSWER);
    // A null count pointer is refused even when the list pointer is valid.
    EXPECT_EQ(m_pInventory->GetInventory(nullptr, &pList), VL_E_POINTER);

    // The installed send function writes to the unit's stream.
    const int peer = m_pDataServer->Accept();
    // The unit's stream connected to the data server; Accept returns -1 if it never came.
    ASSERT_GE(peer, 0);
    // The eight bytes sent through the unit's IP interface must come out unchanged at the server
    // end of its stream.
    EXPECT_EQ(pUnit->m_IpCom.TxMsg("?gdevid\r", 8), VL_OK);
    EXPECT_EQ(CTestTcpServer::ReadExactly(peer, 8), "?gdevid\r");
    close(peer);
}

TEST_F(InventoryFixture, AddUnit_FactoryFails_ErrorAndNothingConnected)
{
    SDevInfo* pDevice = AddDevice(L"1", 2);
    m_bFactoryFails = true;
    EXPECT_EQ(m_pInventory->AddUnit(nullptr, pDevice), VL_E_FAIL);
    EXPECT_FALSE(pDevice->connected);
}

TEST_F(InventoryFixture, AddUnit_RefusedConnection_ErrorAndUnitDeleted)
{
    m_pRecoveryServer.reset();  // nothing listens on the recovery port now
    CTestTcpServer keep("127.0.0.1");
    SDevInfo* pDevice = AddDevice(L"1", 0);
    // Protocol 0 connects to the recovery port, so the refused connect ends the attempt with this
    // exact failure code.
    EXPECT_EQ(Connect(pDevice), 0x8000006Fu);
    EXPECT_FALSE(pDevice->connected);
    // The unit object is deleted, but the device keeps its connection object with no unit info
    // attached.
    EXPECT_EQ(m_nGone, 1);
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 0u);
    ASSERT_NE(pDevice->connection, nullptr) << "the connection object stays for the next attempt";
    EXPECT_EQ(pDevice->connection->GetUnitInfo(), nullptr);
}

// --- The published list -------------------------------------------------------------------

TEST_F(InventoryFixture, List_SortedByUnitIdWithoutParamsLast_EqualIdsKeepMapOrder)
{
    // Map order A, B, C, D, E; unit IDs 5, none, 3, 3, 5.
    m_dNextUnitIds = {5, -1, 3, 3, 5};
    for (const wchar_t* serial : {L"A", L"B", L"C", L"D", L"E"})
        ASSERT_EQ(Connect(AddDevice(serial, 2)), VL_OK);
    uint32_t count = 0;
    INVENT_DESC* pList = nullptr;
    ASSERT_EQ(m_pInventory->GetInventory(&count, &pList), VL_OK);
    ASSERT_EQ(count, 5u);
    std::wstring order;
    for (uint32_t i = 0; i < count; ++i)
        order += pList[i].name;
    // The sort runs by unit ID with the ID-less unit last: C and D (ID 3, in map order), then A
    // and E (ID 5), then B, which gives "CDAEB".
    EXPECT_EQ(order, L"CDAEB");
}

TEST_F(InventoryFixture, LinkState_StatusChangedThenInventoryChangedOnRebuild)
{
    SDevInfo* pDevice = AddDevice(L"7", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    m_Listener.m_vEvents.clear();

    // A report: one StatusChanged, also when the status stays.
    EXPECT_EQ(pUnit->Report(0x7), VL_OK);
    EXPECT_EQ(pUnit->Report(0x7), VL_OK);
    EXPECT_EQ(m_Listener.m_vEvents, (std::vector<std::string>{"S 7 8", "S 7 8"}));
    VL_STATUS status = 0;
    EXPECT_EQ(m_pInventory->GetUnitStatus(L"7", &status), VL_OK);
    EXPECT_EQ(status, VL_STATUS_READY);
    // An unknown name is an invalid argument; a null output pointer is a pointer error.
    EXPECT_EQ(m_pInventory->GetUnitStatus(L"nope", &status), VL_E_INVALIDARG);
    EXPECT_EQ(m_pInventory->GetUnitStatus(L"7", nullptr), VL_E_POINTER);

    // A rebuild reports the changed status first, then the list.
    m_Listener.m_vEvents.clear();
    // 0x1000 converts to 7, so the next rebuild must raise a StatusChanged before the list.
    pDevice->connection->GetUnitInfo()->nLinkState = 0x1000;
    m_pInventory->NotifyInventoryChanged();
    EXPECT_EQ(m_Listener.m_vEvents, (std::vector<std::string>{"S 7 7", "I 1 7"}));
    m_Listener.m_vEvents.clear();
    // With no status change since the last rebuild, only the list is sent.
    m_pInventory->NotifyInventoryChanged();
    EXPECT_EQ(m_Listener.m_vEvents, (std::vector<std::string>{"I 1 7"}));
}

TEST_F(InventoryFixture, OnUnitStatus_NotYetListed_FailsAndCallsNobody)
{
    SDevInfo* pDevice = AddDevice(L"8", 2);
    m_Listener.m_vEvents.clear();
    // A device without a connection yet is a pointer error.
    EXPECT_EQ(m_pInventory->OnUnitStatus(nullptr, pDevice), VL_E_POINTER) << "no connection yet";
    EXPECT_EQ(m_pInventory->OnUnitStatus(nullptr, nullptr), VL_E_POINTER);
    // While the connection is made the unit has a record but is not listed.
    bool bDone = false;
    ASSERT_EQ(m_pInventory->AddUnit(nullptr, pDevice, [&](tVlResult) { bDone = true; }), VL_OK);
    // During the attempt the unit has a record but is not in the published list, so the call fails
    // and no listener hears anything.
    EXPECT_EQ(m_pInventory->OnUnitStatus(nullptr, pDevice), VL_E_FAIL);
    EXPECT_TRUE(m_Listener.m_vEvents.empty());
    // Waits for the pending attempt to end before teardown.
    EXPECT_TRUE(WaitUntil([&] { return bDone; }));
}

TEST_F(InventoryFixture, RemoveUnit_OthersHearShorterListWithoutStatusCalls)
{
    m_dNextUnitIds = {1, 2, 3};
    SDevInfo* pA = AddDevice(L"A", 2);
    SDevInfo* pB = AddDevice(L"B", 2);
    SDevInfo* pC = AddDevice(L"C", 2);
    for (SDevInfo* p : {pA, pB, pC})
        ASSERT_EQ(Connect(p), VL_OK);
    CFakeNetUnit* pUnitB = UnitOf(pB);
    // Before the removal, the inventory is registered once on B's parameters.
    ASSERT_EQ(pUnitB->m_Params.m_Listeners.Count(), 1u);
    const int nGoneBefore = m_nGone;
    m_Listener.m_vEvents.clear();

    EXPECT_EQ(m_pInventory->RemoveUnit(nullptr, pB), VL_OK);
    // The others hear only the shorter list, with no StatusChanged for the removed unit.
    EXPECT_EQ(m_Listener.m_vEvents, (std::vector<std::string>{"I 2 A C"}));
    EXPECT_EQ(m_nGone, nGoneBefore + 1);
    EXPECT_FALSE(pB->connected);
    EXPECT_TRUE(pB->unseen);
    EXPECT_EQ(pB->connection, nullptr);
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 2u);
    uint32_t count = 0;
    INVENT_DESC* pList = nullptr;
    m_pInventory->GetInventory(&count, &pList);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(pList[1].name, L"C");
    // The list array still has the slot B's removal freed, and that slot is cleared instead of
    // keeping a stale name or parameter pointer.
    EXPECT_EQ(pList[2].name, L"");
    EXPECT_EQ(pList[2].params, nullptr);

    // Not listed: nothing changes.
    m_Listener.m_vEvents.clear();
    // B now has no connection, so a second removal is a pointer error, just as a null device is,
    // and neither notifies anyone.
    EXPECT_EQ(m_pInventory->RemoveUnit(nullptr, pB), VL_E_POINTER);
    EXPECT_EQ(m_pInventory->RemoveUnit(nullptr, nullptr), VL_E_POINTER);
    EXPECT_TRUE(m_Listener.m_vEvents.empty());
}

TEST_F(InventoryFixture, RemoveUnit_NotListed_ChangesNothingAndLeaksNothing)
{
    SDevInfo* pDevice = AddDevice(L"N", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    // Take the unit off the published list behind the inventory's back: the record is still
    // connected, so the removal must refuse without dropping it.
    pDevice->connected = false;
    // The rebuild leaves out a device that is not connected; setting the flag back makes the
    // record connected again, but the unit is still not in the published list.
    m_pInventory->NotifyInventoryChanged();
    pDevice->connected = true;
    // RemoveUnit finds the unit missing from the list and refuses without freeing the connection
    // or its unit info.
    EXPECT_EQ(m_pInventory->RemoveUnit(nullptr, pDevice), VL_E_INVALIDARG);
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 1u);
    EXPECT_NE(pDevice->connection, nullptr);
    EXPECT_NE(pDevice->connection->GetUnitInfo(), nullptr);
    // The teardown still frees it (the fixture counts the unit objects).
}

TEST_F(InventoryFixture, RemoveUnit_WhileConnecting_EndsAttemptWithAbort)
{
    SDevInfo* pDevice = AddDevice(L"P", 2);
    tVlResult outcome = 0xFFFFFFFF;
    ASSERT_EQ(m_pInventory->AddUnit(nullptr, pDevice, [&](tVlResult r) { outcome = r; }), VL_OK);
    // The attempt is still running, so RemoveUnit sees it as connecting.
    ASSERT_TRUE(pDevice->connection->IsConnecting());
    // Removal during the attempt runs the completion at once with VL_E_ABORT and deletes the unit
    // object.
    EXPECT_EQ(m_pInventory->RemoveUnit(nullptr, pDevice), VL_OK);
    EXPECT_EQ(outcome, VL_E_ABORT);
    EXPECT_EQ(m_nGone, 1);
    // A completion that was already queued finds nothing to finish.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 0u);
    // The device can connect again after an aborted attempt.
    EXPECT_EQ(Connect(pDevice), VL_OK) << "a new attempt works";
}

// A listener that removes the unit as soon as it is listed: the end of the connection attempt
// must not touch the record the removal freed (the address sanitiser sees any read).
TEST_F(InventoryFixture, AddUnit_ListenerRemovesNewUnit_AttemptEndsWithoutTheFreedRecord)
{
    SDevInfo* pDevice = AddDevice(L"Q", 2);
    // The remover calls RemoveUnit from within the listener, while the attempt that listed the
    // unit is still ending.
    CRemoveOnListing remover(L"Q", [&] { return m_pInventory->RemoveUnit(nullptr, pDevice); });
    const uint32_t hRemover = m_pInventory->SetInventCallback(&remover);
    EXPECT_EQ(Connect(pDevice), VL_OK);
    m_pInventory->ReleaseInventCallback(static_cast<int32_t>(hRemover));
    EXPECT_EQ(remover.m_nRemoved, 1);
    EXPECT_EQ(remover.m_Result, VL_OK);
    EXPECT_FALSE(pDevice->connected);
    EXPECT_EQ(pDevice->connection, nullptr);
    EXPECT_EQ(m_pInventory->GetNumConnectedUnits(), 0u);
    // Every unit object that was made has been deleted.
    EXPECT_EQ(m_nGone, m_nMade) << "the unit object went with its record";
}

TEST_F(InventoryFixture, RemoveDevice_UnknownDevice_Refused)
{
    // A device built here and never added to the inventory is unknown to it.
    SDevInfo stray;
    stray.serial = L"stray";
    EXPECT_EQ(m_pInventory->RemoveDevice(&stray), VL_E_INVALIDARG);
    EXPECT_EQ(m_pInventory->RemoveDevice(nullptr), VL_E_POINTER);
    SDevInfo* pDevice = AddDevice(L"D", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    EXPECT_EQ(m_pInventory->RemoveDevice(pDevice), VL_OK);
    // RemoveDevice drops the record itself, not just the unit, so lookup fails and the unit count
    // falls to zero.
    EXPECT_EQ(m_pInventory->FindDevInfo(L"D"), nullptr);
    EXPECT_EQ(m_pInventory->GetNumUnits(), 0u);
}

// --- Parameter changes --------------------------------------------------------------------

TEST_F(InventoryFixture, UnitName_RenamesDeviceAndRepublishes)
{
    SDevInfo* pDevice = AddDevice(L"R", 2);
    ASSERT_EQ(Connect(pDevice), VL_OK);
    CFakeNetUnit* pUnit = UnitOf(pDevice);
    CRecordingParamCallback params;
    m_pInventory->SetInventParamCallback(&params);
    m_Listener.m_vEvents.clear();
    const int nEdited = m_nSettingsEdited;

    // A text report at the name index renames the device, tells the parameter listener once,
    // republishes the list and edits the settings.
    pUnit->m_Params.UnitReportsText(pUnit->m_nNameIndex, L"Control Room");
    EXPECT_EQ(pDevice->unitName, L"Control Room");
    ASSERT_EQ(params.m_vCalls.size(), 1u);
    EXPECT_EQ(params.m_vCalls[0].device, pDevice);
    EXPECT_EQ(m_Listener.m_vEvents, (std::vector<std::string>{"I 1 R"}));
    EXPECT_GT(m_nSettingsEdited, nEdited);

    // The unit ID arrives as a float, and the device keeps it as the integer 42.
    pUnit->m_Params.UnitReports(pUnit->m_nUnitIdIndex, 42.0f);
    EXPECT_EQ(pDevice->unitId, 42);
}

TEST_F(InventoryFixture, UnitIdChange_ResortsTheList)
{
    m_dNextUnitIds = {1, 2};
    SDevInfo* pA = AddDevice(L"A", 2);
    SDevInfo* pB = AddDevice(L"B", 2);
    ASSERT_EQ(Connect(pA), VL_OK);
    ASSERT_EQ(Connect(pB), VL_OK);
    m_Listener.m_vEvents.clear();
    CFakeNetUnit* pUnitA = UnitOf(pA);
    // A's new ID, 9, is now above B's 2, so the resorted list is B then A.
    pUnitA->m_Params.UnitReports(pUnitA->m_nUnitIdIndex, 9.0f);
    ASSERT_FALSE(m_Listener.m_vEvents.empty());
    EXPECT_EQ(m_Listener.m_vEvents.back(), "I 2 B A");
}

TEST_F(InventoryFixture, NotifySet_CopiedToEveryUnitWithTheParameterAsReasonZero)
{
    SDevInfo* pA = AddDevice(L"A", 2);
    SDevInfo* pB = AddDevice(L"B", 2);
    ASSERT_EQ(Connect(pA), VL_OK);
    ASSERT_EQ(Connect(pB), VL_OK);
    CFakeNetUnit* pUnitA = UnitOf(pA);
    CFakeNetUnit* pUnitB = UnitOf(pB);
    CRecordingParamCallback params;
    m_pInventory->SetInventParamCallback(&params);

    // A set-notify from A is copied to B at B's own unit-ID index with the same value, caller
    // handle 0 and notify off, so B does not pass it on again.
    pUnitA->m_Params.Inject(PCR_SET_NOTIFY, pUnitA->m_nUnitIdIndex, 12.0f);
    ASSERT_EQ(pUnitB->m_Params.m_vSetCalls.size(), 1u);
    EXPECT_EQ(pUnitB->m_Params.m_vSetCalls[0].index, pUnitB->m_nUnitIdIndex);
    EXPECT_EQ(pUnitB->m_Params.m_vSetCalls[0].value, 12.0f);
    EXPECT_EQ(pUnitB->m_Params.m_vSetCalls[0].callerHandle, 0u);
    EXPECT_FALSE(pUnitB->m_Params.m_vSetCalls[0].notify);
    EXPECT_EQ(pUnitA->m_Params.m_vSetCalls.size(), 1u) << "the source unit is set too";
    ASSERT_FALSE(params.m_vCalls.empty());
    // The parameter listener hears the change with the reason PCR_VALUE, not the set-notify
    // reason.
    EXPECT_EQ(params.m_vCalls[0].reason, PCR_VALUE);
}

}  // namespace
