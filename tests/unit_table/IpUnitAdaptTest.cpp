// The table engine's reads, sets, checks and block ids: rounding, the 0.005 tolerance, text
// stripping, result codes, refused non-finite numbers and the order of the family hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_table/TestKaloAdapt.h"
#include "unit/table/ParamLayout.h"

namespace {

// Kinds of the entries used here: kPidMicGain real -18..72 (usable -18..71), kPidPhantomPower
// on/off, kPidAdSignal on/off reported by the unit, kPidLineClipLevel real 9..30, kPidSampleRate
// enumeration 0..9, kPidSyncPriority integer 0..31, kPidTriggerPort enumeration 0..72, kPidUnitId
// integer 1..99, kPidUnitName text, kPidCrossPoint integer 0..4096.

class Engine : public ::testing::Test {
protected:
    // Each fixture test gets a freshly built table; the ASSERT in SetUp stops the test before its
    // body runs if Initialize fails.
    void SetUp() override { ASSERT_TRUE(m_Unit.Initialize()); }
    // Looks up the entry for an id and channel and offers it. The cases below rely on an offered
    // entry no longer answering PR_NOT_PRESENT, and on every enumeration index up to its max being
    // accepted.
    uint32_t Present(uint32_t id, uint32_t channel = 0)
    {
        const uint32_t index = m_Unit.IndexOf(id, channel);
        m_Unit.Offer(index);
        return index;
    }
    // Keeps SetParam's own argument order: the text pointer is null and the fifth argument, the
    // dependent flag, is true, so linked rules run on every call made through this helper.
    PARAM_RESULT Set(uint32_t index, float value, bool force = false, bool noSend = false,
                     bool forceNumeric = false, uint32_t blockId = 0)
    {
        return m_Unit.SetParam(index, value, nullptr, force, true, blockId, noSend, forceNumeric);
    }
    // Test adapter whose hook calls are logged in m_vCalls; Count and Hooks read that log.
    CTestKaloAdapt m_Unit;
};

// One SetParam case: 'stored' is written raw before the call, 'after' is the value read back, and
// 'sent' means exactly one SendParam call.
struct SET_CASE {
    const char* name;
    uint32_t id;
    float stored;
    float value;
    bool forceNumeric;
    PARAM_RESULT result;
    float after;
    bool sent;
};

// Integer, on/off and enumeration values are rounded half up before being compared with the stored
// value: 3.4 on 3 rounds to 3 and is unchanged, 2.5 becomes 3. Real values keep their fraction,
// but a value within 0.005 of the stored one counts as unchanged: 10.004 and 9.996 on 10 are
// unchanged, while 10.005 and 9.995 are stored. forceNumeric stores and sends even an unchanged
// value.
TEST_F(Engine, SetParam_RoundsIntegersAndAppliesRealTolerance)
{
    const SET_CASE cases[] = {
        {"integer 3.4 on 3 is unchanged", kPidSyncPriority, 3, 3.4f, false, PR_UNCHANGED, 3, false},
        {"integer 3.6 on 3 stores 4", kPidSyncPriority, 3, 3.6f, false, PR_DONE, 4, true},
        {"integer 2.5 rounds up", kPidSyncPriority, 0, 2.5f, false, PR_DONE, 3, true},
        {"integer forced on equal value", kPidSyncPriority, 3, 3.4f, true, PR_DONE, 3, true},
        {"on/off 0.49 on 0 is unchanged", kPidPhantomPower, 0, 0.49f, false, PR_UNCHANGED, 0, false},
        {"on/off 0.5 on 0 stores 1", kPidPhantomPower, 0, 0.5f, false, PR_DONE, 1, true},
        {"enumeration 2.5 stores 3", kPidSampleRate, 1, 2.5f, false, PR_DONE, 3, true},
        {"enumeration 1.4 on 1 is unchanged", kPidSampleRate, 1, 1.4f, false, PR_UNCHANGED, 1, false},
        {"real 10.004 on 10 is unchanged", kPidLineClipLevel, 10, 10.004f, false, PR_UNCHANGED, 10, false},
        {"real 10.006 on 10 stores it", kPidLineClipLevel, 10, 10.006f, false, PR_DONE, 10.006f, true},
        {"real 9.996 on 10 is unchanged", kPidLineClipLevel, 10, 9.996f, false, PR_UNCHANGED, 10, false},
        {"real 9.995 on 10: upper bound excluded", kPidLineClipLevel, 10, 9.995f, false, PR_DONE, 9.995f,
         true},
        {"real 10.005 on 10 stores it", kPidLineClipLevel, 10, 10.005f, false, PR_DONE, 10.005f, true},
        {"real forced on equal value", kPidLineClipLevel, 10, 10.0f, true, PR_DONE, 10, true},
        {"real keeps its fraction", kPidMicGain, 0, 12.34f, false, PR_DONE, 12.34f, true},
    };
    // All cases share one entry table; each case writes its own starting value, so earlier cases
    // do not affect later ones.
    for (const SET_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t index = Present(c.id);
        // SetValue writes the raw value without any hooks, so the stored value is the only thing
        // this case sets up.
        m_Unit.SetValue(index, c.stored);
        // The log is cleared so that the SendParam count covers this one Set call only.
        m_Unit.m_vCalls.clear();
        EXPECT_EQ(Set(index, c.value, false, false, c.forceNumeric), c.result);
        EXPECT_FLOAT_EQ(m_Unit.Value(index), c.after);
        EXPECT_EQ(m_Unit.Count("SendParam"), c.sent ? 1 : 0);
    }
}

// One CheckCaps case: 'present' decides whether the entry is offered before the check.
struct CODE_CASE {
    const char* name;
    uint32_t id;
    uint32_t channel;
    bool present;
    float value;
    PARAM_RESULT result;
};

// The expected results show the order of the checks: presence first, then min..max, then the
// usable range. So 72.5 on mic gain is PR_OUT_OF_RANGE even though it is also outside usable,
// while 71.5 lies inside 72 but past the usable 71.
TEST_F(Engine, CheckCaps_RefusesByPresenceRangeAndOfferedIndex)
{
    const CODE_CASE cases[] = {
        {"not present", kPidUnitId, 0, false, 5, PR_NOT_PRESENT},
        {"inside range", kPidUnitId, 0, true, 5, PR_DONE},
        {"below min", kPidUnitId, 0, true, 0, PR_OUT_OF_RANGE},
        {"above max", kPidUnitId, 0, true, 99.5f, PR_OUT_OF_RANGE},
        {"at max", kPidUnitId, 0, true, 99, PR_DONE},
        {"inside min..max, outside usable", kPidMicGain, 3, true, 71.5f, PR_OUTSIDE_USABLE},
        {"above max beats usable", kPidMicGain, 3, true, 72.5f, PR_OUT_OF_RANGE},
        {"enumeration offered", kPidSampleRate, 0, true, 9, PR_DONE},
        {"enumeration past max", kPidSampleRate, 0, true, 10, PR_BAD_ENUM},
        // (int)(v + 0.5) truncates toward zero: -1 becomes index 0, -1.6 becomes -1.
        {"enumeration -1 truncates to 0", kPidSampleRate, 0, true, -1, PR_DONE},
        {"enumeration negative", kPidSampleRate, 0, true, -1.6f, PR_BAD_ENUM},
        {"enumeration -0.4 rounds to 0", kPidSampleRate, 0, true, -0.4f, PR_DONE},
        {"enumeration huge", kPidSampleRate, 0, true, 3e9f, PR_BAD_ENUM},
        {"text takes no range check", kPidUnitName, 0, true, 5000, PR_DONE},
    };
    // The table is not reset between cases, and an entry once offered stays offered, so the "not
    // present" case must come before the other kPidUnitId cases.
    for (const CODE_CASE& c : cases) {
        const uint32_t index = m_Unit.IndexOf(c.id, c.channel);
        if (c.present)
            m_Unit.Offer(index);
        // The third argument is the caller's block id; 0 passes here because none of these entries
        // is blocked.
        EXPECT_EQ(m_Unit.CheckCaps(index, c.value, 0), c.result) << c.name;
    }
}

// SetPresent alone offers no enumeration index, so only the explicitly offered index 3 passes. A
// refused Set leaves the sample rate at its default of 1.
TEST_F(Engine, CheckCaps_EnumerationIndexNotOffered_Refused)
{
    const uint32_t index = m_Unit.IndexOf(kPidSampleRate, 0);
    m_Unit.SetPresent(index, true);
    m_Unit.SetOffered(index, 3, true);
    EXPECT_EQ(m_Unit.CheckCaps(index, 3, 0), PR_DONE);
    EXPECT_EQ(m_Unit.CheckCaps(index, 2, 0), PR_BAD_ENUM);
    EXPECT_EQ(Set(index, 2), PR_BAD_ENUM);
    EXPECT_FLOAT_EQ(m_Unit.Value(index), 1.0f);
}

// The trigger port list runs 0..72, which needs more than 64 flags. Setting 72 and 8 must not
// light their neighbours 71 and 9. Index 73 lies past max and is refused even though no flag
// exists for it.
TEST_F(Engine, OfferedIndices_BeyondSixtyFour_AreKeptApart)
{
    const uint32_t index = m_Unit.IndexOf(kPidTriggerPort, 0);
    m_Unit.SetPresent(index, true);
    m_Unit.SetOffered(index, 72, true);
    m_Unit.SetOffered(index, 8, true);
    EXPECT_EQ(m_Unit.CheckCaps(index, 72, 0), PR_DONE);
    EXPECT_EQ(m_Unit.CheckCaps(index, 71, 0), PR_BAD_ENUM);
    EXPECT_EQ(m_Unit.CheckCaps(index, 8, 0), PR_DONE);
    EXPECT_EQ(m_Unit.CheckCaps(index, 9, 0), PR_BAD_ENUM);
    EXPECT_EQ(m_Unit.CheckCaps(index, 73, 0), PR_BAD_ENUM);
    // Withdrawing one index clears just that flag; 8 was set separately and is not re-checked
    // here.
    m_Unit.SetOffered(index, 72, false);
    EXPECT_EQ(m_Unit.CheckCaps(index, 72, 0), PR_BAD_ENUM);
    // Offered flags are per entry: the next channel of a many-channel enumeration stays empty.
    const uint32_t sdi0 = m_Unit.IndexOf(kPidSdiEmbedderMode, 0);
    const uint32_t sdi1 = m_Unit.IndexOf(kPidSdiEmbedderMode, 1);
    // Offering channel 0 must not offer channel 1: sdi1 is only made present, so its index 0 is
    // still refused.
    m_Unit.Offer(sdi0);
    m_Unit.SetPresent(sdi1, true);
    EXPECT_EQ(m_Unit.CheckCaps(sdi1, 0, 0), PR_BAD_ENUM);
}

// Non-finite input is refused even when both force and forceNumeric are set. The value stays as it
// was, and no send, linked rule or capability callback is reached. The loop covers integer, real,
// on/off and enumeration entries.
TEST_F(Engine, NonFiniteNumbers_RefusedNeverStoredOrSent)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (uint32_t id : {kPidSyncPriority, kPidLineClipLevel, kPidPhantomPower, kPidSampleRate}) {
        const uint32_t index = Present(id);
        const float before = m_Unit.Value(index);
        for (float v : bad) {
            // The id is traced in hex to match how the parameter ids are written elsewhere.
            SCOPED_TRACE(testing::Message() << std::hex << id << " " << v);
            m_Unit.m_vCalls.clear();
            EXPECT_EQ(m_Unit.CheckCaps(index, v, 0), PR_OUT_OF_RANGE);
            // Force and forceNumeric are both true here, so neither flag can bypass the finiteness
            // check.
            EXPECT_EQ(Set(index, v, true, false, true), PR_OUT_OF_RANGE);
            EXPECT_FLOAT_EQ(m_Unit.Value(index), before);
            EXPECT_EQ(m_Unit.Count("SendParam"), 0);
            // Linked-parameter rules never see them either.
            EXPECT_EQ(m_Unit.Count("SetSlaveParam"), 0);
            EXPECT_EQ(m_Unit.Count("GenCapsCb"), 0);
        }
    }
}

