// Remote units in the editor: the Pult and front-panel trees, the shared menu with attaching,
// removing, identifying, LED intensity, default presets and layer copies, over the real profile
// and fake PEN units.
#include "shared/vocab/VlParamIds.h"
#include "tests/ui_monconf/MonConfFixture.h"

namespace {

// Fixture for the remote-unit tests: the profile has a bound main unit with its monitor on, a
// stereo input set "DAW" on channels 1 and 2, a stereo output set "Main" on 17 and 18, and a
// monitor "Control Room" joining them. AddPen registers Pult units, and the helpers read the
// outline rows, the profile's Pult places and the context menus.
class MonConfPult : public MonConf {
protected:
    // Takes the main unit's type so that MonConfFrontPanel can build the same profile over
    // "LYRAST". An ASSERT failing in here only returns from this function, so the caller's SetUp
    // goes on.
    void SetUpProfile(const wchar_t* mainType)
    {
        // The main unit's params are kept so that
        // ItemsFindTheirDeviceWhenTheyRunNotWhenTheMenuWasBuilt can list it again after the
        // inventory is cleared.
        m_pMain = AddUnit(L"800001", mainType, 1);
        Bind(L"800001");
        // The monitor is switched on for profile 0 before any sets or monitors are added.
        ASSERT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
        const uint32_t in = AddSet(L"DAW", GROUP_TYPE_INPUT_SET, FORMAT_STEREO, {1, 2});
        const uint32_t out = AddSet(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, {17, 18});
        // The monitor's id is kept so that the front-panel fixture can look up its group number
        // and set its EuCon mode.
        m_nMon = AddMonitor(L"Control Room", {out}, {in});
    }
    // "KALO" has no front panel: AnotherMainUnitLeavesTheFrontPanelEmpty shows an empty LyraSt
    // list and no studio tab for it.
    void SetUp() override { SetUpProfile(L"KALO"); }

    // A Pult unit with its "LED Intensity" at "Normal".
    CFakeVlParams* AddPen(const std::wstring& serial, uint32_t id, uint32_t link = 7,
                          const wchar_t* type = L"PEN")
    {
        // A link of 7 counts as ready. EmptySpaceOffersAttachingReadyPultUnitsOnly passes 3 for a
        // unit that is still initialising, and that unit is then offered disabled.
        CFakeVlParams* p = AddUnit(serial, type, id, link);
        // The LED row starts at 1.0, which the menu shows as "Normal (on)". Picking "High" writes
        // 2.0 and "Low" writes 0.0, so the items map to 0, 1 and 2.
        p->AddUnitRow(kPidLedIntensity, 0, 1.0f);
        return p;
    }
    // Reads the profile's key for one Pult place. It is the unit's serial, "<unattached>" for a
    // reserved place, or an empty string once the place is removed.
    std::wstring Key(uint32_t place) { return m_pProf->GetPultConfig()->GetPultUnits()[place]; }
    // Unchecked cast: both unit rows and layer rows are read as PultObj here, so the row must hold
    // one or be empty.
    PultObj* Row(COutlineView* pView, int row) { return static_cast<PultObj*>(pView->NodeAtRow(row)); }
    QStringList RowTexts(COutlineView* pView, int row)
    {
        PultObj* p = Row(pView, row);
        // Gives an empty list when there is no node at the row, so a comparison fails instead of
        // crashing.
        return p ? QStringList{p->nsName, p->nsID, p->nsSN} : QStringList{};
    }
    QMenu* Submenu(QMenu* pMenu, const QString& title)
    {
        // Null when the title is missing or its action carries no submenu.
        QAction* a = FindAction(pMenu, title);
        return a ? a->menu() : nullptr;
    }
    // Titles of a submenu of the menu a right-click on that row opens, "(off)" after disabled
    // items and "(on)" after checked ones.
    QStringList SubmenuItems(COutlineView* pView, int row, const QString& title)
    {
        // Row -1 right-clicks the empty space below the rows.
        pView->ContextClickRow(row);
        // Events are processed so that the menu has been built and shown before it is read.
        ProcessEvents();
        QStringList v;
        if (QMenu* p = Submenu(pView->Menu(), title))
            for (QAction* a : p->actions())
                v << (a->isSeparator()  ? QStringLiteral("-")
                      : !a->isEnabled() ? a->text() + QStringLiteral(" (off)")
                      : a->isChecked()  ? a->text() + QStringLiteral(" (on)")
                                        : a->text());
        // The menu is closed without triggering anything, so reading the items leaves the profile
        // unchanged.
        pView->Menu()->hide();
        return v;
    }

