// The configuration section against emulated units: a sample rate chosen in a panel reaches its
// unit, the unit's report selects the entry, the MADI groups address the settings the unit
// holds, and a picture for people.
#include <QDir>
#include <QImage>

#include <string>
#include <vector>

#include "gui/config/ConfView.h"
#include "tests/gui_config/ConfFixture.h"
#include "tests/gui_e2e/GuiE2eFixture.h"

namespace {

using ConfFixture = conftest::ConfLook;

class ConfE2e : public GuiE2eFixture {
protected:
    CConfView* View() const { return dynamic_cast<CConfView*>(m_pEditor->GetSection(SECTION_CONFIG)); }
    void TwoUnitsReady(bool bSfpModule = false)
    {
        StartRig(2);
        ASSERT_FALSE(HasFatalFailure());
        // A MADI card in the first unit's third card slot.
        Sim(0).SetSlot(0, 9, {1, "7400501", "GE2E1C3", {{"cardfw", "1.0.0.7"}}}, false);
        if (bSfpModule)
            Sim(0).SetSlot(0, 1, {1, "7300101", "GE2E1SFP", {}}, false);
        Connect(0);
        Connect(1);
        ASSERT_FALSE(HasFatalFailure());
        Settle();
        ASSERT_NE(View(), nullptr) << "the editor made no configuration section";
        ASSERT_EQ(View()->GetNumUnits(), 2u);
    }
};

TEST_F(ConfE2e, SampleRateChosen_ReachesItsUnit_TheUnitsReportSelectsTheEntry)
{
    TwoUnitsReady();
    ASSERT_FALSE(HasFatalFailure());
    CConfUnit& panel = *View()->GetPanels()[1];
    CVlOptionMenu* pRate = ConfFixture::MenuOf(panel, "Sample rate");
    ASSERT_NE(pRate, nullptr);
    const std::vector<std::string> vEntries = ConfFixture::Entries(pRate);
    ASSERT_GE(vEntries.size(), 2u) << Diagnose(1);
    const float fBefore = pRate->getValue();
    ASSERT_GE(fBefore, 0.0f);
    const size_t nLast = vEntries.size() - 1;
    const size_t nOther = static_cast<size_t>(fBefore) == nLast ? nLast - 1 : nLast;
    ConfFixture::Pick(pRate, vEntries[nOther]);
    ASSERT_TRUE(SyncUnit(1));
    const std::vector<std::string> vSent = ReceivedOf(1, "%sgenrate,");
    ASSERT_EQ(vSent.size(), 1u) << Diagnose(1);
    EXPECT_TRUE(ReceivedOf(0, "%sgenrate").empty()) << "the other unit is left alone";

    // The menu shows the rate the unit runs at: it follows when the unit reports its new rate.
    EXPECT_EQ(pRate->getValue(), fBefore);
    Sim(1).ReportValue(0, "gactrate", vSent[0].substr(std::string("%sgenrate,").size()));
    EXPECT_TRUE(Pump([&] { return pRate->getValue() == static_cast<float>(nOther); }))
        << "menu at " << pRate->getValue() << "; " << Diagnose(1);
}

// The unit reporting redundancy on its MADI module rebuilds the panel: the module's second
// port has no settings of its own while the ports back each other up.
TEST_F(ConfE2e, RedundancyReportedByTheUnit_RebuildsTheModulesGroups)
{
    TwoUnitsReady(true);
    ASSERT_FALSE(HasFatalFailure());
    CConfUnit& panel = *View()->GetPanels()[0];
    ConfFixture::Choose(panel.GetViewRow(), "Madi");
    ConfFixture::Choose(panel.GetScopeColumn(), "Madi module");
    ASSERT_EQ(ConfFixture::Titles(panel)[0], "Madi module port 1 + 2") << Diagnose(0);
    for (const auto& [params, title] : {std::pair<std::string, std::string>{"1,0", ""},
                                        std::pair<std::string, std::string>{"0,0", "Madi module port 2"}}) {
        Sim(0).ReportValue(0, "goptred", params);
        EXPECT_TRUE(Pump([&] { return ConfFixture::Titles(panel)[2] == title; }))
            << params << ": \"" << ConfFixture::Titles(panel)[2] << "\"; " << Diagnose(0);
    }
    EXPECT_TRUE(m_pEditor->getFrame()->isChild(ConfFixture::MenuOf(panel, "Redundancy")));
}

// The unit reporting its Dante interface locked (managed from the network) rebuilds the Dante
// group: the rate control reads "Locked" and only "SRC Enable" stays the user's; unlocked, the
// items come back.
TEST_F(ConfE2e, DanteLockReportedByTheUnit_RebuildsTheDanteGroup)
{
    TwoUnitsReady();
    ASSERT_FALSE(HasFatalFailure());
    CConfUnit& panel = *View()->GetPanels()[0];
    ConfFixture::Choose(panel.GetViewRow(), "Dante");
    ASSERT_EQ(ConfFixture::Titles(panel)[0], "Dante") << Diagnose(0);
    const auto enabled = [&] {
        std::vector<bool> v;
        for (uint32_t k = 0; k < 4; ++k)
            v.push_back(k == 1 ? panel.GetGroup(0)->GetEdit(k)->getMouseEnabled()
                               : panel.GetGroup(0)->GetMenu(k)->getMouseEnabled());
        return v;
    };
    ASSERT_EQ(enabled(), (std::vector<bool>{true, true, true, true})) << Diagnose(0);
    for (const auto& [lock, expected] :
         {std::pair<const char*, std::vector<bool>>{"1", {false, false, false, true}},
          std::pair<const char*, std::vector<bool>>{"0", {true, true, true, true}}}) {
        Sim(0).ReportValue(0, "gbklock", lock);
        EXPECT_TRUE(Pump([&] { return enabled() == expected; })) << "lock " << lock << "; " << Diagnose(0);
    }
}

// The general MADI groups address what the unit holds: the module's fast link mode and a card's
// redundancy reach the unit as its own commands and follow its reports; the fast link mode of a
// card and the module's second port, and that port's redundancy, are settings no unit has, so
// those items stay hidden.
TEST_F(ConfE2e, MadiGeneralGroups_WriteAndShowWhatTheUnitHolds)
{
    StartRig(1);
    ASSERT_FALSE(HasFatalFailure());
    // Firmware with the fast link mode; an SFP module and a MADI card in the third card slot.
    Sim(0).SetSlot(0, 0, {1, "7100101", "GE2E1M", {{"cpufw", "2.3.7.5"}}}, false);
    Sim(0).SetSlot(0, 1, {1, "7300101", "GE2E1SFP", {}}, false);
    Sim(0).SetSlot(0, 9, {1, "7400501", "GE2E1C3", {{"cardfw", "1.0.0.7"}}}, false);
    Connect(0);
    ASSERT_FALSE(HasFatalFailure());
    Settle();
    CConfUnit& panel = *View()->GetPanels()[0];
    ConfFixture::Choose(panel.GetViewRow(), "Madi");
    ConfFixture::Choose(panel.GetScopeColumn(), "Madi module");
    const auto shown = [&](uint32_t g) {
        std::vector<std::string> v;
        for (uint32_t k = 0; k < panel.GetGroup(g)->GetNumSettings(); ++k)
            if (m_pEditor->getFrame()->isChild(panel.GetGroup(g)->GetLabel(k)))
                v.push_back(panel.GetGroup(g)->GetLabel(k)->getText());
        return v;
    };
    const std::vector<std::string> vAll{"Fast link mode", "Port mode", "Redundancy", "Redundancy select"};
    EXPECT_EQ(shown(0), vAll) << Diagnose(0);
    EXPECT_EQ(shown(2), std::vector<std::string>{"Port mode"});
    ConfFixture::Pick(ConfFixture::MenuOf(panel, "Fast link mode"), "ZEL Hotlink");
    ASSERT_TRUE(SyncUnit(0));
    EXPECT_EQ(ReceivedOf(0, "%soptfastmode,"), std::vector<std::string>{"%soptfastmode,1"}) << Diagnose(0);

    ConfFixture::Choose(panel.GetScopeColumn(), "Card 3");
    EXPECT_EQ(shown(0), std::vector<std::string>(vAll.begin() + 1, vAll.end()));
    CVlOptionMenu* pRedundancy = ConfFixture::MenuOf(panel, "Redundancy");
    ConfFixture::Pick(pRedundancy, "Enable");
    ASSERT_TRUE(SyncUnit(0));
    EXPECT_EQ(ReceivedOf(0, "%scifred,"), std::vector<std::string>{"%scifred,3,1,0"}) << Diagnose(0);
    const auto reads = [&](const std::string& sEntry) {
        CVlOptionMenu* pMenu = ConfFixture::MenuOf(panel, "Redundancy");
        return pMenu && pMenu->getCurrent() && std::string(pMenu->getCurrent()->getTitle()) == sEntry;
    };
    EXPECT_TRUE(Pump([&] { return reads("Enable"); }));
    // The unit switches it off again: the menu follows.
    Sim(0).ReportValue(0, "gcifred", "3,0,0");
    EXPECT_TRUE(Pump([&] { return reads("Disable"); })) << Diagnose(0);
}

TEST_F(ConfE2e, Screenshot_TwoUnits_TheFirstOnItsMadiView)
{
    TwoUnitsReady();
    ASSERT_FALSE(HasFatalFailure());
    CConfUnit& panel = *View()->GetPanels()[0];
    ConfFixture::Choose(panel.GetViewRow(), "Madi");
    ASSERT_EQ(panel.GetCurrentView(), CConfUnit::kTagView + CONF_VIEW_MADI) << Diagnose(0);
    EXPECT_FALSE(ConfFixture::Titles(panel)[1].empty());
    // Every view button is on the frame and drawn: the picture the idle steps left is the one a
    // full redraw gives.
    for (uint32_t i = 0; i < panel.GetViewRow()->GetNumButtons(); ++i)
        EXPECT_TRUE(m_pEditor->getFrame()->isChild(panel.GetViewRow()->GetButton(i))) << i;
    Settle();
    EXPECT_TRUE(DiffBox(Backing(), FullRedraw()).isEmpty())
        << "drawn by the idle steps " << DiffBox(Backing(), FullRedraw()).x() << ","
        << DiffBox(Backing(), FullRedraw()).y();
    const QImage image = Crop(Grab(), View());
    ASSERT_TRUE(IsNotBlank(image));
    QDir().mkpath(VELMAR_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QString(VELMAR_SCREENSHOT_DIR) + "/configuration.png"));
}

}  // namespace
