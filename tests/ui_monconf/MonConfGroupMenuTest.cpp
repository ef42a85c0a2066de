// The groups outline's context menu, opened by right-clicks on its rows, and its actions on the
// real profile.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "platform/qt/VlQtStrings.h"

#include "shared/vocab/VlParamIds.h"
#include "tests/support/FakeUnitRows.h"
#include "tests/ui_monconf/CProfileFacade.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

class MonConfGroups : public MonConf {
protected:
    void SetUp() override
    {
        AddUnit(L"910001", L"KALO", 1);
        Bind(L"910001");
        // SetUp stops here if monitor 0 cannot be enabled, so no test runs against a profile whose
        // monitor part is off.
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
        m_nIn = AddSet(L"DAW", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 2});
        // The menu test expects this six-channel set to be marked "5.1" in its format submenu and
        // to offer the bass management items, which the stereo sets lack.
        m_nMain = AddSet(L"Main", GROUP_TYPE_OUTPUT_SET, 80, {17, 18, 19, 20, 21, 22});
        m_nNf = AddSet(L"Nearfield", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {23, 24});
        m_nFree = AddSet(L"Spare", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {25, 26});
        // Control Room takes Main and Nearfield as outputs and DAW as its source; Spare stays
        // unreferenced so it can be offered as an existing output.
        m_nMon = AddMonitor(L"Control Room", {m_nMain, m_nNf}, {m_nIn});
        // Cue 1 starts with no sets; the tests use it as the cue monitor a master's sources can
        // take and as the second monitor for the talkback mark.
        m_nCue = AddMonitor(L"Cue 1", {});
        // The matrix is made directly in the profile and then referenced from Control Room's
        // fold-down part, so that part has one child row and its "Add fold down" submenu lists it.
        m_nFd = Groups().AddGroup(L"5.1>St", GROUP_TYPE_FOLDDOWN, 80, FORMAT_STEREO, 0, -1, false);
        Reference(Part(GROUP_TYPE_FOLDDOWNS, m_nMon), m_nFd);
    }
    // A monitor's number, looked up from its group ID; the result of GetGroup is used unchecked,
    // so the ID must exist.
    uint32_t Num(uint32_t id) { return Groups().GetGroup(id, nullptr)->num; }
    // The group ID of a monitor's part of the given type, found through the monitor's number,
    // which every part of that monitor shares.
    uint32_t Part(uint32_t type, uint32_t mon) { return PartOf(type, Num(mon)); }
    // The visible row of a node: a monitor's line (parentId 0), a part of a monitor (parentId the
    // monitor, id the part; the monitor's own ID for "Outputs") or a set in a part.
    int Row(uint32_t parentId, uint32_t id)
    {
        GroupObj* p = nullptr;
        // A zero parent means a top-level row, so the node is looked up by ID alone.
        if (!parentId) {
            p = Node(id);
        } else if (GroupObj* pMon = m_pEditor->m_pRoot->IsChild(parentId, true);
                   pMon && pMon->GroupParent() == m_pEditor->m_pRoot.get()) {
            // Only the monitor's direct children are scanned, which finds its parts and also its
            // "Outputs" node, whose ID is the monitor's own.
            for (int i = 0; i < pMon->ChildCount() && !p; ++i)
                if (pMon->GroupChild(i)->nGrID == id)
                    p = pMon->GroupChild(i);
        }
        // Nodes deeper down, such as a set inside a part, fall back to NodeUnder.
        if (!p)
            p = NodeUnder(parentId, id);
        // -2 marks a node that was not found; it sits below -1 (the empty area under the rows), so
        // a case table can reject it with ASSERT_GE(row, -1).
        return p ? m_pEditor->GroupList->RowOfNode(p) : -2;
    }
    // The outline object at a part's row, used to read the mode text the part shows after a menu
    // pick.
    GroupObj* PartNode(uint32_t mon, uint32_t part)
    {
        return static_cast<GroupObj*>(m_pEditor->GroupList->NodeAtRow(Row(mon, part)));
    }
    // Right-clicks the row and picks an item (submenus searched too); false when it is missing.
    bool Pick(int row, const QString& title)
    {
        m_pEditor->GroupList->ContextClickRow(row);
        ProcessEvents();
        QAction* a = FindAction(m_pEditor->GroupMenu, title);
        // A missing or disabled item both count as not pickable; the menu is hidden either way so
        // the next right-click starts from a closed menu.
        if (!a || !a->isEnabled()) {
            m_pEditor->GroupMenu->hide();
            return false;
        }
        // The menu closes before the action runs, as with a real pick, and events are processed
        // afterwards so that updates the action queues have landed before the caller checks the
        // profile.
        m_pEditor->GroupMenu->hide();
        a->trigger();
        ProcessEvents();
        return true;
    }
    // Lists a submenu's items in order: "-" for a separator, " *" appended when checked and "
    // [off]" when disabled, e.g. "Main [off]"; the list is empty when the item is missing or has
    // no submenu.
    QStringList Submenu(int row, const QString& title)
    {
        m_pEditor->GroupList->ContextClickRow(row);
        ProcessEvents();
        QAction* a = FindAction(m_pEditor->GroupMenu, title);
        QStringList v;
        if (a && a->menu())
            for (QAction* p : a->menu()->actions())
                v << (p->isSeparator() ? QStringLiteral("-")
                                       : p->text() + (p->isChecked() ? QStringLiteral(" *") : QString()) +
                                             (p->isEnabled() ? QString() : QStringLiteral(" [off]")));
        m_pEditor->GroupMenu->hide();
        return v;
    }
    // Reads a monitor's EuCon mode straight from the profile's parameters, indexed by the
    // monitor's number rather than its group ID.
    float EuCon(uint32_t mon)
    {
        uint32_t i = 0;
        m_pProf->GetProfParams(0)->GetParamIndex(kPidMonEuConMode, Num(mon), &i);
        float v = -1.0f;
        m_pProf->GetProfParams(0)->GetParam(i, &v, nullptr);
        return v;
    }
    // Writes a per-monitor parameter in the profile, not through the editor; the ASSERT returns
    // from this helper early if the parameter has no index for that number.
    void SetMonParam(uint32_t id, uint32_t num, float v)
    {
        uint32_t i = 0;
        ASSERT_EQ(m_pProf->GetProfParams(0)->GetParamIndex(id, num, &i), PR_DONE);
        m_pProf->GetProfParams(0)->SetParam(i, v, nullptr, 0, false, false, 0, false, false);
    }
    // The refs of a group's elements in their stored order; for a monitor's ID these are its
    // output sets, which is how the tests read the Outputs order.
    std::vector<uint32_t> Elems(uint32_t id)
    {
        std::vector<uint32_t> v;
        GROUP_DEF* g = Groups().GetGroup(id, nullptr);
        for (uint32_t i = 0; g && i < g->numElems; ++i)
            v.push_back(g->elems[i].ref);
        return v;
    }
    // True while an inline line editor is open in the outline, i.e. a name is open for typing.
    bool Editing() { return m_pEditor->GroupList->viewport()->findChild<QLineEdit*>() != nullptr; }

    // Group IDs made in SetUp.
    uint32_t m_nIn = 0, m_nMain = 0, m_nNf = 0, m_nFree = 0, m_nMon = 0, m_nCue = 0, m_nFd = 0;
};

}  // namespace

