// The profile file: the writers, loading with old versions and the connection step, and the
// import copy. Expected texts are written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/profile/VlSpeakerRoles.h"
#include "app/profile/remotes/CPultManager.h"
#include "platform/mainloop/CManualMainLoop.h"
#include "shared/CConversions.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/profile/ProfileTestSupport.h"
#include "tests/support/BytesRead.h"

namespace {

namespace fs = std::filesystem;

// Copies the saved bytes into a string one for one, with no change of encoding, so the tests can
// search and compare the profile text.
std::string Text(const std::vector<char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Reads the whole file in binary mode, so line endings and any other bytes come back exactly as
// written and can be compared with SaveProfileToBytes byte for byte.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits on LF with getline. A final LF adds no empty last line, and a CR before an LF stays at
// the end of its line: "a\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line))
        out.push_back(line);
    return out;
}

// Matches whole lines only, so text that merely contains the wanted line inside a longer one does
// not count. The spacing test needs this to tell an injected line apart from a group name.
bool HasLine(const std::string& text, const std::string& line)
{
    for (const std::string& l : Lines(text))
        if (l == line)
            return true;
    return false;
}

// Fixture that adds to CProfileFixtureBase's manager, inventory and unit helpers a temporary
// directory for each test. It also has helpers to write files, to load them while collecting the
// connection steps, and to find groups by type.
class ProfileFile : public CProfileFixtureBase, public testing::Test {
protected:
    ProfileFile()
    {
        // The process id and the test name keep separate runs of the binary, and separate tests,
        // out of each other's directory.
        m_Dir = fs::temp_directory_path() / ("vlprof-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_Dir);
    }
    // Removes the directory with every file a test wrote into it, including the large ones
    // extended by resize_file.
    ~ProfileFile() override { fs::remove_all(m_Dir); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path p = m_Dir / name;
        // Binary mode writes CR and NUL bytes as given. The temporary stream is closed at the end
        // of this statement, so the file is complete before anything loads it.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Loads and collects the status steps handed to the sheet.
    tVlResult Load(CProfileManager& prof, const std::string& path, bool import = false)
    {
        // Every status step the manager hands over is kept in m_vSteps, so tests can count the
        // steps a load queued and poll them later.
        return prof.LoadProfile(
            path.c_str(), [this](tProfileStatusFn fn) { m_vSteps.push_back(std::move(fn)); }, import);
    }
    // Always writes to the same name, in.vlprof, overwriting the previous text, and loads it into
    // the fixture's own manager.
    tVlResult LoadText(const std::string& text) { return Load(*m_pProf, Write("in.vlprof", text)); }
    void Bind(const std::wstring& key)
    {
        // A copy is taken because SetMainUnit is handed a non-const string. An ASSERT here ends
        // only Bind, not the calling test.
        std::wstring k = key;
        ASSERT_EQ(Groups().SetMainUnit(k, false, -1), VL_OK);
    }
    void SetMon(uint32_t id, uint32_t channel, float value)
    {
        Mon().SetParam(Index(id, channel), value, nullptr, 0, false, false, 0, false, false);
    }
    // Returns the group of the given type that comes after skip others of that type in list order,
    // or nullptr. Because && stops early, skip-- runs only on matching groups. With skip 1, the
    // first match compares 1 with 0 and leaves skip at 0, and the second match is returned.
    GROUP_DEF* FindByType(uint32_t type, uint32_t skip = 0)
    {
        uint32_t n = 0;
        GROUP_DEF** list = Groups().GetGroupList(&n);
        for (uint32_t i = 0; i < n; ++i)
            if (list[i]->type == type && skip-- == 0)
                return list[i];
        return nullptr;
    }
    // A small profile: main unit with its main board, a custom format, a set, a monitor
    // holding it, a fold-down matrix and a Pult place.
    void BuildSmallProfile()
    {
        // The main unit carries a main board, which the saved prof_unit_hw line is expected to
        // name.
        AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY, {Board(0, BOARD_MAIN_KALO)});
        // This second unit is bound below at Pult place 0.
        AddUnit(L"200002", L"KALO", 7, VL_STATUS_READY);
        Bind(L"100001");
        const uint32_t roles[2] = {ROLE_LEFT, ROLE_CENTER};
        m_nFormat = Groups().AddFormat(2, L"Wide", roles);
        m_nSet = Groups().AddGroup(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
        m_nMon = Groups().AddGroup(L"Room", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, 0, false);
        GROUP_ELEM ref;
        ref.kind = ELEM_KIND_GROUP;
        ref.ref = m_nSet;
        // The monitor's only element refers to the set by group ID; the saved elem_desc line is
        // expected to carry that ID.
        Groups().AddElement(m_nMon, &ref, false);
        GROUP_DEF* fd = Groups().NewFoldDown(L"Down", FORMAT_STEREO, FORMAT_MONO);
        // If NewFoldDown returns null, no fold-down is added and the text test's fold-down
        // assertion fails. The fixture frees its own definition once it has been handed to
        // AddGroupDef.
        if (fd) {
            Groups().AddGroupDef(fd);
            DeleteGroupDef(fd);
        }
        std::wstring pult = L"200002";
        // Binds 200002 at Pult place 0, which the text test expects as
        // pult_unit=0,200002,7,200002.
        Groups().SetMainUnit(pult, true, 0);
        m_pProf->EnableMonitor(0, true, false);
        // Gives the saved text a parameter line with the value -10, which the text and round-trip
        // tests look for.
        SetMon(kPidMonSpeakerLevel, 0, -10.0f);
    }

    fs::path m_Dir;
    // Status step functions from the loads, in the order they were handed over. Tests clear it
    // before a load whose steps they count.
    std::vector<tProfileStatusFn> m_vSteps;
    // IDs returned by AddFormat and AddGroup in BuildSmallProfile. They are kept because the
    // expected lines embed them.
    uint32_t m_nFormat = 0, m_nSet = 0, m_nMon = 0;
};

TEST_F(ProfileFile, SmallProfile_GivesTheExpectedText)
{
    BuildSmallProfile();
    const std::string text = Text(m_pProf->SaveProfileToBytes());
    const std::vector<std::string> lines = Lines(text);
    // The head must match line for line and in this order. num_groups=4 counts the set, the
    // monitor, the fold-down and a talkback group that the profile holds although the test never
    // added one.
    const std::vector<std::string> head = {
        "program_name=Velmar",
        "program_ver=5.8.1.6",
        "file_ver=1.2",
        "profile_unit=100001,5,100001",
        "prof_unit_type=KALO",
        "prof_unit_hw=0,1," + CConversions::WString2String(BoardPartW(BOARD_MAIN_KALO)),
        "pult_unit=0,200002,7,200002",
        "profile_type=mon_proc,1",
        "group_format=65537,2,Wide",
        "format_role=256",
        "format_role=768",
        "num_groups=4",
    };
    // Checked first so that slicing the head out of lines below never passes its end.
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    // Sets before containers, each group with its name and elements.
    const GROUP_DEF* tb = FindByType(GROUP_TYPE_TALKBACK);
    const GROUP_DEF* fd = FindByType(GROUP_TYPE_FOLDDOWN);
    // Both groups must exist. The talkback group was not added by the test, and the fold-down
    // exists only if NewFoldDown succeeded.
    ASSERT_TRUE(tb && fd);
    // Group IDs are assigned at run time, so the expected descriptor lines are built from the IDs
    // kept by BuildSmallProfile.
    const std::string set = "group_desc=" + std::to_string(m_nSet) + ",2,32,0,0,0,0,2";
    const std::string mon = "group_desc=" + std::to_string(m_nMon) + ",32,0,0,32,0,0,1";
    // Zero serves as "not found", since the first line is program_name and can never be a group
    // descriptor. The loop keeps the last match.
    size_t iSet = 0, iMon = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == set)
            iSet = i;
        if (lines[i] == mon)
            iMon = i;
    }
    ASSERT_GT(iSet, 0u);
    // The set must come before the monitor that contains it.
    ASSERT_GT(iMon, iSet);
    EXPECT_EQ(lines[iSet + 1], "group_name=Main");
    // rfind with position 0 tests only whether the line starts with elem_desc=, leaving the set's
    // element fields unchecked.
    EXPECT_EQ(lines[iSet + 2].rfind("elem_desc=", 0), 0u);
    EXPECT_EQ(lines[iMon + 1], "group_name=Room");
    EXPECT_EQ(lines[iMon + 2], "elem_desc=" + std::to_string(m_nSet) + ",2,0");
    EXPECT_TRUE(HasLine(text, "mon_cntl_param=50462736,0,-10.000000"));
    // Pult place 0: four layer lines after the parameters; no front panel.
    EXPECT_TRUE(HasLine(text, "pult_layer_act=0,3,0") || HasLine(text, "pult_layer_act=0,3,1"));
    // There is no layer line for 256, which the front-panel test expects once a front switch is
    // set, and no front-panel switch line either.
    EXPECT_EQ(text.find("pult_layer_act=256"), std::string::npos);
    EXPECT_EQ(text.find("lyrast_sw_conf"), std::string::npos);
    // The text ends in LF and holds no CR anywhere, on every platform.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(ProfileFile, UnknownMainUnit_KeyWithoutIdNameOrType)
{
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    Bind(L"100001");
    // ClearDevices runs after binding, so the inventory no longer knows the main unit when the
    // profile is saved. The key keeps the serial, but the type number is 0 and the name and
    // prof_unit_type are empty.
    m_Invent.ClearDevices();
    const std::string text = Text(m_pProf->SaveProfileToBytes());
    EXPECT_TRUE(HasLine(text, "profile_unit=100001,0,"));
    EXPECT_TRUE(HasLine(text, "prof_unit_type="));
}

TEST_F(ProfileFile, TextsThatWouldBreakTheFormat_AreSpaced)
{
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    Bind(L"100001");
    // Each LF, CR and quote in the name is expected to become a space.
    // "a\nmon_cntl_param=1,0,1\r'x" is written as "a mon_cntl_param=1,0,1  x", where the CR and
    // the quote give the two spaces before x.
    Groups().AddGroup(L"a\nmon_cntl_param=1,0,1\r'x", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    const uint32_t roles[1] = {ROLE_CENTER};
    Groups().AddFormat(1, L"x,y", roles);
    const std::string text = Text(m_pProf->SaveProfileToBytes());
    EXPECT_TRUE(HasLine(text, "group_name=a mon_cntl_param=1,0,1  x"));
    EXPECT_TRUE(HasLine(text, "group_format=65537,1,x,y"));  // the last field keeps its commas
    // Shows that the text inside the name did not become a line of its own, which a reload would
    // apply.
    EXPECT_FALSE(HasLine(text, "mon_cntl_param=1,0,1"));
}

TEST_F(ProfileFile, BothWriters_AgreeAboveOnePiece)
{
    BuildSmallProfile();
    // Sixty sets with names over 300 characters push the text past 48000 bytes. The file writer is
    // then compared with the byte writer on output larger than a single piece.
    for (int i = 0; i < 60; ++i)
        Groups().AddGroup(L"set " + std::to_wstring(i) + std::wstring(300, L'n'), GROUP_TYPE_OUTPUT_SET,
                          FORMAT_STEREO, 0, 0, -1, false);
    const std::vector<char> bytes = m_pProf->SaveProfileToBytes();
    ASSERT_GT(bytes.size(), 48000u);
    const fs::path path = m_Dir / "big.vlprof";
    ASSERT_TRUE(m_pProf->SaveProfile(path.c_str()));
    // The file writer must produce exactly the bytes SaveProfileToBytes returns.
    EXPECT_EQ(ReadFile(path), Text(bytes));
}

TEST_F(ProfileFile, SaveProfile_FailureReturnsFalseAndKeepsTheOldFile)
{
    BuildSmallProfile();
    // The parent directory does not exist, so the save fails and nothing is created.
    EXPECT_FALSE(m_pProf->SaveProfile((m_Dir / "missing" / "a.vlprof").c_str()));
    // A directory in the way: nothing replaces it and no temporary file stays behind.
    fs::create_directories(m_Dir / "dir.vlprof" / "inner");
    EXPECT_FALSE(m_pProf->SaveProfile((m_Dir / "dir.vlprof").c_str()));
    EXPECT_TRUE(fs::is_directory(m_Dir / "dir.vlprof"));
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_Dir))
        ++n;
    // Only dir.vlprof is left in the test directory. The failed saves created no missing folder
    // and left no temporary file.
    EXPECT_EQ(n, 1u);
}

// The mode of the file saved over stays; a link is written through to its target, which is
// replaced whole.
TEST_F(ProfileFile, SaveProfile_KeepsTheModeAndWritesThroughALink)
{
    BuildSmallProfile();
    const fs::path target = m_Dir / "real.vlprof";
    // The old content lets the check below show that the file was replaced as a whole.
    std::ofstream(target) << "old";
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, mode);
    const fs::path link = m_Dir / "link.vlprof";
    // The link target is relative, so it is resolved against the link's own directory.
    fs::create_symlink("real.vlprof", link);
    ASSERT_TRUE(m_pProf->SaveProfile(link.c_str()));
    // The link itself must stay a link and not be replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(target), Text(m_pProf->SaveProfileToBytes()));
    // Masking with perms::all compares only the permission bits set above.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, mode);
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_Dir))
        ++n;
    EXPECT_EQ(n, 2u);  // no temporary file stays behind
}

