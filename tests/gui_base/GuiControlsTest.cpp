/*
 * Tests for the kit's controls: button toggling and text, damping of knob and slider values,
 * keyboard focus and tab moves on sliders and text fields, wheel handling, drawing checked by
 * pixels, and the option menu popup. Controls report to CRecordingListener as event strings
 * ("begin", "value", "end", and alternate-state markers). CManualClock sets the arrival times that
 * decide damping, and CVlValueDamper::ApplyPending stands in for the idle that applies held
 * values. Tests that need real focus or Qt input open a frame through FrameFixture, and the rest
 * make detached controls with makeOwned.
 */
#include <QLineEdit>
#include <QTimer>

#include "gui/kit/ViewGroup.h"
#include "gui/kit/VlGuiControls.h"
#include "gui/kit/VlGuiSliders.h"
#include "tests/gui_base/GuiBaseFixture.h"

namespace guitest {
namespace {

using Strings = std::vector<std::string>;

// --- Buttons ----------------------------------------------------------------------------------

struct ModifierCase {
    const char* pName;
    Qt::KeyboardModifiers modifiers;
    // Whether the click must be reported with the alternate state set.
    bool bAlt;
};

class ButtonClick : public FrameFixture, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(ButtonClick, Click_TogglesOnPressAndReportsTheAlternateModifier)
{
    openFrame();
    CRecordingListener listener;
    auto* pButton = add(new CVlButton(CRect(10, 10, 40, 30), &listener, 3, CVlButton::kWithText, nullptr));
    // A real Qt click at (20, 20) inside the button, carrying the case's modifiers.
    QTest::mouseClick(m_pWidget, Qt::LeftButton, GetParam().modifiers, At(20, 20));
    // With the alternate state, the markers wrap the value report and the state is cleared again
    // afterwards.
    Strings expected = GetParam().bAlt ? Strings{"begin", "alt:on", "value", "alt:off", "end"}
                                       : Strings{"begin", "value", "end"};
    EXPECT_EQ(listener.m_vEvents, expected);
    ASSERT_EQ(listener.m_vValues.size(), 1u);
    EXPECT_EQ(listener.m_vValues[0], 1.f);
    EXPECT_EQ(listener.m_vAltDuringValue[0], GetParam().bAlt);
    EXPECT_FALSE(pButton->getAlt());
    EXPECT_FALSE(pButton->isEditing());
}

// Meta counts as alternate like Alt, and Shift does not. The cases are named by pName.
INSTANTIATE_TEST_SUITE_P(Modifiers, ButtonClick,
                         ::testing::Values(ModifierCase{"Plain", Qt::NoModifier, false},
                                           ModifierCase{"Alt", Qt::AltModifier, true},
                                           ModifierCase{"MetaCountsAsAlt", Qt::MetaModifier, true},
                                           ModifierCase{"ShiftIsNotAlt", Qt::ShiftModifier, false}),
                         [](const ::testing::TestParamInfo<ModifierCase>& info) {
                             return std::string(info.param.pName);
                         });

TEST(Button, Toggle_BetweenMinAndMaxAndStaysWhenTheyAreEqual)
{
    const struct {
        const char* pName;
        float fMin, fMax, fStart;
        std::vector<float> vAfterClicks;
    } aCases[] = {
        {"ZeroOne", 0.f, 1.f, 0.f, {1.f, 0.f, 1.f}},
        {"Range", 2.f, 5.f, 3.f, {5.f, 2.f, 5.f}},
        {"MinEqualsMax", 4.f, 4.f, 4.f, {4.f, 4.f}},
    };
    for (auto& c : aCases) {
        CRecordingListener listener;
        auto pButton =
            makeOwned<CVlButton>(CRect(0, 0, 20, 20), &listener, 1, CVlButton::kBitmapOnly, nullptr);
        pButton->setMin(c.fMin);
        pButton->setMax(c.fMax);
        pButton->setValue(c.fStart);
        // A click moves any value other than max to max, and max to min. From 3 in [2, 5] the
        // values run 5, 2, 5. With min equal to max the value stays, but each click is still
        // reported.
        for (float fExpected : c.vAfterClicks) {
            CPoint p(20, 20);  // the bottom-right edge counts as inside
            // A click is finished on mouse-down, so no move or up events are asked for.
            EXPECT_EQ(pButton->onMouseDown(p, CButtonState(kLButton)),
                      kMouseDownEventHandledButDontNeedMovedOrUpEvents);
            EXPECT_EQ(pButton->getValue(), fExpected) << c.pName;
        }
        EXPECT_EQ(listener.m_vValues.size(), c.vAfterClicks.size()) << c.pName << ": every click reports";
    }
}

TEST(Button, ClickOutside_ChangesNothingButPairsBeginWithEnd)
{
    CRecordingListener listener;
    auto pButton = makeOwned<CVlButton>(CRect(0, 0, 20, 20), &listener, 1, CVlButton::kBitmapOnly, nullptr);
    CPoint p(30, 5);
    // A right-button press at (30, 5) lies outside the 20 by 20 button. It still sends begin and
    // end, but no value, and the value stays 0.
    pButton->onMouseDown(p, CButtonState(kRButton));
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "end"}));
    EXPECT_EQ(pButton->getValue(), 0.f);
}

