// The fold-down tab over the real profile (its menu, the format pop-ups, coefficients typed into
// the grid) and the grid on its own (labels that stay put, fields, Tab, scrolling into view).
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "app/ui/monconf/folddown/FoldDownMatrix.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// Each test here runs on a ready unit that is bound to the profile, with monitor 0 switched on, so
// the fold-down tab edits a live profile. The helpers reach the grid, pick menu items and read
// stored coefficients back from profile 0's parameters.
class MonConfFoldDown : public MonConf {
protected:
    // AddUnit's default link state 7 makes the unit ready, and Bind ties the profile to it. If
    // EnableMonitor does not return VL_OK, the ASSERT ends the test before any test body runs.
    void SetUp() override
    {
        AddUnit(L"910001", L"KALO", 1);
        Bind(L"910001");
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    }
    // This dereferences the editor, so it works only once Open() has built m_pEditor. Every test
    // here opens before it touches the grid.
    FoldDownMatrix& Grid() { return *m_pEditor->FoldDownMatrix; }
    // Row -1 is the space below the rows, where only the add items are offered. The tests treat a
    // false result as the item not being reachable.
    bool Pick(int row, const QString& title) { return PickIn(m_pEditor->FDownList, row, title); }
    // Adds a preset matrix through the menu and selects its row; its group ID.
    uint32_t AddPreset(const QString& name)
    {
        // The added matrix is taken to be the last row of the list. An empty list gives row -1,
        // which the EXPECT reports. Selecting the row and processing events lets the grid rebuild
        // before the GrID column is read; a missing row yields an empty map and so ID 0.
        EXPECT_TRUE(Pick(-1, name));
        const int row = static_cast<int>(m_pEditor->FDownListContents().size()) - 1;
        EXPECT_GE(row, 0);
        m_pEditor->FDownList->SelectRow(row);
        ProcessEvents();
        return m_pEditor->FDownListContents().value(row).value(QStringLiteral("GrID")).toUInt();
    }
    // The value starts at -1000 so that a read which writes nothing stands out: these tests never
    // store a level below -100.
    float Prof(uint32_t index)
    {
        float v = -1000.0f;
        m_pProf->GetProfParams(0)->GetParam(index, &v, nullptr);
        return v;
    }
    // There is no null or range check, so the group must exist and k must be below its numElems.
    const GROUP_ELEM& Elem(uint32_t grID, uint32_t k) { return Groups().GetGroup(grID, nullptr)->elems[k]; }
    // selectAll and del empty the field first, so the typed text replaces the shown coefficient
    // instead of joining it. Return ends the edit, and the events that follow let the profile
    // write settle.
    void TypeIntoField(int index, const QString& text)
    {
        FoldDownField* p = Grid().Field(index);
        ASSERT_TRUE(p);
        p->setFocus();
        p->selectAll();
        p->del();
        QTest::keyClicks(p, text);
        QTest::keyClick(p, Qt::Key_Return);
        ProcessEvents();
    }
    // Labels are numbered from 1, and label 0 is the corner. The loop stops at the first missing
    // label, so for a 5.1 input it reads rows 1 to 6 and stops at RowLabel(7).
    QStringList Labels(bool bRows)
    {
        QStringList v;
        for (int i = 1; QLabel* p = bRows ? Grid().RowLabel(i) : Grid().ColumnLabel(i); ++i)
            v << p->text();
        return v;
    }
};

