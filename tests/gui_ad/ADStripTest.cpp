/*
 * Tests for the AD strip of the GUI harness. Each test describes one or more fake units, opens the
 * editor, then drives a control either through the toolkit path (`ToolkitClick`, `UserSets`) or
 * through real mouse input (`Drag`, `ClickButton`). It then checks the parameter writes the fake
 * recorded since the last `ClearWrites`, or it makes the fake report a value or capability and
 * checks what the strip shows. `AddUnit` must come before `Open`, because the strips are built
 * from the units present when the editor opens. The small helpers find level buttons by their text
 * and list the pressed ones, so the checks do not depend on button order.
 */
#include <cmath>
#include <cstring>
#include <functional>

#include "tests/gui_ad/ADTestFixture.h"

namespace adtest {
namespace {

using VSTGUI::CControl;

// A click on an on/off button as the toolkit does it: toggle, then tell the listener.
void ToolkitClick(CVlButton* pButton, bool bAlt = false)
{
    // A fatal gtest assertion only returns from the current function, which is why the helpers are
    // `void`. A null button ends the helper and the test records the failure.
    ASSERT_NE(pButton, nullptr);
    // The value flips between the button's own limits, for example 0 to 1 when min is 0 and max is
    // 1. Any value other than max goes to max.
    pButton->setValue(pButton->getValue() == pButton->getMax() ? pButton->getMin() : pButton->getMax());
    // The alternate flag is set before `valueChanged`, so the listener reads it during the same
    // notification.
    pButton->setAlt(bAlt);
    pButton->valueChanged();
}

// A user change of any control: the alternate state first, as the drag helper sets it.
void UserSets(CControl* pControl, float fValue, bool bAlt = false)
{
    ASSERT_NE(pControl, nullptr);
    // Alt comes before the value so the listener sees both when `valueChanged` fires.
    pControl->setAlt(bAlt);
    pControl->setValue(fValue);
    pControl->valueChanged();
}

// Looks up a level button by its off text, for example "24 dBu". It returns nullptr when the row
// is missing or no text matches, and `ToolkitClick` then fails on that nullptr.
CVlButton* LevelButton(CADStrip* pStrip, const char* pText)
{
    CButArr* pRow = pStrip->GetLevelButtons();
    for (uint32_t i = 0; pRow && i < pRow->GetNumButtons(); ++i)
        if (pRow->GetButton(i)->GetOffText() == pText)
            return pRow->GetButton(i);
    return nullptr;
}

// Collects, in row order, the off texts of the level buttons whose value reads as pressed. Unlike
// `LevelButton`, it expects the row to exist.
std::vector<std::string> PressedLevels(CADStrip* pStrip)
{
    std::vector<std::string> v;
    CButArr* pRow = pStrip->GetLevelButtons();
    for (uint32_t i = 0; i < pRow->GetNumButtons(); ++i)
        if (pRow->GetButtonVal(i))
            v.push_back(pRow->GetButton(i)->GetOffText());
    return v;
}

// --- Line level steps ------------------------------------------------------------------------

TEST_F(AdFixture, LevelButtons_NetworkUnitsRealLineLevel_NoneOfferedAndTheLineFaderHidden)
{
    // With the real line level of a network table (`bIntLineLevel` false), the strip offers no
    // level steps. The first level button and the line fader stay off the frame.
    AddUnit({.nChans = 1, .fType = 0, .bIntLineLevel = false});
    Open();
    CADStrip* s = Strip(0);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->IsLevelAvail());
    EXPECT_FALSE(OnFrame(s->GetLevelButtons()->GetButton(0)));
    EXPECT_FALSE(OnFrame(s->GetFaderStrip()->GetFader()));
}

// The 9 to 30 dBu range in 3 dB steps gives (30 - 9) / 3 + 1 = 8 buttons. Button 0 is the highest,
// and its tag offset follows the button index.
TEST_F(AdFixture, LevelButtons_ClipLevel9To30_EightButtonsFromThirtyDown)
{
    AddUnit({.nChans = 1, .fType = 0});
    Open();
    CADStrip* s = Strip(0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->IsLevelAvail());
    CButArr* pRow = s->GetLevelButtons();
    ASSERT_EQ(pRow->GetNumButtons(), 8u);
    const char* aTexts[8] = {"30 dBu", "27 dBu", "24 dBu", "21 dBu", "18 dBu", "15 dBu", "12 dBu", "9 dBu"};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(pRow->GetButton(i)->GetOffText(), aTexts[i]) << i;
        EXPECT_EQ(pRow->GetButton(i)->getTag(), CADStrip::kTagLevel + static_cast<int32_t>(i));
        EXPECT_TRUE(OnFrame(pRow->GetButton(i))) << i;
    }
    EXPECT_EQ(pRow->GetBackground()->GetTitle(), "Max");
}

