// Parameters that follow others: usable ranges moved by a set or a report (reason 1), values a
// reader sees in place of the stored ones, and the settings a set drags along. Sets go through
// the facade as a control makes them; reports come in as the unit's messages.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "shared/BoardParts.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/unit_dispatch/FacadeRig.h"

namespace {

constexpr float kInputLine = 0.0f;
constexpr float kInputMic = 1.0f;
constexpr float kInputInst = 2.0f;

// --- usable ranges -----------------------------------------------------------------------------

// A KALO whose first AD card is a Mic card with input 5 in Mic mode at 60 dB.
struct SMicRig : SFacadeRig {
    SMicRig() : SFacadeRig(L"KALO")
    {
        // Per the struct comment, board type 1 makes AD card 0 a Mic card; Given writes straight
        // into the unit's table, so these values stand as an earlier report would have left them.
        Given(kPidAdBoardType, 0, 1.0f);
        // Input 5 in Mic mode at 60 dB is the one gain that lies above the DSD limit the tests
        // check, so it is the only one expected to be clamped.
        Given(kPidAdInput, 5, kInputMic);
        Given(kPidMicGain, 5, 60.0f);
    }
};

// Rate 6 is a DSD rate per the test name. The set lowers mic gain usableMax to 47 on every
// channel, clamps channel 5 from 60 to 47, sends one sadmiclevel and raises one PCR_RANGE note.
// Going back to rate 1 widens the max to 71 again but leaves the clamped value at 47 and sends
// nothing.
TEST(ParamLimits, DsdSampleRate_LowersEveryMicGainMaxAndSetsTheGainAboveIt)
{
    SMicRig rig;
    ASSERT_EQ(rig.Set(kPidSampleRate, 0, 6.0f), PR_DONE);
    // Channels 0 and 63 have no mic gain or Mic input given, yet their max drops too, so the limit
    // covers every channel and not only inputs in Mic mode.
    for (uint32_t c : {0u, 5u, 63u})
        EXPECT_EQ(rig.Def(kPidMicGain, c).usableMax, 47.0f) << c;
    EXPECT_EQ(rig.Stored(kPidMicGain, 5), 47.0f);
    // Only the clamped channel leaves as a message, and its full text is pinned here, value field
    // included.
    EXPECT_EQ(rig.SentWith("sadmiclevel"), (std::vector<std::string>{"%sadmiclevel,1,6,-44.00"}));
    EXPECT_EQ(rig.Notes(PCR_RANGE, kPidMicGain, 5), (std::vector<float>{47.0f}));
    // After the clamp, CheckCaps refuses 50 as PR_OUTSIDE_USABLE, so the new usableMax also gates
    // later sets.
    EXPECT_EQ(rig.Unit().CheckCaps(rig.Index(kPidMicGain, 5), 50.0f, 0), PR_OUTSIDE_USABLE);

    // Clear drops the notes and sent bytes, so the second half sees only what the change back to
    // rate 1 produces.
    rig.Clear();
    ASSERT_EQ(rig.Set(kPidSampleRate, 0, 1.0f), PR_DONE);
    EXPECT_EQ(rig.Def(kPidMicGain, 5).usableMax, 71.0f);
    EXPECT_EQ(rig.Stored(kPidMicGain, 5), 47.0f);
    EXPECT_TRUE(rig.SentWith("sadmiclevel").empty());
    // Widening is announced as well, with exactly one PCR_RANGE note carrying 47.
    EXPECT_EQ(rig.Notes(PCR_RANGE, kPidMicGain, 5), (std::vector<float>{47.0f}));
}

// A report of the rate runs the same follow-ups as a facade set: the range is lowered, the gain is
// clamped, one sadmiclevel is sent and one range note is raised. The trailing \r ends the message
// for RxMsg.
TEST(ParamLimits, SampleRateReport_RunsTheSameFollowUpsAsASet)
{
    SMicRig rig;
    rig.Rx(":ggenrate,0,10\r");  // rate code 10: "DSD 128 fs"
    // Reported code 10 is stored as 7, so the stored value is not the wire code.
    EXPECT_EQ(rig.Stored(kPidSampleRate), 7.0f);
    EXPECT_EQ(rig.Def(kPidMicGain, 5).usableMax, 47.0f);
    EXPECT_EQ(rig.Stored(kPidMicGain, 5), 47.0f);
    EXPECT_EQ(rig.SentWith("sadmiclevel").size(), 1u);
    EXPECT_EQ(rig.Notes(PCR_RANGE, kPidMicGain, 5), (std::vector<float>{47.0f}));
}

// Rate 2 is within PCM per the test name. The max stays 71 and the gain stays 60 with no note, so
// a range note follows only a real change of the range.
TEST(ParamLimits, SampleRateWithinPcm_LeavesTheRangeAndTellsNobody)
{
    SMicRig rig;
    ASSERT_EQ(rig.Set(kPidSampleRate, 0, 2.0f), PR_DONE);
    EXPECT_EQ(rig.Def(kPidMicGain, 5).usableMax, 71.0f);
    EXPECT_TRUE(rig.Notes(PCR_RANGE, kPidMicGain, 5).empty());
    EXPECT_EQ(rig.Stored(kPidMicGain, 5), 60.0f);
}

// On a SABA, the analog base board set at module entry 8 keeps 71 for its mic gains at DSD, so
// channel 9 keeps 60, while channel 0 outside that module still drops to 47. ParamAccepted is used
// because only acceptance of the set matters here.
TEST(ParamLimits, SabaAnalogBaseBoard_KeepsItsMicRangeAtDsd)
{
    SFacadeRig rig(L"SABA");
    rig.Unit().SetText(rig.Index(kPidModuleType, 8), BoardPartW(BOARD_ANALOG_BASE));  // channels 8..15
    rig.Given(kPidMicGain, 9, 60.0f);
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidSampleRate, 0, 6.0f)));
    EXPECT_EQ(rig.Def(kPidMicGain, 9).usableMax, 71.0f);
    EXPECT_EQ(rig.Stored(kPidMicGain, 9), 60.0f);
    EXPECT_EQ(rig.Def(kPidMicGain, 0).usableMax, 47.0f);
}

