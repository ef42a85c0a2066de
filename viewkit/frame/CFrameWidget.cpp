/*
 * Hosts a CFrame in a Qt widget. It turns Qt mouse, wheel, key and tooltip events into calls on
 * the frame, and paints the frame's offscreen backing image with its overlays on top. It also
 * follows the enclosing scroll area and the window's screen: scrolling resends the pointer
 * position, and pixel-ratio changes post one deferred scale check. After detachFrame clears
 * m_pFrame, every handler returns early and every signal connection is gone.
 */
#include <QAbstractScrollArea>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace VSTGUI {

// Packs Qt buttons and modifiers into the frame's button-state bits; for example, left button plus
// Shift gives kLButton | kShift.
int32_t ButtonStateFromQt(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int32_t n = 0;
    if (buttons & Qt::LeftButton)
        n |= kLButton;
    if (buttons & Qt::MiddleButton)
        n |= kMButton;
    if (buttons & Qt::RightButton)
        n |= kRButton;
    if (buttons & Qt::BackButton)
        n |= kButton4;
    if (buttons & Qt::ForwardButton)
        n |= kButton5;
    if (modifiers & Qt::ShiftModifier)
        n |= kShift;
    if (modifiers & Qt::ControlModifier)
        n |= kControl;
    // Meta counts as Alt: many window managers keep Alt+drag for themselves.
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        n |= kAlt;
    return n;
}

uint8_t KeyModifiersFromQt(Qt::KeyboardModifiers modifiers)
{
    uint8_t n = 0;
    if (modifiers & Qt::ShiftModifier)
        n |= MODIFIER_SHIFT;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        n |= MODIFIER_ALTERNATE;
    if (modifiers & Qt::ControlModifier)
        n |= MODIFIER_CONTROL;
    return n;
}

// Named keys become a virtual key; any other key uses the first UTF-16 unit of its text as the
// character. It returns false when there is neither, such as a lone modifier press with empty
// text, and the caller then ignores the event.
bool KeyCodeFromQt(int nQtKey, const QString& text, Qt::KeyboardModifiers modifiers, VstKeyCode& code)
{
    code = VstKeyCode();
    code.modifier = KeyModifiersFromQt(modifiers);
    switch (nQtKey) {
    case Qt::Key_Backtab:
        // Qt reports Shift+Tab as Key_Backtab, so the shift is added back explicitly.
        code.virt = VKEY_TAB;
        code.modifier |= MODIFIER_SHIFT;
        return true;
    case Qt::Key_Tab: code.virt = VKEY_TAB; return true;
    case Qt::Key_Return: code.virt = VKEY_RETURN; return true;
    case Qt::Key_Enter: code.virt = VKEY_ENTER; return true;
    case Qt::Key_Escape: code.virt = VKEY_ESCAPE; return true;
    case Qt::Key_Space:
        code.virt = VKEY_SPACE;
        code.character = ' ';
        return true;
    case Qt::Key_Backspace: code.virt = VKEY_BACK; return true;
    case Qt::Key_Delete: code.virt = VKEY_DELETE; return true;
    case Qt::Key_Left: code.virt = VKEY_LEFT; return true;
    case Qt::Key_Right: code.virt = VKEY_RIGHT; return true;
    case Qt::Key_Up: code.virt = VKEY_UP; return true;
    case Qt::Key_Down: code.virt = VKEY_DOWN; return true;
    case Qt::Key_PageUp: code.virt = VKEY_PAGEUP; return true;
    case Qt::Key_PageDown: code.virt = VKEY_PAGEDOWN; return true;
    case Qt::Key_Home: code.virt = VKEY_HOME; return true;
    case Qt::Key_End: code.virt = VKEY_END; return true;
    default: break;
    }
    if (text.isEmpty())
        return false;
    code.character = text.at(0).unicode();
    return true;
}

// Returns the first visible child line edit with this object name, or nullptr when there is no
// frame widget or no such edit is visible.
QLineEdit* GetTextEditor(CFrame* pFrame)
{
    QWidget* pWidget = GetFrameWidget(pFrame);
    if (!pWidget)
        return nullptr;
    for (QLineEdit* pEdit : pWidget->findChildren<QLineEdit*>(QStringLiteral("viewkitTextEditor")))
        if (pEdit->isVisible())
            return pEdit;
    return nullptr;
}

