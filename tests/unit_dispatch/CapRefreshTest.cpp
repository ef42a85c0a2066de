// Follow-ups of a changed value: the entries listeners must read again (reason 2) in order, the
// per-unit labels of option interfaces, ADAT ports and DigiLink emulation modes, the route types
// of option cards, and the cross points enabled routing presets reserve (block id 256,
// reason 3).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "shared/vocab/VlKaloLabels.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/unit_dispatch/FacadeRig.h"

namespace {

// Block id that an enabled routing preset puts on each cross point it drives; the preset tests
// compare Block() results against it.
constexpr uint32_t kPresetBlock = 256;

// --- labels ------------------------------------------------------------------------------------

struct LABEL_CASE {
    const char* name;
    const wchar_t* devType;
    // Entries stored through Given before the change, as (id, channel, value), so that a case can
    // start from a module mode or redundancy that is already on.
    std::vector<std::tuple<uint32_t, uint32_t, float>> given;
    // The entry whose change should trigger the relabelling; with report set, the report must
    // store exactly this entry and value, because the test checks Stored against them either way.
    uint32_t setId;
    uint32_t setChannel;
    float value;
    // Each tuple names an entry and one of its enumeration items; the item number is a position in
    // that entry's label list, not a channel.
    std::vector<std::tuple<uint32_t, uint32_t, std::wstring>> labels;  // id, item, text
    // When set, the change arrives as this received text through Rx instead of through Set.
    const char* report = nullptr;  // the unit reports the value instead (read-only entries)
};

// gtest prints a failing parameter through this overload, so a failure shows the case name instead
// of a byte dump of the struct.
void PrintTo(const LABEL_CASE& c, std::ostream* os)
{
    *os << c.name;
}

class EnumLabels : public ::testing::TestWithParam<LABEL_CASE> {};

// Each expected label is checked together with a PCR_CAPS note for its entry, so rewriting a label
// without announcing it still fails.
TEST_P(EnumLabels, ChangeRewritesTheUnitsLabelsAndAnnouncesThem)
{
    const LABEL_CASE& c = GetParam();
    SFacadeRig rig(c.devType);
    for (const auto& [id, ch, v] : c.given)
        rig.Given(id, ch, v);
    if (c.report != nullptr)
        rig.Rx(c.report);
    else
        ASSERT_TRUE(ParamAccepted(rig.Set(c.setId, c.setChannel, c.value)));
    ASSERT_EQ(rig.Stored(c.setId, c.setChannel), c.value);
    for (const auto& [id, item, text] : c.labels) {
        EXPECT_EQ(rig.Label(id, item), text) << std::hex << id << std::dec << " label " << item;
        EXPECT_FALSE(rig.Notes(PCR_CAPS, id).empty()) << std::hex << id << " not announced";
    }
}

// The cases show how the numbering works. Module 0 uses route item 25 and sync item 15, and module
// 1 uses 26 and 16. Card 3 (channel 4) uses route item 31. Option mode 2 gives a Hotlink label and
// 1 gives a Madi label. With redundancy on, the " - 1" suffix is dropped. Mode 0 restores the
// table's own sync text. ADAT port 2 (channel 1) takes route item 5 and sync item 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnumLabels,
    ::testing::Values(
        LABEL_CASE{"HotlinkModule",
                   L"KALO",
                   {},
                   kPidOptionMode,
                   0,
                   2,
                   {{kPidRouteSources, 25, L"Hotlink module - 1"},
                    {kPidRouteDestinations, 25, L"Hotlink module - 1"},
                    {kPidSyncInput, 15, L"Hotlink 1"},
                    {kPidSampleRateAdapt, 15, L"Hotlink 1"}}},
        LABEL_CASE{"HotlinkModuleRedundant",
                   L"KALO",
                   {{kPidRedundancy, 0, 1}},
                   kPidOptionMode,
                   0,
                   2,
                   {{kPidRouteSources, 25, L"Hotlink module"}}},
        LABEL_CASE{"SecondMadiModule",
                   L"KALO",
                   {},
                   kPidOptionMode,
                   1,
                   1,
                   {{kPidRouteSources, 26, L"Madi module - 2"}, {kPidSyncInput, 16, L"Madi mod. 2"}}},
        LABEL_CASE{"RedundancyOnMadiModule",
                   L"KALO",
                   {{kPidOptionMode, 0, 1}},
                   kPidRedundancy,
                   0,
                   1,
                   {{kPidRouteSources, 25, L"Madi module"}, {kPidRouteDestinations, 25, L"Madi module"}}},
        LABEL_CASE{
            "HotlinkCard3", L"KALO", {}, kPidOptionMode, 4, 2, {{kPidRouteSources, 31, L"Hotlink card 3"}}},
        LABEL_CASE{"MadiCard3",
                   L"KALO",
                   {{kPidOptionMode, 4, 2}},
                   kPidOptionMode,
                   4,
                   1,
                   {{kPidRouteDestinations, 31, L"Madi card 3 - 1"}}},
        LABEL_CASE{"ModuleDisabledGetsItsSyncSourceBack",
                   L"KALO",
                   {{kPidOptionMode, 0, 1}},
                   kPidOptionMode,
                   0,
                   0,
                   {{kPidSyncInput, 15, pwcKaloSync[15]}}},
        LABEL_CASE{"AdatInSpdif",
                   L"KALO",
                   {},
                   kPidAdatInStat,
                   1,
                   1,
                   {{kPidRouteSources, 5, L"SPDIF 2"},
                    {kPidSyncInput, 4, L"SPDIF 2"},
                    {kPidSampleRateAdapt, 4, L"SPDIF 2"}},
                   ":gcuradatinmode,0,2,1\r"},
        LABEL_CASE{
            "AdatOutSpdif", L"KALO", {}, kPidAdatOutMode, 0, 1, {{kPidRouteDestinations, 4, L"SPDIF 1"}}}),
    [](const ::testing::TestParamInfo<LABEL_CASE>& info) { return std::string(info.param.name); });

