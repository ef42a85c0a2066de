#pragma once
// An open frame in a shown host widget (offscreen platform), a recording listener and pixel
// helpers for the composite widgets and the plot.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "viewkit/controls/CControl.h"
#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace gmtest {

using namespace VSTGUI;

class CTestEditor : public VSTGUIEditorInterface {
public:
    void setFrame(CFrame* pFrame) { frame = pFrame; }
};

class CRecordingListener : public CControlListener {
public:
    void valueChanged(CControl* pControl) override { m_vTags.push_back(pControl->getTag()); }
    std::vector<int32_t> m_vTags;
};

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override { openFrame(); }
    void openFrame(double dWidth = 700, double dHeight = 500)
    {
        m_pHost = std::make_unique<QWidget>();
        m_pHost->resize(static_cast<int>(dWidth), static_cast<int>(dHeight));
        m_pFrame = new CFrame(CRect(0, 0, dWidth, dHeight), &m_Editor);
        m_Editor.setFrame(m_pFrame);
        m_pFrame->setBackgroundColor(kBlackCColor);
        ASSERT_TRUE(m_pFrame->open(m_pHost.get()));
        m_pHost->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pHost.get()));
    }
    void TearDown() override
    {
        if (m_pFrame) {
            m_pFrame->removeAll();
            m_pFrame->close();
            m_Editor.setFrame(nullptr);
            m_pFrame->forget();
            m_pFrame = nullptr;
        }
        m_pHost.reset();
        QApplication::processEvents();
    }
    void render()
    {
        ASSERT_NE(m_pFrame->getOffscreenContext(), nullptr);
        m_pFrame->invalid();
        m_pFrame->idle();
    }
    QColor framePixel(double x, double y)
    {
        const QImage img = GetBackingImage(m_pFrame);
        const double s = img.devicePixelRatio();
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
    }
    // A bitmap bitmap's pixel at a point (in points).
    static QColor bitmapPixel(const CBitmap* pBitmap, double x, double y)
    {
        const QImage img = GetBitmapImage(pBitmap);
        const double s = pBitmap->getScaleFactor();
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
    }
    // A bitmap the size given, for widgets that only need its measurements.
    static SharedPointer<CBitmap> makeBitmap(double w, double h)
    {
        return SharedPointer<CBitmap>::adopt(new CBitmap(w, h));
    }

    CTestEditor m_Editor;
    std::unique_ptr<QWidget> m_pHost;
    CFrame* m_pFrame = nullptr;
};

}  // namespace gmtest
