/*
 * Tests the layout-parameter set: seven on/off parameters that start at 1, are looked up by id and
 * channel, and are changed through SetParam. A test subclass answers the capability check and
 * records which indices it was asked about, and a listener records every notification. The tests
 * cover definitions, refused indices and null pointers, rounding to 0 or 1, the unchanged case,
 * and which capability answers let a value be stored. They also cover refusal of non-finite
 * values, echo suppression by handle, and the callback registry contract.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui/model/LOParams.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/support/RegistryContract.h"

namespace {

// The capability answer is the editor's; here a test sets it.
class CTestLOParams : public CLOParams {
public:
    // Records each index the check is asked about and answers m_nCaps, which is PR_DONE unless a
    // test changes it.
    PARAM_RESULT CheckCaps(uint32_t index, float /*value*/) override
    {
        m_vCapsAsked.push_back(index);
        return m_nCaps;
    }
    PARAM_RESULT m_nCaps = PR_DONE;
    std::vector<uint32_t> m_vCapsAsked;
};

struct LO_EVENT {
    uint32_t reason;
    uint32_t index;
    float value;
};

class CLOListener : public ILOParCallback {
public:
    // Records the reason, index and value of every notification and answers PR_DONE.
    PARAM_RESULT LayoutParamChanged(uint32_t reason, uint32_t index, float value, std::wstring*) override
    {
        m_vEvents.push_back({reason, index, value});
        return PR_DONE;
    }
    std::vector<LO_EVENT> m_vEvents;
};

// Starts at -1 so that a GetParam that writes nothing shows up as a mismatch.
float Stored(CLOParams& lo, uint32_t index)
{
    float f = -1.0f;
    EXPECT_EQ(lo.GetParam(index, &f, nullptr), PR_DONE);
    return f;
}

TEST(LOParams, Definitions_AreSevenOnOffParametersExpandedAtStart)
{
    CTestLOParams lo;
    ASSERT_EQ(lo.GetNumberParams(), 7u);
    for (uint32_t i = 0; i < 7; ++i) {
        PARAM_DEF def;
        ASSERT_EQ(lo.GetParamDef(i, &def), PR_DONE);
        EXPECT_EQ(def.id, i);
        EXPECT_EQ(def.flags, 1u);
        EXPECT_EQ(def.channel, 0u);
        EXPECT_EQ(def.kind, static_cast<uint32_t>(PARAM_KIND_ONOFF));
        EXPECT_EQ(def.min, 0.0f);
        EXPECT_EQ(def.max, 1.0f);
        EXPECT_EQ(def.usableMin, 0.0f);
        EXPECT_EQ(def.usableMax, 1.0f);
        // The default of 1 is also the value stored at start, which the next check reads.
        EXPECT_EQ(def.def, 1.0f);
        EXPECT_EQ(def.step, 1.0f);
        EXPECT_EQ(def.labels, nullptr);
        EXPECT_EQ(Stored(lo, i), 1.0f);
    }
}

