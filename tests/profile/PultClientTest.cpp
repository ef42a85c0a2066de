// A Pult remote driving the monitor: take-over, key modes, keys and encoder by mode, the level
// ring and the callback handle across units.
#include <gtest/gtest.h>

#include "app/profile/remotes/CPultClient.h"
#include "tests/profile/PultFixture.h"

namespace {

class PultClient : public CPultProfile, public testing::Test {
protected:
    // Place 0 on a Pult, layer 0 active and current.
    CFakeVlParams& Attach(std::unique_ptr<CFakeVlParams> pen = MakePen())
    {
        m_pPen = &Keep(std::move(pen));
        EXPECT_EQ(Pult().AttachPlace(0, true, m_pPen), VL_OK);
        EXPECT_EQ(Pult().SetLayerActive(0, 0, true), VL_OK);
        return *m_pPen;
    }
    CPultClient& Client() { return *Pult().PultClient(0); }
    std::vector<float> Ring()
    {
        std::vector<float> v;
        for (uint32_t r = 0; r < CPultClient::RING_LAMPS; ++r)
            v.push_back(UnitValue(*m_pPen, kPidRingLedState, r));
        return v;
    }
    CFakeVlParams* m_pPen = nullptr;
};

TEST_F(PultClient, Attach_TakesTheUnitOverAndShowsTheLayer)
{
    CFakeVlParams& pen = Attach();
    EXPECT_EQ(UnitValue(pen, kPidMaster), 1.0f);
    EXPECT_TRUE(Client().IsMaster());  // from the unit's echo
    EXPECT_EQ(Client().CurrentLayer(), 0u);
    EXPECT_EQ(UnitValue(pen, kPidSwitchLedState, 10), 1.0f);  // a layer is active
    for (uint32_t l = 0; l < 4; ++l)
        EXPECT_EQ(UnitValue(pen, kPidRingLedState, 27 + l), l == 0 ? 1.0f : 0.0f) << l;

    // Detached it leaves master mode; the layers stay.
    EXPECT_EQ(Pult().AttachPlace(0, false, &pen), VL_OK);
    EXPECT_EQ(UnitValue(pen, kPidMaster), 0.0f);
    EXPECT_EQ(pen.m_Listeners.Count(), 0u);
    EXPECT_TRUE(Pult().IsLayerActive(0, 0));
}

TEST_F(PultClient, Attach_SendsOneKeyModeCommandPerChangedKey)
{
    struct CASE {
        std::vector<float> modes, values;
        std::vector<uint32_t> sent;  // keys whose command reaches the unit
    };
    const CASE aCases[] = {
        {{}, {}, {}},
        {{0, 0, 0, 2}, {}, {3}},            // only the mode changes: the value write is forced
        {{}, {0, 0, 0, 0, 0, 7}, {5}},      // the value changes
        {{0, 3}, {0, 4, 0, 0, 0, 0}, {1}},  // both: still one command
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(testing::PrintToString(c.sent));
        Pult().SetPlaceClient(0, false, m_pPen);
        m_pPen = &Keep(MakePen(c.modes, c.values));
        CFakeVlParams& unit = *m_pPen;
        Pult().AttachPlace(0, true, &unit);
        std::vector<uint32_t> sent;
        for (const auto& call : unit.m_vSetCalls) {
            PARAM_DEF def;
            unit.GetParamDef(call.index, &def);
            if (def.id == kPidSwitchMode) {
                EXPECT_TRUE(call.noSend);
            }
            if (def.id == kPidSwitchModeValue && (call.result == PR_DONE || call.forceNumeric))
                sent.push_back(def.channel);
        }
        EXPECT_EQ(sent, c.sent);
        for (uint32_t k = 0; k < 12; ++k) {
            EXPECT_EQ(UnitValue(unit, kPidSwitchMode, k), 0.0f);
            EXPECT_EQ(UnitValue(unit, kPidSwitchModeValue, k), 0.0f);
        }
    }
}

TEST_F(PultClient, LevelRing)
{
    Attach();
    struct CASE {
        float level;
        std::vector<std::pair<uint32_t, float>> lit;  // lamp, state; all others 0
    };
    const CASE aCases[] = {
        {-20.0f, {{10, 2}}}, {-21.0f, {{9, 3}, {10, 3}}}, {-20.5f, {{9, 1}, {10, 3}}},
        {-60.0f, {{0, 3}}},  {20.0f, {{26, 3}}},          {12.0f, {{26, 2}}},
        {-40.0f, {{0, 2}}},  {-39.0f, {{0, 3}, {1, 3}}},  {-30.5f, {{4, 1}, {5, 3}}},
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.level);
        Client().ShowLevel(false, c.level);
        std::vector<float> want(CPultClient::RING_LAMPS, 0.0f);
        for (const auto& [lamp, state] : c.lit)
            want[lamp] = state;
        EXPECT_EQ(Ring(), want);
    }
    Client().ShowLevel(true, -20.0f);
    EXPECT_EQ(Ring(), std::vector<float>(CPultClient::RING_LAMPS, 0.0f));
}

