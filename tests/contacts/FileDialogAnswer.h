#pragma once
// Answers the file dialogs that code under test opens modally: while in scope, every modal QFileDialog is either
// cancelled or confirmed with a given file, and the dialogs are counted. Works for dialogs of any module in the
// process (the Qt libraries are shared). Confirming runs the dialog's own accept, so its checks apply.
//
// With a list of answers, each answer is used once: a new dialog, or one still open after an answer (its checks
// refused the file), takes the next answer; an empty answer, or none left, cancels. The name each dialog proposed
// when it opened is recorded.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <optional>

class FileDialogAnswer {
public:
    // An empty file cancels.
    explicit FileDialogAnswer(QString file = {}) : m_file(std::move(file))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            const bool fresh = dialog != m_last;
            if (fresh) {
                m_last = dialog;
                ++m_count;
                m_title = dialog->windowTitle();
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    m_proposed << name->text();
            } else if (!m_answers) {
                return;
            }
            const QString file = m_answers ? (m_answers->isEmpty() ? QString() : m_answers->takeFirst()) : m_file;
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(file);
            // selectFile leaves a focused name field alone; the name is typed there, as a user would.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(file);
            static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept checks the file
        });
        m_timer.start();
    }
    explicit FileDialogAnswer(QStringList answers) : FileDialogAnswer(QString()) { m_answers = std::move(answers); }

    int count() const { return m_count; }
    const QString& title() const { return m_title; }
    // The name in each dialog's name field when it opened.
    const QStringList& proposed() const { return m_proposed; }

private:
    QString m_file;
    std::optional<QStringList> m_answers;
    QTimer m_timer;
    QPointer<QFileDialog> m_last;
    int m_count = 0;
    QString m_title;
    QStringList m_proposed;
};
