// The per-model capability builders: module slots and firmware in, present entries, offered
// indices, routing types, first-index array and converter configuration out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_caps/TestCapsUnit.h"

namespace {

// A fully equipped KALO: DigiLink main board, SFP module, Dante module, AD in slot 1, DA in
// slot 2, Dante in slot 3, MADI in slot 4, VPR in slot 5, DigiLink in slot 6.
SCapsRig& Equip(SCapsRig& rig, const std::wstring& fw = L"2.4.4.3")
{
    rig.MainBoard(BOARD_MAIN_KALO, fw);
    // Slot and Card address different numbering. Slot 16 holds the Dante module together with its
    // version string. The later tests call Slot(7, ...) to change the card that Card(1) fitted.
    rig.Slot(1, 1.0f, BoardPartW(BOARD_SFP));
    rig.Slot(16, 1.0f, kDanteModulePartW, L"swtessa: 0.4.1.1");
    rig.Card(1, BOARD_AD_MIC);
    rig.Card(2, BOARD_DA);
    rig.Card(3, BOARD_DANTE);
    rig.Card(4, BOARD_MADI);
    rig.Card(5, BOARD_VPR);
    rig.Card(6, BOARD_DIGILINK);
    return rig;
}

// Holds everything a rebuild could change. The second-build test compares two of these field by
// field.
struct SNAPSHOT {
    std::vector<uint8_t> present;
    // Only enumeration entries add a list, in entry order, so equal vectors mean the same offers
    // on the same entries.
    std::vector<std::vector<uint32_t>> offered;  // per enumeration entry with offers
    std::vector<float> values;
    std::vector<PARAM_FST_PROTO> first;
};

// Walks every entry index below GetNumberParams(). For enumeration entries it asks IsOffered for
// each item below the group's enumCount, so an entry with no offers still adds an empty list.
SNAPSHOT Snap(SCapsRig& rig)
{
    SNAPSHOT s;
    const uint32_t n = rig.unit->GetNumberParams();
    s.present.resize(n);
    s.values.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        s.present[i] = rig.unit->IsPresent(i);
        s.values[i] = rig.unit->Value(i);
        const PARAM_GROUP* g = rig.unit->EntryGroup(i);
        if (g->def.kind == PARAM_KIND_ENUM) {
            std::vector<uint32_t> items;
            for (uint32_t k = 0; k < g->enumCount; ++k)
                if (rig.unit->IsOffered(i, k))
                    items.push_back(k);
            s.offered.push_back(items);
        }
    }
    s.first = rig.unit->FirstIndices();
    return s;
}

bool HasId(const std::vector<PARAM_FST_PROTO>& first, uint32_t id)
{
    // A linear search: it is true when any element carries the id, whatever its first index.
    return std::any_of(first.begin(), first.end(), [id](const PARAM_FST_PROTO& p) { return p.id == id; });
}