TEST_F(MonConfFoldDown, Menu_PresetsAlwaysAndRowItemsOnlyOnARow)
{
    // This gives the list a row 0, so the row menu can be opened on it.
    Groups().AddGroup(L"Existing", GROUP_TYPE_FOLDDOWN, 80, FORMAT_STEREO, 0, -1, false);
    Open();
    const QStringList always = {QStringLiteral("Add new matrix"), QStringLiteral("Add preset matrix")};
    // Below the rows only the two add items appear. On a row, the row items follow them in this
    // order.
    EXPECT_EQ(MenuTitles(m_pEditor->FDownList, -1), always);
    EXPECT_EQ(MenuTitles(m_pEditor->FDownList, 0),
              (always + QStringList{QStringLiteral("Remove matrix"), QStringLiteral("Rename")}));
    // The menu is opened directly so the preset submenu can be read, then hidden so it is not
    // still open when Pick opens it again.
    m_pEditor->FDownList->ContextClickRow(-1);
    ProcessEvents();
    QAction* pPresets = FindAction(m_pEditor->FDownMenu, QStringLiteral("Add preset matrix"));
    ASSERT_TRUE(pPresets && pPresets->menu());
    EXPECT_EQ(pPresets->menu()->objectName(), QStringLiteral("FDownPreMenu"));
    const QStringList presets = Titles(pPresets->menu());
    m_pEditor->FDownMenu->hide();
    EXPECT_EQ(presets.size(), 15);
    EXPECT_EQ(presets.front(), QStringLiteral("LCR>St"));
    EXPECT_EQ(presets.back(), QStringLiteral("9.1>7.1"));

    // The new matrix is appended after the existing one, at row 1. It is stereo into stereo, which
    // gives a 2 x 2 grid.
    ASSERT_TRUE(Pick(-1, QStringLiteral("Add new matrix")));
    ASSERT_EQ(m_pEditor->FDownListContents().size(), 2);
    const uint32_t id = m_pEditor->FDownListContents()[1].value(QStringLiteral("GrID")).toUInt();
    // What was added is selected, and its grid shows.
    EXPECT_EQ(m_pEditor->FDownList->SelectedRow(), 1);
    EXPECT_EQ(Grid().NumColumns(), 2);
    EXPECT_EQ(Grid().NumRows(), 2);
    EXPECT_EQ(m_pEditor->FDownListContents()[1].value(QStringLiteral("FDown")).toString(),
              QStringLiteral("New fold down"));
    EXPECT_EQ(Groups().GetGroup(id, nullptr)->fmtIn, FORMAT_STEREO);
    EXPECT_EQ(Groups().GetGroup(id, nullptr)->fmtOut, FORMAT_STEREO);
    // Removing through the row menu deletes the group from the profile, not only the list row.
    ASSERT_TRUE(Pick(1, QStringLiteral("Remove matrix")));
    EXPECT_EQ(Groups().GetGroup(id, nullptr), nullptr);
    EXPECT_EQ(m_pEditor->FDownListContents().size(), 1);
}

TEST_F(MonConfFoldDown, PresetMatrix_ShowsItsGridWithLabelsAndDefaults)
{
    Open();
    // This switches to the fold-down tab so that the screenshot at the end shows it.
    m_pEditor->MainTabView->setCurrentWidget(m_pEditor->FoldDownTab);
    const uint32_t id = AddPreset(QStringLiteral("5.1>St"));
    GROUP_DEF* pGroup = Groups().GetGroup(id, nullptr);
    ASSERT_TRUE(pGroup);
    // The group takes the preset's menu title as its name.
    EXPECT_EQ(*pGroup->name, L"5.1>St");
    // Columns are outputs (Stereo, 2) and rows are inputs (5.1, 6).
    EXPECT_EQ(Grid().NumColumns(), 2);
    EXPECT_EQ(Grid().NumRows(), 6);
    // The rows follow the profile's channel order of "5.1".
    EXPECT_EQ(Labels(true), (QStringList{"L", "C", "R", "Ls", "Rs", "Lfe"}));
    EXPECT_EQ(Labels(false), (QStringList{"L", "R"}));
    // Every field shows its coefficient as the profile holds it; C into L is -3 dB.
    for (uint32_t k = 0; k < pGroup->numElems; ++k)
        EXPECT_EQ(Grid().Field(static_cast<int>(k))->text(),
                  MonCntlConf::CoefficientText(Prof(pGroup->elems[k].aParIdx[ELEM_PAR_ACTIVE]),
                                               Prof(pGroup->elems[k].aParIdx[ELEM_PAR_LEVEL])));
    // Fields run row-major, so with 2 columns, field 2 is row 1, column 0.
    EXPECT_EQ(Grid().Field(2)->text(), QStringLiteral("-3.00"));
    EXPECT_EQ(m_pEditor->FDownIn->currentText(), QStringLiteral("5.1"));
    EXPECT_EQ(m_pEditor->FDownOut->currentText(), QStringLiteral("Stereo"));
    // The input pop-up offers no "Multi" entry.
    for (int i = 0; i < m_pEditor->FDownIn->count(); ++i)
        EXPECT_NE(m_pEditor->FDownIn->itemText(i), QStringLiteral("Multi"));
    // A fixed size keeps the screenshot comparable from run to run.
    m_pEditor->resize(1000, 460);
    ProcessEvents();
    Shoot(m_pEditor.get(), "monconf-folddown.png");
}

