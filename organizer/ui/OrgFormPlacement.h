#pragma once
// OrgFormPlacement: how the Organizer's dialogs take their stored window placement when they are shown, and the
// Enter key of their single-line controls. Shared by the Organizer dialog and the text composer. UI unit.

class QKeyEvent;
class QWidget;
class TAppRegistry;

// The placement stored for pForm (the registry store's form key of its class): a stored maximized state gives
// position (0, 0) and the screen's size without changing the window state; any other state is taken with the
// stored bounds. False, nothing changed, when none is stored (the caller keeps or centres the design).
bool applyStoredPlacement(TAppRegistry& pReg, QWidget* pForm);

// Enter (Shift+Enter) in a single-line control of pForm moves the focus to the next (previous) control and never
// presses a default button; true when the key was taken. For the form's keyPressEvent, before the base class.
bool moveFocusOnEnter(QWidget* pForm, QKeyEvent* pEvent);
