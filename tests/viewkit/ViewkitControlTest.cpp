/*
 * Drives buttons, knobs, sliders and plain controls through Qt mouse, wheel and key events sent to
 * the fixture's widget. A CRecordingListener logs each notification as a string ("begin", "value",
 * "end", "alt:on", "modifier", "tagwill:n"), and the tests compare that order with the control's
 * value. Each edit is expected to be framed by begin and end, with the alt state set only around
 * the value change. The last tests draw a button into the frame and check the pixels of the
 * backing.
 */
#include <QMouseEvent>
#include <QWheelEvent>

#include "tests/viewkit/ViewkitFixture.h"
#include "viewkit/controls/CKnob.h"
#include "viewkit/controls/COnOffButton.h"
#include "viewkit/controls/CSlider.h"

namespace vktest {
namespace {

using Strings = std::vector<std::string>;

// Sends a QWheelEvent with only a vertical angle delta and no pixel delta; 120 is one standard
// notch. `bInverted` marks the scroll as inverted, which the knob test shows steps the value the
// other way.
void SendWheel(QWidget* pWidget, QPoint at, int nAngleY, Qt::KeyboardModifiers modifiers = {},
               bool bInverted = false)
{
    QWheelEvent event(QPointF(at), QPointF(pWidget->mapToGlobal(at)), QPoint(), QPoint(0, nAngleY),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, bInverted);
    QApplication::sendEvent(pWidget, &event);
}

// QTest moves carry no modifier keys.
void MoveWith(QWidget* pWidget, QPoint at, Qt::KeyboardModifiers modifiers)
{
    // The move event carries LeftButton in the held-buttons set so the control sees an ongoing
    // drag. The triggering button is NoButton, as it is for any move.
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(pWidget->mapToGlobal(at)), Qt::NoButton,
                      Qt::LeftButton, modifiers);
    QApplication::sendEvent(pWidget, &event);
}

// `pName` names the test instance. `bAlt` says whether the modifier should put the control in its
// alt state during the click.
struct ModifierCase {
    const char* pName;
    Qt::KeyboardModifiers modifiers;
    bool bAlt;
};

class ButtonClick : public FrameFixture, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(ButtonClick, Click_ReportsEditAndAltStateAroundValueChanged)
{
    openFrame();
    CRecordingListener listener;
    auto* pButton = add(new COnOffButton(CRect(10, 10, 40, 30), &listener, 7));
    QTest::mouseClick(m_pWidget, Qt::LeftButton, GetParam().modifiers, At(20, 20));
    // With alt, "alt:on" and "alt:off" wrap only the value change, inside the begin/end pair.
    Strings expected = GetParam().bAlt ? Strings{"begin", "alt:on", "value", "alt:off", "end"}
                                       : Strings{"begin", "value", "end"};
    EXPECT_EQ(listener.m_vEvents, expected);
    ASSERT_EQ(listener.m_vValues.size(), 1u);
    // One click toggles the button from 0 to 1. The alt flag seen during valueChanged matches the
    // case, but it is reset once the click ends.
    EXPECT_EQ(listener.m_vValues[0], 1.f);
    EXPECT_EQ(listener.m_vAltDuringValue[0], GetParam().bAlt);
    EXPECT_FALSE(pButton->getAlt());
    EXPECT_TRUE(pButton->isDirty());
}

INSTANTIATE_TEST_SUITE_P(Modifiers, ButtonClick,
                         ::testing::Values(ModifierCase{"Plain", Qt::NoModifier, false},
                                           ModifierCase{"Alt", Qt::AltModifier, true},
                                           ModifierCase{"MetaCountsAsAlt", Qt::MetaModifier, true},
                                           ModifierCase{"ShiftIsNotAlt", Qt::ShiftModifier, false},
                                           ModifierCase{"ControlIsNotAlt", Qt::ControlModifier, false}),
                         [](const ::testing::TestParamInfo<ModifierCase>& info) {
                             return std::string(info.param.pName);
                         });

using Controls = FrameFixture;

TEST_F(Controls, Button_ReleaseOutside_PairsBeginWithEndAndChangesNothing)
{
    openFrame();
    CRecordingListener listener;
    auto* pButton = add(new COnOffButton(CRect(10, 10, 40, 30), &listener, 7));
    QTest::mousePress(m_pWidget, Qt::LeftButton, {}, At(20, 20));
    // Releasing outside the button still closes the edit with "end", yet no value is reported and
    // the button stays off.
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, {}, At(100, 100));
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "end"}));
    EXPECT_EQ(pButton->getValue(), 0.f);
}

