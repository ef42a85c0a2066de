/*
 * Tests the plain-text units report: each device gets a header with its connection kind, status
 * and hardware-status lines, identity lines and, for a unit with parameters, a module table. The
 * fixture keeps an inventory fake and a map of connection records by serial number, and
 * Connections() turns that map into the callback the report functions take. MakeUnit fills a
 * parameter fake with fan, power-supply and module rows, so the tests can also call
 * GetHwStatusText, GetModuleList and GetModuleLine directly. Expected strings pin exact column
 * widths, the order of failures and the texts for unknown status values.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/core/GetUnitsReport.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"

namespace {

struct MODULE {
    // n is the channel index under which all five of the module's rows are stored; the table
    // prints a number for some indices, e.g. 7 as 1 and 14 as 8 below.
    uint32_t n;
    std::wstring sDesc, sType, sSerial, sSw;
    float fHw;  // the unit's labels: "", "OK", "Error", "Invalid"
};

// A unit's parameters with fans, power supplies and the given modules (others absent).
std::unique_ptr<CFakeVlParams> MakeUnit(std::vector<float> vFans, std::vector<float> vPsus,
                                        const std::vector<MODULE>& vModules)
{
    // Fan and supply rows use their position as channel, and a value of 1 marks a failure that the
    // report numbers from 1.
    auto p = std::make_unique<CFakeVlParams>();
    for (uint32_t c = 0; c < vFans.size(); ++c)
        p->AddUnitRow(kPidFanStatus, c, vFans[c]);
    for (uint32_t c = 0; c < vPsus.size(); ++c)
        p->AddUnitRow(kPidPsuStatus, c, vPsus[c]);
    for (const MODULE& m : vModules) {
        p->AddUnitRow(kPidModuleHwStatus, m.n, m.fHw);
        p->AddUnitText(kPidModuleDescription, m.n, m.sDesc);
        p->AddUnitText(kPidModuleType, m.n, m.sType);
        p->AddUnitText(kPidModuleSerialNumber, m.n, m.sSerial);
        p->AddUnitText(kPidModuleSwVersion, m.n, m.sSw);
    }
    return p;
}

class UnitsReportTest : public ::testing::Test {
protected:
    // Connection objects of the devices, by serial number.
    tReportConnectionFn Connections()
    {
        // The callback captures this, so it must not outlive the fixture; an unlisted serial
        // yields a default-constructed connection.
        return [this](SDevInfo* pDevice) {
            auto it = m_mConn.find(pDevice->serial);
            return it == m_mConn.end() ? SReportConnection() : it->second;
        };
    }
    SDevInfo* AddDevice(const std::wstring& sSerial, bool bConnected)
    {
        // Type, ID, name and address are the same for every device and appear verbatim in the
        // expected reports.
        SDevInfo* p = m_Invent.AddDevice(sSerial, L"KALO", 5, L"Studio A");
        p->address = L"10.77.0.2";
        p->connected = bConnected;
        return p;
    }

    CFakeVlInvent m_Invent;
    std::map<std::wstring, SReportConnection> m_mConn;
};

TEST_F(UnitsReportTest, UnconnectedDeviceShowsDashesAndNoModules)
{
    // Without a connection the status lines show dashes, yet the identity lines are still printed
    // and the report ends with a blank line.
    AddDevice(L"123456", false);
    EXPECT_EQ(GetUnitsReport(&m_Invent, Connections()),
              L"123456: not connected"
              L"\n  Status: -\n  HW Status: -\n  Name: Studio A\n  ID: 5\n  Type: KALO"
              L"\n  IP: 10.77.0.2\n  TB: \n\n");
}

TEST_F(UnitsReportTest, ReadyUnitWithFan2FailedAndModuleTable)
{
    AddDevice(L"123456", true);
    // Module 8 with label 0 is left out of the table; in the rows, the description takes 16
    // columns, a number 4 (blank for indices 0 and 16), the label 16, and type and serial 20 each.
    auto pParams = MakeUnit({0, 1, 0}, {0, 0},
                            {{0, L"Main board", L"KALO-MB", L"MB0001", L"2.0.9.0", 1},
                             {7, L"MADI card", L"MADI-2", L"C00042", L"1.2.0.0", 2},
                             {8, L"Absent", L"", L"", L"", 0},
                             {16, L"Dante", L"DNT", L"D77", L"4.1.0.0", 1}});
    m_Invent.AddUnit(L"123456", VL_STATUS_READY, pParams.get());
    // The second field selects the bracketed kind: 1 gives IP, 2 gives TB.
    m_mConn[L"123456"] = {true, 1, pParams.get()};
    EXPECT_EQ(GetUnitsReport(&m_Invent, Connections()),
              L"123456: connected (IP)"
              L"\n  Status: Unit ready\n  HW Status: Fan 2 Fail\n  Name: Studio A\n  ID: 5"
              L"\n  Type: KALO\n  IP: 10.77.0.2\n  TB: \n"
              L"\n  Modules:\n"
              L"    Main board          OK              KALO-MB             MB0001              2.0.9.0\n"
              L"    MADI card       1   Error           MADI-2              C00042              1.2.0.0\n"
              L"    Dante               OK              DNT                 D77                 4.1.0.0\n"
              L"\n");
}

TEST_F(UnitsReportTest, ReadyUnitWithoutFailuresIsOk)
{
    AddDevice(L"1", true);
    auto pParams = MakeUnit({0, 0, 0}, {0, 0}, {});
    m_Invent.AddUnit(L"1", VL_STATUS_READY, pParams.get());
    m_mConn[L"1"] = {true, 2, pParams.get()};
    const std::wstring s = GetDeviceSummary(m_Invent.GetDeviceByIndex(0), &m_Invent, Connections());
    // 18 is the length of "1: connected (TB)" plus its newline.
    EXPECT_EQ(s.substr(0, 18), L"1: connected (TB)\n");
    EXPECT_NE(s.find(L"\n  HW Status: OK\n"), std::wstring::npos);
}

TEST_F(UnitsReportTest, FailuresSortedFansBeforePowerSupplies)
{
    struct CASE {
        const char* name;
        std::vector<float> vFans, vPsus;
        std::wstring sExpected;
    };
    // Failures are listed fans first, then supplies, each in index order, joined by ", "; missing
    // fan rows are skipped and no failure gives an empty text.
    const CASE cases[] = {
        {"Fan3AndPsu1", {0, 0, 1}, {1, 0}, L"Fan 3 Fail, PSU 1 Fail"},
        {"AllFail", {1, 1, 1}, {1, 1}, L"Fan 1 Fail, Fan 2 Fail, Fan 3 Fail, PSU 1 Fail, PSU 2 Fail"},
        {"Psu2Only", {0, 0, 0}, {0, 1}, L"PSU 2 Fail"},
        {"NoFanParameters", {}, {1}, L"PSU 1 Fail"},
        {"None", {0, 0, 0}, {0, 0}, L""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        auto pParams = MakeUnit(c.vFans, c.vPsus, {});
        EXPECT_EQ(GetHwStatusText(pParams.get()), c.sExpected);
    }
}

TEST_F(UnitsReportTest, FailureTheUnitDoesNotOfferIsNotCounted)
{
    auto pParams = MakeUnit({1, 1, 0}, {0, 0}, {});
    // A failing fan marked not present or of no effect is not counted; one that is merely not
    // settable is.
    pParams->SetCaps(pParams->IndexOf(kPidFanStatus, 0), PR_NOT_PRESENT);
    pParams->SetCaps(pParams->IndexOf(kPidFanStatus, 1), PR_NO_EFFECT_PARAM);
    EXPECT_EQ(GetHwStatusText(pParams.get()), L"");
    pParams->SetCaps(pParams->IndexOf(kPidFanStatus, 1), PR_NOT_SETTABLE);  // offered, just read-only
    EXPECT_EQ(GetHwStatusText(pParams.get()), L"Fan 2 Fail");
}

TEST_F(UnitsReportTest, StatusTexts)
{
    // Values 4 to 10 have texts; any other falls back to a generic text showing the value as
    // signed, so 0xFFFFFFFF prints as -1.
    const std::pair<VL_STATUS, std::wstring> cases[] = {
        {4, L"Unit initializing"},   {5, L"Initialization error"},
        {6, L"Unit not responding"}, {7, L"Unit restarting"},
        {8, L"Unit ready"},          {9, L"Invalid unit/config."},
        {10, L"Recovery mode"},      {3, L"Unknown status : 3"},
        {0, L"Unknown status : 0"},  {0xFFFFFFFF, L"Unknown status : -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetStatusText(c.first), c.second) << c.first;
}

TEST_F(UnitsReportTest, ConnectionKindTexts)
{
    const std::pair<SReportConnection, std::wstring> cases[] = {
        {{true, 1, nullptr}, L"X: connected (IP)\n"},
        {{true, 2, nullptr}, L"X: connected (TB)\n"},
        {{true, 0, nullptr}, L"X: connected (?\?)\n"},
        {{false, 0, nullptr}, L"X: connected\n"},
    };
    for (const auto& c : cases) {
        m_mConn[L"X"] = c.first;
        // The device is not in the inventory, so its status lines show dashes although it is
        // connected.
        SDevInfo device;
        device.serial = L"X";
        device.connected = true;
        const std::wstring s = GetDeviceReport(&device, &m_Invent, Connections());
        EXPECT_EQ(s.substr(0, c.second.size()), c.second);
        // Without a unit record there is no module list.
        EXPECT_EQ(s.find(L"Modules"), std::wstring::npos);
        // A device the inventory does not list shows no status.
        EXPECT_NE(s.find(L"\n  Status: -\n  HW Status: -\n"), std::wstring::npos);
    }
}

TEST_F(UnitsReportTest, LongDescriptionPushesColumnsRight)
{
    auto pParams = MakeUnit({}, {}, {{14, L"ABCDEFGHIJKLMNOPQRST", L"T", L"S", L"V", 1}});
    // A description longer than its column is not cut; the following columns move right by the
    // overflow.
    EXPECT_EQ(GetModuleList(pParams.get()),
              L"    ABCDEFGHIJKLMNOPQRST8   OK              T                   S                   V\n");
}

TEST_F(UnitsReportTest, HardwareLabelOutsideTheEnumerationIsEmpty)
{
    auto pParams = MakeUnit({}, {}, {{15, L"Card", L"T", L"S", L"V", 1}});
    // 4.0 lies past the four labels, so the label column is blank while the row is still printed.
    pParams->Store(pParams->IndexOf(kPidModuleHwStatus, 15), 4.0f);  // beyond the labels
    EXPECT_EQ(GetModuleLine(pParams.get(), 15),
              L"    Card                                T                   S                   V\n");
}

TEST_F(UnitsReportTest, PadRightKeepsLongTexts)
{
    // PadRight fills with spaces up to the width and never shortens a longer text.
    EXPECT_EQ(PadRight(L"ab", 4), L"ab  ");
    EXPECT_EQ(PadRight(L"abcdef", 4), L"abcdef");
    EXPECT_EQ(PadRight(L"", 0), L"");
}

TEST_F(UnitsReportTest, NullInventoryGivesEmptyReport)
{
    // A null inventory or a null device gives an empty report.
    EXPECT_EQ(GetUnitsReport(nullptr, Connections()), L"");
    EXPECT_EQ(GetDeviceReport(nullptr, &m_Invent, Connections()), L"");
}

}  // namespace