TEST_F(MonConfGroups, MenuByClickedNode)
{
    Open();
    // The items every set row offers; the 5.1 set appends its bass management items to these.
    const QStringList setItems = {QStringLiteral("Rename"),      QStringLiteral("Remove set"),
                                  QStringLiteral("-"),           QStringLiteral("Move up"),
                                  QStringLiteral("Move down"),   QStringLiteral("-"),
                                  QStringLiteral("Move to top"), QStringLiteral("Move to bottom"),
                                  QStringLiteral("-"),           QStringLiteral("Set group format")};
    struct CASE {
        const char* what;
        int row;
        QStringList items;
    };
    // Row -1 is the empty area below the rows and row 0 is the talkback line, which has no menu.
    const CASE cases[] = {
        {"below the rows", -1, {QStringLiteral("Add monitor")}},
        {"talkback", 0, {}},
        {"monitor",
         Row(0, m_nMon),
         {QStringLiteral("Add monitor"), QStringLiteral("-"), QStringLiteral("Rename"),
          QStringLiteral("Remove monitor"), QStringLiteral("-"), QStringLiteral("Set monitor mode"),
          QStringLiteral("Set EuCon mode")}},
        {"sources",
         Row(m_nMon, Part(GROUP_TYPE_SOURCES, m_nMon)),
         {QStringLiteral("Add new source"), QStringLiteral("Add existing source"), QStringLiteral("-"),
          QStringLiteral("Set source selection mode")}},
        {"input set", Row(Part(GROUP_TYPE_SOURCES, m_nMon), m_nIn), setItems},
        {"outputs",
         Row(m_nMon, m_nMon),
         {QStringLiteral("Add new output"), QStringLiteral("Add existing output"), QStringLiteral("-"),
          QStringLiteral("Set talk back mode")}},
        {"5.1 output set", Row(m_nMon, m_nMain),
         setItems + QStringList{QStringLiteral("-"), QStringLiteral("Bass management preset…"),
                                QStringLiteral("Remove bass management")}},
        {"stereo output set", Row(m_nMon, m_nNf), setItems},
        {"fold-down group",
         Row(m_nMon, Part(GROUP_TYPE_FOLDDOWNS, m_nMon)),
         {QStringLiteral("Add fold down")}},
        {"fold-down matrix",
         Row(Part(GROUP_TYPE_FOLDDOWNS, m_nMon), m_nFd),
         {QStringLiteral("Remove fold down")}},
        {"meters",
         Row(m_nMon, Part(GROUP_TYPE_METERS, m_nMon)),
         {QStringLiteral("Add new meter"), QStringLiteral("Add existing meter"), QStringLiteral("-"),
          QStringLiteral("Set meter mode")}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Catches a node Row could not find (-2) before its menu is compared.
        ASSERT_GE(c.row, -1);
        EXPECT_EQ(MenuTitles(m_pEditor->GroupList, c.row), c.items);
    }
    // Marks and the sets that can be added.
    EXPECT_TRUE(
        Submenu(Row(m_nMon, m_nMain), QStringLiteral("Set group format")).contains(QStringLiteral("5.1 *")));
    // A new monitor's sources start in switched mode.
    EXPECT_EQ(
        Submenu(Row(m_nMon, Part(GROUP_TYPE_SOURCES, m_nMon)), QStringLiteral("Set source selection mode")),
        (QStringList{QStringLiteral("Switched *"), QStringLiteral("Summed")}));
    // Sets already in this monitor are listed but disabled; the input set DAW is not offered as an
    // output.
    EXPECT_EQ(Submenu(Row(m_nMon, m_nMon), QStringLiteral("Add existing output")),
              (QStringList{QStringLiteral("Main [off]"), QStringLiteral("Nearfield [off]"),
                           QStringLiteral("Spare")}));
    // Control Room starts in cue mode.
    EXPECT_EQ(Submenu(Row(0, m_nMon), QStringLiteral("Set monitor mode")),
              (QStringList{QStringLiteral("Cue *"), QStringLiteral("Master")}));
    // A master's source list offers the cue monitors after a separator; a cue's offers none.
    EXPECT_EQ(Submenu(Row(m_nMon, Part(GROUP_TYPE_SOURCES, m_nMon)), QStringLiteral("Add existing source")),
              (QStringList{QStringLiteral("DAW")}));
    // 1 is the second entry of the mode submenu, "Master"; after it the source list adds Cue 1
    // behind a separator.
    SetMonParam(kPidMonMonitorMode, Num(m_nMon), 1.0f);
    EXPECT_EQ(Submenu(Row(m_nMon, Part(GROUP_TYPE_SOURCES, m_nMon)), QStringLiteral("Add existing source")),
              (QStringList{QStringLiteral("DAW"), QStringLiteral("-"), QStringLiteral("Cue 1")}));
    // The talkback mark follows the clicked monitor's own number.
    SetMonParam(kPidMonTBackMode, Num(m_nCue), 4.0f);
    // Control Room's own talkback value was not changed, so it stays marked "No TB" while Cue 1's
    // row shows its own changed value.
    EXPECT_TRUE(Submenu(Row(m_nMon, m_nMon), QStringLiteral("Set talk back mode"))
                    .contains(QStringLiteral("No TB *")));
    EXPECT_TRUE(Submenu(Row(m_nCue, m_nCue), QStringLiteral("Set talk back mode"))
                    .contains(QStringLiteral("TB, Dim *")));
}

// The fold-down part offers the profile's matrices; without any, its submenu says where one is
// made instead of opening empty.
TEST_F(MonConfGroups, AddFoldDownWithoutAMatrix_SaysWhereMatricesAreMade)
{
    Open();
    const uint32_t part = Part(GROUP_TYPE_FOLDDOWNS, m_nMon);
    EXPECT_EQ(Submenu(Row(m_nMon, part), QStringLiteral("Add fold down")),
              (QStringList{QStringLiteral("5.1>St")}));
    // Removes the profile's only matrix through the Fold down tab's list, leaving none to offer.
    ASSERT_TRUE(PickIn(m_pEditor->FDownList, 0, QStringLiteral("Remove matrix")));
    ProcessEvents();
    EXPECT_EQ(Submenu(Row(m_nMon, part), QStringLiteral("Add fold down")),
              (QStringList{QStringLiteral("Add a fold-down matrix on the Fold down tab [off]")}));
}

TEST_F(MonConfGroups, AddMonitor_MakesItsPartsAndTakesAFreeEuConMode)
{
    Open();
    struct CASE {
        const char* what;
        std::vector<float> existing;  // EuCon modes of the monitors there before
        float expected;
    };
    // The new monitor gets a mode none of the others holds; with modes 1 to 5 in use it gets 0.
    const CASE cases[] = {
        {"modes 1 and 3 taken (and 0 by number)", {1.0f, 3.0f}, 2.0f},
        {"all six taken", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, 0.0f},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Start from the two monitors of the set-up, with the modes of the case.
        std::vector<uint32_t> mons = {m_nMon, m_nCue};
        // Extra monitors are added until each listed mode has one; monitors from the earlier case,
        // including the one it added, stay in the profile.
        while (mons.size() < c.existing.size())
            mons.push_back(AddMonitor(L"Extra", {}));
        // Monitors beyond the case's list are set to 0.
        for (size_t i = 0; i < mons.size(); ++i)
            SetMonParam(kPidMonEuConMode, Num(mons[i]), i < c.existing.size() ? c.existing[i] : 0.0f);
        uint32_t before = 0;
        // The count before the pick, so the new groups are found from index "before" on.
        Groups().GetGroupList(&before);
        ASSERT_TRUE(Pick(-1, QStringLiteral("Add monitor")));
        uint32_t count = 0;
        GROUP_DEF** pp = Groups().GetGroupList(&count);
        // One pick appends four groups in order: the monitor and then its three parts.
        ASSERT_EQ(count, before + 4);
        const GROUP_DEF* mon = pp[before];
        EXPECT_EQ(*mon->name, L"Monitor");
        struct PART {
            const wchar_t* name;
            uint32_t type, mode;
        };
        const PART parts[] = {
            {L"Monitor", 32, 32}, {L"Sources", 16, 16}, {L"Fold down", 64, 16}, {L"Meters", 40, 40}};
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(*pp[before + i]->name, parts[i].name);
            EXPECT_EQ(pp[before + i]->type, parts[i].type);
            EXPECT_EQ(pp[before + i]->mode, parts[i].mode);
            // Each part carries the monitor's number, which is what ties it to its monitor.
            EXPECT_EQ(pp[before + i]->num, mon->num);
        }
        EXPECT_EQ(EuCon(mon->grID), c.expected);
        // The new monitor's name is open for typing; cancelOperation closes the editor so the next
        // case starts with none open.
        EXPECT_TRUE(Editing());
        m_pEditor->cancelOperation();
    }
}

