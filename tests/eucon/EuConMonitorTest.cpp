// The monitor processor over a real profile loaded from small profile files: the controls it
// publishes for the control room, monitors A to D and talkback, what surface events write to
// the monitor processing, and how roles follow "EuCon mon mode" and group changes.
#include <ostream>
#include <string>
#include <vector>

#include "eucon/monitor/ExProcessorMonitor.h"
#include "tests/eucon/EuConProfileKit.h"

namespace {

using namespace eucon_profile;

// The monitor processor has no name of its own: a surface knows it by its type (attribute 17).
const char kMonitorProc[] = "a17=2";

class EuConMonitorTest : public EuConProfileTest {
protected:
    ExProcessorMonitor* Mon() { return m_pRoot->Main()->MonitorProcessor(); }
    void Press(uint32_t control, uint32_t member, uint32_t prim, uint16_t valueIndex)
    {
        EuConProfileTest::Press(kMonitorProc, control, member, prim, valueIndex);
    }
    std::string Ctl(uint32_t control, uint32_t member = kNone)
    {
        return EuConProfileTest::Ctl(kMonitorProc, control, member);
    }
    bool Shown(uint32_t control) { return !Ctl(control).empty(); }
    double Current(uint32_t control, uint32_t member = kNone, uint32_t prim = 0)
    {
        return EuConProfileTest::Current(kMonitorProc, control, member, prim);
    }
    // Labels (attribute 5) of an array's switches, in order.
    std::vector<std::string> Labels(uint32_t control) { return SwitchAttrs(kMonitorProc, control, "a5"); }
    uint32_t Member(uint32_t control, const std::string& label)
    {
        return EuConProfileTest::Member(kMonitorProc, control, label);
    }
    std::vector<std::string> PersistenceIds(uint32_t control)
    {
        return SwitchAttrs(kMonitorProc, control, "pid");
    }
};

// Three input sets, a stereo and a three-element "Multi" output set, monitor 0 (the control
// room, mode 1) with its sources and both output sets, the second one chosen.
const char kControlRoom[] =
    "group_desc=1,1,32,0,0,0,0,2\ngroup_name=DAW\nelem_desc=1,1,1\nelem_desc=2,1,1\n"
    "group_desc=2,1,32,0,0,0,0,2\ngroup_name=CD\nelem_desc=3,1,1\nelem_desc=4,1,1\n"
    "group_desc=3,1,32,0,0,0,0,2\ngroup_name=Phone\nelem_desc=5,1,1\nelem_desc=6,1,1\n"
    "group_desc=4,2,32,0,0,0,0,2\ngroup_name=Main\nelem_desc=1,1,1\nelem_desc=2,1,1\n"
    "group_desc=5,2,128,0,0,0,0,3\ngroup_name=Near\nelem_desc=3,1,1\nelem_desc=4,1,1\nelem_desc=5,1,1\n"
    "group_desc=10,16,0,0,16,0,0,3\ngroup_name=Room "
    "sources\nelem_desc=1,2,0\nelem_desc=2,2,0\nelem_desc=3,2,0\n"
    "group_desc=11,32,0,0,32,0,0,2\ngroup_name=Control Room\nelem_desc=4,2,0\nelem_desc=5,2,0\n"
    "mon_cntl_param=50462787,0,1.000000\n"
    "elem_par=11,0,0,0.000000,0,0,0,0.000000\nelem_par=11,1,1,0.000000,0,0,0,0.000000\n";

std::string Pid(uint32_t a, uint32_t b)
{
    char sz[40];
    std::snprintf(sz, sizeof sz, "%015u-%015u", a, b);
    return sz;
}

TEST_F(EuConMonitorTest, ControlRoomKnobsArraysAndKeys)
{
    Load(kControlRoom);
    WriteDump("monitor-control-room");
    // The processor carries its type attributes only: no name, no persistence ID.
    const std::vector<std::string> procs = LinesWith(m_pClient->Dump(), "a17=2 a27=6");
    ASSERT_EQ(procs.size(), 1u) << m_pClient->Dump();
    EXPECT_EQ(procs[0].find("pid="), std::string::npos) << procs[0];
    EXPECT_EQ(procs[0].find(" a5="), std::string::npos) << procs[0];
    // Knob steps from the parameters' ranges.
    const struct {
        uint32_t control;
        const char* label;
        const char* steps;
    } knobs[] = {{0, "Main", "steps=1121 range=-100..12"},
                 {3, "DLev", "steps=601 range=-60..0"},
                 {27, "TLev", "steps=1001 range=-100..0"}};
    for (const auto& k : knobs) {
        EXPECT_NE(Ctl(k.control).find(k.steps), std::string::npos) << Ctl(k.control);
        EXPECT_NE(Ctl(k.control).find(std::string("text=\"") + k.label + "\""), std::string::npos);
    }
    EXPECT_EQ(Current(3), -20.0);
    // Sources named after their sets, persistence IDs with the referenced sets' IDs.
    const uint32_t src = Id(L"Room sources");
    EXPECT_EQ(Labels(5), (std::vector<std::string>{"DAW", "CD", "Phone"}));
    EXPECT_EQ(PersistenceIds(5),
              (std::vector<std::string>{Pid(src, Id(L"DAW")), Pid(src, Id(L"CD")), Pid(src, Id(L"Phone"))}));
    // The chosen "Multi" output set: one switch per channel, numbered by element.
    EXPECT_EQ(Mon()->SpeakerSelection(), static_cast<int32_t>(Id(L"Near")));
    EXPECT_EQ(Labels(9), (std::vector<std::string>{"Ch. 1", "Ch. 2", "Ch. 3"}));
    const uint32_t near = Id(L"Near");
    EXPECT_EQ(PersistenceIds(9), (std::vector<std::string>{Pid(near, 0), Pid(near, 1), Pid(near, 2)}));
    // Two output sets: keys 6 and 7 show which is chosen, key 8 is off the surface.
    EXPECT_EQ(Current(6), 0.0);
    EXPECT_EQ(Current(7), 1.0);
    EXPECT_FALSE(Shown(8));
    EXPECT_TRUE(Shown(1) && Shown(2) && Shown(26));
    EXPECT_FALSE(Shown(4));
}

// A format or role change of the chosen output set that keeps its element count relabels
// "Speaker Select" with the new roles.
TEST_F(EuConMonitorTest, SpeakerSelectTakesTheRolesOfANewFormatOrRoles)
{
    Load(kControlRoom);
    ASSERT_EQ(Labels(9), (std::vector<std::string>{"Ch. 1", "Ch. 2", "Ch. 3"}));
    auto roleNames = [this](uint32_t code) {
        std::vector<std::string> v;
        uint32_t n = 0;
        const CHAN_FRM* f = Groups().GetFormats(&n);
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t r = 0; f[i].code == code && r < f[i].chans; ++r)
                v.push_back(CConversions::WString2String(f[i].roles[r].longName));
        return v;
    };
    const uint32_t near = Id(L"Near");
    const uint32_t lcr = 48;
    ASSERT_EQ(Groups().SetGroupFormat(near, lcr, 0, false), VL_OK);
    ASSERT_EQ(roleNames(lcr).size(), 3u);
    EXPECT_EQ(Labels(9), roleNames(lcr));