CFrameWidget::CFrameWidget(CFrame* pFrame, QWidget* pParent) : QWidget(pParent), m_pFrame(pFrame)
{
    setObjectName(QStringLiteral("viewkitFrame"));
    // Mouse tracking delivers moves with no button down; StrongFocus lets key events arrive;
    // opaque painting is valid because paintEvent fills every rectangle it is given.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CFrameWidget::~CFrameWidget()
{
    for (auto& c : m_vConnections)
        disconnect(c);
}

void CFrameWidget::detachFrame()
{
    // The pointer is cleared first, so every handler becomes a no-op; disconnecting stops scroll
    // and screen signals from calling in.
    m_pFrame = nullptr;
    for (auto& c : m_vConnections)
        disconnect(c);
    m_vConnections.clear();
}

void CFrameWidget::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    if (!m_pFrame) {
        painter.fillRect(pEvent->rect(), Qt::black);
        return;
    }
    // A ratio mismatch only posts a deferred check; this paint still uses the current backing.
    if (devicePixelRatioF() != m_pFrame->getBackingScale())
        postScaleCheck();
    if (m_pFrame->getOffscreenContext())
        m_pFrame->followShownArea();
    // The context is read again after followShownArea rather than reused from the test above.
    COffscreenContext* pBacking = m_pFrame->getOffscreenContext();
    if (pBacking) {
        const QImage& image = pBacking->getBitmap()->getImpl()->readable();
        const double s = pBacking->getScaleFactor();
        const CRect a = m_pFrame->getBackingArea();
        // The source is scaled into backing pixels: with backing left 100, scale 2 and an update
        // rect at x 110 and 20 wide, the source starts at x 20 and is 40 wide.
        const QRect area = ToQRectF(a).toAlignedRect();
        for (const QRect& r : pEvent->region()) {
            // A rectangle only partly inside the backing gets the background first, then its
            // inside part is covered by the image.
            if (!area.contains(r))
                painter.fillRect(r, ToQColor(m_pFrame->getBackgroundColor()));
            const QRect in = r.intersected(area);
            if (!in.isEmpty())
                painter.drawImage(
                    QRectF(in), image,
                    QRectF((in.x() - a.left) * s, (in.y() - a.top) * s, in.width() * s, in.height() * s));
        }
    } else
        painter.fillRect(pEvent->rect(), ToQColor(m_pFrame->getBackgroundColor()));
    const auto& vOverlays = m_pFrame->getPlatformFrame()->getPlatformOverlay()->getOverlays();
    if (!vOverlays.empty()) {
        auto pContext = CreatePainterContext(&painter, QSizeF(width(), height()), devicePixelRatioF());
        CRect update = ToCRect(QRectF(pEvent->rect()));
        // Looping over a copy keeps the loop intact if the overlay list changes during
        // drawOverlay; saving and restoring state keeps one overlay's settings from reaching the
        // next.
        for (IFrameOverlay* pOverlay : std::vector<IFrameOverlay*>(vOverlays)) {
            pContext->saveGlobalState();
            pOverlay->drawOverlay(pContext, update);
            pContext->restoreGlobalState();
        }
    }
}

void CFrameWidget::mousePressEvent(QMouseEvent* pEvent)
{
    if (!m_pFrame)
        return;
    CPoint p(pEvent->position().x(), pEvent->position().y());
    // OR-ing with button() keeps the button that caused the event in the state, since at release
    // buttons() no longer contains it.
    m_pFrame->onMouseDown(p, ButtonStateFromQt(pEvent->buttons() | pEvent->button(), pEvent->modifiers()));
}

void CFrameWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (!m_pFrame)
        return;
    CPoint p(pEvent->position().x(), pEvent->position().y());
    m_pFrame->onMouseDown(
        p, ButtonStateFromQt(pEvent->buttons() | pEvent->button(), pEvent->modifiers()) | kDoubleClick);
}

void CFrameWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (!m_pFrame)
        return;
    CPoint p(pEvent->position().x(), pEvent->position().y());
    m_pFrame->onMouseUp(p, ButtonStateFromQt(pEvent->buttons() | pEvent->button(), pEvent->modifiers()));
}

void CFrameWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_pFrame)
        return;
    CPoint p(pEvent->position().x(), pEvent->position().y());
    // For moves, button() is NoButton, so only the held buttons count.
    m_pFrame->onMouseMoved(p, ButtonStateFromQt(pEvent->buttons(), pEvent->modifiers()));
}

void CFrameWidget::wheelEvent(QWheelEvent* pEvent)
{
    if (!m_pFrame)
        return;
    CPoint p(pEvent->position().x(), pEvent->position().y());
    int32_t nButtons = ButtonStateFromQt(pEvent->buttons(), pEvent->modifiers());
    if (pEvent->inverted())
        nButtons |= kMouseWheelInverted;
    bool bHandled = false;
    QPoint delta = pEvent->angleDelta();
    // angleDelta is in eighths of a degree, so one standard 120-unit notch gives distance 1.0 and
    // high-resolution wheels give fractions. The event is accepted if either axis was handled;
    // otherwise it can propagate to the parent.
    if (delta.y() != 0)
        bHandled |= m_pFrame->onWheel(p, kMouseWheelAxisY, delta.y() / 120.f, nButtons);
    if (delta.x() != 0)
        bHandled |= m_pFrame->onWheel(p, kMouseWheelAxisX, delta.x() / 120.f, nButtons);
    pEvent->setAccepted(bHandled);
}