// What is not a profile is refused before anything is closed: the profile, its main unit and
// its monitor stay as they were, and no step waits for units.
TEST_F(ProfileFile, NotAProfile_RefusedAndTheCurrentProfileStays)
{
    BuildSmallProfile();
    // The text saved before any refused load is the reference that each refused file is compared
    // with.
    const std::string before = Text(m_pProf->SaveProfileToBytes());
    fs::create_directories(m_Dir / "folder.vlprof");
    // A settings file: chunks of tag, length and payload, the header naming the program.
    const std::string settings("\x01\x0b\x00\x00\x00Velmar\x00\x04\x00\x00\x00\xff\x00\x00\x00\x00", 21);
    // The files are an empty file, a binary file, a settings file, a key=value text without
    // profile lines, and a directory carrying the profile extension.
    const std::string paths[] = {
        Write("empty.vlprof", ""),
        Write("binary.vlprof", std::string("\x00\x01\x02\xff\xfe\n\x7f", 7)),
        Write("settings.vls", settings),
        Write("text.vlprof", "key=value\nnothing a profile has\n"),
        (m_Dir / "folder.vlprof").string(),
    };
    // The import refuses them the same way and keeps the copy it had.
    ASSERT_EQ(m_pProf->LoadImportProfile(Write("own.vlprof", before).c_str()), VL_OK);
    const size_t nCopied = m_pProf->GetImportCopy().groups.size();
    ASSERT_GT(nCopied, 0u);
    for (const std::string& path : paths) {
        m_vSteps.clear();
        SProfileLoadReport loaded, imported;
        // The load call passes the same step collector as Load, plus a report that is compared
        // with the import's report below.
        EXPECT_EQ(m_pProf->LoadProfile(
                      path.c_str(), [this](tProfileStatusFn fn) { m_vSteps.push_back(std::move(fn)); }, false,
                      &loaded),
                  VL_E_FAIL)
            << path;
        // A refused file queues no connection step at all.
        EXPECT_TRUE(m_vSteps.empty()) << path;
        EXPECT_EQ(Groups().GetMainUnit(), L"100001") << path;
        EXPECT_TRUE(m_pProf->IsMonitorEnabled(0)) << path;
        // The whole profile must stay byte-identical to the reference, not only its main unit and
        // monitor.
        EXPECT_EQ(Text(m_pProf->SaveProfileToBytes()), before) << path;
        EXPECT_EQ(m_pProf->LoadImportProfile(path.c_str(), &imported), VL_E_FAIL) << path;
        EXPECT_EQ(m_pProf->GetImportCopy().groups.size(), nCopied) << path;
        // Load and import must describe the same file with the same problem text.
        EXPECT_EQ(ProfileLoadProblem(imported, L"f"), ProfileLoadProblem(loaded, L"f")) << path;
    }
    SProfileLoadReport report;
    EXPECT_EQ(m_pProf->LoadImportProfile(paths[3].c_str(), &report), VL_E_FAIL);
    // A text file without profile lines is named in the problem as not a monitor profile.
    EXPECT_EQ(ProfileLoadProblem(report, L"text.vlprof"), L"\"text.vlprof\" is not a monitor profile.");
}

