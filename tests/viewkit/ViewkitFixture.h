#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "viewkit/controls/CControl.h"
#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace vktest {

using namespace VSTGUI;

// An offscreen surface of w x h points at the given scale, transparent at start.
inline SharedPointer<COffscreenContext> Surface(double w, double h, double dScale = 1.0)
{
    return COffscreenContext::create(nullptr, w, h, dScale);
}

inline QImage ImageOf(COffscreenContext* pContext)
{
    return GetBitmapImage(pContext->getBitmap());
}

// Editor stand-in: counts what the frame tells it and can refuse a resize.
class CTestEditor : public VSTGUIEditorInterface {
public:
    bool beforeSizeChange(const CRect& newSize, const CRect&) override
    {
        m_vSizes.push_back(newSize);
        return m_bAllowResize;
    }
    void dpiChanged() override { ++m_nDpiChanged; }
    void setFrame(CFrame* pFrame) { frame = pFrame; }

    std::vector<CRect> m_vSizes;
    bool m_bAllowResize = true;
    int m_nDpiChanged = 0;
};

// A view that fills itself with one colour and counts its draws.
class CColorView : public CView {
public:
    CColorView(const CRect& size, CColor color, bool bEndWithInvalid = false)
        : CView(size), m_Color(color), m_bEndWithInvalid(bEndWithInvalid)
    {}
    void draw(CDrawContext* pContext) override
    {
        ++m_nDraws;
        pContext->setFillColor(m_Color);
        pContext->drawRect(getViewSize(), kDrawFilled);
        if (m_bEndWithInvalid)
            invalid();
        else
            setDirty(false);
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        m_vMoves.push_back(where);
        m_vMoveButtons.push_back(buttons);
        return kMouseEventHandled;
    }
    CColor m_Color;
    bool m_bEndWithInvalid;
    int m_nDraws = 0;
    std::vector<CPoint> m_vMoves;
    std::vector<int32_t> m_vMoveButtons;
};

// Records the listener calls of controls as short texts, in order.
class CRecordingListener : public CControlListener {
public:
    void valueChanged(CControl* pControl) override
    {
        m_vEvents.push_back("value");
        m_vValues.push_back(pControl->getValue());
        m_vAltDuringValue.push_back(pControl->getAlt());
        if (m_OnValue)
            m_OnValue(pControl);
    }
    int32_t controlModifierClicked(CControl*, CButtonState buttons) override
    {
        m_vEvents.push_back("modifier");
        return (buttons.getButtonState() & m_nConsumeModifiers) ? 1 : 0;
    }
    void controlBeginEdit(CControl*) override { m_vEvents.push_back("begin"); }
    void controlEndEdit(CControl*) override { m_vEvents.push_back("end"); }
    void controlTagWillChange(CControl* p) override
    {
        m_vEvents.push_back("tagwill:" + std::to_string(p->getTag()));
    }
    void controlTagDidChange(CControl* p) override
    {
        m_vEvents.push_back("tagdid:" + std::to_string(p->getTag()));
    }
    void controlAltButChange(CControl* p) override
    {
        m_vEvents.push_back(p->getAlt() ? "alt:on" : "alt:off");
    }

    std::vector<std::string> m_vEvents;
    std::vector<float> m_vValues;
    std::vector<bool> m_vAltDuringValue;
    int32_t m_nConsumeModifiers = 0;
    std::function<void(CControl*)> m_OnValue;
};

// A shown host widget with an open frame of the given size.
class FrameFixture : public ::testing::Test {
protected:
    void openFrame(double dWidth = 300, double dHeight = 200)
    {
        m_pHost = std::make_unique<QWidget>();
        m_pHost->resize(static_cast<int>(dWidth), static_cast<int>(dHeight));
        m_pFrame = new CFrame(CRect(0, 0, dWidth, dHeight), &m_Editor);
        m_Editor.setFrame(m_pFrame);
        m_pFrame->setBackgroundColor(kBlackCColor);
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
    QRgb backingPixel(int x, int y) { return GetBackingImage(m_pFrame).pixel(x, y); }

    CTestEditor m_Editor;
    std::unique_ptr<QWidget> m_pHost;
    CFrame* m_pFrame = nullptr;
    QWidget* m_pWidget = nullptr;
};

inline QPoint At(double x, double y)
{
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace vktest