// A reported level picks the nearest step and puts the remainder on the fader. 19.4 is nearer 18
// and leaves a trim of +1.4. 19.5 lies midway between 18 and 21 and goes up to 21 with a trim of
// -1.5. The step index counts from 9 dBu (step 0) upwards, the reverse of the button order. The
// fader clamp closes on the side with no further step: low 0 at 9 dBu, high 0 at 30 dBu. The gain
// field always shows the full level.
TEST_F(AdFixture, LineLevel_ReportedLevelSelectsItsStepAndShowsTheRestOnTheFader)
{
    AddUnit({.nChans = 1, .fType = 0});
    Open();
    CADStrip* s = Strip(0);
    struct CASE {
        float fLevel;
        const char* pPressed;
        int32_t nStep;
        float fTrim;
        float fClampLow, fClampHigh;
    };
    const CASE aCases[] = {
        {19.4f, "18 dBu", 3, 1.4f, -1.5f, 1.5f}, {19.5f, "21 dBu", 4, -1.5f, -1.5f, 1.5f},
        {9.0f, "9 dBu", 0, 0.0f, 0.0f, 1.5f},    {30.0f, "30 dBu", 7, 0.0f, -1.5f, 0.0f},
        {18.0f, "18 dBu", 3, 0.0f, -1.5f, 1.5f},
    };
    // Cases run in sequence on the same strip, and each injection replaces the level the previous
    // case left.
    for (const CASE& c : aCases) {
        // Stored nowhere: an integer parameter of the fake would round the level.
        P().Inject(PCR_VALUE, Idx(kPidLineClipLevel, 0), c.fLevel);
        EXPECT_EQ(PressedLevels(s), std::vector<std::string>{c.pPressed}) << c.fLevel;
        EXPECT_EQ(s->GetLineStep(), c.nStep) << c.fLevel;
        CVlVertSlider* pFader = s->GetFaderStrip()->GetFader();
        EXPECT_NEAR(pFader->getValue(), c.fTrim, 1e-4) << c.fLevel;
        EXPECT_NEAR(s->GetFaderStrip()->GetGainField()->getValue(), c.fLevel, 1e-4) << c.fLevel;
        EXPECT_FLOAT_EQ(pFader->GetClampLow(), c.fClampLow) << c.fLevel;
        EXPECT_FLOAT_EQ(pFader->GetClampHigh(), c.fClampHigh) << c.fLevel;
    }
}

// The unit starts at 18 dBu, so exactly one button, "18 dBu", is pressed before any click.
TEST_F(AdFixture, LevelButton_WritesTheLevelOfItsStepAndNothingForTheSelectedOne)
{
    AddUnit({.nChans = 1, .fType = 0, .fLineLevel = 18});
    Open();
    CADStrip* s = Strip(0);
    ASSERT_EQ(PressedLevels(s), std::vector<std::string>{"18 dBu"});

    ClearWrites();
    // The toolkit click toggles the selected button off, yet the strip keeps it pressed and writes
    // nothing.
    ToolkitClick(LevelButton(s, "18 dBu"));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(PressedLevels(s), std::vector<std::string>{"18 dBu"});

    // Another step writes that step's level as is, with no trim: 24.0 for "24 dBu".
    ToolkitClick(LevelButton(s, "24 dBu"));
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0], std::make_pair(Idx(kPidLineClipLevel, 0), 24.0f));
    // The unit's echo moves the mark.
    EXPECT_EQ(PressedLevels(s), std::vector<std::string>{"24 dBu"});
}

// The level row is flagged unavailable. The buttons are still offered, but no click writes, and no
// step is marked because no level can be read.
TEST_F(AdFixture, LevelButton_UnreadableLevelWritesNothing)
{
    AddUnit({.nChans = 1, .fType = 0, .lineLevelFlags = PARAM_FLAG_UNAVAILABLE});
    Open();
    CADStrip* s = Strip(0);
    ASSERT_TRUE(s->IsLevelAvail());
    ClearWrites();
    ToolkitClick(LevelButton(s, "24 dBu"));
    ToolkitClick(LevelButton(s, "9 dBu"));
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(PressedLevels(s).empty());
}

// The fader drives the trim around the 18 dBu base. A full +1.5 would give 19.5, which selects the
// 21 step, so the top stays below it and 19 is written. At -0.4 the trim gives 17.6, written as
// 18. At -1.5 it gives 16.5, written as 17.
TEST_F(AdFixture, LineFader_TrimNeverReachesTheNextStep)
{
    AddUnit({.nChans = 1, .fType = 0, .fLineLevel = 18});
    Open();
    CADStrip* s = Strip(0);
    CVlVertSlider* pFader = s->GetFaderStrip()->GetFader();
    struct CASE {
        float fFader;
        float fWritten;
    };
    // Step 3 of 9..30 at step 1: base 18; the top of the trim is 18 + 1.5 - 1, quantised.
    const CASE aCases[] = {{1.5f, 19.0f}, {0.0f, 18.0f}, {-0.4f, 18.0f}, {-1.5f, 17.0f}};
    for (const CASE& c : aCases) {
        ClearWrites();
        UserSets(pFader, c.fFader);
        ASSERT_EQ(Writes().size(), 1u) << c.fFader;
        EXPECT_EQ(Writes()[0], std::make_pair(Idx(kPidLineClipLevel, 0), c.fWritten)) << c.fFader;
    }
}

// --- Gain fader and group mode ---------------------------------------------------------------

TEST_F(AdFixture, MicFader_GroupedWritesGroupGainDifferenceAlternateWritesOwnGain)
{
    // The unit is in group 2 with its own mic gain at 20. A plain move writes the group gain of
    // group 2, at index 1, as the fader minus the own gain: 26 - 20 = 6 and 12.5 - 20 = -7.5. An
    // alternate move writes the own gain directly.
    AddUnit({.nChans = 2, .fType = 1, .fMicGain = 20, .fGroup = 2});
    Open();
    CADStrip* s = Strip(0);
    struct CASE {
        const char* name;
        bool bAlt;
        float fFader;
        uint32_t nIndex;
        float fWritten;
    };
    const CASE aCases[] = {
        {"grouped", false, 26.0f, Idx(kPidAdGroupGain, 1), 6.0f},
        {"grouped, below own gain", false, 12.5f, Idx(kPidAdGroupGain, 1), -7.5f},
        {"alternate", true, 30.0f, Idx(kPidMicGain, 0), 30.0f},
    };
    for (const CASE& c : aCases) {
        // Each case restarts from an own gain of 20, so the expected differences do not depend on
        // the previous case.
        P().Store(Idx(kPidMicGain, 0), 20.0f);
        ClearWrites();
        UserSets(s->GetFaderStrip()->GetFader(), c.fFader, c.bAlt);
        ASSERT_EQ(Writes().size(), 1u) << c.name;
        EXPECT_EQ(Writes()[0], std::make_pair(c.nIndex, c.fWritten)) << c.name;
    }
}

