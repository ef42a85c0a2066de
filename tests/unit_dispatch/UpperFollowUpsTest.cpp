// The follow-ups of LYRAST and SABA-group units on the entries their capability builders make
// present: the unit is configured by its own resync replies, so the ranges, aliases, offered
// indices and presence the follow-ups meet are the builders', not a test's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/vocab/VlKaloLabels.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/unit_caps/UnitConfigReplies.h"
#include "tests/unit_dispatch/FacadeRig.h"

namespace {

// A unit of devType configured by the replies to a full resync.
struct SBuiltRig : SFacadeRig {
    SBuiltRig(const std::wstring& devType, const std::vector<SUnitSlotReply>& slots)
        : SFacadeRig(devType, SFacadeRig::BUILT)
    {
        // SABA-group units answer a resync with 22 slot replies and every other model with 19, so
        // the slot count passed to UnitConfigReplies follows the model rather than the test.
        const bool saba = CKALOParamTable::IsSabaGroup(devType);
        // The resync is started before the replies arrive, so what Rx feeds in is taken as the
        // answer to it.
        Unit().Resync(true);
        Rx(UnitConfigReplies(saba ? 22 : 19, slots));
        // Clear runs only after configuration, so later checks such as SentWith see only traffic
        // the test itself causes.
        Clear();
    }
};

TEST(UpperFollowUps, LyraSt6dBGain_MovesTheBuildersLineOutputRange)
{
    SBuiltRig rig(L"LYRAST", {UnitMainBoard(BOARD_MAIN_LYRAST, "1.0.8.12")});
    ASSERT_TRUE(rig.Unit().IsPresent(rig.Index(kPidDa6dBGain)));
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 3).usableMin, -66.0f);
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 3).usableMax, 18.0f);
    // 4 dB is stored before the 6 dB gain goes on, so the shift shows in both the value and the
    // range.
    rig.Given(kPidMaxOutputLevel, 3, 4.0f);
    ASSERT_EQ(rig.Set(kPidDa6dBGain, 0, 1.0f), PR_DONE);
    // The stored 4 dB now reads back as 4 + 6 = 10, and the usable range moves by the same 6 dB,
    // from -66..18 to -60..24.
    EXPECT_EQ(rig.Read(kPidMaxOutputLevel, 3), 10.0f);
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 3).usableMin, -60.0f);
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 3).usableMax, 24.0f);
    // With the gain on, a requested 20 is stored as 20 - 6 = 14, and the wire text for line output
    // 3 carries that stored 14.00.
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidMaxOutputLevel, 3, 20.0f)));
    EXPECT_EQ(rig.Stored(kPidMaxOutputLevel, 3), 14.0f);
    EXPECT_EQ(rig.SentWith("sltdaoutlevel"), (std::vector<std::string>{"%sltdaoutlevel,3,14.00"}));
    // The headphones keep their own range.
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 17).usableMax, 19.0f);
    // Turning the gain off puts the builder's range back at -66..18.
    ASSERT_EQ(rig.Set(kPidDa6dBGain, 0, 0.0f), PR_DONE);
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 3).usableMin, -66.0f);
    EXPECT_EQ(rig.Def(kPidMaxOutputLevel, 3).usableMax, 18.0f);
}

TEST(UpperFollowUps, SabaDsdRate_AnalogBaseBoardKeepsItsMicRange)
{
    SBuiltRig rig(L"SABA", {UnitMainBoard(BOARD_MAIN_SABA, "1.1.0.8"), UnitCard(1, BOARD_AD_MIC),
                            UnitCard(2, BOARD_ANALOG_BASE)});
    // The AD board type is set before the rate change, so the follow-up of the rate change sees
    // it.
    rig.Given(kPidAdBoardType, 0, 1.0f);
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidSampleRate, 0, 6.0f)));
    // After rate 6, channel 0 drops to a maximum of 47, while channels 8 and 9 keep 69.
    EXPECT_EQ(rig.Def(kPidMicGain, 0).usableMax, 47.0f);
    EXPECT_EQ(rig.Def(kPidMicGain, 8).usableMax, 69.0f);
    EXPECT_EQ(rig.Def(kPidMicGain, 9).usableMax, 69.0f);
}