// A file far larger than what its head declares can fill, or one whose head runs into lines no
// profile has, is refused from its head: not read whole, the profile and the import copy stay.
TEST_F(ProfileFile, FileLargerThanItsHeadDeclares_RefusedUnread)
{
    BuildSmallProfile();
    const std::string before = Text(m_pProf->SaveProfileToBytes());
    ASSERT_EQ(m_pProf->LoadImportProfile(Write("own.vlprof", before).c_str()), VL_OK);
    const size_t nCopied = m_pProf->GetImportCopy().groups.size();
    // 1200 MiB is 1,258,291,200 bytes. Asserting that it is under MaxProfileBytes makes sure the
    // refusal comes from the head and not from the overall size limit.
    constexpr uint64_t kBig = 1200ull * 1024 * 1024;
    ASSERT_LT(kBig, CProfileManager::MaxProfileBytes());
    // A head and then nothing but zeros up to the size.
    auto sparse = [&](const std::string& name, const std::string& head) {
        const std::string path = Write(name, head);
        fs::resize_file(path, kBig);
        return path;
    };
    // More lines than any profile without groups has, though each alone could be a profile's.
    std::string lines = "file_ver=1.2\n";
    // Each added line is 28 bytes, so about 636,000 of them fill the 17 MiB.
    while (lines.size() < 17u * 1024 * 1024)
        lines += "unknown_key=1,2,3,4,5,6,7,8\n";
    // Groups declaring the most elements but holding none of them, then 64 MiB of parameter
    // lines: far more than groups without elements can have.
    std::string groups = "program_name=Velmar\nfile_ver=1.2\n";
    // The expected message names 256 groups for this file. Each declares 2048 elements and has no
    // elem_desc lines.
    for (uint32_t g = 1; g <= GROUP_MAX; ++g)
        groups += "group_desc=" + std::to_string(g) + ",2,32,0,0,0,0,2048\n";
    const std::string emptyGroups = Write("groups.vlprof", groups);
    {
        std::string params;
        // One MiB of 21-byte parameter lines, about 49,900 of them, which is appended 64 times
        // below.
        while (params.size() < 1024 * 1024)
            params += "mon_cntl_param=1,2,3\n";
        // Append mode keeps the group lines already written at the start of the file.
        std::ofstream out(emptyGroups, std::ios::binary | std::ios::app);
        for (int i = 0; i < 64; ++i)
            out << params;
    }
    // Each file is paired with the whole problem text expected for it, with the file name quoted.
    const struct {
        std::string path;
        std::wstring text;
    } cases[] = {
        {sparse("big.vlprof", before), L"\"big.vlprof\" is larger than a profile of its 4 groups can be."},
        {sparse("zeros.vlprof", "program_name=Velmar\n"),
         L"\"zeros.vlprof\" is not a monitor profile: line 2 is longer than any line of a profile."},
        {Write("lines.vlprof", lines), L"\"lines.vlprof\" is larger than a profile without groups can be."},
        {emptyGroups, L"\"groups.vlprof\" is larger than a profile of its 256 groups can be."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::wstring name = fs::path(c.path).filename().wstring();
        // BytesRead may have no value, in which case the bound on reading below is skipped.
        const std::optional<uint64_t> readBefore = BytesRead();
        SProfileLoadReport loaded, imported;
        m_vSteps.clear();
        EXPECT_EQ(m_pProf->LoadProfile(
                      c.path.c_str(), [this](tProfileStatusFn fn) { m_vSteps.push_back(std::move(fn)); },
                      false, &loaded),
                  VL_E_FAIL);
        EXPECT_EQ(m_pProf->LoadImportProfile(c.path.c_str(), &imported), VL_E_FAIL);
        const std::optional<uint64_t> readAfter = BytesRead();
        if (readBefore && readAfter) {
            // Load and import together must read less than 64 MiB, far below the 1.2 GB each
            // zero-padded file holds.
            EXPECT_LT(*readAfter - *readBefore, 64u * 1024 * 1024);
        }
        EXPECT_EQ(ProfileLoadProblem(loaded, name), c.text);
        EXPECT_EQ(ProfileLoadProblem(imported, name), c.text);
        EXPECT_TRUE(m_vSteps.empty());
        EXPECT_EQ(Text(m_pProf->SaveProfileToBytes()), before);
        EXPECT_EQ(m_pProf->GetImportCopy().groups.size(), nCopied);
    }
    // The head itself is held to what its groups hold: those groups padded with lines no reader
    // takes are refused once the padding passes that, not read whole.
    std::string padded = groups;
    // Pads to 40 MiB with lines no reader takes, after the same 256 group lines.
    while (padded.size() < 40u * 1024 * 1024)
        padded += "unknown_key=1,2,3,4,5,6,7,8\n";
    const std::string paddedPath = Write("padded.vlprof", padded);
    const std::optional<uint64_t> readBefore = BytesRead();
    SProfileLoadReport loaded, imported;
    EXPECT_EQ(m_pProf->LoadProfile(
                  paddedPath.c_str(), [](tProfileStatusFn) {}, false, &loaded),
              VL_E_FAIL);
    EXPECT_EQ(m_pProf->LoadImportProfile(paddedPath.c_str(), &imported), VL_E_FAIL);
    const std::optional<uint64_t> readAfter = BytesRead();
    if (readBefore && readAfter) {
        // Reading the whole file in both calls would come to twice its size. Staying strictly
        // below that means at least one call stopped early.
        EXPECT_LT(*readAfter - *readBefore, 2 * padded.size());
    }
    const std::wstring text = L"\"padded.vlprof\" is larger than a profile of its 256 groups can be.";
    EXPECT_EQ(ProfileLoadProblem(loaded, L"padded.vlprof"), text);
    EXPECT_EQ(ProfileLoadProblem(imported, L"padded.vlprof"), text);
    EXPECT_EQ(Text(m_pProf->SaveProfileToBytes()), before);
}

// A file that ends inside a group or a format has lost it: that is an error, not a silent
// loss.
TEST_F(ProfileFile, CutInsideAGroupOrAFormat_IsAnError)
{
    // The first text declares two elements but holds one. The second holds none of its two. The
    // third gives one of a format's two roles.
    const std::string cases[] = {
        "file_ver=1.2\ngroup_desc=7,2,32,0,0,0,0,2\ngroup_name=Main\nelem_desc=1,1,0\n",
        "file_ver=1.2\ngroup_desc=7,2,32,0,0,0,0,2\n",
        "file_ver=1.2\ngroup_format=65537,2,Wide\nformat_role=256\n",
    };
    for (const std::string& text : cases) {
        m_vSteps.clear();
        // Each cut is an argument error, not a silent loss, and it queues no connection step.
        EXPECT_EQ(LoadText(text), VL_E_INVALIDARG) << text;
        EXPECT_TRUE(m_vSteps.empty()) << text;
    }
}

TEST_F(ProfileFile, SaveLoadSaveLoadSave_InFreshManagers_EndsInEqualFiles)
{
    BuildSmallProfile();
    std::vector<std::string> texts{Text(m_pProf->SaveProfileToBytes())};
    // Each round loads the previous save into a fresh manager that shares the fixture's inventory,
    // then saves again. That gives three texts.
    for (int round = 0; round < 2; ++round) {
        const std::string path = Write("round" + std::to_string(round) + ".vlprof", texts.back());
        m_vSteps.clear();
        // Both callbacks are empty, because these rounds count neither discoveries nor edit flags.
        CProfileManager prof(
            &m_Invent, &m_Invent, [] {}, [](bool) {});
        ASSERT_EQ(Load(prof, path), VL_OK) << texts.back();
        // A successful load queues exactly one step.
        ASSERT_EQ(m_vSteps.size(), 1u);
        EXPECT_FALSE(m_vSteps[0](false).has_value());  // the units are ready
        texts.push_back(Text(prof.SaveProfileToBytes()));
    }
    // The second and third saves are identical, so a further reload changes nothing.
    EXPECT_EQ(texts[1], texts[2]);
    // The first save already carries everything the reload gives back.
    EXPECT_EQ(Lines(texts[0]).size(), Lines(texts[1]).size());
    EXPECT_TRUE(HasLine(texts[2], "mon_cntl_param=50462736,0,-10.000000"));
    EXPECT_TRUE(HasLine(texts[2], "pult_unit=0,200002,7,200002"));
    EXPECT_TRUE(HasLine(texts[2], "group_format=65537,2,Wide"));
}

TEST_F(ProfileFile, RemoteSwitchesAndTheFrontPanel_SurviveTheRoundTrip)
{
    // A LYRAST main unit, whose type is checked again after the reload.
    AddUnit(L"400001", L"LYRAST", 4, VL_STATUS_READY);
    AddUnit(L"200002", L"KALO", 7, VL_STATUS_READY);
    Bind(L"400001");
    const uint32_t set = Groups().AddGroup(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    const uint32_t mon = Groups().AddGroup(L"Room", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, 0, false);
    GROUP_ELEM ref;
    ref.kind = ELEM_KIND_GROUP;
    ref.ref = set;
    Groups().AddElement(mon, &ref, false);
    std::wstring pult = L"200002";
    Groups().SetMainUnit(pult, true, 0);
    m_pProf->EnableMonitor(0, true, false);
    CPultManager* pPult = m_pProf->GetPultManager();
    SPultSwitch rec;
    rec.mode = PULT_MODE_LATCH;
    rec.modeValue = 5;
    rec.param = static_cast<int32_t>(Index(kPidMonDimSpeakers, 0));
    // Place 0 is the Pult bound above. This switch is set before any colours are given.
    ASSERT_EQ(pPult->SetSwitch(0, 1, 2, rec), VL_OK);
    // The colours are set only after the Pult switch, so only the front-panel switch carries them.
    rec.onColour = CVlColour{10, 20, 30, 255};
    rec.offColour = CVlColour{1, 2, 3, 255};
    ASSERT_EQ(pPult->SetSwitch(PULT_FRONT_PLACE, 5, 6, rec), VL_OK);

    const std::string text = Text(m_pProf->SaveProfileToBytes());
    const std::string dim = std::to_string(kPidMonDimSpeakers);
    const std::string pultLine = "pult_switch_conf=0,1,2,1,5," + dim + ",0";
    // 660510 is 10·65536 + 20·256 + 30, which matches the first three parts of the on colour.
    // 66051 is 1·65536 + 2·256 + 3, from the off colour.
    const std::string frontLine = "lyrast_sw_conf=5,6,1,5,660510,66051," + dim + ",0";
    EXPECT_TRUE(HasLine(text, pultLine));
    EXPECT_TRUE(HasLine(text, frontLine));
    // With a front-panel switch set, a layer line for 256 is expected, unlike in the small
    // profile.
    EXPECT_TRUE(HasLine(text, "pult_layer_act=256,7,0") || HasLine(text, "pult_layer_act=256,7,1"));

    CProfileManager prof(
        &m_Invent, &m_Invent, [] {}, [](bool) {});
    // Reloading into a fresh manager must give back both switch lines and the main unit's type.
    ASSERT_EQ(Load(prof, Write("sw.vlprof", text)), VL_OK);
    ASSERT_EQ(m_vSteps.size(), 1u);
    EXPECT_FALSE(m_vSteps[0](false).has_value());
    const std::string again = Text(prof.SaveProfileToBytes());
    EXPECT_TRUE(HasLine(again, pultLine));
    EXPECT_TRUE(HasLine(again, frontLine));
    EXPECT_TRUE(HasLine(again, "prof_unit_type=LYRAST"));
}

// ---- Loading ----

// The widest format the generator can make, and the sets using it, come back from the file.
TEST_F(ProfileFile, WidestFormat_SurvivesTheRoundTrip)
{
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY, {Board(0, BOARD_MAIN_KALO)});
    Bind(L"100001");
    // Uses 128 roles, all left, to make the widest format.
    std::vector<uint32_t> roles(128, ROLE_LEFT);
    const uint32_t code = Groups().AddFormat(128, L"All", roles.data());
    ASSERT_NE(code, VL_INVALID_ID);
    Groups().AddGroup(L"Wide set", GROUP_TYPE_OUTPUT_SET, code, 0, 0, -1, false);
    const std::string text = Text(m_pProf->SaveProfileToBytes());
    // The saved text is loaded back into the same manager that wrote it.
    ASSERT_EQ(LoadText(text), VL_OK);
    uint32_t n = 0;
    const CHAN_FRM* formats = Groups().GetFormats(&n);
    // There are 18 formats after the load, with the 128-channel format last.
    ASSERT_EQ(n, 18u);
    EXPECT_EQ(formats[17].chans, 128u);
    const GROUP_DEF* set = FindByType(GROUP_TYPE_OUTPUT_SET);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->fmtIn, formats[17].code);
    // The set has one element per channel of its format.
    EXPECT_EQ(set->numElems, 128u);
}