// A max-latency report moves Dante latency usableMax on channel 2 to 3000 and notes it. Unlike the
// mic gain, the stored 5000 is not clamped even though CheckCaps now refuses it.
TEST(ParamLimits, DanteMaxLatency_MovesTheLatencyMaxButNotTheLatency)
{
    SFacadeRig rig(L"KALO");
    rig.Given(kPidDanteLatency, 2, 5000.0f);
    rig.Rx(":gcmaxlatencyip,0,2,3000\r");
    EXPECT_EQ(rig.Def(kPidDanteLatency, 2).usableMax, 3000.0f);
    EXPECT_EQ(rig.Notes(PCR_RANGE, kPidDanteLatency, 2), (std::vector<float>{3000.0f}));
    EXPECT_EQ(rig.Stored(kPidDanteLatency, 2), 5000.0f);
    EXPECT_EQ(rig.Unit().CheckCaps(rig.Index(kPidDanteLatency, 2), 5000.0f, 0), PR_OUTSIDE_USABLE);
    // Another channel keeps its range.
    EXPECT_EQ(rig.Def(kPidDanteLatency, 1).usableMax, 50000.0f);

    // The identical report again raises no range note, because the range does not move.
    rig.Clear();
    rig.Rx(":gcmaxlatencyip,0,2,3000\r");  // the same again: nothing moves
    EXPECT_TRUE(rig.Notes(PCR_RANGE, kPidDanteLatency, 2).empty());
}

// One boundary case: the latency set and the frames-per-packet value expected to be stored with
// it.
struct FPP_CASE {
    float latency;
    float fpp;
};

class DanteFpp : public ::testing::TestWithParam<FPP_CASE> {};

// Channel 0 keeps its 99, so only the fpp of the channel whose latency was set follows. With no
// PCR_VALUE note, the fpp is shown to be written without going through a set.
TEST_P(DanteFpp, LatencySetStoresFramesPerPacket)
{
    SFacadeRig rig(L"KALO");
    rig.Given(kPidDanteFpp, 1, 99.0f);
    rig.Given(kPidDanteFpp, 0, 99.0f);
    rig.Given(kPidDanteLatency, 1, 250.0f);
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidDanteLatency, 1, GetParam().latency)));
    EXPECT_EQ(rig.Stored(kPidDanteFpp, 1), GetParam().fpp);
    EXPECT_EQ(rig.Stored(kPidDanteFpp, 0), 99.0f);
    // Stored directly: nobody is told, nothing is sent for it.
    EXPECT_TRUE(rig.Notes(PCR_VALUE, kPidDanteFpp, 1).empty());
}

