// A unit's header in the main window, with the unit played by the unit emulator: the name the
// user types, and the status while the unit drops out.
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QtTest/QTest>

#include "app/ui/devices/DeviceList.h"
#include "gui/ad/ADView.h"
#include "gui/section/Header.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/TypeKeys.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui_app/AppWithGuiFixture.h"
#include "viewkit/frame/VkFrameHost.h"

namespace {

const SEmulatedUnit kHeaderUnit{"LYRAST", "UHD0001", "Stage", 1, "127.0.0.1"};

class UnitHeader : public AppWithGuiFixture {
protected:
    void SetUp() override
    {
        AppDelegateFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartUnits({kHeaderUnit}));
        LaunchWithGui();
        ASSERT_NO_FATAL_FAILURE(Connect(kHeaderUnit));
        m_pDelegate->GetMainWindowWidget()->show();
        ASSERT_TRUE(WaitUntil([&] { return Header() && Header()->GetNameField(); }));
        QApplication::processEvents();
    }

    // The unit's header in the AD section.
    CHeader* Header() const
    {
        auto* pAd = Editor() ? dynamic_cast<CADView*>(Editor()->GetSection(SECTION_AD)) : nullptr;
        return pAd && !pAd->GetHeaders().empty() ? pAd->GetHeaders().front().get() : nullptr;
    }
    QWidget* FrameWidget() const { return VSTGUI::GetFrameWidget(Editor()->getFrame()); }
    static QPoint At(const VSTGUI::CView* pView)
    {
        const VSTGUI::CPoint c = pView->getViewSize().getCenter();
        return QPoint(int(c.x), int(c.y));
    }
    std::string StatusShown() const { return Header()->GetStatusText()->getText(); }

    CUnitSim& Sim() { return *m_vSims[0]; }
};

// The header's name field takes at most what the unit keeps (16 characters); the header's
// tooltip, the inventory (the device list's cell) and the unit all hold the same name.
TEST_F(UnitHeader, LongTypedName_EveryPlaceShowsWhatTheUnitKeeps)
{
    CVlTextEdit* pName = Header()->GetNameField();
    QTest::mouseDClick(FrameWidget(), Qt::LeftButton, Qt::NoModifier, At(pName));
    QLineEdit* pLine = VSTGUI::GetTextEditor(Editor()->getFrame());
    ASSERT_NE(pLine, nullptr) << "a double click opens the name's editor";
    pLine->selectAll();
    QTest::keyClicks(pLine, "Front of House Left Rack");
    EXPECT_EQ(pLine->text().toStdString(), "Front of House L");
    QTest::keyClick(pLine, Qt::Key_Return);

    const std::string kKept = "Front of House L";
    EXPECT_TRUE(WaitUntil([&] { return Sim().GetName(0) == kKept; })) << Sim().GetName(0);
    EXPECT_EQ(std::string(pName->getText()), kKept);
    EXPECT_EQ(pName->getTooltipText(), kKept);
    SDevInfo* pDev = Invent()->FindDevInfo(Key(kHeaderUnit));
    ASSERT_NE(pDev, nullptr);
    EXPECT_EQ(pDev->unitName, std::wstring(kKept.begin(), kKept.end()));
}