    // Null until SetUpProfile runs.
    CFakeVlParams* m_pMain = nullptr;
    uint32_t m_nMon = 0;
};

}  // namespace

TEST_F(MonConfPult, EmptySpaceOffersAttachingReadyPultUnitsOnly)
{
    AddPen(L"P1", 11);
    // The third argument is the link. At 3 the unit is listed but disabled.
    AddPen(L"P2", 12, 3);  // still initialising
    // A unit of type "PENMOD" is offered like a "PEN".
    AddPen(L"P3", 13, 7, L"PENMOD");
    Open();
    EXPECT_EQ(MenuTitles(m_pEditor->PultList, -1), QStringList{QStringLiteral("Add new PULT")});
    EXPECT_EQ(SubmenuItems(m_pEditor->PultList, -1, QStringLiteral("Add new PULT")),
              (QStringList{"<unattached>", "-", "Unit P1, ID: 11, SN: P1", "Unit P2, ID: 12, SN: P2 (off)",
                           "Unit P3, ID: 13, SN: P3"}));

    // Without devices only the reservation is offered, without separator.
    m_Invent.ClearDevices();
    // The menu is rebuilt on each right-click, so the cleared inventory shows at once.
    EXPECT_EQ(SubmenuItems(m_pEditor->PultList, -1, QStringLiteral("Add new PULT")),
              QStringList{"<unattached>"});
}

TEST_F(MonConfPult, AttachingTakesTheLowestFreePlaceAndRowsShowTheUnit)
{
    AddPen(L"P1", 11);
    AddPen(L"P2", 12);
    Open();
    COutlineView* pList = m_pEditor->PultList;
    // Place 0 is the lowest free place and goes to P1. The reservation then lands on place 1.
    ASSERT_TRUE(PickIn(pList, -1, QStringLiteral("Unit P1, ID: 11, SN: P1")));
    ASSERT_TRUE(PickIn(pList, -1, QStringLiteral("<unattached>")));
    EXPECT_EQ(Key(0), L"P1");
    EXPECT_EQ(Key(1), L"<unattached>");
    // A unit row, its four layers, then the next unit row.
    EXPECT_EQ(RowTexts(pList, 0), (QStringList{"Unit P1", "11", "P1"}));
    // Place 0's unit row is followed by its four layers at rows 1 to 4, named "Layer k (" plus
    // their state, so place 1 starts at row 5.
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(Row(pList, k)->nsName.startsWith(QStringLiteral("Layer %1 (").arg(k))) << k;
    EXPECT_EQ(RowTexts(pList, 5), (QStringList{"-", "-", "<unattached>"}));

    // A reserved place's menu: attach, remove and the preset only.
    EXPECT_EQ(MenuTitles(pList, 5), (QStringList{"Attach", "Remove", "-", "Default preset"}));
    // Removing empties place 0's key to "". Its row then reads like a reserved row, while place 1
    // keeps its reservation.
    ASSERT_TRUE(PickIn(pList, 0, QStringLiteral("Remove")));
    EXPECT_EQ(Key(0), L"");
    EXPECT_EQ(RowTexts(pList, 0), (QStringList{"-", "-", "<unattached>"}));
    // Place 0 is free again and is taken first.
    ASSERT_TRUE(PickIn(pList, -1, QStringLiteral("Unit P2, ID: 12, SN: P2")));
    EXPECT_EQ(Key(0), L"P2");
    EXPECT_EQ(RowTexts(pList, 0), (QStringList{"Unit P2", "12", "P2"}));
    // "Attach" on a unit row puts the unit at that row's place.
    ASSERT_TRUE(PickIn(pList, 5, QStringLiteral("Unit P1, ID: 11, SN: P1")));
    EXPECT_EQ(Key(1), L"P1");
}

TEST_F(MonConfPult, ReadyUnitIsIdentifiedAndGetsItsLedIntensity)
{
    CFakeVlParams* pPen = AddPen(L"P1", 11);
    Open();
    COutlineView* pList = m_pEditor->PultList;
    ASSERT_TRUE(PickIn(pList, -1, QStringLiteral("Unit P1, ID: 11, SN: P1")));
    // Only an attached, ready unit adds Rename, Change ID, Identify and the LED submenu to what a
    // reserved place offers.
    EXPECT_EQ(MenuTitles(pList, 0), (QStringList{"Attach", "Remove", "Rename", "Change ID", "Identify",
                                                 "LED intensity", "-", "Default preset"}));
    EXPECT_EQ(SubmenuItems(pList, 0, QStringLiteral("LED intensity")),
              (QStringList{"Low", "Normal (on)", "High"}));
    ASSERT_TRUE(PickIn(pList, 0, QStringLiteral("Identify")));
    EXPECT_EQ(pPen->m_vGuiCalls, std::vector<std::string>{"Identify(10)"});
    // Cleared so that only the LED write is counted.
    pPen->m_vSetCalls.clear();
    ASSERT_TRUE(PickIn(pList, 0, QStringLiteral("High")));
    ASSERT_EQ(pPen->m_vSetCalls.size(), 1u);
    EXPECT_EQ(pPen->m_vSetCalls[0].index, pPen->IndexOf(kPidLedIntensity, 0));
    EXPECT_EQ(pPen->m_vSetCalls[0].value, 2.0f);
    // The write carries caller handle 0.
    EXPECT_EQ(pPen->m_vSetCalls[0].callerHandle, 0u);
}