TEST(Button, Text_SplitsAtTheLastSpaceWhenWiderThanTheButton)
{
    CCanvas canvas(10, 10);
    canvas()->setFont(kNormalFontVerySmall);
    const struct {
        double dWidth;
        const char* pText;
        Strings vLines;
    } aCases[] = {
        {20, "Line only", {"Line", "only"}},
        {20, "a b Longword", {"a b", "Longword"}},
        {20, "Unsplittable", {"Unsplittable"}},
        {300, "Line only", {"Line only"}},
    };
    // At width 20 the text splits at the last space ("a b" | "Longword"). A word with no space
    // stays on one line, and at width 300 nothing splits.
    for (auto& c : aCases) {
        auto pButton =
            makeOwned<CVlButton>(CRect(0, 0, c.dWidth, 30), nullptr, 1, CVlButton::kWithText, nullptr);
        pButton->SetText(c.pText);
        EXPECT_EQ(pButton->TextLines(canvas()), c.vLines) << c.pText;
    }
}

TEST(Button, SetText_NullOffKeepsOldTextsAndNullOnCopiesOff)
{
    auto pButton = makeOwned<CVlButton>(CRect(0, 0, 40, 20), nullptr, 1, CVlButton::kWithText, nullptr);
    pButton->SetText("Mute", "MUTED");
    // A null off text leaves both texts as they are, and the "x" is ignored too. A single-argument
    // SetText sets the on text to the off text.
    pButton->SetText(nullptr, "x");
    EXPECT_EQ(pButton->GetOffText(), "Mute");
    EXPECT_EQ(pButton->GetOnText(), "MUTED");
    pButton->SetText("Solo");
    EXPECT_EQ(pButton->GetOnText(), "Solo");
    pButton->setValue(1.f);
    CCanvas canvas(40, 20);
    canvas()->setFont(kNormalFontVerySmall);
    // With value 1 the on text is shown.
    EXPECT_EQ(pButton->TextLines(canvas()), Strings({"Solo"}));
}

TEST(Button, DrawWithText_PutsTheTextOnTheFace)
{
    auto pButton = makeOwned<CVlButton>(CRect(0, 0, 60, 20), nullptr, 1, CVlButton::kWithText, nullptr);
    pButton->SetText("MMMM");
    pButton->SetFont(kNormalFontBig, 0, kBoldFace, CColor(255, 0, 0));
    CCanvas canvas(60, 20);
    pButton->draw(canvas());
    QImage image = canvas.Image();
    // Counts strongly red pixels. Red text on a button with no bitmap must leave more than 10.
    int nRed = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            nRed += PixelAt(image, x, y).red() > 150 ? 1 : 0;
    EXPECT_GT(nRed, 10);
}

// --- Knob -------------------------------------------------------------------------------------

class Knob : public ::testing::Test {
protected:
    // A fresh clock for each test, restored when the fixture ends.
    CManualClock m_Clock;
};

TEST_F(Knob, ValueInsideTheDampWindow_IsHeldAndAppliedAtTheNextIdle)
{
    auto pKnob = makeOwned<CVlKnob>(CRect(0, 0, 20, 20), nullptr, 1, nullptr, nullptr, nullptr);
    m_Clock.Set(10.0);
    pKnob->setValue(0.2f);
    EXPECT_EQ(pKnob->getValue(), 0.2f);
    // 0.6 arrives 30 ms after 0.2, so it is held back until the idle applies it. Applying it marks
    // the knob for redraw.
    m_Clock.Set(10.03);
    pKnob->setValue(0.6f);
    EXPECT_EQ(pKnob->getValue(), 0.2f) << "held back";
    EXPECT_TRUE(pKnob->GetDamper().HasPending());
    CVlValueDamper::ApplyPending();
    EXPECT_EQ(pKnob->getValue(), 0.6f);
    EXPECT_FALSE(pKnob->GetDamper().HasPending());
    EXPECT_TRUE(pKnob->isDirty());
}

