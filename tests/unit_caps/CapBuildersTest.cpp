// The per-model capability builders: module slots and firmware in, present entries, offered
// indices, routing types, first-index array and converter configuration out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit_caps/TestCapsUnit.h"

namespace {

enum : uint32_t {
    AD_INPUT = 0x10008,
    MIC_GAIN = 0x10010,
    INST_GAIN = 0x10011,
    AD_BOARD_TYPE = 0x10070,
    DA_MUTE = 0x20010,
    SYNC_INPUT = 0x80008,
    RATE_ADAPT = 0x80028,
    MADI_RX_SRC = 0x8006b,
    MADI_TX_SRC = 0x8006c,
    MADI_FRAME_RATE = 0x80038,
    OPTION_MODE = 0x80070,
    DIGILINK_MODE = 0x80078,
    PHD_EMULATION = 0x80080,
    DHCP = 0x800a8,
    DANTE_NAME = 0x800d0,
    DANTE_LOCK = 0x800d7,
    DDM_POLICY = 0x8010a,
    ROUTE_SOURCES = 0x180000,
    ROUTE_DESTS = 0x180008,
    CROSS_POINT = 0x180010,
    ROUTE_SRC_TYPE = 0x180018,
    ROUTE_DEST_TYPE = 0x180020,
    INPUT_LABEL = 0x180028,
    SUM_INPUT = 0x190030,
    EQ_AVAILABLE = 0x1000081,
    HW_STATUS = 0x1000048,
    AD_CONFIG = 0x2000000,
    DA_CONFIG = 0x2000008,
    LED_INTENSITY = 0x200019,
    SWITCH_STATE = 0x200010,
};

// A fully equipped KALO: DigiLink main board, SFP module, Dante module, AD in slot 1, DA in
// slot 2, Dante in slot 3, MADI in slot 4, VPR in slot 5, DigiLink in slot 6.
SCapsRig& Equip(SCapsRig& rig, const std::wstring& fw = L"2.4.4.3")
{
    rig.MainBoard(BOARD_MAIN_KALO, fw);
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

struct SNAPSHOT {
    std::vector<uint8_t> present;
    std::vector<std::vector<uint32_t>> offered;  // per enumeration entry with offers
    std::vector<float> values;
    std::vector<PARAM_FST_PROTO> first;
};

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
    const ROW rows[] = {
        {MIC_GAIN, 0, true},
        {MIC_GAIN, 7, true},
        {MIC_GAIN, 8, false},
        {INST_GAIN, 0, false},
        {AD_BOARD_TYPE, 0, true},
        {AD_BOARD_TYPE, 1, false},
        {DA_MUTE, 8, true},
        {DA_MUTE, 15, true},
        {DA_MUTE, 0, false},
        {DHCP, 0, true},
        {DHCP, 1, true},
        {DHCP, 2, true},
        {DHCP, 7, true},
        {DHCP, 8, true},
        {DHCP, 9, false},
        {DANTE_NAME, 3, true},
        {DANTE_NAME, 0, true},
        {DANTE_NAME, 2, false},
        {MADI_RX_SRC, 9, true},
        {MADI_RX_SRC, 10, true},
        {MADI_RX_SRC, 3, false},
        {MADI_TX_SRC, 9, false},
        {DIGILINK_MODE, 0, true},
        {DIGILINK_MODE, 6, true},
        {DIGILINK_MODE, 5, false},
        {EQ_AVAILABLE, 0, true},
        {0x190058, 4 * 2048, true},
        {0x190058, 3 * 2048, false},
        {0x19008a, 4 * 128 + 127, true},
        {0x19008a, 5 * 128, false},
        {SUM_INPUT, 255, true},
        {SUM_INPUT, 256, false},
        {CROSS_POINT, 976, true},  // a Sum channel
        {INPUT_LABEL, 976, true},
        {0x180030, 976, false},
        {CROSS_POINT, 0, false},  // the AD card is a source only
        {ROUTE_SRC_TYPE, 0, true},
        {CROSS_POINT, 2048, false},
        {0x1000088, 0, false},
        {0x10009, 0, false},
        {0x210000, 0, false},
        {HW_STATUS, 21, true},
        {AD_CONFIG, 63, true},
    };
    for (const ROW& row : rows)
        EXPECT_EQ(rig.Present(row.id, row.channel), row.present)
            << std::hex << row.id << " channel " << std::dec << row.channel;

    // Dante card in slot 3: channels 128..191 and 1152..1215 with type 46.
    for (uint32_t c : {128u, 191u, 1152u, 1215u}) {
        EXPECT_TRUE(rig.Present(CROSS_POINT, c)) << c;
        EXPECT_EQ(rig.Get(ROUTE_DEST_TYPE, c), 46.0f) << c;
        EXPECT_EQ(rig.Get(ROUTE_SRC_TYPE, c), 46.0f) << c;
    }
    // Channels of no interface read 58; the DA card's source type is 1 but not present.
    EXPECT_EQ(rig.Get(ROUTE_SRC_TYPE, 1100), 58.0f);
    EXPECT_EQ(rig.Get(ROUTE_SRC_TYPE, 64), 1.0f);
    EXPECT_FALSE(rig.Present(ROUTE_SRC_TYPE, 64));

    EXPECT_EQ(rig.OfferedList(AD_INPUT, 0), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(rig.OfferedList(SYNC_INPUT),
              (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 20}));
    EXPECT_EQ(rig.OfferedList(RATE_ADAPT),
              (std::vector<uint32_t>{0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 23}));
    EXPECT_EQ(rig.OfferedList(ROUTE_SOURCES),
              (std::vector<uint32_t>{0, 3, 6, 7, 18, 19, 24, 25, 26, 33, 34, 43, 46}));
    EXPECT_EQ(rig.OfferedList(ROUTE_DESTS),
              (std::vector<uint32_t>{1, 3, 6, 7, 18, 19, 24, 25, 26, 33, 34, 43, 46}));
    EXPECT_EQ(rig.OfferedList(OPTION_MODE, 0), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(rig.OfferedList(OPTION_MODE, 5), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(rig.OfferedList(HW_STATUS, 3).size() == 4);

    // Sum inputs address 2048 channels here.
    PARAM_DEF def;
    ASSERT_EQ(rig.unit->GetParamDef(rig.Index(SUM_INPUT, 300), &def), PR_DONE);
    EXPECT_EQ(def.max, 2048.0f);
    EXPECT_EQ(def.usableMax, 2048.0f);
    EXPECT_EQ(rig.unit->CheckCaps(rig.Index(SUM_INPUT, 0), 3000.0f, 0), PR_OUT_OF_RANGE);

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
    for (uint32_t g = 0; g < layout.GroupCount(); ++g) {
        const PARAM_GROUP& grp = layout.Group(g);
        bool any = false;
        for (uint32_t c = 0; c < grp.count && !any; ++c)
            any = rig.unit->IsPresent(grp.first + c);
        EXPECT_EQ(HasId(first, grp.def.id), any) << std::hex << grp.def.id;
    }
    uint32_t index = 0;
    EXPECT_EQ(rig.unit->GetParamIndex(INST_GAIN, 0, &index), PR_NOT_FOUND);
    EXPECT_EQ(index, rig.unit->GetNumberParams());
    EXPECT_EQ(rig.unit->GetParamIndex(MIC_GAIN, 5, &index), PR_DONE);
    EXPECT_EQ(index, 134u);
}

TEST(TriBuilder, SecondBuild_ChangesNothingAndReportsNothing)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    rig.unit->UpdateCaps();
    const SNAPSHOT before = Snap(rig);
    rig.facade.m_vNotes.clear();
    rig.unit->UpdateCaps();
    const SNAPSHOT after = Snap(rig);
    EXPECT_TRUE(before.present == after.present);
    EXPECT_TRUE(before.offered == after.offered);
    EXPECT_TRUE(before.values == after.values);
    ASSERT_EQ(before.first.size(), after.first.size());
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
    rig.Card(7, BOARD_AD_2CH_MIC);
    rig.unit->UpdateCaps();
    for (uint32_t i = 0; i < 64; ++i) {
        const bool ad = i < 8 || i == 48 || i == 49;
        EXPECT_EQ(rig.Get(AD_CONFIG, i), ad ? 1.0f : 0.0f) << i;
        EXPECT_EQ(rig.Get(DA_CONFIG, i), i >= 8 && i < 16 ? 1.0f : 0.0f) << i;
    }
    EXPECT_EQ(rig.facade.m_vNotes.size(), 18u);  // 10 AD and 8 DA values left 0.0

    // The AD card leaves: its eight values drop and each is reported.
    rig.facade.m_vNotes.clear();
    rig.Slot(7, 0.0f, L"");
    rig.unit->UpdateCaps();
    ASSERT_EQ(rig.facade.m_vNotes.size(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rig.facade.m_vNotes[i].reason, static_cast<uint32_t>(PCR_VALUE));
        EXPECT_EQ(rig.facade.m_vNotes[i].index, rig.Index(AD_CONFIG, i));
        EXPECT_EQ(rig.facade.m_vNotes[i].value, 0.0f);
    }
    EXPECT_FALSE(rig.Present(MIC_GAIN, 0));
}

TEST(TriBuilder, CardWithErrorStatus_CountsAsEmpty)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    rig.Slot(7, 2.0f, BoardPartW(BOARD_AD_MIC));
    rig.unit->UpdateCaps();
    EXPECT_FALSE(rig.Present(MIC_GAIN, 0));
    EXPECT_EQ(rig.Get(AD_CONFIG, 0), 0.0f);
}

TEST(TriBuilder, OtherMainBoard_NoDigiLinkMainPorts)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    rig.MainBoard(BOARD_MAIN_KALO2, L"2.4.4.3");
    rig.unit->UpdateCaps();
    for (uint32_t c = 528; c <= 591; ++c)
        ASSERT_FALSE(rig.Present(CROSS_POINT, c)) << c;
    EXPECT_FALSE(rig.Present(DIGILINK_MODE, 0));
    EXPECT_FALSE(rig.Present(PHD_EMULATION, 0));
    EXPECT_FALSE(rig.Present(PHD_EMULATION, 1));
    EXPECT_FALSE(rig.Offered(RATE_ADAPT, 0, 12));
    EXPECT_FALSE(rig.Offered(RATE_ADAPT, 0, 13));
}

