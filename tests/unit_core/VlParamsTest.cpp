// The parameter facade: who hears a change (echo rule, place order), which sets are refused
// before the adapter, result codes and read-back values, block ids, the listener registry and
// the answers of a facade without an adapter or transport.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/unit_core/FakeUnitParams.h"
#include "unit/object/VlParams.h"

namespace {

class Facade : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_nGain = m_Adapter.Add(kPidMicGain, PARAM_KIND_REAL, 0, 1.0f);
        m_nName = m_Adapter.Add(kPidUnitName, PARAM_KIND_TEXT);
        m_Params.SetAdapter(&m_Adapter, nullptr);
    }
    // Registers n listeners; listener i holds handle i + 1.
    void RegisterListeners(size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(m_Params.SetVlParCallback(&m_aListeners[i]), i + 1);
    }
    // Places (1..16) whose listener heard something.
    std::set<uint32_t> PlacesNotified() const
    {
        std::set<uint32_t> places;
        for (size_t i = 0; i < m_aListeners.size(); ++i)
            if (!m_aListeners[i].m_vCalls.empty())
                places.insert(static_cast<uint32_t>(i + 1));
        return places;
    }
    PARAM_RESULT Set(uint32_t index, float value, uint32_t handle = 0, bool notify = false,
                     std::wstring* text = nullptr)
    {
        return m_Params.SetParam(index, value, text, handle, false, notify, 0, false, false);
    }

    CFakeUnitParams m_Adapter;
    CVlParams m_Params{nullptr};
    std::array<CRecordingListener, 16> m_aListeners;
    uint32_t m_nGain = 0;
    uint32_t m_nName = 0;
};

std::set<uint32_t> AllPlacesBut(uint32_t skipped)
{
    std::set<uint32_t> places;
    for (uint32_t p = 1; p <= 16; ++p)
        if (p != skipped)
            places.insert(p);
    return places;
}

TEST_F(Facade, SetParam_EchoSkipsOnlyTheCallersPlace)
{
    struct CASE {
        const char* name;
        uint32_t handle;
        std::set<uint32_t> heard;
    };
    const CASE cases[] = {
        {"handle 0 notifies every place", 0, AllPlacesBut(0)},
        {"handle 1 skips the first place", 1, AllPlacesBut(1)},
        {"handle 3 skips place 3 only", 3, AllPlacesBut(3)},
        {"handle 16 skips the last place", 16, AllPlacesBut(16)},
        {"handle 17 names no place and skips none", 17, AllPlacesBut(0)},
    };
    RegisterListeners(16);
    float value = 2.0f;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        for (CRecordingListener& l : m_aListeners)
            l.m_vCalls.clear();
        value += 1.0f;
        EXPECT_EQ(Set(m_nGain, value, c.handle), PR_DONE);
        EXPECT_EQ(PlacesNotified(), c.heard);
        for (uint32_t place : c.heard) {
            const auto& calls = m_aListeners[place - 1].m_vCalls;
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].reason, PCR_VALUE);
            EXPECT_EQ(calls[0].index, m_nGain);
            EXPECT_FLOAT_EQ(calls[0].value, value);
        }
    }
}

TEST_F(Facade, SetParam_WriterRegisteredTwiceStillHearsThroughItsOtherPlace)
{
    CRecordingListener writer;
    const uint32_t first = m_Params.SetVlParCallback(&writer);
    const uint32_t second = m_Params.SetVlParCallback(&writer);
    ASSERT_NE(first, second);
    EXPECT_EQ(Set(m_nGain, 7.0f, first), PR_DONE);
    EXPECT_EQ(writer.m_vCalls.size(), 1u);
}

