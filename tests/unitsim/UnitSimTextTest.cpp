// Transcripts of the text protocol: what the library sends at start-up and in its status
// poll, and what it must read back, in raw bytes over a real socket.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "shared/BoardParts.h"
#include "tests/peers/unitsim/CUnitSim.h"
#include "tests/peers/unitsim/UnitSimWire.h"
#include "tests/unitsim/UnitSimTestLink.h"

namespace {

class UnitText : public ::testing::Test {
protected:
    void StartUnit(const std::string& devType = "KALO")
    {
        SUnitSimConfig cfg;
        cfg.devType = devType;
        cfg.address = "10.77.0.2";
        cfg.udpPort = 0;
        cfg.tcpPort = 0;
        cfg.unitId = 5;
        m_Sim.AddUnit(cfg);
        ASSERT_EQ(m_Sim.Start(), VL_OK);
        ASSERT_TRUE(m_Client.Connect("10.77.0.2", m_Sim.GetTcpPort(0)));
    }
    std::string Ask(const std::string& request)
    {
        EXPECT_TRUE(m_Client.Send(request));
        auto reply = m_Client.Read();
        return reply ? *reply : std::string("<nothing>");
    }

    CUnitSim m_Sim;
    CTestTcp m_Client;
};

// The full resync of a KALO is one write of 39 requests; every one is answered, in order, in the
// layouts the library reads: card number, status, part number, serial number; and (name,
// version) pairs from which it takes "cpufw".
TEST_F(UnitText, KaloResyncIsAnsweredCardByCardInTheReadLayouts)
{
    StartUnit();
    std::string burst = "?gdevid\r";
    for (int k = 2; k <= 20; ++k)
        burst += "?ghwconf," + std::to_string(k) + "\r";
    for (int k = 2; k <= 20; ++k)
        burst += "?gswver," + std::to_string(k) + "\r";
    ASSERT_TRUE(m_Client.Send(burst));

    auto devid = m_Client.Read();
    ASSERT_TRUE(devid);
    EXPECT_EQ(*devid, ":gdevid,0,5,'Studio A'");

    const std::regex hwconf(R"(^:ghwconf,0,(\d+),([0-3]),'([^',]{0,16})','([^',]{0,13})'$)");
    std::vector<std::string> types(20);
    for (int k = 2; k <= 20; ++k) {
        auto reply = m_Client.Read();
        ASSERT_TRUE(reply) << "card " << k;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(*reply, m, hwconf)) << *reply;
        EXPECT_EQ(m[1].str(), std::to_string(k));
        const bool fitted = m[2].str() == "1";
        EXPECT_EQ(fitted, !m[3].str().empty()) << *reply;
        types[static_cast<std::size_t>(k - 2)] = m[3].str();
    }
    // Main board, front panel, an AD and a DA card, the Dante module; told by part number.
    EXPECT_EQ(BoardKindOfType(std::string_view(types[0])), BOARD_MAIN_KALO);
    EXPECT_EQ(BoardKindOfType(std::string_view(types[2])), BOARD_FRONT_PANEL);
    EXPECT_EQ(BoardKindOfType(std::string_view(types[7])), BOARD_AD_MIC);
    EXPECT_EQ(BoardKindOfType(std::string_view(types[8])), BOARD_DA);
    EXPECT_EQ(types[16].substr(0, 7), kDanteModulePart);
    EXPECT_TRUE(types[1].empty());

    for (int k = 2; k <= 20; ++k) {
        auto reply = m_Client.Read();
        ASSERT_TRUE(reply) << "card " << k;
        const std::vector<std::string> t = TestTokens(*reply);
        ASSERT_GE(t.size(), 3u) << *reply;
        EXPECT_EQ(t[0], "gswver");
        EXPECT_EQ(t[1], "0");
        EXPECT_EQ(t[2], std::to_string(k));
        EXPECT_EQ((t.size() - 3) % 2, 0u) << *reply;
        EXPECT_LE(t.size() - 3, 10u);
        if (k == 2) {
            ASSERT_GE(t.size(), 5u);
            EXPECT_EQ(t[3], "'cpufw'");
            EXPECT_EQ(t[4], "'2.3.1.5'");
        }
        if (k == 18) {
            ASSERT_GE(t.size(), 4u);
            EXPECT_EQ(t[3], "'swtessa'");
        }
    }
}

