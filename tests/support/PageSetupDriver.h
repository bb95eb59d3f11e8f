#pragma once
// Drives the spooler's page-setup dialog the way a user would: waits for it to show as the modal window, picks a
// paper and landscape, presses OK or Cancel. Used by the tests of the spooler's dialog and of the printer
// capabilities. Needs Qt Widgets, Qt Print Support and GoogleTest.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace testenv {

// Waits for the modal page-setup dialog on the event loop (at most five seconds), then lets pDrive act on it.
inline void whenPageSetupShows(std::function<void(QDialog*)> pDrive)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, pDrive] {
        auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 250)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            pDrive(dialog);
        else
            ADD_FAILURE() << "the page-setup dialog did not show";
    });
    timer->start();
}

inline void choosePaperAndLandscape(QDialog* pDialog, const QString& pPaper)
{
    for (QComboBox* combo : pDialog->findChildren<QComboBox*>()) {
        const int index = combo->findText(pPaper, Qt::MatchStartsWith);
        if (index >= 0) {
            combo->setCurrentIndex(index);
            break;
        }
    }
    for (QRadioButton* radio : pDialog->findChildren<QRadioButton*>())
        if (radio->text().remove(u'&').contains(QStringLiteral("Landscape"), Qt::CaseInsensitive))
            radio->click();
}

inline void pressButton(QDialog* pDialog, QDialogButtonBox::StandardButton pButton)
{
    for (QDialogButtonBox* box : pDialog->findChildren<QDialogButtonBox*>())
        if (QAbstractButton* button = box->button(pButton)) {
            button->click();
            return;
        }
    ADD_FAILURE() << "the dialog has no such button";
    pDialog->reject();
}

} // namespace testenv