TEST_F(AdFixture, MicFader_WithoutGroupOrInLineModeWritesOwnGain)
{
    // Unit A has no group, and unit B has a group but is in Line mode. Both faders write their own
    // parameter, each to its own unit's fake.
    AddUnit({.key = L"A", .id = 1, .nChans = 1, .fType = 1, .fMicGain = 20, .fGroup = 0});
    AddUnit({.key = L"B", .id = 2, .nChans = 1, .fType = 0, .fLineLevel = 18, .fGroup = 3});
    Open();
    ClearWrites();
    UserSets(Strip(0)->GetFaderStrip()->GetFader(), 25.0f);
    // The Line fader at trim 0 writes B's line level unchanged, 18. Its group 3 plays no part.
    UserSets(Strip(1)->GetFaderStrip()->GetFader(), 0.0f);
    ASSERT_EQ(Writes(0).size(), 1u);
    EXPECT_EQ(Writes(0)[0], std::make_pair(Idx(kPidMicGain, 0, 0), 25.0f));
    ASSERT_EQ(Writes(1).size(), 1u);
    EXPECT_EQ(Writes(1)[0], std::make_pair(Idx(kPidLineClipLevel, 0, 1), 18.0f));
}

TEST_F(AdFixture, GroupedMute_WritesGroupMute)
{
    // Group 5 maps to group mute index 4. The click toggles mute from 0 to 1, and that value is
    // written.
    AddUnit({.nChans = 1, .fType = 2, .fGroup = 5});
    Open();
    ClearWrites();
    ToolkitClick(Strip(0)->GetSwitchRow()->GetButton(3));
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0], std::make_pair(Idx(kPidAdGroupMute, 4), 1.0f));
    ClearWrites();
    // With alt, the same button writes the channel's own mute instead of the group's.
    ToolkitClick(Strip(0)->GetSwitchRow()->GetButton(3), true);
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].first, Idx(kPidAdMute, 0));
}

// A typed gain is quantised and clamped before it is written. 20.34 becomes 20.3, 33.76 becomes
// 33.8, -40 is raised to -18 and 99 is lowered to 71. The field then shows the written value, not
// the typed one.
TEST_F(AdFixture, TypedGain_QuantisedClampedWrittenAndShownInTheField)
{
    AddUnit({.nChans = 1, .fType = 1});
    Open();
    CVlTextEdit* pField = Strip(0)->GetFaderStrip()->GetGainField();
    struct CASE {
        float fTyped;
        float fWritten;
    };
    // The unit's step is 0.1 dB and its usable range -18 to 71 dB.
    const CASE aCases[] = {{20.34f, 20.3f}, {33.76f, 33.8f}, {-40.0f, -18.0f}, {99.0f, 71.0f}};
    for (const CASE& c : aCases) {
        ClearWrites();
        UserSets(pField, c.fTyped);
        ASSERT_EQ(Writes().size(), 1u) << c.fTyped;
        EXPECT_EQ(Writes()[0].first, Idx(kPidMicGain, 0)) << c.fTyped;
        EXPECT_NEAR(Writes()[0].second, c.fWritten, 1e-4) << c.fTyped;
        EXPECT_NEAR(pField->getValue(), c.fWritten, 1e-4) << c.fTyped;
    }
}

// The colour at the group ring's place on the fader (its left edge, half way down).
class AdRing : public AdFixture {
protected:
    // Renders the frame and samples one pixel just inside the fader's left edge. The comparisons
    // that follow only test this colour for equality, so no particular ring colour is assumed.
    QColor RingPixel()
    {
        const CRect r = Strip(0)->GetFaderStrip()->GetFader()->getViewSize();
        const QColor c = DrawnPixel(r.left + 1.6, r.top + r.getHeight() / 2);
        EXPECT_TRUE(c.isValid());
        return c;
    }
};

// The ring colour with group 2 and the colour with no group are captured first, and they must
// differ for the later checks to mean anything. An alternate drag hides the ring at once. It stays
// hidden after the first timer tick, returns on the second and stays after a third.
TEST_F(AdRing, AlternateDragHidesRingUntilSecondTick)
{
    AddUnit({.nChans = 1, .fType = 1, .fGroup = 2});
    Open();
    CADStrip* s = Strip(0);
    const QColor shown = RingPixel();
    // Reporting group 0 gives the no-ring colour, then group 2 restores the starting state.
    P().UnitReports(Idx(kPidAdGroup, 0), 0);
    const QColor none = RingPixel();
    ASSERT_NE(shown, none);
    P().UnitReports(Idx(kPidAdGroup, 0), 2);
    ASSERT_EQ(RingPixel(), shown);

    UserSets(s->GetFaderStrip()->GetFader(), 30.0f, true);
    EXPECT_EQ(RingPixel(), none);
    Ad()->TimerTick();
    EXPECT_EQ(RingPixel(), none);
    Ad()->TimerTick();
    EXPECT_EQ(RingPixel(), shown);
    Ad()->TimerTick();
    EXPECT_EQ(RingPixel(), shown);
}

