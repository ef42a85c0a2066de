// The dynamic capability rules and the routing-matrix channel availability: each row sets the
// entries a rule reads and checks the code for one candidate value.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_caps/TestCapsUnit.h"
#include "unit/table/KaloProtoTables.h"

namespace {

// One row of the rule table: the model and firmware the rig is built with, a setup that writes the
// entries the rule under test reads, then the entry and candidate value handed to CheckDynCaps and
// the code it must return.
struct RULE_CASE {
    const char* name;
    // Passed to the SCapsRig constructor. Rows with LYRAST or SABA show a rule that applies to
    // KALO being left out or changed for another model.
    const wchar_t* devType;
    // Set on the unit before setup runs. Most rows use 0. The RouteDest pair differs only here,
    // 1050002 against 1050003, so that one row falls on each side of a firmware gate.
    uint32_t fw;
    // Runs after the firmware is set and before the check. It writes only the entries the rule
    // consults, often the input type at the same channel as the checked entry.
    std::function<void(SCapsRig&)> setup;
    uint32_t id;
    // Combined with id through rig.Index into the flat entry index. The channel of a setup entry
    // need not equal this one, as with board type channel 1 against input channel 11.
    uint32_t channel;
    // Only the candidate handed to the check. The rows assert the returned code and never read a
    // stored value back.
    float value;
    PARAM_RESULT expected;
};

// Marks the entry present and every item offered, then writes the value. Plain Set does not do
// this. AdInput_BoardTypeAbsent_NotConsulted writes board type 0 with Set and gets PR_DONE, while
// AdInput_LineOnlyCard_MicRefused uses PresentAt and gets PR_BAD_ENUM. So the board rule looks
// only at a present board type.
void PresentAt(SCapsRig& r, uint32_t id, uint32_t channel, float value)
{
    r.unit->SetPresent(r.Index(id, channel), true);
    r.unit->SetAllOffered(r.Index(id, channel), true);
    r.Set(id, channel, value);
}

// Rows are grouped by the parameter under test, and the name gives the condition and the expected
// outcome. For example, mic gain on channel 9 with input type 1 allows 30.0 (PR_DONE) but returns
// PR_OUTSIDE_USABLE for 71.5. Several KALO rules give PR_DONE once the device type is LYRAST or
// SABA.
const RULE_CASE kRuleCases[] = {
    {"MicGain_LineBoard_NoEffectForEveryValue", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidAdBoardType, 0, 0); r.Set(kPidAdInput, 2, 1); },
     kPidMicGain, 2, 10.0f, PR_NO_EFFECT_PARAM},
    {"MicGain_LyraSt_BoardTypeNotConsulted", L"LYRAST", 0,
     [](SCapsRig& r) { r.Set(kPidAdBoardType, 0, 0); r.Set(kPidAdInput, 2, 1); },
     kPidMicGain, 2, 10.0f, PR_DONE},
    {"MicGain_LyraSt_LineInput_NoEffect", L"LYRAST", 0,
     [](SCapsRig& r) { r.Set(kPidAdInput, 2, 0); }, kPidMicGain, 2, 10.0f, PR_NO_EFFECT_PARAM},
    {"MicGain_MicInput_Allowed", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 9, 1); },
     kPidMicGain, 9, 30.0f, PR_DONE},
    {"MicGain_AboveUsableMax_Four", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 9, 1); },
     kPidMicGain, 9, 71.5f, PR_OUTSIDE_USABLE},
    {"InstGain_MicInput_NoEffect", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 0, 1); },
     kPidInstGain, 0, 3.0f, PR_NO_EFFECT_PARAM},
    {"InstGain_InstInput_Allowed", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 0, 2); },
     kPidInstGain, 0, 3.0f, PR_DONE},
    {"AdInput_LineOnlyCard_MicRefused", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidAdBoardType, 1, 0); }, kPidAdInput, 11, 1.0f, PR_BAD_ENUM},
    {"AdInput_LineOnlyCard_LineAllowed", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidAdBoardType, 1, 0); }, kPidAdInput, 11, 0.0f, PR_DONE},
    {"AdInput_BoardTypeAbsent_NotConsulted", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidAdBoardType, 1, 0); }, kPidAdInput, 11, 1.0f, PR_DONE},
    {"AdInput_LyraSt_NoBoardRule", L"LYRAST", 0,
     [](SCapsRig& r) { PresentAt(r, kPidAdBoardType, 1, 0); }, kPidAdInput, 11, 1.0f, PR_DONE},
    {"Phantom_LineInput_NoEffect", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 4, 0); },
     kPidPhantomPower, 4, 1.0f, PR_NO_EFFECT_PARAM},
    {"Phantom_MicInput_Allowed", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 4, 1); },
     kPidPhantomPower, 4, 1.0f, PR_DONE},
    {"LineClip_MicInput_NoEffect", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 4, 1); },
     kPidLineClipLevel, 4, 18.0f, PR_NO_EFFECT_PARAM},
    {"LineClip_LineInput_OutOfRange", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 4, 0); },
     kPidLineClipLevel, 4, 31.0f, PR_OUT_OF_RANGE},
    {"AdGroup_LineOnlyCard_NotPresent", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidAdBoardType, 0, 0); r.Set(kPidAdInput, 1, 1); },
     kPidAdGroup, 1, 3.0f, PR_NOT_PRESENT},
    {"AdGroup_LineInput_NoEffect", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 1, 0); },
     kPidAdGroup, 1, 3.0f, PR_NO_EFFECT_PARAM},
    {"AdGroup_InstInput_Allowed", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidAdInput, 1, 2); },
     kPidAdGroup, 1, 3.0f, PR_DONE},
    {"SampleRate_FollowingSource_OtherRateNoEffect", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidSampleRateAdapt, 0, 4); r.Set(kPidActSampleRate, 0, 1); },
     kPidSampleRate, 0, 3.0f, PR_NO_EFFECT_VALUE},
    {"SampleRate_FollowingSource_SameRateAllowed", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidSampleRateAdapt, 0, 4); r.Set(kPidActSampleRate, 0, 3); },
     kPidSampleRate, 0, 3.0f, PR_DONE},
    {"SampleRate_OwnClock_Allowed", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidSampleRateAdapt, 0, 0); r.Set(kPidActSampleRate, 0, 1); },
     kPidSampleRate, 0, 3.0f, PR_DONE},
    {"SyncInput_SecondModuleWithRedundancy_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 1, 1); r.Set(kPidRedundancy, 0, 1); },
     kPidSyncInput, 0, 16.0f, PR_NO_EFFECT_VALUE},
    {"SyncInput_SecondModuleNoRedundancy_Allowed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 1, 1); }, kPidSyncInput, 0, 16.0f, PR_DONE},
    {"SyncInput_DisabledModule_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 0, 0); }, kPidSyncInput, 0, 15.0f, PR_NO_EFFECT_VALUE},
    {"SyncInput_SabaModulesAtSix", L"SABA", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 1, 1); r.Set(kPidRedundancy, 0, 1); },
     kPidSyncInput, 0, 7.0f, PR_NO_EFFECT_VALUE},
    {"RateAdapt_LyraSt_NoModuleRule", L"LYRAST", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 0, 0); }, kPidSampleRateAdapt, 0, 15.0f, PR_DONE},
    {"MadiFrameRate_HighAtDsd64_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 6); }, kPidMadiFrameRate, 0, 1.0f, PR_NO_EFFECT_VALUE},
    {"MadiFrameRate_DsdOverPcm_Allowed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 6); r.Set(kPidMadiDsdMode, 0, 1); },
     kPidMadiFrameRate, 0, 1.0f, PR_DONE},
    {"MadiFrameUsage_NormalAtDsd64_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 6); }, kPidMadiFrameUsage, 0, 0.0f,
     PR_NO_EFFECT_VALUE},
    {"MadiTxRate_Port0_NotLimitedByPort", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidMadiTxSrc, 0, 2); r.Set(kPidOptionMode, 0, 0); },
     kPidMadiTxSrcRate, 0, 3.0f, PR_DONE},
    {"MadiTxRate_SetRateAboveFive_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidMadiTxSrc, 0, 2); }, kPidMadiTxSrcRate, 0, 6.0f, PR_NO_EFFECT_VALUE},
    {"MadiTxRate_EvenCardPortRedundant_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidMadiTxSrc, 4, 2); r.Set(kPidOptionMode, 2, 1); r.Set(kPidRedundancy, 1, 1); },
     kPidMadiTxSrcRate, 4, 3.0f, PR_NO_EFFECT_VALUE},
    {"MadiTxRate_OddCardPortMadiMode_Allowed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidMadiTxSrc, 3, 2); r.Set(kPidOptionMode, 2, 1); r.Set(kPidRedundancy, 1, 1); },
     kPidMadiTxSrcRate, 3, 3.0f, PR_DONE},
    {"MadiTxRate_CardPortNotMadiMode_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidMadiTxSrc, 3, 2); r.Set(kPidOptionMode, 2, 2); },
     kPidMadiTxSrcRate, 3, 3.0f, PR_NO_EFFECT_VALUE},
    {"OptionMode_HotlinkWithBrantLinkFast_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidFastLinkMode, 0, 0); }, kPidOptionMode, 0, 2.0f, PR_NO_EFFECT_VALUE},
    {"OptionMode_BrantLinkWithHotlinkFast_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidFastLinkMode, 0, 1); }, kPidOptionMode, 0, 3.0f, PR_NO_EFFECT_VALUE},
    {"OptionMode_Saba_NoFastLinkRule", L"SABA", 0,
     [](SCapsRig& r) { r.Set(kPidFastLinkMode, 0, 0); }, kPidOptionMode, 0, 2.0f, PR_DONE},
    {"PhdEmulation_PriExpSecondHalf_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidDigiLinkMode, 0, 0); }, kPidPhdEmulationMode, 1, 1.0f,
     PR_NO_EFFECT_PARAM},
    {"PhdEmulation_PriExpFirstHalf_Allowed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidDigiLinkMode, 0, 0); }, kPidPhdEmulationMode, 0, 1.0f, PR_DONE},
    {"PhdEmulation_LyraSt_NoEffect", L"LYRAST", 0,
     [](SCapsRig& r) { r.Set(kPidDigiLinkMode, 0, 1); }, kPidPhdEmulationMode, 0, 1.0f,
     PR_NO_EFFECT_PARAM},
    {"DanteSr_Locked_OnlyLockedPlain", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidDanteLock, 1, 1); }, kPidDanteSrControl, 1, 2.0f, PR_DONE},
    {"DanteSr_Locked_OtherNoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidDanteLock, 1, 1); }, kPidDanteSrControl, 1, 1.0f, PR_NO_EFFECT_VALUE},
    {"DanteSr_EnrolledReadOnly_Managed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidDdmEnrollment, 1, 3); r.Set(kPidDdmPolicy, 1, 2); },
     kPidDanteSrControl, 1, 0.0f, PR_NO_EFFECT_VALUE},
    {"DanteSr_Unmanaged_LockedNoEffect", L"KALO", 0, [](SCapsRig&) {}, kPidDanteSrControl, 1, 2.0f,
     PR_NO_EFFECT_VALUE},
    {"DanteSr_Unmanaged_OtherAllowed", L"KALO", 0, [](SCapsRig&) {}, kPidDanteSrControl, 1, 0.0f,
     PR_DONE},
    {"SystemDelay_One_Refused", L"KALO", 0, [](SCapsRig&) {}, kPidSystemDelay, 0, 1.0f,
     PR_BAD_ENUM},
    {"SystemDelay_TwoAboveMinimum_Refused", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidMinSystemDelay, 0, 0); }, kPidSystemDelay, 0, 2.0f, PR_BAD_ENUM},
    {"SystemDelay_BelowMinimum_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidMinSystemDelay, 0, 5); }, kPidSystemDelay, 0, 3.0f,
     PR_NO_EFFECT_VALUE},
    {"SystemDelay_AtMinimum_Allowed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidMinSystemDelay, 0, 5); }, kPidSystemDelay, 0, 5.0f, PR_DONE},
    {"BrantLink_ModuleNotBrantLink_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 1, 1); }, kPidBrantLinkId, 1, 5.0f, PR_NO_EFFECT_PARAM},
    {"BrantLink_ModuleBrantLink_Allowed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 1, 3); }, kPidBrantLinkId, 1, 5.0f, PR_DONE},
    {"Mixer_NoGainSumFeature_NoEffect", L"KALO", 0, [](SCapsRig&) {}, kPidOutputGain, 5, 1.0f,
     PR_NO_EFFECT_PARAM},
    {"Mixer_GainSumFeature_Allowed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidGainSumFeature, 0, 1); }, kPidOutputGain, 5, 1.0f, PR_DONE},
    {"RouteDest_CoaxAtDsd128_OldFirmware_NoEffect", L"KALO", 1050002,
     [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 7); }, kPidRouteDestinations, 0, 24.0f, PR_NO_EFFECT_VALUE},
    {"RouteDest_CoaxAtDsd128_NewFirmware_Allowed", L"KALO", 1050003,
     [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 7); }, kPidRouteDestinations, 0, 24.0f, PR_DONE},
    {"RouteSrc_CoaxAtDsd128_OldFirmware_Allowed", L"KALO", 1050002,
     [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 7); }, kPidRouteSources, 0, 24.0f, PR_DONE},
    {"RouteSrc_DigiLinkSecondPortPriExp_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidDigiLinkMode, 0, 0); }, kPidRouteSources, 0, 7.0f,
     PR_NO_EFFECT_VALUE},
    {"RouteSrc_CardDigiLinkSecondPortPriPri_Allowed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidDigiLinkMode, 2, 1); }, kPidRouteSources, 0, 11.0f, PR_DONE},
    {"RouteSrc_CardMadiSecondPortRedundant_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 3, 1); r.Set(kPidRedundancy, 2, 1); },
     kPidRouteSources, 0, 30.0f, PR_NO_EFFECT_VALUE},
    {"RouteSrc_CardMadiHotlinkSecondPort_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 3, 2); }, kPidRouteSources, 0, 30.0f,
     PR_NO_EFFECT_VALUE},
    {"RouteSrc_CardMadiFirstPort_Allowed", L"KALO", 0,
     [](SCapsRig& r) { r.Set(kPidOptionMode, 3, 1); r.Set(kPidRedundancy, 2, 1); },
     kPidRouteSources, 0, 29.0f, PR_DONE},
    {"Ae6_BeyondMatrix_Refused", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidRouteSrcType, 2048, 3); }, kPidAe6Valid, 0, 2048.0f,
     PR_BAD_ENUM},
    {"Ae6_GeneratorsChannel_Allowed", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidRouteSrcType, 1936, 53); }, kPidAe6Valid, 0, 1936.0f,
     PR_DONE},
    {"Ae6_GeneratorsElsewhere_Refused", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidRouteSrcType, 100, 53); }, kPidAe6Valid, 0, 100.0f,
     PR_BAD_ENUM},
    {"Ae6_SourceAbsent_NotPresent", L"KALO", 0, [](SCapsRig&) {}, kPidAe6Valid, 0, 100.0f,
     PR_NOT_PRESENT},
    {"Ae6_AdChannel_Refused", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidRouteSrcType, 5, 0); }, kPidAe6Valid, 0, 5.0f,
     PR_BAD_ENUM},
    {"Ae6_AesWithConverter_NoEffect", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidRouteSrcType, 5, 3); r.Set(kPidAesRxSrcEna, 2, 1); },
     kPidAe6Valid, 0, 5.0f, PR_NO_EFFECT_VALUE},
    {"Ae6_AesWithoutConverter_Allowed", L"KALO", 0,
     [](SCapsRig& r) { PresentAt(r, kPidRouteSrcType, 5, 3); }, kPidAe6Valid, 0, 5.0f, PR_DONE},
};

