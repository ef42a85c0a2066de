// A unit's header in the main window, with the unit played by the unit emulator: the name the
// user types, and the status while the unit drops out.
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QtTest/QTest>

#include "gui/ad/ADView.h"
#include "gui/section/Header.h"
#include "shared/vocab/VlParamIds.h"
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
