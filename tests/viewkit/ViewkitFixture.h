/*
 * Shared helpers for the viewkit tests: Surface makes transparent offscreen contexts, ImageOf
 * reads one back as a QImage, and CColorView is a view that fills its rectangle with one colour
 * while counting its draws and recording pointer moves. The frame fixture, click positions,
 * listener and editor come from the frametest support code.
 */
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/FrameFixture.h"
#include "viewkit/controls/CControl.h"
#include "viewkit/draw/COffscreenContext.h"
#include "viewkit/frame/CFrame.h"
#include "viewkit/frame/VkFrameHost.h"

namespace vktest {

using namespace VSTGUI;

// An offscreen surface of w x h points at the given scale, transparent at start.
inline SharedPointer<COffscreenContext> Surface(double w, double h, double dScale = 1.0)
{
    // The default scale 1 makes points and pixels the same.
    return COffscreenContext::create(nullptr, w, h, dScale);
}

inline QImage ImageOf(COffscreenContext* pContext)
{
    return GetBitmapImage(pContext->getBitmap());
}

// A view that fills itself with one colour and counts its draws.
class CColorView : public CView {
public:
    // bEndWithInvalid chooses how draw() ends, which the frame tests compare.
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
    // Tests reset this to 0 after the first render so only later drawing counts.
    int m_nDraws = 0;
    // Positions and button states are recorded in parallel, one pair per move.
    std::vector<CPoint> m_vMoves;
    std::vector<int32_t> m_vMoveButtons;
};

using frametest::At;
using frametest::CRecordingListener;
using frametest::CTestEditor;
using frametest::FrameFixture;

}  // namespace vktest