TEST_F(MonConfFoldDown, TypedCoefficients_AreLimitedSwitchedAndRefused)
{
    Open();
    const uint32_t id = AddPreset(QStringLiteral("5.1>St"));
    const uint32_t k = 3;  // C into R: row 1, column 1
    // These are the profile parameter indices of the cell's on switch and level. They are looked
    // up once and read after each case.
    const uint32_t on = Elem(id, k).aParIdx[ELEM_PAR_ACTIVE];
    const uint32_t level = Elem(id, k).aParIdx[ELEM_PAR_LEVEL];
    const struct {
        const char* typed;
        float on;
        float level;
        const char* shown;
    } cases[] = {
        {"-3", 1.0f, -3.0f, "-3.00"},
        {"20", 1.0f, 12.0f, "12.00"},
        {"-250", 1.0f, -100.0f, "-100.00"},
        {"", 0.0f, 0.0f, ""},
        {"0.5", 1.0f, 0.5f, "0.50"},
        // A sign alone is no number: nothing is written and the stored value shows again.
        {"-", 1.0f, 0.5f, "0.50"},
        {"+", 1.0f, 0.5f, "0.50"},
    };
    // The cases run in order and each starts from what the one before left. "20" is held to 12 and
    // "-250" to -100. An empty entry switches the cell off and stores level 0, and "0.5" switches
    // it back on.
    for (const auto& c : cases) {
        TypeIntoField(static_cast<int>(k), QString::fromLatin1(c.typed));
        EXPECT_FLOAT_EQ(Prof(on), c.on) << c.typed;
        EXPECT_FLOAT_EQ(Prof(level), c.level) << c.typed;
        EXPECT_EQ(Grid().Field(static_cast<int>(k))->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // A pasted text that the field takes but that reads as no number returns to the stored value.
    for (const char* typed : {"1e1", "2E-3"}) {
        // Both texts start from the 0.50 left by the last table case. The ASSERT checks that the
        // field took the pasted text as it stands.
        FoldDownField* p = Grid().Field(static_cast<int>(k));
        p->setFocus();
        p->selectAll();
        p->insert(QString::fromLatin1(typed));  // as a paste does
        ASSERT_EQ(p->text(), QString::fromLatin1(typed));
        QTest::keyClick(p, Qt::Key_Return);
        ProcessEvents();
        EXPECT_EQ(Grid().Field(static_cast<int>(k))->text(), QStringLiteral("0.50")) << typed;
        EXPECT_FLOAT_EQ(Prof(level), 0.5f) << typed;
        EXPECT_FLOAT_EQ(Prof(on), 1.0f) << typed;
    }
}

TEST_F(MonConfFoldDown, FormatPopUps_RebuildTheGridAndNothingSelectedEmptiesAll)
{
    Open();
    // With no matrix selected, the grid has no fields and the input pop-up is empty.
    m_pEditor->FDownList->clearSelection();
    ProcessEvents();
    EXPECT_EQ(Grid().FieldCount(), 0);
    EXPECT_EQ(m_pEditor->FDownIn->count(), 0);
    const uint32_t id = AddPreset(QStringLiteral("5.1>St"));
    // findText gives -1 when the entry is missing, which the ASSERT stops on.
    const int i71 = m_pEditor->FDownIn->findText(QStringLiteral("7.1"));
    ASSERT_GE(i71, 0);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices. The
    // test therefore emits it itself, as a user's pick would.
    m_pEditor->FDownIn->setCurrentIndex(i71);
    emit m_pEditor->FDownIn->activated(i71);
    ProcessEvents();
    // The group's input format becomes the code behind the "7.1" entry.
    EXPECT_EQ(Groups().GetGroup(id, nullptr)->fmtIn, 96u);
    EXPECT_EQ(Grid().NumRows(), 8);
    EXPECT_EQ(Grid().NumColumns(), 2);
    // Eight inputs times two outputs gives 16 fields.
    EXPECT_EQ(Grid().FieldCount(), 16);
    const int iLcr = m_pEditor->FDownOut->findText(QStringLiteral("LCR"));
    m_pEditor->FDownOut->setCurrentIndex(iLcr);
    emit m_pEditor->FDownOut->activated(iLcr);
    ProcessEvents();
    // An LCR output adds a third column, labelled L, C, R.
    EXPECT_EQ(Grid().NumColumns(), 3);
    EXPECT_EQ(Labels(false), (QStringList{"L", "C", "R"}));
    EXPECT_EQ(m_pEditor->FDownOut->currentText(), QStringLiteral("LCR"));

    // Deselecting empties the grid and both pop-ups.
    m_pEditor->FDownList->clearSelection();
    ProcessEvents();
    EXPECT_EQ(Grid().FieldCount(), 0);
    EXPECT_EQ(m_pEditor->FDownIn->count(), 0);
    EXPECT_EQ(m_pEditor->FDownOut->count(), 0);
}

// A choice the profile refuses (a matrix of more than 256 cells) is not taken: the pop-up shows
// the matrix's format again and the grid stays. More outputs than inputs is an ordinary choice.
TEST_F(MonConfFoldDown, FormatPopUps_ARefusedChoiceIsNotTaken)
{
    // This builds a 32-channel custom format, so that 32 inputs into 8 outputs reaches exactly 256
    // cells.
    std::vector<uint32_t> roles(32, 0x800);
    for (uint32_t i = 0; i < 12; ++i)
        roles[i] = 0x800 + i;
    ASSERT_NE(Groups().AddFormat(32, L"Big", roles.data()), VL_INVALID_ID);
    Open();
    const uint32_t id = AddPreset(QStringLiteral("5.1>St"));
    struct CASE {
        QComboBox* pBox;
        const char* choice;
        const char* shown;
        uint32_t cells;
    };
    // The cases carry over in order. Six inputs into 7.1 gives 6 x 8 = 48. Big into 7.1 gives 32 x
    // 8 = 256. 9.1.6 would make 32 x 16 = 512, so it is refused: the pop-up shows 7.1 again and
    // the cell count stays at 256.
    const CASE cases[] = {
        {m_pEditor->FDownOut, "7.1", "7.1", 48},     // eight outputs from six inputs
        {m_pEditor->FDownIn, "Big", "Big", 256},     // 32 x 8 is the largest matrix ...
        {m_pEditor->FDownOut, "9.1.6", "7.1", 256},  // ... 32 x 16 is too large
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.choice);
        const int i = c.pBox->findText(QString::fromLatin1(c.choice));
        ASSERT_GE(i, 0);
        c.pBox->setFocus();
        c.pBox->setCurrentIndex(i);
        emit c.pBox->activated(i);
        ProcessEvents();
        EXPECT_EQ(c.pBox->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(Groups().GetGroup(id, nullptr)->numElems, c.cells);
    }
    // The grid keeps the 256 fields of the matrix as it was before the refusal.
    EXPECT_EQ(Grid().FieldCount(), 256);
}

TEST_F(MonConfFoldDown, FieldOfAMatrixThatLostTheSelection_WritesNothing)
{
    Open();
    const uint32_t a = AddPreset(QStringLiteral("5.1>St"));
    const uint32_t b = AddPreset(QStringLiteral("LCR>St"));
    // Row 0 is the 5.1>St matrix, a.
    m_pEditor->FDownList->SelectRow(0);
    ProcessEvents();
    FoldDownField* p = Grid().Field(0);
    ASSERT_TRUE(p);
    p->setFocus();
    // setText without Return leaves the edit open, so nothing has been written yet.
    p->setText(QStringLiteral("-7"));
    // These levels are read while the edit is still open, so they are the stored values the "-7"
    // must not replace.
    const float aBefore = Prof(Elem(a, 0).aParIdx[ELEM_PAR_LEVEL]);
    const float bBefore = Prof(Elem(b, 0).aParIdx[ELEM_PAR_LEVEL]);
    // The selection moves while the field is still being edited.
    m_pEditor->FDownList->SelectRow(1);
    ProcessEvents();
    EXPECT_FLOAT_EQ(Prof(Elem(a, 0).aParIdx[ELEM_PAR_LEVEL]), aBefore);
    EXPECT_FLOAT_EQ(Prof(Elem(b, 0).aParIdx[ELEM_PAR_LEVEL]), bBefore);
    m_pEditor->FDownList->clearSelection();
    ProcessEvents();
    // A field that belongs to no grid, sent in with nothing selected, is refused and writes
    // nothing.
    FoldDownField stray(nullptr);
    stray.setText(QStringLiteral("-7"));
    EXPECT_FALSE(m_pEditor->FoldDownFieldChanged(&stray, 0, 0));
    EXPECT_FLOAT_EQ(Prof(Elem(b, 0).aParIdx[ELEM_PAR_LEVEL]), bBefore);
}

// The grid alone.
class FoldDownGrid : public ::testing::Test {
protected:
    // The small size makes larger grids scroll both ways.
    FoldDownGrid()
    {
        m_Grid.resize(260, 160);
        // The callback records each ended edit with its field, row and column, and accepts it by
        // returning true.
        m_Grid.SetParent([this](FoldDownField* p, int r, int c) {
            m_vEnded.push_back({p, r, c});
            return true;
        });
        // The grid must be shown for focus, Tab and grab() to work.
        m_Grid.show();
        Process();
    }
    // Three passes let queued layout, focus and scroll events settle.
    static void Process()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    struct SEnded {
        FoldDownField* p;
        int row, col;
    };
    std::vector<SEnded> m_vEnded;
    FoldDownMatrix m_Grid;
};

TEST_F(FoldDownGrid, Sizes_FieldsInRowMajorOrderAndLabelsFromOne)
{
    // An empty grid still has both corner labels (index 0), but no others, and every setter fails.
    m_Grid.SetSizeCols(0, 0);
    EXPECT_EQ(m_Grid.FieldCount(), 0);
    EXPECT_TRUE(m_Grid.ColumnLabel(0) && m_Grid.RowLabel(0));
    EXPECT_FALSE(m_Grid.ColumnLabel(1) || m_Grid.RowLabel(1));
    EXPECT_FALSE(m_Grid.SetFieldStr(0, QStringLiteral("1")));
    EXPECT_FALSE(m_Grid.SetRowLabel(0, QStringLiteral("L")));

    // Two columns by six rows gives 12 fields. Field 3 = 1 * 2 + 1, so it is row 1, column 1.
    m_Grid.SetSizeCols(2, 6);
    ASSERT_EQ(m_Grid.FieldCount(), 12);
    EXPECT_EQ(m_Grid.Field(3)->Row, 1);
    EXPECT_EQ(m_Grid.Field(3)->Col, 1);
    EXPECT_TRUE(m_Grid.SetFieldStr(11, QStringLiteral("-6.00")));
    EXPECT_FALSE(m_Grid.SetFieldStr(12, QStringLiteral("x")));
    // Label index 0 writes RowLabel(1), because labels count from 1. RowLabel(0), the corner,
    // stays empty.
    EXPECT_TRUE(m_Grid.SetRowLabel(0, QStringLiteral("L")));
    EXPECT_EQ(m_Grid.RowLabel(1)->text(), QStringLiteral("L"));
    EXPECT_EQ(m_Grid.RowLabel(0)->text(), QString());
    // Index 6 is past the last of six rows.
    EXPECT_FALSE(m_Grid.SetRowLabel(6, QStringLiteral("x")));
    EXPECT_TRUE(m_Grid.SetColumnLabel(1, QStringLiteral("R")));
    EXPECT_FALSE(m_Grid.SetColumnLabel(2, QStringLiteral("x")));
    // A field sits in its cell, one point inside.
    const QSize s = m_Grid.LabelSize();
    EXPECT_EQ(m_Grid.Field(3)->geometry(),
              QRect(2 * s.width() + 1, 2 * s.height() + 1, s.width() - 2, s.height() - 2));
}

TEST_F(FoldDownGrid, Editing_TabRingsAndEndingReportsRowAndColumn)
{
    // Three columns by four rows gives 12 fields, and field 11 is the last.
    m_Grid.SetSizeCols(3, 4);
    Process();
    FoldDownField* pLast = m_Grid.Field(11);
    pLast->setFocus();
    Process();
    // Tab from the last field wraps to the first.
    QTest::keyClick(pLast, Qt::Key_Tab);
    Process();
    EXPECT_EQ(QApplication::focusWidget(), m_Grid.Field(0));
    QTest::keyClick(m_Grid.Field(0), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), m_Grid.Field(1));
    m_vEnded.clear();
    // Field 1 is row 0, column 1, which is what the callback must report.
    QTest::keyClicks(m_Grid.Field(1), QStringLiteral("-4.5"));
    QTest::keyClick(m_Grid.Field(1), Qt::Key_Return);
    ASSERT_FALSE(m_vEnded.empty());
    EXPECT_EQ(m_vEnded.back().p, m_Grid.Field(1));
    EXPECT_EQ(m_vEnded.back().row, 0);
    EXPECT_EQ(m_vEnded.back().col, 1);
    // The float validator refuses what is no number.
    QTest::keyClicks(m_Grid.Field(2), QStringLiteral("1.2.3x"));
    // Each key is checked on its own. "1", "." and "2" are taken, the second "." is refused, "3"
    // is taken and "x" is refused, leaving "1.23".
    EXPECT_EQ(m_Grid.Field(2)->text(), QStringLiteral("1.23"));
}

TEST_F(FoldDownGrid, Scrolling_LabelsStayPutAndAFocusedFieldComesFullyIntoView)
{
    // A 12 x 16 grid in a 260 x 160 view needs both scroll bars.
    m_Grid.SetSizeCols(12, 16);
    for (int i = 0; i < 12; ++i)
        m_Grid.SetColumnLabel(i, QStringLiteral("C%1").arg(i));
    for (int i = 0; i < 16; ++i)
        m_Grid.SetRowLabel(i, QStringLiteral("R%1").arg(i));
    for (int i = 0; i < m_Grid.FieldCount(); ++i)
        m_Grid.SetFieldStr(i, QStringLiteral("%1").arg(i));
    Process();
    const QSize s = m_Grid.LabelSize();
    QWidget* pView = m_Grid.viewport();
    const QImage before = pView->grab().toImage();
    // Down: the column-label strip and the corner stay as they were, the row labels move.
    m_Grid.verticalScrollBar()->setValue(3 * s.height());
    Process();
    const QImage down = pView->grab().toImage();
    // The strip stops one pixel short of the label height.
    const QRect topStrip(0, 0, pView->width(), s.height() - 1);
    EXPECT_EQ(before.copy(topStrip), down.copy(topStrip));
    EXPECT_NE(before.copy(QRect(0, s.height(), s.width() - 1, 3 * s.height())),
              down.copy(QRect(0, s.height(), s.width() - 1, 3 * s.height())));
    // After scrolling three rows, label 4 (row 3) sits just under the column strip.
    EXPECT_EQ(m_Grid.RowLabel(4)->pos(), QPoint(0, s.height()));
    // Right: the row-label strip stays as it was.
    m_Grid.horizontalScrollBar()->setValue(2 * s.width());
    Process();
    const QImage right = pView->grab().toImage();
    const QRect leftStrip(0, 0, s.width() - 1, pView->height());
    EXPECT_EQ(down.copy(leftStrip), right.copy(leftStrip));
    // After scrolling two columns, label 3 (column 2) sits just right of the corner, and the
    // corner stays at the origin.
    EXPECT_EQ(m_Grid.ColumnLabel(3)->pos(), QPoint(s.width(), 0));
    EXPECT_EQ(m_Grid.ColumnLabel(0)->pos(), QPoint(0, 0));

    // A field under the labels and one beyond the view come fully into view, 2 points to spare
    // (the first field has its one point of cell border only).
    const struct {
        int index;
        int spare;
    } cases[] = {{3 * 12 + 2, 2}, {15 * 12 + 11, 2}, {1 * 12 + 4, 2}, {0, 1}};
    for (const auto& c : cases) {
        FoldDownField* p = m_Grid.Field(c.index);
        p->setFocus();
        Process();
        // This is the part of the content not hidden by the label strips, in content coordinates.
        const QRect visible(m_Grid.horizontalScrollBar()->value() + s.width(),
                            m_Grid.verticalScrollBar()->value() + s.height(), pView->width() - s.width(),
                            pView->height() - s.height());
        EXPECT_TRUE(visible.contains(p->geometry().adjusted(-c.spare, -c.spare, c.spare, c.spare)))
            << c.index << " field " << p->geometry().x() << "," << p->geometry().y() << " view "
            << visible.x() << "," << visible.y() << " " << visible.width() << "x" << visible.height();
    }
    // Field 40 is row 3, column 4, which gives the screenshot a scrolled view.
    m_Grid.Field(40)->setFocus();
    Process();
    Shoot(&m_Grid, "monconf-folddown-scrolled.png");
}

TEST_F(FoldDownGrid, Borders_ShowOnlyWhenAskedBeforeSizing)
{
    m_Grid.SetSizeCols(2, 2);
    Process();
    // This counts the visible frames directly under the viewport, leaving out labels.
    auto lines = [&] {
        int n = 0;
        for (QFrame* f : m_Grid.viewport()->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QLabel*>(f) && f->isVisible())
                ++n;
        return n;
    };
    EXPECT_EQ(lines(), 0);
    // Asking for borders changes nothing until the next sizing builds the grid again.
    m_Grid.setShowBorders(true);
    EXPECT_EQ(lines(), 0);
    m_Grid.SetSizeCols(2, 2);
    Process();
    EXPECT_EQ(lines(), 2);
}

}  // namespace
