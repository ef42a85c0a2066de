#pragma once
// Pixel checks of a fader strip as the frame shows it: where a meter's lit part starts, where
// the meter scale's labels stand, whether the text a view prints is visible on the frame (or
// covered by a view drawn later), and how far a handle's face is from its track's.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gui/kit/VlBitmaps.h"
#include "gui/strips/VlStrip.h"
#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace strippix {

using VSTGUI::CRect;

// The frame as drawn now.
inline QImage FrameImage(VSTGUI::CFrame* pFrame)
{
    EXPECT_NE(pFrame->getOffscreenContext(), nullptr);
    pFrame->invalid();
    pFrame->idle();
    return GetBackingImage(pFrame);
}

// One view drawn alone at the frame's size and scale: on nothing, or on a plain fill of its
// rectangle in pUnder (for a transparent view, the colour of what lies below it).
inline QImage ViewAlone(VSTGUI::CFrame* pFrame, VSTGUI::CView* pView, const VSTGUI::CColor* pUnder = nullptr)
{
    const CRect f = pFrame->getViewSize();
    auto pContext = VSTGUI::COffscreenContext::create(pFrame, f.getWidth(), f.getHeight());
    if (!pContext)
        return {};
    if (pUnder) {
        pContext->setFillColor(*pUnder);
        pContext->drawRect(pView->getViewSize(), VSTGUI::kDrawFilled);
    }
    pView->draw(pContext);
    return GetBitmapImage(pContext->getBitmap()).convertToFormat(QImage::Format_ARGB32);
}

inline bool IsText(const QColor& c)
{
    // The strips print black text; only opaque pixels, since a transparent background's text
    // edges take the colour of whatever is behind them.
    return c.alpha() == 255 && c.red() < 40 && c.green() < 40 && c.blue() < 40;
}

inline bool Near(const QColor& a, const QColor& b, int nTolerance = 12)
{
    return std::abs(a.red() - b.red()) <= nTolerance && std::abs(a.green() - b.green()) <= nTolerance &&
           std::abs(a.blue() - b.blue()) <= nTolerance;
}

inline QRect Pixels(const QImage& image, const CRect& r)
{
    const double s = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return QRect(QPoint(static_cast<int>(std::floor(r.left * s)), static_cast<int>(std::floor(r.top * s))),
                 QPoint(static_cast<int>(std::ceil(r.right * s)) - 1,
                        static_cast<int>(std::ceil(r.bottom * s)) - 1))
        .intersected(image.rect());
}

struct TEXT_SHARE {
    int nText = 0;     // text pixels the view prints in the rectangle
    int nVisible = 0;  // of them, those the frame shows unchanged
};

// How much of the text a view prints inside r (frame coordinates) the frame shows.
inline TEXT_SHARE VisibleText(const QImage& frame, const QImage& alone, const CRect& r)
{
    TEXT_SHARE t;
    const QRect px = Pixels(alone, r);
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x) {
            const QColor a = alone.pixelColor(x, y);
            if (!IsText(a))
                continue;
            ++t.nText;
            if (frame.valid(x, y) && Near(frame.pixelColor(x, y), a))
                ++t.nVisible;
        }
    return t;
}

struct PIXEL_SHARE {
    int nOpaque = 0;  // opaque pixels the view draws in the rectangle
    int nShown = 0;   // of them, those the frame shows unchanged
};

// How much of what a view draws inside r (frame coordinates) the frame shows: all of it when
// nothing lies over the view there.
inline PIXEL_SHARE ShownShare(VSTGUI::CFrame* pFrame, const QImage& frame, VSTGUI::CView* pView,
                              const CRect& r)
{
    PIXEL_SHARE s;
    const QImage alone = ViewAlone(pFrame, pView);
    const QRect px = Pixels(alone, r);
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x) {
            const QColor a = alone.pixelColor(x, y);
            if (a.alpha() != 255)
                continue;
            ++s.nOpaque;
            s.nShown += frame.valid(x, y) && Near(a, frame.pixelColor(x, y), 3) ? 1 : 0;
        }
    return s;
}

// Rows (in points, top and bottom) of the text runs a view prints inside r, top to bottom.
inline std::vector<std::pair<double, double>> TextRuns(const QImage& alone, const CRect& r)
{
    const double s = alone.devicePixelRatio() > 0 ? alone.devicePixelRatio() : 1.0;
    const QRect px = Pixels(alone, r);
    std::vector<std::pair<double, double>> v;
    int nStart = -1;
    for (int y = px.top(); y <= px.bottom() + 1; ++y) {
        bool bText = false;
        for (int x = px.left(); y <= px.bottom() && x <= px.right() && !bText; ++x)
            bText = IsText(alone.pixelColor(x, y));
        if (bText && nStart < 0)
            nStart = y;
        if (!bText && nStart >= 0) {
            // Faint rows inside a glyph do not split a label.
            if (!v.empty() && nStart / s - v.back().second < 2.5)
                v.back().second = y / s;
            else
                v.push_back({nStart / s, y / s});
            nStart = -1;
        }
    }
    return v;
}