// The SABA group from firmware 1.0.7.1 on: trigger ports are named too, and "AE6 Valid" is
// announced with the route types.
TEST(CapRefresh, SabaGroupFromFirmware1071_NamesTriggerPortsAndAnnouncesAe6)
{
    const struct {
        uint32_t firmware;
        bool groupF;
    } cases[] = {{1000700, false}, {1000701, true}};
    for (const auto& c : cases) {
        // A fresh rig for each firmware, so notes and labels from the first pass cannot leak into
        // the second.
        SFacadeRig rig(L"SABA");
        rig.Unit().SetFirmwareVersion(c.firmware);
        // Taken before the change, so the older firmware can be checked for leaving trigger port 3
        // untouched whatever its default text is.
        const std::wstring triggerBefore = rig.Label(kPidTriggerPort, 3);
        ASSERT_TRUE(ParamAccepted(rig.Set(kPidOptionMode, 0, 3.0f)));
        EXPECT_EQ(rig.Label(kPidRouteSources, 25), L"BrantLink module - 1");
        EXPECT_EQ(rig.Label(kPidSyncInput, 6), L"BrantLink 1");  // the SABA group's own index
        EXPECT_EQ(rig.Label(kPidTriggerPort, 3), c.groupF ? L"BrantLink module - 1" : triggerBefore);
        EXPECT_EQ(rig.Notes(PCR_CAPS, kPidAe6Valid).size(), c.groupF ? 1u : 0u) << c.firmware;

        // The ADAT report comes after the option mode change in the same rig, so it also checks
        // that the firmware rule holds for a second kind of follow-up.
        rig.Rx(":gcuradatinmode,0,1,1\r");  // ADAT In Stat (0) = 1
        EXPECT_EQ(rig.Label(kPidRouteSources, 4), L"SPDIF 1");
        if (c.groupF) {
            EXPECT_EQ(rig.Label(kPidTriggerPort, 0), L"SPDIF 1");
        }
    }
}