TEST(UpperFollowUps, SabaGeneratorInputs_ShowTheBuildersAliasWithoutALabel)
{
    SBuiltRig rig(L"SABA", {UnitMainBoard(BOARD_MAIN_SABA, "1.1.0.8")});
    // No label was ever written to channels 1936 and 1937, so these texts can only come from the
    // capability builder's aliases.
    EXPECT_EQ(rig.ReadText(kPidInputLabel, 1936), L"AE6 gen.");
    EXPECT_EQ(rig.ReadText(kPidInputLabel, 1937), L"Sine gen.");
}

TEST(UpperFollowUps, SabaSfpModule_OptionModeRenamesItsSyncSources)
{
    SBuiltRig rig(L"SABA", {UnitMainBoard(BOARD_MAIN_SABA, "1.1.0.8"), {21, 1, UnitPart(BOARD_SFP), ""}});
    // Option mode 1 renames sync input 6 and sample-rate-adapt source 6 to the MADI option name
    // and raises a caps note on the sync input.
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidOptionMode, 0, 1.0f)));
    EXPECT_EQ(rig.Label(kPidSyncInput, 6), pwcKaloRouteOptMadi[0]);
    EXPECT_EQ(rig.Label(kPidSampleRateAdapt, 6), pwcKaloRouteOptMadi[0]);
    EXPECT_FALSE(rig.Notes(PCR_CAPS, kPidSyncInput).empty());
    // Option mode 0 gives sync input 6 its hub sync name again.
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidOptionMode, 0, 0.0f)));
    EXPECT_EQ(rig.Label(kPidSyncInput, 6), pwcVolHubSync[6]);
}

TEST(UpperFollowUps, SabaAdatMainBoard_SpdifInputRenamesItsSources)
{
    SBuiltRig rig(L"SABA", {UnitMainBoard(BOARD_MAIN_SABA, "1.1.0.8")});
    ASSERT_TRUE(rig.Unit().IsPresent(rig.Index(kPidAdatInStat, 1)));
    // One ADAT input mode reply is enough to rename route source 5 and sync input 4.
    rig.Rx(":gcuradatinmode,0,2,1\r");
    EXPECT_EQ(rig.Label(kPidRouteSources, 5), L"SPDIF 2");
    EXPECT_EQ(rig.Label(kPidSyncInput, 4), L"SPDIF 2");
}

TEST(UpperFollowUps, SabaPcieChannelCount_AnnouncesTheRoutingPresetsFrom1000701)
{
    for (const auto& [fw, announced] : {std::pair{"1.1.0.8", true}, std::pair{"1.0.7.0", false}}) {
        SBuiltRig rig(L"SABA", {UnitMainBoard(BOARD_MAIN_SABA, fw), {1, 1, UnitPart(BOARD_THUNDERBOLT), ""}});
        ASSERT_TRUE(rig.Unit().IsPresent(rig.Index(kPidPcieChanCount))) << fw;
        EXPECT_EQ(rig.Unit().IsPresent(rig.Index(kPidAe6Valid)), announced) << fw;
        // A channel-count reply of 32 is stored as 32. The route source type always gets a caps
        // note, and Ae6Valid gets exactly one note only where the presets are announced.
        rig.Rx(":gpciechan,0,32\r");
        EXPECT_EQ(rig.Stored(kPidPcieChanCount), 32.0f) << fw;
        EXPECT_FALSE(rig.Notes(PCR_CAPS, kPidRouteSrcType).empty()) << fw;
        EXPECT_EQ(rig.Notes(PCR_CAPS, kPidAe6Valid).size(), announced ? 1u : 0u) << fw;
    }
}

}  // namespace
