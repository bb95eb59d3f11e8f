#include "host/app/DialogAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

namespace host::app {

namespace {

QString plainCaption(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

// A file-name part for a dialog: its object name, else its class name; anything but letters, digits, "-" and "_"
// becomes "_".
QString pictureName(const QDialog* dialog)
{
    QString name = dialog->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(dialog->metaObject()->className());
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            c = u'_';
    return name;
}

} // namespace

DialogAnswerer::DialogAnswerer(QStringList answers, QObject* parent) : QObject(parent), m_answers(std::move(answers))
{
    qApp->installEventFilter(this);
}

DialogAnswerer::~DialogAnswerer()
{
    qApp->removeEventFilter(this);
}

bool DialogAnswerer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow()) {
            // Answered from the dialog's own event loop, once it runs.
            QPointer<QDialog> guard(dialog);
            QTimer::singleShot(0, this, [this, guard] { answer(guard); });
        }
    }
    return false;
}

void DialogAnswerer::answer(QPointer<QDialog> dialog)
{
    if (!dialog || !dialog->isVisible())
        return;
    DialogRecord record;
    record.title = dialog->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(dialog.data()))
        record.text = box->text();
    record.screenshot = takeScreenshot(dialog.data());
    if (auto* files = qobject_cast<QFileDialog*>(dialog.data())) {
        answerFileDialog(files, std::move(record));
        return;
    }
    QAbstractButton* chosen = nullptr;
    if (!m_answers.isEmpty()) {
        const QString wanted = plainCaption(m_answers.front());
        for (auto* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() &&
                plainCaption(button->text()).compare(wanted, Qt::CaseInsensitive) == 0) {
                chosen = button;
                break;
            }
        }
    }
    if (chosen) {
        record.answer = plainCaption(chosen->text());
        m_answers.removeFirst();
        m_records.push_back(record);
        chosen->click();
        // A button that leaves its dialog open (a search button, say) hands the dialog on to the next answer.
        if (dialog && dialog->isVisible())
            QTimer::singleShot(0, this, [this, dialog] { answer(dialog); });
    } else {
        m_records.push_back(record);
        dialog->reject();
    }
}

QString DialogAnswerer::takeScreenshot(QDialog* dialog)
{
    if (m_screenshotFolder.isEmpty())
        return QString();
    const QString path = QStringLiteral("%1/%2-%3.png")
                             .arg(m_screenshotFolder)
                             .arg(++m_screenshots, 2, 10, QLatin1Char('0'))
                             .arg(pictureName(dialog));
    return dialog->grab().save(path) ? path : QString();
}

void DialogAnswerer::answerFileDialog(QPointer<QFileDialog> dialog, DialogRecord record)
{
    const QString path = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
    record.answer = path;
    m_records.push_back(record);
    if (path.isEmpty()) {
        dialog->reject();
        return;
    }
    dialog->selectFile(path);
    // selectFile leaves the name field alone while it has the focus; the name is typed there, as a user would.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    // The dialog's own accept (protected in the file dialog, public in QDialog): its checks run, and a question it
    // asks (replace the file?) takes the next answer.
    static_cast<QDialog*>(dialog.data())->accept();
    if (dialog && dialog->isVisible())
        QTimer::singleShot(0, this, [this, dialog] { answer(dialog.data()); });
}

} // namespace host::app
