// Renders the GUI's bitmap set for each colour scheme and a few controls to PNG files in the
// folder given on the command line (default: the current folder), for people to look at.
// Not a test.

#include <QApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <vector>

#include "gui/kit/VlBitmaps.h"
#include "gui/kit/VlGuiControls.h"
#include "gui/kit/VlGuiSliders.h"
#include "gui/meters/VlPpmBar.h"
#include "gui/meters/VlPpmMulti.h"
#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/frame/VkFrameHost.h"

using namespace VSTGUI;

namespace {

// Lays bitmaps out left to right in rows on a canvas.
class CSheet {
public:
    CSheet(double w, double h, const CColor& back)
        : m_pContext(COffscreenContext::create(nullptr, w, h, 2.0)), m_dWidth(w)
    {
        // The sheet is cleared to the background colour once at creation, and bitmaps are drawn
        // over it. The offscreen context is created at scale 2.0.
        m_pContext->setFillColor(back);
        m_pContext->drawRect(CRect(0, 0, w, h), kDrawFilled);
    }
    // Places a bitmap at the cursor and moves the cursor right by its width plus an 8-pixel gap. A
    // null bitmap is skipped, so a set lacking an entry still renders.
    void Put(CBitmap* pBitmap)
    {
        if (!pBitmap)
            return;
        // Starts a new row when the bitmap would pass the right margin. With a width of 520, a
        // bitmap of width 100 at x 420 ends at 520, which is beyond 512, so it wraps.
        if (m_dX + pBitmap->getWidth() > m_dWidth - 8)
            NewRow();
        m_pContext->drawBitmap(pBitmap,
                               CRect(m_dX, m_dY, m_dX + pBitmap->getWidth(), m_dY + pBitmap->getHeight()));
        m_dX += pBitmap->getWidth() + 8;
        // The row keeps its tallest bitmap's height, so the next row clears every bitmap in this
        // one.
        m_dRowHeight = std::max(m_dRowHeight, pBitmap->getHeight());
    }
    // Returns to the left margin and moves down by the row's height plus the gap. Called twice in
    // a row, the second call adds only the 8-pixel gap.
    void NewRow()
    {
        m_dX = 8;
        m_dY += m_dRowHeight + 8;
        m_dRowHeight = 0;
    }
    CDrawContext* Context() { return m_pContext; }
    // Converts the context's backing bitmap to a QImage and returns whether QImage::save wrote the
    // file.
    bool Save(const QString& path) { return GetBitmapImage(m_pContext->getBitmap()).save(path); }

private:
    SharedPointer<COffscreenContext> m_pContext;
    double m_dWidth;
    // The cursor starts inside an 8-pixel margin, and m_dRowHeight grows with the tallest bitmap
    // placed since the last NewRow.
    double m_dX = 8, m_dY = 8, m_dRowHeight = 0;
};

// Builds the bitmap set for one layout number and draws it in rows: meter bars, knobs and status,
// buttons and LEDs, menu fields, and palette swatches.
bool SaveBitmapSet(uint32_t nLayout, CFrame* pFrame, const QString& dir)
{
    CVlBitmaps bitmaps(nLayout);
    bitmaps.CreateBitmaps(pFrame);
    // The sheet's background is colour 3 of this layout, so each layout's bitmaps show on its own
    // background.
    CSheet sheet(520, 470, bitmaps.GetColor(3));
    for (CBitmap* p : {bitmaps.m_pPpmOn.get(), bitmaps.m_pPpmOff.get(), bitmaps.m_pPpmSmallOn.get(),
                       bitmaps.m_pPpmSmallOff.get(), bitmaps.m_pPpmFlatOn.get(), bitmaps.m_pPpmFlatOff.get(),
                       bitmaps.m_pPpmHorOn.get(), bitmaps.m_pPpmHorOff.get()})
        sheet.Put(p);
    sheet.NewRow();
    for (CBitmap* p : {bitmaps.m_pKnob.get(), bitmaps.m_pDiscKnob22.get(), bitmaps.m_pDiscSel22.get(),
                       bitmaps.m_pDisc8.get(), bitmaps.m_pBarKnob8x18.get(), bitmaps.m_pStatusOk.get(),
                       bitmaps.m_pStatusWarn.get(), bitmaps.m_pStatusError.get(), bitmaps.m_pMatrixBack.get(),
                       bitmaps.m_pMatrixXPoint.get(), bitmaps.m_pMenuField.get()})
        sheet.Put(p);
    sheet.NewRow();
    for (CBitmap* p :
         {bitmaps.m_pBtn36x20.get(),         bitmaps.m_pBtn70x22.get(),       bitmaps.m_pBtnSel34x22.get(),
          bitmaps.m_pBtnSel57x18.get(),      bitmaps.m_pBtn6x18.get(),        bitmaps.m_pBtn17x14.get(),
          bitmaps.m_pBtnGreen36.get(),       bitmaps.m_pBtnYellow36.get(),    bitmaps.m_pBtnRed36.get(),
          bitmaps.m_pBtnGreen34x18.get(),    bitmaps.m_pBtnGreen30x15.get(),  bitmaps.m_pBtnYellow30x15.get(),
          bitmaps.m_pBtnRed30x15.get(),      bitmaps.m_pBtnSel30x15.get(),    bitmaps.m_pBtnGreen16.get(),
          bitmaps.m_pBtnYellow16.get(),      bitmaps.m_pBtnRed16.get(),       bitmaps.m_pBtnGreen15x14.get(),
          bitmaps.m_pBtnRed15x14.get(),      bitmaps.m_pBtnOrange15x14.get(), bitmaps.m_pBtnSel34x16.get(),
          bitmaps.m_pBtnGreen83x16.get(),    bitmaps.m_pBtn34x15.get(),       bitmaps.m_pBtn12.get(),
          bitmaps.m_pBtnGreenSel70x22.get(), bitmaps.m_pBtnRedSel70x22.get(), bitmaps.m_pLedPpm.get(),
          bitmaps.m_pLedPpmOL.get(),         bitmaps.m_pLedOrange.get(),      bitmaps.m_pLedGreenWide.get(),
          bitmaps.m_pLedRedWide.get()})
        sheet.Put(p);
    sheet.NewRow();
    for (CBitmap* p : {bitmaps.m_pMenu100.get(), bitmaps.m_pMenuSel100.get(), bitmaps.m_pMenuPlain100.get(),
                       bitmaps.m_pMenu84.get(), bitmaps.m_pMenuSel84.get()})
        sheet.Put(p);
    sheet.NewRow();
    // Six swatches of 16 by 12 from the first palette entries. The last argument alternates
    // between true for even i and false for odd i.
    for (int i = 0; i < 6; ++i)
        sheet.Put(CVlBitmaps::CreateMenuColor(pFrame, 16, 12, pPaletteColors[i], 2, true, i % 2 == 0));
    // The file name carries the layout number, for example gui_bitmaps_layout2.png for layout 2.
    return sheet.Save(dir + QStringLiteral("/gui_bitmaps_layout%1.png").arg(nLayout));
}

// Draws single controls straight onto the sheet's context with no listener and no parent. Each
// control is owned by makeOwned and released at the end of the function.
bool SaveControls(CFrame* pFrame, const QString& dir)
{
    // Controls are shown only in layout 1.
    CVlBitmaps bitmaps(1);
    bitmaps.CreateBitmaps(pFrame);
    CSheet sheet(420, 300, bitmaps.GetColor(3));
    CDrawContext* pContext = sheet.Context();

    auto pBack = makeOwned<CVlBack>(CRect(8, 8, 412, 292), 4, true);
    pBack->SetColor(bitmaps.GetColor(1));
    pBack->draw(pContext);

    // Each bar gets two levels. The second bar is set lower than the first, and the third bar is
    // horizontal, with its last argument true.
    auto pBar = makeOwned<CVlPpmBar>(CRect(20, 20, 26, 218), bitmaps.m_pPpmOn, bitmaps.m_pPpmOff, false);
    pBar->SetValue(-9.f, -2.f);
    pBar->draw(pContext);
    auto pBar2 = makeOwned<CVlPpmBar>(CRect(30, 20, 36, 218), bitmaps.m_pPpmOn, bitmaps.m_pPpmOff, false);
    pBar2->SetValue(-30.f, -14.f);
    pBar2->draw(pContext);
    auto pHor =
        makeOwned<CVlPpmBar>(CRect(50, 230, 90, 234), bitmaps.m_pPpmHorOn, bitmaps.m_pPpmHorOff, true);
    pHor->SetValue(-12.f, -4.f);
    pHor->draw(pContext);

    auto pFader = makeOwned<CVlVertSlider>(CRect(50, 20, 90, 280), nullptr, 1, 7, 7 + 230,
                                           bitmaps.m_pBarKnob8x18, nullptr, CPoint(), true);
    pFader->setOffsetHandle(CPoint(23, 0));
    pFader->SetVlColor(bitmaps.GetColor(0), kColorSelected);
    pFader->SetGrpRing(kColorActiveGreen, true);
    pFader->HideGrpRing(false);
    // By the scale-label test's arguments, this gives one division with fader-law labels and no
    // decimals, so labels like "12" are drawn.
    pFader->SetScale(1, 0, 0, false, true);
    pFader->setValue(0.7f);
    pFader->draw(pContext);

    auto pPan = makeOwned<CVlHorSlider>(CRect(100, 20, 164, 50), nullptr, 2, 5, 51, bitmaps.m_pBtn6x18,
                                        nullptr, CPoint(), true);
    pPan->setOffsetHandle(CPoint(0, 2));
    // The pan range runs from -100 to 100, and -37.6 is printed under the track.
    pPan->setMin(-100);
    pPan->setMax(100);
    pPan->SetVlColor(bitmaps.GetColor(0), kColorSelected);
    pPan->setValue(-37.6f);
    pPan->draw(pContext);

    auto pButton =
        makeOwned<CVlButton>(CRect(100, 60, 136, 80), nullptr, 3, CVlButton::kWithText, bitmaps.m_pBtn36x20);
    pButton->SetText("Line only");
    pButton->SetFont(kNormalFontTiny, 0, kBoldFace, kWhiteCColor);
    pButton->draw(pContext);
    auto pOn =
        makeOwned<CVlButton>(CRect(140, 60, 176, 80), nullptr, 4, CVlButton::kWithText, bitmaps.m_pBtn36x20);
    pOn->SetText("Mute");
    pOn->SetFont(kNormalFontVerySmall, 0, kBoldFace, kWhiteCColor);
    // The same button shape is drawn off (Line only) and on (Mute) for comparison.
    pOn->setValue(1);
    pOn->draw(pContext);
    auto pRot =
        makeOwned<CVlButton>(CRect(180, 60, 196, 130), nullptr, 5, CVlButton::kWithText, nullptr, 0, true);
    pRot->SetText("Phantom");
    pRot->SetFont(kNormalFontVerySmall, 0, kBoldFace, kColorValFont);
    pRot->draw(pContext);

    auto pKnob = makeOwned<CVlKnob>(CRect(100, 90, 122, 112), nullptr, 6, bitmaps.m_pDiscKnob22,
                                    bitmaps.m_pDiscSel22, nullptr, CPoint(), CKnob::kHandleCircleDrawing);
    pKnob->setColorHandle(kColorKnobHandle);
    pKnob->setValue(0.3f);
    pKnob->draw(pContext);
    auto pGain = makeOwned<CVlKnob>(CRect(130, 92, 148, 110), nullptr, 7, bitmaps.m_pKnob, nullptr, nullptr);
    pGain->draw(pContext);

    auto pEdit = makeOwned<CVlTextEdit>(CRect(100, 140, 170, 156), nullptr, 8, "Studio A");
    pEdit->SetVlColor(bitmaps.GetColor(0));
    pEdit->setFont(kNormalFontVerySmall);
    pEdit->setFontColor(kBlackCColor);
    pEdit->draw(pContext);
    // The trailing true makes a rotated field, as in the text-field tests, standing 14 by 80.
    auto pTall = makeOwned<CVlTextEdit>(CRect(200, 60, 214, 140), nullptr, 9, "Channel 12", nullptr, 0, true);
    pTall->SetVlColor(bitmaps.GetColor(4));
    pTall->setFont(kNormalFontVerySmall);
    pTall->draw(pContext);

    auto pLed = makeOwned<CVlLed>(CRect(230, 60, 240, 70), 10);
    // The LED's second colour is kColorPpmBar scaled by 0.3.
    pLed->SetColor(kColorPpmBar, ScaleVlColor(kColorPpmBar, 0.3f), kVlDimWhiteCColor);
    pLed->setValue(1);
    pLed->draw(pContext);
    auto pFrameBox = makeOwned<CVlFrame>(CRect(250, 60, 400, 120), 3, 0);
    pFrameBox->SetHighlightColor(ccFrameColor[5]);
    pFrameBox->draw(pContext);

    // Four triangles that differ only in the fifth argument, which runs from 0 to 3.
    CVlGuiElem::DrawRndTriAng(pContext, CRect(230, 140, 250, 160), 2, kColorActiveOrange, 0, 0.6);
    CVlGuiElem::DrawRndTriAng(pContext, CRect(255, 140, 275, 160), 2, kColorActiveOrange, 1, 0.6);
    CVlGuiElem::DrawRndTriAng(pContext, CRect(280, 140, 300, 160), 2, kColorActiveOrange, 2, 0.6);
    CVlGuiElem::DrawRndTriAng(pContext, CRect(305, 140, 325, 160), 2, kColorActiveOrange, 3, 0.6);

    // The multi-meter gets 40 levels in steps of -2, from 0 down to -78.
    auto pMulti = makeOwned<CVlPpmMulti>(CRect(230, 175, 230, 175), pFrame, &bitmaps);
    std::vector<float> vLevels(40);
    for (size_t i = 0; i < vLevels.size(); ++i)
        vLevels[i] = -2.f * static_cast<float>(i);
    pMulti->SetMeterBlcksRow(2);
    pMulti->SetValue(static_cast<unsigned>(vLevels.size()), vLevels.data());
    pMulti->draw(pContext);

    return sheet.Save(dir + QStringLiteral("/gui_controls.png"));
}

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is the default, so the program runs without a display. A platform set
    // by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The output folder is the first argument, or the current folder when none is given.
    QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // One frame serves every bitmap set and control, and forget() releases it at the end.
    auto* pFrame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    bool bOk = true;
    for (uint32_t nLayout : {0u, 1u, 2u, 3u})
        bOk = SaveBitmapSet(nLayout, pFrame, dir) && bOk;
    bOk = SaveControls(pFrame, dir) && bOk;
    pFrame->forget();
    // Prints the outcome and exits with 1 if any file failed to save.
    std::printf("%s\n", bOk ? "written" : "failed to write");
    return bOk ? 0 : 1;
}
