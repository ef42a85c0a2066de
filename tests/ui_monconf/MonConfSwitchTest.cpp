// Switch tables of a Pult layer and of the LYRAST front panel, the menu of fitting functions,
// what a pick stores and how the row then reads, and the front panel's colour wells.
#include <QImage>
#include <QTest>
#include <QToolButton>

#include "shared/vocab/VlParamIds.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// Fixture for the switch tables. There are two monitors on one input: "Control Room" over output
// "Main" and "Booth" over "Booth L/R". The helpers read table cells, menus and the stored switch
// records.
class MonConfSwitch : public MonConf {
protected:
    void SetUpProfile(const wchar_t* mainType)
    {
        AddUnit(L"800001", mainType, 1);
        Bind(L"800001");
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
        const uint32_t in = AddSet(L"DAW", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 2});
        const uint32_t out = AddSet(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {17, 18});
        // Kept so that ExpectRenamesReachTheSwitchRow can rename the output set.
        m_nOut = out;
        const uint32_t booth = AddSet(L"Booth L/R", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {19, 20});
        m_nMon = AddMonitor(L"Control Room", {out}, {in});
        m_nBooth = AddMonitor(L"Booth", {booth}, {in});
    }
    void SetUp() override
    {
        SetUpProfile(L"KALO");
        AddUnit(L"P1", L"PEN", 11);
        Open();
        ASSERT_TRUE(PickIn(m_pEditor->PultList, -1, QStringLiteral("Unit P1, ID: 11, SN: P1")));
        // Row 1 is the first layer of P1, so PultSwitch lists that layer's switches. Row 0 is the
        // unit row.
        SelectRow(m_pEditor->PultList, 1);
    }
    void SelectRow(COutlineView* pView, int row)
    {
        pView->SelectNode(pView->NodeAtRow(row));
        ProcessEvents();
    }
    // Gives one cell per table row under the named header, in row order.
    QStringList Column(CRowTableView* pTable, const QString& column)
    {
        QStringList v;
        for (int r = 0; r < pTable->Model()->rowCount(); ++r)
            v << pTable->Model()->Cell(r, column);
        return v;
    }
    // The four cells come in the order that the expected lists in APickIsStoredAndTheRowReadsIt
    // use.
    QStringList RowCells(CRowTableView* pTable, int row)
    {
        QStringList v;
        for (const char* c : {"Monitor", "Group", "Element", "Function"})
            v << pTable->Model()->Cell(row, QString::fromLatin1(c));
        return v;
    }
    QStringList SubmenuTitles(CRowTableView* pTable, int row, const QString& title)
    {
        pTable->ContextClickRow(row);
        ProcessEvents();
        QAction* a = FindAction(pTable->Menu(), title);
        // Empty when the item is missing or has no submenu. The menu is then closed without a
        // pick.
        QStringList v = a && a->menu() ? Titles(a->menu()) : QStringList{};
        pTable->Menu()->hide();
        return v;
    }
    // Reads the record straight from the profile, apart from what the table shows.
    SPultSwitch Stored(uint32_t place, uint32_t layer, uint32_t sw)
    {
        SPultSwitch rec;
        m_pProf->GetPultConfig()->GetSwitch(place, layer, sw, &rec);
        return rec;
    }
    // Writes the monitor's EuCon mode parameter found by its group number. A failed lookup returns
    // from this function.
    void SetEuConMode(uint32_t mon, float mode)
    {
        IVlParams* p = m_pProf->GetProfParams(0);
        uint32_t i = 0;
        ASSERT_EQ(p->GetParamIndex(kPidMonEuConMode, Groups().GetGroup(mon, nullptr)->num, &i), PR_DONE);
        p->SetParam(i, mode, nullptr, 0, false, false, 0, false, false);
    }
    void SaveShot(QWidget* pPage, const char* pName)
    {
        // The page must be the current tab before the shot, or another page would be captured.
        m_pEditor->MainTabView->setCurrentWidget(pPage);
        ProcessEvents();
        Shoot(m_pEditor.get(), pName);
    }

    // A renamed monitor or set shows its new name in a switch row that uses it, with the same
    // layer still selected.
    void ExpectRenamesReachTheSwitchRow(CRowTableView* pTable, int row)
    {
        const QStringList before = RowCells(pTable, row);
        // Only the Monitor cell must name the monitor before the rename.
        ASSERT_EQ(before.mid(0, 1), QStringList{"Control Room"});
        ASSERT_EQ(Groups().RenameGroup(m_nMon, L"Studio A", false), VL_OK);
        ProcessEvents();
        QStringList expected = before;
        expected[0] = QStringLiteral("Studio A");
        EXPECT_EQ(RowCells(pTable, row), expected);
        // The set is renamed only when the row's Element cell names "Main", as for a switch bound
        // to one of its channels.
        if (before[2] == QLatin1String("Main")) {
            ASSERT_EQ(Groups().RenameGroup(m_nOut, L"Mains", false), VL_OK);
            ProcessEvents();
            expected[2] = QStringLiteral("Mains");
            EXPECT_EQ(RowCells(pTable, row), expected);
        }
    }

    uint32_t m_nMon = 0, m_nBooth = 0, m_nOut = 0;
};

