// The routing-preset editor over the real inventory and unit library, against the unit
// emulator on loopback: the unit's presets reach the window, the window's edits reach the
// unit, and a picture of the window is written to the build tree.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QTableView>
#include <QTest>

#include <memory>

#include "app/core/settings/SUnitInfo.h"
#include "app/ui/devices/DeviceListCoreHost.h"
#include "app/ui/rtpreset/RoutingPresetsViewController.h"
#include "app/ui/rtpreset/RtPreTableModel.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/UnitRig.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_rtpreset/RtPreFixture.h"

namespace {

class RtPreEmulator : public UnitRigTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartUnits({{"VOLHUB", "RTP001", "Stage Box", 3, "127.0.0.1"}}));
        // Three presets the unit holds: two named and enabled, one only named, in sort order
        // 2, 1, 3; preset 1 routes four outputs from two source sets.
        Sim().SetValue(0, "srtprename", "1,'Studio'");
        Sim().SetValue(0, "srtprename", "2,'Broadcast'");
        Sim().SetValue(0, "srtprename", "4,'Backup'");
        Sim().SetValue(0, "srtpreena", "1,1");
        Sim().SetValue(0, "srtpreena", "2,1");
        Sim().SetValue(0, "srtpresort", "1,2");
        Sim().SetValue(0, "srtpresort", "2,1");
        Sim().SetValue(0, "srtpresort", "4,3");
        for (int r = 1; r <= 4; ++r) {
            Sim().SetValue(0, "srtpreoutch", "2," + std::to_string(r) + "," + std::to_string(r));
            Sim().SetValue(0, "srtpreinch", "2,1," + std::to_string(r) + "," + std::to_string(r + 8));
            Sim().SetValue(0, "srtpreinch", "2,2," + std::to_string(r) + "," + std::to_string(r + 64));
        }
        Sim().SetValue(0, "srtpreinname", "2,1,'Main'");
        Sim().SetValue(0, "srtpreinname", "2,2,'Spare'");
        MakeInventory();
        m_pHost = std::make_unique<CDeviceListCoreHost>([this] { return Invent(); }, [] { return false; });
    }
    void TearDown() override
    {
        m_pWin.reset();
        UnitRigTest::TearDown();
    }
    CUnitSim& Sim() { return CUnitRig::Sim(0); }
    void ConnectAndOpen()
    {
        m_pWin = std::make_unique<RoutingPresetsViewController>(*m_pHost);
        m_pWin->show();
        ASSERT_NE(Announce(0), nullptr);
        EXPECT_TRUE(m_pWin->Devices().empty());  // not connected yet
        ASSERT_EQ(Invent()->AddUnit(nullptr, DeviceOf(0)), VL_OK);
        ASSERT_TRUE(Wait([this] { return m_pWin->Devices().size() == 1; })) << Describe();
        // The unit came after the window opened: it is chosen, as the only one offered.
        EXPECT_EQ(m_pWin->DeviceSelector()->currentIndex(), 0);
        ASSERT_TRUE(Wait([this] { return m_pWin->PresetModel()->rowCount() == 3; }))
            << "devices " << m_pWin->Devices().size() << " rows " << m_pWin->PresetModel()->rowCount()
            << Describe();
    }
    std::string Describe()
    {
        std::string out;
        SDevInfo* pDevice = DeviceOf(0);
        SUnitInfo* pUnit = pDevice ? m_pHost->GetDeviceUnit(pDevice) : nullptr;
        out += " connected " + std::to_string(pDevice && pDevice->connected);
        out += " link " + std::to_string(pUnit ? pUnit->nLinkState : 999);
        uint32_t count = 0;
        INVENT_DESC* pList = nullptr;
        Invent()->GetInventory(&count, &pList);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            out += " listed " + std::to_string(pList[i].name.size()) + " params " +
                   std::to_string(pList[i].params != nullptr);
            if (pList[i].params)
                out += " names " + std::to_string(pList[i].params->GetParamIndex(kPidPresetName, 0, &index));
        }
        return out;
    }
    static void Write(const QImage& image, const char* pName)
    {
        const QString dir = QStringLiteral(VELMAR_SCREENSHOT_DIR);
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString path = QDir(dir).filePath(QString::fromUtf8(pName));
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    }

    std::unique_ptr<CDeviceListCoreHost> m_pHost;
    std::unique_ptr<RoutingPresetsViewController> m_pWin;
};

