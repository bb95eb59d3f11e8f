#pragma once
// rvlnControls: keyboard and focus helpers of the contact manager's windows: the shift state of keys and mouse
// buttons as the key handlers test it, and focusing a control only when it can take the focus (a hidden or
// disabled window must not raise an error). User-interface unit: Qt Widgets in the source only; the header
// declares QWidget without including it.

class QWidget;

namespace rvln {

// Bits of the shift state (values fixed: the key handlers compare them).
enum TShiftFlag : unsigned {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
};
using TShiftState = unsigned;

// The keys and mouse buttons held as of the event being handled.
TShiftState getShiftState();

// False for no control; otherwise whether the control and its window are visible and enabled.
bool canFocusSafe(QWidget* pControl);
// True at once when the control has the focus; otherwise focuses it when canFocusSafe and answers whether it did.
bool setFocusSafe(QWidget* pControl);

} // namespace rvln
