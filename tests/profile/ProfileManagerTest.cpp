// The profile manager following the units: binding the main unit, remote places, the monitor
// switch, disconnects and closing the profile.
#include <gtest/gtest.h>

#include "app/profile/VlSpeakerRoles.h"
#include "app/profile/remotes/CPultManager.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/profile/ProfileTestSupport.h"

namespace {

class ProfileManager : public CProfileFixtureBase, public testing::Test {
protected:
    ProfileManager() : m_pEuCon(std::make_shared<CRecordingEuCon>()) { m_pProf->SetEuConMaster(m_pEuCon); }
    // Copies the serial because SetMainUnit takes a writable key and can rewrite it: an empty key
    // comes back as wcPultUnAtt. Passing false and 0 binds the main unit rather than claiming a
    // remote place.
    tVlResult Bind(const std::wstring& serial)
    {
        std::wstring key = serial;
        return Groups().SetMainUnit(key, false, 0);
    }
    // Searches the recorded EuCon calls for an exact match, so order and repeats are ignored.
    // Tests that care about order compare the whole m_vCalls vector instead.
    bool Called(const std::string& call) const
    {
        for (const std::string& c : m_pEuCon->m_vCalls)
            if (c == call)
                return true;
        return false;
    }
    // Returns the key held at remote place p. An empty string means the place is free, and
    // wcPultUnAtt means it is claimed without a unit.
    std::wstring Place(uint32_t p) { return m_pProf->GetPultManager()->GetPultUnits()[p]; }

    // Shared with the profile through SetEuConMaster, so each StartMon, FreezeMon or FreezeNode
    // the profile sends shows up in m_vCalls. Tests can also set m_bNodeFrozen on it.
    std::shared_ptr<CRecordingEuCon> m_pEuCon;
};

TEST_F(ProfileManager, BindingAReadyUnit_ReportsUnitsChangedAndTakesOneBlock)
{
    CFakeVlParams* unit = AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    const uint32_t set = Groups().AddGroup(L"s", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    // Events raised by AddUnit and AddGroup are dropped, so the check below sees only what the
    // bind raised.
    m_Rec.m_vEvents.clear();

    ASSERT_EQ(Bind(L"100001"), VL_OK);
    // A main-unit change raises exactly one ProfileEvent(1) and nothing else.
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{ProfileEvent(1)}));
    EXPECT_EQ(Groups().GetMainUnit(), L"100001");
    EXPECT_EQ(m_pProf->GetMainUnitType(), L"KALO");
    uint32_t block = 0;
    // GetMainUnitParams hands back the bound unit's params and writes the block it took through
    // the pointer, here 1.
    EXPECT_EQ(Groups().GetMainUnitParams(&block), unit);
    EXPECT_EQ(block, 1u);
    EXPECT_EQ(unit->GetBlockID(-1), 2u);  // exactly one was taken before
    // The output set existed before the bind, yet its element now carries unit ID 5, so binding
    // rewrites the unit ID in existing groups.
    EXPECT_EQ(Groups().GetGroup(set, nullptr)->elems[1].unitId, 5u);
    EXPECT_EQ(Mon().GetSumSourceBase(), 977u);

    // The same key again changes nothing and tells nobody.
    m_Rec.m_vEvents.clear();
    // Rebinding the key already bound returns VL_OK without raising any event.
    EXPECT_EQ(Bind(L"100001"), VL_OK);
    EXPECT_TRUE(m_Rec.m_vEvents.empty());
}

TEST_F(ProfileManager, SumSourceBase_ByDeviceType)
{
    struct CASE {
        const wchar_t* type;
        uint32_t base;
    };
    // The expected bases are taken as given per device type; the test only checks that each bind
    // picks the right one.
    const CASE aCases[] = {{L"LYRAST", 65}, {L"SABA", 2497}, {L"MIRHUB", 2497}, {L"QUAS", 977}};
    uint32_t k = 0;
    for (const CASE& c : aCases) {
        const std::wstring serial = L"20000" + std::to_wstring(k);
        // Serial and unit ID are built from the same counter, which is bumped after use. For k = 1
        // the serial is 200001 and the unit ID 11. Every pass rebinds to a new type, so the base
        // must be recomputed on every bind, not only the first.
        AddUnit(serial, c.type, 10 + k++, VL_STATUS_READY);
        ASSERT_EQ(Bind(serial), VL_OK) << serial;
        EXPECT_EQ(Mon().GetSumSourceBase(), c.base) << c.type;
    }
}

