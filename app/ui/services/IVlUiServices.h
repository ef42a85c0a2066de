#pragma once
// Everything of the shell that waits for the user or asks the desktop: alerts, open and save
// panels, and whether a system tray exists. Windows take it by reference so that tests answer
// it with a scripted double. Main thread only.
#include <QString>
#include <QStringList>

class QColor;
class QWidget;

class IVlUiServices {
public:
    enum ALERT_STYLE {
        ALERT_INFORMATIONAL = 0,
        ALERT_WARNING = 1,
        ALERT_CRITICAL = 2
    };

    // Modal alert: title as the message, text as the informative text, buttons from left to
    // right (empty: a single "OK"). Returns 1 for the first button, 2 for the second ..., 0
    // when the alert was closed otherwise.
    virtual int ShowAlert(QWidget* pParent, const QString& title, const QString& text,
                          const QStringList& buttons, ALERT_STYLE eStyle) = 0;
    // Open panel: the chosen file's path, empty when cancelled. filter as QFileDialog takes it.
    virtual QString GetOpenFileName(QWidget* pParent, const QString& caption, const QString& directory,
                                    const QString& filter) = 0;
    // Save panel: suggestedPath names the folder and file name offered; empty when cancelled.
    virtual QString GetSaveFileName(QWidget* pParent, const QString& caption, const QString& suggestedPath,
                                    const QString& filter) = 0;
    // False where the desktop has no status area (the tray item then cannot be reached).
    virtual bool IsSystemTrayAvailable() = 0;
    // Colour panel: one pick, starting from initial; false when cancelled.
    virtual bool GetColour(QWidget* pParent, const QColor& initial, QColor* pChosen) = 0;

    virtual ~IVlUiServices() = default;
};

// The button sets of the core's message box: 1 "OK", "Cancel"; 2 "Yes", "No"; 3 "Continue",
// "Cancel", "Retry"; anything else a single "OK".
QStringList VlMessageBoxButtons(int nButtonSet);

// The core's modal message box through the services: the answer is 1..3 for the button pressed.
int ShowMessageBox(IVlUiServices& services, QWidget* pParent, const QString& title, const QString& text,
                   int nButtonSet);
