// What shows a new user where the actions are: a line in each empty list, the channel cell that
// opens its menu on a left click too, and pictures of every tab, empty and filled.
#include <algorithm>

#include <QImage>
#include <QTest>

#include "app/ui/monconf/folddown/FoldDownMatrix.h"
#include "tests/support/PlaceholderInk.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// Adds a main unit and a remote unit with ID 11; the main unit is only bound in Ready, so a test
// can open the editor before there is a ready main unit.
class MonConfGuidance : public MonConf {
protected:
    void SetUp() override
    {
        AddUnit(L"920001", L"LYRAST", 1);
        AddUnit(L"P1", L"PEN", 11);
    }
    // Binds the main unit and enables monitor 0; after this the menus have actions.
    void Ready()
    {
        Bind(L"920001");
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    }
    // Events are processed so the tab is laid out and painted before it is measured or shot.
    void Show(QWidget* pPage)
    {
        m_pEditor->MainTabView->setCurrentWidget(pPage);
        ProcessEvents();
    }
    // One picture per tab, named monconf-tab-<tab>-<state>.png.
    void ShootTabs(const char* pcState)
    {
        const std::pair<QWidget*, const char*> pages[] = {{m_pEditor->GroupsTab, "groups"},
                                                          {m_pEditor->FoldDownTab, "folddown"},
                                                          {m_pEditor->GroupFormatsTab, "formats"},
                                                          {m_pEditor->PultTab, "remotes"},
                                                          {m_pEditor->LyraStudioTab, "frontpanel"}};
        for (const auto& [pPage, pcName] : pages) {
            Show(pPage);
            const std::string name = std::string("monconf-tab-") + pcName + "-" + pcState + ".png";
            Shoot(m_pEditor.get(), name.c_str());
        }
    }
};

}  // namespace

TEST_F(MonConfGuidance, EmptyListsSayWhereTheActionsAre)
{
    // Without a ready main unit the menus stay empty: the lines say what comes first.
    Open();
    const QString first = QStringLiteral("Choose a ready main unit above");
    EXPECT_EQ(m_pEditor->GroupList->Placeholder(), first);
    EXPECT_EQ(m_pEditor->FDownList->Placeholder(), first);
    EXPECT_EQ(m_pEditor->PultList->Placeholder(), first);
    // Closed so that the next Open builds the editor with the unit bound.
    Close();

    Ready();
    Open();
    struct CASE {
        QAbstractItemView* pView;
        QWidget* pPage;
        QString text;
        QString shown;
    };
    // The placeholders are read when the table is built, before any of their tabs has been shown.
    const CASE cases[] = {
        {m_pEditor->GroupList, m_pEditor->GroupsTab, QStringLiteral("Right-click to add a monitor"),
         m_pEditor->GroupList->Placeholder()},
        {m_pEditor->FDownList, m_pEditor->FoldDownTab,
         QStringLiteral("Right-click to add a fold-down matrix"), m_pEditor->FDownList->Placeholder()},
        {m_pEditor->PultList, m_pEditor->PultTab, QStringLiteral("Right-click to attach a remote unit"),
         m_pEditor->PultList->Placeholder()},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.shown, c.text);
        Show(c.pPage);
        // Some ink below the rows shows that the line is actually drawn once its tab is visible.
        EXPECT_GT(InkUnderTheRows(c.pView), 20);
    }
    // The talkback line alone is no monitor: the line shows under it.
    EXPECT_EQ(m_pEditor->GroupList->Model()->rowCount(), 1);
    // A list without a line stays blank when empty.
    Show(m_pEditor->GroupsTab);
    // The channel table has no placeholder line, so nothing is drawn under its rows.
    EXPECT_EQ(InkUnderTheRows(m_pEditor->ChanList), 0);

    // Once something is there the line goes.
    ASSERT_TRUE(PickIn(m_pEditor->GroupList, -1, QStringLiteral("Add monitor")));
    // Closes the new monitor's open name editor.
    m_pEditor->cancelOperation();
    EXPECT_FALSE(m_pEditor->GroupList->PlaceholderShown());
    Show(m_pEditor->GroupsTab);
    EXPECT_EQ(InkUnderTheRows(m_pEditor->GroupList), 0);
    ASSERT_TRUE(PickIn(m_pEditor->FDownList, -1, QStringLiteral("Add new matrix")));
    EXPECT_FALSE(m_pEditor->FDownList->PlaceholderShown());
    // Attaching the remote unit through its menu item fills the remotes list.
    ASSERT_TRUE(PickIn(m_pEditor->PultList, -1, QStringLiteral("Unit P1, ID: 11, SN: P1")));
    EXPECT_FALSE(m_pEditor->PultList->PlaceholderShown());
}