TEST_F(ProfileManager, BindingAnAbsentUnit_FailsAndClearsTheMainUnit)
{
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    ASSERT_EQ(Bind(L"100001"), VL_OK);
    m_Rec.m_vEvents.clear();
    // A key missing from the inventory fails, and it also clears the previous binding rather than
    // keeping it.
    EXPECT_EQ(Bind(L"999999"), VL_E_FAIL);
    EXPECT_EQ(Groups().GetMainUnit(), L"");
    // Clearing the main unit on a failed bind raises no event, unlike a successful change.
    EXPECT_TRUE(m_Rec.m_vEvents.empty());
    EXPECT_EQ(Groups().GetMainUnitParams(nullptr), nullptr);
}

TEST_F(ProfileManager, UnitStillInitialising_BindsByItsConnection)
{
    // Listed under its key, but the unit has not reported its serial number yet.
    m_vUnits.push_back(MakeUnit(L"", L"SABA", 5));
    // The fake unit reports an empty serial, and only the inventory entry links key 100001 to it.
    // Binding must therefore resolve the unit through the inventory's connection, not through the
    // serial the unit reports.
    m_Invent.AddConnectedUnit(L"100001", L"SABA", 5, VL_STATUS_INITIALIZING, m_vUnits.back().get());
    m_Rec.m_vEvents.clear();
    ASSERT_EQ(Bind(L"100001"), VL_OK);
    EXPECT_EQ(Groups().GetMainUnit(), L"100001");
    EXPECT_EQ(m_pProf->GetMainUnitType(), L"SABA");
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{ProfileEvent(1)}));
    EXPECT_EQ(Mon().GetSumSourceBase(), 2497u);
    // The monitor switches on for a unit that is still initialising, so that state is enough for
    // the monitor.
    EXPECT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    EXPECT_TRUE(m_pProf->IsMonitorEnabled(0));
}

TEST_F(ProfileManager, EnableMonitor_NeedsAConnectedMainUnit)
{
    // With no main unit the call still returns VL_OK but changes nothing, so callers cannot tell a
    // refusal from the return code.
    EXPECT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    EXPECT_FALSE(m_pProf->IsMonitorEnabled(0));
    EXPECT_TRUE(m_Rec.m_vEvents.empty());

    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    ASSERT_EQ(Bind(L"100001"), VL_OK);
    m_Rec.m_vEvents.clear();
    EXPECT_EQ(m_pProf->EnableMonitor(0, true, false), VL_OK);
    EXPECT_TRUE(m_pProf->IsMonitorEnabled(0));
    EXPECT_FALSE(m_pProf->IsMonitorEnabled(1));
    // The monitor switch raises ProfileEvent(2), which is distinct from the main-unit event 1.
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{ProfileEvent(2)}));
    EXPECT_TRUE(Called("StartMon(1)"));
    // Switching on again is no change.
    m_Rec.m_vEvents.clear();
    m_pProf->EnableMonitor(0, true, false);
    EXPECT_TRUE(m_Rec.m_vEvents.empty());
    // Only profile 0 has monitor params; asking for profile 1 yields null.
    EXPECT_EQ(m_pProf->GetProfParams(0), static_cast<IVlParams*>(&Mon()));
    EXPECT_EQ(m_pProf->GetProfParams(1), nullptr);
}