    // A format of the profile's own with the roles of LCR, then those roles turned round.
    uint32_t nFormats = 0;
    const CHAN_FRM* pFormats = Groups().GetFormats(&nFormats);
    uint32_t aRoles[3] = {};
    for (uint32_t i = 0; i < nFormats; ++i)
        for (uint32_t r = 0; pFormats[i].code == lcr && r < 3; ++r)
            aRoles[r] = pFormats[i].roles[r].code;
    const uint32_t own = Groups().AddFormat(3, L"Trio", aRoles);
    ASSERT_EQ(Groups().SetGroupFormat(near, static_cast<int32_t>(own), 0, false), VL_OK);
    std::swap(aRoles[0], aRoles[2]);
    ASSERT_TRUE(Groups().SetFormatRole(static_cast<int32_t>(own), 3, L"Trio", aRoles));
    const std::vector<std::string> turned = roleNames(own);
    ASSERT_EQ(turned.size(), 3u);
    EXPECT_EQ(turned.front(), roleNames(lcr).back());
    EXPECT_EQ(Labels(9), turned);
}

TEST_F(EuConMonitorTest, ElementsRefusedByTheirCapabilityGetNoSwitchAndTheOthersKeepTheirMembers)
{
    LoadProfile(kControlRoom);
    m_pMonView->m_mCaps[ElemActive(L"Room sources", 1)] = PR_NOT_PRESENT;
    StartEuCon();
    EXPECT_EQ(Labels(5), (std::vector<std::string>{"DAW", "Phone"}));
    const uint32_t phone = Member(5, "Phone");
    Press(5, phone, 0, 1);
    EXPECT_EQ(m_pMonView->m_vWrites,
              (std::vector<CMonitorView::SWrite>{{ElemActive(L"Room sources", 2), 1.0f, false}}));
    // No event reaches the refused element, whatever member id it names.
    m_pMonView->m_vWrites.clear();
    for (uint32_t member : {phone + 1, phone + 7})
        Press(5, member, 0, 1);
    EXPECT_TRUE(m_pMonView->m_vWrites.empty());
    // A rebuild removes only the switches that were made.
    Groups().RenameGroup(Id(L"CD"), L"Vinyl", false);
    Groups().RemoveElementAt(Id(L"Room sources"), 0, false);
    EXPECT_EQ(Labels(5), std::vector<std::string>{"Phone"});
}