TEST_F(Knob, DampRule_TableOfArrivals)
{
    const struct {
        const char* pName;
        double dSecond;
        float fValue;
        float fExpected;
    } aCases[] = {
        {"Within30ms", 10.03, 0.6f, 0.2f},       {"At49ms", 10.049, 0.6f, 0.2f},
        {"After60ms", 10.06, 0.6f, 0.6f},        {"ClockWentBack", 9.99, 0.6f, 0.6f},
        {"AboveMaxNeverHeld", 10.01, 1.5f, 1.f}, {"BelowMinNeverHeld", 10.01, -0.5f, 0.f},
    };
    for (auto& c : aCases) {
        auto pKnob = makeOwned<CVlKnob>(CRect(0, 0, 20, 20), nullptr, 1, nullptr, nullptr, nullptr);
        m_Clock.Set(10.0);
        pKnob->setValue(0.2f);
        m_Clock.Set(c.dSecond);
        pKnob->setValue(c.fValue);
        EXPECT_FLOAT_EQ(pKnob->getValue(), c.fExpected) << c.pName;
    }
    // Clears the values the held cases left pending.
    CVlValueDamper::ApplyPending();
}

TEST_F(Knob, AcceptedValueAfterAHeldOne_CancelsIt)
{
    auto pKnob = makeOwned<CVlKnob>(CRect(0, 0, 20, 20), nullptr, 1, nullptr, nullptr, nullptr);
    m_Clock.Set(10.0);
    pKnob->setValue(0.2f);
    m_Clock.Set(10.01);
    // 0.4 is held at 10 ms. 0.9 at 200 ms is accepted and cancels it, so the idle does not bring
    // back 0.4.
    pKnob->setValue(0.4f);
    m_Clock.Set(10.2);
    pKnob->setValue(0.9f);
    CVlValueDamper::ApplyPending();
    EXPECT_EQ(pKnob->getValue(), 0.9f);
}

TEST_F(Knob, DestroyedWithAHeldValue_IdleSkipsIt)
{
    {
        auto pKnob = makeOwned<CVlKnob>(CRect(0, 0, 20, 20), nullptr, 1, nullptr, nullptr, nullptr);
        m_Clock.Set(10.0);
        pKnob->setValue(0.2f);
        // Same time stamp, so 0.3 is held while the knob is destroyed. The idle afterwards must
        // pass over it.
        pKnob->setValue(0.3f);
        ASSERT_TRUE(pKnob->GetDamper().HasPending());
    }
    CVlValueDamper::ApplyPending();
}

TEST_F(Knob, UserKeyStep_IsNeverDampedAndIsReported)
{
    CRecordingListener listener;
    auto pKnob = makeOwned<CVlKnob>(CRect(0, 0, 20, 20), &listener, 1, nullptr, nullptr, nullptr);
    m_Clock.Set(10.0);
    pKnob->setValue(0.5f);
    VstKeyCode key;
    key.virt = VKEY_UP;
    // A key step is a user edit: it is applied at once with begin, value and end, and no damping.
    EXPECT_EQ(pKnob->onKeyDown(key), 1);
    EXPECT_GT(pKnob->getValue(), 0.5f);
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "value", "end"}));
    // The unit's echo of that value arrives at once and is held, not snapped back.
    float fUser = pKnob->getValue();
    // An echo right after the user's step is held rather than replacing the step, and the idle
    // then applies it.
    pKnob->setValue(0.55f);
    EXPECT_EQ(pKnob->getValue(), fUser);
    CVlValueDamper::ApplyPending();
    EXPECT_EQ(pKnob->getValue(), 0.55f);
}

TEST_F(Knob, Wheel_TurnsOnlyWhileFocused)
{
    auto pKnob = makeOwned<CVlKnob>(CRect(0, 0, 20, 20), nullptr, 1, nullptr, nullptr, nullptr);
    pKnob->setValue(0.5f);
    CMouseWheelAxis axis = kMouseWheelAxisY;
    // Without focus the wheel is refused and the value stays. With focus it turns the knob up.
    EXPECT_FALSE(pKnob->onWheel(CPoint(5, 5), axis, 1.f, CButtonState()));
    EXPECT_EQ(pKnob->getValue(), 0.5f);
    pKnob->takeFocus();
    EXPECT_TRUE(pKnob->IsFocused());
    EXPECT_TRUE(pKnob->onWheel(CPoint(5, 5), axis, 1.f, CButtonState()));
    EXPECT_GT(pKnob->getValue(), 0.5f);
    pKnob->looseFocus();
    EXPECT_FALSE(pKnob->IsFocused());
}

// --- Faders and pan sliders --------------------------------------------------------------------

class CTabRecorder : public IVlTabCallback {
public:
    // Records each tab request and moves no focus, so tests can check that the callback alone
    // decides focus.
    void TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards) override
    {
        m_vCalls.push_back({nRow, nColumn, bBackwards});
    }
    struct CALL {
        uint32_t nRow, nColumn;
        bool bBackwards;
    };
    std::vector<CALL> m_vCalls;
};