TEST_F(ProfileFile, CrLfAndALastLineWithoutLf_Load)
{
    // Every line ends in CR LF and the last line has no ending at all. The name must come back
    // without a CR, and the last line must still apply.
    ASSERT_EQ(
        LoadText("file_ver=1.2\r\nprofile_unit=100001,5,Unit A\r\nprof_unit_type=KALO\r\n"
                 "profile_type=mon_proc,1\r\nnum_groups=1\r\ngroup_desc=7,2,32,0,0,0,0,0\r\n"
                 "group_name=Main\r\ngroup_desc=8,32,0,0,32,0,0,1\r\ngroup_name=M\r\nelem_desc=7,2,0\r\n"
                 "mon_cntl_param=50462760,0,-12.000000"),
        VL_OK);
    const GROUP_DEF* set = FindByType(GROUP_TYPE_OUTPUT_SET);
    ASSERT_TRUE(set);
    EXPECT_EQ(*set->name, L"Main");
    EXPECT_FLOAT_EQ(Read(Index(kPidMonDimLevel, 0)), -12.0f);
    // Success queues the one connection step.
    EXPECT_EQ(m_vSteps.size(), 1u);
}

TEST_F(ProfileFile, NewerFileVersion_FailsButAppliesTheRestWithoutStatusStep)
{
    // A version newer than the reader knows makes the load return an argument error.
    EXPECT_EQ(LoadText("file_ver=2.0\ngroup_desc=7,2,32,0,0,0,0,0\ngroup_name=Main\n"
                       "group_desc=8,32,0,0,32,0,0,1\ngroup_name=M\nelem_desc=7,2,0\n"
                       "mon_cntl_param=50462760,0,-12.000000\n"),
              VL_E_INVALIDARG);
    // Even so, the groups and the parameter are applied, and no connection step is queued.
    EXPECT_TRUE(FindByType(GROUP_TYPE_OUTPUT_SET));
    EXPECT_FLOAT_EQ(Read(Index(kPidMonDimLevel, 0)), -12.0f);
    EXPECT_TRUE(m_vSteps.empty());
}

