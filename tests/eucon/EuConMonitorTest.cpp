// The monitor processor over a real profile loaded from small profile files: the controls it
// publishes for the control room, monitors A to D and talkback, what surface events write to
// the monitor processing, and how roles follow "EuCon mon mode" and group changes.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/profile/CMonProcProf.h"
#include "app/profile/CProfileManager.h"
#include "eucon/monitor/ExProcessorMonitor.h"
#include "shared/CConversions.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/eucon/EuConTestKit.h"
#include "tests/support/CFakeMainUnit.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// The monitor processing as EuCon sees it: every call goes to the real one, but chosen
// parameters can answer another capability, and writes are recorded with their defer flag.
class CMonitorView : public IVlParams {
public:
    struct SWrite {
        uint32_t index;
        float value;
        bool defer;
        bool operator==(const SWrite&) const = default;
    };
    explicit CMonitorView(IVlParams* p) : m_p(p) {}

    uint32_t GetNumberParams() override { return m_p->GetNumberParams(); }
    PARAM_RESULT GetParamIndex(uint32_t id, uint32_t ch, uint32_t* i) override
    {
        return m_p->GetParamIndex(id, ch, i);
    }
    PARAM_RESULT GetParamDef(uint32_t i, PARAM_DEF* d) override { return m_p->GetParamDef(i, d); }
    std::string GetParamLabel(uint32_t i) override { return m_p->GetParamLabel(i); }
    PARAM_RESULT GetSetCat(uint32_t i, PARAM_SET_CAT* c) override { return m_p->GetSetCat(i, c); }
    PARAM_RESULT GetParam(uint32_t i, float* v, std::wstring* t) override { return m_p->GetParam(i, v, t); }
    PARAM_RESULT SetParam(uint32_t i, float v, std::wstring* t, uint32_t h, bool force, bool notify,
                          uint32_t b, bool noSend, bool forceNumeric) override
    {
        m_vWrites.push_back({i, v, noSend});
        return m_p->SetParam(i, v, t, h, force, notify, b, noSend, forceNumeric);
    }
    PARAM_RESULT CheckCaps(uint32_t i, float v, uint32_t b) override
    {
        auto it = m_mCaps.find(i);
        return it != m_mCaps.end() ? it->second : m_p->CheckCaps(i, v, b);
    }
    uint32_t GetBlockID(int32_t i) override { return m_p->GetBlockID(i); }
    PARAM_RESULT BlockParam(uint32_t i, uint32_t b) override { return m_p->BlockParam(i, b); }
    uint32_t SetVlParCallback(IVlParCallback* cb) override { return m_p->SetVlParCallback(cb); }
    bool ReleaseVlParCallback(uint32_t h) override { return m_p->ReleaseVlParCallback(h); }
    IPpmCntl* GetPpmCntl() override { return m_p->GetPpmCntl(); }

    IVlParams* m_p;
    std::map<uint32_t, PARAM_RESULT> m_mCaps;
    std::vector<SWrite> m_vWrites;
};

class CProfileView : public IVlProfMan {
public:
    CProfileView(IVlProfMan* p, IVlParams* pMon) : m_p(p), m_pMon(pMon) {}
    tVlResult EnableMonitor(tProfiles pr, bool e, bool r) override { return m_p->EnableMonitor(pr, e, r); }
    tVlResult FreezeMon(tProfiles pr, bool f) override { return m_p->FreezeMon(pr, f); }
    bool IsMonitorEnabled(tProfiles pr) override { return m_p->IsMonitorEnabled(pr); }
    IVlParams* GetProfParams(tProfiles pr) override { return pr == 0 ? m_pMon : nullptr; }
    IVlGroups* GetGroups() override { return m_p->GetGroups(); }
    IVlPultConfig* GetPultConfig() override { return m_p->GetPultConfig(); }

    IVlProfMan* m_p;
    IVlParams* m_pMon;
};

