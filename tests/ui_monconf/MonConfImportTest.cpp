// Import from another profile file: the file is written by a second profile through the real
// save path, then listed and imported through the dialog's buttons and tick boxes.
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/ui/monconf/import/ImpProf.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/BytesRead.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// Role codes of the custom formats. kDuoHere and kDuoThere differ only in their second role, so
// the two profiles' "Duo" formats are not identical, while both profiles build "Quad" from
// kQuadRoles.
const uint32_t kQuadRoles[] = {0x100, 0x200, 0x700, 0x701};
const uint32_t kDuoHere[] = {0x100, 0x200};
const uint32_t kDuoThere[] = {0x100, 0x300};
// kPair serves both "Pair" and "Ghost", so each of those source formats has two roles; this is why
// WriteSource drops two format_role lines after Ghost's group_format line.
const uint32_t kPair[] = {0x800, 0x900};

class MonConfImport : public MonConf {
protected:
    void SetUp() override
    {
        // The target profile gets its own Quad and Duo formats before the source file is written
        // and the editor opened, so the import has formats to match against.
        AddUnit(L"800001", L"KALO", 1);
        Bind(L"800001");
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
        // Kept so the tests can check that the imported Quad Set reuses this code rather than
        // getting a new format.
        m_nQuadHere = Groups().AddFormat(4, L"Quad", kQuadRoles);
        m_nDuoHere = Groups().AddFormat(2, L"Duo", kDuoHere);
        WriteSource();
        Open();
    }

