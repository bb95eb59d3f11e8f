#pragma once
// The screen half of the message boxes (fDialogsUI.cpp, in foundation_ui), kept apart so fDialogs.cpp needs no Qt
// Widgets: the screen installs itself through setBoxScreen when a server loads.

#include <QString>

namespace dialogs_detail {

struct TBoxScreen {
    // True when a QApplication exists, so a box can be shown at all.
    bool (*canShowBoxes)();
    // Builds and runs the Qt message box for Windows' style bits on the calling (main) thread.
    // pPreferMainWindow: without an active window the box is owned by the application's main window.
    int (*showMessageBox)(const QString& pText, const QString& pCaption, int pFlags, bool pPreferMainWindow);
};

// The module's screen; nullptr (the default) means there is nobody to ask.
void setBoxScreen(const TBoxScreen* pScreen);

// The answer a box gives when nobody can be asked (or it is closed without a button).
int cancelAnswer(int pFlags);

} // namespace dialogs_detail
