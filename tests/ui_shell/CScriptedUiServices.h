#pragma once
// A scripted stand-in for the shell's desktop services: alerts and panels answer from queues
// the test fills, and every request is recorded. An unscripted alert answers 0 and an
// unscripted panel an empty path (as if cancelled).
#include <deque>
#include <vector>

#include "app/ui/services/IVlUiServices.h"

class CScriptedUiServices : public IVlUiServices {
public:
    struct SAlert {
        QString title;
        QString text;
        QStringList buttons;
        ALERT_STYLE eStyle;
    };
    struct SPanel {
        bool bSave;
        QString caption;
        QString pathOrDirectory;
        QString filter;
    };

    std::deque<int> m_qAlertAnswers;
    std::deque<QString> m_qPanelAnswers;
    bool m_bTrayAvailable = true;

    std::vector<SAlert> m_vAlerts;
    std::vector<SPanel> m_vPanels;

    int ShowAlert(QWidget* pParent, const QString& title, const QString& text, const QStringList& buttons,
                  ALERT_STYLE eStyle) override;
    QString GetOpenFileName(QWidget* pParent, const QString& caption, const QString& directory,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* pParent, const QString& caption, const QString& suggestedPath,
                            const QString& filter) override;
    bool IsSystemTrayAvailable() override { return m_bTrayAvailable; }
    bool GetColour(QWidget*, const QColor&, QColor*) override { return false; }
};
