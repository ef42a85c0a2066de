#pragma once
// EuCon over a real profile loaded from small profile files for a fake main unit: the monitor
// processing as EuCon sees it (chosen capability answers, recorded writes) and a fixture that
// loads a profile, starts EuCon over it and reads the published controls back.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/profile/model/CProfileManager.h"
#include "app/profile/processing/CMonProcProf.h"
#include "eucon/monitor/ExProcessorMonitor.h"
#include "shared/CConversions.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/eucon/EuConTestKit.h"
#include "tests/support/CFakeMainUnit.h"

namespace eucon_profile {

namespace fs = std::filesystem;

// Marks "no index" or "no member": Index returns it when GetParamIndex leaves the output unset,
// and Ctl and Current use it as the default member.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The monitor processing as EuCon sees it: every call goes to the real one, but chosen
// parameters can answer another capability, and writes are recorded with their defer flag.
class CMonitorView : public IVlParams {
public:
    struct SWrite {
        uint32_t index;
        float value;
        // Holds the noSend argument of the SetParam call.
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
        // Recorded before forwarding, so a write the real processing refuses is still listed.
        m_vWrites.push_back({i, v, noSend});
        return m_p->SetParam(i, v, t, h, force, notify, b, noSend, forceNumeric);
    }
    PARAM_RESULT CheckCaps(uint32_t i, float v, uint32_t b) override
    {
        auto it = m_mCaps.find(i);
        // Parameters listed in m_mCaps answer their chosen result whatever the value or block; all
        // others ask the real processing.
        return it != m_mCaps.end() ? it->second : m_p->CheckCaps(i, v, b);
    }
    uint32_t GetBlockID(int32_t i) override { return m_p->GetBlockID(i); }
    PARAM_RESULT BlockParam(uint32_t i, uint32_t b) override { return m_p->BlockParam(i, b); }
    uint32_t SetVlParCallback(IVlParCallback* cb) override { return m_p->SetVlParCallback(cb); }
    bool ReleaseVlParCallback(uint32_t h) override { return m_p->ReleaseVlParCallback(h); }
    IPpmCntl* GetPpmCntl() override { return m_p->GetPpmCntl(); }

    IVlParams* m_p;
    // Keyed by parameter index, not by parameter id.
    std::map<uint32_t, PARAM_RESULT> m_mCaps;
    std::vector<SWrite> m_vWrites;
};

class CProfileView : public IVlProfMan {
public:
    CProfileView(IVlProfMan* p, IVlParams* pMon) : m_p(p), m_pMon(pMon) {}
    tVlResult EnableMonitor(tProfiles pr, bool e, bool r) override { return m_p->EnableMonitor(pr, e, r); }
    tVlResult FreezeMon(tProfiles pr, bool f) override { return m_p->FreezeMon(pr, f); }
    bool IsMonitorEnabled(tProfiles pr) override { return m_p->IsMonitorEnabled(pr); }
    // Only profile 0 has parameters, and they are the wrapping view, so EuCon never reaches the
    // unwrapped monitor processing.
    IVlParams* GetProfParams(tProfiles pr) override { return pr == 0 ? m_pMon : nullptr; }
    IVlGroups* GetGroups() override { return m_p->GetGroups(); }
    IVlPultConfig* GetPultConfig() override { return m_p->GetPultConfig(); }

