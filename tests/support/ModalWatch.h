#pragma once
// Acts on a modal dialog from inside its own event loop: the test arms the watch, then starts what opens the dialog.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testenv {

// Runs pAction on the next modal widget that appears (the dialog under test).
inline void whenModalShown(std::function<void(QWidget*)> pAction)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, pAction] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            pAction(modal);
        }
    });
    timer->start();
}

} // namespace testenv
