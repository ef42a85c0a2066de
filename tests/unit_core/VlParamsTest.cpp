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
#include "tests/support/RegistryContract.h"
#include "tests/unit_core/FakeUnitParams.h"
#include "unit/object/VlParams.h"

namespace {

// Before each test, two rows go into the adapter (gain at index 0 holding 1.0, name at index 1)
// and the adapter is attached to the facade; sixteen recording listeners fill every place.
class Facade : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_nGain = m_Adapter.Add(kPidMicGain, 1.0f);
        m_nName = m_Adapter.Add(kPidUnitName);
        m_Params.SetAdapter(&m_Adapter, nullptr);
    }
    // Registers n listeners; listener i holds handle i + 1.
    void RegisterListeners(size_t n)
    {
        // Handles are the consecutive places 1, 2, 3 and so on; the ASSERT ends only this helper
        // on failure.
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
    // The default handle 0 names no writer place, so every listener is told.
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
    // No place is numbered 0, so AllPlacesBut(0) is all sixteen places.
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
    // A handle equal to a registered place skips only that listener; 0 and 17 match no place and
    // skip nobody.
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
        // A fresh value each case, so every set differs from what is stored.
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
    // One listener at two places: the set skips only the place it named, so the listener still
    // hears once through the other.
    const uint32_t first = m_Params.SetVlParCallback(&writer);
    const uint32_t second = m_Params.SetVlParCallback(&writer);
    ASSERT_NE(first, second);
    EXPECT_EQ(Set(m_nGain, 7.0f, first), PR_DONE);
    EXPECT_EQ(writer.m_vCalls.size(), 1u);
}

TEST_F(Facade, SetParam_ListenersHearInPlaceOrder)
{
    std::vector<uint32_t> order;
    TAGGED_SET<CTaggedParListener> tagged;
    float fGain = 2.0f;
    // The contract is driven by three functions: register tagged listener k, release by handle,
    // and trigger one change returning who heard it, in order.
    ExpectRegistryContract(
        {"facade", [&](int k) { return m_Params.SetVlParCallback(tagged(k)); },
         [&](int64_t h) { return m_Params.ReleaseVlParCallback(static_cast<uint32_t>(h)); },
         [&] {
             tagged.log.clear();
             // Gain alternates between 2 and 3 so each trigger writes a value different from the
             // stored one.
             fGain = fGain == 2.0f ? 3.0f : 2.0f;
             Set(m_nGain, fGain);
             return tagged.log;
         }});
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
    // The releaser at place 1 frees place 2 while it is being notified, so the listener at place 2
    // is skipped in that same round.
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
    // Reports coming from the adapter have no writer, so all sixteen places hear them, text and
    // reason included.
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
    // With no flash callback the facade answers VL_E_NOTREADY.
    EXPECT_EQ(m_Params.FlashResponse(0, 1), VL_E_NOTREADY);
    EXPECT_EQ(m_Params.SetFlProgCallback(nullptr), 0u);
    EXPECT_EQ(m_Params.SetFlProgCallback(&first), 1u);
    // The slot holds one callback: a second registration gets 0 while the first is held.
    EXPECT_EQ(m_Params.SetFlProgCallback(&second), 0u) << "the first one is kept";
    EXPECT_FALSE(m_Params.ReleaseFlProgCallback(&second)) << "only the holder frees the place";
    EXPECT_EQ(m_Params.FlashResponse(0, 1), 0x1234u);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_TRUE(m_Params.ReleaseFlProgCallback(&first));
    // Releasing the holder again still answers true; after that the slot is empty and a new
    // registration gets 1.
    EXPECT_TRUE(m_Params.ReleaseFlProgCallback(&first));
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
    // Without an adapter, existing indices read block 0, while -1 still hands out a new id
    // starting at 1.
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
    // With no transport every unit operation answers VL_E_FAIL, FlashProgram included.
    for (const auto& [name, op] : ops)
        EXPECT_EQ(op(), VL_E_FAIL) << name;
}

}  // namespace