TEST_F(Controls, Knob_VerticalDrag_RaisesValueBetweenBeginAndEnd)
{
    openFrame();
    CRecordingListener listener;
    auto* pKnob = add(new CKnob(CRect(100, 100, 140, 140), &listener, 3, nullptr, nullptr));
    pKnob->setValue(0.2f);
    QTest::mousePress(m_pWidget, Qt::LeftButton, {}, At(120, 120));
    QTest::mouseMove(m_pWidget, At(120, 70));
    QTest::mouseMove(m_pWidget, At(120, 20));
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, {}, At(120, 20));
    ASSERT_GE(listener.m_vEvents.size(), 3u);
    EXPECT_EQ(listener.m_vEvents.front(), "begin");
    EXPECT_EQ(listener.m_vEvents.back(), "end");
    // Every "value" entry in the log matches exactly one recorded value.
    EXPECT_EQ(std::count(listener.m_vEvents.begin(), listener.m_vEvents.end(), "value"),
              static_cast<long>(listener.m_vValues.size()));
    ASSERT_EQ(listener.m_vValues.size(), 2u);
    // Each 50-point upward move adds 0.25: 0.2 becomes 0.45, then 0.7.
    EXPECT_NEAR(listener.m_vValues[0], 0.45f, 1e-4);
    EXPECT_NEAR(listener.m_vValues[1], 0.7f, 1e-4);
}

TEST_F(Controls, Knob_ShiftDrag_MovesTenTimesSlower)
{
    openFrame();
    CRecordingListener listener;
    auto* pKnob = add(new CKnob(CRect(100, 100, 140, 140), &listener, 3, nullptr, nullptr));
    pKnob->setValue(0.5f);
    QTest::mousePress(m_pWidget, Qt::LeftButton, Qt::ShiftModifier, At(120, 120));
    MoveWith(m_pWidget, At(120, 20), Qt::ShiftModifier);
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::ShiftModifier, At(120, 20));
    // With Shift, a 100-point move adds 0.05, a tenth of the 0.5 the same move gives unmodified.
    EXPECT_NEAR(pKnob->getValue(), 0.55f, 1e-4);
}

// The wheel increment is a fraction of the range. With min -10, max 10 and an increment of 0.05,
// one notch moves 0.05 × 20 = 1.0.
TEST_F(Controls, Knob_Wheel_StepsByWheelIncrementAsOneEdit)
{
    openFrame();
    CRecordingListener listener;
    auto* pKnob = add(new CKnob(CRect(100, 100, 140, 140), &listener, 3, nullptr, nullptr));
    pKnob->setMin(-10);
    pKnob->setMax(10);
    pKnob->setValue(0);
    pKnob->setWheelInc(0.05f);
    SendWheel(m_pWidget, At(120, 120), 120);
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "value", "end"}));
    EXPECT_NEAR(pKnob->getValue(), 1.f, 1e-4);
    // An inverted notch with Alt steps back from 1 to 0. The alt state is on during the value
    // change and off afterwards.
    SendWheel(m_pWidget, At(120, 120), 120, Qt::AltModifier, true);
    EXPECT_NEAR(pKnob->getValue(), 0.f, 1e-4);
    EXPECT_EQ(listener.m_vAltDuringValue.back(), true);
    EXPECT_FALSE(pKnob->getAlt());
}

TEST_F(Controls, Knob_ModifierClickConsumedByListener_StartsNoEdit)
{
    openFrame();
    CRecordingListener listener;
    // The listener claims Alt clicks, so the control starts no edit. The drag that follows changes
    // nothing, and only "modifier" is logged.
    listener.m_nConsumeModifiers = kAlt;
    auto* pKnob = add(new CKnob(CRect(100, 100, 140, 140), &listener, 3, nullptr, nullptr));
    pKnob->setValue(0.5f);
    QTest::mousePress(m_pWidget, Qt::LeftButton, Qt::AltModifier, At(120, 120));
    QTest::mouseMove(m_pWidget, At(120, 20));
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::AltModifier, At(120, 20));
    EXPECT_EQ(listener.m_vEvents, Strings({"modifier"}));
    EXPECT_EQ(pKnob->getValue(), 0.5f);
}

TEST_F(Controls, ControlClick_SetsDefaultValueAsOneEdit)
{
    openFrame();
    CRecordingListener listener;
    auto* pKnob = add(new CKnob(CRect(100, 100, 140, 140), &listener, 3, nullptr, nullptr));
    pKnob->setDefaultValue(0.25f);
    pKnob->setValue(0.9f);
    // Control-click jumps to the default value, 0.9 to 0.25, as a single begin/value/end edit.
    QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::ControlModifier, At(120, 120));
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "value", "end"}));
    EXPECT_EQ(pKnob->getValue(), 0.25f);
}

