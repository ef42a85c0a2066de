/*
 * Tests the test fakes against the behaviour they stand in for. CFakeVlParams is a parameter table
 * built from rows, with registered listeners, a logged SetParam, caps and block-id refusals, a
 * meter controller and a single flash listener. CFakeVlInvent keeps a unit inventory with status
 * reports and device parameter callbacks, and CFakeVlProfile handles groups and the monitor. The
 * parameter fixture builds eight rows and registers three RecordingListener objects that write
 * into one shared log of PAR_EVENT records. Most checks read that log, both for who was told and
 * for the reason, value and text each listener got.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"
#include "tests/support/CFakeVlProfile.h"

namespace {

// One recorded UnitParamChanged call; hasText tells a null text pointer apart from an empty text.
struct PAR_EVENT {
    int listener;
    uint32_t reason;
    uint32_t index;
    float value;
    std::wstring text;
    bool hasText;
};

struct RecordingListener : IVlParCallback {
    int nId = 0;
    std::vector<PAR_EVENT>* pLog = nullptr;
    tVlResult UnitParamChanged(uint32_t reason, uint32_t index, float value, std::wstring* text) override
    {
        // The text is copied into the event; a null pointer is stored as an empty text with
        // hasText false.
        pLog->push_back({nId, reason, index, value, text ? *text : std::wstring(), text != nullptr});
        return 0;
    }
};

// The listener ids from a log, in call order.
std::vector<int> Listeners(const std::vector<PAR_EVENT>& v)
{
    std::vector<int> ids;
    for (const PAR_EVENT& e : v)
        ids.push_back(e.listener);
    return ids;
}

// Rows as the network family's table defines them.
FAKE_PARAM_ROW Row(uint32_t id, uint32_t channel, float value)
{
    // Starts from the unit table's definition of this id and channel and overrides only the value.
    FAKE_PARAM_ROW row = CFakeVlParams::UnitRow(id, channel);
    row.value = value;
    return row;
}
FAKE_PARAM_ROW Text(uint32_t id, const std::wstring& text)
{
    // A row for a text parameter with the given text, using the definition of channel UnitRow's
    // default.
    FAKE_PARAM_ROW row = CFakeVlParams::UnitRow(id);
    row.text = text;
    return row;
}
// A row whose definition carries a refusal flag the unit table does not set: an awkward state.
FAKE_PARAM_ROW Refused(uint32_t id, uint32_t flag)
{
    // The flag is ORed onto the table's own flags, so everything else in the row stays as the unit
    // table has it.
    FAKE_PARAM_ROW row = CFakeVlParams::UnitRow(id);
    row.flags |= flag;
    return row;
}

class FakeVlParamsTest : public ::testing::Test {
protected:
    // The row index is the parameter index the tests use. 0 and 1 are mic gain on channels 0 and
    // 1, 2 is the AD input, 3 is the unit name text, 4 is the unit id (5), 5 is refused through
    // the facade, 6 is a hidden on/off row built directly, and 7 is output gain.
    FakeVlParamsTest()
        : m_Unit({
              Row(kPidMicGain, 0, 10.0f),
              Row(kPidMicGain, 1, 0.0f),
              Row(kPidAdInput, 0, 0.0f),
              Text(kPidUnitName, L"Studio A"),
              Row(kPidUnitId, 0, 5.0f),
              Refused(kPidAdOverload, PARAM_FLAG_NOFACADE_SET),
              {.id = 0x10059, .kind = PARAM_KIND_ONOFF, .flags = PARAM_FLAG_HIDDEN},
              Row(kPidOutputGain, 0, 0.0f),
          })
    {
        for (int i = 0; i < 3; ++i) {
            m_aListener[i].nId = i + 1;
            m_aListener[i].pLog = &m_vLog;
            // Listeners 1, 2 and 3 get handles 1, 2 and 3, which the cases below use as caller
            // handles.
            m_aHandle[i] = m_Unit.SetVlParCallback(&m_aListener[i]);
        }
    }

    CFakeVlParams m_Unit;
    RecordingListener m_aListener[3];
    uint32_t m_aHandle[3] = {};
    std::vector<PAR_EVENT> m_vLog;
};

TEST_F(FakeVlParamsTest, SetParam_EchoReachesEveryoneButTheCallerHandle)
{
    struct CASE {
        const char* name;
        uint32_t caller;
        std::vector<int> expected;
    };
    const CASE cases[] = {
        {"handle 0: the writer hears its own change", 0, {1, 2, 3}},
        {"handle 2: the writer hears nothing", 2, {1, 3}},
        {"unregistered handle: everyone", 9, {1, 2, 3}},
    };
    // v rises by one per case (21, 22, 23), so no case writes the value the case before it left.
    float v = 20.0f;
    for (const CASE& c : cases) {
        m_vLog.clear();
        v += 1.0f;
        // The arguments are index, value, text, caller handle, force, notify, block id, noSend and
        // forceNumeric; the caller handle is the one left out of the echo.
        EXPECT_EQ(m_Unit.SetParam(0, v, nullptr, c.caller, false, false, 0, false, false), PR_DONE) << c.name;
        EXPECT_EQ(Listeners(m_vLog), c.expected) << c.name;
        for (const PAR_EVENT& e : m_vLog) {
            EXPECT_EQ(e.reason, PCR_VALUE) << c.name;
            EXPECT_FLOAT_EQ(e.value, v) << c.name;
        }
    }
}

TEST_F(FakeVlParamsTest, SetParam_NotifyFlag_IsReportedAsReason4)
{
    // notify set to true turns the echo's reason from PCR_VALUE into PCR_SET_NOTIFY for every
    // listener.
    m_Unit.SetParam(0, 30.0f, nullptr, 0, false, true, 0, false, false);
    ASSERT_EQ(m_vLog.size(), 3u);
    EXPECT_EQ(m_vLog[0].reason, PCR_SET_NOTIFY);
}

TEST_F(FakeVlParamsTest, SetParam_LogsAllNineArgumentsAndTheAnswer)
{
    std::wstring name = L"Booth";
    // The first call sets force, notify and noSend; the second sets noSend and forceNumeric; the
    // third passes block id 7 for a row that does not exist.
    m_Unit.SetParam(3, 0.0f, &name, 2, true, true, 0, true, false);
    m_Unit.SetParam(7, -6.5f, nullptr, 0, false, false, 0, true, true);
    // Index 99 is past the eight rows, so the answer is PR_BAD_INDEX, and the call is still logged
    // with that answer.
    m_Unit.SetParam(99, 1.0f, nullptr, 1, false, false, 7, false, false);
    ASSERT_EQ(m_Unit.m_vSetCalls.size(), 3u);

    const auto& a = m_Unit.m_vSetCalls[0];
    EXPECT_EQ(a.index, 3u);
    EXPECT_TRUE(a.hasText);
    EXPECT_EQ(a.text, L"Booth");
    EXPECT_EQ(a.callerHandle, 2u);
    EXPECT_TRUE(a.force);
    EXPECT_TRUE(a.notify);
    EXPECT_TRUE(a.noSend);
    EXPECT_FALSE(a.forceNumeric);
    EXPECT_EQ(a.result, PR_DONE);

    const auto& b = m_Unit.m_vSetCalls[1];
    EXPECT_FALSE(b.hasText);
    EXPECT_FLOAT_EQ(b.value, -6.5f);
    EXPECT_TRUE(b.noSend);
    EXPECT_TRUE(b.forceNumeric);

    const auto& c = m_Unit.m_vSetCalls[2];
    EXPECT_EQ(c.blockId, 7u);
    EXPECT_EQ(c.result, PR_BAD_INDEX) << "refused calls are logged too";
}

// The value rules (range, enumeration, unchanged values and texts, forced sends, bad indexes)
// are the contract suite's, run over the fake as over every table (ParamTableContractTest.cpp).
// What is left here is the facade's refusal of rows by their flags, states no unit table gives.
TEST_F(FakeVlParamsTest, SetParam_RowsRefusedByTheirFlagsLikeTheFacade)
{
    struct CASE {
        const char* name;
        uint32_t index;
        PARAM_RESULT expected;
    };
    const CASE cases[] = {
        {"not settable through the facade", 5, PR_NOT_SETTABLE},
        {"kept away from the facade", 6, PR_HIDDEN},
    };
    for (const CASE& c : cases) {
        m_vLog.clear();
        // Row 5 carries the facade's no-set flag and gets PR_NOT_SETTABLE; row 6 is hidden and
        // gets PR_HIDDEN. In both cases no listener is told.
        EXPECT_EQ(m_Unit.SetParam(c.index, 1.0f, nullptr, 0, false, false, 0, false, false), c.expected)
            << c.name;
        EXPECT_TRUE(m_vLog.empty()) << c.name;
    }
}

TEST_F(FakeVlParamsTest, Lookups_AnswerLikeTheFacade)
{
    uint32_t index = 0;
    // Mic gain on channel 1 is row 1. Channel 5 has no row, so the answer is PR_NOT_FOUND and the
    // count (8) is written to index. A null out pointer gives PR_BAD_INDEX.
    EXPECT_EQ(m_Unit.GetParamIndex(kPidMicGain, 1, &index), PR_DONE);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(m_Unit.GetParamIndex(kPidMicGain, 5, &index), PR_NOT_FOUND);
    EXPECT_EQ(index, m_Unit.GetNumberParams()) << "an unknown pair writes the count";
    EXPECT_EQ(m_Unit.GetParamIndex(kPidMicGain, 0, nullptr), PR_BAD_INDEX);

    float v = -1.0f;
    std::wstring text;
    // A hidden row refuses reads too. The text row answers only through the text pointer, and
    // asking it for a float gives PR_BAD_INDEX.
    EXPECT_EQ(m_Unit.GetParam(6, &v, nullptr), PR_HIDDEN);
    EXPECT_EQ(m_Unit.GetParam(3, nullptr, &text), PR_DONE);
    EXPECT_EQ(text, L"Studio A");
    EXPECT_EQ(m_Unit.GetParam(3, &v, nullptr), PR_BAD_INDEX) << "a text needs the text pointer";

    PARAM_DEF def;
    // Labels, unit, max and usable max come from the unit table's definitions. Row 6, built
    // without the table, has a usable max equal to max.
    ASSERT_EQ(m_Unit.GetParamDef(2, &def), PR_DONE);
    ASSERT_NE(def.labels, nullptr);
    EXPECT_EQ(def.labels[2], L"Inst");
    ASSERT_EQ(m_Unit.GetParamDef(0, &def), PR_DONE);
    EXPECT_EQ(*def.unit, L"dB");
    EXPECT_FLOAT_EQ(def.max, 72.0f);
    EXPECT_FLOAT_EQ(def.usableMax, 71.0f) << "the unit table's usable range";
    ASSERT_EQ(m_Unit.GetParamDef(6, &def), PR_DONE);
    EXPECT_FLOAT_EQ(def.usableMax, def.max) << "a row without one has min..max";
    EXPECT_EQ(m_Unit.GetParamLabel(0), "Mic Gain");
}

TEST_F(FakeVlParamsTest, InjectedReasons0To4_ReachEveryListener)
{
    const uint32_t idx = 0;
    // Each of the five calls tells all three listeners once, with its own reason from 0 to 4: 5 ×
    // 3 = 15 events.
    m_Unit.UnitReports(idx, 12.0f);
    m_Unit.ChangeUsableRange(idx, 0.0f, 40.0f);
    m_Unit.ChangeCaps(idx, PR_NOT_PRESENT);
    m_Unit.BlockParam(idx, 256);
    m_Unit.Inject(PCR_SET_NOTIFY, idx, 13.0f);
    ASSERT_EQ(m_vLog.size(), 15u);
    for (uint32_t reason = 0; reason <= 4; ++reason) {
        std::vector<int> who;
        for (const PAR_EVENT& e : m_vLog)
            if (e.reason == reason)
                who.push_back(e.listener);
        EXPECT_EQ(who, (std::vector<int>{1, 2, 3})) << "reason " << reason;
    }
    // The injections are also stored: the reported value, the new usable range, the caps answer
    // and the block id 256.
    EXPECT_FLOAT_EQ(m_Unit.Value(idx), 12.0f);
    PARAM_DEF def;
    m_Unit.GetParamDef(idx, &def);
    EXPECT_FLOAT_EQ(def.usableMax, 40.0f);
    EXPECT_EQ(m_Unit.CheckCaps(idx, 1.0f, 256), PR_NOT_PRESENT);
    // Row 0 is blocked by 256, so block id 0 gets PR_NOT_SETTABLE before the caps answer
    // PR_NOT_PRESENT is even looked at.
    EXPECT_EQ(m_Unit.CheckCaps(idx, 1.0f, 0), PR_NOT_SETTABLE) << "another block id is refused first";
    EXPECT_EQ(m_Unit.GetBlockID(static_cast<int32_t>(idx)), 256u);
}

TEST_F(FakeVlParamsTest, UnitText_IsHandedToListenersAsText)
{
    // A text report reaches listeners through the text pointer, not the float.
    m_Unit.UnitReportsText(3, L"Room 2");
    ASSERT_EQ(m_vLog.size(), 3u);
    EXPECT_TRUE(m_vLog[0].hasText);
    EXPECT_EQ(m_vLog[0].text, L"Room 2");
}

TEST_F(FakeVlParamsTest, CapsRefusal_RefusesSetUnlessForced_AcceptanceIsPassedOn)
{
    // A caps refusal stops an unforced SetParam without telling anyone; with force (the fifth
    // argument) the same write answers PR_DONE.
    m_Unit.SetCaps(7, PR_NOT_PRESENT);
    EXPECT_EQ(m_Unit.SetParam(7, -3.0f, nullptr, 0, false, false, 0, false, false), PR_NOT_PRESENT);
    EXPECT_TRUE(m_vLog.empty());
    EXPECT_EQ(m_Unit.SetParam(7, -3.0f, nullptr, 0, true, false, 0, false, false), PR_DONE);
    m_Unit.SetCaps(7, PR_DONE);
    // A per-value caps answer such as PR_NO_EFFECT_VALUE is returned to the caller, but the value
    // is still stored.
    m_Unit.SetCapsForValue(7, -4.0f, PR_NO_EFFECT_VALUE);
    EXPECT_EQ(m_Unit.SetParam(7, -4.0f, nullptr, 0, false, false, 0, false, false), PR_NO_EFFECT_VALUE);
    EXPECT_FLOAT_EQ(m_Unit.Value(7), -4.0f) << "an accepted value is stored";
}

TEST_F(FakeVlParamsTest, BlockedParameter_RefusesOtherBlockIds)
{
    // GetBlockID(-1) hands out a new block id. Once the row is blocked by it, block id 0 or any
    // other id is refused and only myBlock is accepted.
    const uint32_t myBlock = m_Unit.GetBlockID(-1);
    ASSERT_EQ(m_Unit.BlockParam(7, myBlock), PR_DONE);
    EXPECT_EQ(m_Unit.SetParam(7, 1.0f, nullptr, 0, false, false, 0, false, false), PR_NOT_SETTABLE);
    EXPECT_EQ(m_Unit.CheckCaps(7, 1.0f, myBlock + 1), PR_NOT_SETTABLE);
    EXPECT_EQ(m_Unit.SetParam(7, 1.0f, nullptr, 0, false, false, myBlock, false, false), PR_DONE);
    m_vLog.clear();
    EXPECT_EQ(m_Unit.BlockParam(7, myBlock), PR_DONE);
    EXPECT_TRUE(m_vLog.empty()) << "an unchanged block id notifies nobody";
}

TEST_F(FakeVlParamsTest, NewBlockIds_Cycle1To255_NeverZero)
{
    // In a fresh fake, 255 new ids end at 255 and the next one is 1, so the ids run 1 to 255 and
    // skip 0.
    uint32_t last = 0;
    for (int i = 0; i < 255; ++i)
        last = m_Unit.GetBlockID(-1);
    EXPECT_EQ(last, 255u);
    EXPECT_EQ(m_Unit.GetBlockID(-1), 1u);
}

TEST_F(FakeVlParamsTest, ReleasedListener_HearsNothingMore)
{
    // Releasing handle 2 stops listener 2 from hearing later reports; listeners 1 and 3 still do.
    m_Unit.ReleaseVlParCallback(m_aHandle[1]);
    m_Unit.UnitReports(0, 5.0f);
    EXPECT_EQ(Listeners(m_vLog), (std::vector<int>{1, 3}));
}

TEST(FakePpmCntl, Deliver_ReturnsWhatListenersKept_AndRefusesChannelsOutOfRange)
{
    struct KEEPER : IPpmCallback {
        uint32_t nKeep = 0;
        // Sets keep on every record for this keeper's channel and leaves the rest as they came.
        tVlResult PpmChanged(uint32_t count, SPpmBuffer* records) override
        {
            for (uint32_t i = 0; i < count; ++i)
                if (records[i].channel == nKeep)
                    records[i].keep = 1;
            return 0;
        }
    } a, b;
    a.nKeep = 3;
    b.nKeep = 7;
    CFakeVlParams unit;
    IPpmCntl* pPpm = unit.GetPpmCntl();
    ASSERT_NE(pPpm, nullptr);
    pPpm->SetPpmCallback(&a);
    pPpm->SetPpmCallback(&b);
    // Both refused calls still count in m_vEnabled, so three calls leave three entries. Channel
    // 2048 is accepted and 2049 is refused.
    EXPECT_EQ(pPpm->EnaPpmChan(false, 0), VL_E_INVALIDARG);
    EXPECT_EQ(pPpm->EnaPpmChan(true, 2049), VL_E_INVALIDARG);
    EXPECT_EQ(pPpm->EnaPpmChan(true, 2048), VL_OK);
    EXPECT_EQ(unit.Ppm().m_vEnabled.size(), 3u);

    // a keeps channel 3 and b keeps channel 7, while channel 9 is kept by nobody, so only the
    // first two records come back, in delivery order.
    unit.Ppm().Deliver({{0, 3, -10.0f, -128.0f, 1}, {1, 7, -20.0f, -128.0f, 0}, {0, 9, 0.0f, -128.0f, 0}});
    EXPECT_EQ(unit.Ppm().KeptInLastDelivery(),
              (std::vector<CFakePpmCntl::ENABLE_CALL>{{false, 3}, {true, 7}}));

    // Without meters the unit hands out no meter controller.
    unit.SetHasMeters(false);
    EXPECT_EQ(unit.GetPpmCntl(), nullptr);
}

TEST(FakeVlParamsGui, FlashListener_OnlyOne_AndRespondsLikeTheUnit)
{
    struct FLASH : IFlProgCallback {
        std::vector<std::pair<uint32_t, uint32_t>> v;
        tVlResult FlashResponse(uint32_t response, uint32_t action) override
        {
            v.emplace_back(response, action);
            return 0;
        }
    } first, second;
    CFakeVlParams unit;
    // With no flash listener yet, a response answers VL_E_NOTREADY. Only one listener is held: the
    // second SetFlProgCallback gets 0 and first stays.
    EXPECT_EQ(unit.FlashRespond(0, 0), VL_E_NOTREADY);
    EXPECT_EQ(unit.SetFlProgCallback(&first), 1u);
    EXPECT_EQ(unit.SetFlProgCallback(&second), 0u) << "the first listener must be kept";
    char line[] = "S3150000";
    // The line is logged as given, and the response (0, 1) reaches first unchanged.
    unit.FlashProgram(1, line);
    unit.FlashRespond(0, 1);
    EXPECT_EQ(first.v, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}}));
    ASSERT_EQ(unit.m_vFlashCalls.size(), 1u);
    EXPECT_EQ(unit.m_vFlashCalls[0].second, "S3150000");
}

// ---------------------------------------------------------------------------- CFakeVlInvent

struct InventListener : IVlInventCallback {
    std::vector<std::string> vEvents;
    std::vector<std::wstring> vLastList;
    tVlResult StatusChanged(const std::wstring& name, VL_STATUS status) override
    {
        // The status is written as its number, so events compare as plain strings.
        vEvents.push_back("status " + std::string(name.begin(), name.end()) + " " + std::to_string(status));
        return 0;
    }
    tVlResult InventoryChanged(uint32_t count, INVENT_DESC* list) override
    {
        vEvents.push_back("inventory " + std::to_string(count));
        vLastList.clear();
        for (uint32_t i = 0; i < count; ++i)
            vLastList.push_back(list[i].name);
        return 0;
    }
};

// The unit holds only a unit-id row. The vector owns it, so the pointer stays valid as long as
// units does.
CFakeVlParams* UnitWithId(std::vector<std::unique_ptr<CFakeVlParams>>& v, float id)
{
    v.push_back(std::make_unique<CFakeVlParams>(std::vector<FAKE_PARAM_ROW>{Row(kPidUnitId, 0, id)}));
    return v.back().get();
}

TEST(FakeVlInvent, Rebuild_SendsStatusChangesFirst_ThenTheListSortedByUnitId)
{
    std::vector<std::unique_ptr<CFakeVlParams>> units;
    CFakeVlInvent invent;
    InventListener l;
    ASSERT_EQ(invent.SetInventCallback(&l), 1u);

    // Each AddUnit sends a new list sorted by unit id; B has no parameters and sorts after both,
    // so the order is C (3), A (5), B.
    invent.AddUnit(L"A", VL_STATUS_INITIALIZING, UnitWithId(units, 5));
    invent.AddUnit(L"B", VL_STATUS_INITIALIZING, nullptr);
    invent.AddUnit(L"C", VL_STATUS_READY, UnitWithId(units, 3));
    EXPECT_EQ(l.vLastList, (std::vector<std::wstring>{L"C", L"A", L"B"}))
        << "unit IDs 3, 5, then the unit without parameters (100)";
    EXPECT_EQ(l.vEvents, (std::vector<std::string>{"inventory 1", "inventory 2", "inventory 3"}))
        << "new entries get no status call";

    l.vEvents.clear();
    // SetUnit alone sends nothing; Publish sends A's status change first and then the whole list.
    invent.SetUnit(L"A", VL_STATUS_READY, units[0].get());
    invent.Publish();
    EXPECT_EQ(l.vEvents, (std::vector<std::string>{"status A 8", "inventory 3"}));
}

TEST(FakeVlInvent, StatusReport_CallsEvenWhenUnchanged_HandOutListFollowsOnGetInventory)
{
    CFakeVlInvent invent;
    InventListener l;
    invent.SetInventCallback(&l);
    invent.AddUnit(L"A", VL_STATUS_INITIALIZING, nullptr);

    uint32_t count = 0;
    INVENT_DESC* list = nullptr;
    ASSERT_EQ(invent.GetInventory(&count, &list), VL_OK);
    l.vEvents.clear();
    // ReportStatus tells listeners even when the status is the same. The list GetInventory handed
    // out keeps the status it had until GetInventory is called again.
    invent.ReportStatus(L"A", VL_STATUS_INITIALIZING);
    invent.ReportStatus(L"A", VL_STATUS_READY);
    EXPECT_EQ(l.vEvents, (std::vector<std::string>{"status A 4", "status A 8"}));
    EXPECT_EQ(list[0].status, VL_STATUS_INITIALIZING) << "the hand-out list keeps the old status";
    VL_STATUS s = 0;
    EXPECT_EQ(invent.GetUnitStatus(L"A", &s), VL_OK);
    EXPECT_EQ(s, VL_STATUS_READY);
    ASSERT_EQ(invent.GetInventory(&count, &list), VL_OK);
    EXPECT_EQ(list[0].status, VL_STATUS_READY);

    // An unknown name gives VL_E_INVALIDARG; a null out pointer gives VL_E_POINTER.
    EXPECT_EQ(invent.GetUnitStatus(L"Z", &s), VL_E_INVALIDARG);
    EXPECT_EQ(invent.GetUnitStatus(L"A", nullptr), VL_E_POINTER);
    EXPECT_EQ(invent.GetInventory(nullptr, &list), VL_E_POINTER);
}

TEST(FakeVlInvent, Removal_SendsTheShorterListOnly)
{
    CFakeVlInvent invent;
    InventListener l;
    invent.SetInventCallback(&l);
    invent.AddUnit(L"A", VL_STATUS_READY, nullptr);
    invent.AddUnit(L"B", VL_STATUS_READY, nullptr);
    l.vEvents.clear();
    // A removal sends only the shorter list, with no status call for the removed unit.
    invent.RemoveUnit(L"A");
    EXPECT_EQ(l.vEvents, (std::vector<std::string>{"inventory 1"}));
    EXPECT_EQ(l.vLastList, (std::vector<std::wstring>{L"B"}));
    EXPECT_EQ(invent.GetNumUnits(), 1u);
}

TEST(FakeVlInvent, Callbacks_ReleaseAnswersLikeTheInventory_ParamReason4ArrivesAs0)
{
    struct PARAMS : IVlInventParamCB {
        std::vector<uint32_t> vReasons;
        tVlResult InvParamChanged(SSerialInfo*, SDevInfo* device, uint32_t reason, uint32_t, float,
                                  std::wstring*) override
        {
            EXPECT_NE(device, nullptr);
            vReasons.push_back(reason);
            return 0;
        }
    } p;
    CFakeVlInvent invent;
    // Handles 0 and 17 are out of range and refused; 16 is in range, so it answers VL_OK even
    // though that place is empty.
    EXPECT_EQ(invent.ReleaseInventCallback(0), VL_E_INVALIDARG);
    EXPECT_EQ(invent.ReleaseInventCallback(17), VL_E_INVALIDARG);
    EXPECT_EQ(invent.ReleaseInventCallback(16), VL_OK);
    EXPECT_EQ(invent.SetInventParamCallback(&p), 1u);
    SDevInfo* pDev = invent.AddDevice(L"123456", L"KALO", 5, L"Studio A");
    // PCR_SET_NOTIFY reaches the listener as PCR_VALUE, while PCR_CAPS passes through unchanged.
    invent.ReportParam(nullptr, pDev, PCR_SET_NOTIFY, 4, 1.0f, nullptr);
    invent.ReportParam(nullptr, pDev, PCR_CAPS, 4, 1.0f, nullptr);
    EXPECT_EQ(p.vReasons, (std::vector<uint32_t>{PCR_VALUE, PCR_CAPS}));
    EXPECT_EQ(invent.GetNumDevices(), 1u);
    // Devices are looked up by index; an index past the last one gives null.
    EXPECT_EQ(invent.GetDeviceByIndex(0)->serial, L"123456");
    EXPECT_EQ(invent.GetDeviceByIndex(1), nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------- CFakeVlProfile

namespace {

struct GroupListener : IVlGrpCallback {
    std::vector<std::string> vEvents;
    tVlResult GroupChanged(uint32_t reason, int32_t grID, int32_t element) override
    {
        vEvents.push_back("group " + std::to_string(reason) + " " + std::to_string(grID) + " " +
                          std::to_string(element));
        return 0;
    }
    tVlResult ProfileChanged(uint32_t reason, tProfiles profile) override
    {
        vEvents.push_back("profile " + std::to_string(reason) + " " + std::to_string(profile));
        return 0;
    }
};

TEST(FakeVlProfile, Groups_NumbersAndNotificationsAsTheModelGivesThem)
{
    CFakeVlProfile prof;
    // A stereo format with two channels, so a set of that format gets one element per channel.
    prof.AddFormatRecord({FORMAT_STEREO, L"Stereo", 2, nullptr});
    GroupListener l;
    ASSERT_EQ(prof.SetGrpCallback(&l), 1u);

    const uint32_t setA = prof.AddGroup(L"Main", GROUP_TYPE_OUTPUT_SET, FORMAT_STEREO, 0, 0, -1, false);
    // A -1 number takes the first free monitor number: 0 for mon0 and then 1 for mon1.
    const uint32_t mon0 = prof.AddGroup(L"Mon", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, -1, true);
    const uint32_t mon1 = prof.AddGroup(L"Mon 2", GROUP_TYPE_MONITOR, 0, 0, GROUP_MODE_MONITOR, -1, false);
    EXPECT_EQ(prof.GetGroup(setA, nullptr)->numElems, 2u) << "a set gets one element per channel";
    EXPECT_EQ(prof.GetGroup(mon0, nullptr)->num, 0u);
    EXPECT_EQ(prof.GetGroup(mon1, nullptr)->num, 1u) << "-1 takes the first free monitor number";
    EXPECT_EQ(prof.GetGroupByNum(GROUP_TYPE_MONITOR, 1)->grID, mon1);

    GROUP_ELEM ref;
    ref.kind = ELEM_KIND_GROUP;
    ref.ref = setA;
    EXPECT_EQ(prof.AddElement(mon0, &ref, false), 1u);
    EXPECT_EQ(prof.AddElement(mon0, &ref, false), 0u) << "a reference already held gives its index";

    GROUP_ELEM* pElems = nullptr;
    // The caller owns the array GetGroupElems hands out and frees it with delete[].
    ASSERT_EQ(prof.GetGroupElems(static_cast<int32_t>(mon0), &pElems), 2u);
    delete[] pElems;

    // The second call with the same arguments adds no event; the log below holds a single profile
    // event.
    prof.EnableMonitor(VL_PROFILE_MAIN, true, false);
    prof.EnableMonitor(VL_PROFILE_MAIN, true, false);
    EXPECT_EQ(l.vEvents, (std::vector<std::string>{
                             "group 256 " + std::to_string(setA) + " -1",
                             "group 256 " + std::to_string(mon1) + " -1",
                             "group 192 " + std::to_string(mon0) + " 0",
                             "profile 2 0",
                         }));
    EXPECT_TRUE(prof.IsMonitorEnabled(VL_PROFILE_MAIN));
    // For the main profile, GetProfParams returns the fake's own Monitor object; profile 1 gives
    // null.
    EXPECT_EQ(prof.GetProfParams(VL_PROFILE_MAIN), &prof.Monitor());
    EXPECT_EQ(prof.GetProfParams(1), nullptr);
}

}  // namespace