// A unit ID typed without a digit, or beyond the integers, is refused: nothing is written to the
// remote and the cell shows its ID again.
TEST_F(MonConfPult, TypedUnitId_TextWithoutADigitOrOutOfRangeWritesNothing)
{
    CFakeVlParams* pPen = AddPen(L"P1", 11);
    Open();
    COutlineView* pList = m_pEditor->PultList;
    ASSERT_TRUE(PickIn(pList, -1, QStringLiteral("Unit P1, ID: 11, SN: P1")));
    const uint32_t idIndex = pPen->IndexOf(kPidUnitId, 0);
    // Each text has no digit or lies outside the integer range, for example "1e40" or
    // "-3000000000".
    for (const char* text : {"-", "+", ".", "-.", "99999999999", "-3000000000", "1e40"}) {
        SCOPED_TRACE(text);
        pPen->m_vSetCalls.clear();
        ASSERT_TRUE(PickIn(pList, 0, QStringLiteral("Change ID")));
        ASSERT_TRUE(TypeIntoOpenEditor(pList, QString::fromLatin1(text)));
        EXPECT_TRUE(pPen->m_vSetCalls.empty());
        // Column 1 of the unit's row is its ID, which must read "11" again after a refused edit.
        EXPECT_EQ(pList->Model()->data(pList->Model()->IndexOf(Row(pList, 0), 1), Qt::DisplayRole).toString(),
                  QStringLiteral("11"));
    }
    pPen->m_vSetCalls.clear();
    ASSERT_TRUE(PickIn(pList, 0, QStringLiteral("Change ID")));
    // A valid ID is written once, to the unit-ID row, as a float: "12" becomes 12.0.
    ASSERT_TRUE(TypeIntoOpenEditor(pList, QStringLiteral("12")));
    ASSERT_EQ(pPen->m_vSetCalls.size(), 1u);
    EXPECT_EQ(pPen->m_vSetCalls[0].index, idIndex);
    EXPECT_EQ(pPen->m_vSetCalls[0].value, 12.0f);
}

TEST_F(MonConfPult, ItemsFindTheirDeviceWhenTheyRunNotWhenTheMenuWasBuilt)
{
    CFakeVlParams* pP1 = AddPen(L"P1", 11);
    CFakeVlParams* pP2 = AddPen(L"P2", 12);
    Open();
    COutlineView* pList = m_pEditor->PultList;
    ASSERT_TRUE(PickIn(pList, -1, QStringLiteral("Unit P2, ID: 12, SN: P2")));

    // The menu of P2's row is open; meanwhile the inventory lists its devices anew, in
    // another order.
    pList->ContextClickRow(0);
    ProcessEvents();
    // The actions are captured while the menu for P2's row (place 0) is open, before the inventory
    // changes.
    QAction* pIdentify = FindAction(pList->Menu(), QStringLiteral("Identify"));
    QAction* pLed = FindAction(pList->Menu(), QStringLiteral("Low"));
    QAction* pAttachP1 = FindAction(pList->Menu(), QStringLiteral("Unit P1, ID: 11, SN: P1"));
    ASSERT_TRUE(pIdentify && pLed && pAttachP1);
    m_Invent.ClearDevices();
    // Both the inventory's devices and the host's unit map are dropped and rebuilt. Any device
    // record the menu was built against is therefore no longer listed.
    m_Host.m_Units.clear();
    for (auto [serial, pUnit] :
         {std::pair{L"P2", pP2}, std::pair{L"800001", m_pMain}, std::pair{L"P1", pP1}}) {
        // ID 12 only for P2. Both P1 and "800001" (second character '0') get 11.
        SDevInfo* pDev = m_Invent.AddConnectedUnit(serial, serial[0] == L'P' ? L"PEN" : L"KALO",
                                                   serial[1] == L'2' ? 12 : 11, VL_STATUS_READY, pUnit);
        pDev->unitName = std::wstring(L"Unit ") + serial;
        // Each new device maps to its existing fake unit with link 7, so all three are ready.
        m_Host.m_Units[pDev] = {pUnit, 7, pUnit};
    }
    pP1->m_vSetCalls.clear();
    pP2->m_vSetCalls.clear();
    pIdentify->trigger();
    // "Low" writes 0.0 to P2, the row's unit, found again by the time the item runs.
    pLed->trigger();
    pList->Menu()->hide();
    ProcessEvents();
    EXPECT_EQ(pP2->m_vGuiCalls, std::vector<std::string>{"Identify(10)"});
    EXPECT_TRUE(pP1->m_vGuiCalls.empty());
    ASSERT_EQ(pP2->m_vSetCalls.size(), 1u);
    EXPECT_EQ(pP2->m_vSetCalls[0].value, 0.0f);
    EXPECT_TRUE(pP1->m_vSetCalls.empty());
    // An attach item from place 0's menu puts P1 at place 0, replacing P2.
    pAttachP1->trigger();
    ProcessEvents();
    EXPECT_EQ(Key(0), L"P1");
}