TEST(Fader, SameTimeStamp_HoldsInRangeValueButNeverOneAboveMax)
{
    CManualClock clock;
    auto pFader =
        makeOwned<CVlVertSlider>(CRect(0, 0, 40, 200), nullptr, 1, 0, 180, nullptr, nullptr, CPoint(), true);
    clock.Set(5.0);
    pFader->setValue(0.3f);
    // Same time stamp: 0.7 is held. 2.0 is above max, so it is clamped to 1 and passes, and it
    // cancels the held 0.7.
    pFader->setValue(0.7f);
    EXPECT_EQ(pFader->getValue(), 0.3f) << "same time stamp";
    pFader->setValue(2.f);
    EXPECT_EQ(pFader->getValue(), 1.f) << "above max passes (clamped)";
    CVlValueDamper::ApplyPending();
    EXPECT_EQ(pFader->getValue(), 1.f) << "the later accepted value wins over the held one";

    clock.Set(5.5);
    // At 5.5 the first value passes because 0.5 s have gone by, and 0.6 is held until the idle.
    // setValueRaw passes without damping.
    pFader->setValue(0.4f);
    pFader->setValue(0.6f);
    CVlValueDamper::ApplyPending();
    EXPECT_EQ(pFader->getValue(), 0.6f) << "held value applied at idle";
    pFader->setValueRaw(0.1f);
    EXPECT_EQ(pFader->getValue(), 0.1f) << "raw values always pass";
}

TEST(PanSlider, SameTimeStamp_HoldsInRangeValue)
{
    CManualClock clock;
    auto pPan =
        makeOwned<CVlHorSlider>(CRect(0, 0, 64, 30), nullptr, 1, 0, 50, nullptr, nullptr, CPoint(), true);
    pPan->setMin(-100);
    pPan->setMax(100);
    clock.Set(5.0);
    pPan->setValue(-20.f);
    pPan->setValue(30.f);
    EXPECT_EQ(pPan->getValue(), -20.f);
    pPan->setValue(-300.f);
    // -300 is clamped to the minimum, -100, and passes in spite of the same time stamp.
    EXPECT_EQ(pPan->getValue(), -100.f);
}

class SliderKeys : public FrameFixture {
protected:
    int32_t Key(uint8_t nVirt, uint8_t nModifier = 0)
    {
        VstKeyCode key;
        key.virt = nVirt;
        key.modifier = nModifier;
        // Sends the key to the frame, which passes it to the focused view, and returns the result.
        return m_pFrame->onKeyDown(key);
    }
};

TEST_F(SliderKeys, Fader_TabCallsTheCallbackAndEscapeClearsTheFocus)
{
    openFrame();
    CTabRecorder recorder;
    auto* pFader =
        add(new CVlVertSlider(CRect(10, 10, 50, 190), nullptr, 1, 0, 160, nullptr, nullptr, CPoint(), true));
    // SetTabRef returns the next free column, 5 + 1.
    EXPECT_EQ(pFader->SetTabRef(2, 5), 6u);
    pFader->SetTabCallback(&recorder);
    pFader->SetFocus(2, 5, true);
    ASSERT_EQ(m_pFrame->getFocusView(), pFader);

    // Shift+Tab reaches the callback as a backward move from (2, 5). The recorder moves nothing,
    // so the focus stays on the fader.
    EXPECT_EQ(Key(VKEY_TAB, MODIFIER_SHIFT), 1);
    ASSERT_EQ(recorder.m_vCalls.size(), 1u);
    EXPECT_EQ(recorder.m_vCalls[0].nRow, 2u);
    EXPECT_EQ(recorder.m_vCalls[0].nColumn, 5u);
    EXPECT_TRUE(recorder.m_vCalls[0].bBackwards);
    EXPECT_EQ(m_pFrame->getFocusView(), pFader) << "the callback decides where the focus goes";

    pFader->setAlt(true);
    // Escape clears the focus, and losing the focus resets the alternate state.
    EXPECT_EQ(Key(VKEY_ESCAPE), 1);
    EXPECT_EQ(m_pFrame->getFocusView(), nullptr);
    EXPECT_FALSE(pFader->getAlt()) << "losing the focus clears the alternate state";
}