// The finiteness check also applies to the value after the linked rule has run. The rule turns 20
// into NaN, so Set is refused and the line clip level keeps its default 18.
TEST_F(Engine, NonFiniteValue_ProducedByLinkedRule_IsRefused)
{
    const uint32_t index = Present(kPidLineClipLevel);
    // m_fnSlave receives the value by reference and can replace it, just as a linked rule would.
    m_Unit.m_fnSlave = [](uint32_t, float& v) { v = std::numeric_limits<float>::quiet_NaN(); };
    EXPECT_EQ(Set(index, 20.0f), PR_OUT_OF_RANGE);
    EXPECT_FLOAT_EQ(m_Unit.Value(index), 18.0f);
}

// For a read-only entry the linked rule still runs first (SetSlaveParam is the only hook logged),
// and the refusal comes afterwards, with the value left at 0.
TEST_F(Engine, SetParam_ReadOnlyEntry_RefusedAfterLinkedRules)
{
    const uint32_t index = Present(kPidAdSignal);
    EXPECT_EQ(Set(index, 1.0f), PR_NOT_SETTABLE);
    EXPECT_EQ(m_Unit.Hooks(), std::vector<std::string>{"SetSlaveParam"});
    EXPECT_FLOAT_EQ(m_Unit.Value(index), 0.0f);
}