// Front-panel variant: "LYRAST" main unit, no Pult attached. The control-room monitor gets mode 1
// and "Booth" gets mode 3, which decides which Cue layers offer it. Row 0 ("Control Room 1") is
// selected.
class MonConfFrontSwitch : public MonConfSwitch {
protected:
    void SetUp() override
    {
        SetUpProfile(L"LYRAST");
        SetEuConMode(m_nMon, 1.0f);    // "Control Room"
        SetEuConMode(m_nBooth, 3.0f);  // "Monitor B"
        Open();
        SelectRow(m_pEditor->LyraStList, 0);
    }
};

}  // namespace

TEST_F(MonConfSwitch, PultLayerListsItsTwelveSwitches)
{
    CRowTableView* pTable = m_pEditor->PultSwitch;
    EXPECT_EQ(Column(pTable, QStringLiteral("Switch")),
              (QStringList{"1", "2", "3", "A", "B", "C", "Ref", "Dim", "Talk", "Cut", "External", "Level"}));
    // The unit's own row shows no switches.
    SelectRow(m_pEditor->PultList, 0);
    EXPECT_EQ(pTable->Model()->rowCount(), 0);
}

// A Ctrl+click on the selected layer deselects it, as the user would; the switch rows go with it
// and the switch menu has nothing to offer.
static void DeselectByClick(COutlineView* pView)
{
    // A layer must be selected on entry.
    const QModelIndex i = pView->Model()->IndexOf(pView->SelectedNode());
    ASSERT_TRUE(i.isValid());
    // Ctrl+click on the centre of the selected row's rect toggles the selection off.
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, Qt::ControlModifier, pView->visualRect(i).center());
    // Lets the deselection reach the switch table before it is checked.
    ProcessEditorEvents();
    ASSERT_EQ(pView->SelectedNode(), nullptr);
}

TEST_F(MonConfSwitch, DeselectingTheLayerEmptiesTheTable)
{
    CRowTableView* pTable = m_pEditor->PultSwitch;
    ASSERT_EQ(pTable->Model()->rowCount(), 12);
    DeselectByClick(m_pEditor->PultList);
    EXPECT_EQ(pTable->Model()->rowCount(), 0);
    // Besides the rows, the editor's switch-list contents and the empty-space menu are also empty.
    EXPECT_TRUE(m_pEditor->SwitchListContents().isEmpty());
    EXPECT_TRUE(MenuTitles(pTable, -1).isEmpty());
}

TEST_F(MonConfFrontSwitch, DeselectingTheLayerEmptiesTheTable)
{
    CRowTableView* pTable = m_pEditor->LyraStSwitch;
    ASSERT_EQ(pTable->Model()->rowCount(), 6);
    DeselectByClick(m_pEditor->LyraStList);
    EXPECT_EQ(pTable->Model()->rowCount(), 0);
    EXPECT_TRUE(MenuTitles(pTable, -1).isEmpty());
}