TEST_F(SliderKeys, TabWithoutCallback_ClearsTheFocusOnBothSliders)
{
    openFrame();
    auto* pFader =
        add(new CVlVertSlider(CRect(10, 10, 50, 190), nullptr, 1, 0, 160, nullptr, nullptr, CPoint(), true));
    auto* pPan =
        add(new CVlHorSlider(CRect(60, 10, 124, 40), nullptr, 2, 0, 50, nullptr, nullptr, CPoint(), true));
    // With no callback, Tab on either slider handles the key and simply drops the focus.
    for (CControl* pSlider : {static_cast<CControl*>(pFader), static_cast<CControl*>(pPan)}) {
        m_pFrame->setFocusView(pSlider);
        EXPECT_EQ(Key(VKEY_TAB), 1);
        EXPECT_EQ(m_pFrame->getFocusView(), nullptr);
    }
    CTabRecorder recorder;
    pPan->SetTabRef(4, 1);
    pPan->SetTabCallback(&recorder);
    pPan->SetFocus(4, 1, true);
    // With a callback, Tab is passed on as a forward move from row 4, and Escape still clears the
    // focus.
    EXPECT_EQ(Key(VKEY_TAB), 1);
    ASSERT_EQ(recorder.m_vCalls.size(), 1u);
    EXPECT_EQ(recorder.m_vCalls[0].nRow, 4u);
    EXPECT_FALSE(recorder.m_vCalls[0].bBackwards);
    EXPECT_EQ(Key(VKEY_ESCAPE), 1);
    EXPECT_EQ(m_pFrame->getFocusView(), nullptr);
}

// A wheel step passing over a control belongs to the window: a fader or pan slider takes it
// only with the focus, and neither ever takes a step across its travel.
TEST_F(SliderKeys, Wheel_OnlyAChosenControlAndOnlyAlongItsTravel)
{
    openFrame();
    auto* pFader =
        add(new CVlVertSlider(CRect(10, 10, 50, 190), nullptr, 1, 0, 160, nullptr, nullptr, CPoint(), true));
    auto* pPan =
        add(new CVlHorSlider(CRect(60, 10, 124, 40), nullptr, 2, 0, 50, nullptr, nullptr, CPoint(), true));
    const CMouseWheelAxis y = kMouseWheelAxisY, x = kMouseWheelAxisX;
    // Focus on the pan does not let the fader take the wheel. Each slider takes only the axis of
    // its own travel: Y for the fader and X for the pan.
    EXPECT_FALSE(pFader->onWheel(CPoint(20, 20), y, 1.f, CButtonState())) << "nobody chose the fader";
    EXPECT_FALSE(pPan->onWheel(CPoint(70, 20), x, 1.f, CButtonState()));
    m_pFrame->setFocusView(pPan);
    EXPECT_FALSE(pFader->onWheel(CPoint(20, 20), y, 1.f, CButtonState())) << "another view has the focus";
    EXPECT_TRUE(pPan->onWheel(CPoint(70, 20), x, 1.f, CButtonState()));
    EXPECT_FALSE(pPan->onWheel(CPoint(70, 20), y, 1.f, CButtonState())) << "across the pan's travel";
    m_pFrame->setFocusView(pFader);
    EXPECT_TRUE(pFader->onWheel(CPoint(20, 20), y, 1.f, CButtonState()));
    EXPECT_FALSE(pFader->onWheel(CPoint(20, 20), x, 1.f, CButtonState())) << "across the fader's travel";
}

TEST(Fader, ScaleLabels_LinearAndByTheFaderLaw)
{
    auto pFader =
        makeOwned<CVlVertSlider>(CRect(0, 0, 40, 200), nullptr, 1, 0, 180, nullptr, nullptr, CPoint(), true);
    EXPECT_TRUE(pFader->ScaleLabels().empty()) << "no divisions, no labels";
    // Labels run from the second argument in steps of the third, divisions + 1 of them: 10, 5, 0,
    // -5, -10. The fourth argument adds one decimal, and the fifth switches to the fixed fader-law
    // list of ten labels, which ignores the rest.
    pFader->SetScale(4, 10.f, -5.f, true, false);
    EXPECT_EQ(pFader->ScaleLabels(), Strings({"10.0", "5.0", "0", "-5.0", "-10.0"}));
    pFader->SetScale(2, 1.f, -1.f, false, false);
    EXPECT_EQ(pFader->ScaleLabels(), Strings({"1", "0", "-1"}));
    pFader->SetScale(1, 0.f, 0.f, true, true);
    EXPECT_EQ(pFader->ScaleLabels(),
              Strings({"12.0", "6.0", "0", "-5.0", "-10.0", "-20.0", "-30.0", "-40.0", "-70.0", "-100.0"}));
    pFader->SetScale(1, 0.f, 0.f, false, true);
    EXPECT_EQ(pFader->ScaleLabels()[0], "12");
}

TEST(Fader, SetVlColor_DerivesBodyTrackAndGroove)
{
    auto pFader =
        makeOwned<CVlVertSlider>(CRect(0, 0, 40, 200), nullptr, 1, 0, 180, nullptr, nullptr, CPoint(), true);
    // The body is the colour times 0.7 with alpha kept (200 to 140, alpha 120). The track is times
    // 0.5 and the groove times 0.3, both opaque (200 to 100 and 60).
    pFader->SetVlColor(CColor(200, 100, 50, 120), kBlueCColor);
    EXPECT_EQ(pFader->GetBodyColor(), CColor(140, 70, 35, 120));
    EXPECT_EQ(pFader->GetTrackColor(), CColor(100, 50, 25, 255));
    EXPECT_EQ(pFader->GetGrooveColor(), CColor(60, 30, 15, 255));
}

