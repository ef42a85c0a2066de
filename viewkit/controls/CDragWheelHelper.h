#pragma once

#include "viewkit/draw/CRect.h"
#include "viewkit/frame/CButtonState.h"

namespace VSTGUI {

class CControl;

// Turns drags, wheel steps and arrow keys into control values. Knobs and sliders share it;
// values are handled normalised (0..1 over the control's range).
class CDragWheelHelper {
public:
    enum Axis {
        kVerticalAxis,    // dragging up raises the value
        kHorizontalAxis,  // dragging right raises the value
    };

    // How many points of drag cover the whole range; Shift divides the speed by kFineFactor.
    static constexpr double kFineFactor = 10.0;

    void beginDrag(const CPoint& where, float fNormValue, double dPixelsForRange, Axis eAxis);
    // The normalised value the drag has reached; fine movement while Shift is held. Switching
    // fine mode on or off restarts from the current point, so the value does not jump.
    float dragTo(const CPoint& where, const CButtonState& buttons);
    bool isDragging() const { return m_bDragging; }
    void endDrag() { m_bDragging = false; }

    // Normalised value after a wheel step of fDistance notches (Shift: a tenth).
    static float wheelStep(float fNormValue, float fDistance, float fWheelInc, const CButtonState& buttons);
    // Normalised value after an arrow key (up/right raise); false for other keys.
    static bool keyStep(float fNormValue, int32_t nVirtKey, int32_t nModifiers, float fWheelInc,
                        float& fResult);

    // Applies a normalised value the user produced: sets it, records the alternate modifier
    // and reports it between beginEdit and endEdit unless an edit is already running.
    // Answers whether the value changed.
    static bool applyUserValue(CControl* pControl, float fNormValue, const CButtonState& buttons);

private:
    CPoint m_Start;
    float m_fStartValue = 0.f;
    CPoint m_Last;
    float m_fLastValue = 0.f;
    double m_dPixelsForRange = 200.0;
    Axis m_eAxis = kVerticalAxis;
    bool m_bFine = false;
    bool m_bDragging = false;
};

}  // namespace VSTGUI