TEST(TriBuilder, EquippedKalo_PresentSetsAndOffers)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    ASSERT_TRUE(rig.unit->UpdateCaps());
    EXPECT_EQ(rig.unit->FirmwareVersion(), 2040403u);

    struct ROW {
        uint32_t id;
        uint32_t channel;
        bool present;
    };
    // Each row probes one (id, channel) at the edge of a range. MicGain holds for 0 and 7 but not
    // 8, and DaMute holds for 8 and 15 but not 0, so the AD card in slot 1 covers 0..7 and the DA
    // card in slot 2 covers 8..15.
    const ROW rows[] = {
        {kPidMicGain, 0, true},
        {kPidMicGain, 7, true},
        {kPidMicGain, 8, false},
        {kPidInstGain, 0, false},
        {kPidAdBoardType, 0, true},
        {kPidAdBoardType, 1, false},
        {kPidDaMute, 8, true},
        {kPidDaMute, 15, true},
        {kPidDaMute, 0, false},
        {kPidDhcpEnable, 0, true},
        {kPidDhcpEnable, 1, true},
        {kPidDhcpEnable, 2, true},
        {kPidDhcpEnable, 7, true},
        {kPidDhcpEnable, 8, true},
        {kPidDhcpEnable, 9, false},
        {kPidDanteName, 3, true},
        {kPidDanteName, 0, true},
        {kPidDanteName, 2, false},
        {kPidMadiRxSrc, 9, true},
        {kPidMadiRxSrc, 10, true},
        {kPidMadiRxSrc, 3, false},
        {kPidMadiTxSrc, 9, false},
        {kPidDigiLinkMode, 0, true},
        {kPidDigiLinkMode, 6, true},
        {kPidDigiLinkMode, 5, false},
        {kPidEqAvailable, 0, true},
        {kPidEqCrossPoint, 4 * 2048, true},
        {kPidEqCrossPoint, 3 * 2048, false},
        {kPidEqDelay, 4 * 128 + 127, true},
        {kPidEqDelay, 5 * 128, false},
        {kPidSumInput, 255, true},
        {kPidSumInput, 256, false},
        {kPidCrossPoint, 976, true},  // a Sum channel
        {kPidInputLabel, 976, true},
        {kPidOutputLabel, 976, false},
        {kPidCrossPoint, 0, false},  // the AD card is a source only
        {kPidRouteSrcType, 0, true},
        {kPidCrossPoint, 2048, false},
        {kPidMaster, 0, false},
        {kPidAdLinkMode, 0, false},
        {kPidPresetEnable, 0, false},
        {kPidModuleHwStatus, 21, true},
        {kPidAdPresent, 63, true},
    };
    // std::hex stays set on the stream, so std::dec must come back before the channel is printed.
    for (const ROW& row : rows)
        EXPECT_EQ(rig.Present(row.id, row.channel), row.present)
            << std::hex << row.id << " channel " << std::dec << row.channel;

    // Dante card in slot 3: channels 128..191 and 1152..1215 with type 46.
    for (uint32_t c : {128u, 191u, 1152u, 1215u}) {
        // Slot 3 starts at (3 − 1) · 64 = 128 and runs to 191; the second range is the same block
        // shifted by 1024.
        EXPECT_TRUE(rig.Present(kPidCrossPoint, c)) << c;
        EXPECT_EQ(rig.Get(kPidRouteDestType, c), 46.0f) << c;
        EXPECT_EQ(rig.Get(kPidRouteSrcType, c), 46.0f) << c;
    }
    // Channels of no interface read 58; the DA card's source type is 1 but not present.
    EXPECT_EQ(rig.Get(kPidRouteSrcType, 1100), 58.0f);
    // Get returns the stored value even for an entry that is not present, so type and presence are
    // checked separately.
    EXPECT_EQ(rig.Get(kPidRouteSrcType, 64), 1.0f);
    EXPECT_FALSE(rig.Present(kPidRouteSrcType, 64));

    // Each list holds the item numbers that IsOffered accepts, in ascending order.
    EXPECT_EQ(rig.OfferedList(kPidAdInput, 0), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(rig.OfferedList(kPidSyncInput),
              (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 20}));
    EXPECT_EQ(rig.OfferedList(kPidSampleRateAdapt),
              (std::vector<uint32_t>{0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 23}));
    EXPECT_EQ(rig.OfferedList(kPidRouteSources),
              (std::vector<uint32_t>{0, 3, 6, 7, 18, 19, 24, 25, 26, 33, 34, 43, 46}));
    EXPECT_EQ(rig.OfferedList(kPidRouteDestinations),
              (std::vector<uint32_t>{1, 3, 6, 7, 18, 19, 24, 25, 26, 33, 34, 43, 46}));
    EXPECT_EQ(rig.OfferedList(kPidOptionMode, 0), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(rig.OfferedList(kPidOptionMode, 5), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(rig.OfferedList(kPidModuleHwStatus, 3).size() == 4);

    // Sum inputs address 2048 channels here.
    PARAM_DEF def;
    // GetParamDef answers PR_DONE for channel 300 even though only channels up to 255 are present.
    // Its max, 2048, is what makes CheckCaps reject 3000 as out of range.
    ASSERT_EQ(rig.unit->GetParamDef(rig.Index(kPidSumInput, 300), &def), PR_DONE);
    EXPECT_EQ(def.max, 2048.0f);
    EXPECT_EQ(def.usableMax, 2048.0f);
    EXPECT_EQ(rig.unit->CheckCaps(rig.Index(kPidSumInput, 0), 3000.0f, 0), PR_OUT_OF_RANGE);

    // Meters of this firmware: 255 channels of 16-bit values.
    EXPECT_EQ(rig.unit->PpmChanMax(), 255u);
    EXPECT_TRUE(rig.unit->Ppm16Bit());
}

TEST(TriBuilder, FirstIndexArray_HoldsExactlyTheIdsWithPresentEntries)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    rig.unit->UpdateCaps();
    const auto& first = rig.unit->FirstIndices();
    const CParamLayout& layout = *rig.unit->Layout();
    // For every group in the layout, the id must appear in FirstIndices exactly when at least one
    // of its entries is present. The inner loop stops at the first present entry.
    for (uint32_t g = 0; g < layout.GroupCount(); ++g) {
        const PARAM_GROUP& grp = layout.Group(g);
        bool any = false;
        for (uint32_t c = 0; c < grp.count && !any; ++c)
            any = rig.unit->IsPresent(grp.first + c);
        EXPECT_EQ(HasId(first, grp.def.id), any) << std::hex << grp.def.id;
    }
    uint32_t index = 0;
    // InstGain has no present entry, so the lookup fails and sets the index to GetNumberParams(),
    // one past the last entry.
    EXPECT_EQ(rig.unit->GetParamIndex(kPidInstGain, 0, &index), PR_NOT_FOUND);
    EXPECT_EQ(index, rig.unit->GetNumberParams());
    EXPECT_EQ(rig.unit->GetParamIndex(kPidMicGain, 5, &index), PR_DONE);
    // A successful lookup returns the absolute entry index of that channel, not the channel
    // number.
    EXPECT_EQ(index, 134u);
}

