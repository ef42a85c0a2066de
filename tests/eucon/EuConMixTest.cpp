// The monitor-mix manager over a real profile loaded from small profile files: the mix strips
// it publishes per source and selected output set, what their faders, mute, solo and pan write
// to the monitor processing, the meters it feeds from the main unit's stream, and the soft keys
// of the "Monitors" processor.
#include <algorithm>
#include <functional>

#include "eucon/mix/MixMan.h"
#include "tests/eucon/EuConProfileKit.h"

namespace {

using namespace eucon_profile;

const char kMonitors[] = "Monitors";

std::string Chan(uint32_t euChan)
{
    return "ch:" + std::to_string(euChan);
}

class EuConMixTest : public EuConProfileTest {
protected:
    // A main unit with meters.
    void PrepareUnit(CFakeMainUnit& unit) override { unit.AddUnitRow(kPidPpmFeature, 0, 1.0f); }
    void Start(const std::string& body)
    {
        LoadProfile(body);
        if (HasFatalFailure())
            return;
        SetChannels();
        StartEuCon();
        if (HasFatalFailure())
            return;
        Mix()->SetClock([this] { return m_dNow; });
    }
    // The unit channels of the sets, as the profile editor sets them: the file's channels are
    // not mapped onto the fake unit.
    void SetChannels()
    {
        uint32_t n = 0;
        GROUP_DEF** list = Groups().GetGroupList(&n);
        std::vector<std::pair<uint32_t, uint32_t>> sets;
        for (uint32_t i = 0; i < n; ++i)
            if (list[i]->type == GROUP_TYPE_INPUT_SET || list[i]->type == GROUP_TYPE_OUTPUT_SET)
                sets.emplace_back(list[i]->grID, list[i]->numElems);
        uint32_t in = 1, out = 1;
        for (const auto& [id, count] : sets) {
            const bool input = Groups().GetGroup(id, nullptr)->type == GROUP_TYPE_INPUT_SET;
            for (uint32_t j = 0; j < count; ++j) {
                GROUP_ELEM el;
                el.kind = ELEM_KIND_CHANNEL;
                el.ref = input ? in++ : out++;
                Groups().SetElement(id, static_cast<int32_t>(j), &el, false);
            }
        }
    }
    CMixMan* Mix() { return m_pRoot->Main()->MixManager(); }
    // The surface channels of the strips at places 0, 1, 2 ... up to the first empty place.
    std::vector<uint32_t> StripChannels()
    {
        std::vector<uint32_t> v;
        for (uint32_t n = 0; Mix()->Strip(n); ++n)
            v.push_back(Mix()->Strip(n)->EuChan());
        return v;
    }
    // A primitive's current value on the strip of a surface channel.
    double StripValue(uint32_t euChan, uint32_t control, uint32_t prim, uint32_t member = kNone)
    {
        return Current(Chan(euChan).c_str(), control, member, prim);
    }
    std::string StripCtl(uint32_t euChan, uint32_t control) { return Ctl(Chan(euChan).c_str(), control); }
    void Move(uint32_t euChan, uint32_t control, uint32_t prim, uint16_t valueIndex, uint32_t member = kNone)
    {
        Press(Chan(euChan).c_str(), control, member, prim, valueIndex);
    }
    void OptionAlt(bool bHeld) { Press("System", 0, kNone, 0, bHeld ? 1 : 0); }
    // Takes the recorded writes.
    std::vector<CMonitorView::SWrite> Writes()
    {
        std::vector<CMonitorView::SWrite> v;
        v.swap(m_pMonView->m_vWrites);
        return v;
    }
    uint32_t Key(uint32_t control, const std::string& label) { return Member(kMonitors, control, label); }
    double KeyValue(uint32_t control, uint32_t member) { return Current(kMonitors, control, member); }
    std::vector<std::string> KeyLabels(uint32_t control) { return SwitchAttrs(kMonitors, control, "a5"); }
    void PressKey(uint32_t control, uint32_t member, uint16_t valueIndex)
    {
        Press(kMonitors, control, member, 0, valueIndex);
    }

