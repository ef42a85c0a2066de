// Channel packing, trigger ports, the in-use rule and the writes of the routing-preset editor,
// over a recording fake unit with 32 presets.
#include <gtest/gtest.h>

#include "app/ui/rtpreset/RtPreParams.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/ui_rtpreset/RtPreFixture.h"

namespace {

// The packings traced from these cases: an input channel is preset*1024 + set*256 + row (2*1024 +
// 1*256 + 7 = 2311), an output is preset*256 + row (2*256 + 5 = 517), a trigger is preset*16 +
// set*4 + trigger (0 + 2*4 + 1 = 9), and a set is preset*4 + set (31*4 + 3 = 127). The first case
// of each pins its highest value.
TEST(RtPreParams, ChannelsPackPresetSetRowAndTrigger)
{
    struct {
        uint32_t actual, expected;
    } const aCases[] = {
        {RtPreInChannel(31, 3, 255), 32767}, {RtPreInChannel(0, 0, 0), 0},
        {RtPreInChannel(2, 1, 7), 2311},     {RtPreOutChannel(2, 5), 517},
        {RtPreOutChannel(31, 255), 8191},    {RtPreTriggerChannel(31, 3, 3), 511},
        {RtPreTriggerChannel(0, 2, 1), 9},   {RtPreSetChannel(31, 3), 127},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(c.actual, c.expected);
}

// The main board takes entries 0..8 for its ports 1..9, and each slot then takes eight entries:
// slot 1 port 4 is 9 + 3 = 12, and slot 8 port 8 is 9 + 7*8 + 7 = 72. Each entry must also map
// back to the same slot and port.
TEST(RtPreParams, PortEntriesNumberMainBoardThenSlots)
{
    struct {
        uint32_t slot, port, entry;
    } const aCases[] = {{0, 1, 0}, {0, 9, 8}, {1, 1, 9}, {1, 4, 12}, {0, 6, 5}, {8, 8, 72}};
    for (const auto& c : aCases) {
        EXPECT_EQ(RtPreTriggerPortEntry(c.slot, c.port), c.entry) << c.slot << "/" << c.port;
        const SRtPreTriggerPort back = RtPreTriggerPortOf(c.entry);
        EXPECT_EQ(back.slot, c.slot) << c.entry;
        EXPECT_EQ(back.port, c.port) << c.entry;
    }
}

// A name alone, or an enable of exactly 1 alone, makes a preset in use; an unnamed preset with a
// fractional enable does not count.
TEST(RtPreParams, APresetIsInUseByNameOrEnable)
{
    EXPECT_TRUE(RtPreIsInUse(L"", 1.0f));
    EXPECT_TRUE(RtPreIsInUse(L"Stage", 0.0f));
    EXPECT_FALSE(RtPreIsInUse(L"", 0.5f));
}

class RtPreWrites : public ::testing::Test {
protected:
    void SetUp() override { AddRoutingPresets(m_Unit); }
    struct SCall {
        uint32_t id, channel;
        float value;
        bool hold, force;
        bool operator==(const SCall&) const = default;
    };
    // Turns each recorded SetParam into its parameter id and channel through the unit's
    // definition. On the way it checks that no write carries a caller handle, force, notify or
    // block; noSend becomes hold and forceNumeric becomes force.
    std::vector<SCall> Calls()
    {
        std::vector<SCall> v;
        for (const auto& call : m_Unit.m_vSetCalls) {
            PARAM_DEF def;
            m_Unit.GetParamDef(call.index, &def);
            EXPECT_EQ(call.callerHandle, 0u);
            EXPECT_FALSE(call.force);
            EXPECT_FALSE(call.notify);
            EXPECT_EQ(call.blockId, 0u);
            v.push_back({def.id, def.channel, call.value, call.noSend, call.forceNumeric});
        }
        return v;
    }
    CFakeVlParams m_Unit;
};

// Mode and slot are held; the port goes out, forced unless both were unchanged.
TEST_F(RtPreWrites, TriggerHoldsModeAndSlotAndForcesThePortWhenEitherChanged)
{
    const uint32_t q = RtPreTriggerChannel(31, 3, 3);
    struct {
        float mode, slot;  // what the unit holds before
        uint32_t newMode, newSlot, newPort;
        bool force;
    } const aCases[] = {
        {0, 0, 0, 0, 1, false},  // nothing changes
        {3, 1, 0, 0, 1, true},   // back to disabled
        {3, 1, 3, 1, 4, false},  // same mode and slot, another port
        {2, 0, 3, 0, 6, true},   // the mode alone changes
        {3, 0, 3, 1, 4, true},   // the slot alone changes
    };
    for (const auto& c : aCases) {
        m_Unit.Store(m_Unit.IndexOf(kPidPresetTrgModeIn, q), c.mode);
        m_Unit.Store(m_Unit.IndexOf(kPidPresetTrgSlotIn, q), c.slot);
        // The record is cleared after both held values are stored, so only the writes of
        // RtPreWriteTrigger are compared.
        m_Unit.m_vSetCalls.clear();
        RtPreWriteTrigger(&m_Unit, q, c.newMode, c.newSlot, c.newPort);
        const std::vector<SCall> expected = {
            {kPidPresetTrgModeIn, q, static_cast<float>(c.newMode), true, false},
            {kPidPresetTrgSlotIn, q, static_cast<float>(c.newSlot), true, false},
            {kPidPresetTrgChanIn, q, static_cast<float>(c.newPort), false, c.force},
        };
        EXPECT_EQ(Calls(), expected) << c.mode << " " << c.slot << " -> " << c.newMode << " " << c.newSlot;
    }
}

// The recorded order of a cleared preset: enable, name, every output row, the sources set by
// set, then per set its name, priority and four triggers, last the channel count.
TEST_F(RtPreWrites, ClearedPresetWritesInTheRecordedOrder)
{
    // The last preset puts every channel at the top of its range: output rows 7936..8191 and
    // sources 31744..32767.
    const uint32_t n = 31;
    std::vector<SCall> expected = {{kPidPresetEnable, n, 0, false, false},
                                   {kPidPresetName, n, 0, false, false}};
    for (uint32_t r = 0; r < 256; ++r)
        expected.push_back({kPidPresetOutChan, n * 256 + r, 0, false, false});
    for (uint32_t c = n * 1024; c < n * 1024 + 1024; ++c)
        expected.push_back({kPidPresetInChan, c, 0, false, false});
    for (uint32_t s = 0; s < 4; ++s) {
        expected.push_back({kPidPresetInName, n * 4 + s, 0, false, false});
        // A cleared set gets priority 1, and each of its triggers gets mode 0, slot 0 and port 1,
        // the same values RtPreWriteTrigger writes for a disabled trigger.
        expected.push_back({kPidPresetInPriority, n * 4 + s, 1, false, false});
        for (uint32_t q = n * 16 + s * 4; q < n * 16 + s * 4 + 4; ++q) {
            expected.push_back({kPidPresetTrgModeIn, q, 0, true, false});
            expected.push_back({kPidPresetTrgSlotIn, q, 0, true, false});
            expected.push_back({kPidPresetTrgChanIn, q, 1, false, false});
        }
    }
    expected.push_back({kPidPresetChannels, n, 1, false, false});
    RtPreClearPreset(&m_Unit, n);
    EXPECT_EQ(Calls(), expected);
    // Every write that carries text (the names) must carry an empty string.
    for (const auto& call : m_Unit.m_vSetCalls)
        if (call.hasText) {
            EXPECT_TRUE(call.text.empty());
        }
}

TEST_F(RtPreWrites, RowsClearFromTheFirstRowAndNothingPastTheLast)
{
    // Starting at row 250 touches rows 250..255, six rows, each written for the outputs and the
    // four sets: 6 * 5 = 30 calls, from output row 250 to row 255 of the fourth set.
    RtPreClearRows(&m_Unit, 3, 250);
    const std::vector<SCall> calls = Calls();
    ASSERT_EQ(calls.size(), 30u);  // six rows of outputs and of each of the four sets
    EXPECT_EQ(calls.front(), (SCall{kPidPresetOutChan, 3 * 256 + 250, 0, false, false}));
    EXPECT_EQ(calls.back(), (SCall{kPidPresetInChan, 3 * 1024 + 3 * 256 + 255, 0, false, false}));
    m_Unit.m_vSetCalls.clear();
    // Row 256 is past the last row, and -4 wraps to a huge unsigned row; neither writes anything.
    RtPreClearRows(&m_Unit, 3, 256);
    RtPreClearRows(&m_Unit, 3, static_cast<uint32_t>(-4));
    EXPECT_TRUE(m_Unit.m_vSetCalls.empty());
}

TEST_F(RtPreWrites, OrderNeedsTheSortParameterOffered)
{
    EXPECT_TRUE(RtPreCanOrder(&m_Unit));
    // Marking the sort parameter absent, or building presets without it, turns ordering off.
    // Presets without sort still count as presets, and a null unit has none.
    m_Unit.SetCaps(m_Unit.IndexOf(kPidPresetSort, 0), PR_NOT_PRESENT);
    EXPECT_FALSE(RtPreCanOrder(&m_Unit));
    CFakeVlParams bare;
    AddRoutingPresets(bare, 2, false);
    EXPECT_FALSE(RtPreCanOrder(&bare));
    EXPECT_TRUE(RtPreHasPresets(&bare));
    EXPECT_FALSE(RtPreHasPresets(nullptr));
}

}  // namespace
