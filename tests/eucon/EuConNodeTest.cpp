// Meter numbers, the visible-meter list and batched meter writes through the node.
#include "eucon/core/EuConNode.h"
#include "eucon/core/ExUtils.h"
#include "tests/eucon/EuConTestKit.h"

namespace {

// A processor with n meters registered on the node, numbered by it.
class CMeterProc : public EuProcessor {
public:
    // Each meter is initialised with its index and handed to the node; AddMeter's results are kept
    // in meter order in m_vNumbers, which the first test expects to be 1, 2, 3 for three meters.
    // RegisterProcessor follows the loop, so every meter already has its number when the processor
    // is published.
    CMeterProc(CEuConNode* pNode, int n) : m_pNode(pNode), m_vMeters(n)
    {
        SetPersistenceID("Meters");
        for (int i = 0; i < n; ++i) {
            ExUtils::InitMeter(&m_vMeters[i], static_cast<uint32_t>(i), this);
            m_vNumbers.push_back(pNode->AddMeter(&m_vMeters[i]));
        }
        pNode->RegisterProcessor(this);
    }
    // Unregisters from the same node it registered with, which is why the node pointer is kept.
    ~CMeterProc() override { m_pNode->UnregisterProcessor(this); }

    CEuConNode* m_pNode;
    // Sized once in the initializer and never resized, so the element addresses handed to AddMeter
    // stay valid for the processor's lifetime.
    std::vector<EuControlMultiMeter> m_vMeters;
    std::vector<int> m_vNumbers;
};

class EuConNodeTest : public EuConRootTest {
protected:
    // Starts the root, registers a three-meter processor and clears the client log, so each test
    // sees only the calls it makes itself.
    void SetUp() override
    {
        EuConRootTest::SetUp();
        ASSERT_TRUE(Start());
        m_pProc = std::make_unique<CMeterProc>(Main()->Node(), 3);
        m_pClient->ClearLog();
    }
    void TearDown() override
    {
        // The processor goes first, so its UnregisterProcessor reaches the node before the base
        // teardown runs.
        m_pProc.reset();
        EuConRootTest::TearDown();
    }
    void Show(std::vector<int32_t> shown, std::vector<uint32_t> formats)
    {
        // The first argument is left empty, so nothing is hidden; Flush delivers the change before
        // the test goes on.
        m_pClient->Visibility({}, shown, formats);
        m_pClient->Flush();
    }
    // Builds one meter record and returns only what the node wrote for it. Every secondary level
    // is -128, which shows as p1=-128 in the log, and the flags are padded with zeros or cut to
    // the level count, so passing {} means no leg is flagged.
    std::string Send(uint32_t meter, std::vector<float> levels, std::vector<uint8_t> flags)
    {
        std::vector<float> second(levels.size(), -128.0f);
        flags.resize(levels.size());
        tMeterData d{meter, static_cast<int32_t>(levels.size()), levels.data(), second.data(), flags.data()};
        m_pClient->ClearLog();
        Main()->Node()->SendMeterData(&d, 1);
        return m_pClient->Log();
    }

    std::unique_ptr<CMeterProc> m_pProc;
};

TEST_F(EuConNodeTest, MeterNumbersRunFromOneAndAreTheMetersUserData)
{
    EXPECT_EQ(m_pProc->m_vNumbers, (std::vector<int>{1, 2, 3}));
    const std::string dump = m_pClient->Dump();
    // The third meter (id=2) carries its node number 3 as user data.
    EXPECT_NE(dump.find("meter id=2 a35=63 a54=1 user=3"), std::string::npos) << dump;
}

TEST_F(EuConNodeTest, NothingIsWrittenBeforeAMeterIsShown)
{
    // No meter is visible yet, so not even WriterOpen is logged.
    EXPECT_EQ(Send(1, {-10.0f}, {0}), "");
}

TEST_F(EuConNodeTest, AMeterShownTwiceKeepsOneEntryWithTheLastFormat)
{
    Show({1, 1}, {ExUtils::MeterFormat(1, false, false, false, false),
                  ExUtils::MeterFormat(2, false, false, false, false)});
    const auto v = Main()->Node()->VisibleMeters();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].m_nMeter, 1);
    // This is the word of the second, two-leg format, the same word the Focus line shows for a
    // two-leg meter in the next test.
    EXPECT_EQ(v[0].m_nFormat, 0x10000000u);
    EXPECT_EQ(v[0].m_pControl, &m_pProc->m_vMeters[0]);
}