// Empty fixture whose only job is to parameterise the test over RULE_CASE rows.
class DynamicRules : public ::testing::TestWithParam<RULE_CASE> {};

TEST_P(DynamicRules, GivesTheRuleCode)
{
    // Reference into the static table, so the row's lambda stays valid for the whole test.
    const RULE_CASE& tc = GetParam();
    // A fresh rig per row, so entries written by one row's setup never reach another row.
    SCapsRig rig(tc.devType);
    // Firmware is applied first, so the setup and the check both see the version the row asks for.
    rig.unit->SetFirmwareVersion(tc.fw);
    tc.setup(rig);
    // The check works on the flat index from rig.Index. Only the returned PARAM_RESULT is
    // compared, so a wrong code is reported against the row's name.
    EXPECT_EQ(rig.unit->CheckDynCaps(rig.Index(tc.id, tc.channel), tc.value), tc.expected);
}

// Test names come from each row's name field. GoogleTest requires these to be unique and made only
// of letters, digits and underscores, so a new row must follow that rule.
INSTANTIATE_TEST_SUITE_P(Table, DynamicRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On a freshly built KALO unit nothing has been marked present yet, so every entry's capability
// check must return PR_NOT_PRESENT, whatever the value.
TEST(CapabilityCheck, FreshUnit_EveryEntryNotPresent)
{
    SCapsRig rig(L"KALO");
    const uint32_t count = rig.unit->GetNumberParams();
    // ASSERT rather than EXPECT, so a table of the wrong size stops the test before the loop walks
    // it.
    ASSERT_EQ(count, KaloTables::NetEntryCount);
    // Mismatches are counted instead of asserted one by one. A broken unit then gives a single
    // failure line with the count rather than one line per entry.
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < count; ++i)
        wrong += rig.unit->CheckCaps(i, 0.0f, 0) != PR_NOT_PRESENT;
    EXPECT_EQ(wrong, 0u);
}