// Monitor 0 the control room with one output set; monitor 1 with its own sources as monitor B.
const char kTwoMonitors[] =
    "group_desc=1,1,32,0,0,0,0,2\ngroup_name=DAW\nelem_desc=1,1,1\nelem_desc=2,1,1\n"
    "group_desc=2,1,32,0,0,0,0,2\ngroup_name=CD\nelem_desc=3,1,1\nelem_desc=4,1,1\n"
    "group_desc=4,2,32,0,0,0,0,2\ngroup_name=Main\nelem_desc=1,1,1\nelem_desc=2,1,1\n"
    "group_desc=5,2,32,0,0,0,0,2\ngroup_name=Cue\nelem_desc=7,1,1\nelem_desc=8,1,1\n"
    "group_desc=10,16,0,0,16,0,0,2\ngroup_name=Room sources\nelem_desc=1,2,0\nelem_desc=2,2,0\n"
    "group_desc=11,32,0,0,32,0,0,1\ngroup_name=Control Room\nelem_desc=4,2,0\n"
    "group_desc=12,16,0,0,16,1,0,2\ngroup_name=Cue sources\nelem_desc=2,2,0\nelem_desc=1,2,0\n"
    "group_desc=13,32,0,0,32,1,0,1\ngroup_name=Headphones\nelem_desc=5,2,0\n"
    "mon_cntl_param=50462787,0,1.000000\nmon_cntl_param=50462787,1,3.000000\n";

