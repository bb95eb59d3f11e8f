#pragma once
// fDialogs: the one place through which the module shows modal message boxes (information, OK/Cancel and Yes/No
// questions, error and warning). Every request is first offered as a TMsgDlgRec to the listeners of the module's
// dispatcher; a listener may answer in place of the user (that is how tests answer boxes). Only an unanswered
// request becomes a Qt message box, always run on the main (GUI) thread; a caller on another thread waits for it.
// Flags are Windows' MB_* style bits and results Windows' button identifiers, because callers and stored
// answers use those values.
// This header and fDialogs.cpp include no Qt Widgets; the box itself lives in fDialogsUI.cpp.

#include "foundation/OutputMsgType.h"
#include "foundation/cDispatch.h"

#include <QString>


// Windows' message-box style bits (values fixed: they are the callers' and the listeners' vocabulary).
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
constexpr int MB_TYPEMASK = 0xF;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONERROR = 0x10;
constexpr int MB_ICONSTOP = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = 0x30;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_ICONINFORMATION = 0x40;
constexpr int MB_ICONMASK = 0xF0;
constexpr int MB_DEFBUTTON1 = 0x0;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_DEFMASK = 0xF00;
constexpr int MB_APPLMODAL = 0x0;
constexpr int MB_SYSTEMMODAL = 0x1000;
constexpr int MB_TASKMODAL = 0x2000;
constexpr int MB_SETFOREGROUND = 0x10000;
constexpr int MB_TOPMOST = 0x40000;
constexpr int MB_RIGHT = 0x80000;
constexpr int MB_RTLREADING = 0x100000;

// Windows' button identifiers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A flag of this layer, never part of the box's style: keep the owner the toolkit chooses instead of preferring
// the main window.
constexpr int MSGBOX_KEEP_OWNER = 0x08000000;

// One message-box request as the listeners see it. Result is 0 before the dispatch; a listener that answers sets
// it to the button the user would have chosen and sets its handled flag.
struct TMsgDlgRec {
    QString Caption;
    QString Text;
    int Flags = 0;
    int Result = 0;
};
using PMsgDlgRec = TMsgDlgRec*;
using TMsgDlgDispatcher = TDispatcher<PMsgDlgRec>;

// An empty caption selects the default: the application title (+ " - " + the translated "Information", "Error"
// or "Warning" for those boxes).
void showInfo(const QString& pText, int pFlags = 0, const QString& pCaption = QString());
bool askOkCancel(const QString& pText, int pFlags = 0, const QString& pCaption = QString());
bool askYesNo(const QString& pText, int pFlags = 0, const QString& pCaption = QString());
int showError(const QString& pText, int pFlags = 0, const QString& pCaption = QString());
int showWarning(const QString& pText, int pFlags = 0, const QString& pCaption = QString());

// The module's dispatcher of message-box requests, created (without owner) on the first call. Register with
// addListener, remove with delListener. In a module that never calls this (the contact manager), every box goes
// straight to the screen.
TMsgDlgDispatcher* getMsgDlgDispatcher();

// Shows one box without offering it to the listeners and returns the button; runs on the main thread, the caller
// waits when it is another thread. Without a QApplication there is nobody to ask: the box's cancelling answer is
// returned (IDOK for OK only, IDNO for Yes/No, IDABORT for Abort/Retry/Ignore, else IDCANCEL). A box that no
// display shows (no QApplication, no screen installed, or the offscreen or minimal platform) is also written to
// stderr as "caption: text".
int syncMessageBox(const QString& pText, const QString& pCaption, int pFlags);

// The lookup of the words "Information", "Error" and "Warning" through the translation layer; identity until the
// translation layer installs its own. Called at the time of each box.
using TMsgDlgTranslator = QString (*)(const QString& pText);
void setMsgDlgTranslator(TMsgDlgTranslator pTranslator);
// pText through that lookup: how units below the translation layer (the INI reader) translate their messages.
QString msgDlgTranslate(const QString& pText);
