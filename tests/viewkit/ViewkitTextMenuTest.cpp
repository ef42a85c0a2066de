/*
 * Tests CTextEdit editing sessions, CAsciiValidator, COptionMenu popups and entries, and
 * CTextLabel truncation, driving widgets with Qt test events on a frame from FrameFixture.
 * CRecordingListener records "begin", "value" and "end" events. The TextEdit fixture also stores
 * the edit's text, value and return flag at each value call. OptionMenu tests schedule their popup
 * actions on a zero-delay timer before the opening click, and the timer does its work once the
 * popup is active. runAfterPopup is checked to hold work back while a popup runs and to run it at
 * once otherwise.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <cstdlib>

#include "tests/viewkit/ViewkitFixture.h"
#include "viewkit/controls/COptionMenu.h"
#include "viewkit/controls/CTextEdit.h"

namespace vktest {
namespace {

using Strings = std::vector<std::string>;

// strtof stops at the first character it cannot parse, so "42.5x" gives 42.5. If nothing parses,
// false is returned and fResult is left alone, which is why "abc" keeps the old value. The third
// parameter is ignored.
bool ParseNumber(const char* pText, float& fResult, void*)
{
    char* pEnd = nullptr;
    float f = std::strtof(pText, &pEnd);
    if (pEnd == pText)
        return false;
    fResult = f;
    return true;
}

// Records what a text edit reported when its valueChanged ran.
struct CEditRecord {
    std::string text;
    float fValue;
    // Copy of bWasReturnPressed, telling Return (or Tab) from focus loss.
    bool bReturn;
};

class TextEdit : public FrameFixture {
protected:
    CTextEdit* makeEdit(const CRect& r, int32_t nStyle = 0)
    {
        // Tag 11 and starting text "old". The frame owns the view after add.
        auto* pEdit = add(new CTextEdit(r, &m_Listener, 11, "old", nullptr, nStyle));
        pEdit->setStringToValueProc(ParseNumber);
        // The range -100..100 keeps the typed 42.5 unclamped.
        pEdit->setMin(-100);
        pEdit->setMax(100);
        // Replaces any earlier hook, so in each test only the field made here records into
        // m_vRecords.
        m_Listener.m_OnValue = [this](CControl* p) {
            auto* pEdit = static_cast<CTextEdit*>(p);
            m_vRecords.push_back({pEdit->getText(), pEdit->getValue(), pEdit->bWasReturnPressed});
        };
        return pEdit;
    }
    QLineEdit* openEditor(const QPoint& at)
    {
        // A single left click opens the editor for ordinary fields. GetTextEditor gives nullptr
        // when no editor is open, as the double-click test relies on.
        QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, at);
        return GetTextEditor(m_pFrame);
    }

    CRecordingListener m_Listener;
    std::vector<CEditRecord> m_vRecords;
};

TEST_F(TextEdit, Return_EndsEditingWithTextValueAndReturnFlag)
{
    openFrame();
    CTextEdit* pEdit = makeEdit(CRect(10, 10, 90, 30));
    QLineEdit* pLine = openEditor(At(20, 20));
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->text(), QStringLiteral("old"));
    EXPECT_EQ(m_pFrame->getFocusView(), pEdit);
    pLine->clear();
    QTest::keyClicks(pLine, "42.5");
    // Return both commits and closes: one value event between begin and end, with focus cleared.
    QTest::keyClick(pLine, Qt::Key_Return);

    EXPECT_EQ(GetTextEditor(m_pFrame), nullptr);
    EXPECT_EQ(m_pFrame->getFocusView(), nullptr);
    EXPECT_EQ(m_Listener.m_vEvents, Strings({"begin", "value", "end"}));
    ASSERT_EQ(m_vRecords.size(), 1u);
    EXPECT_EQ(m_vRecords[0].text, "42.5");
    EXPECT_FLOAT_EQ(m_vRecords[0].fValue, 42.5f);
    EXPECT_TRUE(m_vRecords[0].bReturn);
}

TEST_F(TextEdit, FocusLoss_EndsEditingWithoutReturnFlag)
{
    openFrame();
    makeEdit(CRect(10, 10, 90, 30));
    add(new CColorView(CRect(100, 100, 200, 150), kRedCColor));
    QLineEdit* pLine = openEditor(At(20, 20));
    ASSERT_NE(pLine, nullptr);
    pLine->clear();
    QTest::keyClicks(pLine, "abc");
    // Clicking the colour view, outside the field, takes focus away and ends editing.
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(150, 120));

    EXPECT_EQ(GetTextEditor(m_pFrame), nullptr);
    EXPECT_EQ(m_Listener.m_vEvents, Strings({"begin", "value", "end"}));
    ASSERT_EQ(m_vRecords.size(), 1u);
    EXPECT_EQ(m_vRecords[0].text, "abc");
    EXPECT_FALSE(m_vRecords[0].bReturn);
    // Not a number: the value stays.
    EXPECT_EQ(m_vRecords[0].fValue, 0.f);
}

TEST_F(TextEdit, EditorLosesQtFocus_EndsEditingAsFocusLoss)
{
    openFrame();
    makeEdit(CRect(10, 10, 90, 30));
    QLineEdit* pLine = openEditor(At(20, 20));
    ASSERT_NE(pLine, nullptr);
    // Sends the focus-out straight to the line edit, so the result does not depend on any frame
    // view taking focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(pLine, &focusOut);
    EXPECT_EQ(GetTextEditor(m_pFrame), nullptr);
    ASSERT_EQ(m_vRecords.size(), 1u);
    EXPECT_FALSE(m_vRecords[0].bReturn);
    EXPECT_EQ(m_pFrame->getFocusView(), nullptr);
}

TEST_F(TextEdit, Escape_RestoresTextAndReportsNoChange)
{
    openFrame();
    CTextEdit* pEdit = makeEdit(CRect(10, 10, 90, 30));
    QLineEdit* pLine = openEditor(At(20, 20));
    ASSERT_NE(pLine, nullptr);
    // Escape drops "zzz", so only begin and end are reported.
    QTest::keyClicks(pLine, "zzz");
    QTest::keyClick(pLine, Qt::Key_Escape);
    EXPECT_EQ(GetTextEditor(m_pFrame), nullptr);
    EXPECT_EQ(m_Listener.m_vEvents, Strings({"begin", "end"}));
    EXPECT_STREQ(pEdit->getText(), "old");
}

TEST_F(TextEdit, Tab_EndsAsReturnAndMovesToTheNextField)
{
    openFrame();
    CTextEdit* pFirst = makeEdit(CRect(10, 10, 90, 30));
    // The second field has no listener and tag 12, so only the first field's end reaches
    // m_vRecords.
    auto* pSecond = add(new CTextEdit(CRect(10, 40, 90, 60), nullptr, 12, "next"));
    QLineEdit* pLine = openEditor(At(20, 20));
    ASSERT_NE(pLine, nullptr);
    QTest::keyClick(pLine, Qt::Key_Tab);
    ASSERT_EQ(m_vRecords.size(), 1u);
    EXPECT_TRUE(m_vRecords[0].bReturn);
    EXPECT_EQ(m_pFrame->getFocusView(), pSecond);
    QLineEdit* pNext = GetTextEditor(m_pFrame);
    ASSERT_NE(pNext, nullptr);
    EXPECT_EQ(pNext->text(), QStringLiteral("next"));
    (void)pFirst;
}

TEST_F(TextEdit, DoubleClickStyle_OpensOnlyOnDoubleClick)
{
    openFrame();
    makeEdit(CRect(10, 10, 90, 30), kDoubleClickStyle);
    // With kDoubleClickStyle a single click opens nothing.
    EXPECT_EQ(openEditor(At(20, 20)), nullptr);
    QTest::mouseDClick(m_pWidget, Qt::LeftButton, {}, At(20, 20));
    EXPECT_NE(GetTextEditor(m_pFrame), nullptr);
}

TEST_F(TextEdit, TypedAccentedLetter_IsRefused)
{
    openFrame();
    makeEdit(CRect(10, 10, 90, 30));
    QLineEdit* pLine = openEditor(At(20, 20));
    ASSERT_NE(pLine, nullptr);
    pLine->clear();
    // Typed as key events carrying their text; the accented letter must not get in.
    for (QString text : {QStringLiteral("a"), QString::fromUtf8("\xC3\xA9"), QStringLiteral("b")}) {
        // Picks the key code matching each text. The accented letter gets Qt::Key_Eacute.
        QKeyEvent press(QEvent::KeyPress,
                        text == QStringLiteral("a")   ? Qt::Key_A
                        : text == QStringLiteral("b") ? Qt::Key_B
                                                      : Qt::Key_Eacute,
                        Qt::NoModifier, text);
        QApplication::sendEvent(pLine, &press);
    }
    // Only the two plain letters got in.
    EXPECT_EQ(pLine->text(), QStringLiteral("ab"));
}

TEST_F(TextEdit, ListenerRemovesFieldDuringValueChanged_Survives)
{
    openFrame();
    makeEdit(CRect(10, 10, 90, 30));
    auto previous = m_Listener.m_OnValue;
    // Keeps recording, then removes the field from inside its own valueChanged. The test checks
    // that end is still reported and the frame is left empty.
    m_Listener.m_OnValue = [this, previous](CControl* p) {
        previous(p);
        m_pFrame->removeView(p);
    };
    QLineEdit* pLine = openEditor(At(20, 20));
    ASSERT_NE(pLine, nullptr);
    QTest::keyClick(pLine, Qt::Key_Return);
    // Lets any posted work run before the views are counted.
    QApplication::processEvents();
    EXPECT_EQ(m_pFrame->getNbViews(), 0);
    EXPECT_EQ(m_Listener.m_vEvents, Strings({"begin", "value", "end"}));
}

TEST_F(TextEdit, NumericField_ShowsValueWithPrecision)
{
    // No starting text. With a parse proc and precision 1, setValue(-3.456) shows as "-3.5".
    CTextEdit edit(CRect(0, 0, 50, 14), nullptr, 0);
    edit.setStringToValueProc(ParseNumber);
    edit.setMin(-10);
    edit.setMax(10);
    edit.setPrecision(1);
    edit.setValue(-3.456f);
    EXPECT_STREQ(edit.getText(), "-3.5");
    // A field built with text "name" keeps it after setValue(1).
    CTextEdit plain(CRect(0, 0, 50, 14), nullptr, 0, "name");
    plain.setValue(1.f);
    EXPECT_STREQ(plain.getText(), "name");
}

struct AsciiCase {
    const char* pName;
    QString input;
    QValidator::State expected;
};

class AsciiValidator : public ::testing::TestWithParam<AsciiCase> {};

TEST_P(AsciiValidator, SevenBitOnly_EmptyAccepted)
{
    CAsciiValidator validator;
    QString input = GetParam().input;
    // validate needs a cursor position. It is 0 and not checked.
    int pos = 0;
    EXPECT_EQ(validator.validate(input, pos), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiValidator,
    ::testing::Values(AsciiCase{"Empty", QString(), QValidator::Acceptable},
                      AsciiCase{"PlainLetters", QStringLiteral("Studio A-1_~"), QValidator::Acceptable},
                      AsciiCase{"Delete127", QString(QChar(0x7F)), QValidator::Acceptable},
                      AsciiCase{"AccentedLetter", QString::fromUtf8("caf\xC3\xA9"), QValidator::Invalid},
                      AsciiCase{"AccentFirst", QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QValidator::Invalid},
                      AsciiCase{"Latin1Byte", QString(QChar(0xA0)), QValidator::Invalid},
                      AsciiCase{"Greek", QString::fromUtf8("\xCE\xA9"), QValidator::Invalid},
                      AsciiCase{"Emoji", QString::fromUtf8("a\xF0\x9F\x98\x80"), QValidator::Invalid}),
    [](const ::testing::TestParamInfo<AsciiCase>& info) { return std::string(info.param.pName); });

class OptionMenu : public FrameFixture {
protected:
    COptionMenu* makeMenu()
    {
        // Tag 5 for the menu control itself.
        auto* pMenu = add(new COptionMenu(CRect(10, 10, 110, 26), &m_Listener, 5));
        const char* titles[] = {"None", "1-8", "9-16"};
        for (int i = 0; i < 3; ++i)
            pMenu->addEntry(titles[i])->setTag(i * 10);
        pMenu->setValue(0);
        return pMenu;
    }
    // Picks entry nIndex once the popup runs (the popup opens with nothing highlighted).
    void choose(int nIndex, bool bCancel = false)
    {
        // Runs after the opening click has started the popup. A failing ASSERT here only returns
        // from the lambda.
        QTimer::singleShot(0, [nIndex, bCancel]() {
            QWidget* pPopup = QApplication::activePopupWidget();
            ASSERT_NE(pPopup, nullptr);
            if (bCancel) {
                QTest::keyClick(pPopup, Qt::Key_Escape);
                return;
            }
            // nIndex + 1 Down presses, because the first press only highlights entry 0. choose(2)
            // presses three times and lands on "9-16".
            for (int i = 0; i <= nIndex; ++i)
                QTest::keyClick(pPopup, Qt::Key_Down);
            QTest::keyClick(pPopup, Qt::Key_Return);
        });
    }
    CRecordingListener m_Listener;
};

TEST_F(OptionMenu, ChoosingAnEntry_ReportsItsIndexAndTagBetweenBeginAndEnd)
{
    openFrame();
    COptionMenu* pMenu = makeMenu();
    std::vector<std::string> vOrder;
    m_Listener.m_OnValue = [&](CControl* p) {
        auto* pM = static_cast<COptionMenu*>(p);
        // Reports the current entry's tag, or -1 when there is no current entry.
        vOrder.push_back("value:" + std::to_string(pM->getCurrent() ? pM->getCurrent()->getTag() : -1));
        // A rebuild asked for while handling the choice runs at once: the popup is closed.
        m_pFrame->runAfterPopup([&]() { vOrder.push_back("rebuild"); });
    };
    choose(2);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(20, 15));
    EXPECT_EQ(m_Listener.m_vEvents, Strings({"begin", "value", "end"}));
    EXPECT_EQ(pMenu->getCurrentIndex(), 2);
    // Entry 2 has tag 20. "rebuild" follows "value" because the popup had already closed when it
    // was asked for.
    EXPECT_EQ(vOrder, Strings({"value:20", "rebuild"}));
    EXPECT_FALSE(pMenu->isPopupOpen());
}

TEST_F(OptionMenu, WorkAskedForWhilePopupRuns_WaitsUntilItCloses)
{
    openFrame();
    makeMenu();
    std::vector<std::string> vOrder;
    // This timer is queued before the one from choose, so the rebuild is asked for while the popup
    // is open. The expected order shows it waited until after the choice was reported.
    QTimer::singleShot(0, [&]() {
        m_pFrame->runAfterPopup([&]() { vOrder.push_back("rebuild"); });
        vOrder.push_back("asked");
    });
    m_Listener.m_OnValue = [&](CControl*) { vOrder.push_back("value"); };
    choose(1);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(20, 15));
    EXPECT_EQ(vOrder, Strings({"asked", "value", "rebuild"}));
}

TEST_F(OptionMenu, CancelledPopup_ReportsNothing)
{
    openFrame();
    COptionMenu* pMenu = makeMenu();
    // Escape closes the popup without a choice: no events, and index 0 stays.
    choose(0, true);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(20, 15));
    EXPECT_TRUE(m_Listener.m_vEvents.empty());
    EXPECT_EQ(pMenu->getCurrentIndex(), 0);
}

TEST_F(OptionMenu, MiddleClick_DoesNotOpen)
{
    openFrame();
    makeMenu();
    // Only the left button opens the popup, so no popup and no events.
    QTest::mouseClick(m_pWidget, Qt::MiddleButton, {}, At(20, 15));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(m_Listener.m_vEvents.empty());
}

TEST_F(OptionMenu, ListenerRemovesMenuDuringValueChanged_Survives)
{
    openFrame();
    makeMenu();
    // The menu removes itself inside its own value handler. end must still be reported and the
    // frame left empty.
    m_Listener.m_OnValue = [this](CControl* p) { m_pFrame->removeView(p); };
    choose(1);
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(20, 15));
    EXPECT_EQ(m_Listener.m_vEvents, Strings({"begin", "value", "end"}));
    EXPECT_EQ(m_pFrame->getNbViews(), 0);
}

TEST_F(OptionMenu, Popup_ShowsIconsAndMarksTheCurrentEntryWithCheckStyle)
{
    openFrame();
    auto* pMenu = add(new COptionMenu(CRect(10, 10, 110, 26), &m_Listener, 5, nullptr, nullptr, kCheckStyle));
    auto icon = SharedPointer<CBitmap>::adopt(new CBitmap(14, 14));
    pMenu->addEntry("plain");
    pMenu->addEntry(new CMenuItem("swatch", 3, CMenuItem::kNoFlags, icon))->forget();
    pMenu->addEntry("off", -1, CMenuItem::kDisabled);
    // Index 1 is "swatch", so it alone should show checked.
    pMenu->setValue(1);
    bool bIcon = false, bChecked = false, bDisabled = false;
    int nActions = 0;
    QTimer::singleShot(0, [&]() {
        auto* pPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(pPopup, nullptr);
        nActions = static_cast<int>(pPopup->actions().size());
        // Indexes the actions only when there are exactly three, so a wrong count fails the
        // EXPECTs rather than reading out of range.
        if (nActions == 3) {
            bIcon = !pPopup->actions()[1]->icon().isNull();
            bChecked = pPopup->actions()[1]->isChecked() && !pPopup->actions()[0]->isChecked();
            bDisabled = !pPopup->actions()[2]->isEnabled();
        }
        // Closing without a choice must report nothing.
        pPopup->close();
    });
    QTest::mouseClick(m_pWidget, Qt::LeftButton, {}, At(20, 15));
    EXPECT_EQ(nActions, 3);
    EXPECT_TRUE(bIcon);
    EXPECT_TRUE(bChecked);
    EXPECT_TRUE(bDisabled);
    EXPECT_TRUE(m_Listener.m_vEvents.empty());
}

struct TruncateCase {
    const char* pName;
    CTextLabel::TextTruncateMode eMode;
    bool bDotsFirst;
};

class LabelTruncation : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(LabelTruncation, LongText_IsCutToTheWidthWithDots)
{
    // A 60-wide label cannot fit this text in the small font, so truncation has to happen.
    CTextLabel label(CRect(0, 0, 60, 14), "Digital to Analog Converter Section");
    label.setFont(kNormalFontSmall);
    label.setTextTruncateMode(GetParam().eMode);
    const std::string& cut = label.getTruncatedText();
    ASSERT_GT(cut.size(), 2u);
    EXPECT_LT(cut.size(), label.getTextString().size());
    // Head mode puts ".." first, tail mode puts it last.
    EXPECT_EQ(GetParam().bDotsFirst ? cut.substr(0, 2) : cut.substr(cut.size() - 2), "..");
    // At 600 wide the whole text fits and comes back uncut.
    label.setViewSize(CRect(0, 0, 600, 14), false);
    EXPECT_EQ(label.getTruncatedText(), label.getTextString());
}

INSTANTIATE_TEST_SUITE_P(Modes, LabelTruncation,
                         ::testing::Values(TruncateCase{"Tail", CTextLabel::kTruncateTail, false},
                                           TruncateCase{"Head", CTextLabel::kTruncateHead, true}),
                         [](const ::testing::TestParamInfo<TruncateCase>& info) {
                             return std::string(info.param.pName);
                         });

TEST(OptionMenuEntries, ValueIsEntryIndex_NegativeMeansNone)
{
    COptionMenu menu(CRect(0, 0, 100, 16), nullptr, 0);
    EXPECT_EQ(menu.getCurrent(), nullptr);
    menu.addEntry("a")->setTag(4);
    menu.addEntry("b")->setTag(7);
    menu.addSeparator();
    // Index 0 inserts "c" first, giving c, a, b, separator. So index 2 is "b" with tag 7, and the
    // separator is at 3.
    menu.addEntry("c", 0)->setTag(1);
    EXPECT_EQ(menu.getNbEntries(), 4);
    EXPECT_STREQ(menu.getEntry(0)->getTitle(), "c");
    EXPECT_TRUE(menu.getEntry(3)->isSeparator());
    menu.setValue(2);
    EXPECT_EQ(menu.getCurrent()->getTag(), 7);
    EXPECT_EQ(menu.valueToText(menu.getValue()), "b");
    // -1 leaves no current entry and turns into empty text.
    menu.setValue(-1);
    EXPECT_EQ(menu.getCurrentIndex(), -1);
    EXPECT_EQ(menu.valueToText(menu.getValue()), "");
    // 99 is beyond the end and clamps to the last index, 3.
    menu.setValue(99);
    EXPECT_EQ(menu.getCurrentIndex(), 3);
    // Emptying the menu also clears the current index.
    menu.removeAllEntry();
    EXPECT_EQ(menu.getCurrentIndex(), -1);
}

TEST(OptionMenuEntries, ValueToStringProc_GetsTheEntryTag)
{
    COptionMenu menu(CRect(0, 0, 100, 16), nullptr, 0);
    menu.addEntry("x")->setTag(3);
    menu.setValueToStringProc(
        [](float fValue, char* pText, void*) {
            // The test assumes the text buffer holds 256 bytes.
            std::snprintf(pText, 256, "G%d", static_cast<int>(fValue));
            return fValue >= 0;
        },
        nullptr);
    menu.setValue(0);
    // The proc is handed entry 0's tag 3 rather than the index, giving "G3".
    EXPECT_EQ(menu.valueToText(0), "G3");
}

}  // namespace
}  // namespace vktest
