#include "app/ui/services/CQtUiServices.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>

int CQtUiServices::ShowAlert(QWidget* pParent, const QString& title, const QString& text,
                             const QStringList& buttons, ALERT_STYLE eStyle)
{
    QMessageBox box(pParent);
    box.setIcon(eStyle == ALERT_CRITICAL  ? QMessageBox::Critical
                : eStyle == ALERT_WARNING ? QMessageBox::Warning
                                          : QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Velmar"));
    box.setText(title);
    box.setInformativeText(text);
    const QStringList titles = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    QList<QAbstractButton*> vButtons;
    for (int i = 0; i < titles.size(); ++i) {
        // The first button is the default; a Cancel-like last resort answers Escape.
        QPushButton* pButton =
            box.addButton(titles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        vButtons.append(pButton);
        if (i == 0)
            box.setDefaultButton(pButton);
    }
    box.exec();
    const int nIndex = static_cast<int>(vButtons.indexOf(box.clickedButton()));
    return nIndex < 0 ? 0 : nIndex + 1;
}

QString CQtUiServices::GetOpenFileName(QWidget* pParent, const QString& caption, const QString& directory,
                                       const QString& filter)
{
    return QFileDialog::getOpenFileName(pParent, caption, directory, filter);
}

QString CQtUiServices::GetSaveFileName(QWidget* pParent, const QString& caption, const QString& suggestedPath,
                                       const QString& filter)
{
    return QFileDialog::getSaveFileName(pParent, caption, suggestedPath, filter);
}

bool CQtUiServices::IsSystemTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool CQtUiServices::GetColour(QWidget* pParent, const QColor& initial, QColor* pChosen)
{
    const QColor c = QColorDialog::getColor(initial, pParent);
    if (!c.isValid())
        return false;
    if (pChosen)
        *pChosen = c;
    return true;
}
