/*
 * A progress sheet with a bar, a plain-text message and a Cancel button. It is window-modal over
 * its parent, or application-modal without one. SetAnimating switches the bar between busy and
 * idle, and IsAnimating reads that state back from the bar's maximum. The Cancel button and reject
 * both go through Cancel, which runs the stored cancel callback if there is one.
 */
#include "app/ui/shell/LoadStatusViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

LoadStatusViewController::LoadStatusViewController(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("LoadStatus"));
    setWindowTitle(QStringLiteral("Velmar"));
    setWindowFlag(Qt::Sheet, true);
    setWindowModality(pParent ? Qt::WindowModal : Qt::ApplicationModal);

    m_pProgressIndicator = new QProgressBar(this);
    m_pProgressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_pProgressIndicator->setTextVisible(false);
    // Starts idle: with maximum 1, IsAnimating is false until SetAnimating(true).
    m_pProgressIndicator->setRange(0, 1);
    m_pMessageText = new QLabel(this);
    m_pMessageText->setObjectName(QStringLiteral("messageText"));
    // Plain text shows messages literally, even if they contain markup characters.
    m_pMessageText->setTextFormat(Qt::PlainText);
    m_pMessageText->setMinimumWidth(360);
    m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Not auto-default, so Enter does not press Cancel.
    m_pCancelButton->setAutoDefault(false);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pCancelButton);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pProgressIndicator);
    pLayout->addWidget(m_pMessageText, 1);
    pLayout->addLayout(pButtons);

    connect(m_pCancelButton, &QPushButton::clicked, this, &LoadStatusViewController::Cancel);
}

void LoadStatusViewController::SetMessageText(const QString& text)
{
    m_pMessageText->setText(text);
}

QString LoadStatusViewController::GetMessageText() const
{
    return m_pMessageText->text();
}

void LoadStatusViewController::SetAnimating(bool bOn)
{
    // Range 0..0 is the busy (indeterminate) display.
    m_pProgressIndicator->setRange(0, bOn ? 0 : 1);
}

bool LoadStatusViewController::IsAnimating() const
{
    return m_pProgressIndicator->maximum() == 0;
}

void LoadStatusViewController::Cancel()
{
    // A copy: the callback may close and drop this sheet.
    const std::function<void()> fnCancel = m_fnCancelCallback;
    if (fnCancel)
        fnCancel();
}

// Escape or closing the window runs the cancel callback instead of QDialog's own reject, so the
// sheet stays open unless the callback closes it.
void LoadStatusViewController::reject()
{
    Cancel();
}
