#pragma once
// DialogAnswerer: in a batch run nobody sits at the screen, so every dialog that opens (a plug-in's message box or
// form) is answered by the host: with the next --answer text, by clicking the dialog's button of that caption
// (ignoring case and the "&" of mnemonics), or, when no answer is left or no button matches, by rejecting it (as
// its close box would; Escape may mean OK in a plug-in's dialog). A dialog still open after a clicked answer gets
// the next one, so "Search" then "OK" first searches and then confirms. A file dialog takes the next answer as the
// file's path and is accepted with it (an empty answer, or none left, cancels it); a question it asks then
// (replace the existing file?) takes the answer after that, and a dialog that stays open (a refused file) gets the
// next path. Each answer is recorded with the dialog's title, text and what it got, so the run's report
// shows them. With a screenshot folder, each
// dialog's picture is written there before it is answered ("01-<dialog name>.png", numbered in the order of the
// answers).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QDialog;
class QFileDialog;

namespace host::app {

struct DialogRecord {
    QString title;
    QString text;   // a message box's text; empty for other dialogs
    QString answer; // the button clicked (a file dialog: the path given), or empty when the dialog was rejected
    QString screenshot; // the picture written before the answer; empty without a screenshot folder
};

class DialogAnswerer : public QObject {
public:
    explicit DialogAnswerer(QStringList answers, QObject* parent = nullptr);
    ~DialogAnswerer() override;

    const std::vector<DialogRecord>& records() const noexcept { return m_records; }
    // Answers that no dialog used.
    const QStringList& unusedAnswers() const noexcept { return m_answers; }
    // An existing folder for the dialogs' pictures; empty: none are written.
    void setScreenshotFolder(const QString& folder) { m_screenshotFolder = folder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(QPointer<QDialog> dialog);
    void answerFileDialog(QPointer<QFileDialog> dialog, DialogRecord record);
    // The dialog's picture in the screenshot folder; its path, or empty when none was written.
    QString takeScreenshot(QDialog* dialog);

    QStringList m_answers;
    QString m_screenshotFolder;
    int m_screenshots = 0;
    std::vector<DialogRecord> m_records;
};

} // namespace host::app