TEST_F(PultClient, RingFollowsTheBoundLevel)
{
    Attach();
    const int32_t level = Mon(kPidMonSpeakerLevel, 0);
    ASSERT_EQ(Pult().SetSwitch(0, 0, 12, Bound(level)), VL_OK);
    SetIndex(static_cast<uint32_t>(level), -21.0f);
    std::vector<float> want(CPultClient::RING_LAMPS, 0.0f);
    want[9] = want[10] = 3.0f;
    EXPECT_EQ(Ring(), want);
}

TEST_F(PultClient, Encoder_HalfDecibelStepsWithWrap)
{
    struct CASE {
        float from, to, start, expected;
    };
    const CASE aCases[] = {
        {65535, 1, -10.0f, -9.0f},  {10, 8, -10.0f, -11.0f},
        {0, 65535, -10.0f, -10.5f}, {5, 105, 0.0f, 12.0f},  // clamped to the maximum
        {3, 3, -7.3f, -7.5f},  // no step: the level lands on the half-decibel grid
    };
    for (const CASE& c : aCases) {
        SCOPED_TRACE(c.expected);
        Pult().SetPlaceClient(0, false, m_pPen);
        CFakeVlParams& pen = Attach(MakePen({}, {}, c.from));
        const int32_t level = Mon(kPidMonSpeakerLevel, 0);
        Pult().SetSwitch(0, 0, 12, Bound(level));
        SetIndex(static_cast<uint32_t>(level), c.start);
        pen.UnitReports(pen.IndexOf(kPidRotaryCount), c.to);
        EXPECT_FLOAT_EQ(Read(static_cast<uint32_t>(level)), c.expected);
    }
}

TEST_F(PultClient, Keys_ByMode)
{
    CFakeVlParams& pen = Attach();
    const int32_t dim = Mon(kPidMonDimSpeakers, 0);
    const int32_t tb = Mon(kPidMonTBackActive, 0);
    Pult().SetSwitch(0, 0, 7, Bound(dim, PULT_MODE_LATCH));
    Pult().SetSwitch(0, 0, 8, Bound(tb));  // "Raw" by its parameter
    Pult().SetSwitch(0, 0, 9, Bound(Mon(kPidMonMuteSpeakers, 0), PULT_MODE_ONE_SHOT));

    // "Latch", hold time 0.5 s: a long press switches off at the release, a short one stays.
    struct LATCH {
        double held;
        float afterRelease;
    };
    for (const LATCH& c : {LATCH{0.6, 0.0f}, LATCH{0.3, 1.0f}}) {
        SCOPED_TRACE(c.held);
        SetIndex(static_cast<uint32_t>(dim), 0.0f);
        Press(pen, 7, true);
        EXPECT_EQ(Read(static_cast<uint32_t>(dim)), 1.0f);
        m_Loop.Advance(c.held);
        Press(pen, 7, false);
        EXPECT_EQ(Read(static_cast<uint32_t>(dim)), c.afterRelease);
    }
    Press(pen, 7, true);  // the next press of a latched key switches off
    EXPECT_EQ(Read(static_cast<uint32_t>(dim)), 0.0f);
    Press(pen, 7, false);

    Press(pen, 8, true);
    EXPECT_EQ(Read(static_cast<uint32_t>(tb)), 1.0f);
    Press(pen, 8, false);
    EXPECT_EQ(Read(static_cast<uint32_t>(tb)), 0.0f);

    const uint32_t mute = Index(kPidMonMuteSpeakers, 0);
    Press(pen, 9, true);
    Press(pen, 9, false);
    EXPECT_EQ(Read(mute), 1.0f);
    Press(pen, 9, true);
    EXPECT_EQ(Read(mute), 0.0f);
}

