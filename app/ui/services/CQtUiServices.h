/*
 * Declares the IVlUiServices whose overrides open real Qt dialogs, or ask Qt about the tray, for
 * the windows that take the services by reference.
 */
#pragma once
// The desktop's own alerts, file dialogs and tray query.
#include "app/ui/services/IVlUiServices.h"

class CQtUiServices : public IVlUiServices {
public:
    // Answers with the clicked button's 1-based position; a box closed otherwise answers with the
    // position of its "Cancel" button, or 0 without one.
    int ShowAlert(QWidget* pParent, const QString& title, const QString& text, const QStringList& buttons,
                  ALERT_STYLE eStyle) override;
    QString GetOpenFileName(QWidget* pParent, const QString& caption, const QString& directory,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* pParent, const QString& caption, const QString& suggestedPath,
                            const QString& filter) override;
    bool IsSystemTrayAvailable() override;
    bool GetColour(QWidget* pParent, const QColor& initial, QColor* pChosen) override;
};
