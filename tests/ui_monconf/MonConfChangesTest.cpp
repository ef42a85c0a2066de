// The editor follows the profile's reports: which nodes and rows a change rebuilds, and the
// summing warning.
#include <QSignalSpy>

#include <functional>
#include "shared/vocab/VlParamIds.h"

#include "tests/ui_monconf/CProfileFacade.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// One KALO unit with monitor 0 enabled, a stereo input set shown by two monitors and a six-channel
// output set referenced by the first only; the editor opens after all of it, so each test starts
// from a built tree.
class MonConfChanges : public MonConf {
protected:
    void SetUp() override
    {
        m_pUnit = AddUnit(L"800001", L"KALO", 1);
        Bind(L"800001");
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
        m_nIn = AddSet(L"DAW", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 2});
        m_nOut = AddSet(L"Main", GROUP_TYPE_OUTPUT_SET, 80, {17, 18, 19, 20, 21, 22});
        m_nMon = AddMonitor(L"Control Room", {m_nOut}, {m_nIn});
        m_nMon2 = AddMonitor(L"Booth", {}, {m_nIn});
        Open();
    }
    // Resolves a parameter's index in profile 0, failing the test when the profile has no such
    // parameter.
    uint32_t Index(uint32_t id, uint32_t channel)
    {
        uint32_t i = 0;
        EXPECT_EQ(m_pProf->GetProfParams(0)->GetParamIndex(id, channel, &i), PR_DONE);
        return i;
    }
    // Writes straight to the profile, not through the editor, so the editor sees the change only
    // as a report from the profile.
    void SetMon(uint32_t id, uint32_t channel, float v)
    {
        m_pProf->GetProfParams(0)->SetParam(Index(id, channel), v, nullptr, 0, false, false, 0, false, false);
    }
    // Selecting a set node fills the channel table, which the cell tests below read.
    void SelectSet(uint32_t id)
    {
        GroupObj* p = m_pEditor->m_pRoot->breadthFirstDescendantWithGroupID(id);
        ASSERT_TRUE(p);
        m_pEditor->GroupList->SelectNode(p);
        ProcessEvents();
    }

    CFakeVlParams* m_pUnit = nullptr;
    uint32_t m_nIn = 0, m_nOut = 0, m_nMon = 0, m_nMon2 = 0;
};

}  // namespace

TEST_F(MonConfChanges, ReasonsRefreshWhatTheyConcern)
{
    // Both sources parts show the input set; a removal takes every node with its ID.
    const uint32_t src1 = PartOf(GROUP_TYPE_SOURCES, Groups().GetGroup(m_nMon, nullptr)->num);
    const uint32_t src2 = PartOf(GROUP_TYPE_SOURCES, Groups().GetGroup(m_nMon2, nullptr)->num);
    ASSERT_TRUE(NodeUnder(src1, m_nIn));
    ASSERT_TRUE(NodeUnder(src2, m_nIn));

    // A new set in a part (192) rebuilds that part's node; the monitor line keeps its place.
    const uint32_t extra = AddSet(L"Extra", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {23, 24});
    Reference(m_nMon, extra);
    // The monitor's Outputs node is a child of its node carrying the same ID, hence IsChild on the
    // monitor ID twice.
    GroupObj* pOutputs = m_pEditor->m_pRoot->IsChild(m_nMon, true)->IsChild(m_nMon, true);
    ASSERT_TRUE(pOutputs);
    ASSERT_EQ(pOutputs->ChildCount(), 2);
    EXPECT_EQ(pOutputs->GroupChild(1)->nsName, QStringLiteral("Extra"));

    // Renaming (1) shows the new name where the set appears.
    ASSERT_EQ(Groups().RenameGroup(m_nIn, L"Playback", false), VL_OK);
    EXPECT_EQ(NodeUnder(src1, m_nIn)->nsName, QStringLiteral("Playback"));
    EXPECT_EQ(NodeUnder(src2, m_nIn)->nsName, QStringLiteral("Playback"));

    ASSERT_EQ(Groups().RemoveGroup(m_nIn, false), VL_OK);
    EXPECT_FALSE(m_pEditor->m_pRoot->IsChild(m_nIn, false));

    // A monitor-mode change rebuilds the mode column of that monitor.
    SetMon(kPidMonMonitorMode, Groups().GetGroup(m_nMon, nullptr)->num, 1.0f);
    // The value 1.0 must show as Master at once, before queued events are processed.
    EXPECT_EQ(Node(m_nMon)->nsMode, QStringLiteral("Master"));
    ProcessEvents();
    // No alert follows any of these changes once queued events run.
    EXPECT_TRUE(m_Services.m_vAlerts.empty());
}