TEST(TriBuilder, SecondBuild_ChangesNothingAndReportsNothing)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    rig.unit->UpdateCaps();
    const SNAPSHOT before = Snap(rig);
    // The notes are cleared between the builds, so any notification raised by the second build
    // would show up in the final check.
    rig.facade.m_vNotes.clear();
    rig.unit->UpdateCaps();
    const SNAPSHOT after = Snap(rig);
    EXPECT_TRUE(before.present == after.present);
    EXPECT_TRUE(before.offered == after.offered);
    EXPECT_TRUE(before.values == after.values);
    ASSERT_EQ(before.first.size(), after.first.size());
    // The first-index arrays must match element by element, with the same id and first index in
    // the same order.
    for (size_t i = 0; i < before.first.size(); ++i) {
        EXPECT_EQ(before.first[i].id, after.first[i].id);
        EXPECT_EQ(before.first[i].first, after.first[i].first);
    }
    EXPECT_TRUE(rig.facade.m_vNotes.empty());
}

TEST(TriBuilder, ConverterConfiguration_SetAndReportedOnce)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    // Card 7 adds a two-channel AD card. Its converter entries land at (7 − 1) · 8 = 48 and 49,
    // next to 0..7 from card 1.
    rig.Card(7, BOARD_AD_2CH_MIC);
    rig.unit->UpdateCaps();
    for (uint32_t i = 0; i < 64; ++i) {
        const bool ad = i < 8 || i == 48 || i == 49;
        EXPECT_EQ(rig.Get(kPidAdPresent, i), ad ? 1.0f : 0.0f) << i;
        EXPECT_EQ(rig.Get(kPidDaPresent, i), i >= 8 && i < 16 ? 1.0f : 0.0f) << i;
    }
    // Ten AD entries (0..7, 48, 49) plus eight DA entries (8..15) changed, and each change raised
    // one note.
    EXPECT_EQ(rig.facade.m_vNotes.size(), 18u);  // 10 AD and 8 DA values left 0.0

    // The AD card leaves: its eight values drop and each is reported.
    rig.facade.m_vNotes.clear();
    // A status of 0.0 with an empty part empties the slot that Card(1) filled, which removes the
    // AD card behind AdPresent 0..7.
    rig.Slot(7, 0.0f, L"");
    rig.unit->UpdateCaps();
    // Exactly eight notes arrive, and they must come in channel order, each a PCR_VALUE for
    // AdPresent channel i with value 0.0.
    ASSERT_EQ(rig.facade.m_vNotes.size(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rig.facade.m_vNotes[i].reason, static_cast<uint32_t>(PCR_VALUE));
        EXPECT_EQ(rig.facade.m_vNotes[i].index, rig.Index(kPidAdPresent, i));
        EXPECT_EQ(rig.facade.m_vNotes[i].value, 0.0f);
    }
    EXPECT_FALSE(rig.Present(kPidMicGain, 0));
}

TEST(TriBuilder, CardWithErrorStatus_CountsAsEmpty)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    // A status of 2.0 leaves the part fitted, yet the builder treats the card as absent.
    rig.Slot(7, 2.0f, BoardPartW(BOARD_AD_MIC));
    rig.unit->UpdateCaps();
    EXPECT_FALSE(rig.Present(kPidMicGain, 0));
    EXPECT_EQ(rig.Get(kPidAdPresent, 0), 0.0f);
}