// Pairs on each side of every step: 499 gives 4, 500 gives 8, 999 still 8, 1000 gives 16, 1999
// still 16 and 2000 gives 32. Each threshold belongs to the higher fpp.
INSTANTIATE_TEST_SUITE_P(Boundaries, DanteFpp,
                         ::testing::Values(FPP_CASE{499, 4}, FPP_CASE{500, 8}, FPP_CASE{999, 8},
                                           FPP_CASE{1000, 16}, FPP_CASE{1999, 16}, FPP_CASE{2000, 32}));

// --- sync source and priorities -------------------------------------------------------------

TEST(LinkedParams, SyncInput_MakesItsPriorityTheOnlyOne)
{
    // Gives priorities k+1, that is 1, 3, 4 and 8 on channels 0, 2, 3 and 7.
    SFacadeRig rig(L"KALO");
    for (uint32_t k : {0u, 2u, 3u, 7u})
        rig.Given(kPidSyncPriority, k, static_cast<float>(k + 1));
    rig.Unit().SetPresent(rig.Index(kPidSyncPriority, 7), false);  // absent: left alone

    // Choosing sync input 3 sets priority 3 from 4 to 1 and zeroes every other present priority.
    // Absent channel 7 keeps 8, and channel 1, already 0, gets no note. The changed entries are 0,
    // 2 and 3, which gives the three ssyncprio sets.
    ASSERT_EQ(rig.Set(kPidSyncInput, 0, 3.0f), PR_DONE);
    EXPECT_EQ(rig.Stored(kPidSyncPriority, 3), 1.0f);
    for (uint32_t k : {0u, 1u, 2u, 25u})
        EXPECT_EQ(rig.Stored(kPidSyncPriority, k), 0.0f) << k;
    EXPECT_EQ(rig.Stored(kPidSyncPriority, 7), 8.0f);
    EXPECT_EQ(rig.Notes(PCR_VALUE, kPidSyncPriority, 3), (std::vector<float>{1.0f}));
    EXPECT_EQ(rig.Notes(PCR_VALUE, kPidSyncPriority, 0), (std::vector<float>{0.0f}));
    EXPECT_TRUE(rig.Notes(PCR_VALUE, kPidSyncPriority, 1).empty());  // was 0 already
    EXPECT_EQ(rig.Stored(kPidSyncInput), 3.0f);
    // The priorities went to the unit as sets of their own.
    EXPECT_EQ(rig.SentWith("ssyncprio").size(), 3u);
}

// One priority set and the sync input it should lead to; given lists the priorities in place
// beforehand.
struct PRIO_CASE {
    const char* name;
    std::vector<std::pair<uint32_t, float>> given;  // channel, priority
    uint32_t channel;
    float priority;
    float syncInput;  // 9: as it was
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const PRIO_CASE& c, std::ostream* os)
{
    *os << c.name;
}

class SyncPriority : public ::testing::TestWithParam<PRIO_CASE> {};

// The sync input starts at 9, so an expected 9 means unchanged, and then no PCR_VALUE note may
// appear for it.
TEST_P(SyncPriority, SetChoosesTheSyncInput)
{
    const PRIO_CASE& c = GetParam();
    SFacadeRig rig(L"KALO");
    for (const auto& [ch, prio] : c.given)
        rig.Given(kPidSyncPriority, ch, prio);
    rig.Given(kPidSyncInput, 0, 9.0f);
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidSyncPriority, c.channel, c.priority)));
    EXPECT_EQ(rig.Stored(kPidSyncInput), c.syncInput);
    if (c.syncInput != 9.0f)
        EXPECT_EQ(rig.Notes(PCR_VALUE, kPidSyncInput), (std::vector<float>{c.syncInput}));
    else
        EXPECT_TRUE(rig.Notes(PCR_VALUE, kPidSyncInput).empty());
}

// The lowest positive priority chooses the input. With 2:2, 5:1, 7:3, setting channel 5 to 4
// leaves channel 2 lowest, giving 2. Setting it to 2 ties with channel 2, and the set channel 5
// wins. With no positive priority left the input is 0. Zeroing source 9 falls to channel 4 with
// priority 3. In the last case 9 stays lowest, so nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncPriority,
    ::testing::Values(PRIO_CASE{"LowestPositiveWins", {{2, 2}, {5, 1}, {7, 3}}, 5, 4.0f, 2.0f},
                      PRIO_CASE{"SetEntryWinsATie", {{2, 2}, {5, 1}, {7, 3}}, 5, 2.0f, 5.0f},
                      PRIO_CASE{"LastPositiveToZeroIsInternal", {{5, 1}}, 5, 0.0f, 0.0f},
                      PRIO_CASE{"CurrentSourceToZeroFallsToTheNext", {{9, 1}, {4, 3}}, 9, 0.0f, 4.0f},
                      PRIO_CASE{"UnchangedWinnerTellsNobody", {{9, 1}, {2, 2}}, 2, 3.0f, 9.0f}),
    [](const ::testing::TestParamInfo<PRIO_CASE>& info) { return std::string(info.param.name); });