TEST_F(Facade, SetParam_ListenersHearInPlaceOrder)
{
    std::vector<uint32_t> order;
    struct CTagged : IVlParCallback {
        uint32_t tag = 0;
        std::vector<uint32_t>* pOrder = nullptr;
        tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override
        {
            pOrder->push_back(tag);
            return VL_E_FAIL;  // a failing listener does not stop the fan-out
        }
    };
    std::array<CTagged, 4> tagged;
    for (uint32_t i = 0; i < tagged.size(); ++i) {
        tagged[i].tag = i + 1;
        tagged[i].pOrder = &order;
        m_Params.SetVlParCallback(&tagged[i]);
    }
    // A freed place is reused first: the new listener sits at place 2.
    m_Params.ReleaseVlParCallback(2);
    CTagged late;
    late.tag = 9;
    late.pOrder = &order;
    EXPECT_EQ(m_Params.SetVlParCallback(&late), 2u);
    Set(m_nGain, 5.0f);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 9, 3, 4}));
}

TEST_F(Facade, SetParam_NotifyFlagChangesTheReason)
{
    RegisterListeners(1);
    Set(m_nGain, 4.0f, 0, true);
    Set(m_nGain, 5.0f, 0, false);
    const auto& calls = m_aListeners[0].m_vCalls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].reason, PCR_SET_NOTIFY);
    EXPECT_EQ(calls[1].reason, PCR_VALUE);
}

TEST_F(Facade, SetParam_ResultCodesAndWhoHearsThem)
{
    struct CASE {
        const char* name;
        PARAM_RESULT adapterResult;
        bool notified;
    };
    const CASE cases[] = {
        {"done", PR_DONE, true},
        {"unchanged", PR_UNCHANGED, false},
        {"no effect value", PR_NO_EFFECT_VALUE, true},
        {"no effect parameter", PR_NO_EFFECT_PARAM, true},
        {"outside usable range", PR_OUTSIDE_USABLE, true},
        {"bad enumeration", PR_BAD_ENUM, false},
        {"out of range", PR_OUT_OF_RANGE, false},
        {"not settable", PR_NOT_SETTABLE, false},
        {"not available", PR_NOT_AVAILABLE, false},
        {"not present", PR_NOT_PRESENT, false},
        {"bad index", PR_BAD_INDEX, false},
        {"not found", PR_NOT_FOUND, false},
    };
    RegisterListeners(2);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        for (CRecordingListener& l : m_aListeners)
            l.m_vCalls.clear();
        m_Adapter.m_nSetResult = c.adapterResult;
        EXPECT_EQ(Set(m_nGain, 3.0f, 1), c.adapterResult);
        EXPECT_TRUE(m_aListeners[0].m_vCalls.empty()) << "the writer heard its own change";
        EXPECT_EQ(m_aListeners[1].m_vCalls.size(), c.notified ? 1u : 0u);
    }
}

TEST_F(Facade, SetParam_AdjustedResultReportsTheStoredValue)
{
    struct CASE {
        PARAM_RESULT adapterResult;
        float reported;
    };
    // The adapter stores 0.5 more than asked; a plain 0 reports the value as passed.
    const CASE cases[] = {
        {PR_DONE, 10.0f},
        {PR_NO_EFFECT_VALUE, 10.5f},
        {PR_NO_EFFECT_PARAM, 10.5f},
        {PR_OUTSIDE_USABLE, 10.5f},
    };
    RegisterListeners(1);
    m_Adapter.m_fAdjust = 0.5f;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.adapterResult);
        m_aListeners[0].m_vCalls.clear();
        m_Adapter.m_nSetResult = c.adapterResult;
        Set(m_nGain, 10.0f);
        ASSERT_EQ(m_aListeners[0].m_vCalls.size(), 1u);
        EXPECT_FLOAT_EQ(m_aListeners[0].m_vCalls[0].value, c.reported);
    }
}