TEST(Fader, Drawing_GroupRingOnlyWhenShownAndNotHidden)
{
    const struct {
        const char* pName;
        bool bShown, bHidden;
        bool bRing;
    } aCases[] = {{"ShownNotHidden", true, false, true},
                  {"ShownButHidden", true, true, false},
                  {"NotShown", false, false, false}};
    for (auto& c : aCases) {
        auto pFader = makeOwned<CVlVertSlider>(CRect(0, 0, 40, 200), nullptr, 1, 0, 180, nullptr, nullptr,
                                               CPoint(), true);
        pFader->SetVlColor(CColor(200, 0, 0), CColor(0, 0, 200));
        pFader->setOffsetHandle(CPoint(18, 2));
        pFader->SetGrpRing(CColor(0, 200, 0), c.bShown);
        pFader->HideGrpRing(c.bHidden);
        CCanvas canvas(40, 200);
        pFader->draw(canvas());
        QImage image = canvas.Image();
        QColor edge = PixelAt(image, 1, 100);
        // The pixel at x = 1 is ring green only when the ring is set to shown and not hidden.
        // Otherwise the red body shows there.
        if (c.bRing) {
            EXPECT_GT(edge.green(), edge.red() + 80) << c.pName;
        } else {
            EXPECT_GT(edge.red(), edge.green() + 80) << c.pName;
        }
        // No handle bitmap: the track stands under the middle of an 18 wide handle, 24 .. 30.
        EXPECT_TRUE(ColorNear(PixelAt(image, 25, 100), kBlackCColor)) << c.pName << ": track line";
        // Drawing clears the dirty flag.
        EXPECT_FALSE(pFader->isDirty());
    }
}

TEST(PanSlider, Drawing_PrintsThePositionBelowTheTrack)
{
    auto pPan =
        makeOwned<CVlHorSlider>(CRect(0, 0, 64, 30), nullptr, 1, 0, 50, nullptr, nullptr, CPoint(), true);
    pPan->setMin(-100);
    pPan->setMax(100);
    // A white body and white colour let the printed position stand out as dark pixels. setValueRaw
    // avoids damping.
    pPan->SetVlColor(CColor(255, 255, 255), CColor(255, 255, 255));
    pPan->setValueRaw(-37.6f);
    CCanvas canvas(64, 30);
    pPan->draw(canvas());
    QImage image = canvas.Image();
    int nDark = 0;
    // Rows 19 to 28 are the band below the track, where the position text must leave more than 10
    // non-white pixels.
    for (int y = 19; y < 29; ++y)
        for (int x = 2; x < 62; ++x)
            nDark += PixelAt(image, x, y).red() < 200 ? 1 : 0;
    EXPECT_GT(nDark, 10) << "text in the lower band";
    EXPECT_TRUE(ColorNear(PixelAt(image, 30, 10), kBlackCColor)) << "track line";
}

// --- Text fields ------------------------------------------------------------------------------

// A row of text fields that moves the focus along the row, as the sections do.
class CFieldRow : public CViewGroup, public IVlTabCallback {
public:
    // Fixed 300 by 40 group. PlaceViews does nothing, because AddField sets each position itself.
    explicit CFieldRow(CFrame* pFrame) : CViewGroup(pFrame) { m_GroupRect = CRect(0, 0, 300, 40); }
    void GetGroupSize(CRect& rect) override { rect = m_GroupRect; }
    void PlaceViews(bool) override {}
    CVlTextEdit* AddField(CControlListener* pListener, uint32_t nColumn)
    {
        auto* pEdit = new CVlTextEdit(CRect(0, 0, 60, 16), pListener, static_cast<int32_t>(nColumn), "");
        // Each field sits in row 1 at its column and reports tabs to this row.
        pEdit->SetTabRef(1, nColumn);
        pEdit->SetTabCallback(this);
        VIEW_CONTROL c;
        c.view = pEdit;
        pEdit->forget();
        // Fields are 70 apart from x = 10, so column 2 stands at x = 150. m_nControls is kept
        // equal to the vector's size.
        c.position = CPoint(10 + 70.0 * m_vControls.size(), 10);
        c.active = c.shown = true;
        m_vControls.push_back(c);
        m_nControls = static_cast<uint32_t>(m_vControls.size());
        return pEdit;
    }
    void TabCallback(uint32_t nRow, uint32_t nColumn, bool bBackwards) override
    {
        // Focuses whatever GetNextTabView names. Nothing happens when there is no next view or it
        // has no tab reference.
        IVlTab* pNext = GetNextTabView(nRow, nColumn, bBackwards);
        uint32_t r = 0, c = 0;
        if (pNext && pNext->GetTabRef(r, c))
            pNext->SetFocus(r, c, true);
    }
};