TEST(CapRefresh, RedundancyOn_AnnouncesTheTakenOverMadiPort)
{
    SFacadeRig rig(L"KALO");
    rig.Given(kPidOptionMode, 0, 1.0f);
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidRedundancy, 0, 1.0f)));
    // Redundancy on module 0 takes over the MADI port at instance 2, so each of its five MADI
    // entries is announced once there.
    for (uint32_t id :
         {kPidMadiFrameRate, kPidMadiFrameUsage, kPidMadiRxMode, kPidMadiChannelStatus, kPidMadiDsdMode})
        EXPECT_EQ(rig.Notes(PCR_CAPS, id, 2).size(), 1u) << std::hex << id;
    // Instance 1 is not part of the takeover, so it gets no announcement.
    EXPECT_TRUE(rig.Notes(PCR_CAPS, kPidMadiFrameRate, 1).empty());
}

TEST(CapRefresh, DigiLinkMode_DoublesTheHdioLabelOfEveryPortAtModeZero)
{
    SFacadeRig rig(L"KALO");
    // DigiLink channel 1 starts at 0 so that the Set below is a real change; only a change
    // triggers the follow-up.
    rig.Given(kPidDigiLinkMode, 1, 0.0f);
    rig.Given(kPidPhdEmulationMode, 3, 0.0f);
    // Channels 3 and 4 both hang off DigiLink channel 1. Channel 4 sits at mode 2, whose label
    // must stay the table's, which shows that only item 0 is rewritten.
    rig.Given(kPidPhdEmulationMode, 4, 2.0f);
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidDigiLinkMode, 1, 1.0f)));
    EXPECT_EQ(rig.Label(kPidPhdEmulationMode, 0, 3), L"2xHDIO");
    EXPECT_EQ(rig.Label(kPidPhdEmulationMode, 2, 4), pwcPHDEmuMode[2]);
    // Each emulation channel is announced with its current value, so listeners can read it again
    // without a value change.
    EXPECT_EQ(rig.Notes(PCR_CAPS, kPidPhdEmulationMode, 3), (std::vector<float>{0.0f}));
    EXPECT_EQ(rig.Notes(PCR_CAPS, kPidPhdEmulationMode, 4), (std::vector<float>{2.0f}));

    // Setting the mode back to 0 must restore the single "HDIO" text, so the doubled text is not
    // kept as the new base.
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidDigiLinkMode, 1, 0.0f)));
    EXPECT_EQ(rig.Label(kPidPhdEmulationMode, 0, 3), L"HDIO");
}

TEST(CapRefresh, DigiLinkMode_WithAnEmulationModeOutsideTheTable_LeavesLabelsAlone)
{
    // A mode the labels do not have never reaches the table from the unit; stored anyway, the
    // follow-up must not write outside the copy.
    SFacadeRig rig(L"KALO");
    rig.Given(kPidDigiLinkMode, 0, 0.0f);
    // Mode 40 is not one of the table's labels; the follow-up must still leave label 0 as "HDIO"
    // and announce the stored 40.
    rig.Given(kPidPhdEmulationMode, 0, 40.0f);
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidDigiLinkMode, 0, 1.0f)));
    EXPECT_EQ(rig.Label(kPidPhdEmulationMode, 0, 0), L"HDIO");
    EXPECT_EQ(rig.Notes(PCR_CAPS, kPidPhdEmulationMode, 0), (std::vector<float>{40.0f}));
}