// The editor is reset and reopened with the facade as profile manager, so the summing figures it
// reads come from the fields set per case.
TEST_F(MonConfChanges, SumShortage_ShownAfterTheChangeWithFunctionsFirst)
{
    CProfileFacade profile(*m_pProf);
    m_pEditor.reset();
    m_Host.m_pProfMan = &profile;
    Open();
    const uint32_t src = PartOf(GROUP_TYPE_SOURCES, Groups().GetGroup(m_nMon, nullptr)->num);
    const uint32_t a = AddSet(L"A", GROUP_TYPE_INPUT_SET, FORMAT_STEREO);
    const uint32_t b = AddSet(L"B", GROUP_TYPE_INPUT_SET, FORMAT_STEREO);
    // A fold-down group made directly and referenced by no monitor, for the format-change case.
    const uint32_t fd = Groups().AddGroup(L"5.1>St", GROUP_TYPE_FOLDDOWN, 80, FORMAT_STEREO, 0, -1, false);
    struct CASE {
        const char* what;
        uint32_t funcUsed, inUsed;
        std::function<void()> change;
        const char* text;  // null: no warning
    };
    // The cases run in order on one editor, each changing the profile further; the rename and
    // fold-down cases stay short of sums yet expect no warning, so only some kinds of change raise
    // it.
    const CASE cases[] = {
        {"inputs short, set added", 10, 300, [&] { Reference(src, a); },
         "The current configuration requires 300 sum inputs.\nOnly 256 sum inputs are available."},
        {"both short, mode changed", 40, 300, [&] { Groups().SetGroupMode(src, GROUP_MODE_SUMMED, false); },
         "The current configuration requires 40 sum functions.\nOnly 32 sum functions are available.\n"
         "The current configuration requires 300 sum inputs.\nOnly 256 sum inputs are available."},
        {"set renamed", 40, 300, [&] { Groups().RenameGroup(b, L"Renamed", false); }, nullptr},
        {"fold-down matrix", 40, 300, [&] { Groups().SetGroupFormat(fd, 96, FORMAT_STEREO, false); },
         nullptr},
        {"nothing short", 10, 10, [&] { Reference(src, b); }, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so each checks only its own alert.
        m_Services.m_vAlerts.clear();
        profile.m_nFuncUsed = c.funcUsed;
        profile.m_nInUsed = c.inUsed;
        c.change();
        EXPECT_TRUE(m_Services.m_vAlerts.empty());  // not inside the profile's operation
        // The warning appears only once queued events run, with the function lines before the
        // input lines when both are short.
        ProcessEvents();
        if (!c.text) {
            EXPECT_TRUE(m_Services.m_vAlerts.empty());
            continue;
        }
        ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
        EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Invalid configuration"));
        EXPECT_EQ(m_Services.m_vAlerts[0].text, QString::fromLatin1(c.text));
    }
    // The editor goes while the local facade it was opened on still exists.
    m_pEditor.reset();
}

// A crossover frequency typed beyond what the band takes is clamped to it, as the fold-down
// cells clamp their levels.
TEST_F(MonConfChanges, CrossoverFrequencyTyped_ClampedToTheBandsRange)
{
    // Bands 0 and 1 are added on element 2, which is table row 2.
    SelectSet(m_nOut);
    for (int32_t b : {0, 1})
        ASSERT_NE(Groups().AddXpoint(m_nOut, 2, b), VL_INVALID_ID);
    ProcessEvents();
    CRowTableModel* pModel = m_pEditor->ChanList->Model();
    for (const char* column : {"LpFreq", "HpFreq"}) {
        SCOPED_TRACE(column);
        // The Hp columns belong to band 1 and the Lp columns to band 0; the parameter channel is
        // set*65536 + band*1024 + element, so for band 1 it is m_nOut*65536 + 1026.
        const uint32_t band = column[0] == 'H' ? 1 : 0;
        const QModelIndex cell = pModel->index(2, pModel->ColumnOf(QString::fromLatin1(column)));
        TypeIntoCell(m_pEditor->ChanList, cell, QStringLiteral("2000"));
        ProcessEvents();
        float v = 0.0f;
        m_pProf->GetProfParams(0)->GetParam(Index(kPidMonEqFrequency, m_nOut * 65536 + band * 1024 + 2), &v,
                                            nullptr);
        // 2000 typed leaves 200 in the profile and in the cell, the top of the range this band
        // accepts.
        EXPECT_EQ(v, 200.0f);
        EXPECT_EQ(pModel->data(cell, Qt::DisplayRole).toString(), QStringLiteral("200"));
    }
}

// A write to band 0 or 1 reloads exactly the one cell of its column on row 2; band 2, which has no
// column in the table, emits no dataChanged.
TEST_F(MonConfChanges, EqualiserBands_OnlyFilterBandsReloadACell)
{
    SelectSet(m_nOut);
    ASSERT_EQ(m_pEditor->ChanListContents().size(), 6);
    // Bands 0 and 1 exist after the preset; band 2 is an equaliser band.
    for (uint32_t e = 0; e < 6; ++e)
        for (int32_t b : {0, 1, 2})
            ASSERT_NE(Groups().AddXpoint(m_nOut, e, b), VL_INVALID_ID);
    ProcessEvents();
    CRowTableModel* pModel = m_pEditor->ChanList->Model();
    struct CASE {
        uint32_t band;
        uint32_t id;
        float value;
        int column;  // -1: no single cell
    };
    const CASE cases[] = {
        {0, kPidMonEqFrequency, 90.0f, pModel->ColumnOf(QStringLiteral("LpFreq"))},
        {1, kPidMonEqSlope, 24.0f, pModel->ColumnOf(QStringLiteral("HpSlope"))},
        {2, kPidMonEqFrequency, 2000.0f, -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.band);
        // The spy is made per case so signals from earlier writes do not add up.
        QSignalSpy spy(pModel, &QAbstractItemModel::dataChanged);
        SetMon(c.id, m_nOut * 65536 + c.band * 1024 + 2, c.value);
        if (c.column < 0) {
            EXPECT_EQ(spy.count(), 0);
            continue;
        }
        ASSERT_EQ(spy.count(), 1);
        const QModelIndex tl = spy[0][0].value<QModelIndex>();
        EXPECT_EQ(tl.row(), 2);
        EXPECT_EQ(tl.column(), c.column);
    }
}