TEST_F(Facade, SetParam_PassesItsArgumentsAndAsksForDependentRules)
{
    m_Params.SetParam(m_nGain, 6.0f, nullptr, 0, true, false, 42, true, true);
    m_Params.SetParam(m_nGain, 7.0f, nullptr, 0, false, true, 0, false, false);
    ASSERT_EQ(m_Adapter.m_vSets.size(), 2u);
    const auto& a = m_Adapter.m_vSets[0];
    EXPECT_TRUE(a.force && a.dependent && a.noSend && a.forceNumeric);
    EXPECT_EQ(a.blockId, 42u);
    EXPECT_FLOAT_EQ(a.value, 6.0f);
    const auto& b = m_Adapter.m_vSets[1];
    EXPECT_FALSE(b.force || b.noSend || b.forceNumeric);
    EXPECT_TRUE(b.dependent);
}

TEST_F(Facade, FlagBits_RefuseBeforeTheAdapterOrAnswerForIt)
{
    enum OP {
        SET,
        GET
    };
    struct CASE {
        const char* name;
        uint32_t flags;
        OP op;
        PARAM_RESULT result;
        bool reachesAdapter;
    };
    const CASE cases[] = {
        {"bit 22 refuses a set with 7", PARAM_FLAG_NOFACADE_SET, SET, PR_NOT_SETTABLE, false},
        {"bit 22 still reads", PARAM_FLAG_NOFACADE_SET, GET, PR_DONE, false},
        {"bit 23 refuses a set with 9", PARAM_FLAG_HIDDEN, SET, PR_HIDDEN, false},
        {"bit 23 refuses a read with 9", PARAM_FLAG_HIDDEN, GET, PR_HIDDEN, false},
        {"bits 22 and 23 refuse a set with 7", PARAM_FLAG_NOFACADE_SET | PARAM_FLAG_HIDDEN, SET,
         PR_NOT_SETTABLE, false},
        {"bit 21 answers a read with 8", PARAM_FLAG_UNAVAILABLE, GET, PR_NOT_AVAILABLE, false},
        {"bit 20 is the adapter's to refuse", PARAM_FLAG_READONLY, SET, PR_DONE, true},
        {"no flag sets", 0, SET, PR_DONE, true},
    };
    RegisterListeners(1);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeUnitParams adapter;
        const uint32_t index = adapter.Add(kPidMicGain, PARAM_KIND_REAL, c.flags, 1.0f);
        m_Params.SetAdapter(&adapter, nullptr);
        m_aListeners[0].m_vCalls.clear();
        if (c.op == SET) {
            EXPECT_EQ(Set(index, 2.0f), c.result);
            EXPECT_EQ(adapter.m_vSets.size(), c.reachesAdapter ? 1u : 0u);
            EXPECT_EQ(m_aListeners[0].m_vCalls.size(), c.result == PR_DONE ? 1u : 0u);
        } else {
            float value = -1.0f;
            EXPECT_EQ(m_Params.GetParam(index, &value, nullptr), c.result);
            EXPECT_FLOAT_EQ(value, c.result == PR_DONE ? 1.0f : -1.0f);
        }
    }
    m_Params.SetAdapter(&m_Adapter, nullptr);
}

TEST_F(Facade, SetParam_BadIndexIsAnsweredFromTheDefinitionRead)
{
    RegisterListeners(1);
    EXPECT_EQ(Set(99, 1.0f), PR_BAD_INDEX);
    EXPECT_TRUE(m_Adapter.m_vSets.empty());
    EXPECT_TRUE(m_aListeners[0].m_vCalls.empty());
}

TEST_F(Facade, Text_ListenersGetTheTextOnlyForTextParameters)
{
    RegisterListeners(1);
    std::wstring name = L"Studio A";
    EXPECT_EQ(Set(m_nName, 0.0f, 0, false, &name), PR_DONE);
    std::wstring stray = L"ignored";
    EXPECT_EQ(Set(m_nGain, 9.0f, 0, false, &stray), PR_DONE);
    const auto& calls = m_aListeners[0].m_vCalls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].hasText);
    EXPECT_EQ(calls[0].text, L"Studio A");
    EXPECT_FALSE(calls[1].hasText);
}