TEST_F(EuConMonitorTest, SurfaceEventsWriteTheMonitorProcessing)
{
    Load(kTwoMonitors);
    WriteDump("monitor-two-monitors");
    ASSERT_EQ(Mon()->MonitorSources(1), static_cast<int32_t>(Id(L"Cue sources")));
    EXPECT_NE(Ctl(11).find("text=\"Headphones\""), std::string::npos);
    EXPECT_EQ(Labels(15), (std::vector<std::string>{"CD", "DAW"}));

    // Turning monitor B's level writes it and unmutes monitor B.
    SetMon(kPidMonMuteSpeakers, 1, 1.0f);
    Press(11, kNone, 0, 900);  // -100 + 90.0
    EXPECT_NEAR(ReadMon(kPidMonSpeakerLevel, 1), -10.0f, 0.01f);
    EXPECT_EQ(ReadMon(kPidMonMuteSpeakers, 1), 0.0f);
    EXPECT_EQ(Current(19), 0.0);

    // The main knob's press mutes the control room and leaves its level.
    const float level = ReadMon(kPidMonSpeakerLevel, 0);
    Press(0, kNone, 3, 1);
    EXPECT_EQ(ReadMon(kPidMonMuteSpeakers, 0), 1.0f);
    EXPECT_EQ(ReadMon(kPidMonSpeakerLevel, 0), level);
    EXPECT_EQ(Current(1), 1.0);  // the echo lights the mute switch

    // Dim, talkback and their levels.
    Press(2, kNone, 0, 1);
    EXPECT_EQ(ReadMon(kPidMonDimSpeakers, 0), 1.0f);
    EXPECT_EQ(Current(2), 1.0);
    Press(3, kNone, 0, 300);
    EXPECT_NEAR(ReadMon(kPidMonDimLevel, 0), -30.0f, 0.01f);
    Press(26, kNone, 0, 1);
    EXPECT_EQ(ReadMon(kPidMonTBackActive, 0), 1.0f);
    Press(23, kNone, 0, 1);  // monitor B's dim
    EXPECT_EQ(ReadMon(kPidMonDimSpeakers, 1), 1.0f);

    // A source of monitor B.
    Press(15, Member(15, "DAW"), 0, 1);
    EXPECT_EQ(Active(L"Cue sources", 1), 1.0f);

    // Key 7 with a one-set control room, unknown controls and members: nothing written.
    m_pMonView->m_vWrites.clear();
    Press(7, kNone, 0, 1);
    Press(8, kNone, 0, 1);
    Press(4, kNone, 0, 1);
    Press(29, kNone, 0, 1);
    Press(15, 99, 0, 1);
    Press(14, 0, 0, 1);  // monitor A has no sources
    EXPECT_TRUE(m_pMonView->m_vWrites.empty());
}

TEST_F(EuConMonitorTest, SpeakerSelectPressesOfOneBatchDeferAllButTheLast)
{
    Load(kControlRoom);
    for (const char* label : {"Ch. 1", "Ch. 2", "Ch. 3"})
        m_pClient->Inject(kMonitorProc, 9, Member(9, label), 0, 0);
    Pump();
    const std::vector<CMonitorView::SWrite> expected = {{ElemActive(L"Near", 0), 0.0f, true},
                                                        {ElemActive(L"Near", 1), 0.0f, true},
                                                        {ElemActive(L"Near", 2), 0.0f, false}};
    EXPECT_EQ(m_pMonView->m_vWrites, expected);
    EXPECT_EQ(Active(L"Near", 2), 0.0f);
    EXPECT_EQ(Current(9, Member(9, "Ch. 3")), 0.0);
}

TEST_F(EuConMonitorTest, OutputSetKeySelectsItsSetAndSpeakerSelectFollows)
{
    Load(kControlRoom);
    Press(6, kNone, 0, 0);  // a key selects whatever the value
    EXPECT_EQ(Active(L"Control Room", 0), 1.0f);
    EXPECT_EQ(Mon()->SpeakerSelection(), static_cast<int32_t>(Id(L"Main")));
    EXPECT_EQ(Current(6), 1.0);
    EXPECT_EQ(Current(7), 0.0);
    EXPECT_EQ(Labels(9).size(), 2u);
    EXPECT_NE(Labels(9)[0], "Ch. 1");

    Press(7, kNone, 0, 1);
    EXPECT_EQ(Active(L"Control Room", 1), 1.0f);
    EXPECT_EQ(Mon()->SpeakerSelection(), static_cast<int32_t>(Id(L"Near")));
    EXPECT_EQ(Labels(9), (std::vector<std::string>{"Ch. 1", "Ch. 2", "Ch. 3"}));
    WriteDump("monitor-after-key-7");
}

