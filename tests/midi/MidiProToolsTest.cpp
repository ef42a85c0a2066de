// "ProTools PRE" over the loopback service: control changes played by the host are echoed and
// set the addressed AD channel's parameter on the fake units; the engine's own mapper is used.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "midi/PToolsMapper.h"
#include "shared/vocab/VlParamIds.h"
#include "tests/midi/MidiTestKit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One SetParam a unit received, as the test names it.
struct PT_SET {
    const wchar_t* unit;
    uint32_t id;
    uint32_t channel;
    float value;
    bool force;  // the flag that routes the value through the unit's dependent parameters
    bool operator==(const PT_SET& o) const
    {
        return std::wstring(unit) == o.unit && id == o.id && channel == o.channel &&
               std::fabs(value - o.value) < 1e-4f && force == o.force;
    }
};

void PrintTo(const PT_SET& s, std::ostream* os)
{
    *os << "{" << std::string(s.unit, s.unit + std::wcslen(s.unit)) << " 0x" << std::hex << s.id << std::dec
        << "/" << s.channel << " = " << s.value << (s.force ? " force" : "") << "}";
}

constexpr float KEEP = std::numeric_limits<float>::quiet_NaN();

struct PT_CASE {
    const char* name;
    Bytes before;      // played first; what it echoes and sets is not checked
    float gainAtPlay;  // unit A channel 0's microphone gain before the bytes under test, or KEEP
    Bytes play;
    std::vector<Bytes> echo;
    std::vector<PT_SET> sets;
    bool padAfter = false;  // unit A, channel 0
    const wchar_t* devTypeA = L"KALO";
    bool instGainA = false;
    bool olderA = false;  // unit A of the older family (no device type text)
};

void PrintTo(const PT_CASE& c, std::ostream* os)
{
    *os << c.name;
}

class MidiProTools : public MidiModeFixture, public ::testing::WithParamInterface<PT_CASE> {
protected:
    // Unit A: AD 0..7 (global 0..7). Unit B: AD 0..7 and 24..39 (global 8..31), so global 24
    // is its channel 32.
    void Build(const wchar_t* devTypeA, bool bInstGainA, bool bOlderA = false)
    {
        m_pA = AddUnit(L"A", {.ad = FirstChans(8),
                              .devType = devTypeA,
                              .unitId = 1,
                              .bInstGain = bInstGainA,
                              .bOlder = bOlderA});
        std::vector<uint32_t> vAdB = FirstChans(8);
        for (uint32_t c = 24; c < 40; ++c)
            vAdB.push_back(c);
        m_pB = AddUnit(L"B", {.ad = vAdB, .unitId = 2});
        MakeLiveRoot();
    }
    std::vector<PT_SET> TakeSets()
    {
        std::vector<PT_SET> v;
        for (auto [pUnit, key] : {std::pair{m_pA, L"A"}, std::pair{m_pB, L"B"}}) {
            if (!pUnit)
                continue;
            for (const CFakeVlParams::SET_PARAM_CALL& call : pUnit->m_vSetCalls) {
                PARAM_DEF def;
                pUnit->GetParamDef(call.index, &def);
                v.push_back({key, def.id, def.channel, call.value, call.force});
            }
            pUnit->m_vSetCalls.clear();
        }
        return v;
    }

    CFakeVlParams* m_pA = nullptr;
    CFakeVlParams* m_pB = nullptr;
};

TEST_P(MidiProTools, ControlChange_IsEchoedAndSetsTheAddressedChannel)
{
    const PT_CASE& c = GetParam();
    Build(c.devTypeA, c.instGainA, c.olderA);
    const uint32_t nGain = m_pA->IndexOf(kPidMicGain, 0);
    m_pA->Store(nGain, 40.0f);
    if (!c.before.empty())
        Play(c.before);
    if (!std::isnan(c.gainAtPlay))
        m_pA->Store(nGain, c.gainAtPlay);
    TakeSent();
    TakeSets();

    Play(c.play);
    EXPECT_EQ(TakeSent(), c.echo);
    EXPECT_EQ(TakeSets(), c.sets);
    EXPECT_EQ(Bridge(L"A")->PadFlags()[0] != 0, c.padAfter);
}