TEST_F(Facade, GetParam_NeedsThePointerOfItsKind)
{
    struct CASE {
        const char* name;
        bool text;
        bool giveValue;
        bool giveText;
        PARAM_RESULT result;
    };
    const CASE cases[] = {
        {"number with a value pointer", false, true, false, PR_DONE},
        {"number with only a text pointer", false, false, true, PR_BAD_INDEX},
        {"text with a text pointer", true, false, true, PR_DONE},
        {"text with only a value pointer", true, true, false, PR_BAD_INDEX},
    };
    m_Adapter.m_vEntries[m_nName].text = L"Studio A";
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 0.0f;
        std::wstring text;
        EXPECT_EQ(m_Params.GetParam(c.text ? m_nName : m_nGain, c.giveValue ? &value : nullptr,
                                    c.giveText ? &text : nullptr),
                  c.result);
    }
    std::wstring text;
    ASSERT_EQ(m_Params.GetParam(m_nName, nullptr, &text), PR_DONE);
    EXPECT_EQ(text, L"Studio A");
    EXPECT_EQ(m_Params.GetParam(77, nullptr, &text), PR_BAD_INDEX);
}

TEST_F(Facade, LookupsForwardAndRefuseNullPointers)
{
    uint32_t index = 0;
    EXPECT_EQ(m_Params.GetNumberParams(), 2u);
    EXPECT_EQ(m_Params.GetParamIndex(kPidUnitName, 0, &index), PR_DONE);
    EXPECT_EQ(index, m_nName);
    EXPECT_EQ(m_Params.GetParamIndex(0x123, 0, &index), PR_NOT_FOUND);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(m_Params.GetParamIndex(kPidUnitName, 0, nullptr), PR_BAD_INDEX);
    EXPECT_EQ(m_Params.GetParamDef(m_nGain, nullptr), PR_BAD_INDEX);
    PARAM_SET_CAT cat = PARAM_SET_NONE;
    EXPECT_EQ(m_Params.GetSetCat(m_nGain, &cat), PR_DONE);
    EXPECT_EQ(cat, PARAM_SET_SETTINGS);
    EXPECT_EQ(m_Params.GetSetCat(m_nGain, nullptr), PR_BAD_INDEX);
}

TEST_F(Facade, GetParamLabel_KeepsTheLowByteOfEachCharacter)
{
    static const std::wstring name = {L'G', L'a', L'i', L'n', L' ', wchar_t(0x0141), wchar_t(0x20AC)};
    const uint32_t index = m_Adapter.Add(0x42, PARAM_KIND_REAL, 0, 0.0f, &name);
    EXPECT_EQ(m_Params.GetParamLabel(index), std::string("Gain \x41\xAC"));
    EXPECT_EQ(m_Params.GetParamLabel(m_nGain), std::string()) << "an entry without a name";
    EXPECT_EQ(m_Params.GetParamLabel(999), std::string());
}

TEST_F(Facade, GetBlockID_CyclesOneTo255AndNeverHandsOutNoBlock)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < 600; ++i)
        ids.push_back(m_Params.GetBlockID(-1));
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], i % 255 + 1) << "call " << i;
    EXPECT_EQ(m_Params.GetBlockID(-7), 600u % 255u + 1u) << "any negative argument";
}

TEST_F(Facade, GetBlockID_OfAnEntryReadsItsBlock)
{
    m_Adapter.m_vEntries[m_nGain].block = 12;
    EXPECT_EQ(m_Params.GetBlockID(static_cast<int32_t>(m_nGain)), 12u);
    EXPECT_EQ(m_Params.GetBlockID(static_cast<int32_t>(m_nName)), 0u);
}

TEST_F(Facade, BlockParam_ReportsAChangedIdToEveryListener)
{
    RegisterListeners(3);
    m_Adapter.m_vEntries[m_nGain].value = 4.5f;
    EXPECT_EQ(m_Params.BlockParam(m_nGain, 5), PR_DONE);
    for (size_t i = 0; i < 3; ++i) {
        const CRecordingListener& l = m_aListeners[i];
        ASSERT_EQ(l.m_vCalls.size(), 1u);
        EXPECT_EQ(l.m_vCalls[0].reason, PCR_BLOCK);
        EXPECT_EQ(l.m_vCalls[0].index, m_nGain);
        EXPECT_FLOAT_EQ(l.m_vCalls[0].value, 4.5f);
        EXPECT_FALSE(l.m_vCalls[0].hasText);
    }
    EXPECT_EQ(m_Adapter.m_vEntries[m_nGain].block, 5u);
}

