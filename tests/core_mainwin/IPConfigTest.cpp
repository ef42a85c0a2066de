/*
 * Tests how the IP-configuration command is built and sent. BuildIPConfigMessage is first checked
 * as a pure function: exact output text, and refusal of bad serials and addresses without touching
 * the output. IPConfigWireTest then builds a window that sees only interface "vlt0" and sends to
 * the port held by a local UDP socket. A capture on "vlt1" reads what actually leaves the machine,
 * and a counter records calls to the fnThunderboltBroadcast hook.
 */
#include <gtest/gtest.h>

#include "app/core/TMainWindow.h"
#include "tests/core_mainwin/MainWinDoubles.h"
#include "tests/core_net/NetTestPeers.h"

namespace {

// --- The command's bytes ----------------------------------------------------------------------

TEST(IPConfigMessage, ExactBytes)
{
    std::string bytes;
    ASSERT_TRUE(TMainWindow::BuildIPConfigMessage(L"123456", true, L"192.168.0.10", L"255.255.255.0",
                                                  L"192.168.0.1", true, &bytes));
    // The layout is: serial in quotes, the first flag as 1 or 0, the three addresses in quotes,
    // then the last flag as 1 or 0, ending in a carriage return.
    EXPECT_EQ(bytes, "%eip,'123456',1,'192.168.0.10','255.255.255.0','192.168.0.1',1\r");
    ASSERT_TRUE(TMainWindow::BuildIPConfigMessage(L"AB-12", false, L"10.0.0.5", L"255.0.0.0", L"0.0.0.0",
                                                  false, &bytes));
    EXPECT_EQ(bytes, "%eip,'AB-12',0,'10.0.0.5','255.0.0.0','0.0.0.0',0\r");
}

// Empty addresses are accepted and sent as empty quoted fields.
TEST(IPConfigMessage, EmptyAddressesGiveAdjacentQuotes)
{
    std::string bytes;
    ASSERT_TRUE(TMainWindow::BuildIPConfigMessage(L"123456", true, L"", L"", L"", true, &bytes));
    EXPECT_EQ(bytes, "%eip,'123456',1,'','','',1\r");
}

struct HOSTILE_CASE {
    const char* name;
    std::wstring serial;
    std::wstring address;
    std::wstring mask;
    std::wstring gateway;
};

class HostileIPConfigTest : public ::testing::TestWithParam<HOSTILE_CASE> {};

TEST_P(HostileIPConfigTest, Refused_NoBytes)
{
    const HOSTILE_CASE& c = GetParam();
    // The sentinel text proves that a refused call leaves the output string unchanged.
    std::string bytes = "untouched";
    EXPECT_FALSE(
        TMainWindow::BuildIPConfigMessage(c.serial, false, c.address, c.mask, c.gateway, true, &bytes));
    EXPECT_EQ(bytes, "untouched");
}

const std::wstring good = L"192.168.0.10";

// Serials are refused if they contain a quote, comma, control character, NUL or space, after
// narrowing to 8 bits, or if they are empty or 17 characters long. A non-empty address must be
// four dot-separated decimal fields of at most three digits, each no greater than 255.
INSTANTIATE_TEST_SUITE_P(
    Arguments, HostileIPConfigTest,
    ::testing::Values(HOSTILE_CASE{"SerialQuote", L"12'34", good, good, good},
                      HOSTILE_CASE{"SerialComma", L"12,34", good, good, good},
                      HOSTILE_CASE{"SerialCarriageReturn", L"12\r&sclear", good, good, good},
                      // Low 8 bits of U+010D are a CR, of U+0127 a quote.
                      HOSTILE_CASE{"SerialNarrowsToCR", L"12\u010D", good, good, good},
                      HOSTILE_CASE{"SerialNarrowsToQuote", L"12\u0127", good, good, good},
                      HOSTILE_CASE{"SerialNul",
                                   std::wstring(L"12\0"
                                                L"34",
                                                5),
                                   good, good, good},
                      HOSTILE_CASE{"SerialSpace", L"12 34", good, good, good},
                      HOSTILE_CASE{"SerialEmpty", L"", good, good, good},
                      HOSTILE_CASE{"SerialTooLong", L"12345678901234567", good, good, good},
                      HOSTILE_CASE{"AddressInjected", L"123456", L"1.2.3.4','0.0.0.0", good, good},
                      HOSTILE_CASE{"AddressThreeFields", L"123456", L"1.2.3", good, good},
                      HOSTILE_CASE{"AddressFiveFields", L"123456", L"1.2.3.4.5", good, good},
                      HOSTILE_CASE{"AddressFieldAbove255", L"123456", L"256.1.1.1", good, good},
                      HOSTILE_CASE{"AddressFourDigits", L"123456", L"0001.1.1.1", good, good},
                      HOSTILE_CASE{"AddressEmptyField", L"123456", L"1..2.3", good, good},
                      HOSTILE_CASE{"AddressTrailingDot", L"123456", L"1.2.3.4.", good, good},
                      HOSTILE_CASE{"AddressName", L"123456", L"unit.local", good, good},
                      HOSTILE_CASE{"MaskWithCR", L"123456", good, L"255.255.255.0\r", good},
                      HOSTILE_CASE{"GatewayWide", L"123456", good, good, L"192.168.0.\u0131"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- On the wire ------------------------------------------------------------------------------

class IPConfigWireTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SMainWindowEnv env = MakeEnv();
        // Only "vlt0" is offered as an outgoing interface.
        env.net.fnInterfaces = CNetInterfaces::Only({"vlt0"});
        env.net.nQueryPort = m_PortHolder.Port();
        // Counts calls to the fnThunderboltBroadcast hook, so that tests can tell which sends go
        // through it.
        env.fnThunderboltBroadcast = [this] { ++m_nThunderbolt; };
        Make(std::move(env));
    }

    CTestUdp m_PortHolder{"127.0.0.1"};  // a port number nobody else uses
    int m_nThunderbolt = 0;
};

TEST_F(IPConfigWireTest, Broadcast_ExactTextLeavesByTheInterfaceNotToThunderbolt)
{
    CTestCapture capture("vlt1");
    ASSERT_TRUE(capture.IsOpen());
    EXPECT_EQ(m_pWindow->BroadcastIPConfig(L"123456", true, L"192.168.0.10", L"255.255.255.0", L"192.168.0.1",
                                           true),
              VL_OK);
    std::string data, source;
    ASSERT_TRUE(capture.Receive(m_PortHolder.Port(), &data, &source));
    EXPECT_EQ(data, "%eip,'123456',1,'192.168.0.10','255.255.255.0','192.168.0.1',1\r");
    // The source address shows that the datagram went out through the offered interface.
    EXPECT_EQ(source, "10.77.0.1");
    // An IP-configuration broadcast must not call the hook.
    EXPECT_EQ(m_nThunderbolt, 0);
}

TEST_F(IPConfigWireTest, HostileArguments_RefusedAndNothingSent)
{
    CTestCapture capture("vlt1");
    ASSERT_TRUE(capture.IsOpen());
    EXPECT_EQ(m_pWindow->BroadcastIPConfig(L"12'\r&sclear\r'", false, L"10.0.0.1", L"255.0.0.0",
                                           L"10.0.0.254", true),
              VL_E_INVALIDARG);
    EXPECT_EQ(m_pWindow->BroadcastIPConfig(L"123456", false, L"10.0.0.1','1.1.1.1", L"255.0.0.0",
                                           L"10.0.0.254", true),
              VL_E_INVALIDARG);
    // A good command behind them: the first datagram captured must be this one.
    EXPECT_EQ(m_pWindow->BroadcastIPConfig(L"MARK", false, L"", L"", L"", true), VL_OK);
    // A capture from any refused call would have arrived first, so this check shows that nothing
    // was sent for them.
    std::string data;
    ASSERT_TRUE(capture.Receive(m_PortHolder.Port(), &data, nullptr));
    EXPECT_EQ(data, "%eip,'MARK',0,'','','',1\r");
}

TEST_F(IPConfigWireTest, DiscoveryQuery_GoesToThunderboltAndTheInterface)
{
    CTestCapture capture("vlt1");
    ASSERT_TRUE(capture.IsOpen());
    m_pWindow->BroadcastDiscovery();
    std::string data;
    ASSERT_TRUE(capture.Receive(m_PortHolder.Port(), &data, nullptr));
    // Discovery uses its own query text and calls the hook exactly once, in addition to sending on
    // the interface.
    EXPECT_EQ(data, "?edev\r");
    EXPECT_EQ(m_nThunderbolt, 1);
    // The sweep is no longer pending once the broadcast call has returned.
    EXPECT_FALSE(m_pWindow->IsDiscoverySweepPending());
}

}  // namespace
