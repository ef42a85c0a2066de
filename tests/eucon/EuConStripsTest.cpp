// The unit managers' input strips over fake units and the stand-in client: which channels get
// strips, their numbers and meters, what they show of the unit and what surface moves write.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include "eucon/core/EuConNode.h"
#include "eucon/strips/InputStripProc.h"
#include "eucon/strips/UnitEuMan.h"
#include "shared/CConversions.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/eucon/EuConTestKit.h"
#include "tests/support/FakeUnitRows.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

struct SInputUnitSpec {
    std::wstring type = L"KALO";
    uint32_t chans = 8;
    bool perChannelInput = false;  // input selection and phantom power per channel, not per pair
    bool meters = true;
};

// Channels and channel pairs of the older family's table, whose rows a per-pair unit takes.
constexpr uint32_t kOlderChannels = 8;
constexpr uint32_t kOlderPairs = kOlderChannels / 2;

// A unit with analog inputs as the strips read them: presence, input selection, mic and
// instrument gain, delay, phase, low cut, mute, phantom power, group number with group gain and
// mute, and the names. Input selection and phantom power per channel are the network family's
// rows ("Line", "Mic", "Inst"); per channel pair, and the delay and the low cut, exist only in
// the older family's table, which holds them for its 8 channels.
std::unique_ptr<CFakeVlParams> MakeInputUnit(const SInputUnitSpec& spec)
{
    auto p = MakeUnit(spec.type, 1, spec.chans);
    p->AddUnitRow(kPidPpmFeature, 0, spec.meters ? 1.0f : 0.0f);
    p->SetHasMeters(spec.meters);
    for (uint32_t ch = 0; ch < 64; ++ch) {
        if (spec.perChannelInput) {
            p->AddUnitRow(kPidAdInput, ch, 0.0f);
            p->AddUnitRow(kPidPhantomPower, ch, 0.0f);
        } else if (ch % 2 == 0 && ch / 2 < kOlderPairs) {
            p->AddOlderRow(kPidAdInput, ch / 2, 0.0f);
            p->AddOlderRow(kPidPhantomPower, ch / 2, 0.0f);
        }
        for (uint32_t id : {kPidMicGain, kPidInstGain})
            p->AddUnitRow(id, ch, 10.0f);
        if (ch < kOlderChannels) {
            p->AddOlderRow(kPidAdDelay, ch, 0.0f);
            p->AddOlderRow(kPidLowCut, ch, 0.0f);
        }
        for (uint32_t id : {kPidPhaseInversion, kPidAdMute, kPidAdGroup})
            p->AddUnitRow(id, ch, 0.0f);
        p->AddUnitText(kPidInChannelName, ch, L"In " + std::to_wstring(ch + 1));
    }
    for (uint32_t g = 0; g < 32; ++g)
        for (uint32_t id : {kPidAdGroupGain, kPidAdGroupMute})
            p->AddUnitRow(id, g, 0.0f);
    return p;
}

class EuConStripsTest : public EuConRootTest {
protected:
    void TearDown() override
    {
        Stop();  // before the units go
        EuConRootTest::TearDown();
    }
    CFakeVlParams& Add(const wchar_t* name, const SInputUnitSpec& spec = SInputUnitSpec())
    {
        m_vUnits.push_back(MakeInputUnit(spec));
        m_Invent.AddUnit(name, VL_STATUS_READY, m_vUnits.back().get());
        return *m_vUnits.back();
    }
    CUnitEuMan* Man(size_t i) { return (*Main()->Units())[i].man.get(); }
    // Surface channel numbers (attribute 47) of the published strips, in number order.
    std::vector<std::string> StripNumbers()
    {
        std::vector<std::string> v;
        for (const std::string& line : LinesWith(m_pClient->Dump(), "a79=1"))
            v.push_back(line.substr(line.find("a47=") + 4,
                                    line.find(' ', line.find("a47=")) - line.find("a47=") - 4));
        std::sort(v.begin(), v.end(),
                  [](const std::string& a, const std::string& b) { return std::stoul(a) < std::stoul(b); });
        return v;
    }
    std::string Strip(uint32_t euChan) { return "ch:" + std::to_string(euChan); }
    void Move(uint32_t euChan, uint32_t control, uint32_t member, uint32_t prim, uint16_t valueIndex)
    {
        m_pClient->Inject(Strip(euChan).c_str(), control, member, prim, valueIndex);
        Pump();
    }
    double Current(uint32_t euChan, uint32_t control, uint32_t member, uint32_t prim)
    {
        return m_pClient->Current(Strip(euChan).c_str(), control, member, prim);
    }
    std::string Cell(uint32_t euChan, uint32_t cell)
    {
        return m_pClient->Control(Strip(euChan).c_str(), 3, cell);
    }
    float Read(CFakeVlParams& u, uint32_t id, uint32_t ch) { return u.Value(u.IndexOf(id, ch)); }

