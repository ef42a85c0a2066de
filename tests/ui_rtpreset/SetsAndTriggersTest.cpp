// The source-set and trigger tables of the routing-preset editor over a recording fake unit
// with a few interfaces: channel names, the cell menus and what they write, trigger texts and
// colours, set headers, and a picture of both tables.
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "app/ui/rtpreset/RtPreChannelNames.h"
#include "app/ui/rtpreset/RtPreParams.h"
#include "app/ui/rtpreset/RtPreTableModel.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/ui_rtpreset/RtPreFixture.h"

namespace {

// Sources: Analog 0..3 and 21..31, AES 4..8, MADI 9..12 and 20, ADAT 13..16; 17..19 absent.
// Destinations: Line Out 0..7, Phones 8..15.
std::vector<int> SourceInterfaces()
{
    // The index is the source channel and the value its position in the interface list given in
    // SetUp (0 Analog, 1 AES, 2 ADAT, 3 MADI); -1 marks a channel that does not exist, and
    // channels 21..31 stay at 0.
    std::vector<int> v(32, 0);
    for (int c = 4; c <= 8; ++c)
        v[c] = 1;
    for (int c : {9, 10, 11, 12, 20})
        v[c] = 3;
    for (int c = 13; c <= 16; ++c)
        v[c] = 2;
    for (int c = 17; c <= 19; ++c)
        v[c] = -1;
    return v;
}

class RtPreSets : public RtPreWindowFixture {
protected:
    void SetUp() override
    {
        // Only preset 0 is used below; the destinations put channels 8..15 on Phones, so Phones
        // ch. 2 is channel 9.
        AddRoutingPresets(m_Unit, 4);
        AddMatrixSide(m_Unit, false, {L"Analog", L"AES", L"ADAT", L"MADI"}, SourceInterfaces());
        std::vector<int> dests(16, 0);
        for (int c = 8; c < 16; ++c)
            dests[c] = 1;
        AddMatrixSide(m_Unit, true, {L"Line Out", L"Phones"}, dests);
        // Because channel 22's source type is not offered, that channel shows as "< invalid >" and
        // is skipped when Analog channels are counted.
        m_Unit.SetCaps(m_Unit.IndexOf(kPidRouteSrcType, 22), PR_NOT_PRESENT);
        // Channel 5 is the second AES channel and channel 15 the third ADAT one, which is where
        // "Kick" and "Crowd" show up in the names below.
        m_Unit.StoreText(m_Unit.IndexOf(kPidInputLabel, 5), L"Kick");
        m_Unit.StoreText(m_Unit.IndexOf(kPidInputLabel, 15), L"Crowd");
        // Preset 0 is in use with sort order 1 and four channels, which is what ClickPreset(0) in
        // OpenOnPreset picks.
        StorePreset(m_Unit, 0, L"Show", 1.0f, 1.0f, 4.0f);
    }
    void OpenOnPreset(float channels = 4.0f)
    {
        // The channel count is stored before the window opens and sets the number of rows of the
        // set table, for example three rows for 3.0.
        m_Unit.Store(IndexOf(kPidPresetChannels, 0), channels);
        ListUnit(m_Unit, L"SN1");
        Open();
        ClickPreset(0);
    }
    void StoreIn(uint32_t s, uint32_t r, float value)
    {
        // The stored value is the source channel plus one, with 0 meaning empty: 6.0 stands for
        // channel 5, "AES, ch. 2".
        m_Unit.Store(IndexOf(kPidPresetInChan, RtPreInChannel(0, s, r)), value);
    }
    std::vector<SMenuItem> SetMenu(int row, int column, const QStringList& path = {})
    {
        QTableView* pTable = m_pWin->SetTable();
        // Scrolling first brings far rows such as 250 into the viewport, so that the right click
        // lands on a visible cell.
        pTable->scrollTo(pTable->model()->index(row, column));
        return ContextMenuAt(pTable, CellPoint(pTable, row, column), path);
    }
    std::vector<SMenuItem> TriggerMenu(int row, int column, const QStringList& path = {})
    {
        return ContextMenuAt(m_pWin->TriggerTable(), CellPoint(m_pWin->TriggerTable(), row, column), path);
    }
    // The values written, as (id, channel, value).
    std::vector<std::tuple<uint32_t, uint32_t, float>> Written()
    {
        std::vector<std::tuple<uint32_t, uint32_t, float>> v;
        for (const SWrite& w : Writes(m_Unit))
            v.emplace_back(w.id, w.channel, w.value);
        return v;
    }
    QString SetCell(int row, const char* id) const
    {
        // Values are looked up by column id rather than by position.
        return m_pWin->SetModel()->Value(row, QString::fromLatin1(id)).toString();
    }
    QString TriggerCell(int row, const char* id) const
    {
        return m_pWin->TriggerModel()->Value(row, QString::fromLatin1(id)).toString();
    }
};

TEST_F(RtPreSets, ChannelNamesCountValidChannelsOfTheirInterface)
{
    m_Unit.StoreText(m_Unit.IndexOf(kPidInputAlias, 6), L"Snare");
    m_Unit.StoreText(m_Unit.IndexOf(kPidInputLabel, 6), L"Top");
    struct {
        uint32_t channel;
        bool dest, label;
        const char* name;  // nullptr: none can be made
    } const aCases[] = {
        {5, false, true, "AES, ch. 2 - Kick"},
        {5, false, false, "AES, ch. 2"},
        {6, false, true, "AES, ch. 3 (Snare) - Top"},
        {6, false, false, "AES, ch. 3 (Snare)"},
        {27, false, true, "Analog, ch. 10"},  // 0..3, 21, 23..27: channel 22 is not offered
        {22, false, true, "< invalid >"},
        {20, false, true, "MADI, ch. 5"},
        {18, false, true, nullptr},
        {9, true, true, "Phones, ch. 2"},
    };
    CRtPreChannelNames sources(&m_Unit, false), dests(&m_Unit, true);
    for (const auto& c : aCases) {
        QString text;
        // A channel with no interface (18) gets no name at all. A channel whose type is not
        // offered (22) still gets "< invalid >".
        const bool bMade = (c.dest ? dests : sources).Name(c.channel, c.label, &text);
        EXPECT_EQ(bMade, c.name != nullptr) << c.channel;
        if (c.name) {
            EXPECT_EQ(text.toStdString(), c.name) << c.channel;
        }
        // One name alone comes out the same as from the namer of a whole refresh.
        QString single;
        RoutingPresetsViewController::GetXpointText(&m_Unit, c.channel, c.dest, c.label, &single);
        EXPECT_EQ(single, text);
    }
    // An interface the unit does not offer makes its channels invalid.
    m_Unit.SetCapsForValue(m_Unit.IndexOf(kPidRouteSources, 0), 1.0f, PR_NOT_PRESENT);
    QString text;
    EXPECT_TRUE(RoutingPresetsViewController::GetXpointText(&m_Unit, 5, false, true, &text));
    EXPECT_EQ(text, QStringLiteral("< invalid >"));
}

TEST_F(RtPreSets, RowsShowOutputsAndSourcesUpToTheChannelCount)
{
    // Output row 1 holds 10, destination channel 9, which is Phones ch. 2. Row 1 of source set 4
    // holds 14, channel 13, the first ADAT channel.
    m_Unit.Store(IndexOf(kPidPresetOutChan, RtPreOutChannel(0, 1)), 10.0f);
    StoreIn(0, 1, 6.0f);
    StoreIn(3, 1, 14.0f);
    OpenOnPreset(3.0f);
    // A channel count of 3 gives three rows. The Index column counts from 1, and an empty source
    // (row 0 of set 1) shows as empty text.
    ASSERT_EQ(m_pWin->SetModel()->rowCount(), 3);
    EXPECT_EQ(SetCell(1, "Index"), QStringLiteral("2"));
    EXPECT_EQ(SetCell(1, "Outputs"), QStringLiteral("Phones, ch. 2"));
    EXPECT_EQ(SetCell(1, "InputSet1"), QStringLiteral("AES, ch. 2 - Kick"));
    EXPECT_EQ(SetCell(1, "InputSet4"), QStringLiteral("ADAT, ch. 1"));
    EXPECT_EQ(SetCell(0, "InputSet1"), QString());
}

TEST_F(RtPreSets, NextChannelsFollowTheRowAboveInItsInterface)
{
    StoreIn(0, 2, 10.0f);  // source channel 9, the first of MADI
    struct {
        float channels;
        std::vector<QString> top;
    } const aCases[] = {
        {4, {"MADI, ch. 2", "-", "Analog", "AES", "ADAT", "MADI"}},
        {8, {"MADI, ch. 2", "Add next 4 available MADI channels", "-", "Analog", "AES", "ADAT", "MADI"}},
    };
    // With four channels row 3 is the last, so only the next MADI channel is offered. With eight,
    // rows 4..7 are free and "Add next 4" appears.
    for (const auto& c : aCases) {
        OpenOnPreset(c.channels);
        EXPECT_EQ(Titles(SetMenu(3, 2)), c.top) << c.channels;
        // The window is dropped and the inventory emptied, so the next OpenOnPreset can list SN1
        // afresh.
        m_pWin.reset();
        m_Host.m_Invent.ClearDevices();
    }
    OpenOnPreset(8.0f);
    // Row 0 has no row above; its menu offers the interfaces only.
    EXPECT_EQ(Titles(SetMenu(0, 2)), (std::vector<QString>{"Analog", "AES", "ADAT", "MADI"}));
    m_Unit.m_vSetCalls.clear();
    SetMenu(3, 2, {"Add next 4 available MADI channels"});
    // The four new values land on rows 3..6 of set 1. After MADI channels 10, 11 and 12, the next
    // MADI channel is 20 (value 21), because 13..19 belong to ADAT or do not exist.
    const uint32_t first = RtPreInChannel(0, 0, 3);
    const std::vector<std::tuple<uint32_t, uint32_t, float>> expected = {{kPidPresetInChan, first, 11},
                                                                         {kPidPresetInChan, first + 1, 12},
                                                                         {kPidPresetInChan, first + 2, 13},
                                                                         {kPidPresetInChan, first + 3, 21}};
    EXPECT_EQ(Written(), expected);
    // Row 6 then shows channel 20 as the fifth MADI channel.
    EXPECT_EQ(SetCell(6, "InputSet1"), QStringLiteral("MADI, ch. 5"));
}

// A unit reporting its labels one by one costs one refresh of the table, which shows them all.
TEST_F(RtPreSets, LabelsReportedTogetherRefreshTheTableOnce)
{
    StoreIn(0, 0, 1.0f);
    StoreIn(0, 1, 2.0f);
    OpenOnPreset();
    int refreshes = 0;
    QObject::connect(m_pWin->SetModel(), &QAbstractItemModel::dataChanged, [&] { ++refreshes; });
    for (uint32_t c = 0; c < 16; ++c)
        m_Unit.UnitReportsText(IndexOf(kPidInputLabel, c), L"Mic " + std::to_wstring(c + 1));
    // The sixteen reports are gathered, not applied one by one: nothing changes until the event
    // loop runs, and then one refresh carries every label.
    EXPECT_EQ(refreshes, 0);
    QApplication::processEvents();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(SetCell(1, "InputSet1"), QStringLiteral("Analog, ch. 2 - Mic 2"));
}

TEST_F(RtPreSets, ChannelItemsAssignRemoveAndShowTheCurrentOne)
{
    StoreIn(1, 250, 3.0f);
    OpenOnPreset(256.0f);
    // Column 3 is set 2 (column 0 is Index, 1 is Outputs and 2 onwards are the sets). A filled
    // cell adds the two remove items above the interfaces.
    const auto menu = SetMenu(250, 3);
    EXPECT_EQ(Titles(menu), (std::vector<QString>{"Remove selected", "Remove selected and all below", "-",
                                                  "Analog", "AES", "ADAT", "MADI"}));
    const SMenuItem* pAnalog = FindItem(menu, "Analog");
    ASSERT_NE(pAnalog, nullptr);
    // The stored 3 is channel 2, the third Analog channel, so the third item of the submenu is
    // checked.
    EXPECT_TRUE(pAnalog->sub.at(2).checked);  // "Analog, ch. 3": value 3
    EXPECT_FALSE(pAnalog->sub.at(1).checked);

    m_Unit.m_vSetCalls.clear();
    SetMenu(250, 3, {"Remove selected and all below"});
    std::vector<std::tuple<uint32_t, uint32_t, float>> expected;
    // Removing from row 250 down writes 0 to rows 250..255 of set 2, one call each.
    for (uint32_t r = 250; r < 256; ++r)
        expected.emplace_back(kPidPresetInChan, RtPreInChannel(0, 1, r), 0.0f);
    EXPECT_EQ(Written(), expected);

    m_Unit.m_vSetCalls.clear();
    // Phones ch. 3 is destination channel 10, stored as 11 on output row 7, whose channel for
    // preset 0 is 7.
    SetMenu(7, 1, {"Phones", "Phones, ch. 3"});
    EXPECT_EQ(Written(), (std::vector<std::tuple<uint32_t, uint32_t, float>>{{kPidPresetOutChan, 7, 11.0f}}));
    EXPECT_EQ(SetCell(7, "Outputs"), QStringLiteral("Phones, ch. 3"));
}

TEST_F(RtPreSets, ADestinationHeldByABlockIsListedDisabled)
{
    OpenOnPreset();
    // Crosspoint 3, held by block 9, is Line Out ch. 4, the fourth item; its neighbour stays
    // enabled.
    m_Unit.BlockParam(IndexOf(kPidCrossPoint, 3), 9);
    const auto menu = SetMenu(0, 1);
    const SMenuItem* pLine = FindItem(menu, "Line Out");
    ASSERT_NE(pLine, nullptr);
    ASSERT_EQ(pLine->sub.size(), 8u);
    EXPECT_FALSE(pLine->sub[3].enabled);
    EXPECT_TRUE(pLine->sub[2].enabled);
}

TEST_F(RtPreSets, PriorityMenuChecksTheCurrentAndWritesTheChoice)
{
    // Set 2 of preset 0 is channel 1. In the trigger table it is column 3, and row 1 holds the
    // priorities.
    m_Unit.Store(IndexOf(kPidPresetInPriority, RtPreSetChannel(0, 1)), 3.0f);
    OpenOnPreset();
    EXPECT_EQ(TriggerCell(1, "InputSet2"), QStringLiteral("3"));
    const auto menu = TriggerMenu(1, 3, {"1"});
    ASSERT_EQ(Titles(menu), (std::vector<QString>{"1", "2", "3", "4"}));
    // The menu was recorded before "1" was chosen, so it still shows 3 checked.
    EXPECT_TRUE(menu[2].checked);
    EXPECT_FALSE(menu[0].checked);
    EXPECT_EQ(Written(),
              (std::vector<std::tuple<uint32_t, uint32_t, float>>{{kPidPresetInPriority, 1, 1.0f}}));
    EXPECT_EQ(TriggerCell(1, "InputSet2"), QStringLiteral("1"));
}

TEST_F(RtPreSets, TriggerChoicesWriteModeSlotAndPort)
{
    // Trigger 1 of set 1 of preset 0 is channel 0; in the trigger table that is row 2, column 2.
    m_Unit.Store(IndexOf(kPidPresetTrgModeIn, 0), 3.0f);  // trigger 1 of set 1 starts as a port
    OpenOnPreset();
    struct {
        QStringList path;
        float mode, slot, port;
        const char* cell;
    } const aCases[] = {
        {{"Port", "Slot 1 GPI 4"}, 3, 1, 4, "Port: Slot 1 GPI 4"},  // entry 12
        {{"Port", "Main GPI 6"}, 3, 0, 6, "Port: Main GPI 6"},      // entry 5
        {{"Disabled"}, 0, 0, 1, "Disabled"},
        {{"Signal", "ADAT", "ADAT, ch. 3 - Crowd"}, 2, 0, 16, "Signal: ADAT, ch. 3"},
    };
    // Each choice writes mode, slot and port together: mode 3 for a port, 2 for a signal and 0 for
    // disabled. A signal's port is its source channel plus one (ADAT ch. 3 is channel 15, so 16),
    // and its cell leaves out the label.
    for (const auto& c : aCases) {
        m_Unit.m_vSetCalls.clear();
        TriggerMenu(2, 2, c.path);
        const std::vector<std::tuple<uint32_t, uint32_t, float>> expected = {
            {kPidPresetTrgModeIn, 0, c.mode},
            {kPidPresetTrgSlotIn, 0, c.slot},
            {kPidPresetTrgChanIn, 0, c.port}};
        EXPECT_EQ(Written(), expected) << c.path.join('/').toStdString();
        EXPECT_EQ(TriggerCell(2, "InputSet1").toStdString(), c.cell);
    }
    // The current choice is checked where it stands.
    const auto menu = TriggerMenu(2, 2);
    EXPECT_EQ(Titles(menu), (std::vector<QString>{"Disabled", "AE6", "Signal", "Port"}));
    // The last choice, ADAT ch. 3, is found as the third item under Signal, then ADAT.
    EXPECT_TRUE(FindItem(FindItem(menu, "Signal")->sub, "ADAT")->sub.at(2).checked);
}

TEST_F(RtPreSets, AnInputTriggerOffersOnlyChannelsTheUnitAllows)
{
    OpenOnPreset();
    const uint32_t ae6 = IndexOf(kPidAe6Valid, 0);
    // Every value of the AE6 list except 5 and 10 is marked absent, leaving the second AES channel
    // and the second MADI channel.
    for (uint32_t x = 0; x < 32; ++x)
        if (x != 5 && x != 10)
            m_Unit.SetCapsForValue(ae6, static_cast<float>(x), PR_NOT_PRESENT);
    const auto menu = TriggerMenu(3, 5);
    const SMenuItem* pAe6 = FindItem(menu, "AE6");
    ASSERT_NE(pAe6, nullptr);
    // Interfaces with no allowed channel drop out of the AE6 submenu; row 3, column 5 is trigger 2
    // of set 4.
    ASSERT_EQ(Titles(pAe6->sub), (std::vector<QString>{"AES", "MADI"}));
    EXPECT_EQ(Titles(pAe6->sub[0].sub), std::vector<QString>{"AES, ch. 2 - Kick"});
    EXPECT_EQ(Titles(pAe6->sub[1].sub), std::vector<QString>{"MADI, ch. 2"});
}

TEST_F(RtPreSets, TriggerCellsTakeTheirStateColours)
{
    // Both are trigger 1, on row 2. Set 2 watches a signal whose state is 1, set 3 is in mode 1
    // with no state stored, and set 1 stays disabled with no colour.
    const uint32_t q1 = RtPreTriggerChannel(0, 1, 0);
    const uint32_t q2 = RtPreTriggerChannel(0, 2, 0);
    m_Unit.Store(IndexOf(kPidPresetTrgModeIn, q1), 2.0f);
    m_Unit.Store(IndexOf(kPidPresetTrgChanIn, q1), 5.0f);
    m_Unit.Store(IndexOf(kPidPresetTrgInState, q1), 1.0f);
    m_Unit.Store(IndexOf(kPidPresetTrgModeIn, q2), 1.0f);
    OpenOnPreset();
    RtPreTableModel* pModel = m_pWin->TriggerModel();
    EXPECT_FALSE(pModel->Value(2, QStringLiteral("SourceSet1")).value<QColor>().isValid());
    EXPECT_EQ(pModel->Value(2, QStringLiteral("SourceSet2")).value<QColor>(), kRtPreGreenColor);
    EXPECT_EQ(pModel->Value(2, QStringLiteral("SourceSet3")).value<QColor>(), kRtPreRedColor);
    // A reported state of 0 turns the cell red without any event processing, and the text on it is
    // white.
    m_Unit.UnitReports(IndexOf(kPidPresetTrgInState, q1), 0.0f);
    EXPECT_EQ(pModel->Value(2, QStringLiteral("SourceSet2")).value<QColor>(), kRtPreRedColor);
    EXPECT_EQ(pModel->data(pModel->index(2, 3), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::white));
}

TEST_F(RtPreSets, HeadersShowTheSetNamesAndTheSetInForce)
{
    // Set 2 is named "Band". An active-input value of 2 puts set 2 in force and marks header 3
    // blue, while the unnamed set 1 shows a placeholder title.
    m_Unit.StoreText(IndexOf(kPidPresetInName, 1), L"Band");
    m_Unit.Store(IndexOf(kPidPresetActIn, 0), 2.0f);
    OpenOnPreset();
    RtPreTableModel* pModel = m_pWin->SetModel();
    EXPECT_EQ(pModel->HeaderTitle(2), QStringLiteral("<source set 1>"));
    EXPECT_EQ(pModel->HeaderTitle(3), QStringLiteral("Band"));
    EXPECT_EQ(pModel->HeaderMark(3), kRtPreBlueColor);
    EXPECT_FALSE(pModel->HeaderMark(2).isValid());

    // Chosen by the triggers: green while every armed trigger is met.
    const uint32_t q = RtPreTriggerChannel(0, 2, 1);
    m_Unit.Store(IndexOf(kPidPresetActIn, 0), 0.0f);
    m_Unit.Store(IndexOf(kPidPresetTrgModeIn, q), 2.0f);
    m_Unit.Store(IndexOf(kPidPresetTrgInState, q), 1.0f);
    // With the active input at 0 the triggers choose. A reported state of 3 marks set 3 (header
    // 4), whose armed trigger 2 is met.
    m_Unit.UnitReports(IndexOf(kPidPresetActInSt, 0), 3.0f);
    EXPECT_EQ(pModel->HeaderMark(4), kRtPreGreenColor);
    EXPECT_FALSE(pModel->HeaderMark(3).isValid());
    m_Unit.UnitReports(IndexOf(kPidPresetTrgInState, q), 0.0f);
    EXPECT_EQ(pModel->HeaderMark(4), kRtPreRedColor);
    // Disabling the preset clears the mark.
    m_Unit.UnitReports(IndexOf(kPidPresetEnable, 0), 0.0f);
    EXPECT_FALSE(pModel->HeaderMark(4).isValid());
}

TEST_F(RtPreSets, RenamingASetInRowZero)
{
    OpenOnPreset();
    // The item opens an editor on the name cell of set 3 (row 0, column 4); events must run before
    // the editor can be found in the viewport.
    TriggerMenu(0, 4, {"Source Set 3 Name"});
    QApplication::processEvents();
    QLineEdit* pEditor = m_pWin->TriggerTable()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(pEditor, nullptr);
    pEditor->selectAll();
    QTest::keyClicks(pEditor, "Drums");
    QTest::keyClick(pEditor, Qt::Key_Return);
    QApplication::processEvents();
    // Committing writes the name of set index 2, and the new name shows in both tables.
    EXPECT_EQ(m_Unit.Text(IndexOf(kPidPresetInName, 2)), L"Drums");
    EXPECT_EQ(TriggerCell(0, "InputSet3"), QStringLiteral("Drums"));
    EXPECT_EQ(m_pWin->SetModel()->HeaderTitle(4), QStringLiteral("Drums"));
}

// Both tables of a filled preset, for people to look at; the colours are pinned by pixels.
TEST_F(RtPreSets, ScreenshotOfAFilledPreset)
{
    for (uint32_t r = 0; r < 6; ++r) {
        m_Unit.Store(IndexOf(kPidPresetOutChan, RtPreOutChannel(0, r)), static_cast<float>(r + 1));
        StoreIn(0, r, static_cast<float>(r + 1));
        StoreIn(1, r, static_cast<float>(r + 10));
    }
    m_Unit.StoreText(IndexOf(kPidPresetInName, 0), L"Stage");
    m_Unit.StoreText(IndexOf(kPidPresetInName, 1), L"Backup");
    // Trigger 1 of set 1 watches channel 5 and is met, trigger 1 of set 2 is a port with no state,
    // and set 1 is in force by its state; the pixel checks below rely on all three.
    const uint32_t q = RtPreTriggerChannel(0, 0, 0);
    m_Unit.Store(IndexOf(kPidPresetTrgModeIn, q), 2.0f);
    m_Unit.Store(IndexOf(kPidPresetTrgChanIn, q), 6.0f);
    m_Unit.Store(IndexOf(kPidPresetTrgInState, q), 1.0f);
    m_Unit.Store(IndexOf(kPidPresetTrgModeIn, RtPreTriggerChannel(0, 1, 0)), 3.0f);
    m_Unit.Store(IndexOf(kPidPresetActInSt, 0), 1.0f);
    OpenOnPreset(6.0f);
    m_pWin->resize(1100, 720);
    QApplication::processEvents();
    const QImage image = m_pWin->grab().toImage();
    const QString dir = QStringLiteral(VELMAR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("rtpreset-tables.png")), "PNG"));

    // Samples a pixel 6 px inside the right edge and 4 px below the top of a cell, mapped into
    // window coordinates and scaled by the device pixel ratio, since the grabbed image is in
    // device pixels.
    auto pixelOf = [&](QTableView* pTable, int row, int column) {
        const QRect cell = pTable->visualRect(pTable->model()->index(row, column));
        const QPoint at =
            pTable->viewport()->mapTo(m_pWin.get(), cell.topLeft() + QPoint(cell.width() - 6, 4));
        return image.pixelColor(at * image.devicePixelRatio());
    };
    EXPECT_EQ(pixelOf(m_pWin->TriggerTable(), 2, 2).rgb(), kRtPreGreenColor.rgb());
    EXPECT_EQ(pixelOf(m_pWin->TriggerTable(), 2, 3).rgb(), kRtPreRedColor.rgb());
    QHeaderView* pHeader = m_pWin->SetTable()->horizontalHeader();
    const QPoint head =
        pHeader->mapTo(m_pWin.get(), QPoint(pHeader->sectionViewportPosition(2) + 6, pHeader->height() / 2));
    const QColor mark = image.pixelColor(head * image.devicePixelRatio());
    // The header mark is compared loosely, with green within 0.15 and red below 0.3, rather than
    // by exact value.
    EXPECT_NEAR(mark.greenF(), kRtPreGreenColor.greenF(), 0.15) << mark.name().toStdString();
    EXPECT_LT(mark.redF(), 0.3) << mark.name().toStdString();
}

}  // namespace