TEST(CapabilityCheck, OutsideUsableRange_StoredWithFour)
{
    // A usable maximum moved below the definition's (as the sample rate does to Mic Gain).
    SCapsRig rig(L"KALO");
    // Channel 0 of mic gain. The rig's Index maps the id and channel to the flat entry index used
    // by every unit call.
    const uint32_t gain = rig.Index(kPidMicGain, 0);
    rig.unit->SetPresent(gain, true);
    // Input type 1 is the mic input, as in MicGain_MicInput_Allowed. Without it the no-effect rule
    // for a non-mic input would answer first, and the usable-range result would never be reached.
    rig.Set(kPidAdInput, 0, 1);
    // Narrows only the usable range to -18..47 and leaves the definition's limits. So 60 lies
    // outside the usable band without being out of range.
    rig.unit->SetUsableRange(gain, -18.0f, 47.0f);
    EXPECT_EQ(rig.unit->CheckCaps(gain, 60.0f, 0), PR_OUTSIDE_USABLE);
    // SetParam returns the same PR_OUTSIDE_USABLE code as the check. The next line proves that
    // this code does not block the store.
    EXPECT_EQ(rig.unit->SetParam(gain, 60.0f, nullptr, false, true, 0, true, false), PR_OUTSIDE_USABLE);
    // The value is kept at 60 even though it lies outside the usable range. This is the difference
    // from a refused set, where the old value stays.
    EXPECT_FLOAT_EQ(rig.unit->Value(gain), 60.0f);
}

