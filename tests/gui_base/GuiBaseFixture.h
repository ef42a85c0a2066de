/*
 * Shared helpers for the GUI control tests: a settable clock for the damped controls, a scale-1
 * offscreen canvas read back as a QImage, a per-channel colour comparison, a pixel reader, and
 * names taken over from the frame fixtures.
 */
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/kit/VlGuiElem.h"
#include "tests/support/FrameFixture.h"
#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace guitest {

using namespace VSTGUI;

// A manual clock for the damped controls; the real clock comes back afterwards.
class CManualClock {
public:
    CManualClock()
    {
        // The installed lambda captures this, so the clock must outlive every control read during
        // the test. The destructor passes nullptr to bring back the real clock.
        SetVlGuiClock([this] { return m_dNow; });
    }
    ~CManualClock() { SetVlGuiClock(nullptr); }
    void Set(double dNow) { m_dNow = dNow; }

private:
    // Time starts at 100.0 seconds until Set moves it, and it may be moved backwards.
    double m_dNow = 100.0;
};

// A drawing surface of its own at scale 1, read back as an image.
class CCanvas {
public:
    // Scale 1 keeps image pixels equal to view coordinates, so tests can read pixels at view
    // positions.
    CCanvas(double dWidth, double dHeight)
        : m_pContext(COffscreenContext::create(nullptr, dWidth, dHeight, 1.0))
    {}
    CDrawContext* operator()() const { return m_pContext; }
    QImage Image() { return GetBitmapImage(m_pContext->getBitmap()); }

private:
    SharedPointer<COffscreenContext> m_pContext;
};

inline ::testing::AssertionResult ColorNear(QColor actual, const CColor& expected, int nTolerance = 2)
{
    // Each of red, green, blue and alpha must lie within the tolerance, default 2. A failure
    // message prints both colours.
    if (std::abs(actual.red() - expected.red) <= nTolerance &&
        std::abs(actual.green() - expected.green) <= nTolerance &&
        std::abs(actual.blue() - expected.blue) <= nTolerance &&
        std::abs(actual.alpha() - expected.alpha) <= nTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.red() << ", " << actual.green() << ", " << actual.blue() << ", "
           << actual.alpha() << "), want (" << int(expected.red) << ", " << int(expected.green) << ", "
           << int(expected.blue) << ", " << int(expected.alpha) << ")";
}

inline QColor PixelAt(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

using frametest::At;
using frametest::CRecordingListener;
using frametest::FrameFixture;

}  // namespace guitest
