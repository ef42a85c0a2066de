#pragma once
// Windows whose contents change while they are shown (lists of units or ports) grow to their
// new size hint rather than cutting texts off; they never shrink under the user's hands.
class QWidget;

void GrowToSizeHint(QWidget* pWindow);

// Shows a window in front and active; one the user minimised comes back as it was before
// (maximised or full screen stays so).
void ShowInFront(QWidget* pWindow);
