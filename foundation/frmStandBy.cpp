/*
 * Shows one shared wait window with a message and an optional progress bar. showStandby creates it
 * on the first call and only updates it on later ones, until hideStandby lets it go. Tag, set
 * before the window is shown, decides whether there is a bar; FormShow and layoutControls follow
 * it.
 */
#include "foundation/frmStandBy.h"

#include "foundation/ExceptGuard.h"
#include "foundation/ModuleProfile.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

namespace {

// A QPointer turns null by itself when the dialog is destroyed, so the next showStandby creates a
// new one.
QPointer<TDlgStandby> gStandby;

// The bar's gradient begins in red 24, green 156, blue 82 and fades to white.
constexpr const char* kBarStyle =
    "QProgressBar { border: none; background: palette(window); }"
    "QProgressBar::chunk { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0,"
    " stop: 0 rgb(24, 156, 82), stop: 1 white); }";

} // namespace

TDlgStandby::TDlgStandby(QWidget* pOwner)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      lblMessage(new QLabel(this)),
      ProgressBar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("DlgStandby"));
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setAlignment(Qt::AlignCenter);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setStyleSheet(QString::fromLatin1(kBarStyle));
    ProgressBar->setVisible(false);
    setFixedSize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TDlgStandby::setMessage(const QString& pMsg, int pProgress)
{
    ProgressBar->setValue(std::clamp(pProgress, 0, 100));
    const QString text = u' ' + pMsg + u' ';
    lblMessage->setText(text);
    const int textWidth = QFontMetrics(lblMessage->font()).horizontalAdvance(text);
    // The window only grows, so it does not jump between long and short messages.
    if (textWidth + 5 > width())
        setFixedSize(textWidth + 10, height());
    lblMessage->setVisible(true);
    // Paints at once, so the message appears even while the caller is busy and no events are
    // processed.
    repaint();
}

void TDlgStandby::showEvent(QShowEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        QDialog::showEvent(pEvent);
        // FormShow takes the bar's height off the window when Tag is 1; running it on a second
        // show would shrink the window again.
        if (!FShown) {
            FShown = true;
            FormShow();
        }
    });
}

void TDlgStandby::FormShow()
{
    if (Tag == 1)
        setFixedSize(width(), height() - BarHeight);
    else
        ProgressBar->setVisible(true);
    layoutControls();
}

void TDlgStandby::resizeEvent(QResizeEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        QDialog::resizeEvent(pEvent);
        layoutControls();
    });
}

void TDlgStandby::layoutControls()
{
    // The bar's place stays reserved while it is hidden before the first show.
    const int barHeight = Tag == 1 ? 0 : BarHeight;
    ProgressBar->setGeometry(0, height() - BarHeight, width(), BarHeight);
    lblMessage->setGeometry(0, 0, width(), std::min(MaxMessageHeight, height() - barHeight));
}

void showStandby(const QString& pMsg, int pProgress)
{
    if (!gStandby) {
        gStandby = new TDlgStandby;
        gStandby->setWindowTitle(moduleAppTitle());
        // Must precede show(), whose show event runs FormShow. The first call thus fixes the
        // layout: a later negative progress just sets the bar to 0.
        if (pProgress < 0)
            gStandby->Tag = 1;
        gStandby->show();
        if (QGuiApplication::applicationState() == Qt::ApplicationActive)
            gStandby->raise();
    }
    gStandby->setMessage(pMsg, pProgress);
}

void hideStandby()
{
    if (!gStandby)
        return;
    TDlgStandby* dialog = gStandby;
    // Cleared before hiding, so a showStandby that comes before the deferred deletion creates a
    // new dialog and does not reuse the dying one.
    gStandby = nullptr;
    dialog->hide();
    dialog->deleteLater();
}
