// The group-formats tab: the format outline's menu and actions, the role table with its menu and
// move buttons, and the format generator, all through clicks on the real profile.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/ui/monconf/formats/GrpFrmtGen.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// This fixture sets up the same ready, bound unit with monitor 0 on as the fold-down tests.
class MonConfFormats : public MonConf {
protected:
    void SetUp() override
    {
        AddUnit(L"910001", L"KALO", 1);
        Bind(L"910001");
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    }
    // The role count becomes the format's channel count. The EXPECT does not stop the test, so a
    // failed add hands back VL_INVALID_ID.
    uint32_t AddCustom(const wchar_t* name, std::vector<uint32_t> roles)
    {
        const uint32_t code = Groups().AddFormat(static_cast<uint32_t>(roles.size()), name, roles.data());
        EXPECT_NE(code, VL_INVALID_ID);
        return code;
    }
    // With an empty name the search matches by code; otherwise it matches by name alone and the
    // code is ignored. It is a linear scan over the profile's format array and returns null when
    // nothing matches.
    const CHAN_FRM* Find(uint32_t code, const std::wstring& name)
    {
        uint32_t n = 0;
        const CHAN_FRM* p = Groups().GetFormats(&n);
        for (uint32_t i = 0; i < n; ++i)
            if (name.empty() ? p[i].code == code : p[i].name == name)
                return &p[i];
        return nullptr;
    }
    const CHAN_FRM* Format(uint32_t code) { return Find(code, {}); }
    const CHAN_FRM* FormatNamed(const std::wstring& name) { return Find(0, name); }
    // The result is empty when no format has that code.
    std::vector<uint32_t> Roles(uint32_t code)
    {
        std::vector<uint32_t> v;
        if (const CHAN_FRM* p = Format(code))
            for (uint32_t i = 0; i < p->chans; ++i)
                v.push_back(p->roles[i].code);
        return v;
    }
    // This searches the format outline depth-first, with the format code as the group ID.
    GroupObj* FormatNode(uint32_t code)
    {
        return m_pEditor->m_pFrmtRoot->depthFirstDescendantWithGroupID(code);
    }
    // It returns -2 when there is no node, so it cannot be mistaken for -1, the space below the
    // rows.
    int FormatRow(uint32_t code)
    {
        GroupObj* p = FormatNode(code);
        return p ? m_pEditor->FrmtList->RowOfNode(p) : -2;
    }
    // Expanding everything first gives the node a row, so it can be selected.
    void SelectFormat(uint32_t code)
    {
        m_pEditor->FrmtList->expandAll();
        m_pEditor->FrmtList->SelectNode(FormatNode(code));
        ProcessEvents();
    }
    bool PickFormatItem(int row, const QString& title) { return PickIn(m_pEditor->FrmtList, row, title); }
    // The role menu opened on a channel row: "title" plus " *" when marked and " [off]" when
    // disabled; numbered roles as "Left side/2".
    QStringList RoleMenu(int row)
    {
        m_pEditor->RoleList->ContextClickRow(row);
        ProcessEvents();
        QStringList v;
        for (QAction* a : m_pEditor->RoleMenu->actions()) {
            auto text = [](QAction* p, const QString& prefix) {
                return prefix + p->text() + (p->isChecked() ? QStringLiteral(" *") : QString()) +
                       (p->isEnabled() ? QString() : QStringLiteral(" [off]"));
            };
            if (a->menu())
                for (QAction* s : a->menu()->actions())
                    v << text(s, a->text() + QLatin1Char('/'));
            else
                v << text(a, {});
        }
        m_pEditor->RoleMenu->hide();
        return v;
    }
    void PickRole(int row, const QString& path)
    {
        m_pEditor->RoleList->ContextClickRow(row);
        ProcessEvents();
        QMenu* pMenu = m_pEditor->RoleMenu;
        QAction* pItem = nullptr;
        const QStringList parts = path.split(QLatin1Char('/'));
        for (QAction* a : pMenu->actions())
            if (a->text() == parts[0])
                pItem = parts.size() > 1 && a->menu() ? FindAction(a->menu(), parts[1]) : a;
        pMenu->hide();
        ASSERT_TRUE(pItem) << path.toStdString();
        pItem->trigger();
        ProcessEvents();
    }
};