// A main unit, a profile loaded from a file for it, and EuCon started over both.
class EuConMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pLoop = std::make_unique<CManualMainLoop>();
        m_pClient = std::make_unique<CStandInClient>();
        m_Dir = fs::temp_directory_path() / ("eumon-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_Dir);
    }
    void TearDown() override
    {
        if (m_pProf)
            m_pProf->SetEuConMaster(nullptr);
        if (m_pRoot)
            m_pRoot->Terminate();
        m_pRoot.reset();
        m_pProfView.reset();
        m_pMonView.reset();
        m_pProf.reset();
        m_pClient.reset();
        m_pLoop.reset();
        fs::remove_all(m_Dir);
    }

    // Loads "file_ver=1.2", the main unit's lines and the body, then starts EuCon.
    void Load(const std::string& body)
    {
        LoadProfile(body);
        StartEuCon();
    }
    void LoadProfile(const std::string& body)
    {
        m_pUnit = std::make_unique<CFakeMainUnit>();
        m_Invent.AddConnectedUnit(L"700001", L"SABA", 1, VL_STATUS_READY, m_pUnit.get());
        m_pProf = std::make_unique<CProfileManager>(
            &m_Invent, &m_Invent, [] {}, [](bool) {});
        const fs::path path = m_Dir / "small.vlprof";
        std::ofstream(path, std::ios::binary)
            << "file_ver=1.2\nprofile_unit=700001,1,main\nprof_unit_type=SABA\n"
               "profile_type=mon_proc,1\n"
            << body;
        std::vector<tProfileStatusFn> vSteps;
        ASSERT_EQ(m_pProf->LoadProfile(
                      path.c_str(), [&](tProfileStatusFn fn) { vSteps.push_back(std::move(fn)); }, false),
                  VL_OK);
        for (tProfileStatusFn& fn : vSteps)
            ASSERT_FALSE(fn(false).has_value());  // the main unit is ready
        ASSERT_TRUE(m_pProf->IsMonitorEnabled(0));
        m_pMonView = std::make_unique<CMonitorView>(m_pProf->GetProfParams(0));
        m_pProfView = std::make_unique<CProfileView>(m_pProf.get(), m_pMonView.get());
    }
    void StartEuCon()
    {
        m_pRoot = std::make_shared<CEuConMasterImpl>();
        ASSERT_TRUE(m_pRoot->Initialize(&m_Invent, m_pProfView.get(), nullptr));
        m_pProf->SetEuConMaster(m_pRoot);
        ASSERT_NE(Mon(), nullptr);
        ASSERT_TRUE(Mon()->IsActive());
        m_pClient->ClearLog();
        m_pMonView->m_vWrites.clear();
    }

    ExProcessorMonitor* Mon() { return m_pRoot->Main()->MonitorProcessor(); }
    IVlGroups& Groups() { return *m_pProf->GetGroups(); }
    CMonProcProf& Proc() { return *m_pProf->GetMonProc(); }

    const GROUP_DEF* Named(const std::wstring& name)
    {
        uint32_t n = 0;
        GROUP_DEF** list = Groups().GetGroupList(&n);
        for (uint32_t i = 0; i < n; ++i)
            if (list[i]->name && *list[i]->name == name)
                return list[i];
        ADD_FAILURE() << "no group " << CConversions::WString2String(name);
        return nullptr;
    }
    uint32_t Id(const std::wstring& name)
    {
        const GROUP_DEF* g = Named(name);
        return g ? g->grID : 0;
    }
    uint32_t Index(uint32_t id, uint32_t channel)
    {
        uint32_t i = kNone;
        Proc().GetParamIndex(id, channel, &i);
        return i;
    }
    float Read(uint32_t index)
    {
        float v = -999.0f;
        Proc().GetParam(index, &v, nullptr);
        return v;
    }
    float ReadMon(uint32_t id, uint32_t num) { return Read(Index(id, num)); }
    uint32_t ElemActive(const std::wstring& group, uint32_t elem)
    {
        const GROUP_DEF* g = Named(group);
        return g && elem < g->numElems ? g->elems[elem].aParIdx[ELEM_PAR_ACTIVE] : kNone;
    }
    float Active(const std::wstring& group, uint32_t elem) { return Read(ElemActive(group, elem)); }
    void SetMon(uint32_t id, uint32_t num, float value)
    {
        Proc().SetParam(Index(id, num), value, nullptr, 0, false, false, 0, false, false);
    }

    void Press(uint32_t control, uint32_t member, uint32_t prim, uint16_t valueIndex)
    {
        m_pClient->Inject("Monitor", control, member, prim, valueIndex);
        Pump();
    }
    void Pump()
    {
        m_pClient->Flush();
        m_pLoop->RunPending();
    }
    std::string Ctl(uint32_t control, uint32_t member = kNone)
    {
        return m_pClient->Control("Monitor", control, member);
    }
    bool Shown(uint32_t control) { return !Ctl(control).empty(); }
    double Current(uint32_t control, uint32_t member = kNone, uint32_t prim = 0)
    {
        return m_pClient->Current("Monitor", control, member, prim);
    }
    // Labels (attribute 5) of an array's switches, in order.
    std::vector<std::string> Labels(uint32_t control)
    {
        std::vector<std::string> v;
        for (const std::string& line : LinesWith(Ctl(control), "  switch"))
            v.push_back(Attr(line, "a5"));
        return v;
    }
    // The member id of the array switch with this label.
    uint32_t Member(uint32_t control, const std::string& label)
    {
        for (const std::string& line : LinesWith(Ctl(control), "  switch"))
            if (Attr(line, "a5") == label)
                return static_cast<uint32_t>(std::stoul(Attr(line, "member")));
        ADD_FAILURE() << "no switch " << label << " in " << control;
        return kNone;
    }
    std::vector<std::string> PersistenceIds(uint32_t control)
    {
        std::vector<std::string> v;
        for (const std::string& line : LinesWith(Ctl(control), "  switch"))
            v.push_back(Attr(line, "pid"));
        return v;
    }
    static std::string Attr(const std::string& line, const std::string& key)
    {
        const size_t p = line.find(" " + key + "=");
        if (p == std::string::npos)
            return {};
        size_t b = p + key.size() + 2;
        if (line[b] == '"') {
            const size_t e = line.find('"', b + 1);
            return line.substr(b + 1, e - b - 1);
        }
        return line.substr(b, line.find(' ', b) - b);
    }
    // The tree as people read it, beside the test binary.
    void WriteDump(const std::string& name)
    {
        const fs::path dir = fs::path(VELMAR_TEST_DUMP_DIR) / "eucon";
        fs::create_directories(dir);
        std::ofstream(dir / (name + ".txt")) << m_pClient->Dump();
    }

    std::unique_ptr<CManualMainLoop> m_pLoop;
    std::unique_ptr<CStandInClient> m_pClient;
    CFakeVlInvent m_Invent;
    std::unique_ptr<CFakeMainUnit> m_pUnit;
    std::unique_ptr<CProfileManager> m_pProf;
    std::unique_ptr<CMonitorView> m_pMonView;
    std::unique_ptr<CProfileView> m_pProfView;
    std::shared_ptr<CEuConMasterImpl> m_pRoot;
    fs::path m_Dir;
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
        m_pClient->Inject("Monitor", 9, Member(9, label), 0, 0);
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