const Bytes PAD_ON = {0xB0, 0x02, 0x7F};

INSTANTIATE_TEST_SUITE_P(
    Table, MidiProTools,
    ::testing::Values(
        PT_CASE{"GainLevel",
                {},
                KEEP,
                {0xB0, 0x09, 0x0A},
                {{0xB0, 0x09, 0x0A}},
                {{L"A", kPidMicGain, 0, 30, false}}},
        PT_CASE{"GainOnSecondBlock",
                {},
                KEEP,
                {0xB0, 0x19, 0x0A},
                {{0xB0, 0x19, 0x0A}},
                {{L"A", kPidMicGain, 1, 30, false}}},
        PT_CASE{"MidiChannel3IsGlobal24",
                {},
                KEEP,
                {0xB3, 0x09, 0x0A},
                {{0xB3, 0x09, 0x0A}},
                {{L"B", kPidMicGain, 32, 30, false}}},
        PT_CASE{"GainClampedToTheLimit",
                {},
                KEEP,
                {0xB0, 0x09, 0x7F},
                {{0xB0, 0x09, 0x7F}},
                {{L"A", kPidMicGain, 0, 71, false}}},
        PT_CASE{"PadOnAt40", {}, KEEP, PAD_ON, {PAD_ON}, {{L"A", kPidMicGain, 0, 22, false}}, true},
        PT_CASE{"PadOffReturnsTo40",
                PAD_ON,
                KEEP,
                {0xB0, 0x02, 0x00},
                {{0xB0, 0x02, 0x00}},
                {{L"A", kPidMicGain, 0, 40, false}},
                false},
        PT_CASE{
            "PadOnTwiceKeepsGain", PAD_ON, KEEP, PAD_ON, {PAD_ON}, {{L"A", kPidMicGain, 0, 22, false}}, true},
        PT_CASE{"PadOnAbove61", {}, 65, PAD_ON, {PAD_ON}, {{L"A", kPidMicGain, 0, 47, false}}, true},
        PT_CASE{"PadOnAbove61WhilePadded",
                PAD_ON,
                65,
                PAD_ON,
                {PAD_ON},
                {{L"A", kPidMicGain, 0, 47, false}},
                true},
        PT_CASE{"PadOffBelow0",
                PAD_ON,
                -5,
                {0xB0, 0x02, 0x00},
                {{0xB0, 0x02, 0x00}},
                {{L"A", kPidMicGain, 0, 13, false}},
                false},
        PT_CASE{"LevelWhilePadded",
                PAD_ON,
                KEEP,
                {0xB0, 0x09, 0x0A},
                {{0xB0, 0x09, 0x0A}},
                {{L"A", kPidMicGain, 0, 12, false}},
                true},
        PT_CASE{"SourceMic",
                {},
                KEEP,
                {0xB0, 0x00, 0x02},
                {{0xB0, 0x00, 0x02}},
                {{L"A", kPidAdInput, 0, 1, false}}},
        PT_CASE{"SourceInstOnLyrast",
                {},
                KEEP,
                {0xB0, 0x00, 0x02},
                {{0xB0, 0x00, 0x02}},
                {{L"A", kPidAdInput, 0, 2, false}},
                false,
                L"LYRAST"},
        PT_CASE{"SourceLineOnOthers",
                {},
                KEEP,
                {0xB0, 0x00, 0x01},
                {{0xB0, 0x00, 0x01}},
                {{L"A", kPidAdInput, 0, 0, false}}},
        PT_CASE{"SourceBeyondTableIsHighest",
                {},
                KEEP,
                {0xB0, 0x00, 0x05},
                {{0xB0, 0x00, 0x05}},
                {{L"A", kPidAdInput, 0, 2, false}}},
        PT_CASE{"Controller10AnswersWith127", {}, KEEP, {0xB0, 0x0A, 0x00}, {{0xB0, 0x0A, 0x7F}}, {}},
        PT_CASE{"PhantomOnThenOff",
                {},
                KEEP,
                {0xB0, 0x04, 0x40, 0xB0, 0x04, 0x3F},
                {{0xB0, 0x04, 0x40}, {0xB0, 0x04, 0x3F}},
                {{L"A", kPidPhantomPower, 0, 1, false}, {L"A", kPidPhantomPower, 0, 0, false}}},
        // The low cut is the older family's; a network unit has none and ignores its controller.
        PT_CASE{"PhaseFilterMute",
                {},
                KEEP,
                {0xB0, 0x05, 0x7F, 0xB0, 0x06, 0x7F, 0xB0, 0x07, 0x7F},
                {{0xB0, 0x05, 0x7F}, {0xB0, 0x06, 0x7F}, {0xB0, 0x07, 0x7F}},
                {{L"A", kPidPhaseInversion, 0, 1, false},
                 {L"A", kPidLowCut, 0, 1, false},
                 {L"A", kPidAdMute, 0, 1, false}},
                false,
                L"KALO",
                false,
                true},
        PT_CASE{"PhaseFilterMuteOnANetworkUnit",
                {},
                KEEP,
                {0xB0, 0x05, 0x7F, 0xB0, 0x06, 0x7F, 0xB0, 0x07, 0x7F},
                {{0xB0, 0x05, 0x7F}, {0xB0, 0x06, 0x7F}, {0xB0, 0x07, 0x7F}},
                {{L"A", kPidPhaseInversion, 0, 1, false}, {L"A", kPidAdMute, 0, 1, false}}},
        PT_CASE{"StatusInsideDropsTheMessage", {}, KEEP, {0xB0, 0x09, 0x90, 0x0A}, {}, {}},
        PT_CASE{"RealTimeByteInsideDropsTheMessage", {}, KEEP, {0xB0, 0x09, 0xF8, 0x0A}, {}, {}},
        PT_CASE{"FourthByteIgnored",
                {},
                KEEP,
                {0xB0, 0x09, 0x0A, 0x0B},
                {{0xB0, 0x09, 0x0A}},
                {{L"A", kPidMicGain, 0, 30, false}}},
        PT_CASE{"NoteIsIgnored", {}, KEEP, {0x90, 0x09, 0x0A}, {}, {}},
        PT_CASE{"ChannelNoUnitHas", {}, KEEP, {0xBF, 0x09, 0x0A}, {{0xBF, 0x09, 0x0A}}, {}},
        PT_CASE{"UnassignedController", {}, KEEP, {0xB0, 0x01, 0x40}, {{0xB0, 0x01, 0x40}}, {}},
        // With an instrument gain both gains are set; the flag goes with the gain the source
        // (Mic) does not use.
        PT_CASE{"InstrumentGainFollows",
                {},
                KEEP,
                {0xB0, 0x09, 0x0A},
                {{0xB0, 0x09, 0x0A}},
                {{L"A", kPidMicGain, 0, 30, false}, {L"A", kPidInstGain, 0, 30, true}},
                false,
                L"KALO",
                true}),
    [](const ::testing::TestParamInfo<PT_CASE>& info) { return std::string(info.param.name); });