    double m_dNow = 1000.0;
    std::unique_ptr<CFakeMainUnit> m_pOther;  // a second unit, outliving the fixture's teardown
};

// Input sets DAW and CD (stereo), Wide (14 channels) and Mic (mono); output sets Main, Near
// (LCR), Alt and Cue. Monitor 0 ("Control Room"): sources DAW, Mic and Wide in summed mode,
// output sets Main, Near (selected) and Alt. Monitor 1 ("Headphones", monitor mode on): sources
// monitor 0 and CD, output set Cue selected.
const char kCueMonitor[] = "group_desc=13,32,0,0,32,1,0,1\ngroup_name=Headphones\nelem_desc=7,2,0\n";

std::string TwoMonitors(const char* cueMonitor = kCueMonitor)
{
    std::string s =
        "group_desc=1,1,32,0,0,0,0,2\ngroup_name=DAW\nelem_desc=1,1,1\nelem_desc=2,1,1\n"
        "group_desc=2,1,32,0,0,0,0,2\ngroup_name=CD\nelem_desc=3,1,1\nelem_desc=4,1,1\n"
        "group_desc=3,1,128,0,0,0,0,14\ngroup_name=Wide\n";
    for (uint32_t c = 5; c < 19; ++c)
        s += "elem_desc=" + std::to_string(c) + ",1,1\n";
    s += "group_desc=8,1,16,0,0,0,0,1\ngroup_name=Mic\nelem_desc=19,1,1\n"
         "group_desc=4,2,32,0,0,0,0,2\ngroup_name=Main\nelem_desc=1,1,1\nelem_desc=2,1,1\n"
         "group_desc=5,2,48,0,0,0,0,3\ngroup_name=Near\nelem_desc=3,1,1\nelem_desc=4,1,1\nelem_desc=5,1,1\n"
         "group_desc=6,2,32,0,0,0,0,2\ngroup_name=Alt\nelem_desc=9,1,1\nelem_desc=10,1,1\n"
         "group_desc=7,2,32,0,0,0,0,2\ngroup_name=Cue\nelem_desc=7,1,1\nelem_desc=8,1,1\n"
         "group_desc=10,16,0,0,48,0,0,3\ngroup_name=Room sources\nelem_desc=1,2,0\nelem_desc=8,2,0\n"
         "elem_desc=3,2,0\n"
         "group_desc=11,32,0,0,32,0,0,3\ngroup_name=Control Room\nelem_desc=4,2,0\nelem_desc=5,2,0\n"
         "elem_desc=6,2,0\n"
         "group_desc=12,16,0,0,16,1,0,2\ngroup_name=Cue sources\nelem_desc=11,2,0\nelem_desc=2,2,0\n";
    s += cueMonitor;
    s += "mon_cntl_param=50462786,1,1.000000\n"
         "elem_par=10,0,1,-6.000000,0,0,0,0.000000\nelem_par=10,1,0,0.000000,0,0,0,-50.000000\n"
         "elem_par=10,2,1,0.000000,0,0,0,0.000000\n"
         "elem_par=11,0,0,0.000000,0,0,0,0.000000\nelem_par=11,1,1,0.000000,0,0,0,0.000000\n"
         "elem_par=11,2,0,0.000000,0,0,0,0.000000\n"
         "elem_par=12,0,1,0.000000,0,0,0,0.000000\nelem_par=12,1,1,0.000000,0,0,0,0.000000\n"
         "elem_par=13,0,1,0.000000,0,0,0,0.000000\n";
    return s;
}

TEST_F(EuConMixTest, StripsOfTwoMonitorsLieInTheirMonitorsChannelBlocks)
{
    Start(TwoMonitors());
    WriteDump("mix-two-monitors");
    EXPECT_EQ(StripChannels(), (std::vector<uint32_t>{1024, 1025, 1026, 2047, 2048, 2049, 3071}));
    const struct {
        uint32_t chan;
        const char* place;  // persistence ID
        const char* name;
        const char* label;
    } strips[] = {{1024, "Velmar Mix 0", "DAW", "1"},          {1025, "Velmar Mix 1", "Mic", "2"},
                  {1026, "Velmar Mix 2", "Wide", "3"},         {2047, "Velmar Mix 3", "Control Room", "M1"},
                  {2048, "Velmar Mix 4", "Control Room", "1"}, {2049, "Velmar Mix 5", "CD", "2"},
                  {3071, "Velmar Mix 6", "Headphones", "M2"}};
    for (const auto& s : strips) {
        EXPECT_NE(StripCtl(s.chan, 0).find(std::string("text=\"") + s.name + "\""), std::string::npos)
            << s.chan;
        EXPECT_NE(StripCtl(s.chan, 1).find(std::string("text=\"") + s.label + "\""), std::string::npos)
            << s.chan;
        EXPECT_FALSE(Ctl(s.place, 2).empty()) << s.place;
    }
    EXPECT_TRUE(Ctl("Velmar Mix 7", 2).empty());
}

TEST_F(EuConMixTest, SourcesNotPresentAndMonitorsWithoutASelectedSetGetNoStrip)
{
    // Monitor 1 without output sets; Mic not present.
    LoadProfile(TwoMonitors("group_desc=13,32,0,0,32,1,0,0\ngroup_name=Headphones\n"));
    SetChannels();
    m_pMonView->m_mCaps[ElemIndex(L"Room sources", 1, ELEM_PAR_ACTIVE)] = PR_NOT_PRESENT;
    StartEuCon();
    EXPECT_EQ(StripChannels(), (std::vector<uint32_t>{1024, 1026, 2047, 2048, 2049}));

    // Selecting a set rebinds an existing monitor strip but makes none.
    SetMon(kPidMonElementActive, Id(L"Control Room") << 16, 1.0f);
    EXPECT_NE(StripCtl(2047, 4).find("legs=2,3,0,"), std::string::npos) << StripCtl(2047, 4);
    GROUP_ELEM cue;
    cue.kind = ELEM_KIND_GROUP;
    cue.ref = Id(L"Cue");
    Groups().AddElement(Id(L"Headphones"), &cue, false);
    SetMon(kPidMonElementActive, Id(L"Headphones") << 16, 1.0f);
    ASSERT_EQ(Read(ElemIndex(L"Headphones", 0, ELEM_PAR_ACTIVE)), 1.0f);
    EXPECT_EQ(StripChannels().size(), 5u);

    // A rebuild with fewer strips unregisters those above.
    m_pClient->ClearLog();
    Groups().RemoveElementAt(Id(L"Cue sources"), 1, false);
    EXPECT_EQ(StripChannels(), (std::vector<uint32_t>{1024, 1026, 2047, 2048, 3071}));
    m_pClient->ClearLog();
    Groups().RemoveElementAt(Id(L"Cue sources"), 0, false);
    EXPECT_EQ(StripChannels(), (std::vector<uint32_t>{1024, 1026, 2047, 3071}));
    EXPECT_EQ(LinesWith(m_pClient->Log(), "UnregisterProcessor"),
              std::vector<std::string>{"UnregisterProcessor Velmar Mix 4"});
    EXPECT_TRUE(StripCtl(2048, 2).empty());
}

TEST_F(EuConMixTest, MonitorModeChangesAndRemovedGroupsRebuildTheStrips)
{
    Start(TwoMonitors());
    // Without monitor mode on monitor 1, monitor 0 is no longer one of its sources.
    SetMon(kPidMonMonitorMode, 1, 0.0f);
    EXPECT_EQ(StripChannels(), (std::vector<uint32_t>{1024, 1025, 1026, 2047, 2049, 3071}));
    SetMon(kPidMonMonitorMode, 1, 1.0f);
    EXPECT_EQ(StripChannels(), (std::vector<uint32_t>{1024, 1025, 1026, 2047, 2048, 2049, 3071}));
    Groups().RemoveGroup(Id(L"Cue sources"), false);
    EXPECT_EQ(StripChannels(), (std::vector<uint32_t>{1024, 1025, 1026, 2047, 3071}));
}

TEST_F(EuConMixTest, NoStripBeyondThe528thPlace)
{
    // 180 mono input sets in the source selections of monitors 0, 1 and 2.
    std::string body;
    for (uint32_t i = 1; i <= 180; ++i)
        body += "group_desc=" + std::to_string(i) + ",1,16,0,0,0,0,1\ngroup_name=In " + std::to_string(i) +
                "\nelem_desc=" + std::to_string(i) + ",1,1\n";
    for (uint32_t m = 0; m < 3; ++m) {
        body += "group_desc=" + std::to_string(200 + m) + ",16,0,0,16," + std::to_string(m) + ",0,180\n" +
                "group_name=Sel " + std::to_string(m) + "\n";
        for (uint32_t i = 1; i <= 180; ++i)
            body += "elem_desc=" + std::to_string(i) + ",2,0\n";
    }
    Start(body);
    EXPECT_NE(Mix()->Strip(527), nullptr);
    EXPECT_EQ(Mix()->Strip(527)->EuChan(), 3u * 1024u + 167u);
    EXPECT_TRUE(StripCtl(3u * 1024u + 168u, 2).empty());
}

TEST_F(EuConMixTest, MetersShowTheBoundSetsLegsTypedByTheirRoles)
{
    Start(TwoMonitors());
    const struct {
        uint32_t chan;
        const char* format;
        const char* legs;
    } meters[] = {{1024, "format=0x1000000B", "legs=2,3,0,0,0,0,0,0,0,0"},
                  // A format without roles: no leg types.
                  {1026, "format=0x5000000B", "legs=0,0,0,0,0,0,0,0,0,0"},
                  // The monitor strip and the strip of monitor 0 as a source: its selected set.
                  {2047, "format=0x1800000B", "legs=2,4,3,0,0,0,0,0,0,0"},
                  {2048, "format=0x1800000B", "legs=2,4,3,0,0,0,0,0,0,0"}};
    for (const auto& m : meters) {
        EXPECT_NE(StripCtl(m.chan, 4).find(m.format), std::string::npos) << StripCtl(m.chan, 4);
        EXPECT_NE(StripCtl(m.chan, 4).find(m.legs), std::string::npos) << StripCtl(m.chan, 4);
    }
    EXPECT_EQ(Mix()->Strip(2)->NumMeters(), 10u);
    EXPECT_EQ(Mix()->Strip(2)->MeterChan(9), 14u);
    EXPECT_TRUE(Mix()->Strip(3)->SecondSet());
    EXPECT_FALSE(Mix()->Strip(0)->SecondSet());
}

TEST_F(EuConMixTest, SourceStripShowsAndWritesItsElement)
{
    Start(TwoMonitors());
    // DAW: on at -6 dB; Mic: off, so its mute light is on, panned to -50.
    EXPECT_EQ(StripValue(1024, 2, 0), -6.0);
    EXPECT_EQ(StripValue(1024, 2, 7), 0.0);
    EXPECT_EQ(StripValue(1025, 2, 7), 1.0);
    EXPECT_EQ(StripValue(1025, 2, 8), 1.0);
    EXPECT_NE(StripCtl(1025, 6).find("point=0.25,0"), std::string::npos) << StripCtl(1025, 6);

    // Mute pressed on writes "Element Active" 0.0; the echo lights the mute.
    Move(1024, 2, 7, 1);
    EXPECT_EQ(
        Writes(),
        (std::vector<CMonitorView::SWrite>{{ElemIndex(L"Room sources", 0, ELEM_PAR_ACTIVE), 0.0f, false}}));
    EXPECT_EQ(StripValue(1024, 2, 7), 1.0);
    Move(1024, 2, 7, 0);
    EXPECT_EQ(Read(ElemIndex(L"Room sources", 0, ELEM_PAR_ACTIVE)), 1.0f);

    // Solo in a summed selection.
    Move(1024, 3, 0, 1);
    EXPECT_EQ(Read(ElemIndex(L"Room sources", 0, ELEM_PAR_SOLO)), 1.0f);
    EXPECT_EQ(StripValue(1024, 3, 1), 1.0);

    // Pan: only a mono source has the knob.
    EXPECT_TRUE(LinesWith(StripCtl(1024, 5), "knobcell member").empty());
    const std::vector<std::string> knob = LinesWith(StripCtl(1025, 5), "knobcell member");
    ASSERT_EQ(knob.size(), 1u) << StripCtl(1025, 5);
    const auto pan = static_cast<uint32_t>(std::stoul(Attr(knob[0], "member")));
    Move(1025, 5, 0, 150, pan);  // +50
    EXPECT_EQ(Read(ElemIndex(L"Room sources", 1, ELEM_PAR_PAN)), 50.0f);
    EXPECT_NE(StripCtl(1025, 6).find("point=0.75,0"), std::string::npos) << StripCtl(1025, 6);
    // Option/Alt with the knob let go centres it.
    OptionAlt(true);
    Move(1025, 5, 1, 0, pan);
    OptionAlt(false);
    EXPECT_EQ(Read(ElemIndex(L"Room sources", 1, ELEM_PAR_PAN)), 0.0f);

    // A switched selection offers no solo: the switch goes back.
    Writes();
    Move(2049, 3, 0, 1);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(StripValue(2049, 3, 0), 0.0);
}

TEST_F(EuConMixTest, SourceFaderWritesAtMostOncePerIntervalExceptOntoALimit)
{
    Start(TwoMonitors());
    const uint32_t level = ElemIndex(L"Room sources", 0, ELEM_PAR_LEVEL);
    // Index i of the mix gain table is -100 + i / 10 dB.
    const struct {
        double dt;
        uint16_t valueIndex;
        bool written;
    } moves[] = {{0.0, 900, true},    {0.02, 950, false}, {0.02, 1120, true},
                 {0.02, 1000, false}, {0.06, 1000, true}, {-1.0, 1010, true}};
    for (const auto& m : moves) {
        m_dNow += m.dt;
        Move(1024, 2, 0, m.valueIndex);
        const std::vector<CMonitorView::SWrite> w = Writes();
        EXPECT_EQ(w.size(), m.written ? 1u : 0u) << m.valueIndex;
        if (!w.empty()) {
            EXPECT_EQ(w[0].index, level);
            EXPECT_NEAR(w[0].value, -100.0f + static_cast<float>(m.valueIndex) / 10.0f, 0.001f);
        }
    }
    // Let go: the position reaches the processing even when its last move was dropped.
    m_dNow += 0.01;
    Move(1024, 2, 0, 800);
    EXPECT_TRUE(Writes().empty());
    Move(1024, 2, 1, 0);
    EXPECT_NEAR(Read(level), -20.0f, 0.001f);
    // With Option/Alt held the level goes to 0 dB.
    OptionAlt(true);
    Move(1024, 2, 1, 0);
    OptionAlt(false);
    EXPECT_EQ(Read(level), 0.0f);
}

TEST_F(EuConMixTest, ATouchedFaderIsNotMovedByALevelReport)
{
    Start(TwoMonitors());
    const uint32_t level = ElemIndex(L"Room sources", 0, ELEM_PAR_LEVEL);
    Move(1024, 2, 1, 1);  // touched
    EXPECT_TRUE(Writes().empty());
    Proc().SetParam(level, -30.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(StripValue(1024, 2, 0), -6.0);
    Move(1024, 2, 1, 0);  // let go: writes the fader's own position
    Proc().SetParam(level, -30.0f, nullptr, 0, false, false, 0, false, false);
    EXPECT_EQ(StripValue(1024, 2, 0), -30.0);
}

TEST_F(EuConMixTest, MonitorStripWritesSpeakerLevelAndMuteAndHasNoPanOrSolo)
{
    Start(TwoMonitors());
    EXPECT_TRUE(LinesWith(StripCtl(2047, 5), "knobcell member").empty());
    Move(2047, 2, 0, 700);
    EXPECT_NEAR(ReadMon(kPidMonSpeakerLevel, 0), -30.0f, 0.001f);
    Move(2047, 2, 0, 710);  // no rate limit on a monitor strip
    EXPECT_NEAR(ReadMon(kPidMonSpeakerLevel, 0), -29.0f, 0.001f);
    Move(2047, 2, 7, 1);
    EXPECT_EQ(ReadMon(kPidMonMuteSpeakers, 0), 1.0f);
    EXPECT_EQ(StripValue(2047, 2, 7), 1.0);
    Writes();
    Move(2047, 3, 0, 1);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(StripValue(2047, 3, 0), 0.0);
}

TEST_F(EuConMixTest, EventsNamingNothingKnownChangeNothing)
{
    Start(TwoMonitors());
    Writes();
    Move(1024, 9, 0, 1);         // no such control
    Move(1024, 2, 0, 5000);      // beyond the fader's table
    Move(1024, 2, 7, 3);         // beyond the mute's table
    Move(1024, 5, 0, 10, 4711);  // no such member
    Move(1027, 2, 0, 900);       // no strip there
    PressKey(65, kNone, 1);
    PressKey(1, 4711, 1);
    PressKey(17, Key(17, "DAW"), 2);  // beyond the key's table
    EXPECT_TRUE(Writes().empty());
}

TEST_F(EuConMixTest, MeterBatchesBecomeOneRecordPerStripWithChannelsFound)
{
    Start(TwoMonitors());
    const CFakePpmCntl& ppm = m_pUnit->Ppm();
    // Every strip's channels join the stream: inputs in the first set, outputs in the second.
    for (const CFakePpmCntl::ENABLE_CALL& c : std::vector<CFakePpmCntl::ENABLE_CALL>{
             {false, 1}, {false, 2}, {false, 14}, {false, 19}, {true, 3}, {true, 5}, {true, 8}, {true, 9}})
        EXPECT_NE(std::find(ppm.m_vEnabled.begin(), ppm.m_vEnabled.end(), c), ppm.m_vEnabled.end())
            << c.secondSet << " " << c.channel;

    // DAW's and CD's meters on a surface; a batch with DAW's left channel and output 1.
    m_pClient->Visibility({}, {static_cast<int32_t>(Mix()->Strip(0)->MeterId()),
                               static_cast<int32_t>(Mix()->Strip(1)->MeterId())});
    Pump();
    m_pClient->ClearLog();
    std::vector<SPpmBuffer> batch(2);
    batch[0] = {0, 1, -0.2f, -3.0f, 0};
    batch[1] = {1, 1, -10.0f, -128.0f, 0};
    const std::vector<SPpmBuffer> after = m_pUnit->Ppm().Deliver(batch);
    const std::string log = m_pClient->Log();
    EXPECT_EQ(LinesWith(log, "Leg 0 p0="), std::vector<std::string>{"Leg 0 p0=-0.2"}) << log;
    EXPECT_EQ(LinesWith(log, "Leg 1 p0="), std::vector<std::string>{"Leg 1 p0=-120"}) << log;
    EXPECT_EQ(LinesWith(log, "Leg 0 p3="), std::vector<std::string>{"Leg 0 p3=1"}) << log;
    EXPECT_EQ(LinesWith(log, "Meter p1="), std::vector<std::string>{"Meter p1=1"}) << log;
    EXPECT_EQ(after[0].keep, 1);
    EXPECT_EQ(after[1].keep, 0);  // output 1 is in no strip's meter
}

// The surface keeps showing every strip's meter while strips go; the next levels must be written
// only to meters that still exist (a freed meter would be touched otherwise).
TEST_F(EuConMixTest, MetersShownWhenStripsGoAreNotWrittenAgain)
{
    const struct {
        const char* path;
        std::function<void()> remove;
    } cases[] = {
        {"the strips are rebuilt with fewer places", [this] { SetMon(kPidMonMonitorMode, 1, 0.0f); }},
        {"the monitor is switched off and on",
         [this] {
             ASSERT_EQ(m_pProf->EnableMonitor(0, false, false), VL_OK);
             ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Start(TwoMonitors());
        std::vector<int32_t> shown;
        for (uint32_t n = 0; Mix()->Strip(n); ++n)
            shown.push_back(static_cast<int32_t>(Mix()->Strip(n)->MeterId()));
        ASSERT_EQ(shown.size(), 7u);
        m_pClient->Visibility({}, shown);
        Pump();

        c.remove();
        ASSERT_NE(Mix(), nullptr);
        std::vector<std::string> expected;
        for (uint32_t n = 0; Mix()->Strip(n); ++n)
            if (std::find(shown.begin(), shown.end(), static_cast<int32_t>(Mix()->Strip(n)->MeterId())) !=
                shown.end())
                expected.push_back("Focus " + std::to_string(Mix()->Strip(n)->MeterId()) + " ");
        m_pClient->ClearLog();
        m_pUnit->Ppm().Deliver({{0, 1, -6.0f, -128.0f, 0}});
        std::vector<std::string> focused;
        for (const std::string& line : LinesWith(m_pClient->Log(), "Focus "))
            focused.push_back(line.substr(0, line.find(' ', 6) + 1));
        EXPECT_EQ(focused, expected) << m_pClient->Log();

        TearDown();
        m_Invent.RemoveUnit(L"700001");
        SetUp();
    }
}

TEST_F(EuConMixTest, AChangeOfMainUnitMovesTheMeterRegistration)
{
    LoadProfile(TwoMonitors());
    SetChannels();
    MAIN_UNIT_SPEC spec;
    spec.serial = L"700002";
    spec.unitId = 2;
    m_pOther = std::make_unique<CFakeMainUnit>(spec);
    CFakeMainUnit& other = *m_pOther;
    PrepareUnit(other);
    m_Invent.AddConnectedUnit(L"700002", L"SABA", 2, VL_STATUS_READY, &other);
    StartEuCon();
    // Each unit's meters have a listener already: the unit's own EuCon manager.
    const size_t nOld = m_pUnit->Ppm().m_Callbacks.Count();
    const size_t nNew = other.Ppm().m_Callbacks.Count();

    std::wstring key = L"700002";
    ASSERT_EQ(Groups().SetMainUnit(key, false, 0), VL_OK);
    ASSERT_EQ(Mix()->MainParams(), &other);
    EXPECT_EQ(m_pUnit->Ppm().m_Callbacks.Count(), nOld - 1);
    EXPECT_EQ(other.Ppm().m_Callbacks.Count(), nNew + 1);

    // Reports of the old unit no longer reach the manager, also once it is gone.
    m_pClient->Visibility({}, {static_cast<int32_t>(Mix()->Strip(0)->MeterId())});
    Pump();
    m_pClient->ClearLog();
    std::vector<SPpmBuffer> batch(1);
    batch[0] = {0, 1, -6.0f, -128.0f, 0};
    m_pUnit->Ppm().Deliver(batch);
    EXPECT_TRUE(LinesWith(m_pClient->Log(), "Leg 0 p0=-6").empty()) << m_pClient->Log();
    other.Ppm().Deliver(batch);
    EXPECT_FALSE(LinesWith(m_pClient->Log(), "Leg 0 p0=-6").empty()) << m_pClient->Log();
    m_pProf->SetEuConMaster(nullptr);
    m_pRoot->Terminate();
    m_pRoot.reset();
    EXPECT_EQ(m_pUnit->Ppm().m_Callbacks.Count(), 0u);
    EXPECT_EQ(other.Ppm().m_Callbacks.Count(), 0u);
    m_pUnit->Ppm().Deliver(batch);
    other.Ppm().Deliver(batch);
}

TEST_F(EuConMixTest, SoftKeysAreLabelledFromTheProfile)
{
    Start(TwoMonitors());
    EXPECT_NE(Ctl(kMonitors, 0).find("a5=\"Talk\""), std::string::npos);
    EXPECT_EQ(KeyLabels(1), (std::vector<std::string>{"Control Room, cut", "Control Room, dim",
                                                      "Control Room, ref", "Control Room, dly en",
                                                      "Control Room, sum", "Control Room, sum all"}));
    EXPECT_EQ(SwitchAttrs(kMonitors, 1, "pid")[0], "Mon 1 cut");
    EXPECT_NE(Ctl(kMonitors, 17).find("a5=\"Control Room, sources\""), std::string::npos);
    const std::vector<std::string> src = KeyLabels(17);
    ASSERT_EQ(src.size(), 32u);
    EXPECT_EQ((std::vector<std::string>(src.begin(), src.begin() + 4)),
              (std::vector<std::string>{"DAW", "Mic", "Wide", "Mon 1 src 4"}));
    // Speakers: 8 speaker keys, then 8 eq, then 8 bmgt; key 4 of three sets keeps its own label.
    const std::vector<std::string> spk = KeyLabels(33);
    ASSERT_EQ(spk.size(), 24u);
    EXPECT_EQ((std::vector<std::string>{spk[0], spk[1], spk[2], spk[3], spk[8], spk[17]}),
              (std::vector<std::string>{"Main", "Near", "Alt", "Mon 1 spkrs 4", "Main eq", "Near bmgt"}));
    EXPECT_EQ(KeyLabels(18)[0], "Control Room");  // monitor 0 as a source of monitor 1
    EXPECT_NE(Ctl(kMonitors, 49).find("a5=\"Control Room, fold down\""), std::string::npos);
    // A monitor the profile lacks keeps its initial labels.
    EXPECT_EQ(KeyLabels(3)[0], "Mon 3 cut");
    EXPECT_EQ(KeyLabels(64)[7], "Mon 16 fdown 8");

    // Names follow renames.
    Groups().RenameGroup(Id(L"CD"), L"Vinyl", false);
    EXPECT_EQ(KeyLabels(18)[1], "Vinyl");
    EXPECT_NE(StripCtl(2049, 0).find("text=\"Vinyl\""), std::string::npos);
    Groups().RenameGroup(Id(L"Headphones"), L"Booth", false);
    EXPECT_NE(Ctl(kMonitors, 18).find("a5=\"Booth, sources\""), std::string::npos);
    EXPECT_NE(StripCtl(3071, 0).find("text=\"Booth\""), std::string::npos);
}

TEST_F(EuConMixTest, KeyPressesWriteTheProcessingAndKeysFollowIt)
{
    Start(TwoMonitors());
    // Dim of monitor 2, lit by the echo.
    const uint32_t dim = Key(2, "Headphones, dim");
    PressKey(2, dim, 1);
    EXPECT_EQ(ReadMon(kPidMonDimSpeakers, 1), 1.0f);
    EXPECT_EQ(KeyValue(2, dim), 1.0);
    SetMon(kPidMonDimSpeakers, 1, 0.0f);
    EXPECT_EQ(KeyValue(2, dim), 0.0);

    // Talk.
    PressKey(0, kNone, 1);
    EXPECT_EQ(ReadMon(kPidMonTBackActive, 0), 1.0f);
    EXPECT_EQ(Current(kMonitors, 0), 1.0);

    // Sum of monitor 1 is lit in mode 48; off sets 16, then sum all changes nothing.
    const uint32_t sum = Key(1, "Control Room, sum");
    const uint32_t sumAll = Key(1, "Control Room, sum all");
    EXPECT_EQ(KeyValue(1, sum), 1.0);
    PressKey(1, sum, 0);
    EXPECT_EQ(Named(L"Room sources")->mode, GROUP_MODE_SWITCHED);
    EXPECT_EQ(KeyValue(1, sum), 0.0);
    Writes();
    PressKey(1, sumAll, 1);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(KeyValue(1, sumAll), 0.0);
    PressKey(1, sum, 1);
    EXPECT_EQ(Named(L"Room sources")->mode, GROUP_MODE_SUMMED);
    EXPECT_EQ(KeyValue(1, sum), 1.0);
    // In mode 48 sum all switches every source on.
    PressKey(1, sumAll, 1);
    EXPECT_EQ(Read(ElemIndex(L"Room sources", 1, ELEM_PAR_ACTIVE)), 1.0f);
    EXPECT_EQ(KeyValue(1, sumAll), 0.0);

    // A source key, lit by the echo; the strip's mute light follows.
    PressKey(17, Key(17, "DAW"), 0);
    EXPECT_EQ(Read(ElemIndex(L"Room sources", 0, ELEM_PAR_ACTIVE)), 0.0f);
    EXPECT_EQ(StripValue(1024, 2, 7), 1.0);

    // Speaker keys select; the monitor strip follows the selection.
    const std::vector<uint32_t> spk = {Key(33, "Main"), Key(33, "Near"), Key(33, "Alt"),
                                       Key(33, "Mon 1 spkrs 4")};
    PressKey(33, spk[0], 0);
    EXPECT_EQ(Read(ElemIndex(L"Control Room", 0, ELEM_PAR_ACTIVE)), 1.0f);
    EXPECT_EQ(KeyValue(33, spk[0]), 1.0);
    EXPECT_EQ(KeyValue(33, spk[1]), 0.0);
    EXPECT_NE(StripCtl(2047, 4).find("legs=2,3,0,"), std::string::npos);
    Writes();
    PressKey(33, spk[3], 1);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(KeyLabels(33)[3], "Mon 1 spkrs 4");

    // Eq and bass management of an output set: without the set's parameter the key goes back.
    const uint32_t eq = Key(33, "Near eq");
    Writes();
    PressKey(33, eq, 1);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(KeyValue(33, eq), 0.0);
    ASSERT_NE(Groups().AddXpoint(Id(L"Near"), 0, -1), VL_INVALID_ID);
    PressKey(33, eq, 1);
    EXPECT_EQ(ReadMon(kPidMonAllEqActive, Id(L"Near") << 16), 1.0f);
    EXPECT_EQ(KeyValue(33, eq), 1.0);
}

}  // namespace