using TextField = FrameFixture;

TEST_F(TextField, Tab_TakesTheTextAndMovesAlongTheRowWrapping)
{
    openFrame();
    CRecordingListener listener;
    auto pRow = makeOwned<CFieldRow>(m_pFrame);
    CVlTextEdit* pFirst = pRow->AddField(&listener, 0);
    pRow->AddField(&listener, 1);
    CVlTextEdit* pLast = pRow->AddField(&listener, 2);
    pRow->MoveTo(CPoint(0, 0));
    pRow->ShowGroup(true);

    pLast->SetFocus(1, 2, true);
    QLineEdit* pEditor = GetTextEditor(m_pFrame);
    ASSERT_NE(pEditor, nullptr);
    // Typing into the open editor and pressing Tab commits the text (begin, value, end), then
    // focuses the first field, which opens its editor with a new "begin".
    QTest::keyClicks(pEditor, "12");
    QTest::keyClick(pEditor, Qt::Key_Tab);
    EXPECT_EQ(m_pFrame->getFocusView(), pFirst) << "wrapped to the first column";
    EXPECT_TRUE(pLast->bWasReturnPressed);
    EXPECT_STREQ(pLast->getText(), "12");
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "value", "end", "begin"}));

    // The editor is fetched again because the focus moved to another field.
    QTest::keyClick(GetTextEditor(m_pFrame), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(m_pFrame->getFocusView(), pLast) << "Shift+Tab goes back, wrapping";
    // The focus is dropped so that no editor stays open into teardown.
    m_pFrame->setFocusView(nullptr);
}

TEST_F(TextField, TabWithoutCallback_MarksReturnAndIsNotHandled)
{
    openFrame();
    auto* pEdit = add(new CVlTextEdit(CRect(10, 10, 70, 26), nullptr, 1, "abc"));
    m_pFrame->setFocusView(pEdit);
    ASSERT_TRUE(pEdit->isEditorOpen());
    VstKeyCode key;
    key.virt = VKEY_TAB;
    // Without a callback, Tab returns -1 (not handled) but still marks the text as committed.
    EXPECT_EQ(pEdit->onKeyDown(key), -1);
    EXPECT_TRUE(pEdit->bWasReturnPressed);
    m_pFrame->setFocusView(nullptr);
    EXPECT_FALSE(pEdit->isEditorOpen());
}

TEST_F(TextField, Focus_DimWhiteWhileEditingAndRotatedFieldStandsUpright)
{
    openFrame();
    auto* pEdit = add(new CVlTextEdit(CRect(10, 10, 26, 90), nullptr, 1, "abc", nullptr, 0, true));
    pEdit->setBackColor(CColor(1, 2, 3));
    pEdit->setFontColor(CColor(4, 5, 6));
    m_pFrame->setFocusView(pEdit);
    // While editing, the colours become dim white on black, and the rotated 16 by 80 field turns
    // about its centre (18, 50) into 80 by 16 from (-22, 42). Losing the focus restores colours
    // and size.
    EXPECT_EQ(pEdit->getBackColor(), kVlDimWhiteCColor);
    EXPECT_EQ(pEdit->getFontColor(), kBlackCColor);
    EXPECT_EQ(pEdit->getViewSize(), CRect(-22, 42, 58, 58)) << "turned about its centre";
    m_pFrame->setFocusView(nullptr);
    EXPECT_EQ(pEdit->getBackColor(), CColor(1, 2, 3));
    EXPECT_EQ(pEdit->getFontColor(), CColor(4, 5, 6));
    EXPECT_EQ(pEdit->getViewSize(), CRect(10, 10, 26, 90));
}

TEST(TextFieldRef, TabRef_AnswersNextColumnAndIsZeroUntilSet)
{
    auto pEdit = makeOwned<CVlTextEdit>(CRect(0, 0, 40, 16), nullptr, 1);
    uint32_t r = 9, c = 9;
    // The reference is (0, 0) until set, and GetTabRef answers true even then. SetTabRef(3, 7)
    // returns 8, the next column.
    EXPECT_TRUE(pEdit->GetTabRef(r, c));
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(pEdit->SetTabRef(3, 7), 8u);
    pEdit->GetTabRef(r, c);
    EXPECT_EQ(r, 3u);
    EXPECT_EQ(c, 7u);
}

TEST(TextFieldRef, AlternateClick_SetsTheAlternateState)
{
    CRecordingListener listener;
    auto pEdit = makeOwned<CVlTextEdit>(CRect(0, 0, 40, 16), &listener, 1);
    CPoint p(5, 5);
    // Each click sets the alternate state from its own buttons, so a plain click clears it.
    pEdit->onMouseDown(p, CButtonState(kLButton | kAlt));
    EXPECT_TRUE(pEdit->getAlt());
    pEdit->onMouseDown(p, CButtonState(kLButton));
    EXPECT_FALSE(pEdit->getAlt());
}