TEST_F(MonConfSwitch, MenusOfferWhatFitsTheSwitch)
{
    CRowTableView* pTable = m_pEditor->PultSwitch;
    // The level control.
    EXPECT_EQ(MenuTitles(pTable, 11),
              (QStringList{"Unassigned", "-", "Dim Level", "TBack Level", "Control Room", "Booth"}));
    EXPECT_EQ(SubmenuTitles(pTable, 11, QStringLiteral("Control Room")),
              (QStringList{"Speaker Level", "-", "Sources"}));
    EXPECT_EQ(SubmenuTitles(pTable, 11, QStringLiteral("DAW")), QStringList{"Element Level"});
    // Every other switch.
    EXPECT_EQ(MenuTitles(pTable, 0), (QStringList{"Unassigned", "-", "TBack Active, Latch",
                                                  "TBack Active, Raw", "Control Room", "Booth"}));
    EXPECT_EQ(SubmenuTitles(pTable, 0, QStringLiteral("Control Room")),
              (QStringList{"Dim Speakers", "Mute Speakers", "Reference Lock", "Mon. Delay Enable",
                           "Sources Summed", "-", "Sources", "Outputs"}));
    // "Main" is reached inside the "Outputs" submenu. Its items end with a separator and one entry
    // per channel of the stereo set.
    const QStringList outputs = SubmenuTitles(pTable, 0, QStringLiteral("Main"));
    ASSERT_GE(outputs.size(), 3);
    EXPECT_EQ(outputs.front(), QStringLiteral("Element Active"));
    EXPECT_EQ(outputs.mid(outputs.indexOf(QStringLiteral("-"))), (QStringList{"-", "Left", "Right"}));
}

TEST_F(MonConfSwitch, APickIsStoredAndTheRowReadsIt)
{
    CRowTableView* pTable = m_pEditor->PultSwitch;
    // row is the table row, sw the switch index in the stored layer. They match for rows 0 to 3,
    // but row 10 ("External") is switch 11 and row 11 ("Level") is switch 12.
    struct CASE {
        int row;
        uint32_t sw;
        const char* item;
        uint32_t mode;
        QStringList cells;  // Monitor, Group, Element, Function
    };
    const CASE cases[] = {
        {0, 0, "TBack Active, Raw", PULT_MODE_RAW, {"< common >", "-", "-", "TBack Active, Raw"}},
        {1, 1, "TBack Active, Latch", PULT_MODE_LATCH, {"< common >", "-", "-", "TBack Active, Latch"}},
        {2, 2, "Dim Speakers", PULT_MODE_MULTI, {"Control Room", "-", "-", "Dim Speakers"}},
        {3, 3, "Left", PULT_MODE_MULTI, {"Control Room", "Outputs", "Main", "Left"}},
        {11, 12, "Dim Level", PULT_MODE_MULTI, {"< common >", "-", "-", "Dim Level"}},
        // The profile keeps an unbound switch in mode "None".
        {10, 11, "Unassigned", PULT_MODE_NONE, {"-", "-", "-", "-"}},
    };
    for (const CASE& c : cases) {
        ASSERT_TRUE(PickIn(pTable, c.row, QString::fromLatin1(c.item))) << c.item;
        // Place 0, layer index 0 is the layer selected in SetUp.
        const SPultSwitch rec = Stored(0, 0, c.sw);
        EXPECT_EQ(rec.mode, c.mode) << c.item;
        // The param is negative exactly for "Unassigned".
        EXPECT_EQ(rec.param < 0, QString::fromLatin1(c.item) == QLatin1String("Unassigned")) << c.item;
        EXPECT_EQ(RowCells(pTable, c.row), c.cells) << c.item;
    }
    // A source's level on the level control names its part.
    ASSERT_TRUE(PickIn(pTable, 11, QStringLiteral("Element Level")));
    EXPECT_EQ(RowCells(pTable, 11), (QStringList{"Control Room", "Sources", "DAW", "Element Level"}));
    SaveShot(m_pEditor->PultTab, "monconf-pult.png");
}

TEST_F(MonConfSwitch, RenamedGroupsShowInTheSwitchRowsThatUseThem)
{
    // Binding "Left" of "Main" gives the row a monitor and an element, so both renames can be
    // checked.
    ASSERT_TRUE(PickIn(m_pEditor->PultSwitch, 3, QStringLiteral("Left")));
    ExpectRenamesReachTheSwitchRow(m_pEditor->PultSwitch, 3);
}

TEST_F(MonConfFrontSwitch, RenamedGroupsShowInTheSwitchRowsThatUseThem)
{
    // The titles are taken first so that a failed pick prints what row 5 ("Encoder") offered.
    const QStringList items = MenuTitles(m_pEditor->LyraStSwitch, 5);
    ASSERT_TRUE(PickIn(m_pEditor->LyraStSwitch, 5, QStringLiteral("Speaker Level")))
        << items.join(", ").toStdString();
    ExpectRenamesReachTheSwitchRow(m_pEditor->LyraStSwitch, 5);
}