TEST_F(Engine, SetParam_WithoutDependentFlag_SkipsLinkedRules)
{
    const uint32_t index = Present(kPidUnitId);
    // The fifth argument is false here, which skips SetSlaveParam entirely.
    EXPECT_EQ(m_Unit.SetParam(index, 7, nullptr, false, false, 0, false, false), PR_DONE);
    EXPECT_EQ(m_Unit.Count("SetSlaveParam"), 0);
}

// A number that is accepted goes through the linked rule, the dynamic check, the limit update, the
// send and the capability callback, in that order.
TEST_F(Engine, SetParam_NumberAccepted_CallsHooksInOrderWithPreviousValue)
{
    const uint32_t index = Present(kPidUnitId);
    m_Unit.SetValue(index, 4);
    EXPECT_EQ(Set(index, 7), PR_DONE);
    const std::vector<std::string> expected = {"SetSlaveParam", "CheckDynCaps", "UpdParamLim", "SendParam",
                                               "GenCapsCb"};
    EXPECT_EQ(m_Unit.Hooks(), expected);
    // GenCapsCb is given the value from before the change (4), so callbacks can compare old with
    // new.
    EXPECT_FLOAT_EQ(m_Unit.m_vCalls.back().value, 4.0f);  // previous value
    // Call 3 is SendParam, and it already sees 7, so the value is stored before it is sent.
    EXPECT_FLOAT_EQ(m_Unit.m_vCalls[3].value, 7.0f);      // stored before sending
}

// The linked rule lowers the value by 6, so 10 becomes 4. The later hooks and the stored value all
// use 4, not the caller's 10.
TEST_F(Engine, SetParam_LinkedRuleChangesValue_TheChangedValueIsCheckedAndStored)
{
    const uint32_t index = Present(kPidMicGain, 2);
    m_Unit.m_fnSlave = [](uint32_t, float& v) { v -= 6.0f; };
    EXPECT_EQ(Set(index, 10.0f), PR_DONE);
    EXPECT_FLOAT_EQ(m_Unit.Value(index), 4.0f);
    // Call 1 is CheckDynCaps, which checks the value after the linked rule.
    EXPECT_FLOAT_EQ(m_Unit.m_vCalls[1].value, 4.0f);  // CheckDynCaps saw it
}

// 'dyn' is what the dynamic check returns. 'stored' and 'sent' describe the effect expected on the
// entry.
struct CONDITION_CASE {
    const char* name;
    PARAM_RESULT dyn;
    bool force;
    bool noSend;
    PARAM_RESULT result;
    bool stored;
    bool sent;
};

