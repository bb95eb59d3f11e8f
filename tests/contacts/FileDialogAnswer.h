#pragma once
// Answers the file dialogs that code under test opens modally: while in scope, every modal QFileDialog is either
// cancelled or confirmed with a given file, and the dialogs are counted. Works for dialogs of any module in the
// process (the Qt libraries are shared).

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

class FileDialogAnswer {
public:
    // An empty file cancels.
    explicit FileDialogAnswer(QString file = {}) : m_file(std::move(file))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++m_count;
            m_title = dialog->windowTitle();
            if (m_file.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(m_file);
                static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept checks the file
            }
        });
        m_timer.start();
    }

    int count() const { return m_count; }
    const QString& title() const { return m_title; }

private:
    QString m_file;
    QTimer m_timer;
    QFileDialog* m_last = nullptr;
    int m_count = 0;
    QString m_title;
};