// The first row (in points from the frame's top) of the bar's lit part: the first one, from
// the top, that shows the bright image where it differs from the dim one. The bar's bottom
// when nothing is lit.
inline double LitTop(const QImage& frame, const CVlBitmaps& bitmaps, const VSTGUI::CView* pBar)
{
    const QImage on = GetBitmapImage(bitmaps.m_pPpmOn.get()).convertToFormat(QImage::Format_ARGB32);
    const QImage off = GetBitmapImage(bitmaps.m_pPpmOff.get()).convertToFormat(QImage::Format_ARGB32);
    const CRect r = pBar->getViewSize();
    const double s = frame.devicePixelRatio() > 0 ? frame.devicePixelRatio() : 1.0;
    const double sb = on.devicePixelRatio() > 0 ? on.devicePixelRatio() : 1.0;
    const double xMid = r.left + r.getWidth() / 2;
    for (double y = r.top; y < r.bottom; y += 1.0 / s) {
        const int bx = static_cast<int>((xMid - r.left) * sb), by = static_cast<int>((y - r.top) * sb);
        if (!on.valid(bx, by) || Near(on.pixelColor(bx, by), off.pixelColor(bx, by), 30))
            continue;
        const QColor c = frame.pixelColor(static_cast<int>(xMid * s), static_cast<int>(y * s));
        if (Near(c, on.pixelColor(bx, by), 30) && !Near(c, off.pixelColor(bx, by), 30))
            return y;
    }
    return r.bottom;
}

inline double Luminance(const QColor& c)
{
    return 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
}

// The mean luminance of the frame's pixels inside r.
inline double MeanLuminance(const QImage& frame, const CRect& r)
{
    const QRect px = Pixels(frame, r);
    double dSum = 0;
    int n = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x, ++n)
            dSum += Luminance(frame.pixelColor(x, y));
    return n ? dSum / n : 0;
}

// The meter area in frame coordinates.
inline CRect MeterBox(CVlStrip* pStrip)
{
    CRect area = pStrip->GetBackground()->GetPpmArea();
    const CRect back = pStrip->GetBackground()->getViewSize();
    return area.offset(back.left, back.top);
}

// Every meter of the strip, showing -20 dB, ends within a point of the middle of the "-20" its
// box prints beside the bars (the fourth of the seven labels -3 .. -60), inside the box.
inline void ExpectMinus20OnItsMark(VSTGUI::CFrame* pFrame, const QImage& frame, const CVlBitmaps& bitmaps,
                                   CVlStrip* pStrip, const std::string& sWhat)
{
    ASSERT_GT(pStrip->GetNumMeters(), 0u) << sWhat;
    const CRect box = MeterBox(pStrip);
    const QImage back = ViewAlone(pFrame, pStrip->GetBackground());
    const CRect last = pStrip->GetMeter(pStrip->GetNumMeters() - 1)->getViewSize();
    const auto runs = TextRuns(back, CRect(last.right, box.top, box.right, box.bottom));
    ASSERT_EQ(runs.size(), 7u) << sWhat << ": the scale beside the bars";
    const double dMark = (runs[3].first + runs[3].second) / 2;
    for (uint32_t k = 0; k < pStrip->GetNumMeters(); ++k) {
        CVlPpmBar* pBar = pStrip->GetMeter(k);
        const CRect bar = pBar->getViewSize();
        EXPECT_GE(bar.top, box.top) << sWhat << " meter " << k << " pokes out of its box";
        EXPECT_LE(bar.bottom, box.bottom) << sWhat << " meter " << k;
        EXPECT_NEAR(LitTop(frame, bitmaps, pBar), dMark, 1.0) << sWhat << " meter " << k;
    }
}

// The strip's channel number (the only text below its meter box), the meter scale or LED
// captions, and the fader's scale where the fader shows, each drawn and none of it covered.
inline void ExpectNumberAndScalesVisible(VSTGUI::CFrame* pFrame, const QImage& frame, CVlStrip* pStrip,
                                         const std::string& sWhat)
{
    CVlStripBack* pBack = pStrip->GetBackground();
    const CRect back = pBack->getViewSize();
    const CRect box = MeterBox(pStrip);
    const QImage alone = ViewAlone(pFrame, pBack, &pBack->GetColor());

    const TEXT_SHARE number =
        VisibleText(frame, alone, CRect(back.left, box.bottom, back.right, back.bottom));
    EXPECT_GT(number.nText, 10) << sWhat << ": no channel number drawn";
    EXPECT_EQ(number.nVisible, number.nText) << sWhat << ": channel number covered";

    const TEXT_SHARE scale = VisibleText(frame, alone, CRect(back.left, back.top, back.right, box.bottom));
    EXPECT_GT(scale.nText, 20) << sWhat << ": no scale drawn";
    EXPECT_EQ(scale.nVisible, scale.nText) << sWhat << ": meter scale covered";

    CVlVertSlider* pFader = pStrip->GetFader();
    if (pFrame->isChild(pFader) && pFader->isVisible()) {
        const CRect f = pFader->getViewSize();
        const TEXT_SHARE faderScale =
            VisibleText(frame, ViewAlone(pFrame, pFader), CRect(f.left, f.top, f.left + 18, f.bottom));
        EXPECT_GT(faderScale.nText, 10) << sWhat << ": no fader scale drawn";
        EXPECT_EQ(faderScale.nVisible, faderScale.nText) << sWhat << ": fader scale covered";
    }
}

}  // namespace strippix