TEST_F(ProfileManager, MainUnitDisconnect_FreezesEuConAndReturnSwitchesBackOn)
{
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    ASSERT_EQ(Bind(L"100001"), VL_OK);
    m_pProf->EnableMonitor(0, true, false);
    m_pEuCon->m_vCalls.clear();
    m_Rec.m_vEvents.clear();

    m_Invent.ReportStatus(L"100001", VL_STATUS_NOT_RESPONDING);
    // Losing the unit sends exactly one call, FreezeMon(1). No StartMon(0) is sent, which is why
    // the on flag is kept.
    EXPECT_EQ(m_pEuCon->m_vCalls, (std::vector<std::string>{"FreezeMon(1)"}));
    EXPECT_TRUE(m_pProf->IsMonitorEnabled(0));  // the switch survives

    m_pEuCon->m_vCalls.clear();
    m_Invent.ReportStatus(L"100001", VL_STATUS_READY);
    // On return the monitor is unfrozen and started again. Called is used, so the order of these
    // two calls is not checked.
    EXPECT_TRUE(Called("FreezeMon(0)"));
    EXPECT_TRUE(Called("StartMon(1)"));
    EXPECT_TRUE(m_Rec.m_vEvents.empty());  // the on flag did not change
}

TEST_F(ProfileManager, MainUnitLeavingTheInventory_StopsTheEuConMonitor)
{
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    ASSERT_EQ(Bind(L"100001"), VL_OK);
    m_pEuCon->m_vCalls.clear();
    m_Invent.RemoveUnit(L"100001");
    // Leaving the inventory, unlike not responding, also stops the monitor, and in this order:
    // freeze first, then StartMon(0).
    EXPECT_EQ(m_pEuCon->m_vCalls, (std::vector<std::string>{"FreezeMon(1)", "StartMon(0)"}));
    EXPECT_EQ(Groups().GetMainUnit(), L"100001");  // stays bound
}

TEST_F(ProfileManager, PultPlaces_UnattachedMovesAndRemoval)
{
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    ASSERT_EQ(Bind(L"100001"), VL_OK);
    AddUnit(L"300001", L"PEN", 30, VL_STATUS_READY);
    CPultManager* pult = m_pProf->GetPultManager();

    std::wstring empty;
    m_Rec.m_vEvents.clear();
    // An empty key with true and -1 claims the first free place without a unit. Place 0 is taken
    // and the key is written back as wcPultUnAtt.
    ASSERT_EQ(Groups().SetMainUnit(empty, true, -1), VL_OK);
    EXPECT_EQ(empty, wcPultUnAtt);
    EXPECT_EQ(Place(0), wcPultUnAtt);
    EXPECT_EQ(m_Rec.m_vEvents, (std::vector<GRP_EVENT>{ProfileEvent(1)}));
    // The unattached place gets a client, but it stays inactive since no unit stands behind it.
    EXPECT_TRUE(pult->HasClient(0));
    EXPECT_FALSE(pult->IsClientActive(0));

    // Both units are ready, but the remote serves the monitor, which is off.
    std::wstring key = L"300001";
    ASSERT_EQ(Groups().SetMainUnit(key, true, 3), VL_OK);
    EXPECT_TRUE(pult->HasClient(3));
    EXPECT_FALSE(pult->IsClientActive(3));
    // A fresh ready report does not activate the remote while the monitor is off.
    m_Invent.ReportStatus(L"300001", VL_STATUS_READY);
    EXPECT_FALSE(pult->IsClientActive(3));
    m_pProf->EnableMonitor(0, true, false);
    EXPECT_TRUE(pult->IsClientActive(3));
    key = L"300001";
    // Moving a remote to another place leaves the old place claimed as wcPultUnAtt rather than
    // freeing it. The old client goes inactive and the new one takes over.
    ASSERT_EQ(Groups().SetMainUnit(key, true, 5), VL_OK);
    EXPECT_EQ(Place(3), wcPultUnAtt);
    EXPECT_EQ(Place(5), L"300001");
    EXPECT_FALSE(pult->IsClientActive(3));
    EXPECT_TRUE(pult->IsClientActive(5));

    key = L"300001";
    // Place 16 is refused with VL_E_NOTREADY by both the claim and the removal, the same code
    // returned when no place is free.
    EXPECT_EQ(Groups().SetMainUnit(key, true, 16), VL_E_NOTREADY);
    EXPECT_EQ(Groups().RemovePult(16), VL_E_NOTREADY);
    // Removing a place, unlike moving away from it, empties the key and drops the client.
    ASSERT_EQ(Groups().RemovePult(5), VL_OK);
    EXPECT_EQ(Place(5), L"");
    EXPECT_FALSE(pult->HasClient(5));

    // The remote follows its unit's status only while the main unit is ready and the
    // monitor on.
    key = L"300001";
    // The steps below check that the remote is active only when it is ready, the main unit is
    // ready and the monitor is on. Each status report or switch recomputes this from all three.
    Groups().SetMainUnit(key, true, 2);
    EXPECT_TRUE(pult->IsClientActive(2));
    m_Invent.ReportStatus(L"300001", VL_STATUS_NOT_RESPONDING);
    EXPECT_FALSE(pult->IsClientActive(2));
    m_Invent.ReportStatus(L"300001", VL_STATUS_READY);
    EXPECT_TRUE(pult->IsClientActive(2));
    m_Invent.ReportStatus(L"100001", VL_STATUS_NOT_RESPONDING);
    EXPECT_FALSE(pult->IsClientActive(2));
    m_Invent.ReportStatus(L"300001", VL_STATUS_READY);
    EXPECT_FALSE(pult->IsClientActive(2));  // the main unit is not ready
    m_Invent.ReportStatus(L"100001", VL_STATUS_READY);
    EXPECT_TRUE(pult->IsClientActive(2));
    m_pProf->EnableMonitor(0, false, false);
    EXPECT_FALSE(pult->IsClientActive(2));
    m_Invent.ReportStatus(L"300001", VL_STATUS_READY);
    EXPECT_FALSE(pult->IsClientActive(2));  // the monitor is off
    m_Invent.ReportStatus(L"100001", VL_STATUS_READY);
    EXPECT_FALSE(pult->IsClientActive(2));
    m_pProf->EnableMonitor(0, true, false);
    EXPECT_TRUE(pult->IsClientActive(2));
    m_Invent.ReportStatus(L"100001", VL_STATUS_NOT_RESPONDING);
    EXPECT_FALSE(pult->IsClientActive(2));
    m_Invent.ReportStatus(L"100001", VL_STATUS_READY);
    EXPECT_TRUE(pult->IsClientActive(2));
    // A remote that leaves the inventory is let go.
    m_Invent.RemoveUnit(L"300001");
    EXPECT_FALSE(pult->IsClientActive(2));
    EXPECT_EQ(Place(2), L"300001");
}