TEST(TriBuilder, DanteModule_EmptyTypeIsAbsent)
{
    SCapsRig rig(L"KALO");
    Equip(rig);
    rig.Slot(16, 1.0f, L"", L"swtessa: 0.4.1.1");
    rig.unit->UpdateCaps();
    EXPECT_FALSE(rig.Present(DANTE_NAME, 0));
    EXPECT_FALSE(rig.Present(DHCP, 1));
    EXPECT_FALSE(rig.Offered(SYNC_INPUT, 0, 17));
    EXPECT_FALSE(rig.Present(CROSS_POINT, 912));
}

TEST(TriBuilder, DanteModuleVersion_GatesLockAndDomain)
{
    for (const auto& [version, present] :
         {std::pair{L"swtessa: 0.4.1.0", false}, std::pair{L"swtessa: 0.4.1.1", true}}) {
        SCapsRig rig(L"KALO");
        Equip(rig);
        rig.Slot(16, 1.0f, kDanteModulePartW, version);
        rig.unit->UpdateCaps();
        EXPECT_EQ(rig.Present(DANTE_LOCK, 0), present);
        EXPECT_EQ(rig.Present(DDM_POLICY, 0), present);
    }
}

TEST(TriBuilder, MadiCardBelowFirmware_OnlyReceiveConverters)
{
    SCapsRig rig(L"KALO");
    Equip(rig, L"1.5.2.15");
    rig.unit->UpdateCaps();
    EXPECT_TRUE(rig.Present(MADI_RX_SRC, 9));
    EXPECT_TRUE(rig.Present(MADI_RX_SRC, 10));
    EXPECT_FALSE(rig.Present(MADI_FRAME_RATE, 9));
    EXPECT_FALSE(rig.Present(CROSS_POINT, 192));
    EXPECT_FALSE(rig.Offered(ROUTE_SOURCES, 0, 33));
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
        EXPECT_EQ(rig.Present(MADI_RX_SRC, 9), fitted) << fw;
        EXPECT_EQ(rig.Present(MADI_TX_SRC, 9), fitted) << fw;
        EXPECT_EQ(rig.Present(CROSS_POINT, 192), fitted) << fw;
        EXPECT_EQ(rig.Present(OPTION_MODE, 5), fitted) << fw;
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
        EXPECT_EQ(rig.OfferedList(PHD_EMULATION, 12), row.offered) << row.type << " " << row.fw;
        EXPECT_EQ(rig.OfferedList(PHD_EMULATION, 13), row.offered) << row.type << " " << row.fw;
    }
}