TEST_F(Facade, BlockParam_UnchangedIdNotifiesNobodyButSucceeds)
{
    RegisterListeners(2);
    m_Adapter.m_vEntries[m_nGain].block = 5;
    EXPECT_EQ(m_Params.BlockParam(m_nGain, 5), PR_DONE);
    EXPECT_EQ(m_Params.BlockParam(999, 5), PR_DONE);
    EXPECT_TRUE(PlacesNotified().empty());
}

TEST_F(Facade, BlockParam_OnTextReportsValueZero)
{
    RegisterListeners(1);
    EXPECT_EQ(m_Params.BlockParam(m_nName, 3), PR_DONE);
    ASSERT_EQ(m_aListeners[0].m_vCalls.size(), 1u);
    EXPECT_FLOAT_EQ(m_aListeners[0].m_vCalls[0].value, 0.0f);
}

TEST_F(Facade, Registry_SixteenPlacesHandlesAndReleases)
{
    CRecordingListener extra;
    RegisterListeners(16);
    EXPECT_EQ(m_Params.SetVlParCallback(&extra), 0u) << "a 17th registration";
    EXPECT_EQ(m_Params.SetVlParCallback(nullptr), 0u);

    struct CASE {
        uint32_t handle;
        bool result;
    };
    const CASE releases[] = {{0, false}, {17, false}, {0xFFFFFFFF, false}, {5, true}, {5, true}, {16, true}};
    for (const CASE& c : releases)
        EXPECT_EQ(m_Params.ReleaseVlParCallback(c.handle), c.result) << "handle " << c.handle;

    Set(m_nGain, 8.0f);
    EXPECT_EQ(PlacesNotified().count(5), 0u);
    EXPECT_EQ(PlacesNotified().count(16), 0u);
    EXPECT_EQ(PlacesNotified().size(), 14u);
    EXPECT_EQ(m_Params.SetVlParCallback(&extra), 5u) << "the first free place is taken";
}

TEST_F(Facade, Registry_ListenerReleasedDuringANotificationIsNotCalled)
{
    struct CReleaser : IVlParCallback {
        IVlParams* pParams = nullptr;
        uint32_t victim = 0;
        int calls = 0;
        tVlResult UnitParamChanged(uint32_t, uint32_t, float, std::wstring*) override
        {
            ++calls;
            pParams->ReleaseVlParCallback(victim);
            return VL_OK;
        }
    } releaser;
    releaser.pParams = &m_Params;
    ASSERT_EQ(m_Params.SetVlParCallback(&releaser), 1u);
    ASSERT_EQ(m_Params.SetVlParCallback(&m_aListeners[1]), 2u);
    releaser.victim = 2;
    m_Params.UnitParamChanged(PCR_VALUE, m_nGain, 1.0f, nullptr);
    EXPECT_EQ(releaser.calls, 1);
    EXPECT_TRUE(m_aListeners[1].m_vCalls.empty());
}

TEST_F(Facade, AdapterReports_ReachEveryListenerWithoutSkipping)
{
    RegisterListeners(16);
    std::wstring text = L"abc";
    EXPECT_EQ(m_Params.UnitParamChanged(PCR_CAPS, m_nName, 0.0f, &text), VL_OK);
    EXPECT_EQ(PlacesNotified(), AllPlacesBut(0));
    EXPECT_EQ(m_aListeners[15].m_vCalls[0].reason, PCR_CAPS);
    EXPECT_EQ(m_aListeners[15].m_vCalls[0].text, L"abc");
}

