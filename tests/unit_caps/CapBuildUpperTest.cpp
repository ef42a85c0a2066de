// The LYRAST and SABA-group capability builders, fed the way a unit configures them: the
// replies to a full resync ("ghwconf" with status, part number and serial per module slot,
// "gswver" with the firmware texts). Expected sets are written from the models' descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_caps/TestCapsUnit.h"
#include "tests/unit_caps/UnitConfigReplies.h"

namespace {

// Enum item numbers as returned by OfferedList, in ascending order.
typedef std::vector<uint32_t> ITEMS;

typedef SUnitSlotReply SLOT;

// Part number text for a board kind, in the form the replies carry.
std::string Part(VL_BOARD_KIND kind)
{
    return UnitPart(kind);
}

// Main-board slot reply with the given firmware text.
SLOT Main(VL_BOARD_KIND kind, const std::string& fw)
{
    return UnitMainBoard(kind, fw);
}

// Reply for a card in numbered card slot card, holding a board of the given kind.
SLOT Card(uint32_t card, VL_BOARD_KIND kind)
{
    return UnitCard(card, kind);
}

// A full resync answered with these slots; the builder has run once when it returns.
void Configure(SCapsRig& rig, const std::vector<SLOT>& slots)
{
    // The reply builder needs the model's card-slot count: 22 for the SABA group, 19 otherwise.
    const uint32_t cardSlots = CKALOParamTable::IsSabaGroup(rig.unit->DeviceType()) ? 22 : 19;
    ASSERT_EQ(rig.unit->Resync(true), VL_OK);
    // Drops the requests the resync sent, so only replies are fed.
    rig.Take();
    rig.Feed(UnitConfigReplies(cardSlots, slots));
    ASSERT_FALSE(rig.link.m_vStates.empty());
    // Bit 0x2 in the last link state is what this helper takes as proof that the build has
    // finished.
    ASSERT_EQ(rig.link.m_vStates.back() & 0x2u, 0x2u);
}

std::vector<SLOT> LyraSt(const std::string& fw, bool thunderbolt)
{
    // The Thunderbolt module sits in module slot 1, with its own firmware text.
    std::vector<SLOT> slots{Main(BOARD_MAIN_LYRAST, fw)};
    if (thunderbolt)
        slots.push_back({1, 1, Part(BOARD_THUNDERBOLT), "'tbfw','1.2.0.0'"});
    return slots;
}

// A SABA with every card slot filled: AD, DA, Dante, MADI Dual SRC, VPR, DigiLink, SDI and
// AES/EBU cards, both modules.
std::vector<SLOT> FullSaba(const std::string& fw = "1.1.0.8")
{
    // Fills every card slot from 1 to 8, with Thunderbolt in module slot 1 and SFP in module slot
    // 21.
    return {Main(BOARD_MAIN_SABA, fw),
            {1, 1, Part(BOARD_THUNDERBOLT), "'tbfw','1.2.0.0'"},
            {21, 1, Part(BOARD_SFP), ""},
            Card(1, BOARD_AD_MIC),
            Card(2, BOARD_DA),
            Card(3, BOARD_DANTE),
            Card(4, BOARD_MADI_DUAL_SRC),
            Card(5, BOARD_VPR),
            Card(6, BOARD_DIGILINK),
            Card(7, BOARD_SDI),
            Card(8, BOARD_AES_EBU)};
}

// Collects the reasons reported for one index, in order, so a repeated report shows up as a
// repeated entry.
std::vector<uint32_t> Notified(const SCapsRig& rig, uint32_t index)
{
    std::vector<uint32_t> reasons;
    for (const auto& note : rig.facade.m_vNotes)
        if (note.index == index)
            reasons.push_back(note.reason);
    return reasons;
}

// Reads the definition of one instance, and fails the test if the index has none.
PARAM_DEF Def(SCapsRig& rig, uint32_t id, uint32_t channel)
{
    PARAM_DEF def;
    EXPECT_EQ(rig.unit->GetParamDef(rig.Index(id, channel), &def), PR_DONE);
    return def;
}

// ------------------------------------------------------------------------------------ LYRAST

TEST(LyraStBuilder, ThunderboltModule_ChannelsAndOffers)
{
    // Channels 512, 543 and 575 are the first, a middle and the last of the block from 512 to 575.
    // It exists only with the module fitted and otherwise keeps type 58.
    for (const bool tb : {false, true}) {
        SCapsRig rig(L"LYRAST");
        Configure(rig, LyraSt("1.0.8.12", tb));
        for (uint32_t c : {512u, 543u, 575u}) {
            for (uint32_t id : {kPidCrossPoint, kPidRouteSrcType, kPidRouteDestType, kPidInputLabel,
                                kPidOutputLabel, kPidOutputGain})
                EXPECT_EQ(rig.Present(id, c), tb) << std::hex << id << std::dec << " " << c;
            EXPECT_EQ(rig.Get(kPidRouteSrcType, c), tb ? 52.0f : 58.0f) << c;
            EXPECT_EQ(rig.Get(kPidRouteDestType, c), tb ? 52.0f : 58.0f) << c;
        }
        ITEMS sources{0, 4, 5, 6, 7, 43};
        ITEMS dests{1, 4, 5, 6, 7, 43};
        ITEMS adapt{0, 3, 4, 5, 6, 7};
        if (tb) {
            sources.push_back(52);
            dests.push_back(52);
            // The module adds item 52 to both route lists and item 8 to sample-rate adaption.
            adapt.push_back(8);
        }
        EXPECT_EQ(rig.OfferedList(kPidRouteSources), sources) << tb;
        EXPECT_EQ(rig.OfferedList(kPidRouteDestinations), dests) << tb;
        EXPECT_EQ(rig.OfferedList(kPidSampleRateAdapt), adapt) << tb;
        EXPECT_EQ(rig.OfferedList(kPidSyncInput), (ITEMS{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(rig.Present(kPidInputStatus, 5), tb);
        // PPM reaches channel 255 in 16-bit form, with or without the module.
        EXPECT_EQ(rig.unit->PpmChanMax(), 255u);
        EXPECT_TRUE(rig.unit->Ppm16Bit());
    }
}

TEST(LyraStBuilder, MatrixChannels_RolesAndTypes)
{
    SCapsRig rig(L"LYRAST");
    Configure(rig, LyraSt("1.0.8.12", true));
    struct ROW {
        uint32_t channel;
        bool source;
        bool dest;
        float srcType;
        float dstType;
    };
    // Rows sit on the edges of each channel block: 0–17, 18–21, 32–47, 64–95 (sources only),
    // 128–191, 192, 224, 256, 1024–1279. Gaps such as 22, 96, 320 and 1280 take neither role.
    const ROW rows[] = {
        {0, true, true, 0, 1},        {17, true, true, 0, 1},       {18, true, true, 1, 1},
        {21, true, true, 1, 1},       {22, false, false, 58, 58},   {32, true, true, 4, 4},
        {47, true, true, 5, 5},       {64, true, false, 54, 54},    {95, true, false, 54, 54},
        {96, false, false, 58, 58},   {128, true, true, 6, 6},      {191, true, true, 7, 7},
        {192, true, true, 55, 55},    {224, true, true, 56, 56},    {256, true, true, 43, 43},
        {320, false, false, 58, 58},  {1024, true, true, 57, 57},   {1279, true, true, 57, 57},
        {1280, false, false, 58, 58}, {2047, false, false, 58, 58},
    };
    for (const ROW& row : rows) {
        const uint32_t c = row.channel;
        // Cross points belong to the sources on this model.
        EXPECT_EQ(rig.Present(kPidCrossPoint, c), row.source) << c;
        EXPECT_EQ(rig.Present(kPidRouteSrcType, c), row.source) << c;
        EXPECT_EQ(rig.Present(kPidInputLabel, c), row.source) << c;
        EXPECT_EQ(rig.Present(kPidRouteDestType, c), row.dest) << c;
        EXPECT_EQ(rig.Present(kPidOutputLabel, c), row.dest) << c;
        EXPECT_EQ(rig.Present(kPidOutputGain, c), row.dest) << c;
        EXPECT_FALSE(rig.Present(kPidInputGain, c)) << c;
        EXPECT_EQ(rig.Get(kPidRouteSrcType, c), row.srcType) << c;
        EXPECT_EQ(rig.Get(kPidRouteDestType, c), row.dstType) << c;
    }
    // Channels above the matrix are never present and keep their values.
    EXPECT_FALSE(rig.Present(kPidCrossPoint, 3000));
    // Outside the matrix the value stays 0, not the 58 given to absent channels inside it.
    EXPECT_EQ(rig.Get(kPidRouteSrcType, 3000), 0.0f);
}

TEST(LyraStBuilder, PcieChannelCount_WithModuleFromFirmware1000801)
{
    struct ROW {
        bool tb;
        const char* fw;
        bool present;
    };
    for (const ROW& row : {ROW{true, "1.0.8.0", false}, ROW{true, "1.0.8.1", true},
                           ROW{false, "1.0.8.1", false}, ROW{true, "0.0.1.5", false}}) {
        SCapsRig rig(L"LYRAST");
        Configure(rig, LyraSt(row.fw, row.tb));
        EXPECT_EQ(rig.Present(kPidPcieChanCount), row.present) << row.fw << " " << row.tb;
        uint32_t index = 0;
        // GetParamIndex must agree with presence: PR_NOT_FOUND exactly when the entry is absent.
        EXPECT_EQ(rig.unit->GetParamIndex(kPidPcieChanCount, 0, &index),
                  row.present ? PR_DONE : PR_NOT_FOUND);
    }
}

TEST(LyraStBuilder, HeadphoneLevels_RangeByFirmwareAndMinus30AfterEveryRun)
{
    for (const auto& [fw, max] : {std::pair{"0.0.1.4", 16.0f}, std::pair{"0.0.1.5", 19.0f}}) {
        SCapsRig rig(L"LYRAST");
        Configure(rig, LyraSt(fw, false));
        for (uint32_t c : {17u, 18u}) {
            const PARAM_DEF def = Def(rig, kPidMaxOutputLevel, c);
            EXPECT_EQ(def.min, -80.0f) << fw;
            EXPECT_EQ(def.usableMin, -80.0f) << fw;
            EXPECT_EQ(def.max, max) << fw;
            EXPECT_EQ(def.usableMax, max) << fw;
            EXPECT_EQ(def.def, -30.0f) << fw;
            EXPECT_EQ(rig.Get(kPidMaxOutputLevel, c), -30.0f) << fw;
            const uint32_t index = rig.Index(kPidMaxOutputLevel, c);
            // -79 is inside the range, while half a step above the maximum is refused.
            EXPECT_EQ(rig.unit->CheckCaps(index, -79.0f, 0), PR_DONE);
            EXPECT_EQ(rig.unit->CheckCaps(index, max + 0.5f, 0), PR_OUT_OF_RANGE);
        }
        // Line outputs: -66 to 18 usable within the table's -66 to 24; the monitor keeps the table's.
        const PARAM_DEF line = Def(rig, kPidMaxOutputLevel, 5);
        EXPECT_EQ(line.min, -66.0f);
        EXPECT_EQ(line.usableMin, -66.0f);
        EXPECT_EQ(line.max, 24.0f);
        EXPECT_EQ(line.usableMax, 18.0f);
        // 20 lies within the table's limit of 24 but above the usable 18, so it is flagged rather
        // than refused.
        EXPECT_EQ(rig.unit->CheckCaps(rig.Index(kPidMaxOutputLevel, 5), 20.0f, 0), PR_OUTSIDE_USABLE);
        const PARAM_DEF monitor = Def(rig, kPidMaxOutputLevel, 0);
        EXPECT_EQ(monitor.min, -60.0f);
        EXPECT_EQ(monitor.max, 24.0f);

        // Another value in between: the next run writes -30 again, without a report.
        rig.unit->SetValue(rig.Index(kPidMaxOutputLevel, 17), 3.0f);
        rig.unit->SetValue(rig.Index(kPidPhdEmulationMode, 4), 1.0f);
        rig.facade.m_vNotes.clear();
        rig.unit->UpdateCaps();
        EXPECT_EQ(rig.Get(kPidMaxOutputLevel, 17), -30.0f);
        EXPECT_EQ(rig.Get(kPidPhdEmulationMode, 4), 5.0f);
        EXPECT_TRUE(rig.facade.m_vNotes.empty());
    }
}

TEST(LyraStBuilder, InputsAndOutputs_OffersAndPresence)
{
    SCapsRig rig(L"LYRAST");
    Configure(rig, LyraSt("1.0.8.11", false));
    // Instance 0 offers only item 1. Instance 1 offers 1 and 2, and instances 2 to 17 offer only
    // 0.
    EXPECT_EQ(rig.OfferedList(kPidAdSource, 0), (ITEMS{1}));
    EXPECT_EQ(rig.OfferedList(kPidAdInput, 1), (ITEMS{1, 2}));
    EXPECT_EQ(rig.OfferedList(kPidAdInput, 2), (ITEMS{0}));
    EXPECT_EQ(rig.OfferedList(kPidAdInput, 17), (ITEMS{0}));
    // Instance 30 is present and refuses every value.
    for (uint32_t id : {kPidAdSource, kPidAdInput}) {
        EXPECT_TRUE(rig.Present(id, 30));
        for (float value : {0.0f, 1.0f, 2.0f})
            EXPECT_EQ(rig.unit->CheckCaps(rig.Index(id, 30), value, 0), PR_BAD_ENUM) << value;
    }
    EXPECT_TRUE(rig.Present(kPidMicGain, 1));
    EXPECT_FALSE(rig.Present(kPidMicGain, 2));
    EXPECT_TRUE(rig.Present(kPidInstGain, 1));
    EXPECT_TRUE(rig.Present(kPidAdMute, 17));
    EXPECT_FALSE(rig.Present(kPidAdMute, 18));
    EXPECT_FALSE(rig.Present(kPidLineClipLevel, 1));
    EXPECT_EQ(Def(rig, kPidLineClipLevel, 2).max, 24.0f);
    EXPECT_EQ(Def(rig, kPidLineClipLevel, 2).usableMax, 24.0f);
    EXPECT_TRUE(rig.Present(kPidDaMute, 18));
    EXPECT_FALSE(rig.Present(kPidDaMute, 19));
    EXPECT_TRUE(rig.Present(kPidDaType, 18));
    EXPECT_TRUE(rig.OfferedList(kPidDaType, 0).empty());
    EXPECT_FALSE(rig.Present(kPidDaFilter, 17));  // below 1000812
    EXPECT_TRUE(rig.Present(kPidDaCarrier, 21));
    EXPECT_EQ(rig.OfferedList(kPidPhdEmulationMode, 0), (ITEMS{5}));
    EXPECT_FALSE(rig.Present(kPidPhdEmulationMode, 2));
    EXPECT_EQ(Def(rig, kPidPhdEmulationMode, 17).def, 5.0f);
    EXPECT_TRUE(rig.Present(kPidDhcpEnable, 2));
    EXPECT_FALSE(rig.Present(kPidDhcpEnable, 3));
    EXPECT_FALSE(rig.Present(kPidDnsAddress, 0));  // DNS
    EXPECT_TRUE(rig.Present(kPidSwitchState, 12));
    EXPECT_TRUE(rig.Present(kPidLedColour, 41));
    // EQ types cover instances 0 to 8447, and EQ delays 0 to 1039.
    EXPECT_TRUE(rig.Present(kPidEqType, 8447));
    EXPECT_FALSE(rig.Present(kPidEqType, 8448));
    EXPECT_EQ(Def(rig, kPidEqDelay, 1039).max, 300.0f);
    EXPECT_FALSE(rig.Present(kPidEqDelay, 1040));
    EXPECT_EQ(Def(rig, kPidSumInput, 400).max, 2048.0f);
    EXPECT_EQ(rig.Get(kPidEqAvailable), 1.0f);
    for (uint32_t id :
         {kPidSwitchMode, kPidPresetEnable, kPidEqCrossPoint, kPidInChannelName, kPidAllCardFeature})
        EXPECT_FALSE(rig.Present(id, 0)) << std::hex << id;

    SCapsRig newer(L"LYRAST");
    Configure(newer, LyraSt("1.0.8.12", false));
    EXPECT_TRUE(newer.Present(kPidDaFilter, 17));
}

TEST(LyraStBuilder, AliasTexts)
{
    SCapsRig rig(L"LYRAST");
    Configure(rig, LyraSt("1.0.8.12", false));
    const std::map<uint32_t, std::wstring> inputs = {
        {0, L"Mic/inst 1"}, {1, L"Mic/inst 2"}, {2, L"Line 1"}, {17, L"Line 16"}};
    // The texts exist for inputs 0 to 17 and outputs 0 to 21; one past each range is absent.
    for (const auto& [c, text] : inputs)
        EXPECT_EQ(rig.unit->Text(rig.Index(kPidInputAlias, c)), text) << c;
    const std::map<uint32_t, std::wstring> outputs = {
        {0, L"Mon L"},         {1, L"Mon R"},         {2, L"Line 1"},        {17, L"Line 16"},
        {18, L"Headphone 1L"}, {19, L"Headphone 1R"}, {20, L"Headphone 2L"}, {21, L"Headphone 2R"}};
    for (const auto& [c, text] : outputs)
        EXPECT_EQ(rig.unit->Text(rig.Index(kPidOutputAlias, c)), text) << c;
    EXPECT_FALSE(rig.Present(kPidInputAlias, 18));
    EXPECT_FALSE(rig.Present(kPidOutputAlias, 22));
}

TEST(LyraStBuilder, ClosingStep_ConverterValuesReportedOnce)
{
    SCapsRig rig(L"LYRAST");
    Configure(rig, LyraSt("1.0.8.12", false));
    // 18 AD and 19 DA converters are marked present, and every other instance up to 63 stays 0.
    for (uint32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(rig.Get(kPidAdPresent, i), i <= 17 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(rig.Get(kPidDaPresent, i), i <= 18 ? 1.0f : 0.0f) << i;
    }
    EXPECT_EQ(rig.Get(kPidDaType, 0), 1.0f);
    EXPECT_EQ(rig.Get(kPidDaType, 17), 2.0f);
    EXPECT_EQ(rig.Get(kPidDaType, 18), 2.0f);
    // Instances the closing step does not touch keep their earlier values: type 0 and channel
    // count 1.
    EXPECT_EQ(rig.Get(kPidDaType, 5), 0.0f);  // kept
    for (uint32_t c : {0u, 17u, 18u})
        EXPECT_EQ(rig.Get(kPidDaChannelCount, c), 2.0f) << c;
    EXPECT_EQ(rig.Get(kPidDaChannelCount, 5), 1.0f);  // kept
    // Each value the closing step changed is reported once, with PCR_VALUE.
    for (uint32_t index : {rig.Index(kPidAdPresent, 0), rig.Index(kPidDaPresent, 18),
                           rig.Index(kPidDaType, 17), rig.Index(kPidDaChannelCount, 0)})
        EXPECT_EQ(Notified(rig, index), (std::vector<uint32_t>{PCR_VALUE})) << index;
    // Unchanged values are not reported.
    EXPECT_TRUE(Notified(rig, rig.Index(kPidDaType, 5)).empty());
    EXPECT_TRUE(Notified(rig, rig.Index(kPidAdPresent, 18)).empty());
}

// ---------------------------------------------------------------------------- SABA group

TEST(SabaBuilder, DigiLinkMainBoard_PortsInPlaceOfAdat)
{
    // The DigiLink main board puts its ports on channels 1856 to 1919, with type 6 below 1888 and
    // 7 from there on. The ADAT channels 1920 to 1935, and sync items 3 and 4, exist only on the
    // other board.
    for (const bool digi : {false, true}) {
        SCapsRig rig(L"SABA");
        Configure(rig, {Main(digi ? BOARD_MAIN_LYRAII : BOARD_MAIN_SABA, "1.1.0.8")});
        for (uint32_t c = 1856; c <= 1919; ++c) {
            ASSERT_EQ(rig.Present(kPidCrossPoint, c), digi) << c;
            ASSERT_EQ(rig.Present(kPidRouteSrcType, c), digi) << c;
            ASSERT_EQ(rig.Get(kPidRouteSrcType, c), digi ? (c < 1888 ? 6.0f : 7.0f) : 58.0f) << c;
            ASSERT_EQ(rig.Get(kPidRouteDestType, c), digi ? (c < 1888 ? 6.0f : 7.0f) : 58.0f) << c;
        }
        for (uint32_t c = 1920; c <= 1935; ++c) {
            ASSERT_EQ(rig.Present(kPidCrossPoint, c), !digi) << c;
            ASSERT_EQ(rig.Get(kPidRouteSrcType, c), digi ? 58.0f : (c < 1928 ? 4.0f : 5.0f)) << c;
        }
        EXPECT_EQ(rig.OfferedList(kPidSyncInput),
                  digi ? (ITEMS{0, 1, 2, 5, 8}) : (ITEMS{0, 1, 2, 3, 4, 5, 8}));
        EXPECT_EQ(rig.OfferedList(kPidSampleRateAdapt), (ITEMS{0, 3, 4, 5, 8}));
        EXPECT_EQ(rig.Present(kPidAdatInMode, 1), !digi);
        EXPECT_EQ(rig.Present(kPidDigiLinkMode, 0), digi);
        // PHD emulation exists only with the DigiLink board.
        EXPECT_EQ(rig.Present(kPidPhdEmulationMode, 1), digi);
        if (digi) {
            EXPECT_EQ(rig.OfferedList(kPidPhdEmulationMode, 0), (ITEMS{3}));
        }
        // Route-source items follow the board: 6 with DigiLink, 4 with ADAT.
        EXPECT_EQ(rig.Offered(kPidRouteSources, 0, 6), digi);
        EXPECT_EQ(rig.Offered(kPidRouteSources, 0, 4), !digi);
    }
}

TEST(SabaBuilder, TriggerPort_ByModelModulesAndCards)
{
    struct ROW {
        const wchar_t* type;
        ITEMS offered;
    };
    // SFP and Thunderbolt modules, an AES/EBU card in slot 2 and a MADI card in slot 5.
    const ROW rows[] = {
        {L"LYRAII", {2, 3, 4, 6, 7, 8, 17, 18, 19, 20, 21, 22, 23, 24, 41, 42}},
        {L"SABA", {0, 1, 2, 3, 4, 6, 17, 18, 19, 20, 21, 22, 23, 24, 41, 42}},
        {L"ZENHUB", {0, 1, 2, 3, 4, 6, 17, 18, 19, 20, 21, 22, 23, 24, 41, 42}},
    };
    for (const ROW& row : rows) {
        SCapsRig rig(row.type);
        Configure(rig, {Main(BOARD_MAIN_LYRAII, "1.1.0.8"),
                        {1, 1, Part(BOARD_THUNDERBOLT), ""},
                        {21, 1, Part(BOARD_SFP), ""},
                        Card(2, BOARD_AES_EBU),
                        Card(5, BOARD_MADI)});
        EXPECT_EQ(rig.OfferedList(kPidTriggerPort), row.offered) << row.type;
        // Instance 1 of the trigger port is absent; only instance 0 carries the offers.
        EXPECT_FALSE(rig.Present(kPidTriggerPort, 1));
        // Slot 7 offers 0 plus the card slots that hold cards, here 2 and 5.
        EXPECT_EQ(rig.OfferedList(kPidPresetTrgSlotIn, 7), (ITEMS{0, 2, 5})) << row.type;
    }
}

TEST(SabaBuilder, MadiDualSrcCard_EmptyAt1000805CompleteAt1000806)
{
    for (const auto& [fw, fitted] : {std::pair{"1.0.8.5", false}, std::pair{"1.0.8.6", true}}) {
        SCapsRig rig(L"SABA");
        Configure(rig, {Main(BOARD_MAIN_SABA, fw), Card(3, BOARD_MADI_DUAL_SRC)});
        // Card slot 3 (k = 2): MADI ports 7 and 8, channels 256 to 383 of types 31 and 32.
        for (uint32_t port : {7u, 8u}) {
            EXPECT_EQ(rig.Present(kPidMadiRxSrc, port), fitted) << fw;
            EXPECT_EQ(rig.Present(kPidMadiTxSrc, port), fitted) << fw;
            EXPECT_EQ(rig.Present(kPidMadiTxSrcRate, port), fitted) << fw;
            EXPECT_EQ(rig.Present(kPidMadiFrameRate, port), fitted) << fw;
        }
        EXPECT_EQ(rig.Present(kPidOptionMode, 4), fitted) << fw;
        EXPECT_EQ(rig.Present(kPidRedundancy, 3), fitted) << fw;
        EXPECT_EQ(rig.Present(kPidMainIfLabel, 33), fitted) << fw;
        EXPECT_EQ(rig.Present(kPidCrossPoint, 256), fitted) << fw;
        EXPECT_EQ(rig.Get(kPidRouteSrcType, 256), fitted ? 31.0f : 58.0f) << fw;
        EXPECT_EQ(rig.Get(kPidRouteDestType, 383), fitted ? 32.0f : 58.0f) << fw;
        EXPECT_EQ(rig.Offered(kPidRouteSources, 0, 31), fitted) << fw;
        EXPECT_EQ(rig.OfferedList(kPidPresetTrgSlotIn, 0), fitted ? (ITEMS{0, 3}) : (ITEMS{0})) << fw;
        EXPECT_EQ(rig.Offered(kPidTriggerPort, 0, 25), fitted) << fw;
    }
}

// Analog Base Board in card slot s: its instances from 8k, its channels from 128k.
void ExpectAnalogBase(SCapsRig& rig, uint32_t k, bool counted, const std::string& what)
{
    // For card slot s, k = s − 1; for example slot 4 gives k = 3, instances from 24 and channels
    // from 384.
    const uint32_t i = 8 * k;
    const uint32_t ch = 128 * k;
    // Alias texts at any version.
    EXPECT_EQ(rig.unit->Text(rig.Index(kPidInputAlias, ch)), L"Mic/inst 1") << what;
    EXPECT_EQ(rig.unit->Text(rig.Index(kPidInputAlias, ch + 1)), L"Mic/inst 2") << what;
    const wchar_t* outputs[8] = {L"Monitor 1L",   L"Monitor 1R",   L"Monitor 2L",   L"Monitor 2R",
                                 L"Headphone 1L", L"Headphone 1R", L"Headphone 2L", L"Headphone 2R"};
    for (uint32_t p = 0; p < 8; ++p)
        EXPECT_EQ(rig.unit->Text(rig.Index(kPidOutputAlias, ch + p)), outputs[p]) << what << " " << p;
    EXPECT_EQ(rig.Present(kPidInputAlias, ch + 1), counted) << what;
    EXPECT_FALSE(rig.Present(kPidInputAlias, ch + 2)) << what;
    EXPECT_EQ(rig.Present(kPidOutputAlias, ch + 7), counted) << what;

    // Inputs.
    for (uint32_t p = 0; p < 8; ++p) {
        // Of the eight instances, 0–1 are the mic inputs, 0–5 have DA outputs, and 4–5 are the
        // headphones with a filter.
        EXPECT_EQ(rig.Present(kPidPhantomPower, i + p), counted && p < 2) << what << " " << p;
        EXPECT_EQ(rig.Present(kPidMicGain, i + p), counted && p < 2) << what << " " << p;
        EXPECT_EQ(rig.Present(kPidInstGain, i + p), counted && p < 2) << what << " " << p;
        EXPECT_EQ(rig.Present(kPidDaMute, i + p), counted && p < 6) << what << " " << p;
        EXPECT_EQ(rig.Present(kPidMaxOutputLevel, i + p), counted && p < 6) << what << " " << p;
        EXPECT_EQ(rig.Present(kPidDaSignal, i + p), counted) << what << " " << p;
        EXPECT_EQ(rig.Present(kPidDaFilter, i + p), counted && (p == 4 || p == 5)) << what << " " << p;
        EXPECT_EQ(rig.Present(kPidRouteDestType, ch + p), counted) << what << " " << p;
        EXPECT_EQ(rig.Present(kPidRouteSrcType, ch + p), counted && p < 2) << what << " " << p;
        if (counted) {
            EXPECT_EQ(rig.Get(kPidRouteDestType, ch + p), 1.0f) << what << " " << p;
            EXPECT_EQ(rig.Get(kPidRouteSrcType, ch + p), p < 2 ? 0.0f : 58.0f) << what << " " << p;
        }
    }
    EXPECT_FALSE(rig.Present(kPidLineClipLevel, i)) << what;
    if (!counted)
        return;
    EXPECT_EQ(rig.OfferedList(kPidAdSource, i), (ITEMS{0, 1})) << what;
    EXPECT_EQ(rig.OfferedList(kPidAdInput, i + 1), (ITEMS{1, 2})) << what;
    // Usable gain reaches 69 dB, and instrument gain starts at -15 dB.
    EXPECT_EQ(Def(rig, kPidMicGain, i).usableMax, 69.0f) << what;
    EXPECT_EQ(Def(rig, kPidInstGain, i + 1).usableMin, -15.0f) << what;
    EXPECT_EQ(Def(rig, kPidInstGain, i + 1).usableMax, 69.0f) << what;
    const PARAM_DEF hp = Def(rig, kPidMaxOutputLevel, i + 4);
    EXPECT_EQ(hp.min, -80.0f);
    EXPECT_EQ(hp.max, 19.0f);
    EXPECT_EQ(hp.def, -30.0f);
    EXPECT_EQ(rig.Get(kPidMaxOutputLevel, i + 5), -30.0f);
    EXPECT_EQ(Def(rig, kPidMaxOutputLevel, i + 3).min, -60.0f);  // monitor outputs keep the table's
}

TEST(SabaBuilder, AnalogBaseBoardInSlot1_OnlyTextsBefore1000007)
{
    for (const auto& [fw, counted] : {std::pair{"1.0.0.6", false}, std::pair{"1.0.0.7", true}}) {
        SCapsRig rig(L"SABA");
        Configure(rig, {Main(BOARD_MAIN_SABA, fw), Card(1, BOARD_ANALOG_BASE)});
        ExpectAnalogBase(rig, 0, counted, fw);
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(rig.Get(kPidAdPresent, i), counted && i < 2 ? 1.0f : 0.0f) << fw << " " << i;
            EXPECT_EQ(rig.Get(kPidDaPresent, i), counted && i < 6 ? 1.0f : 0.0f) << fw << " " << i;
            const bool hp = counted && (i == 4 || i == 5);
            EXPECT_EQ(rig.Get(kPidDaChannelCount, i), hp ? 2.0f : 1.0f) << fw << " " << i;
            EXPECT_EQ(rig.Get(kPidDaType, i), hp ? 2.0f : 0.0f) << fw << " " << i;
        }
        // Each changed value reported once with reason 0; unchanged ones not at all.
        EXPECT_EQ(Notified(rig, rig.Index(kPidDaPresent, 5)), counted ? ITEMS{PCR_VALUE} : ITEMS{}) << fw;
        EXPECT_EQ(Notified(rig, rig.Index(kPidDaType, 4)), counted ? ITEMS{PCR_VALUE} : ITEMS{}) << fw;
        EXPECT_TRUE(Notified(rig, rig.Index(kPidDaPresent, 6)).empty()) << fw;
    }
}

TEST(SabaBuilder, AnalogBaseBoardInSlot4_WorksOnItsOwnPositions)
{
    SCapsRig rig(L"SABA");
    Configure(rig, {Main(BOARD_MAIN_SABA, "1.0.0.7"), Card(4, BOARD_ANALOG_BASE)});
    ExpectAnalogBase(rig, 3, true, "slot 4");
    for (uint32_t i = 0; i < 64; ++i) {
        // Slot 4 gives k = 3: AD at 24–25, DA at 24–29 and headphones at 28–29 (24 + 4 and 24 +
        // 5).
        EXPECT_EQ(rig.Get(kPidAdPresent, i), i == 24 || i == 25 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(rig.Get(kPidDaPresent, i), i >= 24 && i <= 29 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(rig.Get(kPidDaType, i), i == 28 || i == 29 ? 2.0f : 0.0f) << i;
        EXPECT_EQ(rig.Get(kPidDaChannelCount, i), i == 28 || i == 29 ? 2.0f : 1.0f) << i;
    }
    // Slot 1 positions stay empty.
    EXPECT_FALSE(rig.Present(kPidMicGain, 0));
    EXPECT_FALSE(rig.Present(kPidCrossPoint, 0));
}

TEST(SabaBuilder, AesHpBaseBoard_HeadphonesAndAesOutputs)
{
    for (const auto& [fw, counted] : {std::pair{"1.0.5.15", false}, std::pair{"1.0.5.16", true}}) {
        // Card slot 2 gives k = 1, so channels start at 128 and instances at 8. The board counts
        // from 1.0.5.16.
        SCapsRig rig(L"NOVA");
        Configure(rig, {Main(BOARD_MAIN_SABA, fw), Card(2, BOARD_AES_HP_BASE)});
        EXPECT_EQ(rig.unit->Text(rig.Index(kPidOutputAlias, 128)), L"Headphone 1L") << fw;
        EXPECT_EQ(rig.unit->Text(rig.Index(kPidOutputAlias, 131)), L"Headphone 2R") << fw;
        EXPECT_EQ(rig.Present(kPidOutputAlias, 131), counted) << fw;
        EXPECT_EQ(rig.Present(kPidDaFilter, 9), counted) << fw;
        EXPECT_FALSE(rig.Present(kPidDaMute, 10)) << fw;
        // 128 + 64 + 15 = 207 is the last AES output channel; the block from 192 is output only,
        // of type 3.
        EXPECT_EQ(rig.Present(kPidRouteDestType, 128 + 64 + 15), counted) << fw;
        EXPECT_EQ(rig.Get(kPidRouteDestType, 128 + 64), counted ? 3.0f : 58.0f) << fw;
        EXPECT_FALSE(rig.Present(kPidRouteSrcType, 128 + 64)) << fw;
        EXPECT_EQ(rig.Offered(kPidRouteDestinations, 0, 3), counted) << fw;
        EXPECT_FALSE(rig.Offered(kPidRouteSources, 0, 3)) << fw;
        EXPECT_EQ(rig.Get(kPidDaPresent, 9), counted ? 1.0f : 0.0f) << fw;
        // Only instances 8 and 9 have DA present; instance 10 does not.
        EXPECT_EQ(rig.Get(kPidDaPresent, 10), 0.0f) << fw;
        EXPECT_EQ(rig.Get(kPidDaType, 8), counted ? 2.0f : 0.0f) << fw;
        if (counted) {
            EXPECT_EQ(Def(rig, kPidMaxOutputLevel, 8).max, 19.0f);
            EXPECT_EQ(rig.Get(kPidMaxOutputLevel, 9), -30.0f);
        }
    }
}

TEST(SabaBuilder, DanteCardInSlot2)
{
    SCapsRig rig(L"SABA");
    Configure(rig, {Main(BOARD_MAIN_SABA, "1.1.0.8"), Card(2, BOARD_DANTE)});
    // Card slot 2 covers channels 128 to 255, all of type 45; 127 and 256 fall outside.
    for (uint32_t c = 128; c <= 255; ++c) {
        ASSERT_TRUE(rig.Present(kPidCrossPoint, c)) << c;
        ASSERT_TRUE(rig.Present(kPidInputLabel, c)) << c;
        ASSERT_EQ(rig.Get(kPidRouteSrcType, c), 45.0f) << c;
        ASSERT_EQ(rig.Get(kPidRouteDestType, c), 45.0f) << c;
    }
    EXPECT_FALSE(rig.Present(kPidCrossPoint, 127));
    EXPECT_FALSE(rig.Present(kPidCrossPoint, 256));
    // The card adds item 11 to sync input and to sample-rate adaption, but not item 10.
    EXPECT_TRUE(rig.Offered(kPidSyncInput, 0, 11));
    EXPECT_TRUE(rig.Offered(kPidSampleRateAdapt, 0, 11));
    EXPECT_FALSE(rig.Offered(kPidSyncInput, 0, 10));
    EXPECT_TRUE(rig.Offered(kPidRouteSources, 0, 45));
    EXPECT_TRUE(rig.Present(kPidDanteName, 2));
    EXPECT_FALSE(rig.Present(kPidDanteName, 1));
    EXPECT_TRUE(rig.Present(kPidDanteName, 0));  // the built-in interface
    EXPECT_TRUE(rig.Present(kPidDanteSrcEnable, 2));
    EXPECT_FALSE(rig.Present(kPidDanteSrcEnable, 0));
    EXPECT_TRUE(rig.Present(kPidDanteIfStatus, 1));
    // Network instances 5 and 6 come with the card; instance 3 does not.
    EXPECT_TRUE(rig.Present(kPidDhcpEnable, 5));
    EXPECT_TRUE(rig.Present(kPidDhcpEnable, 6));
    EXPECT_FALSE(rig.Present(kPidDhcpEnable, 3));
    EXPECT_FALSE(rig.Present(kPidDnsAddress, 5));  // DNS
}

TEST(SabaBuilder, GeneratorAliasesAndInternalBlocks)
{
    SCapsRig rig(L"VOLHUB");
    Configure(rig, {Main(BOARD_MAIN_SABA, "1.1.0.8")});
    // Channels 1936 and 1937 carry generator aliases. They are sources of type 53 and never
    // destinations.
    EXPECT_EQ(rig.unit->Text(rig.Index(kPidInputAlias, 1936)), L"AE6 gen.");
    EXPECT_EQ(rig.unit->Text(rig.Index(kPidInputAlias, 1937)), L"Sine gen.");
    EXPECT_TRUE(rig.Present(kPidInputAlias, 1936));
    EXPECT_TRUE(rig.Present(kPidInputAlias, 1937));
    EXPECT_TRUE(rig.Present(kPidRouteSrcType, 1936));
    EXPECT_EQ(rig.Get(kPidRouteDestType, 1936), 53.0f);
    EXPECT_FALSE(rig.Present(kPidRouteDestType, 1936));
    EXPECT_TRUE(rig.Offered(kPidRouteSources, 0, 53));
    EXPECT_FALSE(rig.Offered(kPidRouteDestinations, 0, 53));
    // Equaliser, sums and biquads above the labelled channels.
    EXPECT_TRUE(rig.Present(kPidCrossPoint, 2048));
    EXPECT_TRUE(rig.Present(kPidRouteDestType, 2175));
    EXPECT_TRUE(rig.Present(kPidCrossPoint, 2496));
    EXPECT_FALSE(rig.Present(kPidRouteDestType, 2496));
    EXPECT_EQ(rig.Get(kPidRouteDestType, 2496), 54.0f);
    EXPECT_TRUE(rig.Present(kPidRouteDestType, 4095));
    EXPECT_EQ(rig.Get(kPidRouteSrcType, 2300), 58.0f);
    EXPECT_FALSE(rig.Offered(kPidRouteSources, 0, 55));
    // With only the main board, the route lists hold the board's own items plus 53 as a source.
    EXPECT_EQ(rig.OfferedList(kPidRouteSources), (ITEMS{4, 5, 24, 43, 53}));
    EXPECT_EQ(rig.OfferedList(kPidRouteDestinations), (ITEMS{4, 5, 24, 43}));
    EXPECT_TRUE(rig.Present(kPidEqType, 9215));
    EXPECT_FALSE(rig.Present(kPidEqType, 0));
    EXPECT_TRUE(rig.Present(kPidEqDelay, 1151));
    EXPECT_TRUE(rig.Present(kPidSumInput, 511));
    EXPECT_FALSE(rig.Present(kPidInputGain, 1280));
    EXPECT_EQ(rig.unit->PpmChanMax(), 255u);
    EXPECT_TRUE(rig.unit->Ppm16Bit());

    // Generators from 1000601 only.
    SCapsRig old(L"VOLHUB");
    Configure(old, {Main(BOARD_MAIN_SABA, "1.0.6.0")});
    EXPECT_FALSE(old.Present(kPidRouteSrcType, 1936));
    EXPECT_EQ(old.Get(kPidRouteSrcType, 1936), 58.0f);
    EXPECT_TRUE(old.Present(kPidInputAlias, 1936));
}

TEST(SabaBuilder, FullyCarded_CardRulesAndClosingStep)
{
    SCapsRig rig(L"SABA");
    Configure(rig, FullSaba());
    // AD card in slot 1, DA in slot 2, SDI in 7, AES/EBU in 8.
    EXPECT_TRUE(rig.Present(kPidLineClipLevel, 7));
    EXPECT_TRUE(rig.Present(kPidAdBoardType, 0));
    EXPECT_EQ(rig.OfferedList(kPidAdInput, 3), (ITEMS{0, 1}));
    EXPECT_TRUE(rig.Present(kPidDsdFilter, 1));
    EXPECT_TRUE(rig.Present(kPidDaType, 15));
    EXPECT_EQ(rig.OfferedList(kPidDaType, 15), (ITEMS{0, 1, 2}));
    // 6·32 + 31 = 223, the last SDI instance of card slot 7 (k = 6).
    EXPECT_TRUE(rig.Present(kPidSdiAudioStatus, 6 * 32 + 31));
    EXPECT_TRUE(rig.Present(kPidMainIfLabel, 58 + 12));
    EXPECT_TRUE(rig.Present(kPidAesInputRate, 63));
    EXPECT_TRUE(rig.Present(kPidAesChannelStatus, 0));
    // DigiLink card in slot 6 (k = 5): channels 640..671 and 704..735.
    EXPECT_EQ(rig.Get(kPidRouteSrcType, 640), 18.0f);
    EXPECT_EQ(rig.Get(kPidRouteSrcType, 704), 19.0f);
    EXPECT_FALSE(rig.Present(kPidCrossPoint, 672));
    EXPECT_EQ(rig.OfferedList(kPidPhdEmulationMode, 12), (ITEMS{3, 4}));
    EXPECT_TRUE(rig.Offered(kPidSampleRateAdapt, 0, 15));
    EXPECT_FALSE(rig.Offered(kPidSyncInput, 0, 15));
    // VPR in slot 5 (k = 4).
    EXPECT_TRUE(rig.Present(kPidEqCrossPoint, 4 * 2048));
    EXPECT_TRUE(rig.Present(kPidEqType, 4 * 1024));
    EXPECT_TRUE(rig.Present(kPidEqSumPhase, 4 * 256 + 255));
    EXPECT_FALSE(rig.Present(kPidEqCrossPoint, 0));
    // Modules.
    EXPECT_TRUE(rig.Present(kPidPcieChanCount));
    // Module channels: 1024 takes the Thunderbolt type, and 1855 the last SFP channel's type.
    EXPECT_EQ(rig.Get(kPidRouteSrcType, 1024), 52.0f);
    EXPECT_EQ(rig.Get(kPidRouteSrcType, 1855), 26.0f);
    EXPECT_EQ(rig.OfferedList(kPidOptionMode, 0), (ITEMS{0, 1, 3}));
    EXPECT_EQ(rig.OfferedList(kPidOptionMode, 5), (ITEMS{0, 1}));
    EXPECT_EQ(rig.OfferedList(kPidRouteSources),
              (ITEMS{0, 2, 3, 4, 5, 18, 19, 24, 25, 26, 33, 34, 43, 46, 52, 53}));
    EXPECT_EQ(rig.OfferedList(kPidRouteDestinations),
              (ITEMS{1, 2, 3, 4, 5, 18, 19, 24, 25, 26, 33, 34, 43, 46, 52}));
    // The AD card gives instances 0–7 and the DA card 8–15.
    for (uint32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(rig.Get(kPidAdPresent, i), i < 8 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(rig.Get(kPidDaPresent, i), i >= 8 && i < 16 ? 1.0f : 0.0f) << i;
    }
    // At least the 16 present values that changed were reported.
    EXPECT_EQ(rig.facade.m_vNotes.size() >= 16u, true);

    // The AD card leaves: its values drop, each reported once.
    rig.facade.m_vNotes.clear();
    rig.Feed(":ghwconf,0,9,0,'',''\r");  // card slot 1 = module slot 7 = card number 9
    // The refreshed slot reply takes effect on the next UpdateCaps.
    rig.unit->UpdateCaps();
    // Each of the eight AD values drops to 0 and is reported exactly once.
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rig.Get(kPidAdPresent, i), 0.0f) << i;
        EXPECT_EQ(Notified(rig, rig.Index(kPidAdPresent, i)), ITEMS{PCR_VALUE}) << i;
    }
    // The mic gain that came with the AD card goes with it.
    EXPECT_FALSE(rig.Present(kPidMicGain, 0));
}

// ------------------------------------------------------------------------- both builders

struct CONFIG {
    const wchar_t* type;
    std::vector<SLOT> slots;
};

// One configuration per builder path: LYRAST with its module, a fully carded SABA, and LYRAII with
// two base boards.
std::vector<CONFIG> Configurations()
{
    return {
        {L"LYRAST", LyraSt("1.0.8.12", true)},
        {L"SABA", FullSaba()},
        {L"LYRAII",
         {Main(BOARD_MAIN_LYRAII, "1.0.0.7"), Card(1, BOARD_ANALOG_BASE), Card(4, BOARD_AES_HP_BASE)}},
    };
}

TEST(UpperBuilders, SecondRun_ChangesAndReportsNothing)
{
    // A second run over unchanged hardware must leave every entry alone.
    for (const CONFIG& config : Configurations()) {
        SCapsRig rig(config.type);
        Configure(rig, config.slots);
        const uint32_t n = rig.unit->GetNumberParams();
        std::vector<uint8_t> present(n);
        std::vector<float> values(n);
        std::vector<std::vector<uint32_t>> offered(n);
        // Snapshots presence, value and, for enum kinds, the offered items of every index before
        // the rerun.
        for (uint32_t i = 0; i < n; ++i) {
            present[i] = rig.unit->IsPresent(i);
            values[i] = rig.unit->Value(i);
            if (rig.unit->EntryGroup(i)->def.kind == PARAM_KIND_ENUM)
                for (uint32_t k = 0; k < rig.unit->EntryGroup(i)->enumCount; ++k)
                    if (rig.unit->IsOffered(i, k))
                        offered[i].push_back(k);
        }
        // Taken as a copy, since the check after the rerun binds a reference to the live list.
        const std::vector<PARAM_FST_PROTO> first = rig.unit->FirstIndices();
        rig.facade.m_vNotes.clear();
        rig.unit->UpdateCaps();
        // No change notes at all may follow the rerun.
        EXPECT_TRUE(rig.facade.m_vNotes.empty()) << config.type;
        uint32_t changed = 0;
        for (uint32_t i = 0; i < n; ++i) {
            std::vector<uint32_t> now;
            if (rig.unit->EntryGroup(i)->def.kind == PARAM_KIND_ENUM)
                for (uint32_t k = 0; k < rig.unit->EntryGroup(i)->enumCount; ++k)
                    if (rig.unit->IsOffered(i, k))
                        now.push_back(k);
            // Counts an index as changed if its presence, value or offered items differ from the
            // snapshot.
            if (present[i] != rig.unit->IsPresent(i) || !(values[i] == rig.unit->Value(i)) ||
                now != offered[i])
                ++changed;
        }
        EXPECT_EQ(changed, 0u) << config.type;
        const std::vector<PARAM_FST_PROTO>& again = rig.unit->FirstIndices();
        ASSERT_EQ(again.size(), first.size()) << config.type;
        // The first index of each id must not move between runs.
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(again[i].id, first[i].id);
            EXPECT_EQ(again[i].first, first[i].first);
        }
    }
}

TEST(UpperBuilders, GetParamIndex_NotFoundExactlyForIdsWithoutPresentEntry)
{
    for (const CONFIG& config : Configurations()) {
        SCapsRig rig(config.type);
        Configure(rig, config.slots);
        rig.unit->UpdateCaps();
        const CParamLayout& layout = *rig.unit->Layout();
        uint32_t absent = 0;
        // A group counts as found if any of its instances is present; channel 0 is asked for in
        // every case.
        for (uint32_t g = 0; g < layout.GroupCount(); ++g) {
            const PARAM_GROUP& grp = layout.Group(g);
            bool any = false;
            for (uint32_t c = 0; c < grp.count && !any; ++c)
                any = rig.unit->IsPresent(grp.first + c);
            uint32_t index = 0;
            const PARAM_RESULT r = rig.unit->GetParamIndex(grp.def.id, 0, &index);
            EXPECT_EQ(r, any ? PR_DONE : PR_NOT_FOUND) << std::hex << grp.def.id;
            if (any) {
                // When found, the index returned is the group's first entry.
                EXPECT_EQ(index, grp.first) << std::hex << grp.def.id;
            }
            absent += any ? 0 : 1;
        }
        // Each configuration must leave at least one group fully absent, so the PR_NOT_FOUND
        // branch is exercised.
        EXPECT_GT(absent, 0u) << config.type;
    }
}

}  // namespace
