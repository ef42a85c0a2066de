// "Mackie C4": identification, the two layouts over two groups, the buttons, the displays and
// the additional data, all through bytes played into and recorded from the loopback service.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "shared/vocab/VlParamIds.h"
#include "tests/midi/C4Fixture.h"

namespace {

// Note numbers of the surface buttons that the tests press with Note(); the layout button's note
// is also the one whose LED the layout tests read back.
constexpr uint8_t NOTE_LAYOUT = 7;
constexpr uint8_t NOTE_PREV_GROUP = 8;
constexpr uint8_t NOTE_NEXT_GROUP = 10;
constexpr uint8_t NOTE_PREV_TYPE = 17;
constexpr uint8_t NOTE_NEXT_TYPE = 18;
constexpr uint8_t NOTE_PREV_BANK = 19;
constexpr uint8_t NOTE_NEXT_BANK = 20;

// Each expected top line is compared as a whole 55-character string, the same width as the blank
// lines std::string(55, ' ') used for empty displays; every line holds four channel pairs, each
// pair with its two channel numbers around one type label.
const std::string kInputs1To8 = " 1  Input  2   3  Input  4   5  Input  6   7  Input  8 ";
const std::string kGains1To8 = " 1  Gain   2   3  Gain   4   5  Gain   6   7  Gain   8 ";
const std::string kInputs9To16 = " 9  Input  10 11  Input  12 13  Input  14 15  Input  16";

class MidiC4 : public C4Fixture {};

TEST_F(MidiC4, Activation_SendsOnlyTheIdentificationRequest)
{
    AddUnits({8, 8});
    Activate();
    // Activation puts out exactly one message; nothing for the knobs or displays goes out until
    // the surface has answered.
    EXPECT_EQ(m_vActivation, std::vector<Bytes>{kIdentRequest});
    Note(NOTE_NEXT_BANK);  // works, but nothing is shown before the answer
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(MidiC4, SurfaceAnswer_BringsReplyThenAllRingsThenAllLines)
{
    AddUnits({8, 8});
    Activate();
    Play({0xF0, 0x00, 0x00, 0x66, 0x18, 0x00, 0xF7});  // another maker's header
    Play({0xF0, 0x00, 0x00, 0x66, 0xF7});              // too short
    // Neither the wrong header nor the cut-short message counts as the surface's answer, so
    // nothing is sent for them.
    EXPECT_TRUE(TakeSent().empty());

    Play(kSurfaceAnswer);
    const std::vector<Bytes> vSent = TakeSent();
    // The reply is followed by one ring message per knob (32) and then one message per display
    // line (8): 1 + 32 + 8 = 41.
    ASSERT_EQ(vSent.size(), 1u + 32u + 8u);
    EXPECT_EQ(vSent[0], kIdentReply);
    for (uint8_t k = 0; k < 32; ++k) {
        ASSERT_EQ(vSent[1 + k].size(), 3u);
        EXPECT_EQ(vSent[1 + k][0], 0xB0);
        // Ring k goes out as controller 0x20 + k on the first MIDI channel, e.g. knob 5 uses
        // controller 0x25.
        EXPECT_EQ(vSent[1 + k][1], 0x20 + k);
    }
    for (uint8_t i = 0; i < 8; ++i) {
        const Bytes& line = vSent[33 + i];
        ASSERT_EQ(line.size(), 63u);
        // Two line messages per display: i = 5 addresses display 0x32, and being odd it carries
        // 0x38 in byte 6, where even i carries 0x00.
        EXPECT_EQ(line[5], 0x30 + i / 2);
        EXPECT_EQ(line[6], i % 2 == 0 ? 0x00 : 0x38);
    }
    // Hands the recorded messages to the surface model, which takes them in and keeps the
    // displays, rings and LEDs they set.
    m_Surface.Apply(vSent);
}

TEST_F(MidiC4, Layout0_ShowsOneTypePerRowWithLabelsNumbersAndValues)
{
    AddUnits({8, 8}, true);
    Activate();
    Connect();
    // In layout 0 each row of knobs shows one type over channels 1–8: row 0 inputs and row 1
    // gains; knobs 8, 16 and 24 are the first knobs of rows 1, 2 and 3.
    EXPECT_EQ(m_Surface.Line(0, true), kInputs1To8);
    EXPECT_EQ(m_Surface.Line(1, true), kGains1To8);
    EXPECT_EQ(m_Surface.Cell(0, false), "  Mic  ");
    EXPECT_EQ(m_Surface.Cell(8, false), " -18.0 ");   // "%5.1f", centred: the table's default
    EXPECT_EQ(m_Surface.Cell(16, false), "   0.0 ");  // delay
    EXPECT_EQ(m_Surface.Cell(24, false), "  Off  ");  // phase
    // The LED message went out before the surface answered, so the model has not lit it yet.
    EXPECT_EQ(m_Surface.Led(NOTE_LAYOUT), 0u);        // sent before the answer: not shown
    // Next and then back leaves the first bank as it was, but makes the mapper send again, so
    // after Show the layout LED reads 0x7F.
    Note(NOTE_NEXT_BANK);
    Note(NOTE_PREV_BANK);
    Show();
    EXPECT_EQ(m_Surface.Led(NOTE_LAYOUT), 0x7Fu);
}

struct BANK_CASE {
    const char* name;
    // Each entry adds one unit with that many AD channels; {8, 12} gives 20 channels.
    std::vector<uint32_t> units;  // AD channels per unit
    std::vector<uint8_t> notes;
    std::string topLine0;
    uint32_t offset;
};

// gtest prints a parameter through PrintTo; only the case name is written.
void PrintTo(const BANK_CASE& c, std::ostream* os)
{
    *os << c.name;
}

class MidiC4Banks : public C4Fixture, public ::testing::WithParamInterface<BANK_CASE> {};

TEST_P(MidiC4Banks, BankButtons_MoveTheChannels)
{
    const BANK_CASE& c = GetParam();
    AddUnits(c.units);
    Activate();
    Connect();
    for (uint8_t n : c.notes) {
        Note(n);
        Note(n, 0x00);  // releases do nothing
    }
    Show();
    EXPECT_EQ(m_Surface.Line(0, true), c.topLine0);
    // The AD offset counts channels, so the second bank starts at 8.
    EXPECT_EQ(Mapper()->GetChanOffset(MIDI_GROUP_AD), c.offset);
}

// With 16 channels there are two banks of 8, so next goes 0 → 8 → 0; with 20 channels the third
// bank holds channels 17–20, prev from 0 goes to 16, and three nexts go 8, 16, 0; with no channels
// both buttons leave offset 0 and a blank line.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiC4Banks,
    ::testing::Values(BANK_CASE{"NextPages", {8, 8}, {NOTE_NEXT_BANK}, kInputs9To16, 8},
                      BANK_CASE{"NextWrapsBack", {8, 8}, {NOTE_NEXT_BANK, NOTE_NEXT_BANK}, kInputs1To8, 0},
                      BANK_CASE{"PrevFromFirstGoesToLastBank",
                                {8, 12},
                                {NOTE_PREV_BANK},
                                "17  Input  18 19  Input  20                            ",
                                16},
                      BANK_CASE{"PrevSteps", {8, 12}, {NOTE_PREV_BANK, NOTE_PREV_BANK}, kInputs9To16, 8},
                      BANK_CASE{"NextPastTheEndIsFirst",
                                {8, 12},
                                {NOTE_NEXT_BANK, NOTE_NEXT_BANK, NOTE_NEXT_BANK},
                                kInputs1To8,
                                0},
                      BANK_CASE{
                          "NoChannels", {0}, {NOTE_NEXT_BANK, NOTE_PREV_BANK}, std::string(55, ' '), 0}),
    [](const ::testing::TestParamInfo<BANK_CASE>& info) { return std::string(info.param.name); });

TEST_F(MidiC4, PrevBankToLastPartialBank_BlanksKnobsBeyondTheChannels)
{
    AddUnits({8, 12});
    Activate();
    Connect();
    Note(NOTE_PREV_BANK);
    Show();
    for (uint32_t row = 0; row < 4; ++row) {
        for (uint32_t col = 0; col < 8; ++col) {
            const uint32_t k = row * 8 + col;
            // Offset 16 leaves four channels, so columns 0–3 of each row keep a value and columns
            // 4–7 show an empty cell with a dark ring.
            EXPECT_EQ(m_Surface.Cell(k, false) == "       ", col >= 4) << "knob " << k;
            if (col >= 4) {
                EXPECT_EQ(m_Surface.Ring(k), 0u) << "knob " << k;
            }
        }
    }
    // The blank knobs do nothing.
    Play({0xB0, 0x05, 0x01, 0x90, 0x25, 0x7F, 0x90, 0x25, 0x00});
    // Controller 5 turns knob 5 of the top row, a blank column, so no unit may get a set call.
    for (CFakeVlParams* pUnit : m_vUnits)
        EXPECT_TRUE(pUnit->m_vSetCalls.empty());
}

TEST_F(MidiC4, TypeButtons_CycleTheRowsOfTheAdGroup)
{
    AddUnits({8});
    Activate();
    Connect();
    // The type offset shifts every row down the type list: row 0 goes from Input to Gain and row 3
    // then shows HPF.
    Note(NOTE_NEXT_TYPE);
    Show();
    EXPECT_EQ(m_Surface.Line(0, true), kGains1To8);
    EXPECT_EQ(m_Surface.Line(3, true).substr(0, 14), " 1   HPF   2  ");
    // Two steps back from Gain pass Input and reach LineLev, so LineLev comes before Input and
    // Input moves down to row 1.
    Note(NOTE_PREV_TYPE);
    Note(NOTE_PREV_TYPE);
    Show();
    EXPECT_EQ(m_Surface.Line(0, true).substr(0, 14), " 1 LineLev 2  ");
    EXPECT_EQ(m_Surface.Line(1, true), kInputs1To8);
}

TEST_F(MidiC4, Layout1_ShowsOneTypeOverConsecutiveChannels)
{
    AddUnits({8, 12});
    Activate();
    Connect();
    // Layout 1 spreads one type over consecutive channels: the 20 channels fill rows 0–2 partly
    // and row 3 stays blank; the layout LED turns off in this layout.
    Note(NOTE_LAYOUT);
    Show();
    EXPECT_EQ(m_Surface.Led(NOTE_LAYOUT), 0u);
    EXPECT_EQ(m_Surface.Line(0, true), kInputs1To8);
    EXPECT_EQ(m_Surface.Line(1, true), kInputs9To16);
    EXPECT_EQ(m_Surface.Line(2, true), "17  Input  18 19  Input  20                            ");
    EXPECT_EQ(m_Surface.Line(3, true), std::string(55, ' '));
    for (uint32_t k = 0; k < 32; ++k)
        EXPECT_EQ(m_Surface.Cell(k, false) == "  Mic  ", k < 20) << "knob " << k;
    // Back to layout 0 at the first bank.
    Note(NOTE_LAYOUT);
    // Pressing layout again returns to layout 0 at the first bank, so row 1 shows gains once more.
    Show();
    EXPECT_EQ(m_Surface.Line(1, true), kGains1To8);
}

TEST_F(MidiC4, AddDataForDaSourceInLayout1_ShowsEachUnitsFirstDaChannelOnly)
{
    AddUnits({8, 8}, true);  // the DA source is the older family's, one per unit
    Activate();
    Connect();
    // The four bytes are layout, group, AD type offset and DA type offset (see the additional-data
    // test): layout 1, DA group, DA type 2, which is the DA source row.
    uint8_t aData[4] = {1, 1, 0, 2};
    ASSERT_EQ(m_pRoot->SetAddMidi(4, aData), VL_OK);
    Show();
    // SetAddMidi alone redraws nothing; the display changes only after the engine's UpdateChans.
    EXPECT_EQ(m_Surface.Line(0, true), kInputs1To8);  // nothing redrawn yet
    Engine()->UpdateChans();
    Show();
    EXPECT_EQ(m_Surface.Line(0, true), " 1 DA Src  2   3         4   5         6   7         8 ");
    EXPECT_EQ(m_Surface.Line(1, true).substr(0, 14), " 9 DA Src  10 ");
    // Only knobs 0 and 8, the first DA channel of each unit, carry a value; the other channels of
    // each unit are blank.
    for (uint32_t k = 0; k < 16; ++k)
        EXPECT_EQ(m_Surface.Cell(k, false), k % 8 == 0 ? " AD/DD " : "       ") << "knob " << k;
    // A turn on the second unit's source reaches that unit.
    Play({0xB0, 0x08, 0x01});
    // Controller 8 is knob 8, unit 1's first channel, so its set call names that unit's DA source
    // of channel 0 with the value 1.0.
    ASSERT_EQ(m_vUnits[1]->m_vSetCalls.size(), 1u);
    EXPECT_EQ(m_vUnits[1]->m_vSetCalls[0].index, m_vUnits[1]->IndexOf(kPidDaSource, 0));
    EXPECT_EQ(m_vUnits[1]->m_vSetCalls[0].value, 1.0f);
    EXPECT_TRUE(m_vUnits[0]->m_vSetCalls.empty());
}

TEST_F(MidiC4, GroupButtons_SwitchBetweenAdAndDa)
{
    AddUnits({8});
    Activate();
    Connect();
    Note(NOTE_NEXT_GROUP);
    Show();
    // Next group switches to DA, whose rows start with mute and level.
    EXPECT_EQ(m_Surface.Line(0, true).substr(0, 14), " 1 DA Mute 2  ");
    EXPECT_EQ(m_Surface.Line(1, true).substr(0, 14), " 1 DA Lev. 2  ");
    EXPECT_EQ(m_Surface.Line(3, true), std::string(55, ' '));  // DA has three rows
    Note(NOTE_PREV_GROUP);
    Show();
    EXPECT_EQ(m_Surface.Line(0, true), kInputs1To8);
    // AD and DA are the only two groups, so prev from AD comes round to DA.
    Note(NOTE_PREV_GROUP);  // from AD back round to DA
    EXPECT_EQ(Mapper()->GetGroup(), MIDI_GROUP_DA);
}

TEST_F(MidiC4, MessagesOnOtherMidiChannels_AreIgnored)
{
    AddUnits({8});
    Activate();
    Connect();
    // The first two messages use status bytes of the second MIDI channel; none of the three brings
    // output or a parameter change.
    Play({0xB1, 0x05, 0x01, 0x91, 0x14, 0x7F, 0xB0, 0x40, 0x01});
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(m_vUnits[0]->m_vSetCalls.empty());
}

TEST_F(MidiC4, ModeChangeWhileConnected_SwitchesTheSurfaceOff)
{
    AddUnits({8});
    Activate();
    Connect();
    ASSERT_EQ(m_pRoot->SetMidiMode(MIDI_COMP_PROTOOLS_PRE), VL_OK);
    const std::vector<Bytes> vSent = TakeSent();
    // Switching off sends a zero for each of the 32 rings, a note-off for notes 0 to 8, and eight
    // blank display lines.
    ASSERT_EQ(vSent.size(), 32u + 9u + 8u);
    for (uint8_t k = 0; k < 32; ++k)
        EXPECT_EQ(vSent[k], (Bytes{0xB0, static_cast<uint8_t>(0x20 + k), 0x00}));
    for (uint8_t n = 0; n <= 8; ++n)
        EXPECT_EQ(vSent[32 + n], (Bytes{0x90, n, 0x00}));
    m_Surface.Apply(vSent);
    for (uint32_t d = 0; d < 4; ++d) {
        EXPECT_EQ(m_Surface.Line(d, true), std::string(55, ' '));
        EXPECT_EQ(m_Surface.Line(d, false), std::string(55, ' '));
    }
    // Back in C4 mode nothing shows before the surface answers again.
    Activate();
    // A new activation asks for identification again and draws nothing else.
    EXPECT_EQ(m_vActivation, std::vector<Bytes>{kIdentRequest});
}

TEST_F(MidiC4, PortChange_AsksTheSurfaceAgain)
{
    AddUnits({8});
    Activate();
    Connect();
    // Setting the output to the surface's port again counts as a port change and brings only a
    // fresh identification request.
    ASSERT_EQ(m_pRoot->SetMidiOutputID(m_idSurfaceIn, false), VL_OK);
    EXPECT_EQ(TakeSent(), std::vector<Bytes>{kIdentRequest});
    m_vUnits[0]->UnitReports(m_vUnits[0]->IndexOf(kPidMicGain, 0), 3.0f);
    // Until the surface answers again, unit reports send nothing.
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(MidiC4, AdditionalData_HoldsLayoutGroupAndTypeOffsets)
{
    AddUnits({8});
    Activate();
    Connect();
    Note(NOTE_NEXT_TYPE);
    Note(NOTE_NEXT_GROUP);
    Note(NOTE_PREV_TYPE);
    // From AD type 1, next group goes to DA, where prev from type 0 wraps to type 2 (DA has three
    // rows), and layout switches to 1: {1, 1, 1, 2}.
    Note(NOTE_LAYOUT);
    uint32_t nCount = 0;
    uint8_t* pData = nullptr;
    ASSERT_EQ(m_pRoot->GetAddMidi(&nCount, &pData), VL_OK);
    ASSERT_EQ(nCount, 4u);
    EXPECT_EQ(Bytes(pData, pData + 4), (Bytes{1, 1, 1, 2}));

    // Layout 2 and group 7 are out of range and leave the stored layout and group at 1 and 1; the
    // type offsets 3 and 0 are taken as given.
    uint8_t aBad[4] = {2, 7, 3, 0};  // layout and group out of range: kept
    // A count other than four and a null buffer are refused before anything is stored.
    EXPECT_EQ(m_pRoot->SetAddMidi(3, aBad), VL_E_INVALIDARG);
    EXPECT_EQ(m_pRoot->SetAddMidi(4, nullptr), VL_E_POINTER);
    ASSERT_EQ(m_pRoot->SetAddMidi(4, aBad), VL_OK);
    ASSERT_EQ(m_pRoot->GetAddMidi(&nCount, &pData), VL_OK);
    EXPECT_EQ(Bytes(pData, pData + 4), (Bytes{1, 1, 3, 0}));
    // GetAddMidi also refuses a null count pointer.
    EXPECT_EQ(m_pRoot->GetAddMidi(nullptr, &pData), VL_E_POINTER);
}

TEST_F(MidiC4, PrevBankFromInsideTheFirstBank_GoesToTheFirstChannel)
{
    // Three units give 40 channels, so layout 1 with 32 knobs per page has a partial second page.
    AddUnits({8, 12, 20});
    Activate();
    Connect();
    Note(NOTE_NEXT_BANK);                    // offset 8
    // Loading layout 1 this way leaves the AD offset at 8, so row 0 starts at channel 9.
    uint8_t aAllChannels[4] = {1, 0, 0, 0};  // layout 1 from a settings file keeps the offset
    ASSERT_EQ(m_pRoot->SetAddMidi(4, aAllChannels), VL_OK);
    Engine()->UpdateChans();
    Show();
    EXPECT_EQ(m_Surface.Line(0, true), kInputs9To16);
    // Prev from offset 8 in layout 1 stops at channel 1 rather than wrapping to the last bank.
    Note(NOTE_PREV_BANK);
    Show();
    EXPECT_EQ(Mapper()->GetChanOffset(MIDI_GROUP_AD), 0u);
    EXPECT_EQ(m_Surface.Line(0, true), kInputs1To8);
    EXPECT_EQ(m_Surface.Line(1, true), kInputs9To16);
}

TEST_F(MidiC4, InactiveMapperDestroyed_WritesNothingToThePort)
{
    AddUnits({8});
    Activate();
    Connect();
    ASSERT_EQ(m_pRoot->SetMidiMode(MIDI_COMP_PROTOOLS_PRE), VL_OK);
    // Empties the record, so anything seen after the reset comes from the destruction alone.
    TakeSent();
    m_pRoot.reset();
    // Runs the loop's queued work so that any writes left behind by the destruction take place
    // before the port is checked.
    m_pLoop->RunPending();
    EXPECT_TRUE(m_pBus->Sent(m_idSurfaceIn).empty());
}

TEST_F(MidiC4, ActiveMapperDestroyed_SwitchesTheSurfaceOff)
{
    AddUnits({8});
    Activate();
    Connect();
    m_pRoot.reset();
    m_pLoop->RunPending();
    const std::vector<Bytes> vSent = TakeSent();
    // Destroying the active C4 mapper at least clears the 32 rings and the nine LEDs, ring 0
    // first.
    ASSERT_GE(vSent.size(), 32u + 9u);
    EXPECT_EQ(vSent[0], (Bytes{0xB0, 0x20, 0x00}));
}

}  // namespace