TEST(TextFieldRef, RotatedField_TruncatesToItsLengthNotItsWidth)
{
    auto pFlat = makeOwned<CVlTextEdit>(CRect(0, 0, 14, 90), nullptr, 1, "Channel 12");
    pFlat->setTextTruncateMode(CTextLabel::kTruncateTail);
    auto pTurned = makeOwned<CVlTextEdit>(CRect(0, 0, 14, 90), nullptr, 1, "Channel 12", nullptr, 0, true);
    pTurned->setTextTruncateMode(CTextLabel::kTruncateTail);
    // The flat field truncates to its 14-pixel width, while the rotated one measures along its
    // 90-pixel length, so the full text fits.
    EXPECT_NE(pFlat->getTruncatedText(), "Channel 12");
    EXPECT_EQ(pTurned->getTruncatedText(), "Channel 12");
}

// --- Option menu ------------------------------------------------------------------------------

TEST(OptionMenu, ClicksWithoutLeftRightOrControl_AreNotHandled)
{
    auto pMenu = makeOwned<CVlOptionMenu>(CRect(0, 0, 80, 16), nullptr, 1, nullptr, nullptr);
    pMenu->addEntry("One");
    CPoint p(5, 5);
    // Middle-button and Shift-only clicks are not handled.
    EXPECT_EQ(pMenu->onMouseDown(p, CButtonState(kMButton)), kMouseEventNotHandled);
    EXPECT_EQ(pMenu->onMouseDown(p, CButtonState(kShift)), kMouseEventNotHandled);
    EXPECT_TRUE(pMenu->getTransparency());
    pMenu->SetColor(CColor(100, 200, 50));
    // The shade is the colour times 0.6: (100, 200, 50) gives (60, 120, 30). SetColor leaves the
    // back colour blue.
    EXPECT_EQ(pMenu->GetShade(), CColor(60, 120, 30));
    EXPECT_EQ(pMenu->getBackColor(), kBlueCColor);
}

using OptionMenuPopup = FrameFixture;

TEST_F(OptionMenuPopup, RightClick_ShowsTheOpenLookWhileOpenAndReportsTheChoice)
{
    openFrame();
    // A solid red open-look bitmap, so the open state shows as a red pixel.
    auto pOpenBack = SharedPointer<CBitmap>::adopt(new CBitmap(80, 16));
    {
        COffscreenContext fill(pOpenBack);
        fill.setFillColor(CColor(220, 0, 0));
        fill.drawRect(CRect(0, 0, 80, 16), kDrawFilled);
    }
    CRecordingListener listener;
    auto* pMenu = add(new CVlOptionMenu(CRect(10, 10, 90, 26), &listener, 1, nullptr, pOpenBack));
    pMenu->addEntry("One");
    pMenu->addEntry("Two");
    pMenu->setValue(0);
    ASSERT_NE(m_pFrame->getOffscreenContext(), nullptr);
    // An idle draws the frame's backing image before the popup opens.
    m_pFrame->idle();

    bool bOpenDuring = false, bFocusDuring = false;
    QColor during;
    // The zero timer fires while the popup is open, inside the blocking right-click below. It
    // records the open state, the focus and the pixel, then picks the entry "Two" by keys.
    QTimer::singleShot(0, [&]() {
        bOpenDuring = pMenu->IsOpen();
        bFocusDuring = m_pFrame->getFocusView() == pMenu;
        during = PixelAt(GetBackingImage(m_pFrame), 80, 12);
        QWidget* pPopup = QApplication::activePopupWidget();
        ASSERT_NE(pPopup, nullptr);
        QTest::keyClick(pPopup, Qt::Key_Down);
        QTest::keyClick(pPopup, Qt::Key_Down);
        QTest::keyClick(pPopup, Qt::Key_Return);
    });
    QTest::mouseClick(m_pWidget, Qt::RightButton, {}, At(20, 15));
    EXPECT_TRUE(bOpenDuring);
    EXPECT_TRUE(bFocusDuring);
    EXPECT_TRUE(ColorNear(during, CColor(220, 0, 0))) << "open look drawn at once";
    EXPECT_FALSE(pMenu->IsOpen());
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "value", "end"}));
    EXPECT_EQ(pMenu->getCurrentIndex(), 1);
    // Once closed, the menu draws transparently and the black frame behind shows at the same
    // pixel.
    EXPECT_TRUE(ColorNear(PixelAt(GetBackingImage(m_pFrame), 80, 12), kBlackCColor))
        << "closed again: the frame behind shows through";
}

}  // namespace
}  // namespace guitest