// A mouse drag on the fader with modifier keys, as the window system delivers it.
TEST_F(AdRing, FaderDrag_AltOrMetaWritesOwnGainAndHidesRingPlainWritesGroupGain)
{
    // The same fader is dragged upwards once per case. Group 4 maps to group gain index 3.
    AddUnit({.nChans = 1, .fType = 1, .fMicGain = 20, .fGroup = 4});
    Open();
    CVlVertSlider* pFader = Strip(0)->GetFaderStrip()->GetFader();
    const QColor shown = RingPixel();
    struct CASE {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        uint32_t nIndex;
        bool bRingHidden;
    };
    const CASE aCases[] = {
        {"plain", Qt::NoModifier, Idx(kPidAdGroupGain, 3), false},
        {"alt", Qt::AltModifier, Idx(kPidMicGain, 0), true},
        {"meta", Qt::MetaModifier, Idx(kPidMicGain, 0), true},
    };
    ASSERT_NE(Widget(), nullptr);
    for (const CASE& c : aCases) {
        ClearWrites();
        // The fader moves only when its handle is taken.
        const CRect h = pFader->getHandleRect();
        const QPoint from(static_cast<int>(h.getCenter().x), static_cast<int>(h.getCenter().y));
        const QPoint to(from.x(), from.y() - 25);
        Drag(from, to, 1, c.modifiers);
        ASSERT_FALSE(Writes().empty()) << c.name;
        // A drag can produce several writes, and every one of them must go to the case's index.
        for (const auto& w : Writes())
            EXPECT_EQ(w.first, c.nIndex) << c.name;
        EXPECT_EQ(RingPixel() == shown, !c.bRingHidden) << c.name;
        // Two ticks bring the ring back after a hiding drag, so each case starts with the ring
        // shown.
        Ad()->TimerTick();
        Ad()->TimerTick();
        EXPECT_EQ(RingPixel(), shown) << c.name;
    }
}

// Group 0 shows no ring and the menu reads "-". Group 32 still shows a ring and reads "G32". An
// injected 33 falls outside the groups and hides the ring again.
TEST_F(AdRing, GroupBeyond32HidesRingAndNoGroupReadsDash)
{
    AddUnit({.nChans = 1, .fType = 1, .fGroup = 0});
    Open();
    CADStrip* s = Strip(0);
    const QColor none = RingPixel();
    EXPECT_EQ(s->GetGroupMenu()->valueToText(0), "-");
    P().UnitReports(Idx(kPidAdGroup, 0), 32);
    const QColor g32 = RingPixel();
    EXPECT_NE(g32, none);
    EXPECT_EQ(s->GetGroupMenu()->valueToText(0), "G32");
    P().Inject(PCR_VALUE, Idx(kPidAdGroup, 0), 33);
    EXPECT_EQ(RingPixel(), none);
}

TEST(AdGroupMenuText, ValueToText)
{
    // A menu with 33 entries, standing for the values 0 to 32, which `AdGrpMenuString` is checked
    // against.
    auto pMenu = VSTGUI::makeOwned<CVlOptionMenu>(CRect(0, 0, 26, 20), nullptr, 0, nullptr, nullptr);
    for (int32_t v = 0; v <= 32; ++v) {
        auto pItem = VSTGUI::makeOwned<VSTGUI::CMenuItem>("x", v);
        pMenu->addEntry(pItem.get());
    }
    struct CASE {
        float fValue;
        void* pMenu;
        bool bResult;
        const char* pText;
    };
    const CASE aCases[] = {
        {0, pMenu.get(), true, "-"},  {1, pMenu.get(), true, "G1"}, {32, pMenu.get(), true, "G32"},
        {33, pMenu.get(), false, ""}, {-1, pMenu.get(), false, ""}, {3, nullptr, false, ""},
    };
    for (const CASE& c : aCases) {
        // The buffer starts zeroed, so a call that returns false and writes nothing compares as
        // the empty string.
        char ac[256] = {0};
        // 0 maps to "-" and 1 to 32 map to "G" plus the number. 33, -1 and a null menu all return
        // false with an empty text, even for a value that is in range.
        EXPECT_EQ(CADStrip::AdGrpMenuString(c.fValue, ac, c.pMenu), c.bResult) << c.fValue;
        EXPECT_STREQ(ac, c.pText) << c.fValue;
    }
}

// --- Input type ------------------------------------------------------------------------------