TEST_F(PultClient, Keys_ReportsThatDoNotAct)
{
    CFakeVlParams& pen = Attach();
    Pult().SetSwitch(0, 0, 12, Bound(Mon(kPidMonSpeakerLevel, 0)));
    Pult().SetSwitch(0, 1, 3, Bound(Mon(kPidMonDimSpeakers, 0)));
    CParRecorder rec;
    const uint32_t h = Mon().SetVlParCallback(&rec);
    Press(pen, 12, true);  // no such key
    Press(pen, 3, true);   // bound only in an inactive layer
    EXPECT_TRUE(rec.m_vEvents.empty());
    Mon().ReleaseVlParCallback(h);

    // Without an active layer nothing is current and the layer lamps are dark.
    Pult().SetLayerActive(0, 0, false);
    EXPECT_EQ(Client().CurrentLayer(), CPultClient::NO_LAYER);
    EXPECT_EQ(UnitValue(pen, kPidSwitchLedState, 10), 0.0f);
    for (uint32_t l = 0; l < 4; ++l)
        EXPECT_EQ(UnitValue(pen, kPidRingLedState, 27 + l), 0.0f);
}

TEST_F(PultClient, LayerKey_StepsThroughActiveLayers)
{
    CFakeVlParams& pen = Attach();
    Pult().SetLayerActive(0, 2, true);
    for (uint32_t want : {2u, 0u, 2u}) {
        Press(pen, 10, true);
        Press(pen, 10, false);
        EXPECT_EQ(Client().CurrentLayer(), want);
        EXPECT_EQ(UnitValue(pen, kPidRingLedState, 27 + want), 1.0f);
    }
}

TEST_F(PultClient, SwitchLampsFollowTheMonitor)
{
    CFakeVlParams& pen = Attach();
    const uint32_t dim = Index(kPidMonDimSpeakers, 0);
    Pult().SetSwitch(0, 0, 7, Bound(static_cast<int32_t>(dim)));
    EXPECT_EQ(UnitValue(pen, kPidSwitchLedState, 7), 0.0f);
    SetIndex(dim, 1.0f);
    EXPECT_EQ(UnitValue(pen, kPidSwitchLedState, 7), 1.0f);
}

// The handle is released at the unit that gave it, whichever unit the client moved on to.
TEST_F(PultClient, Handle_ReleasedAtTheUnitThatHoldsIt)
{
    auto a = MakePen();
    auto b = MakePen();
    {
        CPultClient client(&Mon());
        ASSERT_EQ(client.Attach(a.get(), true), VL_OK);
        EXPECT_EQ(a->m_Listeners.Count(), 1u);
        ASSERT_EQ(client.Attach(b.get(), true), VL_OK);
        EXPECT_EQ(a->m_Listeners.Count(), 0u);
        EXPECT_EQ(b->m_Listeners.Count(), 1u);
        EXPECT_EQ(client.Attach(nullptr, true), VL_E_INVALIDARG);  // changes nothing
        EXPECT_EQ(client.Unit(), b.get());
        EXPECT_EQ(b->m_Listeners.Count(), 1u);
    }
    EXPECT_EQ(a->m_Listeners.Count(), 0u);
    EXPECT_EQ(b->m_Listeners.Count(), 0u);
    // Reports after the client is gone reach nobody.
    a->UnitReports(a->IndexOf(kPidMaster), 1.0f);
    b->UnitReports(b->IndexOf(kPidMaster), 1.0f);
}

}  // namespace
