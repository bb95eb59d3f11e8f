#pragma once
// The Qt side of the window emulation: every top-level QWidget of the process has a window handle (class name
// "QWidget", text = the widget's window title without Qt's "[*]" modified placeholder, owned by the GUI thread), so that the servers find the host's main
// window by class and title and own their dialogs by it. Used by the host (its main window) and by the servers'
// parented dialogs. Needs QtWidgets; call only on the GUI thread, where the widgets live.
//
// Handles are made on first request and by the window enumeration (which looks at the application's top-level
// widgets when it runs on the GUI thread); a handle goes away when its widget is destroyed.

#include "platform/win/winuser.h"

class QWidget;

namespace win {

// The window handle of a top-level widget; 0 for null, for a widget that is not a window, and off the GUI thread
// for a widget that has no handle yet.
HWND handleOf(QWidget* widget);

// The widget behind a widget window, the parent to give a dialog owned by that window; nullptr for message
// windows, unknown or stale handles, and off the GUI thread.
QWidget* widgetOf(HWND hWnd);

} // namespace win