TEST_F(ProfileManager, NoFreePlace_Refused)
{
    for (uint32_t p = 0; p < PULT_PLACES; ++p) {
        // A fresh empty key is needed each pass, because SetMainUnit rewrites the key it is given.
        std::wstring key;
        ASSERT_EQ(Groups().SetMainUnit(key, true, -1), VL_OK);
    }
    std::wstring key;
    // With all PULT_PLACES places claimed, one more claim is refused with VL_E_NOTREADY.
    EXPECT_EQ(Groups().SetMainUnit(key, true, -1), VL_E_NOTREADY);
}

TEST_F(ProfileManager, LyraStMainUnit_UsesItsFrontPanel)
{
    CFakeVlParams* unit = AddUnit(L"400001", L"LYRAST", 7, VL_STATUS_READY);
    ASSERT_EQ(Bind(L"400001"), VL_OK);
    CPultManager* pult = m_pProf->GetPultManager();
    // The panel is there to be configured, but it serves the monitor only while that is on.
    EXPECT_TRUE(pult->HasClient(PULT_FRONT_PLACE));
    EXPECT_FALSE(pult->IsClientActive(PULT_FRONT_PLACE));
    m_pProf->EnableMonitor(0, true, false);
    EXPECT_TRUE(pult->IsClientActive(PULT_FRONT_PLACE));
    EXPECT_EQ(pult->ClientUnit(PULT_FRONT_PLACE), unit);
    m_pProf->EnableMonitor(0, false, false);
    EXPECT_FALSE(pult->IsClientActive(PULT_FRONT_PLACE));
    m_pProf->EnableMonitor(0, true, false);
    // Closing the profile removes the front-panel client along with the binding.
    m_pProf->CloseProfile(true);
    EXPECT_FALSE(pult->HasClient(PULT_FRONT_PLACE));
}