// PR_DONE stores and sends unless noSend is set. The "no effect" and "outside usable" codes store
// without sending and are passed back. A forced call sends, and the send's result becomes the
// answer. Refusals such as PR_BAD_ENUM or PR_UNCHANGED from the rule store nothing, even when
// forced.
TEST_F(Engine, SetParam_ConditionalAcceptance_StoresButSendsOnlyWhenForced)
{
    const CONDITION_CASE cases[] = {
        {"done", PR_DONE, false, false, PR_DONE, true, true},
        {"done, no send", PR_DONE, false, true, PR_DONE, true, false},
        {"value without effect", PR_NO_EFFECT_VALUE, false, false, PR_NO_EFFECT_VALUE, true, false},
        {"parameter without effect", PR_NO_EFFECT_PARAM, false, false, PR_NO_EFFECT_PARAM, true, false},
        {"outside usable", PR_OUTSIDE_USABLE, false, false, PR_OUTSIDE_USABLE, true, false},
        // Forced: sent, and the send's result is the answer.
        {"forced without effect", PR_NO_EFFECT_PARAM, true, false, PR_DONE, true, true},
        {"forced, no send", PR_NO_EFFECT_PARAM, true, true, PR_NO_EFFECT_PARAM, true, false},
        {"rule refuses", PR_BAD_ENUM, true, false, PR_BAD_ENUM, false, false},
        {"rule says unchanged", PR_UNCHANGED, true, false, PR_UNCHANGED, false, false},
    };
    const uint32_t index = Present(kPidUnitId);
    // Each case sets a new value (11, 12, ...), so the engine's own equality check never returns
    // PR_UNCHANGED before the dynamic check is reached.
    float next = 10;
    for (const CONDITION_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const PARAM_RESULT dyn = c.dyn;
        // dyn is captured by value because the lambda stays in m_Unit after this loop iteration's
        // reference c goes away.
        m_Unit.m_fnDynCaps = [dyn](uint32_t, float) { return dyn; };
        m_Unit.m_vCalls.clear();
        const float before = m_Unit.Value(index);
        next += 1;
        EXPECT_EQ(Set(index, next, c.force, c.noSend), c.result);
        EXPECT_FLOAT_EQ(m_Unit.Value(index), c.stored ? next : before);
        EXPECT_EQ(m_Unit.Count("SendParam"), c.sent ? 1 : 0);
        // GenCapsCb runs exactly when the value was stored, whether or not it was sent.
        EXPECT_EQ(m_Unit.Count("GenCapsCb"), c.stored ? 1 : 0);
    }
}

// The send's failure code becomes SetParam's result, yet 12 stays stored, because storing comes
// before sending.
TEST_F(Engine, SetParam_SendFailure_IsTheResult)
{
    const uint32_t index = Present(kPidUnitId);
    m_Unit.m_nSendResult = PR_BAD_INDEX;
    EXPECT_EQ(Set(index, 12), PR_BAD_INDEX);
    EXPECT_FLOAT_EQ(m_Unit.Value(index), 12.0f);
}

// 'after' is both the stored text and what the caller's string holds after a PR_DONE call.
struct TEXT_CASE {
    const char* name;
    const wchar_t* stored;
    const wchar_t* given;
    bool force;
    PARAM_RESULT result;
    const wchar_t* after;  // stored and the caller's text
};

// For text entries the float argument is ignored. Commas and apostrophes are removed from the
// given text, the result is compared case-sensitively with the stored text, and on PR_DONE the
// caller's string is rewritten with the stripped form. Text made only of separators becomes empty,
// and the engine stores it.
TEST_F(Engine, SetParam_Text_StripsCommasAndApostrophesAndComparesExactly)
{
    const TEXT_CASE cases[] = {
        {"plain", L"", L"Studio A", false, PR_DONE, L"Studio A"},
        {"commas and apostrophes removed", L"", L"a,b'c,,", false, PR_DONE, L"abc"},
        {"only separators", L"x", L",'", false, PR_DONE, L""},
        {"equal text unchanged", L"Studio A", L"Studio A", false, PR_UNCHANGED, L"Studio A"},
        {"equal text forced", L"Studio A", L"Studio A", true, PR_DONE, L"Studio A"},
        {"case matters", L"Studio A", L"studio a", false, PR_DONE, L"studio a"},
        {"wide characters kept", L"", L"Regie \u010D 1", false, PR_DONE, L"Regie \u010D 1"},
    };
    const uint32_t index = Present(kPidUnitName);
    for (const TEXT_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // SetText writes the stored text raw, setting up the case without hooks.
        ASSERT_TRUE(m_Unit.SetText(index, c.stored));
        m_Unit.m_vCalls.clear();
        std::wstring text = c.given;
        EXPECT_EQ(m_Unit.SetParam(index, 0.0f, &text, c.force, true, 0, false, false), c.result);
        // The caller's string is checked only on PR_DONE; on PR_UNCHANGED it equals 'after'
        // anyway.
        if (c.result == PR_DONE) {
            EXPECT_EQ(text, c.after);
        }
        std::wstring stored;
        // A text entry is read with a null value pointer and a text pointer.
        EXPECT_EQ(m_Unit.GetParam(index, nullptr, &stored), PR_DONE);
        EXPECT_EQ(stored, c.after);
        EXPECT_EQ(m_Unit.Count("SendParam"), c.result == PR_DONE ? 1 : 0);
        // Texts move no usable ranges.
        EXPECT_EQ(m_Unit.Count("UpdParamLim"), 0);
    }
}

