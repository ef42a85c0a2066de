#pragma once
// The loading sheet's contents: the outstanding work as text, a busy indicator and Cancel.
#include <functional>

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class LoadStatusViewController : public QDialog {
    Q_OBJECT
public:
    explicit LoadStatusViewController(QWidget* pParent = nullptr);

    void SetMessageText(const QString& text);
    QString GetMessageText() const;
    void SetCancelCallback(std::function<void()> fnCancel) { m_fnCancelCallback = std::move(fnCancel); }
    // Busy indicator running or stopped.
    void SetAnimating(bool bOn);
    bool IsAnimating() const;

public slots:
    void Cancel();

protected:
    // Escape and the window's close button mean Cancel.
    void reject() override;

private:
    QProgressBar* m_pProgressIndicator = nullptr;
    QLabel* m_pMessageText = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    std::function<void()> m_fnCancelCallback;
};