// --- AD groups ---------------------------------------------------------------------------------

TEST(LinkedParams, AdGroupGain_StepsEveryMemberWithinItsRangeAndStoresZero)
{
    // Both AD cards get board type 1. A group gain of 3 steps each Mic or Inst member of group 1
    // by 3: channel 4 goes from 20 to 23, while channel 9 goes from 70 only to 71, its range
    // limit. A line-level input and a group 2 input stay put.
    SFacadeRig rig(L"KALO");
    rig.Given(kPidAdBoardType, 0, 1.0f);
    rig.Given(kPidAdBoardType, 1, 1.0f);
    const struct {
        uint32_t channel;
        float input;
        uint32_t gainId;
        float gain;
        float group;
        float expected;
    } members[] = {
        {4, kInputMic, kPidMicGain, 20.0f, 1.0f, 23.0f},
        {9, kInputInst, kPidInstGain, 70.0f, 1.0f, 71.0f},
        {6, kInputLine, kPidMicGain, 30.0f, 1.0f, 30.0f},  // line level: not a member
        {7, kInputMic, kPidMicGain, 10.0f, 2.0f, 10.0f},   // another group
    };
    for (const auto& m : members) {
        rig.Given(kPidAdInput, m.channel, m.input);
        rig.Given(m.gainId, m.channel, m.gain);
        rig.Given(kPidAdGroup, m.channel, m.group);
    }
    // The return value is not checked; only the effects on members, notes and messages are judged.
    rig.Set(kPidAdGroupGain, 0, 3.0f);
    for (const auto& m : members)
        EXPECT_EQ(rig.Stored(m.gainId, m.channel), m.expected) << m.channel;
    // The group gain entry reads 0 again afterwards, so each set acts as a one-time step and not
    // as a stored offset.
    EXPECT_EQ(rig.Stored(kPidAdGroupGain, 0), 0.0f);
    EXPECT_EQ(rig.Notes(PCR_VALUE, kPidMicGain, 4), (std::vector<float>{23.0f}));
    EXPECT_EQ(rig.Notes(PCR_VALUE, kPidInstGain, 9), (std::vector<float>{71.0f}));
    EXPECT_EQ(rig.SentWith("sadmiclevel").size(), 1u);
    EXPECT_EQ(rig.SentWith("sadinstlevel").size(), 1u);
}

// Muting through group-mute channel 2 mutes both group 3 members, 1 and 2, leaves channel 0
// unmuted and resets the group mute entry to 0.
TEST(LinkedParams, AdGroupMute_IsAOneTimeCommandForEveryMember)
{
    SFacadeRig rig(L"KALO");
    for (uint32_t c : {1u, 2u}) {
        rig.Given(kPidAdInput, c, kInputMic);
        rig.Given(kPidAdGroup, c, 3.0f);
    }
    rig.Set(kPidAdGroupMute, 2, 1.0f);
    EXPECT_EQ(rig.Stored(kPidAdMute, 1), 1.0f);
    EXPECT_EQ(rig.Stored(kPidAdMute, 2), 1.0f);
    EXPECT_EQ(rig.Stored(kPidAdMute, 0), 0.0f);
    EXPECT_EQ(rig.Stored(kPidAdGroupMute, 2), 0.0f);
}

// --- routing presets -----------------------------------------------------------------------------