TEST_F(AdFixture, InputTypeButton_TextsRangeAndImageFollowTheTypesTheUnitAccepts)
{
    // One unit per case, with the refused input types marked `PR_BAD_ENUM`. The button spans the
    // accepted types. Line only gives min = max = 0, "Line" on both sides, and the inactive image.
    // Line and mic give 0 to 1. Mic and inst give 1 to 2. With all three accepted, the button also
    // offers Mic/Inst over 1 to 2.
    struct CASE {
        const char* name;
        std::vector<float> vRefused;
        float fType;
        const char* pOff;
        const char* pOn;
        const char* pTip;
        float fMin, fMax;
        bool bSelected;
    };
    const CASE aCases[] = {
        {"line only", {1, 2}, 0, "Line", "Line", "Line only", 0, 0, false},
        {"line and mic", {2}, 1, "Line", "Mic", "Line/Mic", 0, 1, true},
        {"mic and inst", {0}, 2, "Mic", "Inst", "Mic/Inst", 1, 2, true},
        {"all three", {}, 1, "Mic", "Inst", "Mic/Inst", 1, 2, true},
    };
    uint32_t nId = 1;
    for (const CASE& c : aCases) {
        // Builds the keys A, B, C, D from ids 1 to 4, so every unit has a distinct key.
        const std::wstring key(1, static_cast<wchar_t>(L'A' + nId - 1));
        CFakeVlParams& p = AddUnit({.key = key, .id = nId++, .nChans = 1, .fType = c.fType});
        for (float v : c.vRefused)
            p.SetCapsForValue(p.IndexOf(kPidAdInput, 0), v, PR_BAD_ENUM);
    }
    CHarnessEditor& ed = Open();
    for (uint32_t i = 0; i < std::size(aCases); ++i) {
        const CASE& c = aCases[i];
        CADStrip* s = Strip(i);
        ASSERT_NE(s, nullptr) << c.name;
        CButArr* pRow = s->GetTypeRow();
        ASSERT_EQ(pRow->GetNumButtons(), 1u) << c.name;
        CVlButton* b = pRow->GetButton(0);
        EXPECT_EQ(b->getTag(), CADStrip::kTagInputType) << c.name;
        EXPECT_EQ(b->GetOffText(), c.pOff) << c.name;
        EXPECT_EQ(b->GetOnText(), c.pOn) << c.name;
        EXPECT_EQ(b->getTooltipText(), c.pTip) << c.name;
        EXPECT_EQ(b->getTooltipTitle(), "AD Input") << c.name;
        EXPECT_FLOAT_EQ(b->getMin(), c.fMin) << c.name;
        EXPECT_FLOAT_EQ(b->getMax(), c.fMax) << c.name;
        EXPECT_FLOAT_EQ(b->getValue(), c.fType) << c.name;
        // Narrow beside the group menu.
        EXPECT_EQ(b->getWidth(), 34) << c.name;
        // The editor caches the type button images by width. A button whose min and max are equal
        // must use the inactive image at width 34.
        const auto& cache = c.bSelected ? ed.m_mapAdTypeSel : ed.m_mapAdTypeInactive;
        ASSERT_TRUE(cache.count(34)) << c.name;
        EXPECT_EQ(b->getBackground(), cache.at(34).get()) << c.name;
    }
}

// The input type decides which parameter the fader drives. Mic (1) uses the mic gain. Line (0)
// switches to the line level, brings up the level buttons and shows 18 in the field. Inst (2) uses
// the instrument gain, whose fake row holds 10, and hides the level buttons again.
TEST_F(AdFixture, InputTypeChange_SwitchesFaderBetweenGainAndLineLevel)
{
    AddUnit({.nChans = 1, .fType = 1, .fLineLevel = 18, .fMicGain = 20});
    Open();
    CADStrip* s = Strip(0);
    EXPECT_EQ(s->GetGainIndex(), Idx(kPidMicGain, 0));
    EXPECT_FALSE(s->IsLevelAvail());
    EXPECT_FALSE(OnFrame(s->GetLevelButtons()->GetButton(0)));

    P().UnitReports(Idx(kPidAdInput, 0), 0);
    EXPECT_EQ(s->GetGainIndex(), Idx(kPidLineClipLevel, 0));
    EXPECT_TRUE(s->IsLevelAvail());
    EXPECT_TRUE(OnFrame(s->GetLevelButtons()->GetButton(0)));
    EXPECT_TRUE(OnFrame(s->GetFaderStrip()->GetFader()));
    EXPECT_NEAR(s->GetFaderStrip()->GetGainField()->getValue(), 18.0f, 1e-4);

    P().UnitReports(Idx(kPidAdInput, 0), 2);
    EXPECT_EQ(s->GetGainIndex(), Idx(kPidInstGain, 0));
    EXPECT_FALSE(OnFrame(s->GetLevelButtons()->GetButton(0)));
    EXPECT_NEAR(s->GetFaderStrip()->GetGainField()->getValue(), 10.0f, 1e-4);
}

// The two switch colours must differ, so the centre samples can tell the buttons apart from a
// uniform strip background painted over them.
TEST_F(AdFixture, RebuildAndTypeChange_KeepRowsDrawnAboveTheStripBackground)
{
    AddUnit({.nChans = 2, .fType = 1});
    CHarnessEditor& ed = Open();
    auto centre = [this](uint32_t nSwitch) {
        const CRect r = Strip(0)->GetSwitchRow()->GetButton(nSwitch)->getViewSize();
        return DrawnPixel(r.getCenter().x, r.getCenter().y);
    };
    auto typeCentre = [this] {
        const CRect r = Strip(0)->GetTypeRow()->GetButton(0)->getViewSize();
        return DrawnPixel(r.getCenter().x, r.getCenter().y);
    };
    const QColor phantom = centre(0), mute = centre(3), type = typeCentre();
    ASSERT_NE(phantom, mute);
    // A rebuild that takes the strips again.
    CADStrip* pBefore = Strip(0);
    // `UpdViews` keeps the same strip object, and the buttons must still be drawn over the strip's
    // background afterwards.
    ed.UpdViews();
    ASSERT_EQ(Strip(0), pBefore);
    EXPECT_EQ(centre(0), phantom);
    EXPECT_EQ(centre(3), mute);
    EXPECT_EQ(typeCentre(), type);
    // Type changes re-initialise the fader strip.
    P().UnitReports(Idx(kPidAdInput, 0), 2);
    P().UnitReports(Idx(kPidAdInput, 0), 1);
    EXPECT_EQ(centre(0), phantom);
    EXPECT_EQ(centre(3), mute);
    EXPECT_EQ(typeCentre(), type);
}

