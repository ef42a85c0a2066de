// The request engine: the configuration collection of a resync, the status poll and its
// completion, and the unit commands as they leave on the wire.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_caps/TestCapsUnit.h"

namespace {

// Builds one query per card number, first to last inclusive, each as "?word,k\r": Cards("ghwconf",
// 2, 3) gives "?ghwconf,2\r?ghwconf,3\r", and it gives an empty string when first exceeds last.
std::string Cards(const char* word, int first, int last)
{
    std::string s;
    for (int k = first; k <= last; ++k)
        s += std::string("?") + word + "," + std::to_string(k) + "\r";
    return s;
}

// KALO has 19 card numbers, 2..20. The whole sequence (gdevid, then every ghwconf, then every
// gswver) must leave inside one buffered burst, which the recording transport stores as a single
// write.
TEST(Resync, Kalo_AllCardsInOneWrite)
{
    SCapsRig rig(L"KALO");
    EXPECT_EQ(rig.unit->Resync(true), VL_OK);
    ASSERT_EQ(rig.ipCom.m_vWrites.size(), 1u);
    EXPECT_EQ(rig.ipCom.m_vWrites[0], "?gdevid\r" + Cards("ghwconf", 2, 20) + Cards("gswver", 2, 20));
    EXPECT_TRUE(rig.link.m_vStates.empty());  // the reset to "link up" is not reported
    EXPECT_EQ(rig.unit->LinkState(), 0x1u);
}

TEST(Resync, NewEngine_LinkUpAndFiltersAt48k)
{
    SCapsRig rig(L"KALO");
    EXPECT_EQ(rig.unit->LinkState(), 0x1u);
    EXPECT_TRUE(rig.link.m_vStates.empty());
    EXPECT_EQ(rig.unit->Req()->GetSampleRate(), 48000.0);
    // 38 flags match the 19 ghwconf plus 19 gswver replies a KALO resync waits for.
    EXPECT_EQ(rig.unit->Req()->CardFlags().size(), 38u);
}

TEST(Resync, CardSlotsByModel)
{
    struct ROW {
        const wchar_t* type;
        int slots;
    };
    // The card range is 2..slots+1: PEN asks only card 2, while SABA and ZENHUB ask cards 2..23.
    for (const ROW& row : {ROW{L"PEN", 1}, ROW{L"PENMOD", 1}, ROW{L"LYRAST", 19}, ROW{L"QUAS", 19},
                           ROW{L"SABA", 22}, ROW{L"ZENHUB", 22}}) {
        SCapsRig rig(row.type);
        rig.unit->Resync(true);
        ASSERT_EQ(rig.ipCom.m_vWrites.size(), 1u);
        EXPECT_EQ(rig.ipCom.m_vWrites[0],
                  "?gdevid\r" + Cards("ghwconf", 2, row.slots + 1) + Cards("gswver", 2, row.slots + 1));
    }
    // Spelled out in full so that a fault in Cards cannot hide behind the same fault in the
    // expectation.
    SCapsRig pen(L"PEN");
    pen.unit->Resync(true);
    EXPECT_EQ(pen.ipCom.m_vWrites[0], "?gdevid\r?ghwconf,2\r?gswver,2\r");
}

TEST(Resync, FailedFirstSend_StopsTheSequence)
{
    SCapsRig rig(L"KALO");
    rig.ipCom.m_nResult = VL_E_POINTER;
    // Resync returns the transport's error as its own result.
    EXPECT_EQ(rig.unit->Resync(true), VL_E_POINTER);
    EXPECT_TRUE(rig.ipCom.m_vWrites.empty());
}

// A complete PEN configuration: unit id 5 from gdevid, card 2 fitted (status 1) from ghwconf, and
// card 2's cpufw version from gswver.
const char kPenConfig[] =
    ":gdevid,0,5,'Desk'\r"
    ":ghwconf,0,2,1,'7100401','SN1'\r"
    ":gswver,0,2,'cpufw','0.0.0.12'\r";

TEST(Resync, PenReplies_ConfigurationCompleteThenPollComplete)
{
    SCapsRig rig(L"PEN");
    rig.unit->Resync(true);
    // Clears the resync burst so that later Takes show only what follows.
    rig.Take();
    rig.Feed(":gdevid,0,5,'Desk'\r:ghwconf,0,2,1,'7100401','SN1'\r");
    EXPECT_TRUE(rig.link.m_vStates.empty());
    // The configuration completes only on the last awaited reply, gswver. That reply reports link
    // state 0x3 and builds the capabilities.
    rig.Feed(":gswver,0,2,'cpufw','0.0.0.12'\r");
    ASSERT_EQ(rig.link.m_vStates, (std::vector<UNIT_LINK_STATE>{0x3}));
    EXPECT_EQ(rig.Get(kPidUnitId), 5.0f);
    // Reply card 2 lands in module slot 0, with the name and version joined as "name: version".
    EXPECT_EQ(rig.unit->Text(rig.Index(kPidModuleSwVersion, 0)), L"cpufw: 0.0.0.12");
    EXPECT_TRUE(rig.Present(kPidLedIntensity));  // capabilities were built
    EXPECT_EQ(rig.unit->FirmwareVersion(), 12u);

    // The poll awaits values; each received value clears its flag, the last completes.
    CKALOReq& req = *rig.unit->Req();
    ASSERT_TRUE(req.StatusPollRunning());
    // Collects the awaited flags by scanning every entry index, so Remaining must equal the number
    // of set flags.
    std::vector<uint32_t> awaited;
    for (uint32_t i = 0; i < rig.unit->GetNumberParams(); ++i)
        if (req.Awaited().IsSet(i))
            awaited.push_back(i);
    ASSERT_FALSE(awaited.empty());
    EXPECT_EQ(req.Awaited().Remaining(), awaited.size());
    rig.Take();
    for (size_t n = 0; n < awaited.size(); ++n) {
        // Before the last awaited value arrives, only the 0x3 report may exist.
        EXPECT_EQ(rig.link.m_vStates.size(), 1u) << "completed early at " << n;
        const uint32_t i = awaited[n];
        rig.unit->UpdParameter(rig.unit->EntryId(i), rig.unit->EntryChannel(i), 1.0f, "x", false);
    }
    // The final value reports 0x7 and ends the poll. The engine then sends "&salivetime,20\r" on
    // its own.
    EXPECT_EQ(rig.link.m_vStates, (std::vector<UNIT_LINK_STATE>{0x3, 0x7}));
    EXPECT_FALSE(req.StatusPollRunning());
    EXPECT_EQ(rig.Take(), "&salivetime,20\r");
}

TEST(StatusPoll, CompletionCountsEachAwaitedEntryOnce)
{
    SCapsRig rig(L"PEN");
    rig.unit->Resync(true);
    rig.Feed(kPenConfig);
    CKALOReq& req = *rig.unit->Req();
    ASSERT_TRUE(req.StatusPollRunning());
    uint32_t scanned = 0;
    uint32_t first = 0;
    uint32_t notAwaited = UINT32_MAX;
    for (uint32_t i = 0; i < rig.unit->GetNumberParams(); ++i) {
        if (req.Awaited().IsSet(i)) {
            // The post-increment tests the old count, so first takes the index of the first
            // awaited entry while scanned counts all of them.
            if (scanned++ == 0)
                first = i;
        } else if (rig.unit->IsPresent(i) && notAwaited == UINT32_MAX) {
            // The first present entry that is not awaited; a value for it must not change the
            // count.
            notAwaited = i;
        }
    }
    EXPECT_EQ(req.Awaited().Remaining(), scanned);
    const uint32_t before = req.Awaited().Remaining();
    rig.unit->UpdParameter(rig.unit->EntryId(first), rig.unit->EntryChannel(first), 3.0f, "y", false);
    rig.unit->UpdParameter(rig.unit->EntryId(first), rig.unit->EntryChannel(first), 4.0f, "z", false);
    // A second value for the same entry finds its flag already clear, so the count drops only
    // once.
    EXPECT_EQ(req.Awaited().Remaining(), before - 1);
    ASSERT_NE(notAwaited, UINT32_MAX);
    rig.unit->UpdParameter(rig.unit->EntryId(notAwaited), rig.unit->EntryChannel(notAwaited), 2.0f, "w",
                           false);
    EXPECT_EQ(req.Awaited().Remaining(), before - 1);
    EXPECT_EQ(rig.link.m_vStates, (std::vector<UNIT_LINK_STATE>{0x3}));
}

TEST(Resync, ShortResync_NeverCompletesTheConfiguration)
{
    SCapsRig rig(L"PEN");
    EXPECT_EQ(rig.unit->Resync(false), VL_OK);
    // A short resync asks "?gip" in place of "?gdevid", then the same card queries.
    EXPECT_EQ(rig.Take(), "?gip\r?ghwconf,2\r?gswver,2\r");
    rig.Feed(kPenConfig);
    // Replies after a short resync neither report the configuration complete nor start the status
    // poll.
    EXPECT_TRUE(rig.link.m_vStates.empty());
    EXPECT_FALSE(rig.unit->Req()->StatusPollRunning());
}

TEST(Resync, KaloReplies_ThirtyEightRepliesComplete)
{
    SCapsRig rig(L"KALO");
    rig.unit->Resync(true);
    std::string replies = ":gdevid,0,1,'Rack'\r";
    for (int k = 2; k <= 20; ++k) {
        // Only card 2 is fitted, as the main board with a cpufw version; cards 3..20 reply empty.
        const bool main = k == 2;
        replies += ":ghwconf,0," + std::to_string(k) + "," + (main ? "1,'7100101'" : "0,''") + ",'SN'\r";
        replies += ":gswver,0," + std::to_string(k) + (main ? ",'cpufw','2.4.4.3'" : "") + "\r";
    }
    // A reply for a card beyond the model's slots is not counted.
    rig.Feed(":ghwconf,0,21,1,'7400101','SN'\r");
    // Cuts before the last ":gswver" (card 20), leaving 37 counted replies; the 38th must be the
    // one that reports 0x3.
    const std::string most = replies.substr(0, replies.rfind(":gswver"));
    rig.Feed(most);
    EXPECT_TRUE(rig.link.m_vStates.empty());
    rig.Feed(replies.substr(most.size()));
    ASSERT_FALSE(rig.link.m_vStates.empty());
    EXPECT_EQ(rig.link.m_vStates[0], 0x3u);
    EXPECT_TRUE(rig.Present(kPidAdPresent, 0));
}

TEST(StatusPoll, ListRunsStayInsideTheirCardBlock)
{
    // VPR cards in adjacent slots: their delay and sum lists lie back to back in the table.
    SCapsRig rig(L"KALO");
    // Builds capabilities straight from module slots, without a resync: three VPR cards in card
    // slots 4..6, which are module slots 10..12.
    rig.MainBoard(BOARD_MAIN_KALO, L"2.4.4.3");
    for (uint32_t card : {4u, 5u, 6u})
        rig.Card(card, BOARD_VPR);
    rig.unit->UpdateCaps();
    rig.Take();
    EXPECT_EQ(rig.unit->Req()->GetStatAll(), VL_OK);
    const std::string sent = rig.Take();

    uint32_t delays = 0;
    uint32_t sums = 0;
    size_t pos = 0;
    // Walks each "?...\r" query. pos moves to the message's '\r', so the next search starts past
    // it.
    while ((pos = sent.find('?', pos)) != std::string::npos) {
        const size_t end = sent.find('\r', pos);
        ASSERT_NE(end, std::string::npos);
        const std::string msg = sent.substr(pos + 1, end - pos - 1);
        pos = end;
        int card = 0, chan = 0, count = 0;
        if (std::sscanf(msg.c_str(), "lcdelay,%d,%d,%d", &card, &chan, &count) == 3) {
            EXPECT_LE(count, 128) << msg;
            // A run starting at channel chan covers channels chan..chan+count-1, which must stay
            // within the card's 128 delays.
            EXPECT_LE(chan - 1 + count, 128) << msg;
            delays += static_cast<uint32_t>(count);
        } else if (std::sscanf(msg.c_str(), "lcsumcross,%d,%d,%d", &card, &chan, &count) == 3) {
            EXPECT_LE(chan - 1 + count, 256) << msg;
            sums += static_cast<uint32_t>(count);
        } else if (msg.rfind("lcbiquad", 0) == 0) {
            int rate = 0;
            ASSERT_EQ(std::sscanf(msg.c_str(), "lcbiquad,%d,%d,%d,%d", &card, &rate, &chan, &count), 4);
            EXPECT_LE(chan - 1 + count, 1024) << msg;
        }
    }
    // The totals show that every delay and sum entry of the three cards was asked exactly once.
    EXPECT_EQ(delays, 3u * 128u);
    EXPECT_EQ(sums, 3u * 256u);
}

// Table offset c belongs to card c/128+1, channel c%128+1.
TEST(StatusPoll, DelayRunStartingInsideABlock_SplitAtTheBlockEnd)
{
    // Delay entries 100..300 present: cards 1 to 3 of 128 channels each.
    SCapsRig rig(L"KALO");
    const uint32_t first = rig.Index(kPidEqDelay, 0);
    for (uint32_t c = 100; c <= 300; ++c)
        rig.unit->SetPresent(first + c, true);
    EXPECT_EQ(rig.unit->Req()->GetStatAll(), VL_OK);
    // Offset 100 is card 1 channel 101, and its run ends at offset 127 (28 entries). Offsets
    // 128..255 fill card 2 (128 entries). Offsets 256..300 are card 3, channels 1..45. 28+128+45 =
    // 201 awaited entries.
    EXPECT_EQ(rig.Take(), "?lcdelay,1,101,28\r?lcdelay,2,1,128\r?lcdelay,3,1,45\r");
    EXPECT_EQ(rig.unit->Req()->Awaited().Remaining(), 201u);
}

TEST(StatusPoll, SumInputRunStartingInsideABlock_SplitAtTheBlockEnd)
{
    SCapsRig rig(L"KALO");
    const uint32_t first = rig.Index(kPidEqSumInp, 0);
    for (uint32_t c = 200; c <= 600; ++c)
        rig.unit->SetPresent(first + c, true);
    rig.unit->Req()->GetStatAll();
    // With 256 per block: offsets 200..255 give 56 from card 1 channel 201, then 256 from card 2,
    // then offsets 512..600 give 89 from card 3.
    EXPECT_EQ(rig.Take(), "?lcsumcross,1,201,56\r?lcsumcross,2,1,256\r?lcsumcross,3,1,89\r");
}

TEST(StatusPoll, NothingToAwait_CompletesAtOnce)
{
    SCapsRig rig(L"KALO");
    rig.unit->SetPresent(rig.Index(kPidUnitId, 0), true);  // collected by the resync itself
    // The only present entry is not awaited, so the poll has nothing to ask. It reports 0x5 at
    // once and does not stay running.
    EXPECT_EQ(rig.unit->Req()->GetStatAll(), VL_OK);
    EXPECT_EQ(rig.link.m_vStates, (std::vector<UNIT_LINK_STATE>{0x5}));
    EXPECT_FALSE(rig.unit->Req()->StatusPollRunning());
}

// --- unit commands ----------------------------------------------------------------------------

struct COMMAND_CASE {
    const char* name;
    std::function<tVlResult(CKALOAdaptCore&)> call;
    tVlResult result;
    const char* wire;
};

const COMMAND_CASE kCommands[] = {
    {"RestartHard", [](CKALOAdaptCore& a) { return a.Restart(true); }, VL_OK, "&srestart,0\r"},
    {"RestartSoft", [](CKALOAdaptCore& a) { return a.Restart(false); }, VL_OK, "&srestart,1\r"},
    {"ReloadBoot", [](CKALOAdaptCore& a) { return a.Reload(true); }, VL_OK, "&sloadboot\r"},
    {"ReloadApp", [](CKALOAdaptCore& a) { return a.Reload(false); }, VL_OK, "&sloadapp,0\r"},
    {"Clear", [](CKALOAdaptCore& a) { return a.ClearSettings(); }, VL_OK, "&sclear\r"},
    {"Identify", [](CKALOAdaptCore& a) { return a.Identify(1); }, VL_OK, "&sidentify,1\r"},
    {"NetworkMainPort",
     [](CKALOAdaptCore& a) {
         // Port 0 sends sip with the flag as ",0,". An empty last address is left out, giving
         // three quoted fields.
         return a.SetNetwork(0, false, L"10.0.0.5", L"255.255.255.0", L"10.0.0.1", L"");
     },
     VL_OK, "&sip,0,'10.0.0.5','255.255.255.0','10.0.0.1'\r"},
    {"NetworkBackbone",
     [](CKALOAdaptCore& a) {
         // Port 1 sends sbkip with the flag as ",1," and all four addresses.
         return a.SetNetwork(1, true, L"10.0.0.6", L"255.0.0.0", L"10.0.0.1", L"10.0.0.2");
     },
     VL_OK, "&sbkip,1,'10.0.0.6','255.0.0.0','10.0.0.1','10.0.0.2'\r"},
    {"NetworkBackboneSecondary",
     [](CKALOAdaptCore& a) { return a.SetNetwork(2, false, L"1.2.3.4", L"", L"", L""); }, VL_OK,
     "&sbksecip,0,'1.2.3.4','','',''\r"},
    {"NetworkDanteCard1Secondary",
     [](CKALOAdaptCore& a) {
         // Of the Dante cases shown, port 4 sends scdntsecip for card 1 and port 17 sends scdntip
         // for card 8, each with the flag after the card number.
         return a.SetNetwork(4, true, L"1.2.3.4", L"255.0.0.0", L"1.1.1.1", L"8.8.8.8");
     },
     VL_OK, "&scdntsecip,1,1,'1.2.3.4','255.0.0.0','1.1.1.1','8.8.8.8'\r"},
    {"NetworkDanteCard8Primary",
     [](CKALOAdaptCore& a) { return a.SetNetwork(17, false, L"1.2.3.4", L"m", L"g", L"d"); }, VL_OK,
     "&scdntip,8,0,'1.2.3.4','m','g','d'\r"},
    {"NetworkAddressCutTo15",
     [](CKALOAdaptCore& a) { return a.SetNetwork(0, false, L"123.123.123.1234", L"m", L"g", L""); }, VL_OK,
     "&sip,0,'123.123.123.123','m','g'\r"},
    {"NetworkPort19_Refused",
     [](CKALOAdaptCore& a) { return a.SetNetwork(19, false, L"a", L"b", L"c", L"d"); }, VL_E_INVALIDARG, ""},
    {"FlashBegin", [](CKALOAdaptCore& a) { return a.FlashProgram(0, nullptr); }, VL_OK, "&sprog,0\r"},
    {"FlashLine",
     [](CKALOAdaptCore& a) {
         // The line goes in a writable buffer because FlashProgram takes a non-const pointer; it
         // leaves after '#'.
         char line[] = "S31500000000FFFF";
         return a.FlashProgram(1, line);
     },
     VL_OK, "&sprog,1#S31500000000FFFF\r"},
    {"FlashEnd", [](CKALOAdaptCore& a) { return a.FlashProgram(2, nullptr); }, VL_OK, "&sprog,2\r"},
    {"FlashUnknownAction_Refused", [](CKALOAdaptCore& a) { return a.FlashProgram(3, nullptr); },
     VL_E_INVALIDARG, ""},
    {"FlashLineMissing_Refused", [](CKALOAdaptCore& a) { return a.FlashProgram(1, nullptr); }, VL_E_POINTER,
     ""},
    {"FlashLineTooLong_RefusedUncut",
     [](CKALOAdaptCore& a) {
         // 366 characters are refused whole, not cut; 365 are sent.
         std::string line(366, 'A');
         return a.FlashProgram(1, line.data());
     },
     VL_E_INVALIDARG, ""},
};

class UnitCommands : public ::testing::TestWithParam<COMMAND_CASE> {};

TEST_P(UnitCommands, LeaveAsTheUnitExpects)
{
    const COMMAND_CASE& tc = GetParam();
    SCapsRig rig(L"KALO");
    // Each case gets a fresh KALO rig, so no case sees another's writes or link state.
    EXPECT_EQ(tc.call(*rig.unit), tc.result);
    EXPECT_EQ(rig.Take(), tc.wire);
}

// Each case's name becomes its test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, UnitCommands, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnitCommands, FlashLineOfFullLength_Sent)
{
    SCapsRig rig(L"KALO");
    std::string line(365, 'B');
    EXPECT_EQ(rig.unit->FlashProgram(1, line.data()), VL_OK);
    EXPECT_EQ(rig.Take(), "&sprog,1#" + line + "\r");
}

TEST(UnitCommands, RestartAndReload_ReportRestarting)
{
    SCapsRig rig(L"KALO");
    rig.unit->Restart(true);
    // Restart reports state 0x1001 once.
    EXPECT_EQ(rig.link.m_vStates, (std::vector<UNIT_LINK_STATE>{0x1001}));
    SCapsRig other(L"KALO");
    other.unit->Reload(false);
    EXPECT_EQ(other.link.m_vStates, (std::vector<UNIT_LINK_STATE>{0x1001}));
}

TEST(UnitCommands, FailedSend_ReportedAndLinkStateKept)
{
    for (bool reload : {false, true}) {
        SCapsRig rig(L"KALO");
        rig.ipCom.m_nResult = VL_E_FAIL;
        const tVlResult r = reload ? rig.unit->Reload(true) : rig.unit->Restart(true);
        EXPECT_EQ(r, VL_E_FAIL);
        // A failed send returns the error and reports no 0x1001, so the link state stays 0x1.
        EXPECT_EQ(rig.unit->LinkState(), 0x1u);
        EXPECT_TRUE(rig.link.m_vStates.empty());
    }
}

TEST(UnitCommands, FlashAnswer_ReachesTheFacade)
{
    SCapsRig rig(L"KALO");
    // The unit's ":sprog,0,1" answer reaches FlashResponse as the pair (0, 1).
    rig.Feed(":sprog,0,1\r");
    EXPECT_EQ(rig.facade.m_vFlash, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}}));
}