TEST(LinkedParams, PresetOutChan_RaisesThePresetChannelsAndNeverLowersThem)
{
    // Preset 2 starts with 1 channel. Setting out-channel entry 256*2+9 lifts preset channels
    // entry 2 to 10, one past 9. Zeroing that channel, or setting a lower one, never brings the
    // count down and raises no note.
    SFacadeRig rig(L"KALO");
    ASSERT_EQ(rig.Stored(kPidPresetChannels, 2), 1.0f);
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidPresetOutChan, 256 * 2 + 9, 17.0f)));
    EXPECT_EQ(rig.Stored(kPidPresetChannels, 2), 10.0f);
    EXPECT_EQ(rig.Notes(PCR_VALUE, kPidPresetChannels, 2), (std::vector<float>{10.0f}));

    rig.Clear();
    rig.Set(kPidPresetOutChan, 256 * 2 + 9, 0.0f);
    rig.Set(kPidPresetOutChan, 256 * 2 + 3, 5.0f);
    EXPECT_EQ(rig.Stored(kPidPresetChannels, 2), 10.0f);
    EXPECT_TRUE(rig.Notes(PCR_VALUE, kPidPresetChannels, 2).empty());
}

// --- display values ------------------------------------------------------------------------------

TEST(DisplayValues, LyraSt6dBGain_ShowsOutputLevelsUpAndSetsThemDown)
{
    // On a LYRAST with the 6 dB gain on, a card output's level reads 6 higher (4 shows as 10) and
    // its usable range becomes -54..24. A set of 10 is stored and sent as 4. Turning the gain off
    // shows the stored 4 again with a max of 18.
    SFacadeRig rig(L"LYRAST");
    rig.Given(kPidMaxOutputLevel, 3, 4.0f);
    rig.Given(kPidMaxOutputLevel, 0, 4.0f);
    ASSERT_EQ(rig.Set(kPidDa6dBGain, 0, 1.0f), PR_DONE);
    EXPECT_EQ(rig.Read(kPidMaxOutputLevel, 3), 10.0f);
    EXPECT_EQ(rig.Read(kPidMaxOutputLevel, 0), 4.0f);  // channel 0 is not an output of the card
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 3).usableMin, -54.0f);
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 3).usableMax, 24.0f);
    EXPECT_EQ(rig.Notes(PCR_RANGE, kPidMaxOutputLevel, 3), (std::vector<float>{10.0f}));

    rig.Clear();
    rig.Given(kPidMaxOutputLevel, 3, 0.0f);
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidMaxOutputLevel, 3, 10.0f)));
    EXPECT_EQ(rig.Stored(kPidMaxOutputLevel, 3), 4.0f);
    EXPECT_EQ(rig.Read(kPidMaxOutputLevel, 3), 10.0f);
    EXPECT_EQ(rig.SentWith("sltdaoutlevel"), (std::vector<std::string>{"%sltdaoutlevel,3,4.00"}));

    ASSERT_EQ(rig.Set(kPidDa6dBGain, 0, 0.0f), PR_DONE);
    EXPECT_EQ(rig.Read(kPidMaxOutputLevel, 3), 4.0f);
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 3).usableMax, 18.0f);
}

// On a KALO the same 6 dB flag does not shift what the reader sees.
TEST(DisplayValues, KaloOutputLevel_IsShownAsStored)
{
    SFacadeRig rig(L"KALO");
    rig.Given(kPidMaxOutputLevel, 3, 4.0f);
    rig.Given(kPidDa6dBGain, 0, 1.0f);
    EXPECT_EQ(rig.Read(kPidMaxOutputLevel, 3), 4.0f);
}

// Input labels 1936 and 1937, when empty, read as their alias; 1935 does not fall back. Once a
// label is set, it wins over the alias.
TEST(DisplayValues, InputLabelOfTheTwoAliasInputs_FallsBackToTheAlias)
{
    SFacadeRig rig(L"KALO");
    for (uint32_t c : {1935u, 1936u, 1937u})
        rig.GivenText(kPidInputAlias, c, L"alias " + std::to_wstring(c));
    EXPECT_EQ(rig.ReadText(kPidInputLabel, 1936), L"alias 1936");
    EXPECT_EQ(rig.ReadText(kPidInputLabel, 1937), L"alias 1937");
    EXPECT_EQ(rig.ReadText(kPidInputLabel, 1935), L"");
    rig.GivenText(kPidInputLabel, 1936, L"Talkback");
    EXPECT_EQ(rig.ReadText(kPidInputLabel, 1936), L"Talkback");
}

struct SHOWN_CASE {
    const char* name;
    std::vector<std::tuple<uint32_t, uint32_t, float>> given;
    uint32_t id;
    uint32_t channel;
    float shown;
};

void PrintTo(const SHOWN_CASE& c, std::ostream* os)
{
    *os << c.name;
}

class ShownValue : public ::testing::TestWithParam<SHOWN_CASE> {};