    // The other installation's profile: sets on custom formats (one identical to ours, one
    // differing in a role, one shared by two sets, one the file lacks), a fold-down and
    // parameters of a set's element and of an equaliser band.
    void WriteSource()
    {
        // A second profile manager on the same inventory, with no-op callbacks, writes the source
        // file through the real save path. It is released right after saving, before the file is
        // rewritten below.
        auto pSrc = std::make_unique<CProfileManager>(
            &m_Invent, &m_Invent, [] {}, [](bool) {});
        IVlGroups& g = *pSrc->GetGroups();
        std::wstring key = L"800001";
        ASSERT_EQ(g.SetMainUnit(key, false, 0), VL_OK);
        ASSERT_EQ(pSrc->EnableMonitor(0, true, false), VL_OK);
        const uint32_t quad = g.AddFormat(4, L"Quad", kQuadRoles);
        const uint32_t duo = g.AddFormat(2, L"Duo", kDuoThere);
        const uint32_t pair = g.AddFormat(2, L"Pair", kPair);
        const uint32_t ghost = g.AddFormat(2, L"Ghost", kPair);
        // Quad Set's source ID is kept because its parameters are written under it here and must
        // reappear under whatever ID the import gives it.
        m_nQuadSet = AddNamedChannelSet(g, L"Quad Set", GROUP_TYPE_OUTPUT_SET, quad, {17, 18, 19, 20});
        // An input set, which the dialog lists as "Source set".
        AddNamedChannelSet(g, L"Duo Set", GROUP_TYPE_INPUT_SET, duo, {1, 2});
        // Pair A and Pair B share one format, so the import must create that format only once.
        AddNamedChannelSet(g, L"Pair A", GROUP_TYPE_OUTPUT_SET, pair, {21, 22});
        AddNamedChannelSet(g, L"Pair B", GROUP_TYPE_INPUT_SET, pair, {3, 4});
        // Lost Set uses ghost, whose format lines are stripped from the file below.
        AddNamedChannelSet(g, L"Lost Set", GROUP_TYPE_OUTPUT_SET, ghost, {23, 24});
        // A non-ASCII name, ticked later through QString::fromUtf8, checks that names survive the
        // file.
        AddNamedChannelSet(g, L"Süd-Lautsprecher", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {25, 26});
        GROUP_DEF* pDown = g.NewFoldDown(L"Down", 80, FORMAT_STEREO);
        ASSERT_TRUE(pDown);
        ASSERT_NE(g.AddGroupDef(pDown), VL_INVALID_ID);
        DeleteGroupDef(pDown);
        // A monitor group in the file; the dialog shows no row for it.
        const uint32_t mon = g.AddGroup(L"Room", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, -1, false);
        (void)mon;

        IVlParams* pMon = pSrc->GetProfParams(0);
        // Looks up the parameter index for the ID and channel, then writes the value. A missing
        // parameter fails the assertion and prints both numbers in hex.
        auto set = [&](uint32_t id, uint32_t channel, float v) {
            uint32_t i = 0;
            ASSERT_EQ(pMon->GetParamIndex(id, channel, &i), PR_DONE) << std::hex << id << " " << channel;
            pMon->SetParam(i, v, nullptr, 0, false, false, 0, false, false);
        };
        set(kPidMonElementLevel, m_nQuadSet << 16 | 1, -6.5f);
        // The channel packs the set ID from bit 16, the crosspoint from bit 10 and the element
        // below. For example, set 3, band 1, element 2 gives 3<<16 | 1<<10 | 2 = 197634. The band
        // must exist before its gain can be looked up.
        m_nBand = g.AddXpoint(m_nQuadSet, 2, -1);
        ASSERT_NE(m_nBand, VL_INVALID_ID);
        set(kPidMonEqGain, m_nQuadSet << 16 | m_nBand << 10 | 2, 4.5f);

        m_Path = (m_ConfigDir.path() + QStringLiteral("/other.vlprof")).toStdString();
        ASSERT_TRUE(pSrc->SaveProfile(m_Path.c_str()));
        pSrc.reset();
        // The file loses the format of "Lost Set".
        std::ifstream in(m_Path);
        // Copies the file line by line, dropping ghost's group_format line and the next two
        // format_role lines. skip counts the role lines still to drop.
        std::stringstream kept;
        std::string line;
        int skip = 0;
        // The trailing comma stops the prefix from matching a longer code with the same leading
        // digits; for example, ghost 12 would otherwise also match 123.
        const std::string ghostLine = "group_format=" + std::to_string(ghost) + ",";
        while (std::getline(in, line)) {
            // rfind with position 0 is a starts-with test.
            if (line.rfind(ghostLine, 0) == 0) {
                skip = 2;
                continue;
            }
            if (skip > 0 && line.rfind("format_role=", 0) == 0) {
                --skip;
                continue;
            }
            kept << line << '\n';
        }
        in.close();
        // The input stream is closed first, then the file is truncated and rewritten with the kept
        // lines.
        std::ofstream(m_Path, std::ios::trunc) << kept.str();
    }