TEST(UnitCommands, LyraStProgrammingPause_ByFirmware)
{
    struct ROW {
        const wchar_t* type;
        uint32_t fw;
        bool pause;
    };
    for (const ROW& row :
         {ROW{L"LYRAST", 1000301, true}, ROW{L"LYRAST", 1000302, false}, ROW{L"KALO", 1000301, false}}) {
        SCapsRig rig(row.type);
        rig.unit->SetFirmwareVersion(row.fw);
        rig.unit->FlashProgram(0, nullptr);
        // Of these rows, only LYRAST at firmware 1000301 sets the programming pause after a flash
        // begin.
        EXPECT_EQ(rig.unit->Req()->ProgrammingPause(), row.pause) << row.fw;
    }
}

TEST(SendParam, AnsweredZeroAlsoWithoutMapping)
{
    SCapsRig rig(L"KALO");
    // SendParam reports PR_DONE for an entry without a wire mapping too, and sends nothing for it.
    EXPECT_EQ(rig.unit->SendParam(rig.Index(kPidAdPresent, 0)), PR_DONE);
    EXPECT_EQ(rig.Take(), "");
    EXPECT_EQ(rig.unit->SendParam(rig.Index(kPidSampleRate, 0)), PR_DONE);
    // The default sample rate is sent as "%sgenrate,2\r".
    EXPECT_EQ(rig.Take(), "%sgenrate,2\r");
}

}  // namespace