TEST(CapRefresh, OptionCardMode_SetsTheRouteTypesOfItsSecondPort)
{
    SFacadeRig rig(L"KALO");
    // Pairs of (option mode, route type): Hotlink mode 2 gives type 31 and Madi mode 1 gives type
    // 32, applied one after the other to card 3.
    const std::pair<float, float> cases[] = {{2.0f, 31.0f}, {1.0f, 32.0f}};
    for (const auto& [mode, type] : cases) {
        ASSERT_TRUE(ParamAccepted(rig.Set(kPidOptionMode, 4, mode)));
        // The first, a middle and the last channel of the 64-wide range 1152..1215 that card 3's
        // second port covers.
        for (uint32_t ch : {1152u, 1183u, 1215u}) {
            EXPECT_EQ(rig.Stored(kPidRouteDestType, ch), type) << ch;
            EXPECT_EQ(rig.Stored(kPidRouteSrcType, ch), type) << ch;
        }
        // Channels 1151 and 1216 lie just outside the range and must keep their type.
        EXPECT_NE(rig.Stored(kPidRouteDestType, 1151), type);
        EXPECT_NE(rig.Stored(kPidRouteDestType, 1216), type);
    }
    // No announcement per channel: one for the types' instance 0 per change.
    EXPECT_EQ(rig.Notes(PCR_CAPS, kPidRouteDestType, 1152).size(), 0u);
    // Two mode changes give two notes on instance 0, even though 64 channels changed each time.
    EXPECT_EQ(rig.Notes(PCR_CAPS, kPidRouteDestType, 0).size(), 2u);
}

TEST(CapRefresh, UnchangedValue_TriggersNothing)
{
    SFacadeRig rig(L"KALO");
    // Given stores mode 2 without follow-ups, so the route label keeps its default Madi text
    // unless something wrongly relabels.
    rig.Given(kPidOptionMode, 0, 2.0f);
    // Its result is not checked: this Set only has to produce no caps note.
    rig.Set(kPidOptionMode, 0, 2.0f);
    rig.Rx(":goptmode,0,1,2\r");
    rig.Rx(":gadinpmode,0,1,1,0\r");
    rig.Rx(":gcuradatinmode,0,2,0\r");
    // Any PCR_CAPS note here would mean a follow-up ran for a value that did not change.
    for (const auto& note : rig.listener.m_vNotes)
        EXPECT_EQ(note.reason, PCR_VALUE) << "reason " << note.reason << " for " << note.index;
    // Still the default Madi label even though mode 2 is stored, which proves no follow-up ran.
    EXPECT_EQ(rig.Label(kPidRouteSources, 25), L"Madi module - 1");
}

TEST(CapRefresh, AdInputReport_AnnouncesItsControlsInOrderBeforeTheValue)
{
    SFacadeRig rig(L"KALO");
    // Wire card 1 and input 3 map to instance 2 of each AD control.
    rig.Rx(":gadinpmode,0,1,3,1\r");  // card 1, input 3: Mic
    std::vector<std::pair<uint32_t, uint32_t>> heard;
    for (const auto& note : rig.listener.m_vNotes)
        heard.emplace_back(note.reason, note.index);
    // The order matters: listeners get every caps note for the controls before the value note of
    // the AD input itself, so they reread the controls before acting on the new input.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {PCR_CAPS, rig.Index(kPidMicGain, 2)},  {PCR_CAPS, rig.Index(kPidLineClipLevel, 2)},
        {PCR_CAPS, rig.Index(kPidInstGain, 2)}, {PCR_CAPS, rig.Index(kPidPhantomPower, 2)},
        {PCR_CAPS, rig.Index(kPidAdGroup, 2)},  {PCR_VALUE, rig.Index(kPidAdInput, 2)},
    };
    EXPECT_EQ(heard, expected);

    // A control the unit lacks is not announced.
    rig.Clear();
    // Marking phantom power absent must only drop its announcement; instrument gain, which is
    // still present, is announced once.
    rig.Unit().SetPresent(rig.Index(kPidPhantomPower, 2), false);
    rig.Rx(":gadinpmode,0,1,3,2\r");
    EXPECT_TRUE(rig.Notes(PCR_CAPS, kPidPhantomPower, 2).empty());
    EXPECT_EQ(rig.Notes(PCR_CAPS, kPidInstGain, 2).size(), 1u);
}