TEST(CapabilityCheck, LineOnlyCard_SetRefusedAndValueKept)
{
    SCapsRig rig(L"KALO");
    // The input selector at channel 0, which the board-type rule restricts.
    const uint32_t input = rig.Index(kPidAdInput, 0);
    rig.unit->SetPresent(input, true);
    // Every item is offered, so the static enum check cannot be what refuses value 1. The refusal
    // must come from the dynamic board rule.
    rig.unit->SetAllOffered(input, true);
    // A present board type of 0 at channel 0 is the line-only card that makes the mic input
    // unavailable.
    PresentAt(rig, kPidAdBoardType, 0, 0);
    // Setting input type 1 (mic) is refused with PR_BAD_ENUM, the same code the rule table expects
    // from CheckDynCaps.
    EXPECT_EQ(rig.unit->SetParam(input, 1.0f, nullptr, false, true, 0, true, false), PR_BAD_ENUM);
    // A refused set leaves the entry at its previous value of 0. Compare
    // OutsideUsableRange_StoredWithFour, where the value is stored.
    EXPECT_FLOAT_EQ(rig.unit->Value(input), 0.0f);
}

// --- routing-matrix channels ------------------------------------------------------------------

struct CHAN_CASE {
    // Row name, also used as the test name by the instantiation below.
    const char* name;
    const wchar_t* devType;
    // Applied before setup. The Dante rows use 2020000 and 2020001 to sit on either side of the
    // gate that changes how main Dante inputs are counted.
    uint32_t fw;
    // Writes the entries the availability rule reads, such as sample rate, option mode or frame
    // usage.
    std::function<void(SCapsRig&)> setup;
    uint32_t id;  // kPidCrossPoint for outputs, kPidRouteSrcType for inputs
    // First and last are both inclusive. The test loops with <=, so first equal to last checks
    // exactly one channel.
    uint32_t first;
    uint32_t last;
    PARAM_RESULT expected;  // for every channel first..last
};