TEST_F(MonConfGroups, FirstMonitorIsTheControlRoom)
{
    // With both monitors gone the added one takes number 0, and monitor 0 gets EuCon mode 1 and
    // the "Control Room" label.
    Groups().RemoveGroup(m_nMon, false);
    Groups().RemoveGroup(m_nCue, false);
    Open();
    ASSERT_TRUE(Pick(-1, QStringLiteral("Add monitor")));
    GROUP_DEF* mon = Groups().GetGroupByNum(GROUP_TYPE_MONITOR, 0);
    ASSERT_TRUE(mon);
    EXPECT_EQ(EuCon(mon->grID), 1.0f);
    EXPECT_EQ(Node(mon->grID)->nsEuCon, QStringLiteral("Control Room"));
}

TEST_F(MonConfGroups, SetsAddMoveAndRemove)
{
    // The facade wraps the real profile and counts how often it is asked to move a set.
    CProfileFacade profile(*m_pProf);
    m_Host.m_pProfMan = &profile;
    Open();
    // A new output set: stereo, in the monitor's outputs, its name open for typing.
    ASSERT_TRUE(Pick(Row(m_nMon, m_nMon), QStringLiteral("Add new output")));
    // The two sets from SetUp plus the new one.
    const std::vector<uint32_t> outs = Elems(m_nMon);
    ASSERT_EQ(outs.size(), 3u);
    GROUP_DEF* pNew = Groups().GetGroup(outs[2], nullptr);
    EXPECT_EQ(*pNew->name, L"New output set");
    EXPECT_EQ(pNew->type, GROUP_TYPE_OUTPUT_SET);
    EXPECT_EQ(pNew->fmtIn, FORMAT_STEREO);
    EXPECT_TRUE(Editing());
    m_pEditor->cancelOperation();

    struct CASE {
        const char* item;
        uint32_t set;
        std::vector<uint32_t> expected;
        bool bCalled;  // the profile was asked to move
    };
    const uint32_t n = outs[2];
    // Each case starts from the order the previous one left. Moving the first set up or the last
    // down changes nothing and asks the profile nothing; "Move to top" on a set already first
    // still asks the profile once.
    const CASE cases[] = {
        {"Move up", m_nMain, {m_nMain, m_nNf, n}, false},
        {"Move down", n, {m_nMain, m_nNf, n}, false},
        {"Move to top", m_nMain, {m_nMain, m_nNf, n}, true},
        {"Move down", m_nMain, {m_nNf, m_nMain, n}, true},
        {"Move to bottom", m_nNf, {m_nMain, n, m_nNf}, true},
        {"Move up", m_nNf, {m_nMain, m_nNf, n}, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.set));
        profile.m_nMoveCalls = 0;
        ASSERT_TRUE(Pick(Row(m_nMon, c.set), QString::fromLatin1(c.item)));
        EXPECT_EQ(Elems(m_nMon), c.expected);
        EXPECT_EQ(profile.m_nMoveCalls, c.bCalled ? 1 : 0);
    }
    // An existing set joins; one in use elsewhere cannot be picked.
    ASSERT_TRUE(Pick(Row(m_nMon, m_nMon), QStringLiteral("Spare")));
    EXPECT_EQ(Elems(m_nMon).back(), m_nFree);
    // Spare now belongs to Control Room, so Cue 1's menu shows it disabled and Pick returns false.
    EXPECT_FALSE(Pick(Row(m_nCue, m_nCue), QStringLiteral("Spare")));
    // Removing takes the reference away; the set stays in the profile.
    ASSERT_TRUE(Pick(Row(m_nMon, m_nFree), QStringLiteral("Remove set")));
    EXPECT_EQ(Elems(m_nMon).size(), 3u);
    EXPECT_TRUE(Groups().GetGroup(m_nFree, nullptr));
    // Format and source mode.
    ASSERT_TRUE(Pick(Row(m_nMon, m_nNf), QStringLiteral("LCR")));
    EXPECT_EQ(Groups().GetGroup(m_nNf, nullptr)->fmtIn, FORMAT_LCR);
    ASSERT_TRUE(Pick(Row(m_nMon, Part(GROUP_TYPE_SOURCES, m_nMon)), QStringLiteral("Summed")));
    EXPECT_EQ(Groups().GetGroup(Part(GROUP_TYPE_SOURCES, m_nMon), nullptr)->mode, GROUP_MODE_SUMMED);
    EXPECT_EQ(PartNode(m_nMon, Part(GROUP_TYPE_SOURCES, m_nMon))->nsMode, QStringLiteral("Summed"));
    ASSERT_TRUE(Pick(Row(m_nMon, Part(GROUP_TYPE_METERS, m_nMon)), QStringLiteral("Post-fader")));
    EXPECT_EQ(PartNode(m_nMon, Part(GROUP_TYPE_METERS, m_nMon))->nsMode, QStringLiteral("Post-fader"));
    // "Monitor B" comes from the monitor row's "Set EuCon mode" submenu; the outline's EuCon label
    // follows it.
    ASSERT_TRUE(Pick(Row(0, m_nMon), QStringLiteral("Monitor B")));
    EXPECT_EQ(Node(m_nMon)->nsEuCon, QStringLiteral("Monitor B"));
    // The editor is destroyed while the local facade it was given still exists.
    m_pEditor.reset();
}