    // Clicks the editor's Import button. If an ImpProf came up, it presets the file panel's answer
    // and clicks Open so the file is listed. Returns null when no dialog appeared.
    ImpProf* OpenDialog(const QString& path)
    {
        m_pEditor->ImportButton->click();
        ProcessEvents();
        auto* pDialog = qobject_cast<ImpProf*>(m_pEditor->m_pImportViewCntl.data());
        if (pDialog) {
            m_Services.m_OpenFileName = path;
            pDialog->OpenButton->click();
            ProcessEvents();
        }
        return pDialog;
    }
    // Joins each row's texts from column 1 onward with '|', leaving out tick column 0. Every cell
    // in those columns must hold an item.
    static QStringList Rows(QTableWidget* pTable)
    {
        QStringList v;
        for (int r = 0; r < pTable->rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < pTable->columnCount(); ++c)
                cells << pTable->item(r, c)->text();
            v << cells.join(QLatin1Char('|'));
        }
        return v;
    }
    // Ticks column 0 of every row whose column-1 name matches. A name that is not listed ticks
    // nothing.
    static void Tick(QTableWidget* pTable, const QString& name)
    {
        for (int r = 0; r < pTable->rowCount(); ++r)
            if (pTable->item(r, 1)->text() == name)
                pTable->item(r, 0)->setCheckState(Qt::Checked);
    }
    // Returns every format of the target profile with this name, in GetFormats order, so
    // duplicates can be counted.
    std::vector<const CHAN_FRM*> FormatsNamed(const wchar_t* name)
    {
        uint32_t n = 0;
        const CHAN_FRM* p = Groups().GetFormats(&n);
        std::vector<const CHAN_FRM*> v;
        for (uint32_t i = 0; i < n; ++i)
            if (p[i].name == name)
                v.push_back(&p[i]);
        return v;
    }
    // Returns the first group with this name, skipping groups that have no name, or null when none
    // matches.
    GROUP_DEF* GroupNamed(const std::wstring& name)
    {
        uint32_t n = 0;
        GROUP_DEF** pp = Groups().GetGroupList(&n);
        for (uint32_t i = 0; i < n; ++i)
            if (pp[i]->name && *pp[i]->name == name)
                return pp[i];
        return nullptr;
    }
    // Reads a monitor parameter, returning -1000 when the ID and channel have none. A missing
    // parameter therefore fails the equality checks.
    float MonValue(uint32_t id, uint32_t channel)
    {
        IVlParams* p = m_pProf->GetProfParams(0);
        uint32_t i = 0;
        float v = -1000.0f;
        if (p->GetParamIndex(id, channel, &i) == PR_DONE)
            p->GetParam(i, &v, nullptr);
        return v;
    }

    // Handles pending events before the dialog is captured to the named image.
    void SaveShot(ImpProf* pDialog)
    {
        ProcessEvents();
        Shoot(pDialog, "monconf-import.png");
    }

    std::string m_Path;
    // m_nQuadSet and m_nBand are source-side numbers. The tests re-encode parameters with the
    // imported group's ID but the same band.
    uint32_t m_nQuadHere = 0, m_nDuoHere = 0, m_nQuadSet = 0, m_nBand = 0;
};

}  // namespace

TEST_F(MonConfImport, ListsSetsThenFoldDownsWithTheirFormats)
{
    ImpProf* pDialog = OpenDialog(QString::fromStdString(m_Path));
    ASSERT_TRUE(pDialog);
    // The file panel was asked once, with this caption.
    EXPECT_EQ(m_Services.m_vOpenCaptions, QStringList{"Select a Profile to import from"});
    // Source sets come first, then output sets, each in the order they were added, then
    // fold-downs. Lost Set shows '-' for its missing format. The fold-down's last column shows its
    // output format. The Room monitor is not listed.
    EXPECT_EQ(
        Rows(pDialog->GrpList),
        (QStringList{"Duo Set|Source set|Duo|-", "Pair B|Source set|Pair|-", "Quad Set|Output set|Quad|-",
                     "Pair A|Output set|Pair|-", "Lost Set|Output set|-|-",
                     "Süd-Lautsprecher|Output set|Stereo|-", "Down|Fold down|5.1|Stereo"}));
    // Ghost is absent because its lines were stripped from the file.
    EXPECT_EQ(Rows(pDialog->FrmtList), (QStringList{"Quad", "Duo", "Pair"}));
    SaveShot(pDialog);
}

