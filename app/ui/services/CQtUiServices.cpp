/*
 * Implements the UI services with Qt's own message box, file dialogs, colour dialog and tray
 * query. The alert and the file dialogs are created on the heap and watched through QPointer. A
 * dialog deleted together with its parent during exec() is therefore detected before it is read or
 * deleted again.
 */
#include "app/ui/services/CQtUiServices.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>

// Each dialog lives on the heap, watched: a parent that goes while the dialog's loop runs takes
// the dialog with it, and the answer is then the dialog's cancel.
int CQtUiServices::ShowAlert(QWidget* pParent, const QString& title, const QString& text,
                             const QStringList& buttons, ALERT_STYLE eStyle)
{
    QPointer<QMessageBox> pBox = new QMessageBox(pParent);
    // Any style other than critical or warning shows the information icon.
    pBox->setIcon(eStyle == ALERT_CRITICAL  ? QMessageBox::Critical
                  : eStyle == ALERT_WARNING ? QMessageBox::Warning
                                            : QMessageBox::Information);
    pBox->setWindowTitle(QStringLiteral("Velmar"));
    pBox->setText(title);
    pBox->setInformativeText(text);
    // An empty list still yields one "OK" button, so button 1 always exists.
    const QStringList titles = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    QList<QAbstractButton*> vButtons;
    for (int i = 0; i < titles.size(); ++i) {
        // The first button is the default; a Cancel-like last resort answers Escape.
        QPushButton* pButton =
            pBox->addButton(titles[i], i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        vButtons.append(pButton);
        if (i == 0)
            pBox->setDefaultButton(pButton);
    }
    pBox->exec();
    // A loop ended without a click (the program quits) answers as the box's "Cancel", if any.
    const int nCancel = static_cast<int>(titles.indexOf(QStringLiteral("Cancel"))) + 1;
    if (!pBox)
        return nCancel;
    // Escape or closing the box can leave clickedButton null; indexOf then gives -1 and the answer
    // becomes nCancel.
    const int nIndex = static_cast<int>(vButtons.indexOf(pBox->clickedButton()));
    // Deleted here because the parent would otherwise keep one box for every alert.
    delete pBox.data();
    return nIndex < 0 ? nCancel : nIndex + 1;
}

namespace {

QString RunFileDialog(QWidget* pParent, const QString& caption, const QString& path, const QString& filter,
                      QFileDialog::AcceptMode eMode)
{
    QPointer<QFileDialog> pDialog = new QFileDialog(pParent, caption, path, filter);
    pDialog->setAcceptMode(eMode);
    // Opening requires an existing file; saving accepts any name.
    pDialog->setFileMode(eMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const bool bAccepted = pDialog->exec() == QDialog::Accepted;
    // A dialog that went with its parent answers like a cancel, with an empty path.
    if (!pDialog)
        return QString();
    // Only the first selected file is returned; value(0) gives an empty string when there is none.
    const QString chosen = bAccepted ? pDialog->selectedFiles().value(0) : QString();
    delete pDialog.data();
    return chosen;
}

}  // namespace

QString CQtUiServices::GetOpenFileName(QWidget* pParent, const QString& caption, const QString& directory,
                                       const QString& filter)
{
    return RunFileDialog(pParent, caption, directory, filter, QFileDialog::AcceptOpen);
}

QString CQtUiServices::GetSaveFileName(QWidget* pParent, const QString& caption, const QString& suggestedPath,
                                       const QString& filter)
{
    return RunFileDialog(pParent, caption, suggestedPath, filter, QFileDialog::AcceptSave);
}

bool CQtUiServices::IsSystemTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool CQtUiServices::GetColour(QWidget* pParent, const QColor& initial, QColor* pChosen)
{
    const QColor c = QColorDialog::getColor(initial, pParent);
    // getColor returns an invalid colour on cancel.
    if (!c.isValid())
        return false;
    // pChosen may be null; the return value alone then tells whether a colour was picked.
    if (pChosen)
        *pChosen = c;
    return true;
}