namespace {

// The item views' warnings while it lives (the platform's own notes are left out).
class CQtWarnings {
public:
    // Installs the collector and keeps the handler that was there before, so messages still reach
    // it.
    CQtWarnings() { s_pPrevious = qInstallMessageHandler(&CQtWarnings::Handle); }
    // Puts the earlier handler back.
    ~CQtWarnings() { qInstallMessageHandler(s_pPrevious); }
    // Shared by every instance; a test clears it before it starts collecting.
    static QStringList s_Seen;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Only warnings and worse that mention "ItemView" are collected; every message is still
        // passed on.
        if (type != QtDebugMsg && type != QtInfoMsg && text.contains(QLatin1String("ItemView")))
            s_Seen << text;
        if (s_pPrevious)
            s_pPrevious(type, context, text);
    }
    static QtMessageHandler s_pPrevious;
};
QStringList CQtWarnings::s_Seen;
QtMessageHandler CQtWarnings::s_pPrevious = nullptr;

}  // namespace

// What was just added is selected; naming it by typing and Return keeps the selection on it (by
// its place, not by an outline object the change report replaced), with its channel table, and
// the window goes on working: the set answers the next click, "Monitor enabled" follows each
// click and the set's channel menu opens.
TEST_F(MonConfGroups, NamingANewSet_KeepsItSelectedAndTheWindowWorking)
{
    Open();
    // Collects item view warnings for the rest of this test.
    CQtWarnings warnings;
    CQtWarnings::s_Seen.clear();
    auto selected = [this] { return static_cast<GroupObj*>(m_pEditor->GroupList->SelectedNode()); };
    // A new monitor is selected, with its name open for typing.
    ASSERT_TRUE(Pick(-1, QStringLiteral("Add monitor")));
    // The fixture's two monitors hold numbers 0 and 1, so the added one gets 2.
    GROUP_DEF* pNewMon = Groups().GetGroupByNum(GROUP_TYPE_MONITOR, 2);
    ASSERT_TRUE(pNewMon);
    const uint32_t newMon = pNewMon->grID;
    ASSERT_TRUE(selected());
    EXPECT_EQ(selected()->nGrID, newMon);
    EXPECT_EQ(selected()->GroupParent(), m_pEditor->m_pRoot.get());
    ASSERT_TRUE(TypeIntoOpenEditor(m_pEditor->GroupList, QStringLiteral("Booth")));
    EXPECT_EQ(*Groups().GetGroup(newMon, nullptr)->name, L"Booth");
    ASSERT_TRUE(selected());
    EXPECT_EQ(selected()->nGrID, newMon);

    // Two rounds, so a second new set is named after the outline has already been rebuilt once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Pick(Row(m_nMon, m_nMon), QStringLiteral("Add new output")));
        const uint32_t n = Elems(m_nMon).back();
        ASSERT_TRUE(selected());
        EXPECT_EQ(selected()->nGrID, n);
        const QString name = round ? QStringLiteral("Booth pair") : QStringLiteral("Surround");
        ASSERT_TRUE(TypeIntoOpenEditor(m_pEditor->GroupList, name));
        EXPECT_EQ(VlString2QString(*Groups().GetGroup(n, nullptr)->name), name);
        GroupObj* pSel = selected();
        ASSERT_TRUE(pSel) << "the selection left the set";
        EXPECT_EQ(pSel->nGrID, n);
        EXPECT_EQ(pSel->nsName, name);
        ASSERT_TRUE(pSel->GroupParent());
        EXPECT_EQ(pSel->GroupParent()->nsName, QStringLiteral("Outputs"));
        // The new stereo set's channel table has two rows.
        EXPECT_EQ(m_pEditor->ChanListContents().size(), 2);
        EXPECT_FALSE(Editing());
    }
    // Each collected warning fails the test with its text.
    for (const QString& w : CQtWarnings::s_Seen)
        ADD_FAILURE() << w.toStdString();

    // Another set, then the renamed one, by clicks.
    const uint32_t renamed = Elems(m_nMon).back();
    // Real mouse clicks on rows: another set first and then the renamed one, to check that the
    // renamed row still takes the selection.
    for (uint32_t id : {m_nMain, renamed}) {
        const QModelIndex i = m_pEditor->GroupList->Model()->IndexOf(NodeUnder(m_nMon, id));
        ASSERT_TRUE(i.isValid());
        QTest::mouseClick(m_pEditor->GroupList->viewport(), Qt::LeftButton, {},
                          m_pEditor->GroupList->visualRect(i).center());
        ProcessEvents();
        ASSERT_TRUE(selected());
        EXPECT_EQ(selected()->nGrID, id);
    }
    EXPECT_EQ(m_pEditor->ChanListContents().size(), 2);

    // SetUp enabled monitor 0, so the first click turns it off and the second turns it back on.
    for (bool bOn : {false, true}) {
        QTest::mouseClick(m_pEditor->EnableMonitorBox, Qt::LeftButton);
        ProcessEvents();
        EXPECT_EQ(m_pProf->IsMonitorEnabled(0), bOn);
        EXPECT_EQ(m_pEditor->EnableMonitorBox->isChecked(), bOn);
    }
    EXPECT_FALSE(MenuTitles(m_pEditor->ChanList, 0).isEmpty());
    EXPECT_TRUE(CQtWarnings::s_Seen.isEmpty());
}