TEST_F(RtPreEmulator, TheUnitsPresetsAreListedAndEditsReachIt)
{
    ConnectAndOpen();
    EXPECT_EQ(m_pWin->DeviceSelector()->currentText(), QStringLiteral("Stage Box, ID: 3, SN: RTP001"));
    RtPreTableModel* pModel = m_pWin->PresetModel();
    EXPECT_EQ(pModel->Value(0, QStringLiteral("Preset")).toString(), QStringLiteral("Broadcast"));
    EXPECT_EQ(pModel->Value(1, QStringLiteral("Preset")).toString(), QStringLiteral("Studio"));
    EXPECT_EQ(pModel->Value(2, QStringLiteral("Active")).toString(), QStringLiteral("0"));
    EXPECT_EQ(pModel->Value(0, QStringLiteral("Channels")).toString(), QStringLiteral("4"));

    QTableView* pTable = m_pWin->PresetTable();
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, {}, CellPoint(pTable, 0, 1));
    EXPECT_EQ(m_pWin->SetModel()->rowCount(), 4);
    EXPECT_EQ(m_pWin->SetModel()->HeaderTitle(2), QStringLiteral("Main"));

    // Moving the last preset to the top renumbers all three on the unit.
    ContextMenuAt(pTable, CellPoint(pTable, 2, 1), {"Move to top"});
    EXPECT_TRUE(WaitUntil([this] { return Sim().GetValue(0, "grtpresort", "4") == "4,1"; }))
        << Sim().GetValue(0, "grtpresort", "4");
    EXPECT_EQ(Sim().GetValue(0, "grtpresort", "2"), "2,2");
    EXPECT_EQ(pModel->Value(0, QStringLiteral("Preset")).toString(), QStringLiteral("Backup"));

    // A new preset is cleared on the unit and named there.
    ContextMenuAt(pTable, BelowRows(pTable), {"Add Preset"});
    EXPECT_TRUE(WaitUntil([this] { return Sim().GetValue(0, "grtprename", "3") == "3,'Preset 3'"; }))
        << Sim().GetValue(0, "grtprename", "3");
    EXPECT_EQ(pModel->rowCount(), 4);

    // The unit renames a preset on its own: the row follows.
    Sim().ReportValue(0, "srtprename", "1,'Live'");
    EXPECT_TRUE(WaitUntil([&] { return pModel->Value(2, QStringLiteral("Preset")).toString() == "Live"; }))
        << pModel->Value(2, QStringLiteral("Preset")).toString().toStdString();
}

// Assigning a source from the cell menu goes to the unit, and the echo rebuilds that row only.
TEST_F(RtPreEmulator, AnAssignedChannelReachesTheUnitAndRefreshesItsRow)
{
    ConnectAndOpen();
    QTableView* pPresets = m_pWin->PresetTable();
    QTest::mouseClick(pPresets->viewport(), Qt::LeftButton, {},
                      CellPoint(pPresets, 0, 1));  // "Broadcast", preset 2
    QTableView* pSets = m_pWin->SetTable();
    ASSERT_EQ(pSets->model()->rowCount(), 4);
    const auto menu = ContextMenuAt(pSets, CellPoint(pSets, 2, 3));
    const SMenuItem* pInterface = nullptr;
    for (const SMenuItem& item : menu)
        if (!pInterface && !item.sub.empty() && item.sub.front().enabled)
            pInterface = &item;
    ASSERT_NE(pInterface, nullptr) << "no interface offers a source";
    const QString channel = pInterface->sub.front().title;

    std::vector<std::string> vChanges;
    QObject::connect(pSets->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) {
                         vChanges.push_back(std::to_string(a.row()) + ".." + std::to_string(b.row()));
                     });
    QObject::connect(pSets->model(), &QAbstractItemModel::modelReset, [&] { vChanges.push_back("all"); });
    Sim().ClearReceived(0);
    ContextMenuAt(pSets, CellPoint(pSets, 2, 3), {pInterface->title, channel});
    EXPECT_TRUE(Sim().WaitForReceived(0, "%srtpreinch,2,2,3,", 5000));
    EXPECT_EQ(m_pWin->SetModel()->Value(2, QStringLiteral("InputSet2")).toString(), channel);
    // Whatever else the unit says about it comes before a later report on the same link: rename
    // another preset and wait for that.
    Sim().ReportValue(0, "srtprename", "4,'Backup B'");
    auto* pPresetModel = m_pWin->PresetModel();
    EXPECT_TRUE(WaitUntil([&] {
        for (int row = 0; row < pPresetModel->rowCount(); ++row)
            if (pPresetModel->Value(row, QStringLiteral("Preset")).toString() == QStringLiteral("Backup B"))
                return true;
        return false;
    }));
    ASSERT_FALSE(vChanges.empty());
    for (const std::string& change : vChanges)
        EXPECT_EQ(change, "2..2");
}