    std::vector<std::unique_ptr<CFakeVlParams>> m_vUnits;
};

TEST_F(EuConStripsTest, ConfiguredChannelsGetNumberedStripsWithMeters)
{
    CFakeVlParams& u = Add(L"A");
    ASSERT_TRUE(Start());
    std::ofstream(std::string(VELMAR_TEST_DUMP_DIR) + "/eucon/strips-kalo-8.txt") << m_pClient->Dump();
    EXPECT_EQ(StripNumbers(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    std::vector<CFakePpmCntl::ENABLE_CALL> enabled;
    for (uint32_t ch = 0; ch < 8; ++ch) {
        const CInputStripProc* s = Man(0)->Strip(ch);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->MeterId(), ch + 1);
        EXPECT_EQ(s->MeterChan(), ch + 1);
        enabled.push_back({false, ch + 1});
        EXPECT_NE(
            m_pClient->Control(Strip(ch + 1).c_str(), 1).find("text=\"" + std::to_string(ch + 1) + "\""),
            std::string::npos);
        EXPECT_NE(m_pClient->Control(Strip(ch + 1).c_str(), 4).find("format=0x0800000B"), std::string::npos);
    }
    EXPECT_EQ(u.Ppm().m_vEnabled, enabled);
    EXPECT_NE(m_pClient->Control(Strip(3).c_str(), 0).find("text=\"In 3\""), std::string::npos);

    // Channel 3 loses its configuration: its strip goes, the others keep their meters.
    u.Store(u.IndexOf(kPidAdPresent, 3), 0.0f);
    m_Invent.ReportStatus(L"A", VL_STATUS_NOT_RESPONDING);
    m_Invent.ReportStatus(L"A", VL_STATUS_READY);
    EXPECT_EQ(Man(0)->GetNumAdChans(), 7u);
    EXPECT_EQ(Man(0)->Strip(3), nullptr);
    EXPECT_EQ(Man(0)->Strip(4)->MeterId(), 5u);
    EXPECT_EQ(u.Ppm().m_vEnabled.size(), 8u);
    ASSERT_TRUE(Man(0)->SetAdChan(9));
    EXPECT_EQ(StripNumbers(), (std::vector<std::string>{"9", "10", "11", "12", "13", "14", "15"}));
}

TEST_F(EuConStripsTest, MatrixInputOfAChannelDependsOnTheDeviceType)
{
    const struct {
        const wchar_t* type;
        uint32_t xpoint;
    } cases[] = {{L"KALO", 66}, {L"SABA", 130}, {L"LYRAST", 10}, {L"ZENHUB", 130}};
    for (const auto& c : cases) {
        auto u = MakeInputUnit({.type = c.type, .chans = 10, .meters = false});
        CInputStripProc strip(u.get(), 9, nullptr, nullptr);
        EXPECT_EQ(strip.GetXpoint(9), c.xpoint) << CConversions::WString2String(c.type);
    }
}

TEST_F(EuConStripsTest, MeterLevelsBecomeRecordsWithTheClipRule)
{
    CFakeVlParams& u = Add(L"A");
    ASSERT_TRUE(Start());
    m_pClient->Visibility({}, {1, 2, 3});
    Pump();
    m_pClient->ClearLog();
    std::vector<SPpmBuffer> in = {
        {1, 1, -1.0f, -128.0f, 0},   // second set: never shown
        {0, 1, -0.3f, -128.0f, 0},   // clip: above -0.4 and above the (absent) second level
        {0, 2, -0.5f, -128.0f, 0},   // no clip
        {0, 3, -20.0f, 0.0f, 0},     // clip: the second level reached 0 dB
        {0, 40, -3.0f, -128.0f, 0},  // no strip
    };
    const std::vector<SPpmBuffer> out = u.Ppm().Deliver(in);
    EXPECT_EQ((std::vector<int>{out[0].keep, out[1].keep, out[2].keep, out[3].keep, out[4].keep}),
              (std::vector<int>{0, 1, 1, 1, 0}));
    const std::string log = m_pClient->Log();
    EXPECT_EQ(LinesWith(log, "Leg 0 p0="),
              (std::vector<std::string>{"Leg 0 p0=-0.3", "Leg 0 p0=-0.5", "Leg 0 p0=-20"}));
    EXPECT_EQ(LinesWith(log, "Leg 0 p3="),
              (std::vector<std::string>{"Leg 0 p3=1", "Leg 0 p3=0", "Leg 0 p3=1"}));

    // A unit that stops being ready floors its visible meters.
    m_pClient->ClearLog();
    m_Invent.ReportStatus(L"A", VL_STATUS_NOT_RESPONDING);
    EXPECT_EQ(LinesWith(m_pClient->Log(), "Leg 0 p0=-120").size(), 3u);
    EXPECT_EQ(LinesWith(m_pClient->Log(), "Leg 0 p1=-120").size(), 3u);
}

TEST_F(EuConStripsTest, FreezingAUnitSendsOneFloorRecordPerMeteredStrip)
{
    Add(L"A", {.chans = 4});
    ASSERT_TRUE(Start());
    m_pClient->Visibility({}, {1, 2, 3, 4});
    Pump();
    m_pClient->ClearLog();
    Man(0)->FreezeProc(true);
    EXPECT_EQ(LinesWith(m_pClient->Log(), "Focus ").size(), 4u);
    EXPECT_EQ(LinesWith(m_pClient->Log(), "Leg 0 p0=-120").size(), 4u);
    EXPECT_EQ(LinesWith(m_pClient->Log(), "Freeze processor").size(), 4u);
}

// A surface keeps showing a meter until it says otherwise, also after the strip carrying it has
// gone; the next levels must reach only the meters that still exist (a freed meter would be
// touched otherwise: caught under AddressSanitizer, and seen by the client as a focus on a
// control it does not know).
TEST_F(EuConStripsTest, MetersShownWhenStripsGoAreNotWrittenAgain)
{
    const struct {
        const char* path;
        std::function<void(CFakeVlParams&)> remove;
        std::vector<std::string> focused;  // meter numbers written after the removal
        bool aReports = true;              // a unit that has left reports nothing more
    } cases[] = {
        {"a channel loses its configuration and the unit starts again",
         [this](CFakeVlParams& a) {
             a.Store(a.IndexOf(kPidAdPresent, 3), 0.0f);
             m_Invent.ReportStatus(L"A", VL_STATUS_NOT_RESPONDING);
             m_Invent.ReportStatus(L"A", VL_STATUS_READY);
         },
         {"Focus 1 ", "Focus 2 ", "Focus 3 ", "Focus 5 ", "Focus 9 "}},
        {"the unit leaves the inventory",
         [this](CFakeVlParams&) { m_Invent.RemoveUnit(L"A"); },
         {"Focus 9 "},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CFakeVlParams& a = Add(L"A", {.chans = 8});
        CFakeVlParams& b = Add(L"B", {.chans = 1});
        ASSERT_TRUE(Start());
        ASSERT_EQ(Man(1)->Strip(0)->MeterId(), 9u);
        m_pClient->Visibility({}, {1, 2, 3, 4, 5, 9});
        Pump();

        c.remove(a);
        m_pClient->ClearLog();
        std::vector<SPpmBuffer> levels;
        for (uint32_t ch = 1; ch <= 8; ++ch)
            levels.push_back({0, ch, -6.0f, -128.0f, 0});
        if (c.aReports)
            a.Ppm().Deliver(levels);
        b.Ppm().Deliver({{0, 1, -6.0f, -128.0f, 0}});
        std::vector<std::string> focused;
        for (const std::string& line : LinesWith(m_pClient->Log(), "Focus "))
            focused.push_back(line.substr(0, line.find(' ', 6) + 1));
        std::sort(focused.begin(), focused.end());
        focused.erase(std::unique(focused.begin(), focused.end()), focused.end());
        EXPECT_EQ(focused, c.focused) << m_pClient->Log();

        Stop();
        m_Invent.RemoveUnit(L"A");
        m_Invent.RemoveUnit(L"B");
        m_vUnits.clear();
    }
}

TEST_F(EuConStripsTest, InputKnobOffersTheAllowedSelectionsAndMovesTheGainOnAPerChannelUnit)
{
    auto pre = MakeInputUnit({.chans = 2, .perChannelInput = true});
    CFakeVlParams& u = *pre;
    m_vUnits.push_back(std::move(pre));
    u.SetCapsForValue(u.IndexOf(kPidAdInput, 0), 1.0f, PR_BAD_ENUM);
    m_Invent.AddUnit(L"A", VL_STATUS_READY, &u);
    ASSERT_TRUE(Start());
    EXPECT_NE(Cell(1, 0).find("steps=2 values=0,0 text=\"Line\" texts=Line|Inst"), std::string::npos)
        << Cell(1, 0);
    // Position 1 stands for selection 2; a position beyond the two is ignored.
    Move(1, 3, 0, 0, 1);
    EXPECT_EQ(Read(u, kPidAdInput, 0), 2.0f);
    Move(1, 3, 0, 0, 2);
    EXPECT_EQ(Read(u, kPidAdInput, 0), 2.0f);

    // Channel 1 allows all three; selecting 2 there moves its gain to the instrument gain.
    EXPECT_NE(Cell(2, 0).find("texts=Line|Mic|Inst"), std::string::npos) << Cell(2, 0);
    u.Store(u.IndexOf(kPidInstGain, 1), 33.0f);
    u.UnitReports(u.IndexOf(kPidAdInput, 1), 2.0f);
    EXPECT_EQ(Man(0)->Strip(1)->ParamIndex(CInputStripProc::kIdxGain), u.IndexOf(kPidInstGain, 1));
    EXPECT_EQ(Current(2, 3, 1, 0), 33.0);
    Move(2, 3, 1, 0, 100);
    EXPECT_NEAR(Read(u, kPidInstGain, 1), -8.0f, 0.001f);
    // Channel 0 keeps its own selection and the gain that goes with it.
    EXPECT_EQ(Read(u, kPidAdInput, 0), 2.0f);
    EXPECT_EQ(Man(0)->Strip(0)->ParamIndex(CInputStripProc::kIdxGain), u.IndexOf(kPidInstGain, 0));
}

TEST_F(EuConStripsTest, FaderMuteAndGainFollowTheGroupAndTheTouch)
{
    CFakeVlParams& u = Add(L"A");
    ASSERT_TRUE(Start());
    // Position 450 of 891 over the usable -18..71 dB.
    Move(1, 2, kNone, 0, 450);
    EXPECT_NEAR(Read(u, kPidMicGain, 0), 27.0f, 0.001f);
    EXPECT_EQ(Current(1, 3, 1, 0), 27.0);  // the echo moves the Gain cell

    // In group 2 with selection 1 ("Mic"): the fader sets the group gain, the key the group mute.
    u.Store(u.IndexOf(kPidAdGroup, 2), 2.0f);
    u.Store(u.IndexOf(kPidAdInput, 1), 1.0f);
    Move(3, 2, kNone, 0, 450);
    EXPECT_NEAR(Read(u, kPidAdGroupGain, 1), 27.0f - 10.0f, 0.001f);
    EXPECT_EQ(Read(u, kPidMicGain, 2), 10.0f);
    Move(3, 2, kNone, 7, 1);
    EXPECT_EQ(Read(u, kPidAdGroupMute, 1), 1.0f);
    EXPECT_EQ(Read(u, kPidAdMute, 2), 0.0f);
    Move(3, 2, kNone, 7, 0);  // release: nothing
    EXPECT_EQ(Read(u, kPidAdGroupMute, 1), 1.0f);
    // Outside a group the key toggles the channel's own mute.
    Move(1, 2, kNone, 7, 1);
    EXPECT_EQ(Read(u, kPidAdMute, 0), 1.0f);
    EXPECT_EQ(Current(1, 2, kNone, 8), 1.0);

    // A gain report while the fader is touched moves the Gain cell, not the fader.
    const double fader = Current(2, 2, kNone, 0);
    Move(2, 2, kNone, 1, 1);
    u.UnitReports(u.IndexOf(kPidMicGain, 1), 50.0f);
    EXPECT_EQ(Current(2, 3, 1, 0), 50.0);
    EXPECT_EQ(Current(2, 2, kNone, 0), fader);
    // Option/Alt with the fader let go: the gain back to the unit's default.
    m_pClient->Inject("System", 0, kNone, 0, 1);
    Move(2, 2, kNone, 1, 0);
    EXPECT_EQ(Read(u, kPidMicGain, 1), CFakeVlParams::UnitRow(kPidMicGain, 1).value);
    // Without Option/Alt a release changes nothing.
    u.UnitReports(u.IndexOf(kPidMicGain, 1), 50.0f);
    m_pClient->Inject("System", 0, kNone, 0, 0);
    Move(2, 2, kNone, 1, 0);
    EXPECT_EQ(Read(u, kPidMicGain, 1), 50.0f);
}

TEST_F(EuConStripsTest, CellsToggleAndAnUnavailableFilterShowsNothing)
{
    auto pre = MakeInputUnit({.chans = 2});
    CFakeVlParams& u = *pre;
    m_vUnits.push_back(std::move(pre));
    u.SetCaps(u.IndexOf(kPidLowCut, 0), PR_NOT_PRESENT);
    u.Store(u.IndexOf(kPidLowCut, 0), 1.0f);
    m_Invent.AddUnit(L"A", VL_STATUS_READY, &u);
    ASSERT_TRUE(Start());
    std::ofstream(std::string(VELMAR_TEST_DUMP_DIR) + "/eucon/strips-cells.txt") << m_pClient->Dump();
    // The HPF cell (member 4) of channel 0: empty labels, off; channel 1's is labelled.
    EXPECT_EQ(Cell(1, 4).find("text="), std::string::npos) << Cell(1, 4);
    EXPECT_EQ(Current(1, 3, 4, 9), 0.0);
    EXPECT_NE(Cell(2, 4).find("text=\"HPF\""), std::string::npos);
    // 48V (member 2) and Phase (member 3) toggle on a press, not on a release.
    Move(1, 3, 2, 8, 1);
    Move(1, 3, 3, 8, 1);
    Move(1, 3, 3, 8, 0);
    EXPECT_EQ(Read(u, kPidPhantomPower, 0), 1.0f);
    EXPECT_EQ(Read(u, kPidPhaseInversion, 0), 1.0f);
    EXPECT_EQ(Current(1, 3, 2, 9), 1.0);
    EXPECT_EQ(Current(2, 3, 2, 9), 1.0);  // one phantom power for the pair
    // Unknown members and controls change nothing.
    const size_t n = u.m_vSetCalls.size();
    Move(1, 3, 9, 8, 1);
    Move(1, 5, kNone, 0, 1);
    EXPECT_EQ(u.m_vSetCalls.size(), n);
}

TEST_F(EuConStripsTest, RecordsForAnotherOwnerOrChannelAreIgnored)
{
    CFakeVlParams& u = Add(L"A");
    CFakeVlParams& v = Add(L"B");
    ASSERT_TRUE(Start());
    m_pClient->Inject(Strip(1).c_str(), 2, kNone, 0, 450);
    m_pClient->Flush();
    // Handed to the wrong manager, then to the right one for a channel without a strip.
    MesPrimitiveCallback rec;
    rec.m_pOwner = Man(1);
    rec.m_nEvent = EU_EVT_PRIMITIVE;
    rec.m_nControlId = 2;
    rec.m_nValueIndex = 450;
    Man(0)->ProcMessage(1, reinterpret_cast<uint64_t>(&rec), 0);
    rec.m_pOwner = Man(0);
    rec.m_nTarget = 70;
    Man(0)->ProcMessage(1, reinterpret_cast<uint64_t>(&rec), 0);
    rec.m_nTarget = 1;
    Man(0)->Strip(0)->ProcMessage(1, reinterpret_cast<uint64_t>(&rec), 0);
    EXPECT_EQ(Read(u, kPidMicGain, 1), 10.0f);
    EXPECT_EQ(Read(u, kPidMicGain, 0), 10.0f);
    EXPECT_TRUE(v.m_vSetCalls.empty());
    m_pLoop->RunPending();
    EXPECT_NEAR(Read(u, kPidMicGain, 0), 27.0f, 0.001f);
}

}  // namespace

namespace {

TEST_F(EuConStripsTest, AUnitThatBecomesReadyLaterAndADepartedUnit)
{
    CFakeVlParams& a = Add(L"A", {.chans = 2});
    m_vUnits.push_back(MakeInputUnit({.chans = 3}));
    CFakeVlParams& b = *m_vUnits.back();
    m_Invent.AddUnit(L"B", VL_STATUS_INITIALIZING, &b);
    CFakeVlParams& c = Add(L"C", {.chans = 2});
    ASSERT_TRUE(Start());
    EXPECT_EQ(StripNumbers(), (std::vector<std::string>{"1", "2", "3", "4"}));
    m_Invent.ReportStatus(L"B", VL_STATUS_READY);
    EXPECT_EQ(Channels(), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {3, 3}, {6, 2}}));
    EXPECT_NE(m_pClient->Control("ch:7", 0).find("text=\"In 2\""), std::string::npos);

    // A departed unit's manager releases its callbacks on the leaving object, which lives
    // through the announcement; its strips go with the manager.
    ASSERT_EQ(a.Ppm().m_Callbacks.Count(), 1u);
    m_Invent.RemoveUnit(L"A");
    EXPECT_EQ(a.Ppm().m_Callbacks.Count(), 0u);
    EXPECT_EQ(a.m_Listeners.Count(), 0u);
    EXPECT_EQ(StripNumbers(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    Stop();
    EXPECT_EQ(c.Ppm().m_Callbacks.Count(), 0u);
    EXPECT_EQ(c.m_Listeners.Count(), 0u);
}

}  // namespace