TEST_F(Controls, VerticalSlider_FreeClickPutsHandleUnderMouse_MinimumAtBottom)
{
    openFrame();
    CRecordingListener listener;
    // Handle 10 x 20 travelling from y 0 to 80 inside a 100-point slider.
    auto pHandle = SharedPointer<CBitmap>::adopt(new CBitmap(10, 20));
    auto* pSlider = add(new CVerticalSlider(CRect(0, 0, 20, 100), &listener, 1, 0, 80, pHandle, nullptr));
    pSlider->setMode(CSlider::kFreeClickMode);
    // The handle is 20 tall with its top travelling over 0 to 80. A click at y 90 puts the handle
    // centre there, so the top sits at 80 and the value is 0. A click at y 50 puts the top at 40,
    // so the value is (80 − 40) / 80 = 0.5.
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(5, 90));  // handle centre at 90: bottom
    EXPECT_NEAR(pSlider->getValue(), 0.f, 1e-4);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(5, 10));  // top
    EXPECT_NEAR(pSlider->getValue(), 1.f, 1e-4);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(5, 50));
    EXPECT_NEAR(pSlider->getValue(), 0.5f, 1e-4);
    EXPECT_EQ(pSlider->getHandleRect(), CRect(0, 40, 10, 60));
}

TEST_F(Controls, Slider_TouchMode_OnlyAGrabOfTheHandleMovesIt)
{
    openFrame();
    CRecordingListener listener;
    auto pHandle = SharedPointer<CBitmap>::adopt(new CBitmap(20, 10));
    auto* pSlider = add(new CHorizontalSlider(CRect(0, 0, 100, 20), &listener, 1, 0, 80, pHandle, nullptr));
    pSlider->setMode(CSlider::kTouchMode);
    pSlider->setValue(0.f);  // handle at x 0..20
    // In touch mode, a click at x 60 misses the handle at 0..20 and is ignored entirely, with no
    // begin/end.
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(60, 5));
    EXPECT_EQ(pSlider->getValue(), 0.f);
    EXPECT_TRUE(listener.m_vEvents.empty());
    QTest::mousePress(m_pWidget, Qt::LeftButton, {}, At(5, 5));
    QTest::mouseMove(m_pWidget, At(45, 5));
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, {}, At(45, 5));
    // After grabbing the handle, a 40-point drag over an 80-point travel gives 0.5.
    EXPECT_NEAR(pSlider->getValue(), 0.5f, 1e-4);
    EXPECT_EQ(listener.m_vEvents.front(), "begin");
    EXPECT_EQ(listener.m_vEvents.back(), "end");
}

TEST_F(Controls, FocusedSlider_ArrowKey_StepsAsOneEdit)
{
    openFrame();
    CRecordingListener listener;
    auto* pSlider = add(new CVerticalSlider(CRect(0, 0, 20, 100), &listener, 1, 0, 80, nullptr, nullptr));
    pSlider->setWantsFocus(true);
    pSlider->setWheelInc(0.1f);
    pSlider->setValue(0.5f);
    m_pFrame->setFocusView(pSlider);
    // Up adds the wheel increment, 0.5 to 0.6. Shift with Down subtracts a tenth of it, 0.6 to
    // 0.59.
    QTest::keyClick(m_pWidget, Qt::Key_Up);
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "value", "end"}));
    EXPECT_NEAR(pSlider->getValue(), 0.6f, 1e-5);
    QTest::keyClick(m_pWidget, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_NEAR(pSlider->getValue(), 0.59f, 1e-5);
}

TEST_F(Controls, SetClamp_LimitsValuesAndTheCurrentValueAtOnce)
{
    CControl control(CRect(0, 0, 10, 10), nullptr, 0);
    control.setMin(-100);
    control.setMax(10);
    control.setValue(5);
    // The clamp narrows the range inside min/max and pulls the current value 5 down to 0 at once.
    // Later values are held to -20..0.
    control.SetClamp(-20, 0);
    EXPECT_EQ(control.getValue(), 0.f);
    control.setValue(-50);
    EXPECT_EQ(control.getValue(), -20.f);
    control.setValue(8);
    EXPECT_EQ(control.getValue(), 0.f);
    // Once the clamp is cleared, only min/max limit the value, so 1000 becomes 10.
    control.ClearClamp();
    control.setValue(8);
    EXPECT_EQ(control.getValue(), 8.f);
    control.setValue(1000);
    EXPECT_EQ(control.getValue(), 10.f);
}

TEST_F(Controls, SetTag_TellsListenerBeforeAndAfter)
{
    CRecordingListener listener;
    CControl control(CRect(0, 0, 10, 10), &listener, 1);
    control.setTag(2);
    // The listener hears the old tag before the change and the new tag after it.
    EXPECT_EQ(listener.m_vEvents, Strings({"tagwill:1", "tagdid:2"}));
}