// --- routing preset reservations ---------------------------------------------------------------

// A KALO whose preset 2 sends slot 5 to output 10 (cross point 9) and preset 3 slot 0 to output
// 10 too; neither is enabled.
struct SPresetRig : SFacadeRig {
    // Preset out channels are numbered as preset × 256 + slot, so 256 * 2 + 5 is slot 5 of preset
    // 2.
    SPresetRig() : SFacadeRig(L"KALO")
    {
        Given(kPidPresetOutChan, 256 * 2 + 5, 10.0f);
        Given(kPidPresetOutChan, 256 * 3 + 0, 10.0f);
    }
    uint32_t Block(uint32_t output)
    {
        // Output numbers count from 1 and cross point instances from 0, so output 10 is cross
        // point 9.
        return Params().GetBlockID(static_cast<int32_t>(Index(kPidCrossPoint, output - 1)));
    }
    // Counts PCR_BLOCK notes; each reservation and each release of the cross point adds one.
    size_t BlockNotes(uint32_t output) { return Notes(PCR_BLOCK, kPidCrossPoint, output - 1).size(); }
};

TEST(PresetReservation, EnabledPresetReservesItsCrossPointUntilDisabled)
{
    SPresetRig rig;
    ASSERT_EQ(rig.Set(kPidPresetEnable, 2, 1.0f), PR_DONE);
    EXPECT_EQ(rig.Block(10), kPresetBlock);
    EXPECT_EQ(rig.BlockNotes(10), 1u);
    // While the preset holds the cross point, a Set is refused with block id 0 as well as with
    // another id such as 5.
    EXPECT_EQ(rig.Set(kPidCrossPoint, 9, 3.0f, 0), PR_NOT_SETTABLE);
    EXPECT_EQ(rig.Set(kPidCrossPoint, 9, 3.0f, 5), PR_NOT_SETTABLE);
    // Output 11 is driven by no preset, so enabling preset 2 leaves it unreserved.
    EXPECT_EQ(rig.Block(11), 0u);

    ASSERT_EQ(rig.Set(kPidPresetEnable, 2, 0.0f), PR_DONE);
    EXPECT_EQ(rig.Block(10), 0u);
    // One note when the reservation was taken and one when it was released.
    EXPECT_EQ(rig.BlockNotes(10), 2u);
    // After release, a Set with block id 0 is accepted again.
    EXPECT_TRUE(ParamAccepted(rig.Set(kPidCrossPoint, 9, 3.0f, 0)));
}

TEST(PresetReservation, CrossPointStaysReservedWhileAnotherEnabledPresetDrivesIt)
{
    SPresetRig rig;
    rig.Set(kPidPresetEnable, 2, 1.0f);
    rig.Set(kPidPresetEnable, 3, 1.0f);
    // Both presets drive output 10, yet the second enable adds no block note because the cross
    // point is already reserved.
    EXPECT_EQ(rig.BlockNotes(10), 1u);  // reserved once

    rig.Set(kPidPresetEnable, 2, 0.0f);
    // Preset 3 is still enabled and still drives output 10, so disabling preset 2 keeps the
    // reservation.
    EXPECT_EQ(rig.Block(10), kPresetBlock);
    rig.Set(kPidPresetEnable, 3, 0.0f);
    EXPECT_EQ(rig.Block(10), 0u);
}

TEST(PresetReservation, EditorsBlockIdSurvivesEnableAndDisable)
{
    SPresetRig rig;
    // An editor's own block id 17, placed before any preset is enabled.
    ASSERT_EQ(rig.Params().BlockParam(rig.Index(kPidCrossPoint, 9), 17), PR_DONE);
    rig.Set(kPidPresetEnable, 2, 1.0f);
    // The preset does not overwrite the editor's id; a preset's reservation only fills a free
    // cross point.
    EXPECT_EQ(rig.Block(10), 17u);
    rig.Set(kPidPresetEnable, 2, 0.0f);
    EXPECT_EQ(rig.Block(10), 17u);
    // Neither the enable nor the disable produced a note of its own.
    EXPECT_EQ(rig.BlockNotes(10), 1u);  // the editor's own
}