TEST_F(UnitText, PenResyncHasOneCardSlot)
{
    StartUnit("PEN");
    ASSERT_TRUE(m_Client.Send("?gdevid\r?ghwconf,2\r?gswver,2\r"));
    EXPECT_EQ(m_Client.Next(), ":gdevid,0,5,'Studio A'");
    auto hw = m_Client.Read();
    ASSERT_TRUE(hw);
    EXPECT_EQ(hw->substr(0, 23), std::string(":ghwconf,0,2,1,'") + BoardPart(BOARD_MAIN_PEN));
    EXPECT_EQ(m_Client.Next(), ":gswver,0,2,'cpufw','0.0.0.12'");
}

struct SAskCase {
    const char* label;
    const char* request;
    std::vector<std::string> replies;  // in order
};

class UnitAsk : public UnitText, public ::testing::WithParamInterface<SAskCase> {};

// Requests of the status poll and the unit commands, each with the exact answers.
TEST_P(UnitAsk, AnswersInTheWordsLayout)
{
    StartUnit();
    const SAskCase& c = GetParam();
    ASSERT_TRUE(m_Client.Send(c.request));
    for (const std::string& expected : c.replies) {
        auto reply = m_Client.Read();
        ASSERT_TRUE(reply) << "waiting for " << expected;
        EXPECT_EQ(*reply, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Poll, UnitAsk,
    ::testing::Values(
        SAskCase{"Alive", "?aliverequest\r", {":aliverequest,0"}},
        SAskCase{"AliveWithNumber", "?aliverequest,*7\r", {":aliverequest,0,*7"}},
        SAskCase{"DevInfo", "?gdevinfo\r", {":gdevinfo,0,'KALO',1,'123456'"}},
        SAskCase{"FeatureMeters", "?gdevfeature,1\r", {":gdevfeature,0,1,1"}},
        SAskCase{"FeatureGainSum", "?gdevfeature,2\r", {":gdevfeature,0,2,1"}},
        SAskCase{"Gain", "?ggain,0,3\r", {":ggain,0,0,3,0.00,0,0"}},
        SAskCase{"SampleRateCountsFromOne", "?ggenrate\r", {":ggenrate,0,2"}},
        SAskCase{"SyncPriority", "?gsyncprio,4\r", {":gsyncprio,0,4,0"}},
        SAskCase{"PsuStatus", "?gpsustatus,2\r", {":gpsustatus,0,2,0"}},
        SAskCase{"InputStatus", "?gmaininpstatus,3\r", {":gmaininpstatus,0,3,a"}},
        SAskCase{"Label", "?glabel,1,4\r", {":glabel,0,1,4,''"}},
        SAskCase{"SumCross", "?gsumcross,2\r", {":gsumcross,0,2,0,0,0.00,0,0"}},
        SAskCase{"CardBiquadIsFlat",
                 "?gcbiquad,1,5,8\r",
                 {":gcbiquad,0,1,5,8,'3f800000000000000000000000000080000000008000000000'"}},
        SAskCase{"CrossList", "?lcross,1,3\r", {":lcross,0,1,3,0,0,0"}},
        SAskCase{"DelayList", "?lcdelay,2,127,2\r", {":lcdelay,0,2,127,2,0,0"}},
        SAskCase{"LabelList", "?llabel,0,1,2\r", {":llabel,0,0,1,2,'',''"}},
        SAskCase{"GainListAsMessages",
                 "?lgain,1,1,2\r",
                 {":ggain,0,1,1,0.00,0,0", ":ggain,0,1,2,0.00,0,0", ":lgain,0,1,1,2"}},
        // A run over the end of card 1's filters goes on with card 2.
        SAskCase{"CardBiquadListCrossesCards",
                 "?lcbiquad,1,8,1024,2\r",
                 {":gcbiquad,0,1,1024,8,'3f800000000000000000000000000080000000008000000000'",
                  ":gcbiquad,0,2,1,8,'3f800000000000000000000000000080000000008000000000'",
                  ":lcbiquad,0,1,8,1024,2"}},
        SAskCase{"TriggerListAsMessages",
                 "?lrtprintrg,1,1,4,2\r",
                 {":grtprintrg,0,1,1,4,1,0,1", ":grtprintrg,0,1,2,1,1,0,1", ":lrtprintrg,0,1,1,4,2"}},
        SAskCase{"Identify", "&sidentify,1\r", {":sidentify,0,1"}},
        SAskCase{"Clear", "&sclear\r", {":sclear,0"}},
        SAskCase{"NetworkSettings",
                 "&sip,0,'10.0.0.5','255.255.255.0','10.0.0.1'\r?gip\r",
                 {":sip,0,0,'10.0.0.5','255.255.255.0','10.0.0.1'",
                  ":gip,0,0,'10.0.0.5','255.255.255.0','10.0.0.1','0050c201e240'"}},
        SAskCase{"FirmwareLines",
                 "&sprog,0\r&sprog,1,*3#S00600004844521B\r&sprog,2\r",
                 {":sprog,0,0", ":sprog,0,1,*3", ":sprog,0,2"}},
        SAskCase{"UnknownWordIsRefused", "?gnothing\r", {":gnothing,1"}},
        SAskCase{"MissingAddressIsRefused", "?ggain,0\r", {":ggain,1"}},
        SAskCase{"ListOfAWordWithALongerAddress", "?lrtpretrgmode,1,2\r", {":lrtpretrgmode,0,1,2,0,0"}},
        SAskCase{"ListFromZeroIsRefused", "?lcross,0,5\r", {":lcross,1"}},
        SAskCase{"HugeListIsRefused", "?lcross,1,5000\r", {":lcross,1"}},
        SAskCase{"UnknownStreamIsRefused", "&sppmchn,9,1,5\r", {":sppmchn,1"}},
        SAskCase{"ModuleWithoutCardIsRefused", "?ghwconf\r", {":ghwconf,1"}},
        SAskCase{"CardOneHasNoSlot", "?ghwconf,1\r", {":ghwconf,0,1"}},
        SAskCase{"LastSlotIsEmpty", "?ghwconf,23\r", {":ghwconf,0,23,0,'',''"}},
        SAskCase{"BeyondTheSlots", "?ghwconf,24\r?gswver,24\r", {":ghwconf,0,24", ":gswver,0,24"}},
        SAskCase{"NoiseBeforeTheStart", "xy\r\n?gdevid\r", {":gdevid,0,5,'Studio A'"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UnitText, OwnAddressIsReportedByGip)
{
    StartUnit();
    EXPECT_EQ(Ask("?gip\r"), ":gip,0,0,'10.77.0.2','255.255.255.0','','0050c201e240'");
}

// A status poll is one large write; every request of it is answered, in order.
TEST_F(UnitText, LargePollWriteIsAnsweredCompletelyInOrder)
{
    StartUnit();
    std::string burst;
    for (int side = 0; side < 2; ++side) {
        for (int k = 1; k <= 2048; ++k)
            burst += "?ggain," + std::to_string(side) + "," + std::to_string(k) + "\r";
    }
    for (int k = 1; k <= 4096; ++k)
        burst += "?gcross," + std::to_string(k) + "\r";
    burst += "?lgain,0,1,1024\r";
    ASSERT_GT(burst.size(), 100000u);
    ASSERT_TRUE(m_Client.Send(burst));
    for (int side = 0; side < 2; ++side) {
        for (int k = 1; k <= 2048; ++k) {
            auto reply = m_Client.Read();
            ASSERT_TRUE(reply) << side << " " << k;
            ASSERT_EQ(*reply, ":ggain,0," + std::to_string(side) + "," + std::to_string(k) + ",0.00,0,0");
        }
    }
    for (int k = 1; k <= 4096; ++k) {
        auto reply = m_Client.Read();
        ASSERT_TRUE(reply) << k;
        ASSERT_EQ(*reply, ":gcross,0," + std::to_string(k) + ",0");
    }
    for (int k = 1; k <= 1024; ++k)
        ASSERT_EQ(m_Client.Next(), ":ggain,0,0," + std::to_string(k) + ",0.00,0,0");
    EXPECT_EQ(m_Client.Next(), ":lgain,0,0,1,1024");
}

TEST_F(UnitText, MessageSplitOverWritesIsAnsweredOnceComplete)
{
    StartUnit();
    ASSERT_TRUE(m_Client.Send("?gde"));
    ASSERT_TRUE(m_Client.Send("vid"));
    ASSERT_TRUE(m_Client.Send("\r"));
    EXPECT_EQ(m_Client.Next(), ":gdevid,0,5,'Studio A'");
}

struct SSetCase {
    const char* label;
    const char* set;
    const char* report;  // what the other client hears
    const char* query;
    const char* answer;
};

class UnitSet : public UnitText, public ::testing::WithParamInterface<SSetCase> {};

// A '%' set gets no answer; the unit keeps it, tells its other clients, and reports it back on
// the next query.
TEST_P(UnitSet, IsStoredReportedToOthersAndReadBack)
{
    StartUnit();
    const SSetCase& c = GetParam();
    CTestTcp other;
    ASSERT_TRUE(other.Connect("10.77.0.2", m_Sim.GetTcpPort(0)));
    ASSERT_TRUE(m_Sim.WaitForConnectionCount(0, 2, kWaitMs));

    ASSERT_TRUE(m_Client.Send(c.set));
    auto report = other.Read();
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, c.report);
    // The setter's first message is the answer to its query, not an echo of its set.
    EXPECT_EQ(Ask(c.query), c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, UnitSet,
    ::testing::Values(
        SSetCase{"Gain", "%sgain,0,3,-6.50,1,0\r", "!sgain,0,0,3,-6.50,1,0", "?ggain,0,3\r",
                 ":ggain,0,0,3,-6.50,1,0"},
        SSetCase{"SampleRate", "%sgenrate,9\r", "!sgenrate,0,9", "?ggenrate\r", ":ggenrate,0,9"},
        SSetCase{"CrossPointKeepsItsAddress", "%scross,5,7,0,0\r", "!scross,0,5,7,0,0", "?gcross,5\r",
                 ":gcross,0,5,7"},
        SSetCase{"Label", "%slabel,1,4,'Left'\r", "!slabel,0,1,4,'Left'", "?glabel,1,4\r",
                 ":glabel,0,1,4,'Left'"},
        SSetCase{"CardEqBand", "%scbiquad,2,7,3,'3f80000000'\r", "!scbiquad,0,2,7,3,'3f80000000'",
                 "?gcbiquad,2,7,8\r", ":gcbiquad,0,2,7,3,'3f80000000'"},
        SSetCase{"UnitIdAndName", "%sdevid,9,'Booth'\r", "!sdevid,0,9,'Booth'", "?gdevid\r",
                 ":gdevid,0,9,'Booth'"},
        SSetCase{"NameKeepsSixteenCharacters", "%sdevid,9,'Front of House Left'\r",
                 "!sdevid,0,9,'Front of House L'", "?gdevid\r", ":gdevid,0,9,'Front of House L'"},
        SSetCase{"SetWithMessageNumber", "%ssyncprio,4,2,*12\r", "!ssyncprio,0,4,2", "?gsyncprio,4\r",
                 ":gsyncprio,0,4,2"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UnitText, SetShowsInTheListReplyAndTheDiscoveryReply)
{
    StartUnit();
    ASSERT_TRUE(m_Client.Send("%scross,2,9,0,0\r%sdevid,7,'Booth'\r"));
    EXPECT_EQ(Ask("?lcross,1,3\r"), ":lcross,0,1,3,0,9,0");
    EXPECT_EQ(m_Sim.GetDiscoveryReply(0), ":edev,0,1,7,'Booth','KALO',2,'123456'\r");
    EXPECT_EQ(m_Sim.GetValue(0, "gcross", "2"), "2,9,0,0");
}

}  // namespace

namespace {

// Every set word that has a query word keeps what it was given, so that the query returns it:
// values made up per field, the query asked with the set's leading address fields.
TEST_F(UnitText, EverySetIsReturnedByItsQueryWord)
{
    StartUnit();
    int checked = 0;
    for (const std::string& set : UnitSimWords()) {
        const std::string query = "g" + set.substr(1);
        // The meter-stream words address streams that must be made first (their own tests).
        if (set[0] != 's' || !UnitSimKnownWord(query) ||
            (set.find("ppm") != std::string::npos && set.find("fpppm") == std::string::npos))
            continue;
        SCOPED_TRACE(set);
        const SUnitSimLayout* setLayout = UnitSimLayout(set);
        const SUnitSimLayout* queryLayout = UnitSimLayout(query);
        std::vector<std::string> values;
        for (std::size_t i = 0; i < setLayout->fields.size(); ++i) {
            const char type = setLayout->fields[i].type;
            values.push_back(type == 'S'   ? "'v" + std::to_string(i) + "'"
                             : type == 'D' ? std::to_string(i + 1) + ".25"
                                           : std::to_string(i + 2));
        }
        std::string setMsg = "%" + set, queryMsg = "?" + query, answer = ":" + query + ",0";
        for (const std::string& v : values)
            setMsg += "," + v;
        for (std::size_t i = 0; i < queryLayout->keyCount; ++i)
            queryMsg += "," + values[i];
        // A set may carry fewer fields (no MAC address) or more (unused ones) than the answer.
        for (std::size_t i = 0; i < std::min(values.size(), queryLayout->fields.size()); ++i)
            answer += "," + values[i];
        ASSERT_TRUE(m_Client.Send(setMsg + "\r"));
        const std::string got = Ask(queryMsg + "\r");
        EXPECT_EQ(got.substr(0, answer.size()), answer);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// The performance words set frames per packet and latency at once, of the unit's own Dante
// interface (with the host text, or without on the SABA group) or of a Dante card.
TEST_F(UnitText, PerformanceSetsAreReturnedByBothQueries)
{
    StartUnit();
    ASSERT_TRUE(
        m_Client.Send("%sperformip,'localhost',8,2000\r%sdperformip,32,500\r"
                      "%scperformip,2,4,250\r"));
    EXPECT_EQ(Ask("?gframeip,'localhost'\r"), ":gframeip,0,'localhost',8");
    EXPECT_EQ(Ask("?glatencyip,'localhost'\r"), ":glatencyip,0,'localhost',2000");
    EXPECT_EQ(Ask("?gdframeip\r"), ":gdframeip,0,32");
    EXPECT_EQ(Ask("?gdlatencyip\r"), ":gdlatencyip,0,500");
    EXPECT_EQ(Ask("?gcframeip,2\r"), ":gcframeip,0,2,4");
    EXPECT_EQ(Ask("?gclatencyip,2\r"), ":gclatencyip,0,2,250");
    EXPECT_EQ(Ask("?gclatencyip,1\r"), ":gclatencyip,0,1,1000") << "another card keeps its own";
}

// The fast gain word changes what "ggain" reports before the full "sgain" follows: 0 dB,
// -6 dB phase-inverted, then muted (the gain word 0 keeps the level).
TEST_F(UnitText, FastGainWordIsReadBackAsGainPhaseAndMute)
{
    StartUnit();
    ASSERT_TRUE(m_Client.Send("%scmd,c,2,10020\r"));
    EXPECT_EQ(Ask("?ggain,0,3\r"), ":ggain,0,0,3,0.00,0,0");
    ASSERT_TRUE(m_Client.Send("%scmd,d,ff,eff9f\r"));
    EXPECT_EQ(Ask("?ggain,1,256\r"), ":ggain,0,1,256,-6.00,1,0");
    ASSERT_TRUE(m_Client.Send("%scmd,d,ff,0\r"));
    EXPECT_EQ(Ask("?ggain,1,256\r"), ":ggain,0,1,256,-6.00,1,1");
    EXPECT_EQ(Ask("?ggain,0,256\r"), ":ggain,0,0,256,0.00,0,0") << "the inputs are another side";
}

}  // namespace