TEST_F(MonConfImport, ImportReusesTranslatesAndMovesParameters)
{
    ImpProf* pDialog = OpenDialog(QString::fromStdString(m_Path));
    ASSERT_TRUE(pDialog);
    // Every set and the fold-down are ticked but no format is, so formats arrive only with their
    // sets.
    for (const char* name :
         {"Quad Set", "Duo Set", "Pair A", "Pair B", "Lost Set", "Süd-Lautsprecher", "Down"})
        Tick(pDialog->GrpList, QString::fromUtf8(name));
    pDialog->ImportButton->click();
    ProcessEvents();
    // After Import the dialog is gone or hidden.
    EXPECT_TRUE(!m_pEditor->m_pImportViewCntl || !m_pEditor->m_pImportViewCntl->isVisible());

    // The identical "Quad" is reused; "Duo" differs in a role and comes again under its name;
    // "Pair", shared by two sets, is created once.
    ASSERT_EQ(FormatsNamed(L"Quad").size(), 1u);
    ASSERT_EQ(FormatsNamed(L"Duo").size(), 2u);
    ASSERT_EQ(FormatsNamed(L"Pair").size(), 1u);
    EXPECT_TRUE(FormatsNamed(L"Ghost").empty());
    GROUP_DEF* pQuad = GroupNamed(L"Quad Set");
    GROUP_DEF* pDuo = GroupNamed(L"Duo Set");
    ASSERT_TRUE(pQuad && pDuo);
    EXPECT_EQ(pQuad->fmtIn, m_nQuadHere);
    EXPECT_NE(pDuo->fmtIn, m_nDuoHere);
    // The imported Duo is expected second, after the one SetUp added.
    EXPECT_EQ(pDuo->fmtIn, FormatsNamed(L"Duo")[1]->code);
    EXPECT_EQ(GroupNamed(L"Pair A")->fmtIn, FormatsNamed(L"Pair")[0]->code);
    EXPECT_EQ(GroupNamed(L"Pair B")->fmtIn, FormatsNamed(L"Pair")[0]->code);
    // A set whose format the file lacks is not imported under a foreign code.
    EXPECT_FALSE(GroupNamed(L"Lost Set"));
    ASSERT_TRUE(GroupNamed(L"Süd-Lautsprecher"));
    GROUP_DEF* pDown = GroupNamed(L"Down");
    ASSERT_TRUE(pDown);
    EXPECT_EQ(pDown->type, static_cast<uint32_t>(GROUP_TYPE_FOLDDOWN));
    EXPECT_EQ(pDown->fmtOut, static_cast<uint32_t>(FORMAT_STEREO));

    // Parameters land at the new ID, the equaliser band created before its values.
    EXPECT_EQ(MonValue(kPidMonElementLevel, pQuad->grID << 16 | 1), -6.5f);
    // m_nBand is used unchanged: the band is recreated at the same number under the new group ID.
    EXPECT_EQ(MonValue(kPidMonEqGain, pQuad->grID << 16 | m_nBand << 10 | 2), 4.5f);
    // The format outline learned of the new formats.
    int duoRows = 0;
    // Walks the format outline two levels, folders then formats, counting rows named Duo. Both the
    // old copy and the imported copy must appear.
    for (int i = 0; m_pEditor->m_pFrmtRoot && i < m_pEditor->m_pFrmtRoot->ChildCount(); ++i)
        for (int k = 0; k < m_pEditor->m_pFrmtRoot->GroupChild(i)->ChildCount(); ++k)
            duoRows += m_pEditor->m_pFrmtRoot->GroupChild(i)->GroupChild(k)->nsName == QStringLiteral("Duo");
    EXPECT_EQ(duoRows, 2);
}