// Each case opens a name field for editing, lets the fake report an input type or a change in
// accepted types twice, and then checks that the field, its focus, its text and the fader and LED
// positions are untouched.
TEST_F(AdFixture, InputTypeReport_KeepsTheChannelNameBeingEditedAndItsFocus)
{
    struct CASE {
        const char* name;
        bool bMeters;
        float fType;
        std::function<void()> report;
    };
    const CASE aCases[] = {
        {"same type reported again", true, 1, [this] { P().UnitReports(Idx(kPidAdInput, 0), 1); }},
        {"Mic to Inst", true, 1, [this] { P().UnitReports(Idx(kPidAdInput, 0), 2); }},
        {"what it accepts, Mic", true, 1, [this] { P().ChangeCaps(Idx(kPidAdInput, 0), PR_DONE); }},
        {"what it accepts, Line", true, 0, [this] { P().ChangeCaps(Idx(kPidAdInput, 0), PR_DONE); }},
        {"LEDs instead of meters", false, 1, [this] { P().UnitReports(Idx(kPidAdInput, 0), 1); }},
    };
    for (const CASE& c : aCases) {
        // Drops the previous case's editor, unit A and parameter fakes so `AddUnit` can add unit A
        // again with this case's spec.
        if (m_pEditor) {
            m_pEditor.reset();
            m_Invent.RemoveUnit(L"A");
            m_vParams.clear();
        }
        AddUnit({.nChans = 1, .bMeters = c.bMeters, .fType = c.fType});
        Open();
        CVlStrip* f = Strip(0)->GetFaderStrip();
        VSTGUI::CTextEdit* pName = f->GetNameField(0);
        ASSERT_NE(pName, nullptr) << c.name;
        ASSERT_TRUE(Frame()->setFocusView(pName)) << c.name;
        ASSERT_TRUE(pName->isEditorOpen()) << c.name;
        // The LEDs exist only without meters, so their position is checked only in that case.
        CView* pLed = c.bMeters ? nullptr : f->GetLed1(0);
        const CRect led = pLed ? pLed->getViewSize() : CRect();
        const CRect fader = f->GetFader()->getViewSize();

        c.report();
        // Twice: a second report must not move anything further.
        c.report();

        EXPECT_EQ(f->GetNameField(0), pName) << c.name;
        EXPECT_TRUE(OnFrame(pName)) << c.name;
        EXPECT_EQ(Frame()->getFocusView(), pName) << c.name;
        EXPECT_TRUE(pName->isEditorOpen()) << c.name;
        // "In 1" is the name the field held when editing began. The reports must not replace it.
        EXPECT_EQ(pName->getEditorText(), "In 1") << c.name;
        EXPECT_EQ(f->GetFader()->getViewSize(), fader) << c.name;
        EXPECT_TRUE(OnFrame(f->GetFader())) << c.name;
        if (pLed) {
            EXPECT_EQ(f->GetLed1(0)->getViewSize(), led) << c.name;
        }
    }
}

// --- Other controls --------------------------------------------------------------------------

TEST_F(AdFixture, EachControlWritesItsOwnParameter)
{
    // Each control writes its own channel-0 parameter. Typing 250 into the delay field writes 100,
    // the top of its 0 to 100 range, and the field then shows 100.
    AddUnit({.nChans = 1, .fType = 1});
    Open();
    CADStrip* s = Strip(0);
    struct CASE {
        const char* name;
        CControl* pControl;
        float fValue;
        uint32_t nIndex;
        float fWritten;
    };
    const CASE aCases[] = {
        {"48", s->GetSwitchRow()->GetButton(0), 1, Idx(kPidPhantomPower, 0), 1},
        {"LC", s->GetSwitchRow()->GetButton(1), 1, Idx(kPidLowCut, 0), 1},
        {"phase", s->GetSwitchRow()->GetButton(2), 1, Idx(kPidPhaseInversion, 0), 1},
        {"M", s->GetSwitchRow()->GetButton(3), 1, Idx(kPidAdMute, 0), 1},
        {"input type", s->GetTypeRow()->GetButton(0), 2, Idx(kPidAdInput, 0), 2},
        {"delay field", s->GetDelayKnob()->GetField(), 250, Idx(kPidAdDelay, 0), 100},
        {"group menu", s->GetGroupMenu(), 7, Idx(kPidAdGroup, 0), 7},
    };
    for (const CASE& c : aCases) {
        ClearWrites();
        UserSets(c.pControl, c.fValue);
        ASSERT_EQ(Writes().size(), 1u) << c.name;
        EXPECT_EQ(Writes()[0].first, c.nIndex) << c.name;
        EXPECT_NEAR(Writes()[0].second, c.fWritten, 1e-4) << c.name;
    }
    EXPECT_FLOAT_EQ(s->GetDelayKnob()->GetField()->getValue(), 100.0f);

    // The knob by keyboard (a user change): one percent of 0..100 up from the unit's 50. A
    // report inside the knob's damping time after the field's echo is held back until the next
    // idle, so only after it does the knob show 50, however slow the run.
    P().UnitReports(Idx(kPidAdDelay, 0), 50);
    // `idle` lets any report held back by the knob's damping through, so the knob reads the unit's
    // 50 before the key press.
    m_pEditor->idle();
    CVlKnob* pKnob = s->GetDelayKnob()->GetKnob();
    ASSERT_FLOAT_EQ(pKnob->getValue(), 50.0f);
    ClearWrites();
    VSTGUI::VstKeyCode key;
    key.virt = VSTGUI::VKEY_UP;
    // An up key moves the knob one percent of its 0 to 100 range, from 50 to 51, and writes that
    // value once.
    pKnob->onKeyDown(key);
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].first, Idx(kPidAdDelay, 0));
    EXPECT_NEAR(Writes()[0].second, 51.0f, 1e-4);
}