TEST_F(MidiProTools, SourceInst_MovesTheRoutingFlagToTheMicrophoneGain)
{
    Build(L"KALO", true);
    m_pA->Store(m_pA->IndexOf(kPidAdInput, 0), 2.0f);
    Play({0xB0, 0x09, 0x0A});
    EXPECT_EQ(TakeSets(),
              (std::vector<PT_SET>{{L"A", kPidMicGain, 0, 30, true}, {L"A", kPidInstGain, 0, 30, false}}));
}

// On an older-family unit the input source and the phantom power are chosen per channel pair:
// the controllers of channel 3 set pair 1, not the value stored at place 3 (pair 3).
TEST_F(MidiProTools, PairGroupedParameters_ChannelThreeSetsPairOne)
{
    m_pA = AddUnit(L"A", {.ad = FirstChans(8), .bOlder = true});
    MakeLiveRoot();
    TakeSets();
    Play({0xB0, 0x30, 0x01, 0xB0, 0x34, 0x7F});  // block 3: source "Line", phantom on
    EXPECT_EQ(TakeSets(),
              (std::vector<PT_SET>{{L"A", kPidAdInput, 1, 0, false}, {L"A", kPidPhantomPower, 1, 1, false}}));
}

// No unit table has both an instrument gain and a source chosen per channel pair; a network
// unit's rows with the source regrouped per pair show that the gain's flag follows the source of
// the channel's pair (pair 1 for channel 3), not the value stored at place 3 (pair 3).
TEST_F(MidiProTools, PairGroupedSourceWithAnInstrumentGain_TheFlagFollowsThePairsSource)
{
    auto pUnit = MakeMidiUnit(FirstChans(8), {}, L"KALO", 1);  // with the gain of channel 0
    for (uint32_t c = 0; c < 8; ++c) {
        if (c != 0)
            pUnit->AddUnitRow(kPidMicGain, c, 0.0f);
        pUnit->AddUnitRow(kPidInstGain, c, 0.0f);
    }
    for (uint32_t pair = 0; pair < 4; ++pair) {
        FAKE_PARAM_ROW row = CFakeVlParams::UnitRow(kPidAdInput, pair);
        row.flags = (row.flags & ~0x0Fu) | 3u;
        pUnit->Store(pUnit->AddRow(row), pair == 1 ? 2.0f : 1.0f);  // pair 1 "Inst", the others "Mic"
    }
    m_pA = Keep(std::move(pUnit));
    m_Invent.AddUnit(L"A", VL_STATUS_READY, m_pA);
    MakeLiveRoot();
    Play({0xB0, 0x39, 0x0A});  // block 3: gain
    EXPECT_EQ(TakeSets(),
              (std::vector<PT_SET>{{L"A", kPidMicGain, 3, 30, true}, {L"A", kPidInstGain, 3, 30, false}}));
}