TEST_F(Controls, SetAlt_NotifiesOnlyOnChange)
{
    CRecordingListener listener;
    CControl control(CRect(0, 0, 10, 10), &listener, 1);
    control.setAlt(false);
    control.setAlt(true);
    control.setAlt(true);
    control.setAlt(false);
    // Repeating the same alt state sends nothing, so four calls give two notifications.
    EXPECT_EQ(listener.m_vEvents, Strings({"alt:on", "alt:off"}));
}

// The listener drops the control's view from the frame (and every other reference) while
// valueChanged runs, as a section rebuild does.
TEST_F(Controls, ListenerRemovesControlDuringValueChanged_ButtonSurvivesToTheEnd)
{
    openFrame();
    CRecordingListener listener;
    add(new COnOffButton(CRect(10, 10, 40, 30), &listener, 7));
    // Removing the control from the frame inside valueChanged must not cut short the rest of the
    // click. "alt:off" and "end" still arrive, and the frame ends empty.
    listener.m_OnValue = [this](CControl* p) { m_pFrame->removeView(p); };
    QTest::mouseClick(m_pWidget, Qt::LeftButton, Qt::AltModifier, At(20, 20));
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "alt:on", "value", "alt:off", "end"}));
    EXPECT_EQ(m_pFrame->getNbViews(), 0);
}

TEST_F(Controls, ListenerRemovesControlDuringValueChanged_KnobDragAndWheelSurvive)
{
    openFrame();
    CRecordingListener listener;
    add(new CKnob(CRect(100, 100, 140, 140), &listener, 3, nullptr, nullptr));
    listener.m_OnValue = [this](CControl* p) { m_pFrame->removeView(p); };
    QTest::mousePress(m_pWidget, Qt::LeftButton, {}, At(120, 120));
    QTest::mouseMove(m_pWidget, At(120, 60));
    QTest::mouseMove(m_pWidget, At(120, 40));
    QTest::mouseRelease(m_pWidget, Qt::LeftButton, {}, At(120, 40));
    // The drag still ends with "end" after its control was removed on the first value change. The
    // later move brings no second "value", since the list holds exactly one.
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "value", "end"}));

    // A second knob checks the same survival for a wheel edit. It too is removed, so the frame is
    // empty again at the end.
    add(new CKnob(CRect(100, 100, 140, 140), &listener, 4, nullptr, nullptr));
    listener.m_vEvents.clear();
    SendWheel(m_pWidget, At(120, 120), 120);
    EXPECT_EQ(listener.m_vEvents, Strings({"begin", "value", "end"}));
    EXPECT_EQ(m_pFrame->getNbViews(), 0);
}

TEST_F(Controls, DisabledControl_FadesUnlessFadingIsOff)
{
    CControl faded(CRect(0, 0, 10, 10));
    faded.setEnabled(false);
    // By default a disabled control draws at half alpha. `setFadeWhenDisabled(false)` keeps it
    // opaque.
    EXPECT_EQ(faded.getAlphaValue(), 0.5f);
    faded.setEnabled(true);
    EXPECT_EQ(faded.getAlphaValue(), 1.f);
    CControl plain(CRect(0, 0, 10, 10));
    plain.setFadeWhenDisabled(false);
    plain.setEnabled(false);
    EXPECT_EQ(plain.getAlphaValue(), 1.f);
}

TEST_F(Controls, OnOffButton_DrawsOffFaceThenOnFace)
{
    openFrame(40, 40);
    // Off face red (top half), on face green (bottom half).
    auto face = COffscreenContext::create(nullptr, 20, 20, 1);
    // The face bitmap stacks the off face (red, top) over the on face (green, bottom), each one
    // button high.
    face->setFillColor(kRedCColor);
    face->drawRect(CRect(0, 0, 20, 10), kDrawFilled);
    face->setFillColor(kGreenCColor);
    face->drawRect(CRect(0, 10, 20, 20), kDrawFilled);
    auto* pButton = add(new COnOffButton(CRect(0, 0, 20, 10), nullptr, 0, face->getBitmap()));
    render();
    EXPECT_EQ(backingPixel(5, 5), qRgb(255, 0, 0));
    pButton->setValue(1);
    // Marking the button dirty lets idle() redraw it, and the sampled pixel turns from the red off
    // face to the green on face.
    pButton->setDirty(true);
    m_pFrame->idle();
    EXPECT_EQ(backingPixel(5, 5), qRgb(0, 255, 0));
}

}  // namespace
}  // namespace vktest