// Monitor 4 the control room with three output sets, the second active.
const char kThreeSets[] =
    "group_desc=1,1,32,0,0,0,0,2\ngroup_name=DAW\nelem_desc=1,1,1\nelem_desc=2,1,1\n"
    "group_desc=4,2,32,0,0,0,0,2\ngroup_name=Main\nelem_desc=1,1,1\nelem_desc=2,1,1\n"
    "group_desc=5,2,16,0,0,0,0,1\ngroup_name=Mono\nelem_desc=3,1,1\n"
    "group_desc=6,2,32,0,0,0,0,2\ngroup_name=Alt\nelem_desc=5,1,1\nelem_desc=6,1,1\n"
    "group_desc=10,16,0,0,16,4,0,1\ngroup_name=Src4\nelem_desc=1,2,0\n"
    "group_desc=11,32,0,0,32,4,0,3\ngroup_name=Room4\nelem_desc=4,2,0\nelem_desc=5,2,0\nelem_desc=6,2,0\n"
    "mon_cntl_param=50462787,4,1.000000\n"
    "elem_par=11,0,0,0.000000,0,0,0,0.000000\nelem_par=11,1,1,0.000000,0,0,0,0.000000\n"
    "elem_par=11,2,0,0.000000,0,0,0,0.000000\n";

TEST_F(EuConMonitorTest, RolesFollowTheControlRoomsOutputSets)
{
    Load(kThreeSets);
    WriteDump("monitor-three-sets");
    EXPECT_EQ(Mon()->MainSpeakers(), static_cast<int32_t>(Id(L"Room4")));
    EXPECT_EQ(Mon()->SpeakerSelection(), static_cast<int32_t>(Id(L"Mono")));
    EXPECT_EQ((std::vector<double>{Current(6), Current(7), Current(8)}), (std::vector<double>{0, 1, 0}));
    EXPECT_TRUE(Shown(8));
    EXPECT_EQ(Mon()->ControlParam(0), static_cast<int32_t>(Index(kPidMonSpeakerLevel, 4)));

    // Two output sets: key 8 leaves; none: the speaker selection empties.
    Groups().RemoveElementAt(Id(L"Room4"), 2, false);
    EXPECT_FALSE(Shown(8));
    EXPECT_TRUE(Shown(7));
    Groups().RemoveElementAt(Id(L"Room4"), 0, false);
    Groups().RemoveElementAt(Id(L"Room4"), 0, false);
    EXPECT_TRUE(Labels(9).empty());
}

struct MODE_MOVE {
    const char* name;
    float from, to;  // EuCon mode: 2 monitor A .. 5 monitor D
};

void PrintTo(const MODE_MOVE& m, std::ostream* os)
{
    *os << m.name;
}

class EuConMonitorMoves : public EuConMonitorTest, public ::testing::WithParamInterface<MODE_MOVE> {};