// A text entry answers PR_BAD_INDEX when the text pointer is null, both when set and when read.
TEST_F(Engine, TextEntry_NullTextPointer_Refused)
{
    const uint32_t index = Present(kPidUnitName);
    float value = 0;
    EXPECT_EQ(m_Unit.SetParam(index, 0.0f, nullptr, false, true, 0, false, false), PR_BAD_INDEX);
    EXPECT_EQ(m_Unit.GetParam(index, &value, nullptr), PR_BAD_INDEX);
    // A number needs the value pointer.
    std::wstring text;
    // The reverse holds too: a number entry read with only a text pointer is refused.
    EXPECT_EQ(m_Unit.GetParam(m_Unit.IndexOf(kPidUnitId, 0), nullptr, &text), PR_BAD_INDEX);
}

// An index equal to the entry count is one past the last entry. Every accessor refuses it, and so
// does a null output pointer on a valid index, all without reaching any hook (the call log stays
// empty).
TEST_F(Engine, BadIndex_AnsweredByEveryOperation)
{
    const uint32_t bad = m_Unit.GetNumberParams();
    PARAM_DEF def;
    PARAM_SET_CAT cat;
    float value;
    std::wstring text;
    EXPECT_EQ(m_Unit.GetParamDef(bad, &def), PR_BAD_INDEX);
    // Index 0 is valid; only the null output pointer is refused here.
    EXPECT_EQ(m_Unit.GetParamDef(0, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(m_Unit.GetSetCat(bad, &cat), PR_BAD_INDEX);
    EXPECT_EQ(m_Unit.GetSetCat(0, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(m_Unit.GetParam(bad, &value, &text), PR_BAD_INDEX);
    EXPECT_EQ(m_Unit.SetParam(bad, 1, &text, true, true, 0, false, true), PR_BAD_INDEX);
    EXPECT_EQ(m_Unit.CheckCaps(bad, 1, 0), PR_BAD_INDEX);
    // BlockParam reports failure as false, and GetParamBlock reports 0.
    EXPECT_FALSE(m_Unit.BlockParam(bad, 1));
    EXPECT_EQ(m_Unit.GetParamBlock(bad), 0u);
    EXPECT_TRUE(m_Unit.m_vCalls.empty());
}

// The display rule changes only the copy handed to the caller and picks the result code: 18 is
// read as 24 with PR_NO_EFFECT_PARAM, while the stored value stays 18.
TEST_F(Engine, GetParam_DisplayRuleReplacesValueAndGivesResult)
{
    const uint32_t index = Present(kPidLineClipLevel, 4);
    m_Unit.m_fnModParam = [](uint32_t, float* v, std::wstring*) {
        *v += 6.0f;
        return PR_NO_EFFECT_PARAM;
    };
    float value = 0;
    EXPECT_EQ(m_Unit.GetParam(index, &value, nullptr), PR_NO_EFFECT_PARAM);
    EXPECT_FLOAT_EQ(value, 24.0f);
    EXPECT_FLOAT_EQ(m_Unit.Value(index), 18.0f);
}

// Once an entry carries block id 5, CheckCaps and Set refuse every other id, including 0, with
// PR_NOT_SETTABLE. Only a caller passing 5 may store.
TEST_F(Engine, BlockedEntry_RefusesOtherBlockIds)
{
    const uint32_t index = Present(kPidCrossPoint, 9);
    EXPECT_TRUE(m_Unit.BlockParam(index, 5));
    EXPECT_EQ(m_Unit.GetParamBlock(index), 5u);
    EXPECT_EQ(m_Unit.CheckCaps(index, 3, 0), PR_NOT_SETTABLE);
    EXPECT_EQ(m_Unit.CheckCaps(index, 3, 6), PR_NOT_SETTABLE);
    EXPECT_EQ(Set(index, 3, false, false, false, 0), PR_NOT_SETTABLE);
    EXPECT_FLOAT_EQ(m_Unit.Value(index), 0.0f);
    EXPECT_EQ(Set(index, 3, false, false, false, 5), PR_DONE);
    EXPECT_FLOAT_EQ(m_Unit.Value(index), 3.0f);
    // Unblocked entries take any caller's block id.
    EXPECT_EQ(m_Unit.CheckCaps(Present(kPidCrossPoint, 10), 3, 77), PR_DONE);
}

// BlockParam returns true only when the block id changes: 7 twice gives false the second time, and
// 0 releases the block. With id 300 set, BlockParam can neither release it nor replace it with 5.
TEST_F(Engine, BlockParam_ReportsChangeAndKeepsPresetReservations)
{
    const uint32_t index = m_Unit.IndexOf(kPidCrossPoint, 9);
    EXPECT_TRUE(m_Unit.BlockParam(index, 7));
    EXPECT_FALSE(m_Unit.BlockParam(index, 7));
    EXPECT_TRUE(m_Unit.BlockParam(index, 0));
    EXPECT_EQ(m_Unit.GetParamBlock(index), 0u);
    EXPECT_TRUE(m_Unit.BlockParam(index, 300));
    EXPECT_FALSE(m_Unit.BlockParam(index, 0));
    EXPECT_FALSE(m_Unit.BlockParam(index, 5));
    EXPECT_EQ(m_Unit.GetParamBlock(index), 300u);
    // The preset logic moves its own reservation directly.
    m_Unit.SetBlockId(index, 256);
    EXPECT_EQ(m_Unit.GetParamBlock(index), 256u);
    m_Unit.SetBlockId(index, 0);
    EXPECT_EQ(m_Unit.GetParamBlock(index), 0u);
    EXPECT_TRUE(m_Unit.BlockParam(index, 5));
}

// Usable ranges are kept per entry: narrowing channel 5 to 47 leaves channel 6 at 71.
// SetUsableRange returns false when nothing changes, and both GetParamDef and CheckCaps follow the
// new range.
TEST_F(Engine, UsableRange_MovedPerEntry_ChecksAndDefinitionFollow)
{
    const uint32_t ch5 = Present(kPidMicGain, 5);
    const uint32_t ch6 = Present(kPidMicGain, 6);
    EXPECT_TRUE(m_Unit.SetUsableRange(ch5, -18, 47));
    EXPECT_FALSE(m_Unit.SetUsableRange(ch5, -18, 47));
    PARAM_DEF d5, d6;
    ASSERT_EQ(m_Unit.GetParamDef(ch5, &d5), PR_DONE);
    ASSERT_EQ(m_Unit.GetParamDef(ch6, &d6), PR_DONE);
    EXPECT_FLOAT_EQ(d5.usableMax, 47.0f);
    EXPECT_FLOAT_EQ(d6.usableMax, 71.0f);
    EXPECT_EQ(m_Unit.CheckCaps(ch5, 60, 0), PR_OUTSIDE_USABLE);
    EXPECT_EQ(m_Unit.CheckCaps(ch6, 60, 0), PR_DONE);
    // Outside usable is still stored.
    EXPECT_EQ(Set(ch5, 60), PR_OUTSIDE_USABLE);
    EXPECT_FLOAT_EQ(m_Unit.Value(ch5), 60.0f);
    EXPECT_TRUE(m_Unit.SetUsableRange(ch5, -18, 71));
    ASSERT_EQ(m_Unit.GetParamDef(ch5, &d5), PR_DONE);
    EXPECT_FLOAT_EQ(d5.usableMax, 71.0f);
    EXPECT_EQ(m_Unit.CheckCaps(ch5, 60, 0), PR_DONE);
}

TEST_F(Engine, RawValueAndPresence_DoNotTouchOtherEntries)
{
    // The route source type entry is far inside the table; its neighbours a-1 and a+1 show that
    // raw writes stay on one index.
    const uint32_t a = m_Unit.IndexOf(kPidRouteSrcType, 1152);
    m_Unit.SetValue(a, 31);
    m_Unit.SetPresent(a, true);
    EXPECT_FLOAT_EQ(m_Unit.Value(a), 31.0f);
    EXPECT_FLOAT_EQ(m_Unit.Value(a + 1), 0.0f);
    EXPECT_TRUE(m_Unit.IsPresent(a));
    EXPECT_FALSE(m_Unit.IsPresent(a + 1));
    EXPECT_FALSE(m_Unit.IsPresent(a - 1));
    m_Unit.SetPresent(a, false);
    EXPECT_FALSE(m_Unit.IsPresent(a));
    // Texts are not numbers.
    m_Unit.SetValue(m_Unit.IndexOf(kPidUnitName, 0), 5);
    EXPECT_FLOAT_EQ(m_Unit.Value(m_Unit.IndexOf(kPidUnitName, 0)), 0.0f);
}

// Values, states, texts and offered flags are kept in pages made on first write: a write
// anywhere must leave every other entry reading as it did, inside the written page (entries of
// other ids with other defaults), at its edges and in the last, partial page.
TEST_F(Engine, WriteOnOneEntry_EveryOtherEntryReadsAsBefore)
{
    // Targets include the first and last entries, the indices on either side of 256 and 512, a
    // text entry, the long enumeration, the middle of the table and the end.
    const uint32_t count = m_Unit.GetNumberParams();
    const uint32_t text = m_Unit.IndexOf(kPidUnitName, 0);
    const uint32_t trigger = m_Unit.IndexOf(kPidTriggerPort, 0);
    const uint32_t targets[] = {0, 255, 256, 511, 4097, text, trigger, count / 2, count - 257, count - 1};
    for (uint32_t target : targets) {
        SCOPED_TRACE(target);
        // A fresh unit per target keeps one target's writes from showing up in another target's
        // check.
        CTestKaloAdapt unit;
        ASSERT_TRUE(unit.Initialize());
        // The checked window reaches 300 entries on each side of the target, clamped to 0 and to
        // the entry count.
        const uint32_t from = target >= 300 ? target - 300 : 0;
        const uint32_t to = std::min(count, target + 300);
        std::vector<float> before;
        std::vector<std::wstring> texts;
        // The window is recorded before any write so that every neighbour can be compared with its
        // built state.
        for (uint32_t i = from; i < to; ++i) {
            before.push_back(unit.Value(i));
            texts.push_back(unit.Text(i));
        }
        PARAM_DEF def;
        ASSERT_EQ(unit.GetParamDef(target, &def), PR_DONE);
        if (def.kind == PARAM_KIND_TEXT) {
            ASSERT_TRUE(unit.SetText(target, L"Far Away"));
            EXPECT_EQ(unit.Text(target), L"Far Away");
        } else {
            // Default plus 3 guarantees the new value differs from what the entry read before.
            unit.SetValue(target, def.def + 3.0f);
            EXPECT_FLOAT_EQ(unit.Value(target), def.def + 3.0f);
        }
        unit.SetPresent(target, true);
        // Offered index 70 exists only in the trigger port list, so it is read back only for that
        // entry. For the other targets the write just must not reach any neighbour.
        unit.SetOffered(target, 70, true);
        unit.SetBlockId(target, 7);
        EXPECT_TRUE(unit.IsPresent(target));
        EXPECT_EQ(unit.GetParamBlock(target), 7u);
        if (target == trigger)
            EXPECT_TRUE(unit.IsOffered(target, 70));
        for (uint32_t i = from; i < to; ++i) {
            if (i == target)
                continue;
            // ASSERT compares floats exactly and stops at the first difference, so one broken page
            // does not produce thousands of failures.
            ASSERT_EQ(unit.Value(i), before[i - from]) << i;
            ASSERT_EQ(unit.Text(i), texts[i - from]) << i;
            ASSERT_FALSE(unit.IsPresent(i)) << i;
            ASSERT_EQ(unit.GetParamBlock(i), 0u) << i;
            ASSERT_FALSE(unit.IsOffered(i, 70)) << i;
        }
        // Back to the start: the entry reads as a fresh one again.
        unit.SetPresent(target, false);
        unit.SetBlockId(target, 0);
        unit.SetOffered(target, 70, false);
        unit.SetValue(target, before[target - from]);
        unit.SetText(target, texts[target - from]);
        EXPECT_FALSE(unit.IsPresent(target));
        EXPECT_EQ(unit.GetParamBlock(target), 0u);
        EXPECT_FALSE(unit.IsOffered(target, 70));
        EXPECT_EQ(unit.Value(target), before[target - from]);
        EXPECT_EQ(unit.Text(target), texts[target - from]);
    }
}

// Offering or withdrawing a whole list touches every index of that entry and of no other, in
// lists shorter and longer than one word of flags.
TEST_F(Engine, OfferAll_EveryIndexOfTheEntryAndNoOther)
{
    // The first enumeration entry with a list of one word and the first with a longer list.
    std::vector<uint32_t> targets;
    // The scan runs from 1 to count-2 so that target-1 and target+1 are always valid indices.
    bool bShort = false, bLong = false;
    for (uint32_t i = 1; i + 1 < m_Unit.GetNumberParams() && !(bShort && bLong); ++i) {
        PARAM_DEF d;
        if (m_Unit.GetParamDef(i, &d) != PR_DONE || d.kind != PARAM_KIND_ENUM)
            continue;
        // A list longer than 64 items needs more than one word of flags. bSeen refers to whichever
        // flag matches, so only the first entry of each size is kept.
        bool& bSeen = d.max + 1 > 64 ? bLong : bShort;
        if (!bSeen)
            targets.push_back(i);
        bSeen = true;
    }
    ASSERT_TRUE(bShort && bLong);
    for (uint32_t target : targets) {
        SCOPED_TRACE(target);
        CTestKaloAdapt unit;
        ASSERT_TRUE(unit.Initialize());
        PARAM_DEF def;
        ASSERT_EQ(unit.GetParamDef(target, &def), PR_DONE);
        ASSERT_EQ(def.kind, PARAM_KIND_ENUM);
        // Indices 0..max are the list's items; max 9, for example, gives 10 items.
        const uint32_t items = static_cast<uint32_t>(def.max) + 1;
        unit.SetAllOffered(target, true);
        // The check runs 64 indices past the list to show that nothing beyond max is marked
        // offered.
        for (uint32_t i = 0; i < items + 64; ++i) {
            EXPECT_EQ(unit.IsOffered(target, i), i < items) << i;
            EXPECT_FALSE(unit.IsOffered(target - 1, i)) << i;
            EXPECT_FALSE(unit.IsOffered(target + 1, i)) << i;
        }
        // Withdrawing leaves a neighbour's offers alone where the neighbour has a list.
        unit.SetOffered(target - 1, 0, true);
        const bool bNeighbourList = unit.IsOffered(target - 1, 0);
        unit.SetAllOffered(target, false);
        for (uint32_t i = 0; i < items; ++i)
            EXPECT_FALSE(unit.IsOffered(target, i)) << i;
        EXPECT_EQ(unit.IsOffered(target - 1, 0), bNeighbourList);
    }
}

// A number stored as its default keeps its sign: -0 is not the default 0.
TEST_F(Engine, NegativeZero_IsStoredAsGiven)
{
    // The default of this entry is 0, as the ASSERT confirms before the write.
    const uint32_t index = m_Unit.IndexOf(kPidRouteSrcType, 1152);
    ASSERT_EQ(m_Unit.Value(index), 0.0f);
    m_Unit.SetValue(index, -0.0f);
    // -0 compares equal to 0, so only the sign bit shows that the value was stored as given rather
    // than replaced by the default.
    EXPECT_TRUE(std::signbit(m_Unit.Value(index)));
}

// VlNextBlockId advances the counter and returns the new id. Starting from 0 it gives 1..255 and
// then wraps back to 1, so 0, the "not blocked" id, is never returned.
TEST(BlockIds, Counter_CyclesOneTo255_NeverZero)
{
    uint32_t counter = 0;
    EXPECT_EQ(VlNextBlockId(counter), 1u);
    for (uint32_t i = 2; i <= 255; ++i)
        EXPECT_EQ(VlNextBlockId(counter), i);
    EXPECT_EQ(VlNextBlockId(counter), 1u);
    counter = 254;
    EXPECT_EQ(VlNextBlockId(counter), 255u);
    EXPECT_EQ(VlNextBlockId(counter), 1u);
}

// A family of three ids to reach what the network tables lack.
class CTinyAdapt : public CTestKaloAdapt {
public:
    // When set, InitParamInfo fails, which lets the test see what Initialize leaves behind.
    bool m_bFail = false;
    // The layout has three groups: 0x100 with one instance, 0x108 with four and 0x110 with two,
    // giving entries 0, 1..4 and 5..6.
    bool InitParamInfo() override
    {
        if (m_bFail)
            return false;
        static const std::wstring name = L"Tiny";
        static const std::wstring unit = L"";
        // The layout is built once by an immediately run lambda and kept in a function-local
        // static, so it outlives every unit that points to it.
        static const std::unique_ptr<CParamLayout> layout = [] {
            auto l = std::make_unique<CParamLayout>();
            PARAM_DEF gone{0x100, 0x200001, 0, PARAM_KIND_INT, 0, 10, 0, 10, 3, 1, &unit, &name, nullptr};
            PARAM_DEF num{0x108, 0x2, 0, PARAM_KIND_INT, 0, 10, 0, 10, 2, 1, &unit, &name, nullptr};
            PARAM_DEF txt{0x110, 0x1, 0, PARAM_KIND_TEXT, 0, 1, 0, 0, 0, 0, &unit, &name, nullptr};
            l->AddGroup(gone, 1, PARAM_SET_NONE, 0, false);
            l->AddGroup(num, 4, PARAM_SET_SETTINGS, 1, false);
            l->AddGroup(txt, 2, PARAM_SET_IDENTITY, 1, false);
            l->Finish();
            return l;
        }();
        // The unit only points to the layout; ownership stays with the static.
        SetLayout(layout.get());
        return true;
    }
    // Only id 0x110 gets a default text ("x"). For other ids the text is left untouched, and
    // PR_DONE is still returned.
    PARAM_RESULT DefaultString(uint32_t id, std::wstring* text) override
    {
        if (id == 0x110)
            *text = L"x";
        return PR_DONE;
    }
};

// Entry 0, built from the first group, answers PR_NOT_AVAILABLE and leaves the caller's -1
// untouched. Entry 1 reads its default 2.
TEST(EngineTiny, UnavailableEntry_ReadsAsNotAvailable)
{
    CTinyAdapt unit;
    ASSERT_TRUE(unit.Initialize());
    float value = -1;
    EXPECT_EQ(unit.GetParam(0, &value, nullptr), PR_NOT_AVAILABLE);
    EXPECT_FLOAT_EQ(value, -1.0f);
    EXPECT_EQ(unit.GetParam(1, &value, nullptr), PR_DONE);
    EXPECT_FLOAT_EQ(value, 2.0f);
}

TEST(EngineTiny, LayoutAndDefaults_FollowTheFamilysRecords)
{
    CTinyAdapt unit;
    ASSERT_TRUE(unit.Initialize());
    // 1 + 4 + 2 instances make 7 entries, and channel 1 of 0x110 is the last one, index 6.
    EXPECT_EQ(unit.GetNumberParams(), 7u);
    uint32_t index = 0;
    EXPECT_EQ(unit.GetParamIndex(0x110, 1, &index), PR_DONE);
    EXPECT_EQ(index, 6u);
    std::wstring text;
    EXPECT_EQ(unit.GetParam(6, nullptr, &text), PR_DONE);
    EXPECT_EQ(text, L"x");
    // cat starts at 9 so that a GetSetCat that wrote nothing would fail.
    PARAM_SET_CAT cat = 9;
    EXPECT_EQ(unit.GetSetCat(5, &cat), PR_DONE);
    EXPECT_EQ(cat, PARAM_SET_IDENTITY);
}

// A failed build leaves an empty table: the count is 0 and every lookup answers PR_BAD_INDEX.
TEST(EngineTiny, FailedFamilyBuild_LeavesNoTable)
{
    CTinyAdapt unit;
    unit.m_bFail = true;
    EXPECT_FALSE(unit.Initialize());
    EXPECT_EQ(unit.GetNumberParams(), 0u);
    uint32_t index = 0;
    EXPECT_EQ(unit.GetParamIndex(0x108, 0, &index), PR_BAD_INDEX);
}

// AddGroup refuses a second group with the same id and a group with zero instances. After Finish,
// Find returns the entry index, and for a pair that does not exist it returns Count.
TEST(ParamLayout, DuplicateIdOrNoInstances_Refused)
{
    static const std::wstring s;
    PARAM_DEF d{0x8, 0, 0, PARAM_KIND_INT, 0, 1, 0, 1, 0, 1, &s, &s, nullptr};
    CParamLayout layout;
    EXPECT_TRUE(layout.AddGroup(d, 3, 0, 0, false));
    EXPECT_FALSE(layout.AddGroup(d, 2, 0, 0, false));
    d.id = 0x10;
    EXPECT_FALSE(layout.AddGroup(d, 0, 0, 0, false));
    EXPECT_TRUE(layout.AddGroup(d, 2, 0, 0, false));
    ASSERT_TRUE(layout.Finish());
    // 3 instances of 0x8 plus 2 of 0x10; the refused groups add nothing.
    EXPECT_EQ(layout.Count(), 5u);
    EXPECT_EQ(layout.Find(0x10, 1), 4u);
    EXPECT_EQ(layout.Find(0x10, 2), 5u);
    // 0x9 is unknown, so Find answers Count (5), the same value as a channel past the instances
    // (0x10, 2).
    EXPECT_EQ(layout.Find(0x9, 0), 5u);
    ASSERT_EQ(layout.FirstIndices().size(), 2u);
    // FirstIndices pairs each group with its first index; the second group starts right after the
    // 3 entries of the first.
    EXPECT_EQ(layout.FirstIndices()[1].first, 3u);
}

}  // namespace