TEST_F(MidiProTools, NoUnitReady_EchoesAndChangesNothing)
{
    CFakeVlParams* pUnit = Keep(MakeConverter({.ad = FirstChans(8)}));
    m_Invent.AddUnit(L"A", VL_STATUS_INITIALIZING, pUnit);
    MakeLiveRoot();
    Play({0xB0, 0x09, 0x0A});
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{{0xB0, 0x09, 0x0A}}));
    EXPECT_TRUE(pUnit->m_vSetCalls.empty());
}

TEST_F(MidiProTools, MessageSplitAcrossPackets_IsAssembled)
{
    Build(L"KALO", false);
    TakeSets();
    Play({0xB0});
    Play({0x09});
    Play({0x0A, 0xB0, 0x19});
    Play({0x14});
    EXPECT_EQ(TakeSent(), (std::vector<Bytes>{{0xB0, 0x09, 0x0A}, {0xB0, 0x19, 0x14}}));
    EXPECT_EQ(TakeSets(),
              (std::vector<PT_SET>{{L"A", kPidMicGain, 0, 30, false}, {L"A", kPidMicGain, 1, 60, false}}));
}

TEST(ProToolsMapper, ArgumentChecks_AndNoAdditionalData)
{
    CPToolsMapper mapper;
    uint32_t nCount = 9;
    EXPECT_EQ(mapper.GetAddMidi(&nCount, nullptr), VL_OK);
    EXPECT_EQ(nCount, 0u);
    EXPECT_EQ(mapper.GetAddMidi(nullptr, nullptr), VL_E_POINTER);
    EXPECT_EQ(mapper.Initialize(nullptr), VL_E_POINTER);
    EXPECT_EQ(mapper.ProcessMidiIn(3, nullptr), VL_E_POINTER);
    unsigned char aShort[2] = {0xB0, 0x09};
    EXPECT_EQ(mapper.PToolsReply(2, aShort), VL_E_INVALIDARG);
}

}  // namespace
