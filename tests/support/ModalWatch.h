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

// Runs pAction on the next modal widget with that object name once it is the active modal one: a dialog opened
// from inside another modal one (whose own widget is the active modal one until then).
inline void whenModalNamed(const QString& pName, std::function<void(QWidget*)> pAction)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, pName, pAction] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == pName) {
            timer->stop();
            timer->deleteLater();
            pAction(modal);
        }
    });
    timer->start();
}

} // namespace testenv