TEST_F(ProfileFile, OpenFailure_KeepsTheProfile)
{
    Groups().AddGroup(L"kept", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    // A missing file fails and leaves the group already in the profile in place.
    EXPECT_EQ(Load(*m_pProf, (m_Dir / "none.vlprof").string()), VL_E_FAIL);
    EXPECT_TRUE(FindByType(GROUP_TYPE_OUTPUT_SET));
}

TEST_F(ProfileFile, Version06_TalkbackInputTakesItsLevelFromElemPar)
{
    // A 0.6 file whose talkback element carries a level of -6.5 in elem_par.
    ASSERT_EQ(LoadText("file_ver=0.6\ngroup_desc=9,4,16,0,0,0,0,1\ngroup_name=TB\nelem_desc=3,1,5\n"
                       "elem_par=9,0,0,-6.500000,0,0,0,0.000000\n"),
              VL_OK);
    const GROUP_DEF* tb = FindByType(GROUP_TYPE_TALKBACK);
    ASSERT_TRUE(tb && tb->numElems == 1);
    // The talkback group's input format becomes FORMAT_MULTI.
    EXPECT_EQ(tb->fmtIn, FORMAT_MULTI);
    // The level moves to monitor 0's talkback level and talkback stays inactive. The element
    // itself is left active, at level 0.
    EXPECT_FLOAT_EQ(Read(Index(kPidMonTBackLevel, 0)), -6.5f);
    EXPECT_FLOAT_EQ(Read(Index(kPidMonTBackActive, 0)), 0.0f);
    EXPECT_FLOAT_EQ(Read(ElemIndex(tb->grID, 0, ELEM_PAR_ACTIVE)), 1.0f);
    EXPECT_FLOAT_EQ(Read(ElemIndex(tb->grID, 0, ELEM_PAR_LEVEL)), 0.0f);
}

TEST_F(ProfileFile, Version10_ControlRoomAndOnlyGroupReferencesTranslated)
{
    // Group IDs are renumbered on load. The set's elements keep 5 and 6, even though 5 is the
    // set's own ID in the file, because they are unit channels. Only the monitor's group reference
    // follows the set to its new ID.
    ASSERT_EQ(LoadText("file_ver=1.0\ngroup_desc=5,2,32,0,0,0,0,2\ngroup_name=S\nelem_desc=5,1,0\n"
                       "elem_desc=6,1,0\ngroup_desc=6,32,0,0,32,0,0,1\ngroup_name=Mon\nelem_desc=5,2,0\n"),
              VL_OK);
    const GROUP_DEF* set = FindByType(GROUP_TYPE_OUTPUT_SET);
    const GROUP_DEF* mon = FindByType(GROUP_TYPE_MONITOR);
    ASSERT_TRUE(set && mon);
    EXPECT_NE(set->grID, 5u);
    EXPECT_EQ(set->elems[0].ref, 5u);  // a unit channel, not a group
    EXPECT_EQ(set->elems[1].ref, 6u);
    // The monitor takes the name Control Room instead of the file's Mon, and both mode parameters
    // of monitor 0 read 1.
    EXPECT_EQ(*mon->name, L"Control Room");
    ASSERT_EQ(mon->numElems, 1u);
    EXPECT_EQ(mon->elems[0].ref, set->grID);
    EXPECT_FLOAT_EQ(Read(Index(kPidMonMonitorMode, 0)), 1.0f);
    EXPECT_FLOAT_EQ(Read(Index(kPidMonEuConMode, 0)), 1.0f);
}

TEST_F(ProfileFile, OldMonitorGroup_BecomesSourcesMonitorFoldDownsAndMeters)
{
    // One old group of type 48, holding the input and the output set, is expected to become four
    // groups.
    ASSERT_EQ(LoadText("file_ver=1.0\ngroup_desc=4,1,32,0,0,0,0,0\ngroup_name=In\n"
                       "group_desc=5,2,32,0,0,0,0,0\ngroup_name=Out\n"
                       "group_desc=8,48,0,0,48,1,0,2\ngroup_name=Old\nelem_desc=4,2,0\nelem_desc=5,2,0\n"),
              VL_OK);
    const GROUP_DEF* in = FindByType(GROUP_TYPE_INPUT_SET);
    const GROUP_DEF* out = FindByType(GROUP_TYPE_OUTPUT_SET);
    const GROUP_DEF* src = FindByType(GROUP_TYPE_SOURCES);
    const GROUP_DEF* mon = FindByType(GROUP_TYPE_MONITOR);
    const GROUP_DEF* fds = FindByType(GROUP_TYPE_FOLDDOWNS);
    const GROUP_DEF* met = FindByType(GROUP_TYPE_METERS);
    ASSERT_TRUE(in && out && src && mon && fds && met);
    // The sources group keeps the old name and holds the input set. The monitor keeps the name
    // too, with number 1, and holds the output set.
    EXPECT_EQ(*src->name, L"Old");
    ASSERT_EQ(src->numElems, 1u);
    EXPECT_EQ(src->elems[0].ref, in->grID);
    EXPECT_EQ(*mon->name, L"Old");
    EXPECT_EQ(mon->num, 1u);
    ASSERT_EQ(mon->numElems, 1u);
    EXPECT_EQ(mon->elems[0].ref, out->grID);
    // The fold-downs and meters groups get fixed names, and the mode parameter of channel 1 reads
    // 2.
    EXPECT_EQ(*fds->name, L"Fold down");
    EXPECT_EQ(*met->name, L"Meters");
    EXPECT_EQ(met->num, 1u);
    EXPECT_FLOAT_EQ(Read(Index(kPidMonEuConMode, 1)), 2.0f);
}

TEST_F(ProfileFile, Version12_ForwardReferenceToAMonitorResolves)
{
    // The fold-downs group, 30, refers to 31 and 32 before either of them is defined.
    ASSERT_EQ(LoadText("file_ver=1.2\ngroup_desc=5,2,32,0,0,0,0,0\ngroup_name=Out\n"
                       "group_desc=30,64,0,0,16,0,0,2\ngroup_name=Fd\nelem_desc=31,2,0\nelem_desc=32,2,0\n"
                       "group_desc=31,32,0,0,32,0,0,1\ngroup_name=Mon\nelem_desc=5,2,0\n"
                       "group_desc=32,40,0,0,40,0,0,0\ngroup_name=Met\n"),
              VL_OK);
    const GROUP_DEF* out = FindByType(GROUP_TYPE_OUTPUT_SET);
    const GROUP_DEF* fd = FindByType(GROUP_TYPE_FOLDDOWNS);
    const GROUP_DEF* mon = FindByType(GROUP_TYPE_MONITOR);
    ASSERT_TRUE(out && fd && mon && fd->numElems == 2);
    EXPECT_EQ(mon->elems[0].ref, out->grID);
    // 31 is a monitor defined later in the file, and it is resolved to its new ID.
    EXPECT_EQ(fd->elems[0].ref, mon->grID);
    EXPECT_EQ(fd->elems[1].ref, 32u);  // not a monitor: keeps the file's ID
}

TEST_F(ProfileFile, BadAndSkippedLines)
{
    struct CASE {
        const char* text;
        tVlResult result;
    };
    // Each text follows a program_name line. The passing texts show that blank lines, lines
    // without a key, unknown keys and the mon_cntl_string and lyrast_layer lines here are passed
    // over. The rest fail the load: an old or malformed version, short descriptor lines, and lines
    // that have no group or format before them.
    const CASE cases[] = {
        // A parameter of a group the file has not defined is skipped, not failed.
        {"file_ver=1.2\nmon_cntl_param=50466816,6488064,1.000000\n", VL_OK},
        {"file_ver=1.2\n\n=x\nunknown_key=1\nmon_cntl_string=1,2,x\nlyrast_layer=1\n", VL_OK},
        {"file_ver=0.5\n", VL_E_INVALIDARG},
        {"file_ver=1\n", VL_E_INVALIDARG},
        {"group_desc=1,2,3\n", VL_E_INVALIDARG},
        {"group_name=orphan\n", VL_E_INVALIDARG},
        {"format_role=256\n", VL_E_INVALIDARG},
        {"group_format=65537,1\n", VL_E_INVALIDARG},
        {"mon_cntl_param=50462736,0\n", VL_E_INVALIDARG},
        {"profile_unit=\n", VL_E_INVALIDARG},
        // Element counts beyond any real group fail without allocating them.
        {"group_desc=5,3,32,16,0,0,1,257\n", VL_E_INVALIDARG},
        {"group_desc=5,2,32,0,0,0,0,2049\n", VL_E_INVALIDARG},
        {"group_desc=5,2,32,0,0,0,0,4000000000\n", VL_E_INVALIDARG},
        {"group_desc=5,2,32,0,0,0,0,1\ngroup_name=x\nelem_desc=1,1,0\nelem_desc=2,1,0\n", VL_E_INVALIDARG},
    };
    for (const CASE& c : cases) {
        m_vSteps.clear();
        EXPECT_EQ(LoadText(std::string("program_name=Velmar\n") + c.text), c.result) << c.text;
        // A successful load queues one step; a failed load queues none.
        EXPECT_EQ(m_vSteps.size(), c.result == VL_OK ? 1u : 0u) << c.text;
    }
}

TEST_F(ProfileFile, RefusedGroup_FailsAndLeavesNothingToReferTo)
{
    // Monitor number 16 does not exist: the group is refused.
    EXPECT_EQ(LoadText("file_ver=1.2\ngroup_desc=5,2,32,0,0,16,0,0\ngroup_name=Bad\n"
                       "group_desc=6,32,0,0,32,0,0,1\ngroup_name=Mon\nelem_desc=5,2,0\n"),
              VL_E_INVALIDARG);
    // The refused group is not added at all.
    EXPECT_FALSE(FindByType(GROUP_TYPE_OUTPUT_SET));
    const GROUP_DEF* mon = FindByType(GROUP_TYPE_MONITOR);
    ASSERT_TRUE(mon);
    // With nothing to refer to, the monitor's element keeps the file's 5.
    EXPECT_EQ(mon->elems[0].ref, 5u);
}

// A matrix from Stereo to 5.1, as the editor let a user build it, comes back whole: formats,
// cells and coefficients, and it is written back as it was read.
TEST_F(ProfileFile, FoldDownWithMoreOutputsThanInputs_LoadsAndSavesWhole)
{
    struct CELL {
        uint32_t k;
        float active, level;
    };
    // One active cell at 0, two with cuts and one inactive cell with its own level, so an inactive
    // cell must keep its level too.
    const CELL cells[] = {{0, 1.0f, 0.0f}, {2, 1.0f, -6.5f}, {7, 1.0f, -3.0f}, {11, 0.0f, -12.0f}};
    // Group 9 goes from Stereo to format 80, the 5.1 that the checks below name. It has 6 outputs
    // and declares 12 cells, 2 inputs by 6 outputs, each given by an elem_desc line.
    std::string text = "file_ver=1.2\ngroup_desc=9,3,32,80,0,0,6,12\ngroup_name=St>5.1\n";
    for (int k = 0; k < 12; ++k)
        text += "elem_desc=0,3,0\n";
    char line[96];
    for (const CELL& c : cells) {
        // The channel field carries the group in its top 16 bits and the cell below them. Cell 7
        // of group 9 is 9·65536 + 7 = 589831.
        std::snprintf(line, sizeof line, "mon_cntl_param=%u,%u,%f\nmon_cntl_param=%u,%u,%f\n",
                      kPidMonElementActive, (9u << 16) | c.k, static_cast<double>(c.active),
                      kPidMonElementLevel, (9u << 16) | c.k, static_cast<double>(c.level));
        text += line;
    }
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY, {Board(0, BOARD_MAIN_KALO)});
    Bind(L"100001");
    // The main unit is bound before the load, so the step can finish at once.
    ASSERT_EQ(LoadText("profile_unit=100001,5,Room\n" + text), VL_OK);
    ASSERT_EQ(m_vSteps.size(), 1u);
    EXPECT_FALSE(m_vSteps[0](false).has_value());
    const GROUP_DEF* g = FindByType(GROUP_TYPE_FOLDDOWN);
    ASSERT_TRUE(g);
    EXPECT_EQ(*g->name, L"St>5.1");
    EXPECT_EQ(g->fmtIn, FORMAT_STEREO);
    EXPECT_EQ(g->fmtOut, 80u);  // 5.1
    EXPECT_EQ(g->chans, 6u);
    ASSERT_EQ(g->numElems, 12u);
    for (const CELL& c : cells) {
        SCOPED_TRACE(c.k);
        // Active values of 0 and 1 are compared exactly, while levels use FLOAT_EQ.
        EXPECT_EQ(Read(ElemIndex(g->grID, c.k, ELEM_PAR_ACTIVE)), c.active);
        EXPECT_FLOAT_EQ(Read(ElemIndex(g->grID, c.k, ELEM_PAR_LEVEL)), c.level);
    }

    const std::string saved = Text(m_pProf->SaveProfileToBytes());
    // The saved descriptor keeps every field but carries the group's new ID.
    EXPECT_TRUE(HasLine(saved, "group_desc=" + std::to_string(g->grID) + ",3,32,80,0,0,6,12")) << saved;
    // This is cell 2's level line, rebuilt with the new group ID in the top 16 bits.
    std::snprintf(line, sizeof line, "mon_cntl_param=%u,%u,-6.500000", kPidMonElementLevel,
                  (g->grID << 16) | 2u);
    EXPECT_TRUE(HasLine(saved, line)) << saved;
    CProfileManager again(
        &m_Invent, &m_Invent, [] {}, [](bool) {});
    m_vSteps.clear();
    ASSERT_EQ(Load(again, Write("again.vlprof", saved)), VL_OK) << saved;
    ASSERT_EQ(m_vSteps.size(), 1u);
    EXPECT_FALSE(m_vSteps[0](false).has_value());  // the main unit is bound again
    // A save after reloading into a fresh manager equals the first save.
    EXPECT_EQ(Text(again.SaveProfileToBytes()), saved);
}