TEST_F(MonConfPult, LayerActiveFlagAndCopiedLayers)
{
    AddPen(L"P1", 11);
    AddPen(L"P2", 12);
    Open();
    COutlineView* pList = m_pEditor->PultList;
    ASSERT_TRUE(PickIn(pList, -1, QStringLiteral("Unit P1, ID: 11, SN: P1")));
    ASSERT_TRUE(PickIn(pList, -1, QStringLiteral("Unit P2, ID: 12, SN: P2")));
    IVlPultConfig* pConf = m_pProf->GetPultConfig();

    // Row 2 is layer 2 of place 0, the layer that IsLayerActive(0, 1) addresses with layer index
    // 1.
    pList->ContextClickRow(2);
    ProcessEvents();
    EXPECT_EQ(Titles(pList->Menu()), (QStringList{"Active", "-", "Copy layer", "Paste layer"}));
    // Nothing has been copied yet, so pasting is disabled.
    EXPECT_FALSE(FindAction(pList->Menu(), QStringLiteral("Paste layer"))->isEnabled());
    pList->Menu()->hide();

    // "Active" twice: the layer and its row return to their first state.
    const bool bFirst = pConf->IsLayerActive(0, 1);
    const QString firstText = Row(pList, 2)->nsName;
    ASSERT_TRUE(PickIn(pList, 2, QStringLiteral("Active")));
    EXPECT_NE(pConf->IsLayerActive(0, 1), bFirst);
    // The row's suffix follows the new state. A layer that was active now reads "Layer 2
    // (Inactive)".
    EXPECT_EQ(
        Row(pList, 2)->nsName,
        QStringLiteral("Layer 2 (%1)").arg(bFirst ? QStringLiteral("Inactive") : QStringLiteral("Active")));
    ASSERT_TRUE(PickIn(pList, 2, QStringLiteral("Active")));
    EXPECT_EQ(pConf->IsLayerActive(0, 1), bFirst);
    EXPECT_EQ(Row(pList, 2)->nsName, firstText);

    // A copy of P1's layer 2 goes onto P2's layer 4 and stays for further pastes.
    SPultSwitch rec;
    rec.param = 5;
    rec.mode = PULT_MODE_LATCH;
    // Switch 3 of place 0, layer index 1 gets a record that differs from P2's, so the paste can be
    // seen.
    ASSERT_EQ(pConf->SetSwitch(0, 1, 3, rec), VL_OK);
    ASSERT_TRUE(PickIn(pList, 2, QStringLiteral("Copy layer")));
    // Place 1's unit is at row 5 and its layers at rows 6 to 9, so row 9 is its layer 4 (index 3).
    pList->ContextClickRow(9);
    ProcessEvents();
    EXPECT_TRUE(FindAction(pList->Menu(), QStringLiteral("Paste layer"))->isEnabled());
    pList->Menu()->hide();
    ASSERT_TRUE(PickIn(pList, 9, QStringLiteral("Paste layer")));
    SPultSwitch a, b;
    pConf->GetSwitch(0, 1, 3, &a);
    pConf->GetSwitch(1, 3, 3, &b);
    EXPECT_EQ(b.param, 5);
    // The whole record is copied, not only its param.
    EXPECT_EQ(a, b);
}