TEST_F(MonConfFrontSwitch, FrontPanelRowsWellsAndMonitorsOfTheLayer)
{
    CRowTableView* pTable = m_pEditor->LyraStSwitch;
    EXPECT_EQ(Column(pTable, QStringLiteral("Switch")),
              (QStringList{"A", "B", "C", "External", "Encoder Press", "Encoder"}));
    const int colour = pTable->Model()->ColumnOf(QStringLiteral("Colour"));
    for (int r = 0; r < 6; ++r) {
        auto* pCell =
            qobject_cast<ColorSelectorTableViewCell*>(pTable->indexWidget(pTable->Model()->index(r, colour)));
        ASSERT_TRUE(pCell) << r;
        // Rows 3 ("External") and 4 ("Encoder Press") have no visible colour well. The other four
        // do.
        EXPECT_EQ(pCell->colorField->isVisibleTo(pCell), r != 3 && r != 4) << r;
    }
    // Control-room layers offer the control-room monitor, "Cue 2" the one on "Monitor B", "Cue 4"
    // none.
    EXPECT_EQ(MenuTitles(pTable, 5),
              (QStringList{"Unassigned", "-", "Dim Level", "TBack Level", "Control Room"}));
    // Front-panel row 5 is "Cue 2". With the Booth's mode 3 it offers "Booth" instead of "Control
    // Room".
    SelectRow(m_pEditor->LyraStList, 5);
    EXPECT_EQ(MenuTitles(pTable, 0),
              (QStringList{"Unassigned", "-", "TBack Active, Latch", "TBack Active, Raw", "Booth"}));
    // Row 7 is "Cue 4". No monitor has a mode that maps to it, so only the common items remain.
    SelectRow(m_pEditor->LyraStList, 7);
    EXPECT_EQ(MenuTitles(pTable, 0),
              (QStringList{"Unassigned", "-", "TBack Active, Latch", "TBack Active, Raw"}));
}

TEST_F(MonConfFrontSwitch, PickedColourIsStoredOnceWithFullAlpha)
{
    CRowTableView* pTable = m_pEditor->LyraStSwitch;
    const int colour = pTable->Model()->ColumnOf(QStringLiteral("Colour"));
    auto* pCell =
        qobject_cast<ColorSelectorTableViewCell*>(pTable->indexWidget(pTable->Model()->index(1, colour)));
    ASSERT_TRUE(pCell);
    // An unbound switch keeps the profile's own colours: bind "B" first.
    ASSERT_TRUE(PickIn(pTable, 1, QStringLiteral("TBack Active, Latch")));
    // Row 1 ("B") is stored as switch 6 of the front place's layer 0.
    const SPultSwitch before = Stored(PULT_FRONT_PLACE, 0, 6);
    // The recording services answer the next colour request with this queued colour. Its
    // components 1.0, 0.5 and 0.25 are stored as 255, 127 and 63.
    m_Services.m_dColours.push_back(QColor::fromRgbF(1.0f, 0.5f, 0.25f));
    pCell->colorField->click();
    ProcessEvents();
    // Only onColour changes. The param and offColour must stay as they were.
    SPultSwitch after = Stored(PULT_FRONT_PLACE, 0, 6);
    EXPECT_EQ(after.onColour, (CVlColour{255, 127, 63, 255}));
    EXPECT_EQ(after.param, before.param);
    EXPECT_EQ(after.offColour, before.offColour);
    EXPECT_EQ(pTable->Model()->Rows()[1].value(QStringLiteral("Colour")).value<QColor>(),
              QColor(255, 127, 63));
    // A cancelled panel stores nothing.
    pCell->colorField->click();
    ProcessEvents();
    EXPECT_EQ(Stored(PULT_FRONT_PLACE, 0, 6), after);
    SaveShot(m_pEditor->LyraStudioTab, "monconf-frontpanel.png");
    // The well shows the picked colour in its middle.
    const QImage well = pCell->colorField->grab().toImage();
    // The pixel is read at the centre of the grabbed well.
    EXPECT_EQ(QColor(well.pixel(well.width() / 2, well.height() / 2)), QColor(255, 127, 63));
}