TEST(LOParams, BadArguments_AnswerBadIndex)
{
    CTestLOParams lo;
    PARAM_DEF def;
    float f = 0;
    // Index 7 is one past the seven parameters; a null output pointer is refused with the same
    // answer.
    EXPECT_EQ(lo.GetParamDef(7, &def), PR_BAD_INDEX);
    EXPECT_EQ(lo.GetParamDef(0, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(lo.GetParam(7, &f, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(lo.GetParam(0, nullptr, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(lo.GetParamIndex(0, 0, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(lo.SetParam(7, 0.0f, nullptr, 0, false), PR_BAD_INDEX);
    // Bad arguments are refused before the capability check is asked.
    EXPECT_TRUE(lo.m_vCapsAsked.empty());
}

TEST(LOParams, GetParamIndex_FindsIdsAndAnswersCountForUnknown)
{
    struct CASE {
        uint32_t id;
        uint32_t channel;
        PARAM_RESULT result;
        uint32_t index;
    };
    const CASE aCases[] = {
        {4, 0, PR_DONE, 4},
        {0, 0, PR_DONE, 0},
        {6, 0, PR_DONE, 6},
        {7, 0, PR_NOT_FOUND, 7},
        {2, 1, PR_NOT_FOUND, 7},  // wrong channel
        {kPidAdPresent, 0, PR_NOT_FOUND, 7},
    };
    CTestLOParams lo;
    for (const CASE& c : aCases) {
        // Starting at 99 shows that the index is written even when nothing is found: an unknown id
        // or the wrong channel gives the count, 7.
        uint32_t index = 99;
        EXPECT_EQ(lo.GetParamIndex(c.id, c.channel, &index), c.result) << c.id << "," << c.channel;
        EXPECT_EQ(index, c.index) << c.id << "," << c.channel;
    }
}

TEST(LOParams, SetParam_StoresRoundedButNotifiesValueAsPassed)
{
    struct CASE {
        float value;
        float stored;
    };
    const CASE aCases[] = {{0.7f, 1.0f}, {0.3f, 0.0f}, {0.5f, 1.0f}, {0.49f, 0.0f}, {0.0f, 0.0f}};
    for (const CASE& c : aCases) {
        CTestLOParams lo;
        // Storing 0 first makes each case start from 0, so only values that round to 1 are real
        // changes.
        ASSERT_EQ(lo.SetParam(2, 0.0f, nullptr, 0, false), PR_DONE);  // start collapsed
        CLOListener l;
        lo.SetLOParCallback(&l);
        const PARAM_RESULT r = lo.SetParam(2, c.value, nullptr, 0, false);
        EXPECT_EQ(Stored(lo, 2), c.stored) << c.value;
        if (c.stored == 0.0f) {  // rounds to what was stored
            EXPECT_EQ(r, PR_UNCHANGED);
            EXPECT_TRUE(l.m_vEvents.empty());
        } else {
            EXPECT_EQ(r, PR_DONE) << c.value;
            ASSERT_EQ(l.m_vEvents.size(), 1u) << c.value;
            EXPECT_EQ(l.m_vEvents[0].reason, 0u);
            EXPECT_EQ(l.m_vEvents[0].index, 2u);
            // The notification carries the value as passed, 0.7 rather than 1.
            EXPECT_EQ(l.m_vEvents[0].value, c.value);
        }
    }
}

TEST(LOParams, SetParam_CallerHearsNoEchoOthersDo)
{
    CTestLOParams lo;
    CLOListener a, b, c;
    // Handles are handed out from 1, in registration order.
    const uint32_t ha = lo.SetLOParCallback(&a);
    const uint32_t hb = lo.SetLOParCallback(&b);
    lo.SetLOParCallback(&c);
    ASSERT_EQ(ha, 1u);
    ASSERT_EQ(hb, 2u);

    // Passing b's handle as the caller keeps b from hearing its own change.
    EXPECT_EQ(lo.SetParam(3, 0.0f, nullptr, hb, false), PR_DONE);
    EXPECT_EQ(Stored(lo, 3), 0.0f);
    EXPECT_EQ(a.m_vEvents.size(), 1u);
    EXPECT_TRUE(b.m_vEvents.empty());
    EXPECT_EQ(c.m_vEvents.size(), 1u);

    // Handle 0 is nobody's: everyone hears it.
    EXPECT_EQ(lo.SetParam(3, 1.0f, nullptr, 0, false), PR_DONE);
    EXPECT_EQ(a.m_vEvents.size(), 2u);
    EXPECT_EQ(b.m_vEvents.size(), 1u);
    EXPECT_EQ(c.m_vEvents.size(), 2u);
}

TEST(LOParams, SetParam_SameValueAnswersUnchangedAndNotifiesNobody)
{
    CTestLOParams lo;
    CLOListener l;
    lo.SetLOParCallback(&l);
    EXPECT_EQ(lo.SetParam(5, 1.0f, nullptr, 0, false), PR_UNCHANGED);
    EXPECT_TRUE(l.m_vEvents.empty());
}

TEST(LOParams, SetParam_CapabilityAnswerDecidesWhetherToStore)
{
    struct CASE {
        PARAM_RESULT caps;
        bool stored;
    };
    const CASE aCases[] = {
        {PR_DONE, true},
        {PR_UNCHANGED, false},
        {PR_NO_EFFECT_VALUE, true},
        {PR_NO_EFFECT_PARAM, true},
        {PR_OUTSIDE_USABLE, true},
        {PR_BAD_ENUM, false},
        {PR_NOT_SETTABLE, false},
        {PR_NOT_PRESENT, false},
        {PR_NOT_FOUND, false},
    };
    for (const CASE& c : aCases) {
        CTestLOParams lo;
        CLOListener l;
        lo.SetLOParCallback(&l);
        lo.m_nCaps = c.caps;
        // SetParam returns the capability answer unchanged. Only PR_DONE, the two no-effect
        // answers and PR_OUTSIDE_USABLE let the 0 be stored and notified.
        EXPECT_EQ(lo.SetParam(0, 0.0f, nullptr, 0, false), c.caps) << c.caps;
        // The check is asked exactly once, for index 0.
        EXPECT_EQ(lo.m_vCapsAsked, std::vector<uint32_t>{0}) << c.caps;
        EXPECT_EQ(Stored(lo, 0), c.stored ? 0.0f : 1.0f) << c.caps;
        EXPECT_EQ(l.m_vEvents.size(), c.stored ? 1u : 0u) << c.caps;
    }
}

TEST(LOParams, SetParam_NonFiniteValueIsRefused)
{
    CTestLOParams lo;
    // NaN and infinity both answer PR_OUT_OF_RANGE and leave the stored 1.
    EXPECT_EQ(lo.SetParam(0, std::numeric_limits<float>::quiet_NaN(), nullptr, 0, false), PR_OUT_OF_RANGE);
    EXPECT_EQ(lo.SetParam(0, std::numeric_limits<float>::infinity(), nullptr, 0, false), PR_OUT_OF_RANGE);
    EXPECT_EQ(Stored(lo, 0), 1.0f);
    // Refused before the capability check is asked about a value no rule can compare.
    EXPECT_TRUE(lo.m_vCapsAsked.empty());
}

// A value that rounds to what is stored changes nothing: no store, no notification.
TEST(LOParams, SetParam_ValueRoundingToTheStoredOneIsUnchanged)
{
    const float aValues[] = {0.7f, 0.5f, 1.2f, 1.0f};
    for (float value : aValues) {
        CTestLOParams lo;  // every entry starts at 1
        CLOListener l;
        lo.SetLOParCallback(&l);
        // 0.7, 0.5, 1.2 and 1.0 all round to the stored 1.
        EXPECT_EQ(lo.SetParam(4, value, nullptr, 0, false), PR_UNCHANGED) << value;
        EXPECT_EQ(Stored(lo, 4), 1.0f) << value;
        EXPECT_TRUE(l.m_vEvents.empty()) << value;
    }
}

TEST(LOParams, Callbacks_FollowTheRegistryContract)
{
    struct CTagged : ILOParCallback, TAGGED_LISTENER {
        PARAM_RESULT LayoutParamChanged(uint32_t, uint32_t, float, std::wstring*) override
        {
            Heard();
            return PR_DONE;
        }
    };
    CTestLOParams lo;
    TAGGED_SET<CTagged> tagged;
    float fValue = 1.0f;  // the first change stores 0
    // The contract gets a name, a register call, a release call and a trigger that returns which
    // tagged listeners heard the change.
    ExpectRegistryContract({"layout parameters", [&](int k) { return lo.SetLOParCallback(tagged(k)); },
                            [&](int64_t h) { return lo.ReleaseLOParCallback(static_cast<uint32_t>(h)); },
                            [&] {
                                tagged.log.clear();
                                // Toggling makes every trigger a real change, since setting the
                                // same value twice would notify nobody.
                                fValue = fValue == 0.0f ? 1.0f : 0.0f;
                                lo.SetParam(6, fValue, nullptr, 0, false);
                                return tagged.log;
                            }});
}

}  // namespace