// Each case writes its given values straight into the table, then reads one entry through the
// facade's GetParam.
TEST_P(ShownValue, ReaderSeesTheDerivedValue)
{
    const SHOWN_CASE& c = GetParam();
    SFacadeRig rig(L"KALO");
    for (const auto& [id, ch, v] : c.given)
        rig.Given(id, ch, v);
    EXPECT_EQ(rig.Read(c.id, c.channel), c.shown);
}

// The sample rate reads the actual rate, 4 not 2. Dante SR control reads 2 when locked or when
// enrollment is 3 with policy 2, but reads the stored 1 when only the policy is given. The MADI
// frame rate reads 0 at actual rate 6 unless DSD mode is set. The TX rate reads MADI input 2's
// rate for source 1, the actual rate for source 0 and the stored value for source 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownValue,
    ::testing::Values(
        SHOWN_CASE{"SampleRateIsTheActualRate",
                   {{kPidSampleRate, 0, 2}, {kPidActSampleRate, 0, 4}},
                   kPidSampleRate,
                   0,
                   4},
        SHOWN_CASE{"DanteLockedReadsLocked", {{kPidDanteLock, 1, 1}}, kPidDanteSrControl, 1, 2},
        SHOWN_CASE{"DanteManagedReadOnlyReadsLocked",
                   {{kPidDdmEnrollment, 1, 3}, {kPidDdmPolicy, 1, 2}},
                   kPidDanteSrControl,
                   1,
                   2},
        SHOWN_CASE{"DanteUnmanagedReadsStored",
                   {{kPidDanteSrControl, 1, 1}, {kPidDdmPolicy, 1, 2}},
                   kPidDanteSrControl,
                   1,
                   1},
        SHOWN_CASE{"MadiFrameRateAtDsd64IsLegacy",
                   {{kPidActSampleRate, 0, 6}, {kPidMadiFrameRate, 2, 1}},
                   kPidMadiFrameRate,
                   2,
                   0},
        SHOWN_CASE{"MadiFrameRateDsdOverPcmKept",
                   {{kPidActSampleRate, 0, 6}, {kPidMadiFrameRate, 2, 1}, {kPidMadiDsdMode, 2, 1}},
                   kPidMadiFrameRate,
                   2,
                   1},
        SHOWN_CASE{"TxRateFollowsMadiIn",
                   {{kPidMadiTxSrc, 5, 1}, {kPidMadiInputRate, 2, 3}, {kPidMadiTxSrcRate, 5, 1}},
                   kPidMadiTxSrcRate,
                   5,
                   3},
        SHOWN_CASE{"TxRateDisabledIsTheActualRate",
                   {{kPidMadiTxSrc, 5, 0}, {kPidActSampleRate, 0, 2}, {kPidMadiTxSrcRate, 5, 1}},
                   kPidMadiTxSrcRate,
                   5,
                   2},
        SHOWN_CASE{"TxRateSetIsStored",
                   {{kPidMadiTxSrc, 5, 2}, {kPidActSampleRate, 0, 2}, {kPidMadiTxSrcRate, 5, 1}},
                   kPidMadiTxSrcRate,
                   5,
                   1}),
    [](const ::testing::TestParamInfo<SHOWN_CASE>& info) { return std::string(info.param.name); });

// With redundancy off, link 0 reads its own serial. With redundancy on and input 1 active, link 0
// reads link 1's serial and ID (22), and link 1 still reads its own.
TEST(DisplayValues, BrantLinkOfTheInactiveLink_ShowsTheActiveOne)
{
    SFacadeRig rig(L"KALO");
    rig.GivenText(kPidBrantLinkSn, 0, L"SN-A");
    rig.GivenText(kPidBrantLinkSn, 1, L"SN-B");
    rig.Given(kPidBrantLinkSn + 1, 0, 11.0f);  // "BrantLink ID"
    rig.Given(kPidBrantLinkSn + 1, 1, 22.0f);
    EXPECT_EQ(rig.ReadText(kPidBrantLinkSn, 0), L"SN-A");  // redundancy off
    rig.Given(kPidRedundancy, 0, 1.0f);
    rig.Given(kPidInputActiveStatus, 1, 1.0f);
    EXPECT_EQ(rig.ReadText(kPidBrantLinkSn, 0), L"SN-B");
    EXPECT_EQ(rig.Read(kPidBrantLinkSn + 1, 0), 22.0f);
    EXPECT_EQ(rig.ReadText(kPidBrantLinkSn, 1), L"SN-B");
}

}  // namespace