TEST_F(EuConNodeTest, LegsAreCutToTheMetersFormatAndTheClipMarkFollowsTheFlags)
{
    Show({2}, {ExUtils::MeterFormat(2, false, false, false, false)});
    // Four levels into a two-leg meter: only legs 0 and 1 are written. Leg 1's flag of 1 gives
    // p3=1 and sets the meter's clip mark, Meter p1=1; a resend with no flags clears it back to 0.
    EXPECT_EQ(Send(2, {-1.0f, -2.0f, -3.0f, -4.0f}, {0, 1, 0, 0}),
              "WriterOpen 1\n"
              "Focus 2 handle=1002 format=0x10000000\n"
              "Leg 0 p0=-1\nLeg 0 p1=-128\nLeg 0 p3=0\n"
              "Leg 1 p0=-2\nLeg 1 p1=-128\nLeg 1 p3=1\n"
              "Meter p1=1\n"
              "WriterClose\n");
    EXPECT_EQ(LinesWith(Send(2, {-1.0f}, {0}), "Meter"), (std::vector<std::string>{"Meter p1=0"}));
}

TEST_F(EuConNodeTest, OnlyVisibleMetersWithLegsReceiveLevels)
{
    Show({1, 3}, {ExUtils::MeterFormat(8, false, false, false, false), 0});
    // Meter 3 kept the format word of no legs: focused, never written.
    const std::string log = Send(3, {-6.0f, -6.0f}, {1, 1});
    EXPECT_EQ(LinesWith(log, "Leg").size(), 0u);
    EXPECT_EQ(LinesWith(log, "Meter").size(), 0u);
    // Two legs into an eight-leg meter, a record for a hidden meter skipped.
    EXPECT_EQ(LinesWith(Send(1, {-6.0f, -7.0f}, {}), "p0="),
              (std::vector<std::string>{"Leg 0 p0=-6", "Leg 1 p0=-7"}));
    // Meter 2 was never shown, so its record is skipped.
    EXPECT_EQ(LinesWith(Send(2, {-6.0f}, {}), "Leg").size(), 0u);

    // Meter 1 is now in the hidden list, so its levels stop; shown again with one leg, a single
    // level yields three Leg lines (p0, p1, p3).
    m_pClient->Visibility({1}, {}, {});
    m_pClient->Flush();
    EXPECT_EQ(LinesWith(Send(1, {-6.0f}, {}), "Leg").size(), 0u);
    Show({1}, {ExUtils::MeterFormat(1, false, false, false, false)});
    EXPECT_EQ(LinesWith(Send(1, {-6.0f}, {}), "Leg").size(), 3u);
}

TEST(EuConMeterFormat, OptionsAndLegsGoToTheirBits)
{
    CManualMainLoop loop;
    CStandInClient client;
    // The manager must be initialised before the meter exists; the inner braces destroy the meter
    // before Destroy runs.
    ASSERT_EQ(EuConManager::Initialize(2, 32), EU_OK);
    {
        EuControlMultiMeter meter;
        EXPECT_EQ(ExUtils::SetMeterFormat(&meter, 2, false, true, false, false), 0x10000002u);
        EXPECT_EQ(ExUtils::MeterFormat(31, true, true, true, true), 0xF800200Bu);
    }
    EuConManager::Destroy();
}

}  // namespace

namespace {

TEST_F(EuConRootTest, AFaderBoundToAnUnregisteredTableKeepsItsValueAsMadeAndIsStillAdded)
{
    ASSERT_TRUE(Start());
    EuProcessor proc;
    proc.SetPersistenceID("Faders");
    EuControlFader named, missing;
    // One fader is bound to a table the node publishes and one to a name it never registered; both
    // are still added, as the dump checks below show.
    ExUtils::InitFader(&named, 1, &proc, true, "VlMixGainTable");
    ExUtils::InitFader(&missing, 2, &proc, true, "NoSuchTable");
    Main()->Node()->RegisterProcessor(&proc);
    const std::string dump = m_pClient->Dump();
    EXPECT_NE(dump.find("    fader id=1 a35=6\n"
                        "      primitive 0 table=\"VlMixGainTable\"\n"
                        "      primitive 7 type=0 steps=2 values=0,1 mode=2\n"),
              std::string::npos)
        << dump;
    // Primitive 0 untouched: the client lists no such primitive.
    EXPECT_NE(dump.find("    fader id=2 a35=6\n"
                        "      primitive 7 type=0 steps=2 values=0,1 mode=2\n"),
              std::string::npos)
        << dump;
    // Unregistered before proc leaves scope, so the node holds no pointer to it.
    Main()->Node()->UnregisterProcessor(&proc);
}

}  // namespace
