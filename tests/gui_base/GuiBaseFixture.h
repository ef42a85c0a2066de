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
#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace guitest {

using namespace VSTGUI;

// Records the listener calls of controls as short texts, in order.
class CRecordingListener : public CControlListener {
public:
    void valueChanged(CControl* pControl) override
    {
        m_vEvents.push_back("value");
        m_vValues.push_back(pControl->getValue());
        m_vAltDuringValue.push_back(pControl->getAlt());
    }
    void controlBeginEdit(CControl*) override { m_vEvents.push_back("begin"); }
    void controlEndEdit(CControl*) override { m_vEvents.push_back("end"); }
    void controlAltButChange(CControl* p) override
    {
        m_vEvents.push_back(p->getAlt() ? "alt:on" : "alt:off");
    }

    std::vector<std::string> m_vEvents;
    std::vector<float> m_vValues;
    std::vector<bool> m_vAltDuringValue;
};

// A manual clock for the damped controls; the real clock comes back afterwards.
class CManualClock {
public:
    CManualClock()
    {
        SetVlGuiClock([this] { return m_dNow; });
    }
    ~CManualClock() { SetVlGuiClock(nullptr); }
    void Set(double dNow) { m_dNow = dNow; }

private:
    double m_dNow = 100.0;
};

// A drawing surface of its own at scale 1, read back as an image.
class CCanvas {
public:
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

// A shown host widget with an open frame, for tests that need focus and real input.
class FrameFixture : public ::testing::Test {
protected:
    void openFrame(double dWidth = 300, double dHeight = 200)
    {
        m_pHost = std::make_unique<QWidget>();
        m_pHost->resize(static_cast<int>(dWidth), static_cast<int>(dHeight));
        m_pFrame = new CFrame(CRect(0, 0, dWidth, dHeight), nullptr);
        ASSERT_TRUE(m_pFrame->open(m_pHost.get()));
        m_pHost->show();
        QApplication::setActiveWindow(m_pHost.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pHost.get()));
        m_pWidget = GetFrameWidget(m_pFrame);
        ASSERT_NE(m_pWidget, nullptr);
    }
    void TearDown() override
    {
        if (m_pFrame) {
            m_pFrame->removeAll();
            m_pFrame->close();
            m_pFrame->forget();
        }
        m_pFrame = nullptr;
        m_pHost.reset();
        QApplication::processEvents();
    }
    template <class T>
    T* add(T* pView)
    {
        m_pFrame->addView(pView);
        pView->forget();
        return pView;
    }

    std::unique_ptr<QWidget> m_pHost;
    CFrame* m_pFrame = nullptr;
    QWidget* m_pWidget = nullptr;
};

inline QPoint At(double x, double y)
{
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace guitest