// Other models: MADI coax outputs 592..655, option modules 656.. and 784.., DigiLink main 528..
const CHAN_CASE kChanCases[] = {
    {"Coax96k_First28Exist", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 3); }, kPidCrossPoint,
     592, 592 + 27, PR_DONE},
    {"Coax96k_29To32NeedExtendedFrame", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 3); },
     kPidCrossPoint, 592 + 28, 592 + 31, PR_NO_EFFECT_PARAM},
    {"Coax96kExtended_29To32Exist", L"KALO", 0,
     [](SCapsRig& r) {
         // Sample rate setting 3 alone leaves channels 592..619 (28 of them) available and
         // 620..623 not.
         r.Set(kPidActSampleRate, 0, 3);
         // Frame usage 1 on MADI port 0 makes 620..623 available as well, so 32 channels in all.
         // Channels 624 and above stay unavailable even then.
         r.Set(kPidMadiFrameUsage, 0, 1);
     },
     kPidCrossPoint, 592 + 28, 592 + 31, PR_DONE},
    {"Coax96kExtended_Above32Never", L"KALO", 0,
     [](SCapsRig& r) {
         r.Set(kPidActSampleRate, 0, 3);
         r.Set(kPidMadiFrameUsage, 0, 1);
     },
     kPidCrossPoint, 592 + 32, 592 + 63, PR_NO_EFFECT_PARAM},
    {"Coax48k_57To64NeedExtendedFrame", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 1); },
     kPidCrossPoint, 592 + 56, 592 + 63, PR_NO_EFFECT_PARAM},
    {"Coax48k_First56Exist", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 1); }, kPidCrossPoint,
     592, 592 + 55, PR_DONE},
    {"Coax48kExtended_AllExist", L"KALO", 0,
     [](SCapsRig& r) {
         // At sample rate setting 1 the coax port has 56 channels without the extended frame.
         r.Set(kPidActSampleRate, 0, 1);
         // With the extended frame all 64 channels, 592..655, exist. At setting 3 the same flag
         // adds only 4.
         r.Set(kPidMadiFrameUsage, 0, 1);
     },
     kPidCrossPoint, 592, 592 + 63, PR_DONE},
    {"Module1Madi_OutputsAbove64Never", L"KALO", 0,
     [](SCapsRig& r) {
         // Option mode 1 on module 0 makes the module at 656 work in MADI mode, as the row name
         // says.
         r.Set(kPidOptionMode, 0, 1);
         // Frame usage is set on channel 1 here, yet outputs 720..783 still give
         // PR_NO_EFFECT_PARAM. The extended frame never lifts the module past 64 channels.
         r.Set(kPidMadiFrameUsage, 1, 1);
     },
     kPidCrossPoint, 656 + 64, 656 + 127, PR_NO_EFFECT_PARAM},
    {"Module1Madi_InputsAbove64Never", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidOptionMode, 0, 1); },
     kPidRouteSrcType, 656 + 64, 656 + 127, PR_NO_EFFECT_PARAM},
    {"Module1Hotlink_AllOutputsAt384k", L"KALO", 0,
     [](SCapsRig& r) {
         // Option mode 2 is the Hotlink mode of the module at 656.
         r.Set(kPidOptionMode, 0, 2);
         // Even at sample rate setting 9, all 128 outputs 656..783 stay available, unlike the MADI
         // coax outputs, which shrink as the rate rises.
         r.Set(kPidActSampleRate, 0, 9);
     },
     kPidCrossPoint, 656, 656 + 127, PR_DONE},
    {"Module2Redundant_OutputsTakenOver", L"KALO", 0,
     [](SCapsRig& r) {
         // Redundancy on module 0 together with option mode 2 on module 1 makes module 1's
         // channels report PR_NO_EFFECT_VALUE rather than PR_NO_EFFECT_PARAM.
         r.Set(kPidRedundancy, 0, 1);
         r.Set(kPidOptionMode, 1, 2);
     },
     kPidCrossPoint, 784, 784 + 127, PR_NO_EFFECT_VALUE},
    {"Module2Redundant_InputsTakenOver", L"KALO", 0,
     [](SCapsRig& r) {
         // The same setup as the output row above. Inputs 784..911 answer the same way as the
         // outputs.
         r.Set(kPidRedundancy, 0, 1);
         r.Set(kPidOptionMode, 1, 2);
     },
     kPidRouteSrcType, 784, 784 + 127, PR_NO_EFFECT_VALUE},
    {"SabaDanteCard3_TxChannelsExist", L"SABA", 0,
     [](SCapsRig& r) {
         // Marks every destination 256..383 with type 46, the type these rows rely on to make the
         // Dante transmit count apply.
         for (uint32_t c = 256; c < 384; ++c)
             r.Set(kPidRouteDestType, c, 46);
         // A transmit count of 32 on card index 3 leaves 256..287 available and 288..383 not, as
         // the next row checks.
         r.Set(kPidDanteTxChannels, 3, 32);
     },
     kPidCrossPoint, 256, 256 + 31, PR_DONE},
    {"SabaDanteCard3_BeyondTxChannels", L"SABA", 0,
     [](SCapsRig& r) {
         // The same setup as the row above. Only the checked range differs, so the two rows
         // together split the block at 32.
         for (uint32_t c = 256; c < 384; ++c)
             r.Set(kPidRouteDestType, c, 46);
         // With 32 transmit channels, channel 288 is the first one reported as PR_NO_EFFECT_PARAM.
         r.Set(kPidDanteTxChannels, 3, 32);
     },
     kPidCrossPoint, 256 + 32, 256 + 127, PR_NO_EFFECT_PARAM},
    {"SabaAdatSpdif_FirstTwoCarryAudio", L"SABA", 0, [](SCapsRig& r) { r.Set(kPidAdatInStat, 0, 1); },
     kPidRouteSrcType, 1920, 1921, PR_DONE},
    {"SabaAdatSpdif_RestSilent", L"SABA", 0, [](SCapsRig& r) { r.Set(kPidAdatInStat, 0, 1); },
     kPidRouteSrcType, 1922, 1927, PR_NO_EFFECT_PARAM},
    {"SabaAdatOutSpdif_RestSilent", L"SABA", 0, [](SCapsRig& r) { r.Set(kPidAdatOutMode, 1, 1); },
     kPidCrossPoint, 1930, 1935, PR_NO_EFFECT_PARAM},
    {"SabaAdatAdat_AllChannels", L"SABA", 0, [](SCapsRig& r) { r.Set(kPidAdatInStat, 0, 0); },
     kPidRouteSrcType, 1920, 1935, PR_DONE},
    {"DigiLinkPriExp_First16Exist", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidDigiLinkMode, 0, 0); },
     kPidCrossPoint, 528, 528 + 15, PR_DONE},
    {"DigiLinkPriExp_Rest", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidDigiLinkMode, 0, 0); }, kPidRouteSrcType,
     528 + 16, 528 + 63, PR_NO_EFFECT_PARAM},
    {"DigiLinkPriPri_All64", L"KALO", 0, [](SCapsRig& r) { r.Set(kPidDigiLinkMode, 0, 1); }, kPidCrossPoint,
     528, 528 + 63, PR_DONE},
    {"LyraSt_OutsideItsBlocksAlwaysAvailable", L"LYRAST", 0,
     [](SCapsRig& r) {
         // Settings that limit KALO channels elsewhere: the DigiLink mode, a PCIe count of 0 and a
         // high sample rate. On LYRAST they leave 576..2047 untouched.
         r.Set(kPidDigiLinkMode, 0, 0);
         r.Set(kPidPcieChanCount, 0, 0);
         r.Set(kPidActSampleRate, 0, 7);
     },
     kPidCrossPoint, 576, 2047, PR_DONE},
    {"LyraSt_LowChannelsAlwaysAvailable", L"LYRAST", 0,
     [](SCapsRig& r) {
         // Without the PCIe count, the low channels 0..143 stay available on LYRAST under the same
         // DigiLink and rate settings.
         r.Set(kPidDigiLinkMode, 0, 0);
         r.Set(kPidActSampleRate, 0, 7);
     },
     kPidRouteSrcType, 0, 127 + 16, PR_DONE},
    {"LyraSt_PcieBeyondCount", L"LYRAST", 0, [](SCapsRig& r) { r.Set(kPidPcieChanCount, 0, 8); },
     kPidCrossPoint, 512 + 8, 575, PR_NO_EFFECT_PARAM},
    {"SabaBlock3AtDsd64_NoChannel", L"SABA", 0, [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 6); },
     kPidCrossPoint, 3072, 4095, PR_NO_EFFECT_PARAM},
    {"SabaBlock3At192k_First512", L"SABA", 0, [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 5); },
     kPidCrossPoint, 3072, 3072 + 511, PR_DONE},
    {"OldDanteMain96k_First32", L"KALO", 2020000, [](SCapsRig& r) { r.Set(kPidActSampleRate, 0, 3); },
     kPidRouteSrcType, 912 + 32, 975, PR_NO_EFFECT_PARAM},
    {"NewDanteMain_ByRxChannels", L"KALO", 2020001,
     [](SCapsRig& r) {
         // At firmware 2020001 the main Dante inputs follow the receive count and not the sample
         // rate. The old firmware at the same rate setting 3 stops after 32.
         r.Set(kPidActSampleRate, 0, 3);
         // A receive count of 48 makes 912..959 available.
         r.Set(kPidDanteRxChannels, 0, 48);
     },
     kPidRouteSrcType, 912, 912 + 47, PR_DONE},
};

