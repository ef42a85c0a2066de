// The library entry: the version text, the record VlUnitMain builds for a network unit (which
// pointers are set, that they view one connection, the table behind them) and the same through
// the shared library as the application loads it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>

#include "shared/VlLibraries.h"
#include "shared/vocab/VlParamIds.h"
#include "unit/net/IpCom.h"
#include "unit/object/VlParams.h"
#include "unit/serial/ComCont.h"
#include "unit/serial/UnitCom.h"
#include "unit/table/KaloProtoTables.h"

namespace {

const uint32_t kKaloParams = KaloTables::NetEntryCount;

// What every network record must satisfy, however it was made.
void ExpectNetworkRecord(CUnitMaster& unit)
{
    EXPECT_EQ(unit.m_pComControl, nullptr);
    ASSERT_NE(unit.m_pIpCom, nullptr);
    ASSERT_NE(unit.m_pVlParams, nullptr);
    ASSERT_NE(unit.m_pGuiParams, nullptr);
    ASSERT_NE(unit.m_pDataCom, nullptr);

    EXPECT_EQ(unit.m_pVlParams->GetNumberParams(), kKaloParams);
    uint32_t index = 0;
    EXPECT_EQ(unit.m_pVlParams->GetParamIndex(kPidMicGain, 5, &index), PR_DONE);
    EXPECT_EQ(index, 134u);
    EXPECT_EQ(unit.m_pVlParams->GetParamIndex(kPidMicGain, 64, &index), PR_NOT_FOUND);
    EXPECT_EQ(index, kKaloParams);
    EXPECT_NE(unit.m_pVlParams->GetPpmCntl(), nullptr);
}

TEST(UnitEntry, VersionText)
{
    EXPECT_STREQ(VlUnitVersion(), "5.8.1.6");
}

TEST(UnitEntry, NetworkRecordViewsOneConnection)
{
    std::unique_ptr<CUnitMaster> unit(VlUnitMain(true, L"KALO"));
    ASSERT_NE(unit, nullptr);
    ExpectNetworkRecord(*unit);

    // The pointers are views of the transport's own objects.
    auto* pIpCom = dynamic_cast<CIpCom*>(unit->m_pIpCom);
    ASSERT_NE(pIpCom, nullptr);
    EXPECT_EQ(unit->m_pDataCom, static_cast<IDataCom*>(pIpCom));
    EXPECT_EQ(unit->m_pVlParams, static_cast<IVlParams*>(pIpCom->VlParams()));
    EXPECT_EQ(unit->m_pGuiParams, static_cast<IGuiParams*>(pIpCom->VlParams()));
    EXPECT_EQ(pIpCom->VlParams()->Link(), static_cast<IUnitLink*>(pIpCom));
}

TEST(UnitEntry, RecordsOfTwoUnitsShareNothing)
{
    std::unique_ptr<CUnitMaster> first(VlUnitMain(true, L"KALO"));
    std::unique_ptr<CUnitMaster> second(VlUnitMain(true, L"SABA"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->m_pIpCom, second->m_pIpCom);
    EXPECT_NE(first->m_pVlParams, second->m_pVlParams);

    // A block id and a stored value on one unit leave the other alone.
    uint32_t index = 0;
    ASSERT_EQ(first->m_pVlParams->GetParamIndex(kPidMicGain, 0, &index), PR_DONE);
    EXPECT_EQ(first->m_pVlParams->BlockParam(index, 9), PR_DONE);
    EXPECT_EQ(first->m_pVlParams->GetBlockID(static_cast<int32_t>(index)), 9u);
    EXPECT_EQ(second->m_pVlParams->GetBlockID(static_cast<int32_t>(index)), 0u);
}

TEST(UnitEntry, DeletingARecordInMidBurstIsClean)
{
    // Deleting with a registered listener, a send function and buffered bytes still pending
    // must neither call back into deleted objects nor leak (checked under AddressSanitizer).
    struct CListener : IVlParCallback {
        int calls = 0;
        tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override
        {
            ++calls;
            return VL_OK;
        }
    } listener;
    int sends = 0;
    {
        std::unique_ptr<CUnitMaster> unit(VlUnitMain(true, L"KALO"));
        ASSERT_NE(unit, nullptr);
        unit->m_pVlParams->SetVlParCallback(&listener);
        unit->m_pIpCom->SetSendCallback([&sends](const char*, int) {
            ++sends;
            return VL_OK;
        });
        unit->m_pIpCom->StartBuffering();
        unit->m_pIpCom->TxMsg("?gdevid\r", 8);
    }
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(sends, 0);
}

TEST(UnitEntry, SerialRecordViewsTheLink)
{
    std::unique_ptr<CUnitMaster> unit(VlUnitMain(false, L""));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->m_pIpCom, nullptr);
    ASSERT_NE(unit->m_pComControl, nullptr);
    auto* pLink = dynamic_cast<CUnitCom*>(unit->m_pDataCom);
    ASSERT_NE(pLink, nullptr);
    EXPECT_EQ(unit->m_pComControl, static_cast<IComControl*>(pLink->ComCont()));
    EXPECT_EQ(unit->m_pVlParams, static_cast<IVlParams*>(pLink->VlParams()));
    EXPECT_EQ(unit->m_pGuiParams, static_cast<IGuiParams*>(pLink->VlParams()));
    EXPECT_EQ(pLink->VlParams()->Link(), static_cast<IUnitLink*>(pLink));
    // No table until the unit has described itself.
    EXPECT_EQ(unit->m_pVlParams->GetNumberParams(), 0u);
    EXPECT_EQ(unit->m_pVlParams->GetPpmCntl(), nullptr);
}

// The application sees only the shared library's two exported functions.
class SharedLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept open for the process: a record's destructor lives in the library.
        m_pHandle = dlopen(VL_UNIT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_pHandle, nullptr) << dlerror();
    }
    void* m_pHandle = nullptr;
};

TEST_F(SharedLibrary, ExportsBothEntryPoints)
{
    using tVersion = const char* (*)();
    auto pVersion = reinterpret_cast<tVersion>(dlsym(m_pHandle, "VlUnitVersion"));
    ASSERT_NE(pVersion, nullptr);
    EXPECT_STREQ(pVersion(), "5.8.1.6");
    EXPECT_NE(dlsym(m_pHandle, "VlUnitMain"), nullptr);
}

TEST_F(SharedLibrary, NetworkRecordMadeAndDeletedAcrossTheBoundary)
{
    using tMain = CUnitMaster* (*)(bool, std::wstring);
    auto pMain = reinterpret_cast<tMain>(dlsym(m_pHandle, "VlUnitMain"));
    ASSERT_NE(pMain, nullptr);
    CUnitMaster* unit = pMain(true, L"KALO");
    ASSERT_NE(unit, nullptr);
    ExpectNetworkRecord(*unit);
    delete unit;

    // A serial record: port control, no transport; deleting it terminates the port first.
    unit = pMain(false, L"");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->m_pIpCom, nullptr);
    ASSERT_NE(unit->m_pComControl, nullptr);
    SComCont port{L"/dev/null/none", 1};
    EXPECT_EQ(unit->m_pComControl->OpenPort(&port, nullptr), VL_E_NOTREADY);
    delete unit;
}

}  // namespace