// A preset joins and then leaves the list above the selected one (the unit names a free preset
// that sorts first, then clears its name): the selection stays with the selected preset, the
// lower tables keep showing it, and an edit there goes to it.
TEST_F(RtPreEmulator, SelectionStaysWithItsPresetWhenPresetsAboveComeAndGo)
{
    ConnectAndOpen();
    QTableView* pPresets = m_pWin->PresetTable();
    RtPreTableModel* pModel = m_pWin->PresetModel();
    QTest::mouseClick(pPresets->viewport(), Qt::LeftButton, {}, CellPoint(pPresets, 0, 1));  // "Broadcast"
    const int broadcast = m_pWin->getSelectedPresetIndex();
    ASSERT_GE(broadcast, 0);
    ASSERT_EQ(m_pWin->SetModel()->rowCount(), 4);
    auto selectedRow = [pPresets] {
        const QModelIndexList rows = pPresets->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    };

    Sim().ReportValue(0, "srtprename", "5,'Live'");
    ASSERT_TRUE(WaitUntil([&] { return pModel->rowCount() == 4; }));
    ASSERT_EQ(pModel->Value(0, QStringLiteral("Preset")).toString(), QStringLiteral("Live"));
    EXPECT_EQ(m_pWin->getSelectedPresetIndex(), broadcast);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(m_pWin->SetModel()->rowCount(), 4);
    EXPECT_EQ(m_pWin->SetModel()->HeaderTitle(2), QStringLiteral("Main"));

    // An edit in the source-set table reaches the preset it shows.
    QTableView* pSets = m_pWin->SetTable();
    const auto menu = ContextMenuAt(pSets, CellPoint(pSets, 2, 3));
    const SMenuItem* pInterface = nullptr;
    for (const SMenuItem& item : menu)
        if (!pInterface && !item.sub.empty() && item.sub.front().enabled)
            pInterface = &item;
    ASSERT_NE(pInterface, nullptr);
    Sim().ClearReceived(0);
    ContextMenuAt(pSets, CellPoint(pSets, 2, 3), {pInterface->title, pInterface->sub.front().title});
    EXPECT_TRUE(Sim().WaitForReceived(0, "%srtpreinch,2,2,3,", 5000));
    for (const SUnitSimReceived& r : Sim().GetReceived(0))
        EXPECT_EQ(r.text.find("srtpreinch,5,"), std::string::npos) << r.text;

    Sim().ReportValue(0, "srtprename", "5,''");
    ASSERT_TRUE(WaitUntil([&] { return pModel->rowCount() == 3; }));
    EXPECT_EQ(m_pWin->getSelectedPresetIndex(), broadcast);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(m_pWin->SetModel()->rowCount(), 4);
}

// The window with the unit's three presets; the selected one routed from the cell menus: the
// first channel of the first interface the unit offers, then the next three after it.
TEST_F(RtPreEmulator, ScreenshotOfThreePresets)
{
    ConnectAndOpen();
    QTableView* pTable = m_pWin->PresetTable();
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, {}, CellPoint(pTable, 0, 1));
    QTableView* pSets = m_pWin->SetTable();
    for (int column = 1; column <= 3; ++column) {
        const auto menu = ContextMenuAt(pSets, CellPoint(pSets, 0, column));
        const SMenuItem* pInterface = nullptr;
        for (const SMenuItem& item : menu)
            if (!pInterface && item.sub.size() >= 4 && item.sub.front().enabled)
                pInterface = &item;
        ASSERT_NE(pInterface, nullptr) << column;
        ContextMenuAt(pSets, CellPoint(pSets, 0, column), {pInterface->title, pInterface->sub.front().title});
        const auto next = ContextMenuAt(pSets, CellPoint(pSets, 1, column));
        ASSERT_GE(next.size(), 2u) << column;
        EXPECT_TRUE(next[1].title.startsWith(QStringLiteral("Add next 3 available")))
            << next[1].title.toStdString();
        ContextMenuAt(pSets, CellPoint(pSets, 1, column), {next[1].title});
    }
    EXPECT_TRUE(WaitUntil(
        [this] { return !m_pWin->SetModel()->Value(3, QStringLiteral("InputSet2")).toString().isEmpty(); }));
    m_pWin->resize(1100, 720);
    QApplication::processEvents();
    const QImage image = m_pWin->grab().toImage();
    EXPECT_EQ(image.size(), m_pWin->size() * m_pWin->devicePixelRatio());
    Write(image, "rtpreset-window.png");
}

}  // namespace
