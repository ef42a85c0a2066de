#pragma once
// The GUI harness as a test fixture: the editor and its widget go after each test, and the
// harness's steps fail the test where a user could not have taken them (no backing image, a
// click on a view the frame does not show, a field that opens no line editor).
#include <gtest/gtest.h>

#include "gui/strips/ButArr.h"
#include "tests/support/GuiHarness.h"

class GuiHarnessTest : public ::testing::Test, public CGuiHarness {
protected:
    void TearDown() override { Close(); }

    void Render() { ASSERT_TRUE(CGuiHarness::Render()) << "the frame has no backing image"; }
    void Idle() { ASSERT_TRUE(CGuiHarness::Idle()) << "the frame has no backing image"; }
    // The whole frame drawn anew, as an image.
    QImage Drawn()
    {
        EXPECT_TRUE(CGuiHarness::Render()) << "the frame has no backing image";
        return Image();
    }
    // A click (left unless told) on the middle of a view the frame shows.
    void ClickView(const VSTGUI::CView* pView, Qt::KeyboardModifiers mods = Qt::NoModifier,
                   Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_NE(pView, nullptr);
        ASSERT_TRUE(OnFrame(pView)) << "a click on a view the frame does not show";
        Click(CentreOf(pView), button, mods);
    }
    void ClickButton(CButArr* pArr, uint32_t i)
    {
        ASSERT_NE(pArr, nullptr);
        ClickView(pArr->GetButton(i));
    }
    // Types into a text field at its own tab place and ends with the key (0: the focus moves on).
    void Type(CVlTextEdit* pField, const char* pText, int nKey = Qt::Key_Return)
    {
        ASSERT_NE(pField, nullptr);
        uint32_t r = 0, c = 0;
        ASSERT_TRUE(pField->GetTabRef(r, c)) << "the field has no tab place";
        ASSERT_TRUE(TypeAt(pField, r, c, pText, nKey)) << "no line editor opened";
    }
    void SaveShot(const char* pName) const
    {
#ifdef VELMAR_SCREENSHOT_DIR
        ASSERT_TRUE(CGuiHarness::SaveShot(QStringLiteral(VELMAR_SCREENSHOT_DIR), pName)) << pName;
#else
        FAIL() << "no screenshot folder for " << pName;
#endif
    }
};