TEST_F(ProfileManager, MainUnitReturning_ActivatesRemotesOnlyWithTheMonitorOn)
{
    for (const bool monitorOn : {false, true}) {
        SCOPED_TRACE(monitorOn);
        // Each pass uses its own serials, so the second pass binds new units instead of those of
        // the first. CloseProfile at the end of a pass resets the profile for the next.
        const std::wstring serial = monitorOn ? L"400002" : L"400001";
        AddUnit(serial, L"LYRAST", 7, VL_STATUS_READY);
        ASSERT_EQ(Bind(serial), VL_OK);
        m_pProf->EnableMonitor(0, monitorOn, false);
        std::wstring key = monitorOn ? L"300002" : L"300001";
        AddUnit(key, L"PEN", 30, VL_STATUS_READY);
        Groups().SetMainUnit(key, true, 2);
        CPultManager* pult = m_pProf->GetPultManager();

        m_Invent.ReportStatus(serial, VL_STATUS_NOT_RESPONDING);
        EXPECT_FALSE(pult->IsClientActive(2));
        EXPECT_FALSE(pult->IsClientActive(PULT_FRONT_PLACE));
        m_Invent.ReportStatus(serial, VL_STATUS_READY);
        // When the main unit returns, the remote and the front panel are reactivated only if the
        // monitor was switched on before the drop.
        EXPECT_EQ(pult->IsClientActive(2), monitorOn);
        EXPECT_EQ(pult->IsClientActive(PULT_FRONT_PLACE), monitorOn);
        m_pProf->CloseProfile(true);
    }
}

TEST_F(ProfileManager, CloseProfile_KeepsTalkbackAndPredefinedFormats)
{
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    ASSERT_EQ(Bind(L"100001"), VL_OK);
    m_pProf->EnableMonitor(0, true, false);
    // The first listed group is the one the close must keep. Two copies of channel 4 are added to
    // it so that emptying it can be seen.
    const uint32_t tb = Groups().GetGroupList(nullptr)[0]->grID;
    GROUP_ELEM ch;
    ch.kind = ELEM_KIND_CHANNEL;
    ch.ref = 4;
    Groups().AddElement(tb, &ch, false);
    Groups().AddElement(tb, &ch, false);
    const uint32_t set = Groups().AddGroup(L"s", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    const uint32_t mon = Groups().AddGroup(L"m", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, 0, false);
    GROUP_ELEM ref;
    ref.kind = ELEM_KIND_GROUP;
    ref.ref = set;
    // The monitor group refers to the output set, so closing has to remove groups that are
    // referenced by others.
    Groups().AddElement(mon, &ref, false);
    const uint32_t roles[1] = {0x300};
    Groups().AddFormat(1, L"c", roles);
    std::wstring empty;
    // An unattached remote claim at place 4, which must be freed by the close.
    Groups().SetMainUnit(empty, true, 4);
    m_Rec.m_vEvents.clear();
    m_pEuCon->m_vCalls.clear();
    m_vEdited.clear();

    // The return value reports whether the EuCon node was already frozen: false here, and true
    // further down once m_bNodeFrozen is set.
    EXPECT_FALSE(m_pProf->CloseProfile(true));
    uint32_t count = 0;
    GROUP_DEF** list = Groups().GetGroupList(&count);
    // Only the kept group survives, and it is emptied: both channel elements are gone.
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0]->grID, tb);
    EXPECT_EQ(list[0]->numElems, 0u);
    Groups().GetFormats(&count);
    // The count falls back to 17, so the format added under code 1 was dropped while the others
    // stayed.
    EXPECT_EQ(count, 17u);
    EXPECT_EQ(Groups().GetMainUnit(), L"");
    EXPECT_EQ(Place(4), L"");
    EXPECT_FALSE(m_pProf->IsMonitorEnabled(0));
    EXPECT_EQ(m_Rec.m_vEvents.back(), ProfileEvent(1));
    ASSERT_FALSE(m_vEdited.empty());
    EXPECT_FALSE(m_vEdited.back());  // closed means not edited
    // The whole close is wrapped in FreezeNode(1) first and FreezeNode(0) last.
    EXPECT_EQ(m_pEuCon->m_vCalls.front(), "FreezeNode(1)");
    EXPECT_EQ(m_pEuCon->m_vCalls.back(), "FreezeNode(0)");

    // Counters run on: no ID or format code comes back.
    EXPECT_EQ(Groups().AddFormat(1, L"c", roles), 0x10002u);
    EXPECT_GT(Groups().AddGroup(L"n", GROUP_TYPE_INPUT_SET, 0, 0, 0, -1, false), mon);

    // A frozen node stays frozen.
    m_pEuCon->m_vCalls.clear();
    m_pEuCon->m_bNodeFrozen = true;
    // With the node frozen beforehand, the close never sends FreezeNode(0), so it leaves the node
    // as it found it.
    EXPECT_TRUE(m_pProf->CloseProfile(true));
    for (const std::string& c : m_pEuCon->m_vCalls)
        EXPECT_NE(c, "FreezeNode(0)");
}