// A fold-down the model cannot hold (128 inputs by 3 outputs: 384 cells) fails the line that
// declares it, which the report names with the reason, and is no group at all, never an empty
// one; the import does not list it either.
TEST_F(ProfileFile, RefusedFoldDown_FailsItsLineAndAddsNoGroup)
{
    // A format of 128 channels, then a fold-down from it to 3 outputs, then a small fold-down that
    // stays.
    std::string text = "file_ver=1.2\ngroup_format=65537,128,Wide\n";
    for (int c = 0; c < 128; ++c)
        text += "format_role=256\n";
    text +=
        "group_desc=5,3,65537,48,0,0,3,0\ngroup_name=Too big\n"
        "group_desc=6,3,32,16,0,0,1,0\ngroup_name=Kept\n";
    const std::string path = Write("in.vlprof", text);
    const std::wstring expected =
        L"Line 131 of \"in.vlprof\" (group_desc) could not be applied: a fold-down of 128 by 3 channels "
        L"has 384 cells, more than the 256 a fold-down can have; the rest of the file was loaded.";
    SProfileLoadReport report;
    ASSERT_EQ(m_pProf->LoadProfile(
                  path.c_str(), [](tProfileStatusFn) {}, false, &report),
              VL_E_INVALIDARG);
    // Only the small fold-down exists.
    const GROUP_DEF* g = FindByType(GROUP_TYPE_FOLDDOWN);
    ASSERT_TRUE(g);
    EXPECT_EQ(*g->name, L"Kept");
    EXPECT_FALSE(FindByType(GROUP_TYPE_FOLDDOWN, 1));
    // The refused line is both the only failed line and the first failed line.
    EXPECT_EQ(report.failedLines, 1u);
    EXPECT_EQ(report.firstFailedLine, 131u);
    EXPECT_EQ(ProfileLoadProblem(report, L"in.vlprof"), expected);

    SProfileLoadReport imported;
    EXPECT_EQ(m_pProf->LoadImportProfile(path.c_str(), &imported), VL_E_INVALIDARG);
    const SProfileImport& copy = m_pProf->GetImportCopy();
    // The import copy lists only the kept group as well.
    ASSERT_EQ(copy.groups.size(), 1u);
    EXPECT_EQ(copy.groups[0].name, L"Kept");
    EXPECT_EQ(ProfileLoadProblem(imported, L"in.vlprof"), expected);
}

