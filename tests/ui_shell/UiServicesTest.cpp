/*
 * Checks the message-box layer twice. First, ShowMessageBox is run over scripted services that
 * record each alert and answer from a queue. This fixes which button titles each button-set number
 * offers, and how the answer becomes the result. Second, CQtUiServices is driven with real modal
 * dialogs. Zero-delay timers wait inside the dialog's own event loop until the dialog is the
 * active modal widget, then press a button or delete the dialog's parent.
 */
#include <functional>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "app/ui/services/CQtUiServices.h"
#include "tests/ui_shell/CScriptedUiServices.h"

namespace {

// A button-set number and the titles, in order, that the alert must offer for it.
struct SButtonSetCase {
    int nButtonSet;
    QStringList buttons;
};

TEST(ShowMessageBox, ButtonSetsOfferTheCoresButtons)
{
    // Sets 1 to 3 have their own titles. Unknown numbers such as 0 and 9 fall back to a single OK.
    const SButtonSetCase aCases[] = {
        {1, {QStringLiteral("OK"), QStringLiteral("Cancel")}},
        {2, {QStringLiteral("Yes"), QStringLiteral("No")}},
        {3, {QStringLiteral("Continue"), QStringLiteral("Cancel"), QStringLiteral("Retry")}},
        {0, {QStringLiteral("OK")}},
        {9, {QStringLiteral("OK")}},
    };
    for (const SButtonSetCase& c : aCases) {
        SCOPED_TRACE(c.nButtonSet);
        CScriptedUiServices services;
        // The scripted answer is the number of the last button, counting from 1, and
        // ShowMessageBox must pass it through unchanged.
        services.m_qAlertAnswers = {static_cast<int>(c.buttons.size())};
        EXPECT_EQ(
            ShowMessageBox(services, nullptr, QStringLiteral("Title"), QStringLiteral("Text"), c.nButtonSet),
            static_cast<int>(c.buttons.size()));
        ASSERT_EQ(services.m_vAlerts.size(), 1u);
        EXPECT_EQ(services.m_vAlerts[0].buttons, c.buttons);
        EXPECT_EQ(services.m_vAlerts[0].title, QStringLiteral("Title"));
        EXPECT_EQ(services.m_vAlerts[0].text, QStringLiteral("Text"));
    }
}

TEST(ShowMessageBox, AnswerBeyondTheButtonsReadsAsNone)
{
    CScriptedUiServices services;
    // With two buttons, both 3 (past the end) and -1 come back as 0.
    services.m_qAlertAnswers = {3, -1};
    EXPECT_EQ(ShowMessageBox(services, nullptr, QString(), QString(), 2), 0);
    EXPECT_EQ(ShowMessageBox(services, nullptr, QString(), QString(), 2), 0);
}

// Presses the button with the title on the next modal message box, once it is up.
void PressWhenShown(const QString& buttonTitle, QString* pShownText, QString* pShownInfo)
{
    // A zero-delay timer fires once the event loop runs, which is inside the modal dialog's own
    // loop. If the box is not up yet, the lambda re-arms itself.
    QTimer::singleShot(0, [=] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox) {
            PressWhenShown(buttonTitle, pShownText, pShownInfo);
            return;
        }
        *pShownText = pBox->text();
        *pShownInfo = pBox->informativeText();
        // Clicks every button whose title matches. The pointers target the caller's locals, which
        // outlive the blocking ShowMessageBox call.
        for (QAbstractButton* pButton : pBox->buttons())
            if (pButton->text() == buttonTitle)
                pButton->click();
    });
}

TEST(CQtUiServices, AlertShowsTitleAndTextAndReportsTheButtonPressed)
{
    const struct {
        int nButtonSet;
        const char* pcPress;
        int nExpected;
    } aCases[] = {{2, "No", 2}, {2, "Yes", 1}, {3, "Retry", 3}, {0, "OK", 1}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pcPress);
        CQtUiServices services;
        QString shownText, shownInfo;
        PressWhenShown(QString::fromUtf8(c.pcPress), &shownText, &shownInfo);
        EXPECT_EQ(ShowMessageBox(services, nullptr, QStringLiteral("File Load Error"),
                                 QStringLiteral("Unable to load \"a.vls\"."), c.nButtonSet),
                  c.nExpected);
        // The title is shown as the box's main text, and the message as its informative text.
        EXPECT_EQ(shownText, QStringLiteral("File Load Error"));
        EXPECT_EQ(shownInfo, QStringLiteral("Unable to load \"a.vls\"."));
    }
}

// Deletes the parent of the next modal dialog once the dialog is up, as a window that goes under
// its own alert or open panel.
void DeleteParentWhenShown(QWidget* pParent)
{
    // Re-arms until the active modal dialog is a child of pParent. Deleting the parent then also
    // destroys that dialog while it is running.
    QTimer::singleShot(0, [pParent] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || pModal->parentWidget() != pParent) {
            DeleteParentWhenShown(pParent);
            return;
        }
        delete pParent;
    });
}

// The dialog goes with its parent; the answer is the dialog's cancel, and nothing is freed twice
// (run under AddressSanitizer).
TEST(CQtUiServices, DialogWhoseParentGoesWhileItRunsAnswersAsItsCancel)
{
    const struct {
        QStringList buttons;
        int nExpected;
    } aCases[] = {{{QStringLiteral("Remove"), QStringLiteral("Cancel")}, 2}, {{}, 0}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.buttons.join(QLatin1Char(',')).toStdString());
        CQtUiServices services;
        // The QPointer becomes null once the widget is deleted, which the check after the alert
        // relies on.
        QPointer<QWidget> pParent = new QWidget();
        pParent->show();
        DeleteParentWhenShown(pParent);
        EXPECT_EQ(services.ShowAlert(pParent, QStringLiteral("Title"), QStringLiteral("Text"), c.buttons,
                                     IVlUiServices::ALERT_WARNING),
                  c.nExpected);
        EXPECT_TRUE(pParent.isNull());
    }
    CQtUiServices services;
    QPointer<QWidget> pParent = new QWidget();
    pParent->show();
    DeleteParentWhenShown(pParent);
    // An open panel whose parent is deleted returns an empty file name.
    EXPECT_TRUE(services.GetOpenFileName(pParent, QStringLiteral("Open"), QString(), QString()).isEmpty());
    EXPECT_TRUE(pParent.isNull());
}

}  // namespace
