// The speaker equaliser pane over the real profile: speaker and equaliser selection, add,
// remove, copy and paste through the profile's groups, the type menu and the knobs on the
// channel word (set << 16) | (slot << 10) | speaker, and what the pane shows of the profile.
#include <algorithm>
#include <cmath>

#include "tests/gui_monitor/MonFixture.h"

namespace {

using namespace montest;

// Speaker numbers, used both as the low bits of the channel word and as button positions in the
// speaker list: the first test shows button 0 as "Left", 1 as "Right" and 2 as "Low freq. effect".
constexpr uint32_t kLeft = 0, kRight = 1, kSub = 2;

// Each test starts with the small profile loaded and the editor open on the fixture's set. Helpers
// drive the pane only through its buttons, knobs and fields, and read results back from the
// profile.
class SpkEqTest : public MonFixture {
protected:
    // A gtest ASSERT inside LoadSmallProfile only returns from that helper, so HasFatalFailure is
    // checked before Open; otherwise the editor would open over a profile that failed to load.
    void SetUp() override
    {
        LoadSmallProfile();
        ASSERT_FALSE(HasFatalFailure());
        Open();
        ASSERT_EQ(Pane().GetSetId(), static_cast<int32_t>(m_nSet));
    }
    void SelectSpeaker(uint32_t spk) { ClickButton(Pane().GetSpeakerList(), spk); }
    void SelectEq(uint32_t i) { ClickButton(Pane().GetEqList(), i); }
    void Command(int32_t tag)
    {
        // Control buttons are addressed by a tag's offset from kTagAddEq, so kTagAddEq is button 0
        // and the other command tags must follow in button order. The copy tests, for example,
        // watch position 3 becoming available after a copy-all.
        ClickButton(Pane().GetControlButtons(), static_cast<uint32_t>(tag - CSpkEq::kTagAddEq));
    }
    // Knob 1 is left out on purpose, because it can be off the frame while an equaliser is
    // selected (see the refusing-profile test). Only the type menu, a single on button and knobs 0
    // and 2 decide whether the controls are shown.
    bool EqControlsShown()
    {
        CVlOptionMenu* pMenu = Pane().GetTypeMenu()->GetMenu(0);
        CButArr* pOn = Pane().GetOnButton();
        return OnFrame(pMenu) && pOn->GetNumButtons() == 1 && OnFrame(pOn->GetButton(0)) &&
               OnFrame(Pane().GetEqKnob(0)->GetKnob()) && OnFrame(Pane().GetEqKnob(2)->GetKnob());
    }
    // User equalisers start at slot 2, so list entry k is slot k + 2. The vector holds each one's
    // frequency in list order, which lets tests compare a speaker's equalisers before and after
    // remove or paste.
    std::vector<float> Freqs(uint32_t spk)
    {
        std::vector<float> v;
        for (uint32_t k = 0; k < UserEqs(spk); ++k)
            v.push_back(Read(BandIndex(spk, k + 2, kPidMonEqFrequency)));
        return v;
    }
};

TEST_F(SpkEqTest, SpeakerList_NamesTheRolesAndSelectsTheFirst)
{
    CButArr* pList = Pane().GetSpeakerList();
    ASSERT_EQ(pList->GetNumButtons(), 3u);
    EXPECT_EQ(pList->GetButton(0)->GetOffText(), "Left");
    EXPECT_EQ(pList->GetButton(1)->GetOffText(), "Right");
    EXPECT_EQ(pList->GetButton(2)->GetOffText(), "Low freq. effect");
    EXPECT_EQ(Pane().GetSpeaker(), 0);
    EXPECT_TRUE(pList->GetButtonVal(0));
    EXPECT_EQ(Pane().GetEqList()->GetNumButtons(), 2u);
    EXPECT_EQ(Pane().GetEqList()->GetButton(1)->GetOffText(), "Eq 2");
    // No equaliser is selected after opening, so the controls stay hidden even though Left has
    // two.
    EXPECT_FALSE(EqControlsShown());
}

TEST_F(SpkEqTest, AnotherSpeaker_ClearsTheEqualiserAndHidesItsControls)
{
    SelectEq(1);
    // List position 1 maps to slot 3, by the k + 2 offset.
    EXPECT_EQ(Pane().GetSlot(), 3);
    EXPECT_TRUE(EqControlsShown());
    EXPECT_TRUE(Pane().GetControlButtons()->GetButtonAvail(2));
    SelectSpeaker(kRight);
    EXPECT_EQ(Pane().GetSpeaker(), 1);
    EXPECT_EQ(Pane().GetSlot(), -1);
    EXPECT_FALSE(EqControlsShown());
    // Control button 2 is available only while an equaliser is selected.
    EXPECT_FALSE(Pane().GetControlButtons()->GetButtonAvail(2));
    // The small profile gives Right five user equalisers, and changing speaker leaves none of them
    // selected.
    EXPECT_EQ(Pane().GetEqList()->GetNumButtons(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_FALSE(Pane().GetEqList()->GetButtonVal(i));
    EXPECT_FALSE(Pane().GetSpeakerList()->GetButtonVal(0));
    EXPECT_TRUE(Pane().GetSpeakerList()->GetButtonVal(1));
}

TEST_F(SpkEqTest, Controls_WriteTheSelectedEqualiserOnItsChannelWord)
{
    SelectSpeaker(kRight);
    SelectEq(2);  // slot 4
    ASSERT_EQ(Pane().GetSlot(), 4);
    const uint32_t on = BandIndex(kRight, 4, kPidMonEqActive);
    // The loaded profile has this equaliser switched on, so the click below must turn it to 0.
    ASSERT_EQ(Read(on), 1.0f);
    ClickButton(Pane().GetOnButton(), 0);
    EXPECT_EQ(Read(on), 0.0f);
    // Typed: rounded to the step (1 Hz), clamped, read back into the field.
    struct CASE {
        uint32_t knob;
        uint32_t id;
        const char* typed;
        float stored;
    };
    // Expected values are worked through the knobs' ranges and steps. 1234.6 rounds to 1235 and
    // 30000 clamps to 20000 Hz; -3.04 rounds to -3 and 40 clamps to 12; 2.345 becomes 2.35 and 0.1
    // is raised to the minimum 0.5.
    const CASE aCases[] = {
        {0, kPidMonEqFrequency, "1234.6", 1235.0f},
        {0, kPidMonEqFrequency, "30000", 20000.0f},
        {1, kPidMonEqGain, "-3.04", -3.0f},
        {1, kPidMonEqGain, "40", 12.0f},
        {2, kPidMonEqQ, "2.345", 2.35f},
        {2, kPidMonEqQ, "0.1", 0.5f},
    };
    for (const CASE& c : aCases) {
        Type(Pane().GetEqKnob(c.knob)->GetField(), c.typed);
        EXPECT_NEAR(Read(BandIndex(kRight, 4, c.id)), c.stored, 1e-4) << c.typed;
        // The field shows the stored value, not the typed text.
        EXPECT_NEAR(Pane().GetEqKnob(c.knob)->GetField()->getValue(), c.stored, 1e-4) << c.typed;
        // Only that slot of that speaker.
        EXPECT_NE(Read(BandIndex(kRight, 3, c.id)), c.stored) << c.typed;
    }
    // The set's switches.
    ClickButton(Pane().GetGeneralButtons(), 0);
    // General buttons act on set-wide parameters, addressed through SetIndex rather than a
    // speaker's channel word.
    EXPECT_EQ(Read(SetIndex(kPidMonAllEqActive)), 0.0f);
    ClickButton(Pane().GetGeneralButtons(), 1);
    EXPECT_EQ(Read(SetIndex(kPidMonGroupBassMngtActive)), 0.0f);
    // Clicking button 1 does not touch button 0, which keeps the off state from the first click.
    EXPECT_FALSE(Pane().GetGeneralButtons()->GetButtonVal(0));
}

// A turned knob writes its parameter on the selected equaliser (the delay knob on the selected
// speaker) and nothing beside it; the knob shows what the profile stored and what it reports.
TEST_F(SpkEqTest, TurnedKnobs_WriteTheSelectedEqualiserOrSpeakerAndShowTheProfile)
{
    SelectSpeaker(kRight);
    SelectEq(2);  // slot 4
    ASSERT_EQ(Pane().GetSlot(), 4);
    // ~0u starts each index as a value no lookup returns, so a failed lookup cannot pass as index
    // 0.
    uint32_t nDelay = ~0u, nLeftDelay = ~0u;
    // Delay belongs to the speaker, so its channel word has zero slot bits: (set << 16) | speaker.
    ASSERT_EQ(Mon().GetParamIndex(kPidMonElementDelay, (m_nSet << 16) | kRight, &nDelay), PR_DONE);
    ASSERT_EQ(Mon().GetParamIndex(kPidMonElementDelay, (m_nSet << 16) | kLeft, &nLeftDelay), PR_DONE);
    struct CASE {
        int32_t knob;  // -1: the delay knob
        uint32_t index;
        uint32_t neighbour;  // the same parameter on another equaliser or speaker
        float reported;
    };
    // The neighbour for an equaliser knob is slot 3 of the same speaker; for the delay knob it is
    // the Left speaker. This checks that a drag writes only its own channel word.
    const CASE aCases[] = {
        {0, BandIndex(kRight, 4, kPidMonEqFrequency), BandIndex(kRight, 3, kPidMonEqFrequency), 700.0f},
        {1, BandIndex(kRight, 4, kPidMonEqGain), BandIndex(kRight, 3, kPidMonEqGain), 3.0f},
        {2, BandIndex(kRight, 4, kPidMonEqQ), BandIndex(kRight, 3, kPidMonEqQ), 2.0f},
        {-1, nDelay, nLeftDelay, 1.5f},
    };
    for (const CASE& c : aCases) {
        auto knob = [&] { return c.knob < 0 ? Pane().GetDelayKnob() : Pane().GetEqKnob(c.knob); };
        const float fBefore = Read(c.index), fNeighbour = Read(c.neighbour);
        DragKnob(knob(), 30);
        EXPECT_GT(Read(c.index), fBefore) << c.knob;
        EXPECT_EQ(Read(c.neighbour), fNeighbour) << c.knob;
        EXPECT_NEAR(knob()->GetField()->getValue(), Read(c.index), 1e-3) << c.knob;
        // A direct SetParam stands for the profile reporting a value; the knob must follow it with
        // no user input.
        ASSERT_EQ(Mon().SetParam(c.index, c.reported, nullptr, 0, false, false, 0, false, false), PR_DONE);
        EXPECT_NEAR(knob()->GetField()->getValue(), c.reported, 1e-3) << c.knob;
    }

    // A low pass turns its slope instead, from a reported 6 dB per octave up by whole steps of
    // 6 (how many depends on how the toolkit merges the drag's moves).
    SelectSpeaker(kLeft);
    SelectEq(0);
    // Type 32 is the low pass, which turns the second knob into the slope knob.
    SetBand(kLeft, 2, kPidMonEqType, 32);
    ASSERT_EQ(Pane().GetEqKnob(1)->GetKnob()->getTag(), CSpkEq::kTagSlope);
    const uint32_t nSlope = BandIndex(kLeft, 2, kPidMonEqSlope);
    SetBand(kLeft, 2, kPidMonEqSlope, 6);
    EXPECT_EQ(Pane().GetEqKnob(1)->GetField()->getValue(), 6.0f);
    DragKnob(Pane().GetEqKnob(1), 100);
    const float fSlope = Read(nSlope);
    EXPECT_GT(fSlope, 6.0f);
    // Whatever the number of merged drag steps, the slope lands on a multiple of 6.
    EXPECT_EQ(std::fmod(fSlope, 6.0f), 0.0f) << fSlope;
    EXPECT_EQ(Pane().GetEqKnob(1)->GetField()->getValue(), fSlope);
}

TEST_F(SpkEqTest, TypeMenu_ListsOnlyAcceptedTypesInCodeOrderAndWritesTheCode)
{
    SelectEq(0);
    CVlOptionMenu* pMenu = Pane().GetTypeMenu()->GetMenu(0);
    ASSERT_NE(pMenu, nullptr);
    const uint32_t type = BandIndex(kLeft, 2, kPidMonEqType);
    PARAM_DEF def;
    ASSERT_EQ(Mon().GetParamDef(type, &def), PR_DONE);
    std::vector<int32_t> vAccepted;
    // Every code from 0 to def.max is probed with CheckCaps, which builds the accepted list
    // independently of the pane.
    for (int32_t v = 0; v <= static_cast<int32_t>(def.max); ++v)
        if (Mon().CheckCaps(type, static_cast<float>(v), 0) == PR_DONE)
            vAccepted.push_back(v);
    ASSERT_GE(vAccepted.size(), 3u);
    // The test requires the profile to refuse at least one code, so the menu's filtering is
    // actually exercised.
    ASSERT_LT(vAccepted.size(), static_cast<size_t>(def.max) + 1);  // the profile refuses some
    std::vector<int32_t> vListed;
    for (int32_t i = 0; i < pMenu->getNbEntries(); ++i)
        vListed.push_back(pMenu->getEntry(i)->getTag());
    EXPECT_EQ(vListed, vAccepted);
    EXPECT_TRUE(std::is_sorted(vListed.begin(), vListed.end()));
    // The current type (parametric, 8) is the chosen entry; picking another writes its code.
    const auto it = std::find(vListed.begin(), vListed.end(), 32);
    ASSERT_NE(it, vListed.end());
    // The menu value is an entry position, not a type code, so the code is read from the entry's
    // tag.
    EXPECT_EQ(pMenu->getEntry(static_cast<int32_t>(pMenu->getValue()))->getTag(), 8);
    pMenu->setValue(static_cast<float>(it - vListed.begin()));
    // The pane's valueChanged is called directly, as a user's pick would trigger it.
    Pane().valueChanged(pMenu);
    EXPECT_EQ(Read(type), 32.0f);
    // The profile's report rebuilt the menu; the chosen entry follows.
    pMenu = Pane().GetTypeMenu()->GetMenu(0);
    EXPECT_EQ(pMenu->getEntry(static_cast<int32_t>(pMenu->getValue()))->getTag(), 32);
}

TEST_F(SpkEqTest, SecondKnob_IsGainSlopeOrUnavailable)
{
    SelectEq(0);
    CVlKnobView* pKnob = Pane().GetEqKnob(1);
    EXPECT_EQ(pKnob->GetBackground()->GetTitle(), "Gain");
    EXPECT_EQ(pKnob->GetKnob()->getTag(), CSpkEq::kTagGain);
    // A low pass has no gain: the profile refuses it, and the knob offers the slope.
    SetBand(kLeft, 2, kPidMonEqType, 32);
    EXPECT_EQ(pKnob->GetBackground()->GetTitle(), "Slope");
    EXPECT_EQ(pKnob->GetKnob()->getTag(), 0x9308);
    EXPECT_EQ(pKnob->GetField()->getTag(), 0x9309);
    EXPECT_TRUE(OnFrame(pKnob->GetKnob()));
    // Slope moves in steps of 6, so the typed 13 is stored as 12.
    Type(pKnob->GetField(), "13");
    EXPECT_EQ(Read(BandIndex(kLeft, 2, kPidMonEqSlope)), 12.0f);
}

TEST_F(SpkEqTest, SecondKnob_RefusedGainAndSlopeMakeItUnavailable)
{
    // The same profile behind parameters that refuse both.
    m_pEditor.reset();
    CRefusingProfile refusing(m_pProf.get());
    refusing.m_vRefused = {kPidMonEqGain, kPidMonEqSlope};
    m_pEditorProf = &refusing;
    Open();
    SelectEq(0);
    ASSERT_EQ(Pane().GetSlot(), 2);
    CVlKnobView* pKnob = Pane().GetEqKnob(1);
    EXPECT_FALSE(OnFrame(pKnob->GetKnob()));
    EXPECT_TRUE(OnFrame(Pane().GetEqKnob(0)->GetKnob()));
    EXPECT_TRUE(OnFrame(Pane().GetEqKnob(2)->GetKnob()));
    // The editor holds a pointer to the local wrapper, so it must be destroyed before that wrapper
    // goes out of scope.
    m_pEditor.reset();
}

TEST_F(SpkEqTest, RemoveEq_SelectsTheOneBelowOrNone)
{
    SelectSpeaker(kRight);
    const std::vector<float> before = Freqs(kRight);  // 200, 400, ... 1000
    SelectEq(0);                                      // slot 2
    Command(CSpkEq::kTagRemoveEq);
    EXPECT_EQ(UserEqs(kRight), 4u);
    // After the first equaliser is removed, there is none below it to select.
    EXPECT_EQ(Pane().GetSlot(), -1);
    EXPECT_FALSE(EqControlsShown());
    SelectEq(2);  // slot 4
    Command(CSpkEq::kTagRemoveEq);
    EXPECT_EQ(UserEqs(kRight), 3u);
    EXPECT_EQ(Pane().GetSlot(), 3);
    EXPECT_TRUE(Pane().GetEqList()->GetButtonVal(1));
    EXPECT_EQ(Pane().GetEqList()->GetNumButtons(), 3u);
    // The equalisers at list positions 0 and then 2 (originally 3) were removed, leaving original
    // entries 1, 2 and 4 in order.
    EXPECT_EQ(Freqs(kRight), (std::vector<float>{before[1], before[2], before[4]}));
}

TEST_F(SpkEqTest, AddEq_SelectsTheNewEqualiser)
{
    SelectSpeaker(kSub);
    // The Low freq. effect speaker starts with no user equalisers, so the new one takes slot 2.
    EXPECT_EQ(Pane().GetEqList()->GetNumButtons(), 0u);
    Command(CSpkEq::kTagAddEq);
    EXPECT_EQ(UserEqs(kSub), 1u);
    EXPECT_EQ(Pane().GetSlot(), 2);
    ASSERT_EQ(Pane().GetEqList()->GetNumButtons(), 1u);
    EXPECT_TRUE(Pane().GetEqList()->GetButtonVal(0));
    EXPECT_TRUE(EqControlsShown());
}

TEST_F(SpkEqTest, CopyAndPaste_LeaveExactlyTheCopiedEqualisers)
{
    struct CASE {
        uint32_t from, to, before;
    };
    // Left has two equalisers and Right has five, so one paste shrinks the target from 5 to 2 and
    // the other grows it from 2 to 5.
    const CASE aCases[] = {{kLeft, kRight, 5}, {kRight, kLeft, 2}};
    for (const CASE& c : aCases) {
        // Reloading between cases keeps the first case's paste from changing the second case's
        // source.
        Reload();  // fresh values: the profile as loaded
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<float> copied = Freqs(c.from);
        const float gain = Read(BandIndex(c.from, 3, kPidMonEqGain));
        ASSERT_EQ(UserEqs(c.to), c.before);
        SelectSpeaker(c.from);
        EXPECT_FALSE(Pane().GetControlButtons()->GetButtonAvail(3));
        Command(CSpkEq::kTagCopyAll);
        EXPECT_TRUE(Pane().GetControlButtons()->GetButtonAvail(3));
        SelectSpeaker(c.to);
        SelectEq(0);
        Command(CSpkEq::kTagPasteAll);
        EXPECT_EQ(UserEqs(c.to), copied.size()) << c.from << "->" << c.to;
        EXPECT_EQ(Freqs(c.to), copied) << c.from << "->" << c.to;
        // Slot 3 exists on both speakers. Checking its gain shows that paste carries more than the
        // frequencies.
        EXPECT_EQ(Read(BandIndex(c.to, 3, kPidMonEqGain)), gain);
        EXPECT_EQ(Pane().GetSlot(), -1);
        EXPECT_EQ(Pane().GetEqList()->GetNumButtons(), copied.size());
    }
}

TEST_F(SpkEqTest, CopyOfNoEqualisers_LeavesPasteUnavailable)
{
    SelectSpeaker(kSub);
    Command(CSpkEq::kTagCopyAll);
    // Copying a speaker with no equalisers copies nothing, so paste (position 3) stays
    // unavailable.
    EXPECT_EQ(Pane().GetCopyCount(), 0u);
    EXPECT_FALSE(Pane().GetControlButtons()->GetButtonAvail(3));
}

TEST_F(SpkEqTest, DelayKnob_TakesTheSpeakersDelayWithTwoDecimals)
{
    CVlKnobView* pDelay = Pane().GetDelayKnob();
    ASSERT_TRUE(OnFrame(pDelay->GetKnob()));
    EXPECT_EQ(pDelay->GetField()->getPrecision(), 2);
    SelectSpeaker(kRight);
    Type(pDelay->GetField(), "1.234");
    uint32_t i = ~0u;
    Mon().GetParamIndex(kPidMonElementDelay, (m_nSet << 16) | kRight, &i);
    // With two decimals, the typed 1.234 is stored and shown as 1.23.
    EXPECT_NEAR(Read(i), 1.23f, 1e-4);
    EXPECT_NEAR(pDelay->GetField()->getValue(), 1.23f, 1e-4);
}

TEST(SpkEqDecimals, StepGivesDecimals)
{
    // Each pair gives a step and the decimal count expected from StepDecimals. Zero and negative
    // steps fall back to 1, as the last two cases show.
    const std::pair<float, uint32_t> aCases[] = {{0.01f, 2}, {0.1f, 1}, {1.0f, 0}, {0.001f, 3},
                                                 {0.5f, 0},  {2.0f, 1}, {0.0f, 1}, {-1.0f, 1}};
    for (const auto& c : aCases)
        EXPECT_EQ(StepDecimals(c.first), c.second) << c.first;
}

}  // namespace