TEST_F(MonConfImport, TickedFormatsAloneAndNothingTicked)
{
    uint32_t before = 0;
    Groups().GetGroupList(&before);
    ImpProf* pDialog = OpenDialog(QString::fromStdString(m_Path));
    ASSERT_TRUE(pDialog);
    // With nothing ticked, Import adds no group and no format; Pair, which only the file has,
    // stays absent.
    pDialog->ImportButton->click();
    ProcessEvents();
    uint32_t after = 0;
    Groups().GetGroupList(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(FormatsNamed(L"Pair").size(), 0u);

    // The dialog is opened anew for the second round.
    pDialog = OpenDialog(QString::fromStdString(m_Path));
    ASSERT_TRUE(pDialog);
    // Formats ticked alone follow the same rules as with their sets: Quad is reused, Duo is added
    // again and Pair is added once. No group is created.
    for (const char* name : {"Quad", "Duo", "Pair"})
        Tick(pDialog->FrmtList, QString::fromLatin1(name));
    pDialog->ImportButton->click();
    ProcessEvents();
    EXPECT_EQ(FormatsNamed(L"Quad").size(), 1u);
    EXPECT_EQ(FormatsNamed(L"Duo").size(), 2u);
    EXPECT_EQ(FormatsNamed(L"Pair").size(), 1u);
    Groups().GetGroupList(&after);
    EXPECT_EQ(after, before);
}

// The dialog is modal to the editor and one at a time; Return first opens the file, and only
// once a file is listed imports what is ticked.
TEST_F(MonConfImport, ModalToTheEditorAndReturnOpensTheFileFirst)
{
    m_pEditor->ImportButton->click();
    ProcessEvents();
    auto* pDialog = qobject_cast<ImpProf*>(m_pEditor->m_pImportViewCntl.data());
    ASSERT_TRUE(pDialog);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->parentWidget(), m_pEditor.get());
    EXPECT_EQ(pDialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), pDialog);
    // A second click on Import brings back the same dialog instead of making another.
    m_pEditor->ImportButton->click();
    ProcessEvents();
    EXPECT_EQ(m_pEditor->m_pImportViewCntl.data(), pDialog);
    EXPECT_EQ(m_pEditor->findChildren<ImpProf*>().size(), 1);

    EXPECT_TRUE(pDialog->OpenButton->isDefault());
    EXPECT_FALSE(pDialog->ImportButton->isDefault());
    m_Services.m_OpenFileName = QString::fromStdString(m_Path);
    // Return triggers the default Open button, which asks the panel once and lists the seven rows.
    QTest::keyClick(pDialog, Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(m_Services.m_vOpenCaptions.size(), 1);
    ASSERT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->GrpList->rowCount(), 7);
    EXPECT_TRUE(pDialog->ImportButton->isDefault());
    EXPECT_FALSE(pDialog->OpenButton->isDefault());
    Tick(pDialog->GrpList, QStringLiteral("Pair A"));
    // Now Import is the default, so Return imports the ticked Pair A and closes or hides the
    // dialog.
    QTest::keyClick(pDialog, Qt::Key_Return);
    ProcessEvents();
    EXPECT_TRUE(GroupNamed(L"Pair A"));
    EXPECT_TRUE(!m_pEditor->m_pImportViewCntl || !m_pEditor->m_pImportViewCntl->isVisible());
}