TEST_F(MonConfPult, DefaultPresetOfAUnitRowFillsItsLayers)
{
    AddPen(L"P1", 11);
    Open();
    COutlineView* pList = m_pEditor->PultList;
    ASSERT_TRUE(PickIn(pList, -1, QStringLiteral("Unit P1, ID: 11, SN: P1")));
    IVlPultConfig* pConf = m_pProf->GetPultConfig();
    for (uint32_t sw = 0; sw < PULT_SWITCHES; ++sw)
        ASSERT_EQ(pConf->SetSwitch(0, 0, sw, SPultSwitch{}), VL_OK);
    ASSERT_TRUE(PickIn(pList, 0, QStringLiteral("Default preset")));
    int bound = 0;
    for (uint32_t sw = 0; sw < PULT_SWITCHES; ++sw) {
        SPultSwitch rec;
        pConf->GetSwitch(0, 0, sw, &rec);
        // A switch counts as bound when its param is non-negative. APickIsStoredAndTheRowReadsIt
        // shows that "Unassigned" stores a negative param.
        bound += rec.param >= 0;
    }
    EXPECT_GT(bound, 0);
}

// Same profile with a "LYRAST" main unit, whose front panel appears as its own layer list. The
// monitor's EuCon mode is set before any test opens the editor.
class MonConfFrontPanel : public MonConfPult {
protected:
    void SetUp() override
    {
        SetUpProfile(L"LYRAST");
        IVlParams* p = m_pProf->GetProfParams(0);
        uint32_t i = 0;
        // The mode row is found by its parameter id and the monitor's group number.
        ASSERT_EQ(p->GetParamIndex(kPidMonEuConMode, Groups().GetGroup(m_nMon, nullptr)->num, &i), PR_DONE);
        p->SetParam(i, 1.0f, nullptr, 0, false, false, 0, false, false);  // "Control Room"
    }
};

TEST_F(MonConfFrontPanel, EightLayersWithTheirMenu)
{
    Open();
    COutlineView* pList = m_pEditor->LyraStList;
    ASSERT_EQ(pList->RowCount(), 8);
    for (int l = 0; l < 8; ++l) {
        // Rows 0 to 3 are "Control Room 1" to "4". Rows 4 to 7 are "Cue 1" to "4", so row 5 gives
        // "Cue 2".
        const QString want =
            l < 4 ? QStringLiteral("Control Room %1 (").arg(l + 1) : QStringLiteral("Cue %1 (").arg(l - 3);
        EXPECT_TRUE(Row(pList, l)->nsName.startsWith(want)) << Row(pList, l)->nsName.toStdString();
        EXPECT_EQ(Row(pList, l)->iPult, static_cast<int>(PULT_FRONT_PLACE));
    }
    // Front-panel layers also offer "Default All preset", which unit layers lack.
    EXPECT_EQ(MenuTitles(pList, 5), (QStringList{"Active", "-", "Copy layer", "Paste layer", "-",
                                                 "Default preset", "Default All preset"}));
    EXPECT_EQ(MenuTitles(pList, -1), QStringList{QStringLiteral("Add new PULT")});

    // "Active" on a front-panel layer toggles it and its row.
    IVlPultConfig* pConf = m_pProf->GetPultConfig();
    const bool bFirst = pConf->IsLayerActive(PULT_FRONT_PLACE, 5);
    ASSERT_TRUE(PickIn(pList, 5, QStringLiteral("Active")));
    EXPECT_NE(pConf->IsLayerActive(PULT_FRONT_PLACE, 5), bFirst);
    EXPECT_EQ(
        Row(pList, 5)->nsName,
        QStringLiteral("Cue 2 (%1)").arg(bFirst ? QStringLiteral("Inactive") : QStringLiteral("Active")));

    // "Default All preset" gives the control-room layer its monitor's functions again.
    for (uint32_t sw = 0; sw < PULT_FRONT_SWITCHES; ++sw)
        pConf->SetSwitch(PULT_FRONT_PLACE, 0, sw, SPultSwitch{});
    // The switches are cleared first, so a non-negative param on switch 13 can only come from the
    // preset.
    ASSERT_TRUE(PickIn(pList, 0, QStringLiteral("Default All preset")));
    SPultSwitch level;
    pConf->GetSwitch(PULT_FRONT_PLACE, 0, 13, &level);
    EXPECT_GE(level.param, 0);
}

TEST_F(MonConfPult, AnotherMainUnitLeavesTheFrontPanelEmpty)
{
    Open();
    EXPECT_EQ(m_pEditor->LyraStList->RowCount(), 0);
    // indexOf is negative when the studio tab is not in the tab view.
    EXPECT_LT(m_pEditor->MainTabView->indexOf(m_pEditor->LyraStudioTab), 0);
}