TEST_F(Facade, FlashCallback_OneAtATime)
{
    struct CFlash : IFlProgCallback {
        std::vector<std::pair<uint32_t, uint32_t>> calls;
        tVlResult FlashResponse(uint32_t response, uint32_t action) override
        {
            calls.emplace_back(response, action);
            return 0x1234;
        }
    } first, second;
    EXPECT_EQ(m_Params.FlashResponse(0, 1), VL_E_NOTREADY);
    EXPECT_EQ(m_Params.SetFlProgCallback(nullptr), 0u);
    EXPECT_EQ(m_Params.SetFlProgCallback(&first), 1u);
    EXPECT_EQ(m_Params.SetFlProgCallback(&second), 0u) << "the first one is kept";
    EXPECT_EQ(m_Params.FlashResponse(0, 1), 0x1234u);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_TRUE(m_Params.ReleaseFlProgCallback());
    EXPECT_TRUE(m_Params.ReleaseFlProgCallback());
    EXPECT_EQ(m_Params.FlashResponse(0, 2), VL_E_NOTREADY);
    EXPECT_EQ(m_Params.SetFlProgCallback(&second), 1u);
}

TEST(FacadeWithoutAdapter, EveryParameterCallAnswersNoAdapter)
{
    CVlParams params(nullptr);
    uint32_t index = 7;
    PARAM_DEF def;
    PARAM_SET_CAT cat = 0;
    float value = 0.0f;
    std::wstring text;
    EXPECT_EQ(params.GetNumberParams(), 0u);
    EXPECT_EQ(params.GetParamIndex(kPidMicGain, 0, &index), PR_BAD_INDEX);
    EXPECT_EQ(params.GetParamDef(0, &def), PR_BAD_INDEX);
    EXPECT_EQ(params.GetParamLabel(0), std::string());
    EXPECT_EQ(params.GetSetCat(0, &cat), PR_BAD_INDEX);
    EXPECT_EQ(params.GetParam(0, &value, &text), PR_BAD_INDEX);
    EXPECT_EQ(params.SetParam(0, 1.0f, nullptr, 0, false, false, 0, false, false), PR_BAD_INDEX);
    EXPECT_EQ(params.CheckCaps(0, 1.0f, 0), PR_BAD_INDEX);
    EXPECT_EQ(params.BlockParam(0, 3), PR_BAD_INDEX);
    EXPECT_EQ(params.GetBlockID(5), 0u);
    EXPECT_EQ(params.GetBlockID(-1), 1u) << "new ids come from the facade";
    EXPECT_EQ(params.GetPpmCntl(), nullptr);
    uint32_t count = 0;
    PROP_STRUCT* props = nullptr;
    EXPECT_FALSE(params.GetGuiProperties(&count, &props));
    EXPECT_FALSE(params.GetConfigInfo(nullptr, &count));
    EXPECT_FALSE(params.SetConfigInfo(nullptr, 0));
    uint8_t* data = nullptr;
    EXPECT_EQ(params.GetPreset(&count, &data), VL_E_NOTREADY);
    EXPECT_EQ(params.SetPreset(0, nullptr), VL_E_NOTREADY);
}

TEST(FacadeWithoutAdapter, UnitOperationsWithoutTransportFail)
{
    CVlParams params(nullptr);
    const std::pair<const char*, std::function<tVlResult()>> ops[] = {
        {"RestoreDefaults", [&] { return params.RestoreDefaults(); }},
        {"Synchronize", [&] { return params.Synchronize(true); }},
        {"Restart", [&] { return params.Restart(true); }},
        {"Reload", [&] { return params.Reload(false); }},
        {"Identify", [&] { return params.Identify(1); }},
        {"SetNetwork",
         [&] { return params.SetNetwork(0, false, L"10.0.0.5", L"255.0.0.0", L"10.0.0.1", L""); }},
        {"FlashProgram", [&] { return params.FlashProgram(0, nullptr); }},
    };
    for (const auto& [name, op] : ops)
        EXPECT_EQ(op(), VL_E_FAIL) << name;
}

}  // namespace
