// Renders a frame holding each control to a PNG (path given on the command line), for people
// to look at. Not a test.

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdio>

#include "viewkit/controls/CKnob.h"
#include "viewkit/controls/COnOffButton.h"
#include "viewkit/controls/COptionMenu.h"
#include "viewkit/controls/CSlider.h"
#include "viewkit/controls/CTextEdit.h"
#include "viewkit/draw/CGraphicsPath.h"
#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

using namespace VSTGUI;

namespace {

// A two-face button bitmap: off face above, on face below.
SharedPointer<CBitmap> MakeButtonFaces(CCoord w, CCoord h, CColor off, CColor on)
{
    // Creates a surface twice as tall as one face, at scale 2, so 60 x 22 faces give a 60 x 44
    // point bitmap; face i takes rows i * h to (i + 1) * h.
    auto ctx = COffscreenContext::create(nullptr, w, h * 2, 2.0);
    ctx->setDrawMode(kAntiAliasing);
    for (int i = 0; i < 2; ++i) {
        CRect r(0, i * h, w, (i + 1) * h);
        CGraphicsPath* pPath = ctx->createRoundRectGraphicsPath(r, 3);
        CColor c = i ? on : off;
        // Each face fades from its colour to the same colour with every channel halved and alpha
        // kept, so (100, 100, 100) runs to (50, 50, 50).
        CGradient* pGradient =
            CGradient::create(0, 1, c, CColor(c.red / 2, c.green / 2, c.blue / 2, c.alpha));
        ctx->fillLinearGradient(pPath, *pGradient, r.getTopLeft(), r.getBottomRight());
        // The gradient and the path came from create calls, so both are released here once the
        // fill is done.
        pGradient->forget();
        pPath->forget();
    }
    return SharedPointer<CBitmap>(ctx->getBitmap());
}

// Knob background: a circle inset by one point on each side, shaded along the diagonal from a
// lighter to a darker grey.
SharedPointer<CBitmap> MakeKnobBack(CCoord d)
{
    auto ctx = COffscreenContext::create(nullptr, d, d, 2.0);
    ctx->setDrawMode(kAntiAliasing);
    CGraphicsPath* pPath = ctx->createGraphicsPath();
    pPath->addEllipse(CRect(1, 1, d - 1, d - 1));
    CGradient* pGradient = CGradient::create(0, 1, CColor(120, 120, 130), CColor(40, 40, 45));
    ctx->fillLinearGradient(pPath, *pGradient, CPoint(0, 0), CPoint(d, d));
    pGradient->forget();
    pPath->forget();
    return SharedPointer<CBitmap>(ctx->getBitmap());
}

// A label drawn turned by 90 degrees, as the kit's vertical captions are.
class CRotatedLabel : public CView {
public:
    // Only the pointer is stored, so the text must outlive the view; here it is a string literal.
    CRotatedLabel(const CRect& r, const char* pText) : CView(r), m_pText(pText) {}
    void draw(CDrawContext* pContext) override
    {
        // The saved state is restored at the end, so the clip and the rotation do not reach views
        // drawn later.
        pContext->saveGlobalState();
        pContext->setClipRect(getViewSize());
        CPoint c = getViewSize().getCenter();
        // Translating to the centre, rotating and translating back turns the text about the view's
        // centre rather than about the frame's origin.
        pContext->translate(c.x, c.y);
        pContext->rotate(90);
        pContext->translate(-c.x, -c.y);
        // The text box swaps width and height around the same centre: for the 20 x 180 view at
        // (270, 10) the centre is (280, 100), giving (190, 90, 370, 110), 180 wide and 20 high,
        // which the turn lays over the view.
        CRect text(c.x - getHeight() / 2, c.y - getWidth() / 2, c.x + getHeight() / 2, c.y + getWidth() / 2);
        pContext->setFont(kNormalFontSmall, 0, kBoldFace);
        pContext->setFontColor(CColor(250, 243, 74));
        pContext->drawString(m_pText, text, kCenterText, true);
        pContext->restoreGlobalState();
        // As the frame tests show, invalid() inside draw presents the view's area without marking
        // it dirty again.
        invalid();
    }

private:
    const char* m_pText;
};

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 reports a missing output path; 1 is kept for drawing or saving failures.
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewkit_demo output.png\n");
        return 2;
    }
    // Defaults to the offscreen platform so the demo runs without a display, unless the caller has
    // chosen a platform.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget host;
    host.resize(420, 220);

    auto* pFrame = new CFrame(CRect(0, 0, 420, 220), nullptr);
    pFrame->setBackgroundColor(CColor(88, 88, 94));
    pFrame->open(&host);

    // One bitmap serves both buttons; the button set to 1 shows the other face.
    auto faces = MakeButtonFaces(60, 22, CColor(100, 100, 100), CColor(23, 138, 206));
    auto* pOff = new COnOffButton(CRect(10, 10, 70, 32), nullptr, 1, faces);
    auto* pOn = new COnOffButton(CRect(80, 10, 140, 32), nullptr, 2, faces);
    pOn->setValue(1);

    auto knobBack = MakeKnobBack(40);
    auto* pKnob = new CKnob(CRect(160, 10, 200, 50), nullptr, 3, knobBack, nullptr);
    pKnob->setDrawStyle(CKnob::kHandleCircleDrawing);
    pKnob->setHandleLineWidth(2.5);
    pKnob->setInsetValue(7);
    pKnob->setColorHandle(CColor(230, 230, 230));
    pKnob->setValue(0.7f);

    auto fader = MakeButtonFaces(20, 12, CColor(200, 200, 200), CColor(200, 200, 200));
    // The handle is 20 x 12 points at scale 2; the scoped context is destroyed at the closing
    // brace, before the sliders use the bitmap.
    auto faderHandle = SharedPointer<CBitmap>::adopt(new CBitmap(20, 12, 2.0));
    {
        COffscreenContext ctx(faderHandle);
        // The destination is one face high, so only the upper face of the two-face bitmap is
        // copied.
        ctx.drawBitmap(fader, CRect(0, 0, 20, 12));
    }
    // 168 equals the slider's 180-point height less the handle's 12; the horizontal slider's 170
    // is its 190-point width less the handle's 20.
    auto* pFader = new CVerticalSlider(CRect(220, 10, 250, 190), nullptr, 4, 0, 168, faderHandle, nullptr);
    // Offsets centre the handle across the slider: (30 - 20) / 2 = 5 here, (20 - 12) / 2 = 4 for
    // the horizontal one.
    pFader->setOffsetHandle(CPoint(5, 0));
    pFader->setValue(0.65f);
    auto* pPan = new CHorizontalSlider(CRect(10, 150, 200, 170), nullptr, 5, 0, 170, faderHandle, nullptr);
    pPan->setOffsetHandle(CPoint(0, 4));
    pPan->setValue(0.3f);

    auto* pMenu = new COptionMenu(CRect(10, 50, 140, 68), nullptr, 6, nullptr, nullptr, kNoFrame);
    pMenu->setBackColor(CColor(143, 146, 143));
    pMenu->setFontColor(kBlackCColor);
    pMenu->setFont(kNormalFontSmaller);
    pMenu->addEntry("44.1 kHz");
    pMenu->addEntry("48 kHz");
    // Selects the entry at index 1, the second one added.
    pMenu->setValue(1);

    auto* pEdit = new CTextEdit(CRect(10, 80, 140, 96), nullptr, 7, "Studio A");
    pEdit->setBackColor(CColor(230, 230, 230));
    pEdit->setFontColor(kBlackCColor);
    pEdit->setFrameColor(kBlackCColor);
    pEdit->setFont(kNormalFontSmaller);
    pEdit->setHoriAlign(kLeftText);
    pEdit->setTextInset(CPoint(3, 0));

    auto* pLabel = new CTextLabel(CRect(10, 104, 140, 120), "Digital to Analog Converter Section");
    pLabel->setTransparency(true);
    pLabel->setFont(kNormalFontVerySmall);
    // The text is longer than the 130-point box, so the tail truncation is what shows.
    pLabel->setTextTruncateMode(CTextLabel::kTruncateTail);

    auto* pDisplay = new CParamDisplay(CRect(10, 124, 80, 140));
    pDisplay->setPrecision(1);
    pDisplay->setMin(-100);
    pDisplay->setMax(12);
    pDisplay->setValue(-12.3f);

    auto* pRotated = new CRotatedLabel(CRect(270, 10, 290, 190), "Output Level");

    // Each view is added, then the reference from new is dropped, leaving the views with the
    // frame.
    for (CView* pView : std::initializer_list<CView*>{pOff, pOn, pKnob, pFader, pPan, pMenu, pEdit, pLabel,
                                                      pDisplay, pRotated}) {
        pFrame->addView(pView);
        pView->forget();
    }

    host.show();
    // Processing events lets the first paint happen, which is what the backing image check below
    // depends on.
    QApplication::processEvents();
    if (!pFrame->getOffscreenContext()) {
        std::fprintf(stderr, "viewkit_demo: no backing image\n");
        return 1;
    }
    // Change one view after the first drawing and let the idle step redraw it.
    pKnob->setValue(0.4f);
    pKnob->setDirty(true);
    pFrame->idle();
    // The image is read after idle(), so it holds the knob at 0.4, not at the first drawing's 0.7.
    QImage image = GetBackingImage(pFrame);
    bool bSaved = image.save(QString::fromLocal8Bit(argv[1]), "PNG");
    // Teardown runs before the save result is checked, so the frame is closed and released on both
    // paths.
    pFrame->removeAll();
    pFrame->close();
    pFrame->forget();
    if (!bSaved) {
        std::fprintf(stderr, "viewkit_demo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