void CFrameWidget::keyPressEvent(QKeyEvent* pEvent)
{
    VstKeyCode code;
    // The event is ignored when there is no frame, the key does not map, or onKeyDown answers -1,
    // so parent widgets may handle it.
    if (!m_pFrame || !KeyCodeFromQt(pEvent->key(), pEvent->text(), pEvent->modifiers(), code) ||
        m_pFrame->onKeyDown(code) == -1)
        pEvent->ignore();
}

void CFrameWidget::leaveEvent(QEvent* /*pEvent*/)
{
    if (!m_pFrame)
        return;
    // A point outside the frame, because the pointer has left it.
    CPoint p(-1, -1);
    m_pFrame->onMouseExited(
        p, CButtonState(ButtonStateFromQt(Qt::NoButton, QGuiApplication::keyboardModifiers())));
}

bool CFrameWidget::focusNextPrevChild(bool /*bNext*/)
{
    // Tab moves between the frame's views, never out of the frame.
    return false;
}

void CFrameWidget::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    watchSurroundings();
}

bool CFrameWidget::event(QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::ToolTip:
        if (m_pFrame && m_pFrame->getTooltipSupport()) {
            auto* pHelp = static_cast<QHelpEvent*>(pEvent);
            // The view's rectangle is passed to Qt so the tip hides once the pointer leaves that
            // view.
            CView* pView = m_pFrame->getViewAt(CPoint(pHelp->pos().x(), pHelp->pos().y()));
            if (pView && pView->hasTooltip()) {
                QToolTip::showText(pHelp->globalPos(),
                                   TooltipRichText(pView->getTooltipTitle(), pView->getTooltipText()), this,
                                   ToQRectF(pView->getViewSize()).toAlignedRect());
                return true;
            }
            // Hides any tip still shown when the view under the pointer has none; with tooltip
            // support off, the event goes to QWidget instead.
            QToolTip::hideText();
            pEvent->ignore();
            return true;
        }
        break;
    case QEvent::ParentChange: watchSurroundings(); break;
    case QEvent::ScreenChangeInternal: postScaleCheck(); break;
    default: break;
    }
    return QWidget::event(pEvent);
}

void CFrameWidget::resendMousePosition()
{
    if (!m_pFrame)
        return;
    // The cursor's current position in widget coordinates, since no mouse event carries it here.
    QPoint at = mapFromGlobal(QCursor::pos());
    CPoint p(at.x(), at.y());
    // Only the modifier keys, no buttons: the pointer rests while the content moves under it.
    int32_t nState = ButtonStateFromQt(Qt::NoButton, QGuiApplication::queryKeyboardModifiers());
    m_pFrame->onMouseMoved(p, nState);
}

void CFrameWidget::postScaleCheck()
{
    // The flag allows at most one pending check; the lambda clears it before checking, so a check
    // that triggers another change can post again.
    if (m_bScaleCheckPosted)
        return;
    m_bScaleCheckPosted = true;
    // Never rebuild views inside a paint or screen event: check from the event loop.
    QTimer::singleShot(0, this, [this]() {
        m_bScaleCheckPosted = false;
        if (m_pFrame)
            m_pFrame->checkBackingScale();
    });
}

void CFrameWidget::watchSurroundings()
{
    // Connections are rebuilt from scratch, so calls from showEvent, ParentChange and
    // screenChanged never stack duplicates.
    for (auto& c : m_vConnections)
        disconnect(c);
    m_vConnections.clear();
    if (!m_pFrame)
        return;
    // The first enclosing scroll area: its scrolling moves the content under a resting pointer.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (auto* pArea = qobject_cast<QAbstractScrollArea*>(p)) {
            m_vConnections.push_back(connect(pArea->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                                             [this]() { resendMousePosition(); }));
            m_vConnections.push_back(connect(pArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                             [this]() { resendMousePosition(); }));
            // Only the innermost scroll area is watched.
            break;
        }
    }
    // Qt 6.4 sends no event when only the pixel ratio changes: watch the window's screen.
    if (QWindow* pWindow = window()->windowHandle()) {
        // A new screen: watch that one instead (this also checks the ratio).
        m_vConnections.push_back(
            connect(pWindow, &QWindow::screenChanged, this, [this](QScreen*) { watchSurroundings(); }));
        if (QScreen* pScreen = pWindow->screen()) {
            m_vConnections.push_back(
                connect(pScreen, &QScreen::logicalDotsPerInchChanged, this, [this]() { postScaleCheck(); }));
            m_vConnections.push_back(
                connect(pScreen, &QScreen::physicalDotsPerInchChanged, this, [this]() { postScaleCheck(); }));
        }
    }
    // Always ends with a scale check, since the parent or screen may have changed the ratio.
    postScaleCheck();
}

}  // namespace VSTGUI