TEST_F(EuConMonitorTest, ModeChangesMoveAndRemoveRoles)
{
    Load(kTwoMonitors);
    // Monitor B (mode 3) moves to monitor D (mode 5): its controls and array move along.
    for (uint32_t c : {11u, 19u, 23u})
        EXPECT_TRUE(Shown(c)) << c;
    SetMon(kPidMonEuConMode, 1, 5.0f);
    for (uint32_t c : {11u, 19u, 23u})
        EXPECT_FALSE(Shown(c)) << c;
    for (uint32_t c : {13u, 21u, 25u})
        EXPECT_TRUE(Shown(c)) << c;
    EXPECT_TRUE(Labels(15).empty());
    EXPECT_EQ(Labels(17), (std::vector<std::string>{"CD", "DAW"}));
    EXPECT_EQ(Mon()->MonitorSources(1), -1);
    EXPECT_EQ(Mon()->MonitorSources(3), static_cast<int32_t>(Id(L"Cue sources")));

    // Renaming monitor D's monitor relabels its knob.
    Groups().RenameGroup(Id(L"Headphones"), L"Booth", false);
    EXPECT_NE(Ctl(13).find("text=\"Booth\""), std::string::npos);

    // Mode 0: the number's controls go.
    SetMon(kPidMonEuConMode, 1, 0.0f);
    for (uint32_t c : {13u, 21u, 25u})
        EXPECT_FALSE(Shown(c)) << c;
    EXPECT_TRUE(Labels(17).empty());
    SetMon(kPidMonEuConMode, 0, 0.0f);
    for (uint32_t c : {0u, 1u, 2u})
        EXPECT_FALSE(Shown(c)) << c;
    EXPECT_TRUE(Labels(5).empty());
    // As specified, the output-set keys stay.
    EXPECT_TRUE(Shown(6));
    WriteDump("monitor-modes-off");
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
    m_pClient->Inject("Monitor", 15, daw, 0, 1);
    m_pClient->Flush();
    // The group goes before the main loop hands the event over.
    Groups().RemoveGroup(Id(L"Cue sources"), false);
    m_pMonView->m_vWrites.clear();
    m_pLoop->RunPending();
    EXPECT_TRUE(m_pMonView->m_vWrites.empty());
}

}  // namespace