    IVlProfMan* m_p;
    IVlParams* m_pMon;
};

// A main unit, a profile loaded from a file for it, and EuCon started over both.
class EuConProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pLoop = std::make_unique<CManualMainLoop>();
        m_pClient = std::make_unique<CStandInClient>();
        // The process id and test name keep concurrent runs and separate tests out of each other's
        // directories.
        m_Dir = fs::temp_directory_path() / ("eumon-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_Dir);
    }
    void TearDown() override
    {
        // EuCon is detached from the profile and terminated first. Objects are then released in
        // dependency order: the root before the views it was given, the views before the profile
        // whose parameters they wrap, and the client and loop last.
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

    // Rows the main unit needs beside those of the fake.
    virtual void PrepareUnit(CFakeMainUnit&) {}
    // Loads "file_ver=1.2", the main unit's lines and the body, then starts EuCon.
    void Load(const std::string& body)
    {
        LoadProfile(body);
        StartEuCon();
    }
    void LoadProfile(const std::string& body)
    {
        // Each load gets a new fake unit, and PrepareUnit adds its rows before the unit is
        // connected to the inventory.
        m_pUnit = std::make_unique<CFakeMainUnit>();
        PrepareUnit(*m_pUnit);
        m_Invent.AddConnectedUnit(L"700001", L"SABA", 1, VL_STATUS_READY, m_pUnit.get());
        m_pProf = std::make_unique<CProfileManager>(
            &m_Invent, &m_Invent, [] {}, [](bool) {});
        const fs::path path = m_Dir / "small.vlprof";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before LoadProfile reads it. The fixed header lines precede the body.
        std::ofstream(path, std::ios::binary)
            << "file_ver=1.2\nprofile_unit=700001,1,main\nprof_unit_type=SABA\n"
               "profile_type=mon_proc,1\n"
            << body;
        std::vector<tProfileStatusFn> vSteps;
        // LoadProfile hands back status steps through the callback; each is then run with false
        // and must report nothing.
        ASSERT_EQ(m_pProf->LoadProfile(
                      path.c_str(), [&](tProfileStatusFn fn) { vSteps.push_back(std::move(fn)); }, false),
                  VL_OK);
        for (tProfileStatusFn& fn : vSteps)
            ASSERT_FALSE(fn(false).has_value());  // the main unit is ready
        // Without an enabled monitor, GetProfParams(0) would have nothing to wrap.
        ASSERT_TRUE(m_pProf->IsMonitorEnabled(0));
        m_pMonView = std::make_unique<CMonitorView>(m_pProf->GetProfParams(0));
        m_pProfView = std::make_unique<CProfileView>(m_pProf.get(), m_pMonView.get());
    }
    void StartEuCon()
    {
        m_pRoot = std::make_shared<CEuConMasterImpl>();
        // Initialize receives the profile view rather than the manager, so EuCon reads and writes
        // go through CMonitorView.
        ASSERT_TRUE(m_pRoot->Initialize(&m_Invent, m_pProfView.get(), nullptr));
        m_pProf->SetEuConMaster(m_pRoot);
        ASSERT_NE(m_pRoot->Main()->MonitorProcessor(), nullptr);
        ASSERT_TRUE(m_pRoot->Main()->MonitorProcessor()->IsActive());
        // Start-up traffic and writes are dropped, so tests see only what follows.
        m_pClient->ClearLog();
        m_pMonView->m_vWrites.clear();
    }

    IVlGroups& Groups() { return *m_pProf->GetGroups(); }
    CMonProcProf& Proc() { return *m_pProf->GetMonProc(); }

    // Linear search by name that skips groups with no name. When nothing matches, it records a
    // non-fatal failure and returns nullptr, which Id turns into 0.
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
        // -999 stays when GetParam does not write the value.
        float v = -999.0f;
        Proc().GetParam(index, &v, nullptr);
        return v;
    }
    float ReadMon(uint32_t id, uint32_t num) { return Read(Index(id, num)); }
    // The index of an element parameter of a named group; kNone when there is none.
    uint32_t ElemIndex(const std::wstring& group, uint32_t elem, uint32_t par)
    {
        const GROUP_DEF* g = Named(group);
        // An element past numElems, or a missing group, gives kNone instead of reading out of
        // range.
        return g && elem < g->numElems ? g->elems[elem].aParIdx[par] : kNone;
    }
    uint32_t ElemActive(const std::wstring& group, uint32_t elem)
    {
        return ElemIndex(group, elem, ELEM_PAR_ACTIVE);
    }
    float Active(const std::wstring& group, uint32_t elem) { return Read(ElemActive(group, elem)); }
    void SetMon(uint32_t id, uint32_t num, float value)
    {
        // Calls the processing directly rather than through m_pMonView, so this write is not added
        // to m_vWrites.
        Proc().SetParam(Index(id, num), value, nullptr, 0, false, false, 0, false, false);
    }

    void Press(const char* proc, uint32_t control, uint32_t member, uint32_t prim, uint16_t valueIndex)
    {
        m_pClient->Inject(proc, control, member, prim, valueIndex);
        Pump();
    }
    // Flush delivers the client's queued traffic, and RunPending then runs whatever the node
    // queued on the main loop.
    void Pump()
    {
        m_pClient->Flush();
        m_pLoop->RunPending();
    }
    std::string Ctl(const char* proc, uint32_t control, uint32_t member = kNone)
    {
        return m_pClient->Control(proc, control, member);
    }
    double Current(const char* proc, uint32_t control, uint32_t member = kNone, uint32_t prim = 0)
    {
        return m_pClient->Current(proc, control, member, prim);
    }
    // One attribute of an array's switches, in order.
    std::vector<std::string> SwitchAttrs(const char* proc, uint32_t control, const std::string& key)
    {
        std::vector<std::string> v;
        for (const std::string& line : LinesWith(Ctl(proc, control), "  switch"))
            v.push_back(Attr(line, key));
        return v;
    }
    // The member id of the array switch with this label.
    uint32_t Member(const char* proc, uint32_t control, const std::string& label)
    {
        // Finds the switch whose a5 attribute equals the label and parses its member attribute.
        for (const std::string& line : LinesWith(Ctl(proc, control), "  switch"))
            if (Attr(line, "a5") == label)
                return static_cast<uint32_t>(std::stoul(Attr(line, "member")));
        ADD_FAILURE() << "no switch " << label << " in " << control;
        return kNone;
    }
    static std::string Attr(const std::string& line, const std::string& key)
    {
        // The leading space makes the key start a word, so "5" does not match inside "a5=".
        const size_t p = line.find(" " + key + "=");
        if (p == std::string::npos)
            return {};
        // Skips the space, the key and '='. For example, in ` a5="Mute"` with key "a5", b points
        // at the quote and the text between the quotes is returned.
        size_t b = p + key.size() + 2;
        if (line[b] == '"') {
            const size_t e = line.find('"', b + 1);
            return line.substr(b + 1, e - b - 1);
        }
        // For an unquoted last value, find returns npos, so substr takes the rest of the line.
        return line.substr(b, line.find(' ', b) - b);
    }
    // The tree as people read it, beside the test binary.
    void WriteDump(const std::string& name)
    {
        // Dumps go to an eucon subfolder of the configured dump directory, one file per name.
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

}  // namespace eucon_profile