TEST_F(MonConfGroups, RemoveMonitor_AsksFirst)
{
    Open();
    // Each alert takes the next answer, so the first removal is cancelled and the second goes
    // through.
    m_Services.m_dAnswers = {2, 1};  // Cancel, then Remove
    ASSERT_TRUE(Pick(Row(0, m_nCue), QStringLiteral("Remove monitor")));
    // The first pick raised exactly one alert.
    ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
    EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Do you want to remove the group \"Cue 1\"?"));
    EXPECT_EQ(m_Services.m_vAlerts[0].text, QStringLiteral("This cannot be undone."));
    EXPECT_EQ(m_Services.m_vAlerts[0].buttons,
              (QStringList{QStringLiteral("Remove"), QStringLiteral("Cancel")}));
    // The cancelled removal left the monitor in the profile.
    EXPECT_TRUE(Groups().GetGroup(m_nCue, nullptr));
    ASSERT_TRUE(Pick(Row(0, m_nCue), QStringLiteral("Remove monitor")));
    // The confirmed removal deletes the group and its outline node.
    EXPECT_FALSE(Groups().GetGroup(m_nCue, nullptr));
    EXPECT_FALSE(Node(m_nCue));
}

TEST_F(MonConfGroups, MonitorsBeyondSixteenNumbersAreNotShown)
{
    CProfileFacade profile(*m_pProf);
    m_Host.m_pProfMan = &profile;
    // A monitor numbered 16, and monitors on the 14 numbers the profile's two leave.
    GROUP_DEF high;
    // Number 16 is past the sixteen numbers 0 to 15, so this monitor gets no row.
    high.grID = 60000;
    high.type = GROUP_TYPE_MONITOR;
    high.num = 16;
    profile.m_vExtra.push_back(high);
    // The names must outlive the extra groups, whose name pointers point into this vector.
    std::vector<std::wstring> names(14, L"Extra");
    for (uint32_t i = 0; i < 14; ++i) {
        GROUP_DEF g;
        g.grID = 60001 + i;
        g.type = GROUP_TYPE_MONITOR;
        // Numbers 2 to 15, the ones Control Room and Cue 1 leave free.
        g.num = 2 + i;
        g.name = &names[i];
        profile.m_vExtra.push_back(g);
    }
    Open();
    EXPECT_FALSE(Node(60000));
    EXPECT_TRUE(Node(60014));
    int monitors = 0;
    // Every top-level row except the talkback line is a monitor: 2 + 14 = 16.
    for (int i = 0; i < m_pEditor->m_pRoot->ChildCount(); ++i)
        monitors += m_pEditor->m_pRoot->GroupChild(i)->nsName != QStringLiteral("Talkback");
    EXPECT_EQ(monitors, 16);
    // The editor goes before the facade it was given.
    m_pEditor.reset();
}