// A set of channels on the old main unit and where they must land on the new one.
TEST_F(ProfileManager, ChangingTheMainUnit_CarriesChannelsByCardAndNumber)
{
    // Board(slot, kind) lists the cards. The old unit has MADI in slot 7 and an AD mic card in
    // slot 8. The new unit has MADI in slot 9 and Dante in slot 10, plus a different main board.
    AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY,
            {Board(0, BOARD_MAIN_KALO), Board(7, BOARD_MADI), Board(8, BOARD_AD_MIC)});
    AddUnit(L"100002", L"KALO", 6, VL_STATUS_READY,
            {Board(0, BOARD_MAIN_KALO2), Board(9, BOARD_MADI), Board(10, BOARD_DANTE)});
    ASSERT_EQ(Bind(L"100001"), VL_OK);

    struct CASE {
        uint32_t oldChannel;  // from 1
        uint32_t newChannel;  // 0: nothing of that kind
    };
    // Each MADI case rises by exactly 128 (1→129, 64→192, 1025→1153), so the position inside the
    // card is kept while the card moves. Channel 0 stays 0.
    const CASE aCases[] = {
        {1, 129},      // MADI 0: slot 7 -> slot 9
        {64, 192},     // MADI 63: the last channel of the first half
        {1025, 1153},  // MADI 64: second half
        {65, 0},       // AD mic: the new unit has none
        {513, 513},    // main board kind 8 on both
        {529, 0},      // DigiLink main ports: only the first main board has them
        {2048, 0},     // the last channel: no card there
        {0, 0},
    };
    // Eight cases, one element per case in each set.
    const uint32_t n = sizeof(aCases) / sizeof(aCases[0]);
    const uint32_t outSet = Groups().AddGroup(L"o", GROUP_TYPE_OUTPUT_SET, FORMAT_MULTI, 0, 0, -1, false);
    const uint32_t inSet = Groups().AddGroup(L"i", GROUP_TYPE_INPUT_SET, FORMAT_MULTI, 0, 0, -1, false);
    for (const CASE& c : aCases) {
        GROUP_ELEM e;
        e.kind = ELEM_KIND_CHANNEL;
        e.ref = c.oldChannel;
        // Passing the current element count as the index appends, so element k holds case k in
        // both sets.
        Groups().SetElement(outSet, static_cast<int32_t>(Groups().GetGroup(outSet, nullptr)->numElems), &e,
                            true);
        Groups().SetElement(inSet, static_cast<int32_t>(Groups().GetGroup(inSet, nullptr)->numElems), &e,
                            true);
    }
    ASSERT_EQ(Groups().GetGroup(outSet, nullptr)->numElems, n);

    // Rebinding remaps every element in place.
    ASSERT_EQ(Bind(L"100002"), VL_OK);
    for (uint32_t k = 0; k < n; ++k) {
        SCOPED_TRACE(aCases[k].oldChannel);
        EXPECT_EQ(Groups().GetGroup(outSet, nullptr)->elems[k].ref, aCases[k].newChannel);
        // Every element gets the new unit ID 6, even those whose channel mapped to 0.
        EXPECT_EQ(Groups().GetGroup(outSet, nullptr)->elems[k].unitId, 6u);
    }
    // Input sets map by the channel's kind as a source.
    GROUP_DEF* in = Groups().GetGroup(inSet, nullptr);
    // Only three input entries are checked: MADI, the missing AD mic card and the main board.
    EXPECT_EQ(in->elems[0].ref, 129u);
    EXPECT_EQ(in->elems[3].ref, 0u);  // AD mic input: no such card on the new unit
    EXPECT_EQ(in->elems[4].ref, 513u);
}