// Empty fixture whose only job is to parameterise the test over CHAN_CASE rows.
class ChannelAvailability : public ::testing::TestWithParam<CHAN_CASE> {};

TEST_P(ChannelAvailability, EveryChannelOfTheRangeGivesTheCode)
{
    const CHAN_CASE& tc = GetParam();
    // A fresh rig per row, so no row inherits the setup of another.
    SCapsRig rig(tc.devType);
    rig.unit->SetFirmwareVersion(tc.fw);
    tc.setup(rig);
    // Every channel in the inclusive range is checked with candidate value 0, so the result
    // reflects availability rather than a rejected value.
    for (uint32_t c = tc.first; c <= tc.last; ++c)
        ASSERT_EQ(rig.unit->CheckDynCaps(rig.Index(tc.id, c), 0.0f), tc.expected) << "channel " << c;
}

// Names come from the rows, as with the rule table, and must be unique identifier-like strings.
INSTANTIATE_TEST_SUITE_P(Table, ChannelAvailability, ::testing::ValuesIn(kChanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelAvailability, ExistingChannel_EndsWithRangeCheck)
{
    SCapsRig rig(L"KALO");
    // A channel that exists still has its value checked against the limits. Crosspoint channel 0
    // with 5000 returns PR_OUT_OF_RANGE, not PR_DONE.
    EXPECT_EQ(rig.unit->CheckDynCaps(rig.Index(kPidCrossPoint, 0), 5000.0f), PR_OUT_OF_RANGE);
}

}  // namespace