// An editor held the cross point while the unit enabled the preset; when the editor lets go,
// the preset's reservation takes over, so the output is not left open to every caller.
TEST(PresetReservation, EditorReleasingACrossPointOfAnEnabledPreset_GivesItToThePreset)
{
    SPresetRig rig;
    const uint32_t cross = rig.Index(kPidCrossPoint, 9);
    ASSERT_EQ(rig.Params().BlockParam(cross, 17), PR_DONE);
    // Preset 2 is enabled by the unit; the cross point is already held by id 17, so only the
    // preset's enabled state is recorded.
    rig.Rx(":grtpreena,0,3,1\r");
    ASSERT_EQ(rig.Block(10), 17u);

    // Releasing with id 0 is the moment the enabled preset must take the cross point back.
    ASSERT_EQ(rig.Params().BlockParam(cross, 0), PR_DONE);
    EXPECT_EQ(rig.Block(10), kPresetBlock);
    EXPECT_EQ(rig.BlockNotes(10), 2u);  // the editor's hold, then the preset's
    EXPECT_EQ(rig.Set(kPidCrossPoint, 9, 3.0f, 0), PR_NOT_SETTABLE);
    // Once the preset holds the cross point, the editor's former id 17 no longer gets through
    // either.
    EXPECT_EQ(rig.Set(kPidCrossPoint, 9, 3.0f, 17), PR_NOT_SETTABLE);

    // Released with no enabled preset driving it, the cross point is free.
    ASSERT_EQ(rig.Params().BlockParam(rig.Index(kPidCrossPoint, 10), 18), PR_DONE);
    ASSERT_EQ(rig.Params().BlockParam(rig.Index(kPidCrossPoint, 10), 0), PR_DONE);
    EXPECT_EQ(rig.Block(11), 0u);
}

TEST(PresetReservation, MovedOutputOfAnEnabledPresetMovesTheReservation)
{
    SPresetRig rig;
    rig.Set(kPidPresetEnable, 2, 1.0f);
    // Preset 2 is enabled, so moving slot 5 from output 10 to 11 frees output 10 and reserves
    // output 11.
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidPresetOutChan, 256 * 2 + 5, 11.0f, 0)));
    EXPECT_EQ(rig.Block(10), 0u);
    EXPECT_EQ(rig.Block(11), kPresetBlock);
}

TEST(PresetReservation, MovedOutputOfADisabledPresetKeepsAnotherPresetsReservation)
{
    SPresetRig rig;
    rig.Set(kPidPresetEnable, 3, 1.0f);
    ASSERT_EQ(rig.Block(10), kPresetBlock);
    // Preset 2 is disabled here; its move must not release output 10, which enabled preset 3 still
    // drives.
    ASSERT_TRUE(ParamAccepted(rig.Set(kPidPresetOutChan, 256 * 2 + 5, 11.0f)));
    EXPECT_EQ(rig.Block(10), kPresetBlock);
    EXPECT_EQ(rig.Block(11), 0u);
}

TEST(PresetReservation, PresetEnabledByTheUnit_ReservesLikeASet)
{
    SPresetRig rig;
    // The preset field on the wire counts from 1, so 3 is preset 2; the reservation follows just
    // as it does for a Set.
    rig.Rx(":grtpreena,0,3,1\r");  // preset 2 (from 1 on the wire)
    EXPECT_EQ(rig.Stored(kPidPresetEnable, 2), 1.0f);
    EXPECT_EQ(rig.Block(10), kPresetBlock);
}

}  // namespace
