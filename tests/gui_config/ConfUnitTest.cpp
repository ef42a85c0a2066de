// One unit's configuration panel in the editor: its view and scope buttons, the menus and
// fields it builds from the unit's settings, what a choice writes and how it follows the unit.
#include <string>
#include <vector>

#include "tests/gui_config/ConfFixture.h"

namespace {

using namespace conftest;

// Menu order matches the written value: entry index n is written as n, so "48 kHz" is 1.0 and "96
// kHz" is 3.0.
const std::vector<std::string> kRates{"44.1 kHz", "48 kHz",    "88.2 kHz",   "96 kHz", "176.4 kHz",
                                      "192 kHz",  "DSD 64 fs", "DSD 128 fs", "DXD",    "384 kHz"};

class ConfPanel : public ConfFixture {
protected:
    // Adds unit "A" with id 1 and the given settings, as a KALO unless another type is given,
    // opens the editor and returns its only panel.
    CConfUnit& OnePanel(const std::vector<SETTING>& vSettings, const std::wstring& type = L"KALO")
    {
        AddUnit(L"A", 1, vSettings, type);
        Open();
        EXPECT_EQ(View().GetNumUnits(), 1u);
        return Panel(0);
    }
};

TEST_F(ConfPanel, SyncOnlyUnit_OneViewNoScopes_SyncAndSamplingGroups)
{
    CConfUnit& panel = OnePanel({});
    EXPECT_EQ(Texts(panel.GetViewRow()), std::vector<std::string>{"Sync."});
    EXPECT_EQ(panel.GetViewRow()->GetButton(0)->getValue(), 1.0f);
    EXPECT_EQ(panel.GetScopeColumn()->GetNumButtons(), 0u);
    EXPECT_EQ(panel.GetCurrentScope(), kConfNoScope);
    // Four group places in fixed order; an empty title is a place with no group shown.
    EXPECT_EQ(Titles(panel), (std::vector<std::string>{"Synchronization", "", "Sampling", ""}));
    EXPECT_EQ(Entries(MenuOf(panel, "Sample rate")), kRates);
    EXPECT_EQ(MenuOf(panel, "Sample rate")->getValue(), 1.0f) << "48 kHz selected";
    // Places: the first column at x = 100 below the view row, the second right of it.
    CRect panelRect, g0, g2;
    panel.GetGroupSize(panelRect);
    panel.GetGroup(0)->GetGroupSize(g0);
    panel.GetGroup(2)->GetGroupSize(g2);
    EXPECT_EQ(g0.left - panelRect.left, 100);
    EXPECT_EQ(g0.top - panelRect.top, panel.GetRowOffset());
    // The second column starts after the first column's width plus a gap of 3.
    EXPECT_EQ(g2.left - panelRect.left, 100 + g0.getWidth() + 3);
    // OnFrame tells whether a control is attached to the frame, so a control off the frame is not
    // drawn.
    EXPECT_TRUE(OnFrame(MenuOf(panel, "Sync source")));
}

TEST_F(ConfPanel, DanteCardInSlot3_ItsOnlyScope_RateFromOutsideDisablesAllButTheConverter)
{
    CConfUnit& panel = OnePanel(DanteSlot3(2));
    EXPECT_EQ(Texts(panel.GetViewRow()), (std::vector<std::string>{"Sync.", "Dante"}));
    Choose(panel.GetViewRow(), "Dante");
    EXPECT_EQ(Texts(panel.GetScopeColumn()), std::vector<std::string>{"Card 3"});
    EXPECT_EQ(panel.GetScopeColumn()->GetButton(0)->getValue(), 1.0f);
    EXPECT_EQ(Titles(panel), (std::vector<std::string>{"Dante", "", "", ""}));
    CMenuArr* pGroup = panel.GetGroup(0);
    // In this setup only the SRC menu takes the mouse; the three settings before it are shown but
    // locked.
    EXPECT_FALSE(pGroup->GetMenu(0)->getMouseEnabled()) << "Sample rate";
    EXPECT_FALSE(pGroup->GetEdit(1)->getMouseEnabled()) << "Latency (us)";
    EXPECT_FALSE(pGroup->GetMenu(2)->getMouseEnabled()) << "Preferred master";
    EXPECT_TRUE(pGroup->GetMenu(3)->getMouseEnabled()) << "SRC Enable";
    // Each place in a group has both a menu and a text field, and only the one the setting uses is
    // put on the frame.
    EXPECT_TRUE(OnFrame(pGroup->GetEdit(1))) << "the latency is a text field";
    EXPECT_FALSE(OnFrame(pGroup->GetMenu(1)));
    EXPECT_EQ(Entries(pGroup->GetMenu(2)), (std::vector<std::string>{"No", "Yes"}));
    EXPECT_EQ(Entries(pGroup->GetMenu(3)), (std::vector<std::string>{"Disable", "Enable"}));
}

TEST_F(ConfPanel, OnOffSettingWhoseOneIsRefused_OffersOnlyDisable)
{
    AddUnit(L"A", 1, DanteSlot3());
    // The fake just made by AddUnit, set up before Open, so the panel first reads the refused
    // values.
    CFakeVlParams& a = *m_vParams.back();
    const uint32_t nSrc = a.IndexOf(kPidDanteSrcEnable, 3);
    a.SetCapsForValue(nSrc, 1.0f, PR_OUT_OF_RANGE);
    a.SetCapsForValue(a.IndexOf(kPidSampleRate), 2.0f, PR_OUT_OF_RANGE);
    Open();
    std::vector<std::string> vRates = kRates;
    // Drops entry 2, "88.2 kHz", whose value 2.0 the unit refuses.
    vRates.erase(vRates.begin() + 2);
    EXPECT_EQ(Entries(MenuOf(Panel(0), "Sample rate")), vRates);
    Choose(Panel(0).GetViewRow(), "Dante");
    // The SRC menu keeps only the entries whose value the unit accepts, here value 0.
    EXPECT_EQ(Entries(MenuOf(Panel(0), "SRC Enable")), std::vector<std::string>{"Disable"});
    // The unit offers it again (reason 2): the entry comes back.
    a.SetCapsForValue(nSrc, 1.0f, PR_DONE);
    a.ChangeCaps(nSrc, PR_DONE);
    EXPECT_EQ(Entries(MenuOf(Panel(0), "SRC Enable")), (std::vector<std::string>{"Disable", "Enable"}));
}

TEST_F(ConfPanel, ChoosingAnEntry_WritesItsValue_TheUnitsReportSelectsIt)
{
    CConfUnit& panel = OnePanel({});
    CFakeVlParams& a = *m_vParams.back();
    CVlOptionMenu* pRate = MenuOf(panel, "Sample rate");
    // Picking writes the entry's index as the value and selects the entry at once, before the unit
    // answers.
    Pick(pRate, "96 kHz");
    EXPECT_EQ(Writes(a), (std::vector<std::pair<uint32_t, float>>{{a.IndexOf(kPidSampleRate), 3.0f}}));
    EXPECT_EQ(pRate->getValue(), 3.0f);
    // A later report from the unit overrides the selection, here back to 44.1 kHz.
    a.UnitReports(a.IndexOf(kPidSampleRate), 0.0f);
    EXPECT_EQ(pRate->getValue(), 0.0f);
}

TEST_F(ConfPanel, MadiModuleAndCard2_Scopes_RedundancyDecidesTheSecondModuleGroup)
{
    for (bool bRedundancy : {false, true}) {
        SCOPED_TRACE(bRedundancy ? "redundancy on" : "redundancy off");
        // Each pass starts from a fresh editor and unit, so the second pass builds with redundancy
        // switched on.
        TearDown();
        m_Invent.RemoveUnit(L"A");
        m_vParams.clear();
        CConfUnit& panel = OnePanel(MadiModuleAndCard2(bRedundancy));
        Choose(panel.GetViewRow(), "Madi");
        EXPECT_EQ(Texts(panel.GetScopeColumn()),
                  (std::vector<std::string>{"Madi coax", "Madi module", "Card 2"}));
        // The default scope shows only the coax port's group in place 1.
        EXPECT_EQ(Titles(panel), (std::vector<std::string>{"", "Madi coax", "", ""}));
        Choose(panel.GetScopeColumn(), "Madi module");
        // With redundancy on, the module's second port gets no group of its own, so place 2 stays
        // empty.
        EXPECT_EQ(Titles(panel),
                  (std::vector<std::string>{"Madi module port 1 + 2", "Madi port 1",
                                            bRedundancy ? "" : "Madi module port 2", "Madi port 2"}));
        // Port groups below the general group, and inside the panel.
        CRect panelRect, g0, g1, g3;
        panel.GetGroupSize(panelRect);
        panel.GetGroup(0)->GetGroupSize(g0);
        panel.GetGroup(1)->GetGroupSize(g1);
        panel.GetGroup(3)->GetGroupSize(g3);
        // Port groups sit 3 below the general group, side by side, and must fit inside the panel.
        EXPECT_EQ(g1.top, g0.bottom + 3);
        EXPECT_EQ(g3.top, g1.top);
        EXPECT_LE(g3.bottom, panelRect.bottom);
        EXPECT_LE(g3.right, panelRect.right);
    }
}

TEST_F(ConfPanel, OptionModeChanged_FromThePanelOrTheUnit_ReplacesThePortMenusAtOnce)
{
    CConfUnit& panel = OnePanel(MadiModuleAndCard2(false));
    CFakeVlParams& a = *m_vParams.back();
    Choose(panel.GetViewRow(), "Madi");
    Choose(panel.GetScopeColumn(), "Card 2");
    EXPECT_EQ(Titles(panel)[1], "Madi port 1");
    // Writes 2.0 to the option mode at index 3, and the group titles change at once, without
    // waiting for the unit.
    Pick(MenuOf(panel, "Port mode"), "ZEL Hotlink");
    EXPECT_EQ(Writes(a).back(), (std::pair<uint32_t, float>{a.IndexOf(kPidOptionMode, 3), 2.0f}));
    EXPECT_EQ(Titles(panel), (std::vector<std::string>{"Madi card", "Hotlink port 1", "", "Hotlink port 2"}));
    // In this mode the first setting of port 1 is a text field.
    EXPECT_TRUE(OnFrame(panel.GetGroup(1)->GetEdit(0)));
    // The unit's own reports of modes 3 and 1 rebuild the port groups in the same way.
    a.UnitReports(a.IndexOf(kPidOptionMode, 3), 3.0f);
    EXPECT_EQ(Titles(panel)[1], "BrantLink port 1");
    a.UnitReports(a.IndexOf(kPidOptionMode, 3), 1.0f);
    EXPECT_EQ(Titles(panel)[1], "Madi port 1");
    EXPECT_TRUE(OnFrame(MenuOf(panel, "Output frame rate")));
}

TEST_F(ConfPanel, AdInsertChannels_BlocksOfEight_NoneAndABlockWriteTheSwitchFirst)
{
    CConfUnit& panel = OnePanel(OlderMadiPort(0), kOlderUnit);
    CFakeVlParams& a = *m_vParams.back();
    Choose(panel.GetViewRow(), "Madi");
    CVlOptionMenu* pInsert = MenuOf(panel, "AD insert channels");
    ASSERT_NE(pInsert, nullptr);
    const std::vector<std::string> vBlocks{"None",  "1-8",   "9-16",  "17-24", "25-32",
                                           "33-40", "41-48", "49-56", "57-64"};
    EXPECT_EQ(Entries(pInsert), vBlocks);
    EXPECT_EQ(pInsert->getValue(), 0.0f) << "switch off: None";
    CVlOptionMenu* pDa = MenuOf(panel, "DA channels");
    EXPECT_EQ(Entries(pDa), std::vector<std::string>(vBlocks.begin() + 1, vBlocks.end()));

    // Port 0's first output channel and insert switch; the switch is always written before the
    // channel.
    const uint32_t nInsert = a.IndexOf(kPidMadiFirstOutChan, 0), nSwitch = a.IndexOf(kPidMadiEnableIns, 0);
    // "9-16" is entry 2 and writes first channel (2 - 1) * 8 = 8 with the switch on.
    Pick(pInsert, "9-16");
    EXPECT_EQ(Writes(a), (std::vector<std::pair<uint32_t, float>>{{nSwitch, 1.0f}, {nInsert, 8.0f}}));
    EXPECT_EQ(pInsert->getValue(), 2.0f) << "9-16 selected";
    // Clears the recorded calls so that the next check sees only the writes from the "None" pick.
    a.m_vSetCalls.clear();
    Pick(pInsert, "None");
    EXPECT_EQ(Writes(a), (std::vector<std::pair<uint32_t, float>>{{nSwitch, 0.0f}, {nInsert, 0.0f}}));
    EXPECT_EQ(pInsert->getValue(), 0.0f);
    // Items 6 to 8 have empty labels, the port names none.
    EXPECT_EQ(Item(panel, "Input rate").second, 4);
    EXPECT_EQ(std::string(panel.GetGroup(1)->GetLabel(5)->getText()), "");
}

TEST_F(ConfPanel, NameField_WrittenOnReturnOnly)
{
    CConfUnit& panel = OnePanel(Probes(kPidAdatInMode, 2, {0}) +
                                std::vector<SETTING>{{kPidAdatOutMode, 0}, {kPidMainIfLabel, 0}});
    CFakeVlParams& a = *m_vParams.back();
    Choose(panel.GetViewRow(), "ADAT");
    // A negative group means the label is not in the panel, and the assert stops the test there.
    const auto [g, k] = Item(panel, "Port name");
    ASSERT_GE(g, 0);
    CVlTextEdit* pName = panel.GetGroup(g)->GetEdit(k);
    EXPECT_STREQ(pName->getText(), "Name 0");
    pName->setText("Booth");
    pName->bWasReturnPressed = false;
    // Without Return no write is made, and the field shows the unit's name again.
    pName->valueChanged();
    EXPECT_TRUE(a.m_vSetCalls.empty());
    EXPECT_STREQ(pName->getText(), "Name 0") << "the unit's name comes back";
    pName->setText("Booth");
    pName->bWasReturnPressed = true;
    pName->valueChanged();
    // With Return exactly one write is sent, carrying the typed text.
    ASSERT_EQ(a.m_vSetCalls.size(), 1u);
    EXPECT_TRUE(a.m_vSetCalls[0].hasText);
    EXPECT_EQ(a.m_vSetCalls[0].text, L"Booth");
}

}  // namespace
