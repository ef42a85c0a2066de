#pragma once

#include <cstdint>

namespace VSTGUI {

// Mouse buttons and modifier keys of one event, as one bit set. Ctrl is kControl; Alt and
// Meta are both kAlt, the alternate-function modifier (window managers often take Alt+drag).
enum CButton : int32_t {
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kApple = 1 << 5,
    kAlt = 1 << 6,
    kControl = 1 << 7,
    kButton4 = 1 << 8,
    kButton5 = 1 << 9,
    kDoubleClick = 1 << 10,
    kMouseWheelInverted = 1 << 11,
};

inline constexpr int32_t kMouseButtonMask = kLButton | kMButton | kRButton | kButton4 | kButton5;
inline constexpr int32_t kModifierMask = kShift | kApple | kAlt | kControl;

class CButtonState {
public:
    constexpr CButtonState(int32_t nState = 0) : m_nState(nState) {}

    constexpr int32_t getButtonState() const { return m_nState; }
    constexpr int32_t getModifierState() const { return m_nState & kModifierMask; }
    constexpr bool isLeftButton() const { return (m_nState & kLButton) != 0; }
    constexpr bool isRightButton() const { return (m_nState & kRButton) != 0; }
    constexpr bool isDoubleClick() const { return (m_nState & kDoubleClick) != 0; }
    constexpr operator int32_t() const { return m_nState; }
    CButtonState& operator|=(int32_t n)
    {
        m_nState |= n;
        return *this;
    }

private:
    int32_t m_nState;
};

enum CMouseEventResult {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled,
    kMouseEventNotHandled,
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
    kMouseMoveEventHandledButDontNeedMoreEvents,
};

enum CMouseWheelAxis {
    kMouseWheelAxisX = 0,
    kMouseWheelAxisY,
};

// Keys the views react to; other keys carry their character.
enum VirtualKey : uint8_t {
    VKEY_NONE = 0,
    VKEY_BACK,
    VKEY_TAB,
    VKEY_RETURN,
    VKEY_ENTER,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_HOME,
    VKEY_END,
    VKEY_DELETE,
};

enum KeyModifier : uint8_t {
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3,
};

struct VstKeyCode {
    int32_t character = 0;
    uint8_t virt = VKEY_NONE;
    uint8_t modifier = 0;
};

}  // namespace VSTGUI
