#pragma once
// A frame open in a shown, active host widget (offscreen platform), for the tests of the view
// kit, the GUI elements and the strip models: an editor stand-in that records what the frame
// tells it, views added with the frame as their only owner, the backing image drawn as the
// editor's idle step draws it, pixel reads, and a listener that records the calls of controls.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewkit/controls/CControl.h"
#include "viewkit/draw/VkDrawQt.h"
#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace frametest {

// Editor stand-in: records the sizes the frame asks for (and can refuse them) and counts
// resolution changes.
class CTestEditor : public VSTGUI::VSTGUIEditorInterface {
public:
    bool beforeSizeChange(const VSTGUI::CRect& newSize, const VSTGUI::CRect&) override
    {
        m_vSizes.push_back(newSize);
        return m_bAllowResize;
    }
    void dpiChanged() override { ++m_nDpiChanged; }
    void setFrame(VSTGUI::CFrame* pFrame) { frame = pFrame; }

    std::vector<VSTGUI::CRect> m_vSizes;
    bool m_bAllowResize = true;
    int m_nDpiChanged = 0;
};

// Records the listener calls of controls as short texts in order, the values and tags of the
// value changes, and the alternate state during each value change.
class CRecordingListener : public VSTGUI::CControlListener {
public:
    void valueChanged(VSTGUI::CControl* pControl) override
    {
        m_vEvents.push_back("value");
        m_vValues.push_back(pControl->getValue());
        m_vTags.push_back(pControl->getTag());
        m_vAltDuringValue.push_back(pControl->getAlt());
        if (m_OnValue)
            m_OnValue(pControl);
    }
    int32_t controlModifierClicked(VSTGUI::CControl*, VSTGUI::CButtonState buttons) override
    {
        m_vEvents.push_back("modifier");
        return (buttons.getButtonState() & m_nConsumeModifiers) ? 1 : 0;
    }
    void controlBeginEdit(VSTGUI::CControl*) override { m_vEvents.push_back("begin"); }
    void controlEndEdit(VSTGUI::CControl*) override { m_vEvents.push_back("end"); }
    void controlTagWillChange(VSTGUI::CControl* p) override
    {
        m_vEvents.push_back("tagwill:" + std::to_string(p->getTag()));
    }
    void controlTagDidChange(VSTGUI::CControl* p) override
    {
        m_vEvents.push_back("tagdid:" + std::to_string(p->getTag()));
    }
    void controlAltButChange(VSTGUI::CControl* p) override
    {
        m_vEvents.push_back(p->getAlt() ? "alt:on" : "alt:off");
    }

    std::vector<std::string> m_vEvents;
    std::vector<float> m_vValues;
    std::vector<int32_t> m_vTags;
    std::vector<bool> m_vAltDuringValue;
    int32_t m_nConsumeModifiers = 0;  // buttons whose modifier click the listener takes
    std::function<void(VSTGUI::CControl*)> m_OnValue;
};

class FrameFixture : public ::testing::Test {
protected:
    // With a size given, the frame opens before each test.
    FrameFixture(double dOpenWidth = 0, double dOpenHeight = 0)
        : m_dOpenWidth(dOpenWidth), m_dOpenHeight(dOpenHeight)
    {}
    void SetUp() override
    {
        if (m_dOpenWidth > 0)
            openFrame(m_dOpenWidth, m_dOpenHeight);
    }
    // Opens a frame of that size in a shown host widget that has the focus.
    void openFrame(double dWidth = 300, double dHeight = 200)
    {
        m_pHost = std::make_unique<QWidget>();
        m_pHost->resize(static_cast<int>(dWidth), static_cast<int>(dHeight));
        m_pFrame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, dWidth, dHeight), &m_Editor);
        m_Editor.setFrame(m_pFrame);
        ASSERT_TRUE(m_pFrame->open(m_pHost.get()));
        m_pHost->show();
        QApplication::setActiveWindow(m_pHost.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pHost.get()));
        m_pWidget = VSTGUI::GetFrameWidget(m_pFrame);
        ASSERT_NE(m_pWidget, nullptr);
    }
    void TearDown() override
    {
        if (m_pFrame) {
            m_pFrame->removeAll();
            m_pFrame->close();
        }
        m_Editor.setFrame(nullptr);
        if (m_pFrame)
            m_pFrame->forget();
        m_pFrame = nullptr;
        m_pHost.reset();
        QApplication::processEvents();
    }
    // Adds a view made here, leaving the frame the only owner.
    template <class T>
    T* add(T* pView)
    {
        m_pFrame->addView(pView);
        pView->forget();
        return pView;
    }
    // Makes the backing image and draws what is dirty into it, as the editor's idle step does.
    void render()
    {
        ASSERT_NE(m_pFrame->getOffscreenContext(), nullptr);
        m_pFrame->idle();
    }
    // The same with the whole frame marked dirty first.
    void renderAll()
    {
        ASSERT_NE(m_pFrame->getOffscreenContext(), nullptr);
        m_pFrame->invalid();
        m_pFrame->idle();
    }
    // A pixel of the backing image, in pixels / at a point of the frame.
    QRgb backingPixel(int x, int y) { return VSTGUI::GetBackingImage(m_pFrame).pixel(x, y); }
    QColor framePixel(double x, double y)
    {
        const QImage img = VSTGUI::GetBackingImage(m_pFrame);
        const double s = img.devicePixelRatio();
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
    }
    // A bitmap's pixel at a point.
    static QColor bitmapPixel(const VSTGUI::CBitmap* pBitmap, double x, double y)
    {
        const QImage img = VSTGUI::GetBitmapImage(pBitmap);
        const double s = pBitmap->getScaleFactor();
        return img.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
    }
    // A bitmap of the size given, for views that only need its measurements.
    static VSTGUI::SharedPointer<VSTGUI::CBitmap> makeBitmap(double w, double h)
    {
        return VSTGUI::SharedPointer<VSTGUI::CBitmap>::adopt(new VSTGUI::CBitmap(w, h));
    }

    CTestEditor m_Editor;
    std::unique_ptr<QWidget> m_pHost;
    VSTGUI::CFrame* m_pFrame = nullptr;
    QWidget* m_pWidget = nullptr;  // the frame's own widget, where the user's input arrives

private:
    double m_dOpenWidth;
    double m_dOpenHeight;
};

// The same with a frame of 700 x 500 open before each test.
class OpenFrameFixture : public FrameFixture {
protected:
    OpenFrameFixture() : FrameFixture(700, 500) {}
};

inline QPoint At(double x, double y)
{
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace frametest
