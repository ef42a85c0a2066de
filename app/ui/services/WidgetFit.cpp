/*
 * Helpers for top-level windows: one enlarges a window to its layout's size hint without ever
 * shrinking it, the other brings a window to the front.
 */
#include "app/ui/services/WidgetFit.h"

#include <algorithm>

#include <QLayout>
#include <QWidget>

void GrowToSizeHint(QWidget* pWindow)
{
    if (!pWindow)
        return;
    // Activating the layout first makes sizeHint reflect contents added since the last layout
    // pass.
    if (pWindow->layout())
        pWindow->layout()->activate();
    const QSize hint = pWindow->sizeHint();
    // Each dimension only grows. Example: a hint of 500×300 on a 600×200 window resizes it to
    // 600×300.
    if (hint.width() > pWindow->width() || hint.height() > pWindow->height())
        pWindow->resize(std::max(hint.width(), pWindow->width()), std::max(hint.height(), pWindow->height()));
}

void ShowInFront(QWidget* pWindow)
{
    if (!pWindow)
        return;
    // Only the minimised bit is cleared, so a maximised or full-screen state comes back with the
    // window.
    if (pWindow->isMinimized())
        pWindow->setWindowState(pWindow->windowState() & ~Qt::WindowMinimized);
    pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
}
