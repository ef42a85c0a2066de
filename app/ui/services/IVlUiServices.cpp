/*
 * Maps the core's numbered button sets to titles and shows them as a warning alert through the
 * services.
 */
#include "app/ui/services/IVlUiServices.h"

QStringList VlMessageBoxButtons(int nButtonSet)
{
    switch (nButtonSet) {
    case 1: return {QStringLiteral("OK"), QStringLiteral("Cancel")};
    case 2: return {QStringLiteral("Yes"), QStringLiteral("No")};
    case 3: return {QStringLiteral("Continue"), QStringLiteral("Cancel"), QStringLiteral("Retry")};
    default: return {QStringLiteral("OK")};
    }
}

int ShowMessageBox(IVlUiServices& services, QWidget* pParent, const QString& title, const QString& text,
                   int nButtonSet)
{
    const QStringList buttons = VlMessageBoxButtons(nButtonSet);
    const int nAnswer = services.ShowAlert(pParent, title, text, buttons, IVlUiServices::ALERT_WARNING);
    // An answer outside the set, such as 0 from a box closed without a click, becomes 0.
    return nAnswer >= 1 && nAnswer <= buttons.size() ? nAnswer : 0;
}
