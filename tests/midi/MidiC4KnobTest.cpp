// The knob cells of "Mackie C4": value texts and LED rings from the unit's parameters, relative
// turns, short and long pushes on the MIDI timer (manual clock). One converter of 8 AD channels
// in layout 0: knobs 0-7 "Input", 8-15 "Gain", 16-23 "Delay", 24-31 "Phase" of channels 1-8. A
// network converter has no delay; the older family's has.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/midi/C4Fixture.h"

namespace {

constexpr uint8_t KNOB_INPUT = 0;
constexpr uint8_t KNOB_GAIN = 8;
constexpr uint8_t KNOB_DELAY = 16;
constexpr uint8_t KNOB_PHASE = 24;

uint8_t PushNote(uint8_t nKnob)
{
    return static_cast<uint8_t>(32 + nKnob);
}

class MidiC4Knobs : public C4Fixture {
protected:
    void Start(CONVERTER_SHAPE shape = {})
    {
        shape.ad = FirstChans(8);
        m_pUnit = AddUnit(L"A", shape);
        if (m_fnBeforeActivation)
            m_fnBeforeActivation();
        Activate();
        Connect();
    }
    uint32_t Index(uint32_t id) const { return m_pUnit->IndexOf(id, 0); }
    // The unit reports a value of channel 0, as a change made elsewhere.
    void Report(uint32_t id, float value)
    {
        m_pUnit->UnitReports(Index(id), value);
        Show();
    }
    void Turn(uint8_t nKnob, uint8_t nCode) { Play({0xB0, nKnob, nCode}); }
    // Values set on parameter id of channel 0, in order; the record is cleared.
    std::vector<float> TakeSets(uint32_t id)
    {
        std::vector<float> v;
        for (const CFakeVlParams::SET_PARAM_CALL& call : m_pUnit->m_vSetCalls)
            if (call.index == Index(id))
                v.push_back(call.value);
        m_pUnit->m_vSetCalls.clear();
        return v;
    }