TEST_F(AdFixture, ChannelName_WritesTextToInputLabelOrChannelName)
{
    // Unit A has an input label on cross point 0, so its name field writes that label. Unit B has
    // none, so its field writes the channel name.
    AddUnit({.key = L"A", .id = 1, .nChans = 1, .vInputLabels = {0}});
    AddUnit({.key = L"B", .id = 2, .nChans = 1});
    Open();
    struct CASE {
        uint32_t nStrip;
        const char* pTyped;
        uint32_t nIndex;
        std::wstring sWritten;
    };
    const CASE aCases[] = {
        {0, "Kick", Idx(kPidInputLabel, 0, 0), L"Kick"},
        {1,
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         Idx(kPidInChannelName, 0, 1), L"Gr\u00FC\u00DFe"},
    };
    for (const CASE& c : aCases) {
        ClearWrites();
        CVlTextEdit* pName = Strip(c.nStrip)->GetFaderStrip()->GetNameField(0);
        ASSERT_NE(pName, nullptr);
        pName->setText(c.pTyped);
        pName->valueChanged();
        // Text writes are checked in the fake's own list of set calls rather than in `Writes`, as
        // the set call carries the text.
        const auto& vCalls = P(c.nStrip).m_vSetCalls;
        ASSERT_EQ(vCalls.size(), 1u) << c.pTyped;
        EXPECT_EQ(vCalls[0].index, c.nIndex);
        EXPECT_TRUE(vCalls[0].hasText);
        EXPECT_EQ(vCalls[0].text, c.sWritten);
    }
    // The shown name follows the unit.
    P(1).UnitReportsText(Idx(kPidInChannelName, 0, 1), L"Snare");
    // A report from unit B renames strip 1 only. Strip 0 keeps the "Kick" typed earlier.
    EXPECT_STREQ(Strip(1)->GetFaderStrip()->GetNameField(0)->getText(), "Snare");
    EXPECT_STREQ(Strip(0)->GetFaderStrip()->GetNameField(0)->getText(), "Kick");
}

TEST_F(AdFixture, SwitchUpdates_ValueOnReportAndHiddenWhenTheUnitRefuses)
{
    // All four switches start available, with their texts and the "On/Off" tip. A phantom report
    // presses switch 0. `PR_NOT_PRESENT` on low cut takes switch 1 off the frame while switch 0
    // stays, and `PR_DONE` brings it back.
    AddUnit({.nChans = 1});
    Open();
    CButArr* pRow = Strip(0)->GetSwitchRow();
    const char* aTexts[4] = {"48", "LC", "\xC3\x98", "M"};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pRow->GetButton(i)->GetOffText(), aTexts[i]);
        EXPECT_EQ(pRow->GetButton(i)->getTooltipText(), "On/Off");
        EXPECT_TRUE(pRow->GetButtonAvail(i));
    }
    P().UnitReports(Idx(kPidPhantomPower, 0), 1);
    EXPECT_TRUE(pRow->GetButtonVal(0));
    P().ChangeCaps(Idx(kPidLowCut, 0), PR_NOT_PRESENT);
    EXPECT_FALSE(pRow->GetButtonAvail(1));
    EXPECT_FALSE(OnFrame(pRow->GetButton(1)));
    EXPECT_TRUE(OnFrame(pRow->GetButton(0)));
    P().ChangeCaps(Idx(kPidLowCut, 0), PR_DONE);
    EXPECT_TRUE(OnFrame(pRow->GetButton(1)));
}

TEST_F(AdFixture, PhantomPerPair_BothInputsOfAPairWriteAndShowThePairsSwitch)
{
    // With one phantom switch per pair, inputs 0 and 1 write index 0, and inputs 2 and 3 write
    // index 1 (j / 2).
    AddUnit({.nChans = 4, .phantomFlags = PARAM_COUNT_PER_PAIR});
    Open();
    for (uint32_t j = 0; j < 4; ++j) {
        ASSERT_NE(Strip(j), nullptr) << j;
        ClearWrites();
        UserSets(Strip(j)->GetSwitchRow()->GetButton(0), 0);
        ASSERT_EQ(Writes().size(), 1u) << j;
        EXPECT_EQ(Writes()[0].first, Idx(kPidPhantomPower, j / 2)) << j;
    }
    // A report for pair 1 presses switch 0 on strips 2 and 3 only.
    P().UnitReports(Idx(kPidPhantomPower, 1), 1);
    for (uint32_t j = 0; j < 4; ++j)
        EXPECT_EQ(Strip(j)->GetSwitchRow()->GetButtonVal(0), j >= 2) << j;
}