TEST_F(MonConfGroups, CrosspointTexts)
{
    struct CASE {
        const wchar_t* type;
        uint32_t xpoint;
        bool bAlias;
        bool bUnavailable;
        const char* expected;
    };
    const CASE cases[] = {
        {L"LYRA", 520, false, false, "AES/EBU, ch. 9"},
        {L"SABA", 520, false, false, "AES/EBU, ch. 505"},
        {L"SABA", 3, false, false, "AD, ch. 4"},
        {L"LYRA", 3, false, false, "AD, ch. 4"},
        {L"LYRA", 20, false, false, "AES/EBU, ch. 21"},
        {L"SABA", 520, true, false, "AES/EBU, ch. 505 (Kick)"},
        {L"SABA", 520, false, true, "< invalid >"},
    };
    // Each case adds its own unit with a new ID and serial, e.g. ID 20 gives serial "920020".
    uint32_t id = 20;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::wstring serial = L"9200" + std::to_wstring(id);
        m_vUnits.push_back(MakeEditorUnit(serial, c.type, id, 600));
        CFakeVlParams* pUnit = m_vUnits.back().get();
        // An alias is appended to the text in parentheses.
        if (c.bAlias)
            pUnit->AddUnitText(kPidInputAlias, c.xpoint, L"Kick");
        // Marking the crosspoint's source type parameter as having no effect turns the text into
        // "< invalid >".
        if (c.bUnavailable) {
            uint32_t i = 0;
            pUnit->GetParamIndex(kPidRouteSrcType, c.xpoint, &i);
            pUnit->SetCaps(i, PR_NO_EFFECT_PARAM);
        }
        SDevInfo* pDev =
            m_Invent.AddConnectedUnit(serial, c.type, static_cast<int32_t>(id), VL_STATUS_READY, pUnit);
        m_Host.m_Units[pDev] = {pUnit, 7};
        ++id;
        // A fresh editor and profile manager are built per case so that they bind to that case's
        // unit.
        m_pEditor.reset();
        m_pProf = std::make_unique<CProfileManager>(
            &m_Invent, &m_Invent, [] {}, [](bool) {});
        m_Host.m_pProfMan = m_pProf.get();
        Bind(serial);
        Open();
        EXPECT_EQ(m_pEditor->GetXpointText(c.xpoint, 0).toStdString(), c.expected);
    }
}

TEST_F(MonConfGroups, Screenshot_TwoExpandedMonitors)
{
    // Cue 1 gets Spare so that both monitors have a set to show when expanded.
    Reference(m_nCue, m_nFree);
    Open();
    m_pEditor->resize(1100, 520);
    m_pEditor->GroupList->expandAll();
    m_pEditor->GroupList->SelectNode(NodeUnder(m_nMon, m_nNf));
    ProcessEvents();
    Shoot(m_pEditor.get(), "monconf-groups.png");
    // One talkback line, five rows for each monitor (its own line and four parts), Control Room's
    // four children (DAW, Main, Nearfield and the matrix) and Cue 1's Spare.
    EXPECT_EQ(m_pEditor->GroupList->RowCount(), 1 + 2 * 5 + 4 + 1);
}