TEST_F(ProfileManager, PreviousUnitGone_AssumesItsDefaultMainBoardAndSameCards)
{
    AddUnit(L"100001", L"SABA", 5, VL_STATUS_READY, {Board(0, BOARD_MAIN_SABA), Board(7, BOARD_DANTE)});
    ASSERT_EQ(Bind(L"100001"), VL_OK);
    const uint32_t set = Groups().AddGroup(L"o", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    GROUP_ELEM e;
    e.kind = ELEM_KIND_CHANNEL;
    e.ref = 1281;  // main board kind 16, number 0
    Groups().SetElement(set, 0, &e, true);
    e.ref = 3;  // Dante 2
    Groups().SetElement(set, 1, &e, true);
    // The old unit is removed before the rebind, so its own boards cannot be read when channels
    // are remapped.
    m_Invent.RemoveUnit(L"100001");

    AddUnit(L"100003", L"SABA", 8, VL_STATUS_READY, {Board(0, BOARD_MAIN_SABA), Board(8, BOARD_DANTE)});
    ASSERT_EQ(Bind(L"100003"), VL_OK);
    GROUP_DEF* g = Groups().GetGroup(set, nullptr);
    // The main-board channel keeps its number, since the old unit is taken to have had the default
    // main board for its type.
    EXPECT_EQ(g->elems[0].ref, 1281u);
    // The old unit is assumed to have had the new unit's cards: Dante in slot 8.
    EXPECT_EQ(g->elems[1].ref, 0u);
}

TEST_F(ProfileManager, InvParamChanged_OnlyTheMainUnitCounts)
{
    CFakeVlParams* unit = AddUnit(L"100001", L"KALO", 5, VL_STATUS_READY);
    SDevInfo* dev = m_Invent.GetDeviceByIndex(0);
    // With no device, or a device that is not the bound main unit, the change is ignored and
    // returns VL_OK without checking the index.
    EXPECT_EQ(m_pProf->InvParamChanged(nullptr, nullptr, 0, 0, 0.0f, nullptr), VL_OK);
    EXPECT_EQ(m_pProf->InvParamChanged(nullptr, dev, 0, unit->IndexOf(kPidActSampleRate), 1.0f, nullptr),
              VL_OK);
    ASSERT_EQ(Bind(L"100001"), VL_OK);
    // Once the unit is bound, an out-of-range index is reported as PR_BAD_INDEX, and a valid one
    // is accepted.
    EXPECT_EQ(m_pProf->InvParamChanged(nullptr, dev, 0, 100000, 1.0f, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(m_pProf->InvParamChanged(nullptr, dev, 0, unit->IndexOf(kPidActSampleRate), 1.0f, nullptr),
              VL_OK);
}

TEST_F(ProfileManager, FreezeMon_PassesToEuConForProfileZeroOnly)
{
    // Only profile 0 is forwarded to EuCon. Profile 1 sends nothing.
    m_pProf->FreezeMon(1, true);
    EXPECT_TRUE(m_pEuCon->m_vCalls.empty());
    m_pProf->FreezeMon(0, true);
    EXPECT_EQ(m_pEuCon->m_vCalls, (std::vector<std::string>{"FreezeMon(1)"}));
    m_pProf->SetEuConMaster(nullptr);
    // With the master cleared to null, FreezeMon still succeeds, and the accessors below keep
    // working.
    EXPECT_EQ(m_pProf->FreezeMon(0, false), VL_OK);
    EXPECT_EQ(m_pProf->GetGroups(), &Groups());
    EXPECT_NE(m_pProf->GetPultConfig(), nullptr);
}

}  // namespace
