#pragma once
// frmStandBy: the wait dialog TDlgStandby and the two module routines that show it with a message and an optional
// progress bar (showStandby) and take it away (hideStandby). One wait dialog per module at most; it is modeless
// and sized in fixed pixels (never scaled): client area 268 x 44, of which the bar takes the bottom 16; opened
// without progress it is 28 high. A message wider than the dialog widens it, and it never narrows again.
// Used by the plug-in's data module for the bus's progress reports. UI unit: Qt Widgets; the caption comes from
// the module's application title (ModuleProfile).

#include <QDialog>

class QLabel;
class QProgressBar;

class TDlgStandby : public QDialog {
public:
    static constexpr int ClientWidth = 268;
    static constexpr int ClientHeight = 44;
    static constexpr int BarHeight = 16;
    static constexpr int MaxMessageHeight = 30;

    explicit TDlgStandby(QWidget* pOwner = nullptr);

    // Progress above 100 is taken as 100.
    void setMessage(const QString& pMsg, int pProgress);

    // 1 when the dialog was opened without progress.
    int Tag = 0;

    QLabel* lblMessage;
    QProgressBar* ProgressBar;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void FormShow();
    void layoutControls();

    bool FShown = false;
};

// Creates the wait dialog when there is none (pProgress < 0: without the bar) and shows pMsg with pProgress.
void showStandby(const QString& pMsg, int pProgress);
// Releases the wait dialog (freed once pending events are processed); nothing when there is none.
void hideStandby();