// A group declaring more elements than a profile holds is named with the reason, when loaded
// and when imported.
TEST_F(ProfileFile, GroupDeclaringTooManyElements_NamesTheLineAndWhy)
{
    // Each count is quoted as written, not as the reader parses it. 4294967553 is 2^32 + 257,
    // which 32-bit arithmetic would reduce to 257.
    const struct {
        const char* line;
        const wchar_t* why;
    } cases[] = {
        {"group_desc=5,3,32,16,0,0,1,257",
         L"a fold-down of 257 cells, more than the 256 a fold-down can have"},
        {"group_desc=5,2,32,0,0,0,0,2049", L"a group of 2049 elements, more than the 2048 a group can have"},
        // Quoted as written, not as the count the reader takes it for.
        {"group_desc=5,2,32,0,0,0,0,99999999999",
         L"a group of 99999999999 elements, more than the 2048 a group can have"},
        {"group_desc=5,2,32,0,0,0,0,-3", L"a group of -3 elements, more than the 2048 a group can have"},
        {"group_desc=5,3,32,16,0,0,1,4294967553",
         L"a fold-down of 4294967553 cells, more than the 256 a fold-down can have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string path = Write("in.vlprof", std::string("program_name=Velmar\n") + c.line + "\n");
        const std::wstring expected =
            std::wstring(L"Line 2 of \"in.vlprof\" (group_desc) could not be applied: ") + c.why +
            L"; the rest of the file was loaded.";
        SProfileLoadReport loaded, imported;
        EXPECT_EQ(m_pProf->LoadProfile(
                      path.c_str(), [](tProfileStatusFn) {}, false, &loaded),
                  VL_E_INVALIDARG);
        EXPECT_EQ(ProfileLoadProblem(loaded, L"in.vlprof"), expected);
        EXPECT_EQ(m_pProf->LoadImportProfile(path.c_str(), &imported), VL_E_INVALIDARG);
        EXPECT_EQ(ProfileLoadProblem(imported, L"in.vlprof"), expected);
    }
}

// A profile without a main unit is saved with an empty key and type, and opens as it was
// saved: no line fails and the connection step has no unit to wait for; a format renamed to
// nothing comes back too. A main unit the inventory no longer lists is saved without its type,
// and that opens as well.
TEST_F(ProfileFile, WithoutMainUnit_OpensAsItWasSaved)
{
    const uint32_t roles[2] = {ROLE_LEFT, ROLE_CENTER};
    ASSERT_NE(Groups().AddFormat(2, L"Wide", roles), VL_INVALID_ID);
    // A format with an empty name must come back as saved.
    ASSERT_NE(Groups().AddFormat(2, L"", roles), VL_INVALID_ID);
    const uint32_t set = Groups().AddGroup(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    ASSERT_NE(set, VL_INVALID_ID);
    SetMon(kPidMonSpeakerLevel, 0, -10.0f);
    // No main unit has been bound in this test.
    ASSERT_TRUE(Groups().GetMainUnit().empty());
    const std::string path = (m_Dir / "nomain.vlprof").string();
    ASSERT_TRUE(m_pProf->SaveProfile(path.c_str()));
    const std::string saved = ReadFile(path);

    CProfileManager prof(
        &m_Invent, &m_Invent, [] {}, [](bool) {});
    SProfileLoadReport report;
    ASSERT_EQ(
        prof.LoadProfile(
            path.c_str(), [this](tProfileStatusFn fn) { m_vSteps.push_back(std::move(fn)); }, false, &report),
        VL_OK)
        << ProfileLoadProblem(report, L"nomain.vlprof");
    ASSERT_EQ(m_vSteps.size(), 1u);
    // With no unit to wait for, the first poll gives no text.
    EXPECT_FALSE(m_vSteps[0](false).has_value());
    EXPECT_TRUE(prof.GetGroups()->GetMainUnit().empty());
    // Saving again gives exactly the file that was loaded.
    EXPECT_EQ(Text(prof.SaveProfileToBytes()), saved);

    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    Bind(L"100001");
    // The main unit is bound and then removed from the inventory, so the file is saved with its
    // key but without a type.
    m_Invent.ClearDevices();
    ASSERT_TRUE(m_pProf->SaveProfile(path.c_str()));
    report = SProfileLoadReport{};
    // That file still loads without a failed line.
    EXPECT_EQ(prof.LoadProfile(
                  path.c_str(), [](tProfileStatusFn) {}, false, &report),
              VL_OK)
        << ProfileLoadProblem(report, L"nomain.vlprof");
}

// An older file's crossover above the usable range (200 Hz) is limited to its edge; the default
// (80 Hz) never takes its place.
TEST_F(ProfileFile, CrossoverAboveTheUsableRange_IsLimitedToItsEdge)
{
    // One set, group 7, with two elements.
    std::string text =
        "file_ver=1.2\ngroup_desc=7,2,32,0,0,0,0,2\ngroup_name=Main\n"
        "elem_desc=1,1,0\nelem_desc=2,1,0\n";
    struct CASE {
        uint32_t elem, band;
        float value, expected;
    };
    // Three values above 200 Hz must become 200, and 150 must stay.
    const CASE cases[] = {
        {0, 0, 300.0f, 200.0f}, {1, 0, 5000.0f, 200.0f}, {0, 1, 150.0f, 150.0f}, {1, 1, 20000.0f, 200.0f}};
    char line[128];
    for (const CASE& c : cases) {
        // The group sits in the top 16 bits, the band from bit 10 and the element below. Band 1 of
        // element 1 in group 7 is 458752 + 1024 + 1 = 459777.
        const uint32_t ch = (7u << 16) | (c.band << 10) | c.elem;
        // Each band is switched active before its frequency is given.
        std::snprintf(line, sizeof line, "mon_cntl_param=%u,%u,1.000000\nmon_cntl_param=%u,%u,%f\n",
                      kPidMonEqActive, ch, kPidMonEqFrequency, ch, static_cast<double>(c.value));
        text += line;
    }
    ASSERT_EQ(LoadText(text), VL_OK);
    const GROUP_DEF* g = FindByType(GROUP_TYPE_OUTPUT_SET);
    ASSERT_TRUE(g);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.value);
        // Values are read back under the set's new ID. 200 and 150 are exact in float, so
        // EXPECT_EQ is used.
        EXPECT_EQ(Read(Index(kPidMonEqFrequency, (g->grID << 16) | (c.band << 10) | c.elem)), c.expected);
    }
}

TEST_F(ProfileFile, EveryLoadStartsAtVersionZero)
{
    // A 1.2 version is read first.
    ASSERT_EQ(LoadText("file_ver=1.2\n"), VL_OK);
    // Without a version line the file is an old one, whatever was read before.
    ASSERT_EQ(LoadText("program_name=Velmar\ngroup_desc=6,32,0,0,32,0,0,0\ngroup_name=M\n"), VL_OK);
    // The monitor still gets the old-file name Control Room.
    const GROUP_DEF* mon = FindByType(GROUP_TYPE_MONITOR);
    ASSERT_TRUE(mon);
    EXPECT_EQ(*mon->name, L"Control Room");
}

// ---- The connection step ----

class ProfileLoadStatus : public ProfileFile {
protected:
    // Polls the first queued step. at() makes a test with no step fail by exception instead of
    // reading past the vector.
    std::optional<std::wstring> Poll(bool bCancel = false) { return m_vSteps.at(0)(bCancel); }

    // Time that these tests move forward by hand with Advance.
    CManualMainLoop m_Loop;
};

TEST_F(ProfileLoadStatus, WaitsForTheMainUnitThenThePultThenBindsAll)
{
    int nDiscoveries = 0;
    // Replaces the manager so that discovery requests are counted and each edited flag is
    // recorded.
    m_pProf = std::make_unique<CProfileManager>(
        &m_Invent, &m_Invent, [&] { ++nDiscoveries; }, [this](bool b) { m_vEdited.push_back(b); });
    // Pult place 1 names no unit and is not waited for. Monitor 0 is on in the file.
    ASSERT_EQ(LoadText("file_ver=1.2\nprofile_unit=100001,42,name\nprof_unit_type=KALO\n"
                       "pult_unit=0,200002,7,p\npult_unit=1,<unattached>,0,\nprofile_type=mon_proc,1\n"),
              VL_OK);
    ASSERT_EQ(m_vSteps.size(), 1u);
    // The first poll names only the main device, with the name and type number from the file.
    EXPECT_EQ(Poll(), L"Loading profile... Connecting to devices: \n  Main device: 100001 (\"name\", 42)\n");
    m_Loop.Advance(9.0);
    Poll();
    // After 9 seconds of waiting no discovery has been asked for; after 10.5 seconds one has.
    EXPECT_EQ(nDiscoveries, 0);
    m_Loop.Advance(1.5);
    Poll();
    EXPECT_EQ(nDiscoveries, 1);

    AddUnit(L"100001", L"KALO", 42, VL_STATUS_READY);
    // Once the main unit appears it is bound and the monitor enabled, and the step then waits for
    // the Pult.
    EXPECT_EQ(Poll(), L"Loading profile... Connecting to devices: \n  PULT: 200002\n");
    EXPECT_EQ(Groups().GetMainUnit(), L"100001");
    EXPECT_TRUE(m_pProf->IsMonitorEnabled(0));

    AddUnit(L"200002", L"KALO", 7, VL_STATUS_READY);
    m_vEdited.clear();
    // The Pult's arrival ends the step. The client at place 0 is active and the last edited flag
    // is false.
    EXPECT_FALSE(Poll().has_value());
    EXPECT_TRUE(m_pProf->GetPultManager()->IsClientActive(0));
    ASSERT_FALSE(m_vEdited.empty());
    EXPECT_FALSE(m_vEdited.back());
}