TEST(TriBuilder, MeterSettings_OldFirmwareLeavesThem)
{
    SCapsRig rig(L"KALO");
    Equip(rig, L"1.5.2.11");
    rig.unit->UpdateCaps();
    EXPECT_EQ(rig.unit->PpmChanMax(), 64u);
    EXPECT_FALSE(rig.unit->Ppm16Bit());
}

TEST(TriBuilder, UnknownDeviceType_BuiltAsTriFamily)
{
    SCapsRig rig(L"NOSUCH");
    Equip(rig);
    rig.unit->UpdateCaps();
    EXPECT_TRUE(rig.Present(MIC_GAIN, 0));
}

TEST(PenBuilder, LedIntensity_FromFirmware12)
{
    for (const auto& [fw, present] : {std::pair{L"0.0.0.11", false}, std::pair{L"0.0.0.12", true}}) {
        SCapsRig rig(L"PEN");
        rig.MainBoard(BOARD_MAIN_PEN, fw);
        rig.unit->UpdateCaps();
        EXPECT_EQ(rig.Present(LED_INTENSITY), present) << fw;
    }
}

TEST(PenBuilder, RemoteUnit_PresentSet)
{
    SCapsRig rig(L"PENMOD");
    rig.MainBoard(BOARD_MAIN_PEN, L"0.0.0.12");
    rig.unit->UpdateCaps();
    EXPECT_TRUE(rig.Present(SWITCH_STATE, 11));
    EXPECT_FALSE(rig.Present(SWITCH_STATE, 12));
    EXPECT_TRUE(rig.Present(0x200020, 30));
    EXPECT_TRUE(rig.Present(DHCP, 0));
    EXPECT_FALSE(rig.Present(DHCP, 1));
    EXPECT_FALSE(rig.Present(0x800c8, 0));  // DNS
    EXPECT_FALSE(rig.Present(0x1000089));   // Remote
    EXPECT_TRUE(rig.Present(HW_STATUS, 0));
    EXPECT_TRUE(rig.OfferedList(HW_STATUS, 0).empty());
    EXPECT_FALSE(rig.Present(HW_STATUS, 1));
    EXPECT_FALSE(rig.Present(MIC_GAIN, 0));

    uint32_t index = 0;
    EXPECT_EQ(rig.unit->GetParamIndex(DA_CONFIG, 0, &index), PR_NOT_FOUND);
    EXPECT_EQ(rig.unit->GetParamIndex(MIC_GAIN, 0, &index), PR_NOT_FOUND);
    EXPECT_EQ(rig.unit->GetParamIndex(SWITCH_STATE, 12, &index), PR_DONE);
    EXPECT_EQ(rig.unit->CheckCaps(index, 0.0f, 0), PR_NOT_PRESENT);
}

TEST(Builders, LaterBuild_AddsAnIdBack)
{
    SCapsRig rig(L"KALO");
    rig.MainBoard(BOARD_MAIN_KALO, L"2.4.4.3");
    rig.unit->UpdateCaps();
    uint32_t index = 0;
    EXPECT_EQ(rig.unit->GetParamIndex(MIC_GAIN, 0, &index), PR_NOT_FOUND);
    rig.Card(1, BOARD_AD_MIC);
    rig.unit->UpdateCaps();
    EXPECT_EQ(rig.unit->GetParamIndex(MIC_GAIN, 0, &index), PR_DONE);
    EXPECT_TRUE(HasId(rig.unit->FirstIndices(), MIC_GAIN));
}

}  // namespace