TEST(TriBuilder, OtherMainBoard_NoDigiLinkMainPorts)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    rig.MainBoard(BOARD_MAIN_KALO2, L"2.4.4.3");
    rig.unit->UpdateCaps();
    // Channels 528..591 are a block of 64. ASSERT stops at the first one found present.
    for (uint32_t c = 528; c <= 591; ++c)
        ASSERT_FALSE(rig.Present(kPidCrossPoint, c)) << c;
    // The same firmware on the other main board also loses the DigiLink mode, both emulation
    // entries and sample-rate items 12 and 13.
    EXPECT_FALSE(rig.Present(kPidDigiLinkMode, 0));
    EXPECT_FALSE(rig.Present(kPidPhdEmulationMode, 0));
    EXPECT_FALSE(rig.Present(kPidPhdEmulationMode, 1));
    EXPECT_FALSE(rig.Offered(kPidSampleRateAdapt, 0, 12));
    EXPECT_FALSE(rig.Offered(kPidSampleRateAdapt, 0, 13));
}

TEST(TriBuilder, DanteModule_EmptyTypeIsAbsent)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    // An empty part string with a valid version still removes the Dante name, DHCP instance 1,
    // sync item 17 and crosspoint 912.
    rig.Slot(16, 1.0f, L"", L"swtessa: 0.4.1.1");
    rig.unit->UpdateCaps();
    EXPECT_FALSE(rig.Present(kPidDanteName, 0));
    EXPECT_FALSE(rig.Present(kPidDhcpEnable, 1));
    EXPECT_FALSE(rig.Offered(kPidSyncInput, 0, 17));
    EXPECT_FALSE(rig.Present(kPidCrossPoint, 912));
}

TEST(TriBuilder, DanteModuleVersion_GatesLockAndDomain)
{
    for (const auto& [version, present] :
         {std::pair{L"swtessa: 0.4.1.0", false}, std::pair{L"swtessa: 0.4.1.1", true}}) {
        SCapsRig rig(L"KALO");
        Equip(rig);
        rig.Slot(16, 1.0f, kDanteModulePartW, version);
        rig.unit->UpdateCaps();
        EXPECT_EQ(rig.Present(kPidDanteLock, 0), present);
        EXPECT_EQ(rig.Present(kPidDdmPolicy, 0), present);
    }
}

TEST(TriBuilder, MadiCardBelowFirmware_OnlyReceiveConverters)
{
    SCapsRig rig(L"KALO");
    Equip(rig, L"1.5.2.15");
    rig.unit->UpdateCaps();
    EXPECT_TRUE(rig.Present(kPidMadiRxSrc, 9));
    EXPECT_TRUE(rig.Present(kPidMadiRxSrc, 10));
    EXPECT_FALSE(rig.Present(kPidMadiFrameRate, 9));
    EXPECT_FALSE(rig.Present(kPidCrossPoint, 192));
    EXPECT_FALSE(rig.Offered(kPidRouteSources, 0, 33));
    EXPECT_EQ(rig.unit->PpmChanMax(), 510u);
    EXPECT_FALSE(rig.unit->Ppm16Bit());
}

TEST(TriBuilder, MadiDualSrc_EmptyBelowFirmwareThenCompleteMadi)
{
    for (const auto& [fw, fitted] : {std::pair{L"2.4.3.1", false}, std::pair{L"2.4.3.2", true}}) {
        SCapsRig rig(L"KALO");
        Equip(rig, fw);
        rig.Card(4, BOARD_MADI_DUAL_SRC);
        rig.unit->UpdateCaps();
        EXPECT_EQ(rig.Present(kPidMadiRxSrc, 9), fitted) << fw;
        EXPECT_EQ(rig.Present(kPidMadiTxSrc, 9), fitted) << fw;
        EXPECT_EQ(rig.Present(kPidCrossPoint, 192), fitted) << fw;
        EXPECT_EQ(rig.Present(kPidOptionMode, 5), fitted) << fw;
    }
}

TEST(TriBuilder, DigiLinkCardEmulationModes_ByModelAndFirmware)
{
    struct ROW {
        const wchar_t* type;
        const wchar_t* fw;
        std::vector<uint32_t> offered;
    };
    const ROW rows[] = {
        {L"LYRA", L"2.3.0.2", {3, 4}},          {L"LYRA", L"2.3.0.3", {4}},
        {L"LYRA", L"2.3.1.3", {3, 4}},          {L"KALO", L"2.3.0.2", {0, 1, 2, 3, 4}},
        {L"KALO", L"2.3.0.3", {0, 1, 2, 3, 4}},
    };
    for (const ROW& row : rows) {
        SCapsRig rig(row.type);
        Equip(rig, row.fw);
        rig.unit->UpdateCaps();
        // DigiLink card in slot 6 (k = 5): emulation instances 12 and 13.
        EXPECT_EQ(rig.OfferedList(kPidPhdEmulationMode, 12), row.offered) << row.type << " " << row.fw;
        EXPECT_EQ(rig.OfferedList(kPidPhdEmulationMode, 13), row.offered) << row.type << " " << row.fw;
    }
}

