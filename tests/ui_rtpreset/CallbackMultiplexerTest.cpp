// The multiplexer's dispatch and subscriptions, and the inventory helper, over fakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/rtpreset/CallbackMultiplexer.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/CFakeVlInvent.h"
#include "tests/support/CFakeVlParams.h"

namespace {

using IVlParamsHelper::CallbackMultiplexer;

// Fixture: a fake unit holding a text parameter for the preset name and a row parameter for the
// sort, both on channel 2, which the logs below show as the third field.
class Multiplexer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_nName = m_Unit.AddUnitText(kPidPresetName, 2, L"");
        m_nSort = m_Unit.AddUnitRow(kPidPresetSort, 2, 0);
    }
    // Logs each prototype call as "tag reason channel value", with the value truncated to int and
    // " text" appended only when a text pointer arrives, so one string captures order, reason and
    // payload.
    CallbackMultiplexer::tPrototypeFn Record(const std::string& tag)
    {
        return [this, tag](uint32_t reason, const PARAM_DEF* pDef, float value, std::wstring* text) {
            m_vLog.push_back(tag + " " + std::to_string(reason) + " " + std::to_string(pDef->channel) + " " +
                             std::to_string(static_cast<int>(value)) + (text ? " text" : ""));
        };
    }
    CFakeVlParams m_Unit;
    uint32_t m_nName = 0;
    uint32_t m_nSort = 0;
    std::vector<std::string> m_vLog;
};

// The sort report runs the index callback first, then a and b in the order they were added. The
// caps change repeats the same three calls with reason 2 and the last value 4. The text report
// reaches only "name", with value 0 and a text pointer.
TEST_F(Multiplexer, IndexCallbacksFirstThenTheIdsInTheOrderAdded)
{
    CallbackMultiplexer mux(&m_Unit);
    auto a = mux.AddPrototypeCallback(kPidPresetSort, Record("a"));
    auto i = mux.AddIndexCallback(m_nSort, [this](uint32_t reason, float value, std::wstring*) {
        m_vLog.push_back("index " + std::to_string(reason) + " " + std::to_string(static_cast<int>(value)));
    });
    auto b = mux.AddPrototypeCallback(kPidPresetSort, Record("b"));
    auto other = mux.AddPrototypeCallback(kPidPresetName, Record("name"));
    m_Unit.UnitReports(m_nSort, 4);
    m_Unit.ChangeCaps(m_nSort, PR_DONE);
    std::wstring text = L"x";
    m_Unit.UnitReportsText(m_nName, text);
    const std::vector<std::string> expected = {"index 0 4", "a 0 2 4", "b 0 2 4",        "index 2 4",
                                               "a 2 2 4",   "b 2 2 4", "name 0 2 0 text"};
    EXPECT_EQ(m_vLog, expected);
}

// Two subscriptions of one function on one id: each removes its own entry only.
TEST_F(Multiplexer, DestroyingASubscriptionRemovesOnlyItsOwn)
{
    CallbackMultiplexer mux(&m_Unit);
    int calls = 0;
    // Both subscriptions use one function object, so only the count of calls can show how many
    // entries remain.
    const auto fn = [&calls](uint32_t, const PARAM_DEF*, float, std::wstring*) { ++calls; };
    auto first = mux.AddPrototypeCallback(kPidPresetSort, fn);
    auto second = mux.AddPrototypeCallback(kPidPresetSort, fn);
    auto tagged = mux.AddPrototypeCallback(kPidPresetSort, Record("kept"));
    first.reset();
    m_Unit.UnitReports(m_nSort, 3);
    // One call, not two, shows that resetting `first` removed a single entry rather than every
    // entry holding an equal function.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_vLog, std::vector<std::string>{"kept 0 2 3"});
    second.reset();
    m_Unit.UnitReports(m_nSort, 5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_vLog.size(), 2u);
}

// An index whose definition cannot be read reaches only the index callbacks.
TEST_F(Multiplexer, AChangeWithoutDefinitionReachesOnlyIndexCallbacks)
{
    CallbackMultiplexer mux(&m_Unit);
    // An index past the unit's parameter count, so no definition can be read for it.
    const uint32_t bad = m_Unit.GetNumberParams() + 7;
    int indexCalls = 0;
    auto i = mux.AddIndexCallback(bad, [&](uint32_t, float, std::wstring*) { ++indexCalls; });
    // A prototype subscription on id 0 checks that an unreadable definition is not dispatched as
    // if its id were 0.
    auto a = mux.AddPrototypeCallback(0, Record("zero"));
    auto b = mux.AddPrototypeCallback(kPidPresetSort, Record("sort"));
    m_Unit.Inject(PCR_VALUE, bad, 1.0f);
    EXPECT_EQ(indexCalls, 1);
    EXPECT_TRUE(m_vLog.empty());
}

TEST_F(Multiplexer, RegistrationLivesWithTheMultiplexerAndAFullRegistryLeavesItDeaf)
{
    // The fake's listener registry may already hold entries, so counts are checked relative to
    // this baseline.
    const size_t before = m_Unit.m_Listeners.Count();
    {
        CallbackMultiplexer mux(&m_Unit);
        EXPECT_NE(mux.GetHandle(), 0u);
        EXPECT_EQ(m_Unit.m_Listeners.Count(), before + 1);
    }
    EXPECT_EQ(m_Unit.m_Listeners.Count(), before);

    std::vector<std::unique_ptr<CallbackMultiplexer>> vFull;
    // Fills the fake's registry up to 16 listeners, so the next multiplexer cannot register and
    // gets handle 0.
    while (m_Unit.m_Listeners.Count() < 16)
        vFull.push_back(std::make_unique<CallbackMultiplexer>(&m_Unit));
    CallbackMultiplexer deaf(&m_Unit);
    EXPECT_EQ(deaf.GetHandle(), 0u);
    auto a = deaf.AddPrototypeCallback(kPidPresetSort, Record("deaf"));
    m_Unit.UnitReports(m_nSort, 2);
    EXPECT_TRUE(m_vLog.empty());
    // Dropping the deaf subscription and then the full set must bring the count back to the
    // baseline.
    a.reset();
    vFull.clear();
    EXPECT_EQ(m_Unit.m_Listeners.Count(), before);  // the deaf one released nothing of the others
}

TEST(InventoryHelperTest, StatusAndListChangesCallTheFunctionUntilDestroyed)
{
    CFakeVlInvent invent;
    CFakeVlParams unit;
    int calls = 0;
    {
        // The helper holds one callback in the inventory for as long as it lives, and both list
        // changes and status changes call the function.
        InventoryHelper helper(&invent, [&calls] { ++calls; });
        EXPECT_EQ(invent.m_Callbacks.Count(), 1u);
        invent.AddUnit(L"A", VL_STATUS_READY, &unit);  // InventoryChanged
        EXPECT_EQ(calls, 1);
        invent.ReportStatus(L"A", VL_STATUS_INITIALIZING);  // StatusChanged
        EXPECT_EQ(calls, 2);
    }
    EXPECT_EQ(invent.m_Callbacks.Count(), 0u);
    // With the helper destroyed, a later status report must not reach the function.
    invent.ReportStatus(L"A", VL_STATUS_READY);
    EXPECT_EQ(calls, 2);
}

}  // namespace