TEST_F(AdFixture, NoMetersParameter_ShowsOlAndSigLedsThatFollowTheUnit)
{
    // Without the meter feature, the strip has no meters and shows the "ol" and "sig" LEDs. The
    // overload report lights only the first LED, and the signal report then lights the second.
    AddUnit({.nChans = 1, .bMeters = false});
    Open();
    CVlStrip* f = Strip(0)->GetFaderStrip();
    EXPECT_EQ(f->GetNumMeters(), 0u);
    ASSERT_NE(f->GetLed1(0), nullptr);
    ASSERT_NE(f->GetLed2(), nullptr);
    EXPECT_EQ(f->GetBackground()->GetLedText(0), "ol");
    EXPECT_EQ(f->GetBackground()->GetLedText(1), "sig");
    P().UnitReports(Idx(kPidAdOverload, 0), 1);
    EXPECT_FLOAT_EQ(f->GetLed1(0)->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(f->GetLed2()->getValue(), 0.0f);
    P().UnitReports(Idx(kPidAdSignal, 0), 1);
    EXPECT_FLOAT_EQ(f->GetLed2()->getValue(), 1.0f);
    EXPECT_FALSE(Strip(0)->HasMeter());
}

// Every button row of the strip's binding table, both ways, with real mouse clicks: the click
// writes the row's parameter of the strip's own channel, and the unit's report moves the button
// back.
TEST_F(AdFixture, BoundButtons_RealClickWritesItsRowAndTheReportMovesIt)
{
    // Channel 0 has a link parameter at 0, which puts the link button at position 1 of strip 0's
    // type row. The switch cases use strip 1, so their indices are those of channel 1.
    AddUnit({.nChans = 2, .fType = 1, .mapLink = {{0, 0}}});
    Open();
    CADStrip* s = Strip(1);
    ASSERT_NE(s, nullptr);
    struct CASE {
        const char* name;
        CButArr* pRow;
        uint32_t nButton;
        uint32_t nIndex;
    };
    const CASE aCases[] = {
        {"48", s->GetSwitchRow(), 0, Idx(kPidPhantomPower, 1)},
        {"LC", s->GetSwitchRow(), 1, Idx(kPidLowCut, 1)},
        {"phase", s->GetSwitchRow(), 2, Idx(kPidPhaseInversion, 1)},
        {"M", s->GetSwitchRow(), 3, Idx(kPidAdMute, 1)},
        {"link", Strip(0)->GetTypeRow(), 1, Idx(kPidAdLinkMode, 0)},
    };
    for (const CASE& c : aCases) {
        ASSERT_NE(c.pRow, nullptr) << c.name;
        ASSERT_NE(c.pRow->GetButton(c.nButton), nullptr) << c.name;
        ClearWrites();
        ClickButton(c.pRow, c.nButton);
        ASSERT_EQ(Writes().size(), 1u) << c.name;
        EXPECT_EQ(Writes()[0].first, c.nIndex) << c.name;
        EXPECT_FLOAT_EQ(Writes()[0].second, 1.0f) << c.name;
        // Each button must follow the report both ways. The last report of 0 leaves the parameter
        // off, as the next case expects.
        P().UnitReports(c.nIndex, 0);
        EXPECT_FALSE(c.pRow->GetButtonVal(c.nButton)) << c.name;
        P().UnitReports(c.nIndex, 1);
        EXPECT_TRUE(c.pRow->GetButtonVal(c.nButton)) << c.name;
        // Returning the parameter to 0 means a later click toggles from off again.
        P().UnitReports(c.nIndex, 0);
    }
}

// The group choice is made when the group or the input type changes: a click on mute writes
// the group's mute once the unit reports a group, and the own mute again once it reports the
// Line type.
TEST_F(AdFixture, BoundMute_GroupChoiceFollowsTheReportedGroupAndType)
{
    // The steps run in order on one strip, so each state builds on the last. Group 0 uses the own
    // mute. Group 3 uses group mute index 2. Line type falls back to the own mute although the
    // group is still 3. Inst restores group mute index 2.
    AddUnit({.nChans = 1, .fType = 1});
    Open();
    struct STEP {
        uint32_t id;
        float fReported;
        uint32_t nWritten;
    };
    const STEP aSteps[] = {
        {kPidAdGroup, 0, Idx(kPidAdMute, 0)},
        {kPidAdGroup, 3, Idx(kPidAdGroupMute, 2)},
        {kPidAdInput, 0, Idx(kPidAdMute, 0)},
        {kPidAdInput, 2, Idx(kPidAdGroupMute, 2)},
    };
    for (const STEP& st : aSteps) {
        P().UnitReports(Idx(st.id, 0), st.fReported);
        ClearWrites();
        ClickButton(Strip(0)->GetSwitchRow(), 3);
        ASSERT_EQ(Writes().size(), 1u) << st.id << " " << st.fReported;
        EXPECT_EQ(Writes()[0].first, st.nWritten) << st.id << " " << st.fReported;
    }
}

// A not-responding status disables both the strip and its fader, and a ready status enables both
// again.
TEST_F(AdFixture, UnitNotReady_DisablesStripAndReadyEnablesIt)
{
    AddUnit({.nChans = 1});
    Open();
    CADStrip* s = Strip(0);
    EXPECT_TRUE(s->IsEnabled());
    m_Invent.ReportStatus(L"A", VL_STATUS_NOT_RESPONDING);
    EXPECT_FALSE(s->IsEnabled());
    EXPECT_FALSE(s->GetFaderStrip()->GetFader()->getEnabled());
    m_Invent.ReportStatus(L"A", VL_STATUS_READY);
    EXPECT_TRUE(s->IsEnabled());
    EXPECT_TRUE(s->GetFaderStrip()->GetFader()->getEnabled());
}

}  // namespace
}  // namespace adtest