TEST(TriBuilder, MeterSettings_OldFirmwareLeavesThem)
{
    SCapsRig rig(L"KALO");
    // With this older firmware the meter settings keep their values: 64 channels, not 16-bit.
    Equip(rig, L"1.5.2.11");
    rig.unit->UpdateCaps();
    EXPECT_EQ(rig.unit->PpmChanMax(), 64u);
    EXPECT_FALSE(rig.unit->Ppm16Bit());
}

TEST(TriBuilder, UnknownDeviceType_BuiltAsTriFamily)
{
    // An unknown device type still gets the converter entries of the KALO build, such as MicGain
    // on the AD card.
    SCapsRig rig(L"NOSUCH");
    Equip(rig);
    rig.unit->UpdateCaps();
    EXPECT_TRUE(rig.Present(kPidMicGain, 0));
}

TEST(PenBuilder, LedIntensity_FromFirmware12)
{
    for (const auto& [fw, present] : {std::pair{L"0.0.0.11", false}, std::pair{L"0.0.0.12", true}}) {
        SCapsRig rig(L"PEN");
        rig.MainBoard(BOARD_MAIN_PEN, fw);
        rig.unit->UpdateCaps();
        EXPECT_EQ(rig.Present(kPidLedIntensity), present) << fw;
    }
}

TEST(PenBuilder, RemoteUnit_PresentSet)
{
    SCapsRig rig(L"PENMOD");
    rig.MainBoard(BOARD_MAIN_PEN, L"0.0.0.12");
    rig.unit->UpdateCaps();
    // Each pair marks an edge: switch states end at 11, and DHCP has only instance 0.
    EXPECT_TRUE(rig.Present(kPidSwitchState, 11));
    EXPECT_FALSE(rig.Present(kPidSwitchState, 12));
    EXPECT_TRUE(rig.Present(kPidRingLedState, 30));
    EXPECT_TRUE(rig.Present(kPidDhcpEnable, 0));
    EXPECT_FALSE(rig.Present(kPidDhcpEnable, 1));
    EXPECT_FALSE(rig.Present(kPidDnsAddress, 0));  // DNS
    EXPECT_FALSE(rig.Present(kPidRemote));         // Remote
    // ModuleHwStatus instance 0 is present but offers nothing, unlike the four items the equipped
    // KALO offers on instance 3.
    EXPECT_TRUE(rig.Present(kPidModuleHwStatus, 0));
    EXPECT_TRUE(rig.OfferedList(kPidModuleHwStatus, 0).empty());
    EXPECT_FALSE(rig.Present(kPidModuleHwStatus, 1));
    EXPECT_FALSE(rig.Present(kPidMicGain, 0));

    uint32_t index = 0;
    // DaPresent and MicGain have no present entry here, so their ids are missing from the
    // first-index array and the lookup fails.
    EXPECT_EQ(rig.unit->GetParamIndex(kPidDaPresent, 0, &index), PR_NOT_FOUND);
    EXPECT_EQ(rig.unit->GetParamIndex(kPidMicGain, 0, &index), PR_NOT_FOUND);
    // The lookup succeeds for switch state 12 because its id has present entries. CheckCaps then
    // refuses that instance as not present.
    EXPECT_EQ(rig.unit->GetParamIndex(kPidSwitchState, 12, &index), PR_DONE);
    EXPECT_EQ(rig.unit->CheckCaps(index, 0.0f, 0), PR_NOT_PRESENT);
}

TEST(Builders, LaterBuild_AddsAnIdBack)
{
    SCapsRig rig(L"KALO");
    rig.MainBoard(BOARD_MAIN_KALO, L"2.4.4.3");
    rig.unit->UpdateCaps();
    uint32_t index = 0;
    // With only a main board, MicGain is absent. Fitting the AD card and building again must put
    // the id back into the first-index array.
    EXPECT_EQ(rig.unit->GetParamIndex(kPidMicGain, 0, &index), PR_NOT_FOUND);
    rig.Card(1, BOARD_AD_MIC);
    rig.unit->UpdateCaps();
    EXPECT_EQ(rig.unit->GetParamIndex(kPidMicGain, 0, &index), PR_DONE);
    EXPECT_TRUE(HasId(rig.unit->FirstIndices(), kPidMicGain));
}

}  // namespace