TEST_F(MonConfGuidance, ChannelCellOpensItsMenuOnALeftClick)
{
    Ready();
    const uint32_t out = AddSet(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {17});
    const uint32_t mon = AddMonitor(L"Room", {out});
    Open();
    m_pEditor->GroupList->SelectNode(NodeUnder(mon, out));
    ProcessEvents();
    CRowTableView* pTable = m_pEditor->ChanList;
    // Row 1 has no channel yet, so its channel cell shows the assign prompt.
    ASSERT_EQ(pTable->Model()->Cell(1, QStringLiteral("Channel")), QStringLiteral("<assign channel>"));
    for (const char* column : {"Label", "Channel"}) {
        SCOPED_TRACE(column);
        const QModelIndex cell =
            pTable->Model()->index(1, pTable->Model()->ColumnOf(QString::fromLatin1(column)));
        QTest::mouseClick(pTable->viewport(), Qt::LeftButton, {}, pTable->visualRect(cell).center());
        ProcessEvents();
        // Only a left click on the Channel column opens the channel menu, and it records the
        // clicked row; a click on Label leaves the menu closed.
        const bool bChannel = std::string(column) == "Channel";
        EXPECT_EQ(m_pEditor->ChanMenu->isVisible(), bChannel);
        if (bChannel) {
            EXPECT_EQ(pTable->ClickedRow(), 1);
            EXPECT_TRUE(FindAction(m_pEditor->ChanMenu, QStringLiteral("AES/EBU, ch. 3")));
        }
        m_pEditor->ChanMenu->hide();
    }
}

TEST_F(MonConfGuidance, Screenshots_EveryTabEmptyAndFilled)
{
    Ready();
    Open();
    ShootTabs("empty");
    Close();

    const uint32_t in = AddSet(L"DAW", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 2});
    const uint32_t out = AddSet(L"Main", GROUP_TYPE_OUTPUT_SET, 80, {17, 18, 19, 20, 21, 22});
    const uint32_t mon = AddMonitor(L"Control Room", {out}, {in});
    // A matrix made in the profile, given its default coefficients and referenced from the
    // monitor's fold-down part.
    const uint32_t fd = Groups().AddGroup(L"5.1>St", GROUP_TYPE_FOLDDOWN, 80, FORMAT_STEREO, 0, -1, false);
    ASSERT_NE(fd, VL_INVALID_ID);
    Groups().SetFoldDownDefaults(fd);
    Reference(PartOf(GROUP_TYPE_FOLDDOWNS, Groups().GetGroup(mon, nullptr)->num), fd);
    const uint32_t roles[] = {0x100, 0x200, 0x300, 0};
    // A custom four-role format, which the formats tab then shows.
    const uint32_t custom = Groups().AddFormat(4, L"LCR + spare", roles);
    Open();
    ASSERT_TRUE(PickIn(m_pEditor->PultList, -1, QStringLiteral("Unit P1, ID: 11, SN: P1")));
    m_pEditor->GroupList->SelectNode(NodeUnder(mon, out));
    m_pEditor->FDownList->SelectRow(0);
    m_pEditor->FrmtList->SelectNode(m_pEditor->m_pFrmtRoot->depthFirstDescendantWithGroupID(custom));
    m_pEditor->PultList->SelectNode(m_pEditor->PultList->NodeAtRow(1));
    m_pEditor->LyraStList->SelectNode(m_pEditor->LyraStList->NodeAtRow(0));
    ProcessEvents();
    // Each tab has rows to show before the filled pictures are taken.
    EXPECT_EQ(m_pEditor->ChanListContents().size(), 6);
    EXPECT_EQ(m_pEditor->FoldDownMatrix->NumRows(), 6);
    EXPECT_EQ(m_pEditor->RoleListContents().size(), 4);
    EXPECT_EQ(m_pEditor->SwitchListContents().size(), 12);
    EXPECT_EQ(m_pEditor->LyraStSwitchListContents().size(), 6);
    ShootTabs("filled");
}