// A monitor number moving between monitors A to D takes its level, mute, dim and source array
// along; the knob keeps following the monitor's name and the controls write that number.
TEST_P(EuConMonitorMoves, ModeChange_MovesTheRoles)
{
    const MODE_MOVE& m = GetParam();
    Load(kTwoMonitors);
    SetMon(kPidMonEuConMode, 1, m.from);
    const auto kFrom = static_cast<uint32_t>(m.from) - 2;
    const auto kTo = static_cast<uint32_t>(m.to) - 2;
    for (uint32_t c : {10u, 18u, 22u})
        EXPECT_TRUE(Shown(c + kFrom)) << c + kFrom;
    SetMon(kPidMonEuConMode, 1, m.to);
    for (uint32_t c : {10u, 18u, 22u}) {
        EXPECT_FALSE(Shown(c + kFrom)) << c + kFrom;
        EXPECT_TRUE(Shown(c + kTo)) << c + kTo;
    }
    EXPECT_TRUE(Labels(14 + kFrom).empty());
    EXPECT_EQ(Labels(14 + kTo), (std::vector<std::string>{"CD", "DAW"}));
    EXPECT_EQ(Mon()->MonitorSources(kFrom), -1);
    EXPECT_EQ(Mon()->MonitorSources(kTo), static_cast<int32_t>(Id(L"Cue sources")));
    Groups().RenameGroup(Id(L"Headphones"), L"Booth", false);
    EXPECT_NE(Ctl(10 + kTo).find("text=\"Booth\""), std::string::npos);
    Press(22 + kTo, kNone, 0, 1);
    EXPECT_EQ(ReadMon(kPidMonDimSpeakers, 1), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, EuConMonitorMoves,
                         ::testing::Values(MODE_MOVE{"BToD", 3.0f, 5.0f}, MODE_MOVE{"AToC", 2.0f, 4.0f}),
                         [](const ::testing::TestParamInfo<MODE_MOVE>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(EuConMonitorTest, ModeZeroRemovesRoles)
{
    Load(kTwoMonitors);
    // Mode 0: the number's controls go.
    SetMon(kPidMonEuConMode, 1, 0.0f);
    for (uint32_t c : {11u, 19u, 23u})
        EXPECT_FALSE(Shown(c)) << c;
    EXPECT_TRUE(Labels(15).empty());
    SetMon(kPidMonEuConMode, 0, 0.0f);
    for (uint32_t c : {0u, 1u, 2u})
        EXPECT_FALSE(Shown(c)) << c;
    EXPECT_TRUE(Labels(5).empty());
    // As specified, the output-set keys stay.
    EXPECT_TRUE(Shown(6));
    WriteDump("monitor-modes-off");
}

// A knob turn or a switch press whose value the monitor processing refuses writes nothing. A
// monitor's level knob still unmutes the monitor when only its level is refused.
TEST_F(EuConMonitorTest, EventsTheCapabilitiesRefuseWriteNothing)
{
    Load(kTwoMonitors);
    const float dimLevel = ReadMon(kPidMonDimLevel, 0);
    const float levelB = ReadMon(kPidMonSpeakerLevel, 1);
    SetMon(kPidMonMuteSpeakers, 1, 1.0f);
    m_pMonView->m_mCaps[Index(kPidMonDimLevel, 0)] = PR_OUT_OF_RANGE;
    m_pMonView->m_mCaps[Index(kPidMonSpeakerLevel, 1)] = PR_NOT_SETTABLE;
    m_pMonView->m_mCaps[Index(kPidMonDimSpeakers, 0)] = PR_NOT_AVAILABLE;
    m_pMonView->m_mCaps[Index(kPidMonTBackActive, 0)] = PR_BAD_ENUM;
    m_pMonView->m_vWrites.clear();
    Press(3, kNone, 0, 300);  // dim level
    Press(2, kNone, 0, 1);    // dim
    Press(26, kNone, 0, 1);   // talkback
    EXPECT_TRUE(m_pMonView->m_vWrites.empty());
    Press(11, kNone, 0, 900);  // monitor B's level
    EXPECT_EQ(m_pMonView->m_vWrites,
              (std::vector<CMonitorView::SWrite>{{Index(kPidMonMuteSpeakers, 1), 0.0f, false}}));
    m_pMonView->m_vWrites.clear();
    m_pMonView->m_mCaps[Index(kPidMonMuteSpeakers, 1)] = PR_NOT_SETTABLE;
    Press(11, kNone, 0, 800);
    Press(19, kNone, 0, 1);  // monitor B's mute
    EXPECT_TRUE(m_pMonView->m_vWrites.empty());
    EXPECT_EQ(ReadMon(kPidMonDimLevel, 0), dimLevel);
    EXPECT_EQ(ReadMon(kPidMonSpeakerLevel, 1), levelB);
    EXPECT_EQ(ReadMon(kPidMonDimSpeakers, 0), 0.0f);
    EXPECT_EQ(ReadMon(kPidMonTBackActive, 0), 0.0f);
    // The same press once the capabilities accept it.
    m_pMonView->m_mCaps.clear();
    Press(2, kNone, 0, 1);
    EXPECT_EQ(ReadMon(kPidMonDimSpeakers, 0), 1.0f);
}

TEST_F(EuConMonitorTest, ControlRoomNumberBecomingMonitorBTakesDownTheControlRoom)
{
    Load(kControlRoom);
    // A fold-down group for number 0.
    GROUP_DEF* fd = Groups().NewFoldDown(L"5.1>St", 80, 32);
    ASSERT_NE(fd, nullptr);
    const uint32_t fdId = Groups().AddGroupDef(fd);
    DeleteGroupDef(fd);
    const uint32_t folds = Groups().AddGroup(L"Folds", GROUP_TYPE_FOLDDOWNS, 0, 0, GROUP_MODE_NONE, 0, false);
    GROUP_ELEM el;
    el.kind = ELEM_KIND_GROUP;
    el.ref = fdId;
    Groups().AddElement(folds, &el, false);
    ASSERT_EQ(Labels(28), std::vector<std::string>{"5.1>St"});

    SetMon(kPidMonEuConMode, 0, 3.0f);
    WriteDump("monitor-control-room-to-b");
    EXPECT_EQ(Labels(15), (std::vector<std::string>{"DAW", "CD", "Phone"}));
    for (uint32_t c : {11u, 19u, 23u})
        EXPECT_TRUE(Shown(c)) << c;
    for (uint32_t c : {0u, 1u, 2u})
        EXPECT_FALSE(Shown(c)) << c;
    EXPECT_TRUE(Labels(5).empty());
    EXPECT_TRUE(Labels(28).empty());
    EXPECT_EQ(Mon()->MainSpeakers(), -1);
}

TEST_F(EuConMonitorTest, AnUnavailableSpeakerLevelTakesItsKnobOff)
{
    Load(kTwoMonitors);
    for (uint32_t c : {11u, 19u, 23u})
        ASSERT_TRUE(Shown(c)) << c;
    // Without its monitor group, number 1's level, mute and dim are no longer present.
    Groups().RemoveGroup(Id(L"Headphones"), false);
    for (uint32_t c : {11u, 19u, 23u})
        EXPECT_FALSE(Shown(c)) << c;
    EXPECT_TRUE(Shown(0));
}

TEST_F(EuConMonitorTest, AnEventQueuedForASwitchThatARebuildRemovedChangesNothing)
{
    Load(kTwoMonitors);
    const uint32_t daw = Member(15, "DAW");
    m_pClient->Inject(kMonitorProc, 15, daw, 0, 1);
    m_pClient->Flush();
    // The group goes before the main loop hands the event over.
    Groups().RemoveGroup(Id(L"Cue sources"), false);
    m_pMonView->m_vWrites.clear();
    m_pLoop->RunPending();
    EXPECT_TRUE(m_pMonView->m_vWrites.empty());
}

}  // namespace

// A role change is structural work: the surface sees it inside one freeze of the processor,
// unless the whole node is already frozen, whose owner thaws it.
TEST_F(EuConMonitorTest, ARoleChangeIsWrappedInOneFreezeUnlessTheNodeIsFrozen)
{
    Load(kControlRoom);
    const auto lines = [this](const std::string& what) {
        const std::string log = m_pClient->Log();
        std::vector<std::string> v;
        for (size_t b = 0, e; b < log.size(); b = e + 1) {
            e = log.find('\n', b);
            if (e == std::string::npos)
                e = log.size();
            if (log.compare(b, what.size(), what) == 0)
                v.push_back(log.substr(b, e - b));
        }
        return v;
    };
    m_pClient->ClearLog();
    SetMon(kPidMonEuConMode, 0, 3.0f);
    const std::vector<std::string> all = lines("");
    ASSERT_GE(all.size(), 3u) << m_pClient->Log();
    EXPECT_EQ(all.front(), "Freeze processor a17=2");
    EXPECT_EQ(all.back(), "Thaw processor a17=2");
    EXPECT_EQ(lines("Freeze").size(), 1u) << m_pClient->Log();
    EXPECT_EQ(lines("Thaw").size(), 1u) << m_pClient->Log();
    EXPECT_FALSE(lines("Refresh a17=2/").empty()) << m_pClient->Log();

    SetMon(kPidMonEuConMode, 0, 1.0f);
    ASSERT_FALSE(m_pRoot->FreezeNode(true));
    m_pClient->ClearLog();
    SetMon(kPidMonEuConMode, 0, 3.0f);
    EXPECT_TRUE(lines("Freeze").empty()) << m_pClient->Log();
    EXPECT_TRUE(lines("Thaw").empty()) << m_pClient->Log();
    EXPECT_TRUE(Shown(11)) << "monitor B's level is built all the same";
    EXPECT_TRUE(m_pRoot->FreezeNode(false));
}
