#pragma once

// The frame's Qt side: it hands the frame to its QWidget host, gives tests the frame's images
// and presented region, and declares what viewkit's sources share about the widget. With the
// drawing layer's Qt side (viewkit/draw/VkDrawQt.h) the only viewkit headers that speak Qt;
// everything else of viewkit carries std and viewkit types only.

#include <QPointer>
#include <QRegion>
#include <QString>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "viewkit/draw/VkDrawQt.h"
#include "viewkit/frame/CButtonState.h"
#include "viewkit/frame/CFrame.h"

class QLineEdit;

namespace VSTGUI {

// --- Host and test access -------------------------------------------------------------------

// The frame's widget; null while the frame is not open.
QWidget* GetFrameWidget(CFrame* pFrame);
// A copy of the frame's backing image placed in an image of the whole frame, whose parts the
// backing image does not cover show the background colour (null image when there is none).
QImage GetBackingImage(CFrame* pFrame);
// The region presented (invalidRect) since the last call, in frame points; clears it.
QRegion TakePresentedRegion(CFrame* pFrame);
// Where the frame reads the window's pixel ratio (default: the widget's devicePixelRatioF).
void SetPixelRatioSource(CFrame* pFrame, std::function<double()> source);
// The line editor of an open text edit, null when closed.
QLineEdit* GetTextEditor(CFrame* pFrame);
// Tooltip as rich text: the title in bold, then the text's lines (split at the two characters
// backslash and n), each line after something already shown preceded by a line break.
QString TooltipRichText(const std::string& title, const std::string& text);

// Accepts only 7-bit text; an empty text is fine. Every text edit's line editor uses it.
class CAsciiValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

int32_t ButtonStateFromQt(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
uint8_t KeyModifiersFromQt(Qt::KeyboardModifiers modifiers);
// False for keys the views do not take.
bool KeyCodeFromQt(int nQtKey, const QString& text, Qt::KeyboardModifiers modifiers, VstKeyCode& code);

// --- Internals shared by viewkit's sources ---------------------------------------------------

// The frame's widget: paints the backing image and the overlays, turns Qt input into the
// frame's mouse, wheel and key calls, shows tooltips, re-sends the pointer position when an
// enclosing scroll area scrolls and watches its window's screen for pixel-ratio changes.
class CFrameWidget : public QWidget {
public:
    CFrameWidget(CFrame* pFrame, QWidget* pParent);
    ~CFrameWidget() override;
    void detachFrame();
    CFrame* getFrame() const { return m_pFrame; }
    // Sends the current pointer position (modifier keys only) to the frame as a mouse move.
    void resendMousePosition();

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    bool focusNextPrevChild(bool bNext) override;

private:
    void watchSurroundings();
    void postScaleCheck();

    CFrame* m_pFrame;
    std::vector<QMetaObject::Connection> m_vConnections;
    bool m_bScaleCheckPosted = false;
};

struct CFrameImpl {
    QPointer<CFrameWidget> pWidget;
    QRegion presented;
    std::vector<QRect> vPending;  // presented, not yet handed to the widget
    std::function<double()> ratioSource;
};

}  // namespace VSTGUI