    CFakeVlParams* m_pUnit = nullptr;
    std::function<void()> m_fnBeforeActivation;
};

MATCHER_P(FloatsNear, expected, "")
{
    if (arg.size() != expected.size())
        return false;
    for (size_t i = 0; i < arg.size(); ++i)
        if (std::fabs(arg[i] - expected[i]) > 1e-4f)
            return false;
    return true;
}

TEST_F(MidiC4Knobs, RealValue_ShowsFiveCharactersAndItsRing)
{
    Start();
    Report(kPidMicGain, 12.3f);
    EXPECT_EQ(m_Surface.Cell(KNOB_GAIN, false), "  12.3 ");
    EXPECT_EQ(m_Surface.Ring(KNOB_GAIN), 4u);  // floor(303 * 11 / 890 + 1)
    Report(kPidMicGain, 71.0f);
    EXPECT_EQ(m_Surface.Ring(KNOB_GAIN), 11u);
    Report(kPidMicGain, -18.0f);
    EXPECT_EQ(m_Surface.Cell(KNOB_GAIN, false), " -18.0 ");
    EXPECT_EQ(m_Surface.Ring(KNOB_GAIN), 1u);
}

TEST_F(MidiC4Knobs, OnOffValue_RingCarriesTheModeBit)
{
    Start();
    Report(kPidPhaseInversion, 1.0f);
    EXPECT_EQ(m_Surface.Ring(KNOB_PHASE), 0x2Bu);
    EXPECT_EQ(m_Surface.Cell(KNOB_PHASE, false), "  On   ");
    Report(kPidPhaseInversion, 0.0f);
    EXPECT_EQ(m_Surface.Ring(KNOB_PHASE), 0x20u);
    EXPECT_EQ(m_Surface.Cell(KNOB_PHASE, false), "  Off  ");
}

TEST_F(MidiC4Knobs, MutedGain_ShowsMuteAndOverloadLightsTheIndicator)
{
    Start();
    Report(kPidAdMute, 1.0f);
    EXPECT_EQ(m_Surface.Cell(KNOB_GAIN, false), " Mute  ");
    EXPECT_EQ(m_Surface.Ring(KNOB_GAIN), 0x2Bu);
    Report(kPidAdOverload, 1.0f);
    EXPECT_EQ(m_Surface.Ring(KNOB_GAIN), 0x6Bu);
    Report(kPidAdOverload, 0.0f);
    Report(kPidAdMute, 0.0f);
    EXPECT_EQ(m_Surface.Ring(KNOB_GAIN), 3u);  // 0 dB
    EXPECT_EQ(m_Surface.Cell(KNOB_GAIN, false), "   0.0 ");
}

struct TURN_CASE {
    const char* name;
    float before;
    uint8_t code;
    float after;
};

void PrintTo(const TURN_CASE& c, std::ostream* os)
{
    *os << c.name;
}

class MidiC4Turns : public MidiC4Knobs, public ::testing::WithParamInterface<TURN_CASE> {};

TEST_P(MidiC4Turns, RelativeCode_StepsTheGain)
{
    const TURN_CASE& c = GetParam();
    Start();
    Report(kPidMicGain, c.before);
    Turn(KNOB_GAIN, c.code);
    EXPECT_THAT(TakeSets(kPidMicGain), FloatsNear(std::vector<float>{c.after}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MidiC4Turns,
                         ::testing::Values(TURN_CASE{"DownOne", 12.3f, 0x41, 12.2f},
                                           TURN_CASE{"UpFive", 12.3f, 0x05, 12.8f},
                                           TURN_CASE{"UpSixtyFour", 0.0f, 0x40, 6.4f},
                                           TURN_CASE{"DownSixtyThree", 0.0f, 0x7F, -6.3f},
                                           TURN_CASE{"ClampedAtTheTop", 70.9f, 0x05, 71.0f},
                                           TURN_CASE{"ClampedAtTheBottom", -17.9f, 0x45, -18.0f}),
                         [](const ::testing::TestParamInfo<TURN_CASE>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MidiC4Knobs, Enumeration_TurnsThroughTheAllowedValuesOnly)
{
    // "Line", "Mic", "Inst"; the unit does not offer "Mic".
    m_fnBeforeActivation = [this] {
        m_pUnit->SetCapsForValue(Index(kPidAdInput), 1.0f, PR_BAD_ENUM);
        m_pUnit->Store(Index(kPidAdInput), 2.0f);
    };
    Start();
    EXPECT_EQ(m_Surface.Ring(KNOB_INPUT), 11u);  // place 1 of 2
    Turn(KNOB_INPUT, 0x01);
    EXPECT_THAT(TakeSets(kPidAdInput), FloatsNear(std::vector<float>{2.0f}));
    Turn(KNOB_INPUT, 0x41);  // one back: past the value not offered
    EXPECT_THAT(TakeSets(kPidAdInput), FloatsNear(std::vector<float>{0.0f}));
    Show();
    EXPECT_EQ(m_Surface.Cell(KNOB_INPUT, false), " Line  ");
    EXPECT_EQ(m_Surface.Ring(KNOB_INPUT), 1u);
    Turn(KNOB_INPUT, 0x01);
    EXPECT_THAT(TakeSets(kPidAdInput), FloatsNear(std::vector<float>{2.0f}));
    Turn(KNOB_INPUT, 0x45);  // five back: the first allowed value
    EXPECT_THAT(TakeSets(kPidAdInput), FloatsNear(std::vector<float>{0.0f}));
}

TEST_F(MidiC4Knobs, LongPush_MutesAndTheNextShortPushUnmutes)
{
    Start();
    Note(PushNote(KNOB_GAIN));
    Tick(3);
    EXPECT_TRUE(TakeSets(kPidAdMute).empty());
    Tick();
    EXPECT_THAT(TakeSets(kPidAdMute), FloatsNear(std::vector<float>{1.0f}));
    Show();
    EXPECT_EQ(m_Surface.Cell(KNOB_GAIN, false), " Mute  ");
    Note(PushNote(KNOB_GAIN), 0x00);  // release: nothing more
    Tick(10);
    EXPECT_TRUE(m_pUnit->m_vSetCalls.empty());

    Note(PushNote(KNOB_GAIN));
    Tick(6);  // held long: the mute is already on, so this push only switches it off
    Note(PushNote(KNOB_GAIN), 0x00);
    EXPECT_THAT(TakeSets(kPidAdMute), FloatsNear(std::vector<float>{0.0f}));
    Show();
    EXPECT_EQ(m_Surface.Cell(KNOB_GAIN, false), "   0.0 ");
}

TEST_F(MidiC4Knobs, ShortPush_RestoresTheDefaultOrTogglesAnOnOffValue)
{
    Start();
    Report(kPidMicGain, 12.3f);
    Note(PushNote(KNOB_GAIN));
    Tick(3);
    Note(PushNote(KNOB_GAIN), 0x00);
    EXPECT_THAT(TakeSets(kPidMicGain), FloatsNear(std::vector<float>{0.0f}));
    EXPECT_TRUE(TakeSets(kPidAdMute).empty());

    for (float expected : {1.0f, 0.0f}) {
        Note(PushNote(KNOB_PHASE));
        Tick(8);  // no push action: holding changes nothing
        Note(PushNote(KNOB_PHASE), 0x00);
        EXPECT_THAT(TakeSets(kPidPhaseInversion), FloatsNear(std::vector<float>{expected}));
    }
}

// The default a short push restores is the unit table's own: an older-family unit's gain starts
// at -18 dB.
TEST_F(MidiC4Knobs, ShortPushOnAnOlderUnit_RestoresItsTablesDefaults)
{
    Start({.bOlder = true});
    const std::pair<uint8_t, uint32_t> knobs[] = {{KNOB_GAIN, kPidMicGain}, {KNOB_DELAY, kPidAdDelay}};
    const float defaults[] = {-18.0f, 0.0f};
    for (size_t i = 0; i < 2; ++i) {
        Report(knobs[i].second, 12.5f);
        Note(PushNote(knobs[i].first));
        Note(PushNote(knobs[i].first), 0x00);
        EXPECT_THAT(TakeSets(knobs[i].second), FloatsNear(std::vector<float>{defaults[i]}));
    }
}

// Code 0 is no movement in the surface's relative code: nothing is written, not even the same
// value again.
TEST_F(MidiC4Knobs, TurnCodeZero_WritesNothing)
{
    Start();
    Report(kPidMicGain, 12.3f);
    m_pUnit->m_vSetCalls.clear();
    Turn(KNOB_GAIN, 0x00);
    Turn(KNOB_INPUT, 0x00);
    EXPECT_TRUE(m_pUnit->m_vSetCalls.empty());
    // The same knob with a real turn does write.
    Turn(KNOB_GAIN, 0x01);
    EXPECT_THAT(TakeSets(kPidMicGain), FloatsNear(std::vector<float>{12.4f}));
}

TEST_F(MidiC4Knobs, TurnsWhilePushedOrMuted_AreIgnored)
{
    Start();
    Note(PushNote(KNOB_GAIN));
    Turn(KNOB_GAIN, 0x01);
    EXPECT_TRUE(TakeSets(kPidMicGain).empty());
    Note(PushNote(KNOB_GAIN), 0x00);
    m_pUnit->m_vSetCalls.clear();

    // Muted elsewhere: the knob is held until pushed and released.
    Report(kPidAdMute, 1.0f);
    Turn(KNOB_GAIN, 0x01);
    EXPECT_TRUE(m_pUnit->m_vSetCalls.empty());
    Note(PushNote(KNOB_GAIN));
    Note(PushNote(KNOB_GAIN), 0x00);
    EXPECT_THAT(TakeSets(kPidAdMute), FloatsNear(std::vector<float>{0.0f}));
    Turn(KNOB_GAIN, 0x01);
    EXPECT_THAT(TakeSets(kPidMicGain), FloatsNear(std::vector<float>{0.1f}));
}

// A network unit has no delay at all; an older one may report it not present.
class MidiC4KnobLacks : public MidiC4Knobs, public ::testing::WithParamInterface<bool> {};

TEST_P(MidiC4KnobLacks, ParameterTheUnitLacks_ShowsDashAndDarkRingAndIgnoresTheKnob)
{
    const bool bOlder = GetParam();
    if (bOlder)
        m_fnBeforeActivation = [this] { m_pUnit->SetCaps(Index(kPidAdDelay), PR_NOT_PRESENT); };
    Start({.bOlder = bOlder});
    EXPECT_EQ(m_Surface.Cell(KNOB_DELAY, false), "   -   ");
    EXPECT_EQ(m_Surface.Ring(KNOB_DELAY), 0u);
    Turn(KNOB_DELAY, 0x01);
    Note(PushNote(KNOB_DELAY));
    Note(PushNote(KNOB_DELAY), 0x00);
    EXPECT_TRUE(m_pUnit->m_vSetCalls.empty());
}

INSTANTIATE_TEST_SUITE_P(Units, MidiC4KnobLacks, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OlderUnitNotPresent" : "NetworkUnitHasNone");
                         });

// No table holds a label past 7-bit ASCII: the labels are replaced on purpose.
TEST_F(MidiC4Knobs, NonAsciiText_ReachesTheDisplayAsQuestionMark)
{
    Start({.inputLabels = std::vector<std::wstring>{L"Line", L"M\u00E9", L"Inst"}});
    EXPECT_EQ(m_Surface.Cell(KNOB_INPUT, false), "  M?   ");  // every SysEx byte checked below 0x80
}

TEST_F(MidiC4Knobs, NegativeValue_ShowsItsSignAndADarkRing)
{
    Start({.bOlder = true});
    Report(kPidAdDelay, -5.0f);  // below the range, as a unit may report
    EXPECT_EQ(m_Surface.Cell(KNOB_DELAY, false), "  -5.0 ");
    EXPECT_EQ(m_Surface.Ring(KNOB_DELAY), 0u);
    Report(kPidAdDelay, 7.0f);
    EXPECT_EQ(m_Surface.Cell(KNOB_DELAY, false), "   7.0 ");
    EXPECT_EQ(m_Surface.Ring(KNOB_DELAY), 1u);
}

struct ENUM_TEXT_CASE {
    const char* name;
    std::optional<std::vector<std::wstring>> labels;  // unset: the table's
    float reported;
    std::string cell;
};

void PrintTo(const ENUM_TEXT_CASE& c, std::ostream* os)
{
    *os << c.name;
}

class MidiC4EnumTexts : public MidiC4Knobs, public ::testing::WithParamInterface<ENUM_TEXT_CASE> {};

// Only a text the table holds reaches the display; anything else leaves the cell blank.
TEST_P(MidiC4EnumTexts, EnumerationValue_ShowsTheTablesTextOrNothing)
{
    const ENUM_TEXT_CASE& c = GetParam();
    Start({.inputLabels = c.labels});
    Report(kPidAdInput, c.reported);
    EXPECT_EQ(m_Surface.Cell(KNOB_INPUT, false), c.cell);
    // The knob still turns to the next value.
    Report(kPidAdInput, 0.0f);
    Turn(KNOB_INPUT, 0x01);
    EXPECT_THAT(TakeSets(kPidAdInput), FloatsNear(std::vector<float>{1.0f}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidiC4EnumTexts,
    ::testing::Values(ENUM_TEXT_CASE{"InTheTable", std::nullopt, 2.0f, " Inst  "},
                      // An awkward state: the labels taken away.
                      ENUM_TEXT_CASE{"NoTable", std::vector<std::wstring>{}, 1.0f, "       "},
                      ENUM_TEXT_CASE{"PastTheTable", std::nullopt, 5.0f, "       "},
                      ENUM_TEXT_CASE{"BelowTheTable", std::nullopt, -1.0f, "       "}),
    [](const ::testing::TestParamInfo<ENUM_TEXT_CASE>& info) { return std::string(info.param.name); });

}  // namespace