// A refused file is named with what is wrong in words, the code on its own line, as when a
// profile is opened; nothing is listed.
TEST_F(MonConfImport, FailedLoadSaysWhatIsWrongWithItsCode)
{
    const QString dir = m_ConfigDir.path() + QLatin1Char('/');
    const QString huge = dir + QStringLiteral("huge.vlprof");
    {
        std::ofstream(huge.toStdString()) << "file_ver=1.2\n";
    }
    // One byte over MaxProfileBytes, so the size check alone refuses it.
    ASSERT_TRUE(QFile::resize(huge, static_cast<qint64>(CProfileManager::MaxProfileBytes()) + 1));
    const QString cut = dir + QStringLiteral("cut.vlprof");
    {
        // The group declares two elements in its last field, but only one elem_desc line follows.
        std::ofstream(cut.toStdString()) << "file_ver=1.2\ngroup_desc=7,2,32,0,0,0,0,2\ngroup_name=Main\n"
                                            "elem_desc=1,1,0\n";
    }
    const QString text = dir + QStringLiteral("text.vlprof");
    {
        std::ofstream(text.toStdString()) << "key=value\nnothing a profile has\n";
    }
    // A profile of one group that goes on with zeros to 1.2 GB.
    const QString big = dir + QStringLiteral("big.vlprof");
    {
        std::ofstream(big.toStdString()) << "file_ver=1.2\ngroup_desc=7,2,32,0,0,0,0,0\ngroup_name=Main\n"
                                            "mon_cntl_param=50462736,0,-10.0\n";
    }
    // QFile::resize pads the file with zero bytes up to 1.2 GB.
    ASSERT_TRUE(QFile::resize(big, qint64{1200} * 1024 * 1024));
    // Groups declaring the most elements but holding none, then a parameter line and zeros to
    // 1.2 GB.
    const QString groups = dir + QStringLiteral("groups.vlprof");
    {
        std::ofstream out(groups.toStdString());
        out << "program_name=Velmar\nfile_ver=1.2\n";
        // One group_desc per group number up to GROUP_MAX, each declaring 2048 elements.
        for (uint32_t g = 1; g <= GROUP_MAX; ++g)
            out << "group_desc=" << g << ",2,32,0,0,0,0,2048\n";
        out << "mon_cntl_param=1,2,3\n";
    }
    ASSERT_TRUE(QFile::resize(groups, qint64{1200} * 1024 * 1024));
    // A fold-down of 384 cells beside one that fits.
    const QString fold = dir + QStringLiteral("fold.vlprof");
    {
        std::ofstream out(fold.toStdString());
        out << "file_ver=1.2\ngroup_format=65537,128,Wide\n";
        for (int c = 0; c < 128; ++c)
            out << "format_role=256\n";
        out << "group_desc=5,3,65537,48,0,0,3,0\ngroup_name=Too big\n"
               "group_desc=6,3,32,16,0,0,1,0\ngroup_name=Kept\n";
    }
    const struct {
        QString path;
        QString text;
        int rows;
    } cases[] = {
        {dir + QStringLiteral("missing.vlprof"),
         QStringLiteral("\"missing.vlprof\" could not be read: No such file or directory.\n"
                        "Error code: 0x80004005."),
         0},
        {huge, QStringLiteral("\"huge.vlprof\" is larger than any profile can be.\nError code: 0x80004005."),
         0},
        {cut,
         QStringLiteral("\"cut.vlprof\" ends inside a group, which is left out.\nError code: 0x80000003."),
         0},
        {text, QStringLiteral("\"text.vlprof\" is not a monitor profile.\nError code: 0x80004005."), 0},
        {big,
         QStringLiteral(
             "\"big.vlprof\" is larger than a profile of its 1 group can be.\nError code: 0x80004005."),
         0},
        {groups,
         QStringLiteral(
             "\"groups.vlprof\" is larger than a profile of its 256 groups can be.\nError code: 0x80004005."),
         0},
        {fold,
         QStringLiteral(
             "Line 131 of \"fold.vlprof\" (group_desc) could not be applied: a fold-down of 128 by 3 "
             "channels has 384 cells, more than the 256 a fold-down can have; the rest of the file was "
             "loaded.\nError code: 0x80000003."),
         1},
    };
    // The dialog is opened on the missing path. The loop then clears alerts and opens each case in
    // turn, including the missing one again.
    ImpProf* pDialog = OpenDialog(cases[0].path);
    ASSERT_TRUE(pDialog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        m_Services.m_vAlerts.clear();
        m_Services.m_OpenFileName = c.path;
        // Where BytesRead reports values, each attempt must read under 64 MiB, so the 1.2 GB files
        // are refused without being read through.
        const std::optional<uint64_t> readBefore = BytesRead();
        pDialog->OpenButton->click();
        ProcessEvents();
        const std::optional<uint64_t> readAfter = BytesRead();
        if (readBefore && readAfter) {
            EXPECT_LT(*readAfter - *readBefore, 64u * 1024 * 1024);
        }
        // Each refused file raises exactly one alert, with the load's title and the expected text.
        // The row count is what was still loaded.
        ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
        EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("LoadProfile failed"));
        EXPECT_EQ(m_Services.m_vAlerts[0].text, c.text);
        EXPECT_EQ(pDialog->GrpList->rowCount(), c.rows);
    }
    // Only the fold-down that fit remains from the last file.
    EXPECT_EQ(Rows(pDialog->GrpList), QStringList{"Kept|Fold down|Stereo|Mono"});
    // The two 1.2 GB files are removed once done.
    QFile::remove(big);
    QFile::remove(groups);
    // A cancelled panel changes nothing.
    m_Services.m_vAlerts.clear();
    // With no file name returned by the panel, Open raises no alert.
    m_Services.m_OpenFileName.clear();
    pDialog->OpenButton->click();
    ProcessEvents();
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
}