// The file says the monitor is off and one remote is still missing: while the step waits, the
// connected remote is neither taken over nor told again and again to let go.
TEST_F(ProfileLoadStatus, MonitorOffInTheFile_ConnectedRemoteLeftAloneWhileWaiting)
{
    AddUnit(L"100001", L"KALO", 42, VL_STATUS_READY);
    // A connected PEN unit stands as the Pult at place 0, with a master parameter whose writes are
    // recorded.
    m_vUnits.push_back(MakeUnit(L"200002", L"PEN", 7));
    CFakeVlParams& pen = *m_vUnits.back();
    pen.AddUnitRow(kPidMaster, 0, 0.0f);
    m_Invent.AddConnectedUnit(L"200002", L"PEN", 7, VL_STATUS_READY, &pen);
    ASSERT_EQ(LoadText("file_ver=1.2\nprofile_unit=100001,42,name\nprof_unit_type=KALO\n"
                       "pult_unit=0,200002,7,p\npult_unit=1,200003,8,q\nprofile_type=mon_proc,0\n"),
              VL_OK);
    ASSERT_EQ(m_vSteps.size(), 1u);
    // Collects the values written to the PEN unit's master parameter, in order.
    auto masterWrites = [&] {
        std::vector<float> v;
        for (const auto& c : pen.m_vSetCalls)
            if (c.index == pen.IndexOf(kPidMaster))
                v.push_back(c.value);
        return v;
    };
    // For four seconds the step waits for the missing 200003.
    for (int i = 0; i < 4; ++i) {
        m_Loop.Advance(1.0);
        EXPECT_EQ(Poll(), L"Loading profile... Connecting to devices: \n  PULT: 200003\n");
    }
    EXPECT_EQ(Groups().GetMainUnit(), L"100001");
    EXPECT_FALSE(m_pProf->IsMonitorEnabled(0));
    EXPECT_FALSE(m_pProf->GetPultManager()->IsClientActive(0));
    const std::vector<float> v = masterWrites();
    // There is at most one master write, and none of them writes 1.
    EXPECT_LE(v.size(), 1u);
    EXPECT_EQ(std::count(v.begin(), v.end(), 1.0f), 0);

    // Switched on, the remote serves it.
    m_pProf->EnableMonitor(0, true, false);
    // Enabling the monitor makes the Pult serve it, and 1 is written to master.
    EXPECT_TRUE(m_pProf->GetPultManager()->IsClientActive(0));
    EXPECT_EQ(masterWrites().back(), 1.0f);
}

TEST_F(ProfileLoadStatus, KnownUnitNotConnected_IsConnectedAndCancelClearsTheMark)
{
    std::vector<std::wstring> connected;
    // Records every unit the manager asks to connect.
    m_pProf->SetConnectUnit([&](SDevInfo* p) { connected.push_back(p->serial); });
    // The unit is known to the inventory but not connected.
    m_Invent.AddDevice(L"100001", L"KALO", 3, L"u");
    ASSERT_EQ(LoadText("file_ver=1.2\nprofile_unit=100001,3,u\n"), VL_OK);
    EXPECT_TRUE(Poll().has_value());
    // The first poll still waits, and it has asked once to connect 100001.
    EXPECT_EQ(connected, std::vector<std::wstring>{L"100001"});
    m_vEdited.clear();
    // Cancelling ends the step with no text, reports the profile as not edited and leaves no main
    // unit bound.
    EXPECT_FALSE(Poll(true).has_value());
    EXPECT_EQ(m_vEdited, std::vector<bool>{false});
    EXPECT_TRUE(Groups().GetMainUnit().empty());
    // A later load ends the step of the one before.
    const tProfileStatusFn old = m_vSteps[0];
    ASSERT_EQ(LoadText("file_ver=1.2\nprofile_unit=100001,3,u\n"), VL_OK);
    // The earlier step, polled after the new load, gives no text.
    EXPECT_FALSE(old(false).has_value());
}

// ---- Import copy ----

// Each import reads its own version, whatever the file loaded or imported before it said.
TEST_F(ProfileFile, Import_StartsAtVersionZeroAfterAnyLoad)
{
    const std::string set = "group_desc=7,2,32,0,0,0,0,0\ngroup_name=S\n";
    // The version from the earlier load must not carry over. A 1.0 import after a 1.2 load fails
    // as a 1.0 file, a 1.2 import after a 1.0 load succeeds, and an import without a version line
    // succeeds.
    const struct {
        const char* loaded;
        std::string imported;
        tVlResult expected;
    } cases[] = {
        {"file_ver=1.2\n", "file_ver=1.0\n" + set, VL_E_INVALIDARG},
        {"file_ver=1.0\n", "file_ver=1.2\n" + set, VL_OK},
        {"file_ver=1.0\n", "program_name=Velmar\n" + set, VL_OK},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(LoadText(c.loaded), VL_OK) << c.loaded;
        EXPECT_EQ(m_pProf->LoadImportProfile(Write("imp.vlprof", c.imported).c_str()), c.expected)
            << c.imported;
        const SProfileImport& imp = m_pProf->GetImportCopy();
        // Even the failing import lists the set.
        ASSERT_EQ(imp.groups.size(), 1u) << c.imported;
        EXPECT_EQ(imp.groups[0].name, L"S");
    }
}

TEST_F(ProfileFile, Import_OwnFileListsFormatsSetsFoldDownsAndElementParameters)
{
    BuildSmallProfile();
    const std::string text = Text(m_pProf->SaveProfileToBytes());
    const std::string path = Write("imp.vlprof", text);
    std::string old = text;
    // The same text as a 1.0 file. Its import returns an argument error but lists the same
    // content.
    old.replace(old.find("file_ver=1.2"), 12, "file_ver=1.0");
    const std::string pathOld = Write("old.vlprof", old);

    for (const auto& [p, expected] : {std::pair{path, VL_OK}, std::pair{pathOld, VL_E_INVALIDARG}}) {
        EXPECT_EQ(m_pProf->LoadImportProfile(p.c_str()), expected);
        const SProfileImport& imp = m_pProf->GetImportCopy();
        ASSERT_EQ(imp.formats.size(), 1u);
        EXPECT_EQ(imp.formats[0].name, L"Wide");
        EXPECT_EQ(imp.formats[0].roles, (std::vector<uint32_t>{ROLE_LEFT, ROLE_CENTER}));
        ASSERT_EQ(imp.groups.size(), 2u);  // no talkback input, no containers
        EXPECT_EQ(imp.groups[0].type, GROUP_TYPE_OUTPUT_SET);
        EXPECT_EQ(imp.groups[0].grID, m_nSet);
        EXPECT_EQ(imp.groups[0].elems.size(), 2u);
        EXPECT_EQ(imp.groups[1].type, GROUP_TYPE_FOLDDOWN);
        ASSERT_FALSE(imp.params.empty());
        for (const SProfileParam& par : imp.params)
            EXPECT_GE(par.id, kPidMonElementActive);
    }
    // The current profile is untouched.
    EXPECT_TRUE(Groups().GetGroup(m_nMon, nullptr));
    // A file that cannot be opened keeps the copy.
    EXPECT_EQ(m_pProf->LoadImportProfile((m_Dir / "none.vlprof").c_str()), VL_E_FAIL);
    EXPECT_EQ(m_pProf->GetImportCopy().groups.size(), 2u);
    // An empty file is no profile: the copy stays. A profile without groups empties it.
    EXPECT_EQ(m_pProf->LoadImportProfile(Write("empty.vlprof", "").c_str()), VL_E_FAIL);
    EXPECT_EQ(m_pProf->GetImportCopy().groups.size(), 2u);
    EXPECT_EQ(m_pProf->LoadImportProfile(Write("bare.vlprof", "program_name=Velmar\n").c_str()), VL_OK);
    EXPECT_TRUE(m_pProf->GetImportCopy().groups.empty());
    // A null path is an argument error.
    EXPECT_EQ(m_pProf->LoadImportProfile(nullptr), VL_E_INVALIDARG);
}

}  // namespace
