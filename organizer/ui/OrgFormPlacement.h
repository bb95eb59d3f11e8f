#pragma once
// OrgFormPlacement: how the Organizer's dialogs take their stored window placement, and the Enter key of their
// single-line controls. Shared by the Organizer dialog, the text composer, the settings and the project-number
// dialogs. UI unit.

class QDialog;
class QKeyEvent;
class QWidget;
class TAppRegistry;

// The placement stored for pForm (the registry store's form key of its class): a stored maximized state gives
// position (0, 0) and the screen's size without changing the window state; any other state is taken with the
// stored bounds. False, nothing changed, when none is stored (the caller keeps or centres the design).
bool applyStoredPlacement(TAppRegistry& pReg, QWidget* pForm);

// The settings dialogs' form: a stored placement gives its width, height (for a sizeable form) and window state,
// the position staying the design's; either way the form is centred on its screen. False when none is stored.
bool applyStoredSize(TAppRegistry& pReg, QWidget* pForm);

// Enter (Shift+Enter) in a single-line control of pForm moves the focus to the next (previous) control and never
// presses a default button; true when the key was taken. For the form's keyPressEvent, before the base class.
bool moveFocusOnEnter(QWidget* pForm, QKeyEvent* pEvent);

// What the Organizer's dialogs do with a key (their key preview): Esc closes pForm, as Cancel or, with
// pEscapeAccepts, as OK; Enter moves the focus (moveFocusOnEnter). True when the key was taken.
bool handleDialogKey(QDialog* pForm, QKeyEvent* pEvent, bool pEscapeAccepts);
