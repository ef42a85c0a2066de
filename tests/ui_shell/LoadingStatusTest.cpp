/*
 * Drives LoadingStatusDialog through a manual main loop, whose Advance moves the loop's clock so
 * that polling is tested without real waiting. Each test adds status functions built by Loader,
 * which log every call. It then checks that log, the sheet's text and the loop's timer count. The
 * tests show the sheet opening on the first unfinished function and polling every function on one
 * one-second timer. They also show it joining the texts and closing, with its timer gone, once
 * every function is done or cancelled.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "app/ui/shell/LoadStatusViewController.h"
#include "app/ui/shell/LoadingStatusDialog.h"
#include "platform/mainloop/CManualMainLoop.h"

namespace {

class LoadingStatusTest : public ::testing::Test {
protected:
    // A status function that reports text for nBusyPolls polls, then that it is done. Every
    // call is logged as "name:false" or "name:true".
    tVlLoadStatusFn Loader(const std::string& name, int nBusyPolls, std::wstring text = L"busy")
    {
        // nPolls is a per-closure counter in a mutable lambda, so each loader counts only its own
        // polls. With nBusyPolls 3, the calls at nPolls 0, 1 and 2 return the text and the fourth
        // returns nullopt, which makes four ":false" calls in all.
        return
            [this, name, nBusyPolls, text, nPolls = 0](bool bCancel) mutable -> std::optional<std::wstring> {
                m_vLog.push_back(name + (bCancel ? ":true" : ":false"));
                // A cancel call returns nullopt at once and does not count as a poll.
                if (bCancel)
                    return std::nullopt;
                if (nPolls++ >= nBusyPolls)
                    return std::nullopt;
                return text;
            };
    }
    size_t Count(const std::string& entry) const
    {
        return static_cast<size_t>(std::count(m_vLog.begin(), m_vLog.end(), entry));
    }
    QString SheetText() const
    {
        // Gives "<closed>" when no sheet exists, so a failed comparison prints a readable value
        // instead of dereferencing null.
        return m_Dialog.GetSheet() ? m_Dialog.GetSheet()->GetMessageText() : QStringLiteral("<closed>");
    }
    void PressCancel()
    {
        // ASSERT_ inside a void helper returns only from the helper; the calling test carries on.
        ASSERT_NE(m_Dialog.GetSheet(), nullptr);
        // The button is found by its object name, so renaming it in the controller breaks this
        // helper.
        auto* pButton = m_Dialog.GetSheet()->findChild<QPushButton*>(QStringLiteral("CancelButton"));
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the dialog goes before the log its loaders write
    // to and before the loop.
    CManualMainLoop m_Loop;
    std::vector<std::string> m_vLog;
    LoadingStatusDialog m_Dialog;
};

TEST_F(LoadingStatusTest, AlreadyFinishedFunctionOpensAndClosesAtOnce)
{
    // A function that is already done on its first call is polled once inside AddStatusCallback
    // and dropped, so no sheet or timer is ever created.
    m_Dialog.AddStatusCallback(Loader("a", 0));
    EXPECT_EQ(m_vLog, std::vector<std::string>{"a:false"});
    EXPECT_EQ(m_Dialog.GetSheet(), nullptr);
    EXPECT_EQ(m_Loop.TimerCount(), 0u) << "no poll timer may outlive the sheet";
    EXPECT_EQ(m_Dialog.GetNumStatusCallbacks(), 0u);
}

TEST_F(LoadingStatusTest, PollsOnceASecondUntilDoneThenCloses)
{
    m_Dialog.AddStatusCallback(Loader("a", 3, L"Loading settings..."));
    ASSERT_NE(m_Dialog.GetSheet(), nullptr);
    EXPECT_TRUE(m_Dialog.GetSheet()->isVisible());
    EXPECT_TRUE(m_Dialog.GetSheet()->IsAnimating());
    EXPECT_EQ(SheetText(), QStringLiteral("Loading settings..."));
    EXPECT_EQ(Count("a:false"), 1u);

    // Trace with nBusyPolls 3: the add was poll 1, and 0.9 s is short of the first tick. The ticks
    // at 1, 2 and 3 s are polls 2 to 4, and poll 4 returns nullopt and closes the sheet.
    m_Loop.Advance(0.9);
    EXPECT_EQ(Count("a:false"), 1u);
    m_Loop.Advance(0.1);
    EXPECT_EQ(Count("a:false"), 2u);
    m_Loop.Advance(1.0);
    EXPECT_EQ(Count("a:false"), 3u);
    ASSERT_NE(m_Dialog.GetSheet(), nullptr);
    m_Loop.Advance(1.0);
    EXPECT_EQ(Count("a:false"), 4u);
    EXPECT_EQ(m_Dialog.GetSheet(), nullptr);
    EXPECT_EQ(m_Loop.TimerCount(), 0u);
    m_Loop.Advance(5.0);
    EXPECT_EQ(Count("a:false"), 4u) << "a finished function is never called again";
    EXPECT_EQ(Count("a:true"), 0u);
}

TEST_F(LoadingStatusTest, TwoLoadsShareOneSheetAndCloseWhenBothFinish)
{
    m_Dialog.AddStatusCallback(Loader("settings", 2, L"Loading settings..."));
    LoadStatusViewController* pSheet = m_Dialog.GetSheet();
    m_Dialog.AddStatusCallback(Loader("profile", 3, L"Loading profile..."));
    EXPECT_EQ(m_Dialog.GetSheet(), pSheet) << "a second load must not open a second sheet";
    EXPECT_EQ(Count("profile:false"), 0u) << "the new function waits for the next tick";
    EXPECT_EQ(m_Loop.TimerCount(), 1u);

    // At the first tick, settings (its poll 2 of 3) and profile (its poll 1) both report text,
    // joined by a blank line in the order they were added. At the second tick settings returns
    // nullopt and drops out. Profile ends at its fourth call, on the fourth tick.
    m_Loop.Advance(1.0);
    EXPECT_EQ(SheetText(), QStringLiteral("Loading settings...\n\nLoading profile..."));
    m_Loop.Advance(1.0);  // settings done now
    EXPECT_EQ(SheetText(), QStringLiteral("Loading profile..."));
    m_Loop.Advance(1.0);
    ASSERT_NE(m_Dialog.GetSheet(), nullptr);
    m_Loop.Advance(1.0);
    EXPECT_EQ(m_Dialog.GetSheet(), nullptr);
    EXPECT_EQ(Count("settings:false"), 3u);
    EXPECT_EQ(Count("profile:false"), 4u);
}

TEST_F(LoadingStatusTest, EmptyStatusTextsAreNotSeparated)
{
    // Function "a" reports an empty string on every poll, and it adds no separator, so only b's
    // text shows.
    m_Dialog.AddStatusCallback(Loader("a", 5, L""));
    m_Dialog.AddStatusCallback(Loader("b", 5, L"b text"));
    m_Loop.Advance(1.0);
    EXPECT_EQ(SheetText(), QStringLiteral("b text"));
}

TEST_F(LoadingStatusTest, WideTextsReachTheSheetIntact)
{
    // The last two units form a UTF-16 surrogate pair, and the sheet must show them as one
    // supplementary character.
    m_Dialog.AddStatusCallback(Loader("a", 5, std::wstring{L'R', 0x00E9, L'g', L' ', 0xD83C, 0xDFB5}));
    EXPECT_EQ(SheetText(), QString::fromUtf16(u"R\u00E9g \U0001F3B5"));
}

TEST_F(LoadingStatusTest, CancelCallsEveryRemainingFunctionOnceInOrderAndCloses)
{
    m_Dialog.AddStatusCallback(Loader("a", 100));
    m_Dialog.AddStatusCallback(Loader("b", 0));
    m_Dialog.AddStatusCallback(Loader("c", 100));
    // b is first polled at this tick and is done at once, so only a and c are left for Cancel.
    m_Loop.Advance(1.0);  // b finishes and is dropped
    QPointer<LoadStatusViewController> pSheet = m_Dialog.GetSheet();
    m_vLog.clear();
    PressCancel();
    EXPECT_EQ(m_vLog, (std::vector<std::string>{"a:true", "c:true"}));
    EXPECT_EQ(m_Dialog.GetSheet(), nullptr);
    EXPECT_EQ(m_Loop.TimerCount(), 0u);
    // Closing does not delete the sheet at once. Delivering the posted DeferredDelete events runs
    // the deletion, after which the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pSheet.isNull()) << "the closed sheet is released";
    m_Loop.Advance(5.0);
    EXPECT_EQ(m_vLog.size(), 2u) << "cancelled functions are not called again";
}

TEST_F(LoadingStatusTest, EscapeOnTheSheetCancels)
{
    m_Dialog.AddStatusCallback(Loader("a", 100));
    m_vLog.clear();
    // Escape is sent to the sheet itself, not to the button, and takes the same cancel path.
    QTest::keyClick(m_Dialog.GetSheet(), Qt::Key_Escape);
    EXPECT_EQ(m_vLog, std::vector<std::string>{"a:true"});
    EXPECT_EQ(m_Dialog.GetSheet(), nullptr);
}

// A status function may spin a nested loop in which the user presses Cancel. The poll that is
// walking the list must finish before the functions are cancelled.
TEST_F(LoadingStatusTest, CancelDuringPollWaitsUntilThePollEnds)
{
    m_Dialog.AddStatusCallback(Loader("a", 100));
    int nPollsOfB = 0;
    // b keeps returning text until it is cancelled, so only the cancel ends it.
    m_Dialog.AddStatusCallback([&](bool bCancel) -> std::optional<std::wstring> {
        m_vLog.push_back(bCancel ? "b:true" : "b:false");
        if (!bCancel && ++nPollsOfB == 1) {
            // The expected log shows this poll carrying on to c, and the cancel calls following
            // afterwards in the order the functions were added.
            PressCancel();  // as if from a nested loop inside this poll
            EXPECT_EQ(m_vLog.back(), "b:false") << "nobody is cancelled while the poll runs";
        }
        return bCancel ? std::nullopt : std::optional<std::wstring>(L"b");
    });
    m_Dialog.AddStatusCallback(Loader("c", 100));
    m_vLog.clear();
    m_Loop.Advance(1.0);
    EXPECT_EQ(m_vLog,
              (std::vector<std::string>{"a:false", "b:false", "c:false", "a:true", "b:true", "c:true"}));
    EXPECT_EQ(m_Dialog.GetSheet(), nullptr);
    EXPECT_EQ(m_Loop.TimerCount(), 0u);
    // Advancing further shows that no timer survived, because the log stays at six entries.
    m_Loop.Advance(3.0);
    EXPECT_EQ(m_vLog.size(), 6u);
}

TEST_F(LoadingStatusTest, NewLoadAfterCloseShowsNewSheetWithFreshTimer)
{
    // a is done at its second call (the first tick), which closes the sheet and its timer before b
    // is added.
    m_Dialog.AddStatusCallback(Loader("a", 1));
    m_Loop.Advance(1.0);
    ASSERT_EQ(m_Dialog.GetSheet(), nullptr);
    // b's add is its poll 1 and opens a new sheet with a new timer. The tick at 1 s is poll 2, and
    // the next tick returns nullopt.
    m_Dialog.AddStatusCallback(Loader("b", 2, L"again"));
    ASSERT_NE(m_Dialog.GetSheet(), nullptr);
    EXPECT_TRUE(m_Dialog.GetSheet()->isVisible());
    EXPECT_EQ(SheetText(), QStringLiteral("again"));
    EXPECT_EQ(m_Loop.TimerCount(), 1u);
    m_Loop.Advance(1.0);
    EXPECT_EQ(Count("b:false"), 2u);
    m_Loop.Advance(1.0);
    EXPECT_EQ(m_Dialog.GetSheet(), nullptr);
}

TEST_F(LoadingStatusTest, EmptyFunctionIsIgnored)
{
    // A default-constructed, empty function is not stored and opens nothing.
    m_Dialog.AddStatusCallback(tVlLoadStatusFn{});
    EXPECT_EQ(m_Dialog.GetSheet(), nullptr);
    EXPECT_EQ(m_Dialog.GetNumStatusCallbacks(), 0u);
}

TEST(LoadingStatusSheet, BelongsToTheMainWindowAndGoesWithTheDialog)
{
    // The loop outlives the dialog's scope, so the Advance at the end can show that none of the
    // dialog's timers still fires.
    CManualMainLoop loop;
    QWidget mainWindow;
    mainWindow.show();
    bool bCalledAfterDestruction = false;
    {
        // The constructor is given a callable that returns the parent window; the sheet becomes a
        // window-modal child of it.
        LoadingStatusDialog dialog([&] { return &mainWindow; });
        dialog.AddStatusCallback([&](bool) -> std::optional<std::wstring> {
            if (bCalledAfterDestruction)
                ADD_FAILURE() << "called after the dialog was destroyed";
            return L"x";
        });
        ASSERT_NE(dialog.GetSheet(), nullptr);
        EXPECT_EQ(dialog.GetSheet()->parentWidget(), &mainWindow);
        EXPECT_EQ(dialog.GetSheet()->windowModality(), Qt::WindowModal);
    }
    // Set once the dialog is gone: any poll during the Advance below would record a failure.
    bCalledAfterDestruction = true;
    EXPECT_EQ(loop.TimerCount(), 0u);
    // No sheet is left among the main window's children, so destroying the dialog also removed its
    // sheet.
    EXPECT_TRUE(mainWindow.findChildren<LoadStatusViewController*>().isEmpty());
    loop.Advance(2.0);
}

}  // namespace