TEST_F(MonConfFormats, FormatMenu_ItemsFollowTheClickedRow)
{
    const uint32_t custom = AddCustom(L"Pair", {0x100, 0x200});
    Open();
    m_pEditor->FrmtList->expandAll();
    const QString create = QStringLiteral("Create new format…");
    const struct {
        int row;
        QStringList titles;
    } cases[] = {
        {-1, {create}},
        {m_pEditor->FrmtList->RowOfNode(m_pEditor->m_pFrmtRoot->IsChild(1, true)), {create}},
        {m_pEditor->FrmtList->RowOfNode(m_pEditor->m_pFrmtRoot->IsChild(2, true)), {create}},
        {FormatRow(80), {create, QStringLiteral("Copy format")}},
        {FormatRow(custom),
         {create, QStringLiteral("Copy format"), QStringLiteral("Rename format"),
          QStringLiteral("Delete format")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuTitles(m_pEditor->FrmtList, c.row), c.titles) << "row " << c.row;
    // "Multi" is not listed.
    EXPECT_EQ(FormatNode(FORMAT_MULTI), nullptr);
    EXPECT_NE(FormatNode(80), nullptr);
}

TEST_F(MonConfFormats, CopyFormat_PresetBecomesASelectedCustomFormatWithItsRoles)
{
    Open();
    m_pEditor->FrmtList->expandAll();
    // Branch 2 is collapsed first, so the test can see that the copy opens it again.
    m_pEditor->FrmtList->collapse(
        m_pEditor->FrmtList->Model()->IndexOf(m_pEditor->m_pFrmtRoot->IsChild(2, true)));
    ASSERT_TRUE(PickFormatItem(FormatRow(80), QStringLiteral("Copy format")));
    // The copy is named after the preset plus " Copy".
    const CHAN_FRM* pCopy = FormatNamed(L"5.1 Copy");
    ASSERT_TRUE(pCopy);
    EXPECT_GE(pCopy->code, FORMAT_CUSTOM_BASE);
    EXPECT_EQ(Roles(pCopy->code), Roles(80));
    EXPECT_EQ(Roles(80).size(), 6u);
    GroupObj* pNode = FormatNode(pCopy->code);
    ASSERT_TRUE(pNode);
    // The copy sits under branch 2, the branch that holds custom formats.
    EXPECT_EQ(pNode->GroupParent()->nGrID, 2u);
    EXPECT_EQ(m_pEditor->FrmtList->SelectedNode(), pNode);
    EXPECT_TRUE(m_pEditor->FrmtList->isExpanded(m_pEditor->FrmtList->Model()->IndexOf(pNode->GroupParent())));
    // The role table shows the copy's channels.
    ASSERT_EQ(m_pEditor->RoleListContents().size(), 6);
    EXPECT_EQ(m_pEditor->RoleList->Model()->Cell(1, QStringLiteral("Role")), QStringLiteral("Center"));
}

TEST_F(MonConfFormats, DeleteFormat_AsksOnlyWhenUsedAndCountsSetsAndFoldDowns)
{
    const QString intro = QStringLiteral(
        "Deleting a group format will also delete all source/output sets and fold downs using the selected "
        "group format.\n\nThe selected format is currently used in");
    const QString tail = QStringLiteral("\n\nAre you sure you want to continue?");
    const struct {
        int sets;
        int folds;
        int answer;  // the alert service's answer: 1 "Yes", 2 "No", 0 closed otherwise
        bool bGone;
        QString text;
    } cases[] = {
        {2, 1, 1, true, intro + QStringLiteral(" 2 source/output set(s) and 1 fold down(s).") + tail},
        {2, 1, 2, false, intro + QStringLiteral(" 2 source/output set(s) and 1 fold down(s).") + tail},
        {1, 0, 0, false, intro + QStringLiteral(" 1 source/output set(s).") + tail},
        {1, 0, 1, true, intro + QStringLiteral(" 1 source/output set(s).") + tail},
        {0, 2, 1, true, intro + QStringLiteral(" 2 fold down(s).") + tail},
        {0, 0, 2, true, QString()},
    };
    for (const auto& c : cases) {
        // Each case gets its own format and groups, and the end of the loop removes them again.
        const uint32_t code = AddCustom(L"Six", {0x100, 0x200, 0x300, 0x600, 0x800, 0x900});
        std::vector<uint32_t> groups;
        for (int i = 0; i < c.sets; ++i)
            groups.push_back(AddSet(L"Out", GROUP_TYPE_OUTPUT_SET, code));
        for (int i = 0; i < c.folds; ++i) {
            groups.push_back(
                Groups().AddGroup(L"Fold", GROUP_TYPE_FOLDDOWN, code, FORMAT_STEREO, 0, -1, false));
            ASSERT_NE(groups.back(), VL_INVALID_ID);
        }
        Open();
        // The queued answer is handed to the next alert. In the last case no alert opens, so the
        // answer goes unused.
        m_Services.m_vAlerts.clear();
        m_Services.m_dAnswers = {c.answer};
        SelectFormat(code);
        ASSERT_TRUE(PickFormatItem(FormatRow(code), QStringLiteral("Delete format")));
        // The text names only the counts that are above zero. A format no set or fold-down uses is
        // deleted without asking.
        if (c.text.isEmpty()) {
            EXPECT_TRUE(m_Services.m_vAlerts.empty());
        } else {
            ASSERT_EQ(m_Services.m_vAlerts.size(), 1u);
            EXPECT_EQ(m_Services.m_vAlerts[0].title, QStringLiteral("Confirm format delete"));
            EXPECT_EQ(m_Services.m_vAlerts[0].text, c.text);
            EXPECT_EQ(m_Services.m_vAlerts[0].buttons,
                      (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        }
        const bool bGone = c.bGone;
        EXPECT_EQ(Format(code) == nullptr, bGone) << c.sets << "/" << c.folds;
        EXPECT_EQ(FormatNode(code) == nullptr, bGone);
        for (uint32_t g : groups)
            EXPECT_EQ(Groups().GetGroup(g, nullptr) == nullptr, bGone);
        if (bGone) {
            // Deleting the format also clears the role table.
            EXPECT_TRUE(m_pEditor->RoleListContents().isEmpty());
        }
        // Closing and removing the format reset things for the next case when the answer kept it.
        Close();
        Groups().RemoveFormat(static_cast<int32_t>(code));
    }
}

TEST_F(MonConfFormats, RoleMenu_EachRoleOnceAndNoneAlways)
{
    // The fourth channel is unassigned (role 0).
    const uint32_t code = AddCustom(L"Mine", {0x100, 0x200, 0x300, 0});
    Open();
    SelectFormat(code);
    // The note shows because a channel is unassigned.
    EXPECT_EQ(m_pEditor->UnAssTxt->text(), QStringLiteral("NOTE: Unassigned channels are not connected."));
    // A role used on another channel is disabled, the channel's own role is checked, and None is
    // always offered.
    const QStringList onCenter = RoleMenu(2);
    const QStringList onLeft = RoleMenu(0);
    const QStringList onFree = RoleMenu(3);
    EXPECT_TRUE(onCenter.contains(QStringLiteral("Center *")));
    EXPECT_TRUE(onCenter.contains(QStringLiteral("None")));
    EXPECT_TRUE(onCenter.contains(QStringLiteral("Left [off]")));
    EXPECT_TRUE(onLeft.contains(QStringLiteral("Center [off]")));
    EXPECT_TRUE(onLeft.contains(QStringLiteral("Left *")));
    EXPECT_TRUE(onFree.contains(QStringLiteral("None *")));
    EXPECT_TRUE(onFree.contains(QStringLiteral("Left side/12")));
    EXPECT_TRUE(onFree.contains(QStringLiteral("Low freq. effect/8")));
    EXPECT_FALSE(onFree.contains(QStringLiteral("Low freq. effect/9")));
    // These are the top-level roles plus the numbered roles from each submenu, 79 entries in all.
    EXPECT_EQ(onFree.size(), 6 + 8 + 1 + 12 + 12 + 8 + 8 + 12 + 12);

    // Once the last free channel gets a role, no channel is unassigned and the note goes away.
    PickRole(3, QStringLiteral("Left side/2"));
    EXPECT_EQ(Roles(code), (std::vector<uint32_t>{0x100, 0x200, 0x300, 0x801}));
    EXPECT_EQ(m_pEditor->UnAssTxt->text(), QString());
    EXPECT_TRUE(RoleMenu(0).contains(QStringLiteral("Left side/2 [off]")));
    // Choosing None sets the role to 0 and brings the note back.
    PickRole(2, QStringLiteral("None"));
    EXPECT_EQ(Roles(code), (std::vector<uint32_t>{0x100, 0x200, 0, 0x801}));
    EXPECT_FALSE(m_pEditor->UnAssTxt->text().isEmpty());

    // A preset format's roles cannot be changed.
    SelectFormat(80);
    EXPECT_TRUE(RoleMenu(0).isEmpty());
}

TEST_F(MonConfFormats, MoveButtons_SwapWithTheNeighbourAndStopAtTheEnds)
{
    const uint32_t code = AddCustom(L"Three", {0x100, 0x200, 0x300});
    Open();
    // Nothing to move before a role is chosen.
    EXPECT_FALSE(m_pEditor->MoveUp->isEnabled());
    EXPECT_FALSE(m_pEditor->MoveDown->isEnabled());
    SelectFormat(code);
    EXPECT_FALSE(m_pEditor->MoveUp->isEnabled());
    EXPECT_FALSE(m_pEditor->MoveDown->isEnabled());
    const struct {
        int row;
        bool bUp;
        std::vector<uint32_t> roles;
        int selected;
    } cases[] = {
        {0, true, {0x100, 0x200, 0x300}, 0},
        {2, false, {0x100, 0x200, 0x300}, 2},
        {0, false, {0x200, 0x100, 0x300}, 1},
        {2, true, {0x200, 0x300, 0x100}, 1},
    };
    for (const auto& c : cases) {
        m_pEditor->RoleList->SelectRow(c.row);
        ProcessEvents();
        QTest::mouseClick(c.bUp ? m_pEditor->MoveUp : m_pEditor->MoveDown, Qt::LeftButton);
        ProcessEvents();
        EXPECT_EQ(Roles(code), c.roles) << c.row << c.bUp;
        EXPECT_EQ(m_pEditor->RoleList->SelectedRow(), c.selected);
    }
    // On a preset, Up is disabled even on a middle row.
    SelectFormat(80);
    m_pEditor->RoleList->SelectRow(1);
    ProcessEvents();
    EXPECT_FALSE(m_pEditor->MoveUp->isEnabled());
}

TEST_F(MonConfFormats, CloseProfile_CustomFormatsLeaveTheOutline)
{
    const uint32_t mine = AddCustom(L"Mine", {0x100, 0x200});
    const uint32_t other = AddCustom(L"Other", {0x100, 0x200, 0x300});
    Open();
    SelectFormat(mine);
    ASSERT_EQ(m_pEditor->RoleListContents().size(), 2);
    // The monitor processing is off already, so closing reports only the wiped profile.
    ASSERT_EQ(m_pProf->EnableMonitor(0, false, false), VL_OK);
    // Closing with true wipes the profile. Custom formats leave both the profile and the outline,
    // the custom branch stays with no children, and the role table empties.
    m_pProf->CloseProfile(true);
    ProcessEvents();
    EXPECT_EQ(Format(mine), nullptr);
    EXPECT_EQ(FormatNode(mine), nullptr);
    EXPECT_EQ(FormatNode(other), nullptr);
    GroupObj* pCustom = m_pEditor->m_pFrmtRoot->IsChild(2, false);
    ASSERT_TRUE(pCustom);
    EXPECT_EQ(pCustom->ChildCount(), 0);
    EXPECT_TRUE(m_pEditor->RoleListContents().isEmpty());
    // The presets are still listed.
    EXPECT_TRUE(FormatNode(80));
}

// The generator, opened from the format menu.
class MonConfGenerator : public MonConfFormats {
protected:
    // The Create item opens the generator, which the editor holds in m_pGrpFrmtGenViewCntl.
    // qobject_cast gives null if it is missing or of another type.
    GrpFrmtGen* OpenGenerator()
    {
        Open();
        EXPECT_TRUE(PickFormatItem(-1, QStringLiteral("Create new format…")));
        auto* p = qobject_cast<GrpFrmtGen*>(m_pEditor->m_pGrpFrmtGenViewCntl.data());
        EXPECT_TRUE(p);
        return p;
    }
    // selectAll makes the typed text replace the field, and Return commits it.
    void Type(QLineEdit* p, const QString& text)
    {
        p->setFocus();
        p->selectAll();
        QTest::keyClicks(p, text);
        QTest::keyClick(p, Qt::Key_Return);
        ProcessEvents();
    }
};

TEST_F(MonConfGenerator, Create_BuildsTheRolesInTheirFixedOrder)
{
    const size_t before = [&] {
        uint32_t n = 0;
        Groups().GetFormats(&n);
        return static_cast<size_t>(n);
    }();
    GrpFrmtGen* p = OpenGenerator();
    ASSERT_TRUE(p);
    // At first focus is on Cancel, and Create is off while the format has no channels.
    EXPECT_EQ(QApplication::focusWidget(), p->CancelButton);
    EXPECT_FALSE(p->CreateButton->isEnabled());
    for (QCheckBox* c : {p->Left, p->Center, p->Right})
        QTest::mouseClick(c, Qt::LeftButton);
    Type(p->SidePairs, QStringLiteral("2"));
    Type(p->TopPairs, QStringLiteral("1"));
    Type(p->Subs, QStringLiteral("1"));
    // The total is 3 fronts + 2 side pairs (4) + 1 top pair (2) + 1 sub = 10.
    EXPECT_EQ(p->TotalChans->text(), QStringLiteral("10"));
    // Raising the total to 12 adds two unassigned channels at the end.
    Type(p->TotalChans, QStringLiteral("12"));
    Type(p->GrpFrmtName, QStringLiteral("Dome"));
    QTest::mouseClick(p->CreateButton, Qt::LeftButton);
    ProcessEvents();
    const CHAN_FRM* pNew = FormatNamed(L"Dome");
    ASSERT_TRUE(pNew);
    // The roles run: the three fronts, then each pair as left then right, then the sub, then the
    // two unassigned channels.
    EXPECT_EQ(Roles(pNew->code), (std::vector<uint32_t>{0x100, 0x300, 0x200, 0x800, 0x900, 0x801, 0x901,
                                                        0xC00, 0xD00, 0x600, 0, 0}));
    EXPECT_EQ(m_pEditor->FrmtList->SelectedNode(), FormatNode(pNew->code));
    // After Create the generator is either gone or hidden.
    EXPECT_TRUE(m_pEditor->m_pGrpFrmtGenViewCntl.isNull() || !m_pEditor->m_pGrpFrmtGenViewCntl->isVisible());
    uint32_t n = 0;
    Groups().GetFormats(&n);
    EXPECT_EQ(n, before + 1);
}

TEST_F(MonConfGenerator, Fields_AreLimitedAndTheTotalNeverFallsBelowTheLayout)
{
    GrpFrmtGen* p = OpenGenerator();
    ASSERT_TRUE(p);
    const struct {
        QLineEdit* pField;
        const char* typed;
        const char* shown;
        const char* total;
    } cases[] = {
        {p->SidePairs, "20", "12", "24"}, {p->Subs, "-3", "0", "24"},
        {p->RearPairs, "9", "8", "40"},   {p->TopPairs, "abc", "0", "40"},
        {p->TotalChans, "7", "40", "40"}, {p->TotalChans, "300", "128", "128"},
        {p->Subs, "1", "1", "41"},
    };
    for (const auto& c : cases) {
        Type(c.pField, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.pField->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(p->TotalChans->text(), QString::fromLatin1(c.total)) << c.typed;
    }
}

TEST_F(MonConfGenerator, Create_OnlyUnassignedChannelsAndTheDefaultName)
{
    GrpFrmtGen* p = OpenGenerator();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->CreateButton->isEnabled());
    // A total with no layout is enough to enable Create.
    Type(p->TotalChans, QStringLiteral("4"));
    EXPECT_TRUE(p->CreateButton->isEnabled());
    QTest::mouseClick(p->CreateButton, Qt::LeftButton);
    ProcessEvents();
    // With no name typed, the default name is used, and every channel is unassigned.
    const CHAN_FRM* pNew = FormatNamed(L"New Group Format");
    ASSERT_TRUE(pNew);
    EXPECT_EQ(Roles(pNew->code), (std::vector<uint32_t>{0, 0, 0, 0}));
    EXPECT_EQ(m_pEditor->UnAssTxt->text(), QStringLiteral("NOTE: Unassigned channels are not connected."));
}

TEST_F(MonConfGenerator, Screenshot_FormatsTabAndGenerator)
{
    AddCustom(L"Dome 7.1.4",
              {0x100, 0x200, 0x300, 0x600, 0x800, 0x900, 0xA00, 0xB00, 0xC00, 0xD00, 0xC01, 0xD01});
    GrpFrmtGen* p = OpenGenerator();
    ASSERT_TRUE(p);
    for (QCheckBox* c : {p->Left, p->Center, p->Right})
        QTest::mouseClick(c, Qt::LeftButton);
    Type(p->SidePairs, QStringLiteral("2"));
    Type(p->GrpFrmtName, QStringLiteral("Wide 7.0"));
    // adjustSize fits the dialog to its contents before the shot.
    p->adjustSize();
    Shoot(p, "monconf-format-generator.png");
    // The generator is closed before the editor is shot, so it does not cover the editor.
    p->close();
    m_pEditor->resize(1000, 520);
    m_pEditor->MainTabView->setCurrentWidget(m_pEditor->GroupFormatsTab);
    SelectFormat(FormatNamed(L"Dome 7.1.4")->code);
    ProcessEvents();
    Shoot(m_pEditor.get(), "monconf-formats.png");
    EXPECT_EQ(m_pEditor->RoleListContents().size(), 12);
}

}  // namespace