// A name typed into the device list with characters the unit's messages cannot carry: from the
// write on, the cell, the header's field and tooltip and the unit object show what the unit
// keeps, the name the unit itself reports when it is connected again.
TEST_F(UnitHeader, NameTypedInTheDeviceList_EveryPlaceShowsAtOnceWhatTheUnitKeeps)
{
    m_pDelegate->OpenDeviceList();
    DeviceList* pList = m_pDelegate->GetDeviceList();
    ASSERT_NE(pList, nullptr);
    DeviceListModel* pModel = pList->DevModel();
    ASSERT_TRUE(WaitUntil([&] { return pModel->rowCount() == 1; }));
    QTableView* pTable = pList->DeviceTable();
    pTable->setCurrentIndex(pModel->index(0, pModel->ColumnOf(QStringLiteral("UnitName"))));
    QTest::keyClick(pTable, Qt::Key_F2);
    QLineEdit* pLine = pTable->findChild<QLineEdit*>();
    ASSERT_NE(pLine, nullptr) << "no editor opened on the name";
    pLine->selectAll();
    TypeKeys(pLine, QString::fromUtf8("B\xc3\xbchne S\xc3\xbc"
                                      "d \xe2\x82\xac"));
    QTest::keyClick(pLine, Qt::Key_Return);

    const QString kept = QString::fromLatin1(
        "B\xfchne S\xfc"
        "d ?");
    auto expectEveryPlace = [&] {
        EXPECT_EQ(pModel->Value(0, QStringLiteral("UnitName")).toString(), kept);
        EXPECT_EQ(std::string(Header()->GetNameField()->getText()), kept.toStdString());
        EXPECT_EQ(Header()->GetNameField()->getTooltipText(), kept.toStdString());
        std::wstring held;
        float fDummy = 0;
        uint32_t nIndex = 0;
        IVlParams* pParams = UnitOf(kHeaderUnit)->pVlParams;
        ASSERT_EQ(pParams->GetParamIndex(kPidUnitName, 0, &nIndex), PR_DONE);
        ASSERT_EQ(pParams->GetParam(nIndex, &fDummy, &held), PR_DONE);
        EXPECT_EQ(held, kept.toStdWString());
    };
    // The unit does not answer the write: every place has what the unit object holds.
    ASSERT_TRUE(RoundTrip(IndexOf(kHeaderUnit)));
    EXPECT_EQ(Sim().GetName(0),
              "B\xfchne S\xfc"
              "d ?");
    expectEveryPlace();

    ASSERT_TRUE(Disconnect(IndexOf(kHeaderUnit)));
    ASSERT_NO_FATAL_FAILURE(Connect(kHeaderUnit));
    ASSERT_TRUE(RoundTrip(IndexOf(kHeaderUnit)));
    // The editor renews its views for the unit at its next idle step.
    ASSERT_TRUE(WaitUntil([&] { return Editor()->GetPendingUpdate() == VC_NONE; }));
    ASSERT_TRUE(Header() && Header()->GetNameField());
    SCOPED_TRACE("after the unit reported its name again");
    expectEveryPlace();
}

// Any other writer of the name (a settings file, the device list's model) gets what the unit
// keeps too: the unit object holds the name as cut for the unit.
TEST_F(UnitHeader, LongNameSetThroughTheUnitObject_IsHeldAsTheUnitKeepsIt)
{
    SUnitInfo* pInfo = UnitOf(kHeaderUnit);
    ASSERT_TRUE(pInfo && pInfo->pVlParams);
    IVlParams* pParams = pInfo->pVlParams;
    uint32_t nIndex = 0;
    ASSERT_EQ(pParams->GetParamIndex(kPidUnitName, 0, &nIndex), PR_DONE);
    std::wstring name = L"Monitor Desk Right Side";
    pParams->SetParam(nIndex, 0, &name, 0, false, false, 0, false, false);
    EXPECT_TRUE(WaitUntil([&] { return Sim().GetName(0) == "Monitor Desk Rig"; })) << Sim().GetName(0);
    std::wstring held;
    float fDummy = 0;
    ASSERT_EQ(pParams->GetParam(nIndex, &fDummy, &held), PR_DONE);
    EXPECT_EQ(held, L"Monitor Desk Rig");
    EXPECT_EQ(Invent()->FindDevInfo(Key(kHeaderUnit))->unitName, L"Monitor Desk Rig");
    EXPECT_EQ(Header()->GetNameField()->getTooltipText(), "Monitor Desk Rig");
}

// The unit goes away: its header's status changes from "Locked" straight to "Disconnected",
// never to an empty box first.
TEST_F(UnitHeader, UnitDropsOut_StatusShowsDisconnectedAtOnce)
{
    ASSERT_TRUE(WaitUntil([&] { return StatusShown() == "Locked"; })) << StatusShown();
    Sim().Stop();
    std::string first;
    ASSERT_TRUE(WaitUntil(
        [&] {
            first = StatusShown();
            return first != "Locked";
        },
        std::chrono::seconds(30)))
        << "the header never saw the unit go";
    EXPECT_EQ(first, "Disconnected");
    EXPECT_FALSE(Header()->GetNameField()->getEnabled());
}

}  // namespace
