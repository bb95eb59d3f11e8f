/*
 * Catches errors that nothing else handled and turns them into a report the user can read, copy,
 * save or mail. installExceptionHook routes them to the static handlers, which let one dialog run
 * at a time. The constructor fills in a short description; the first paint posts an event, and
 * that event adds the slow sections and writes the log. Sending and saving both go through
 * prepareReport, which writes the report to a temporary file and archives it. Closing the dialog
 * normally ends the process. The static handlers and the dialog share the state in unit().
 */
#include "foundation/ExceptDlg.h"

#include "foundation/ExceptGuard.h"
#include "foundation/FileDialogFilter.h"
#include "foundation/ModuleProfile.h"
#include "foundation/cLog.h"
#include "foundation/cPrinters.h"
#include "foundation/cSysInfoIni.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fCursors.h"
#include "foundation/fDialogs.h"
#include "foundation/fFileTypes.h"
#include "foundation/fFileUtils.h"
#include "foundation/fSystem.h"
#include "foundation/fVCLUtil.h"
#include "foundation/qzv7Zip.h"
#include "foundation/qzvGetText.h"
#include "foundation/sendmail.h"
#include "platform/shell/mapi.h"
#include "platform/sys/process.h"
#include "ui_ExceptDlg.h"
#include "platform/sys/filesave.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <unistd.h>

namespace {

// Posted once by paintEvent and handled in event(), where it starts CreateDetails.
constexpr QEvent::Type kBuildDetails = static_cast<QEvent::Type>(QEvent::User + 256);

// The unit's state (main thread only). A function's static: it is made by the first installExceptionHook, inside
// the module's first static, and so outlives the removeExceptionHook of that static's destruction.
struct TUnitState {
    // An empty address hides the Send button of dialogs created afterwards.
    QString SupportAddress = QStringLiteral("support@corvath.example");
    // While this is empty the application title is used as the subject.
    QString ReportSubject;
    bool Installed = false;
    // Set for the lifetime of a HandlingScope; an error arriving meanwhile gets a plain message
    // instead of a second report.
    bool HandlingException = false;
    // Does not own the dialog: ShowException holds it and resets this pointer before the dialog is
    // destroyed.
    TExceptionDialog* ActiveReportDialog = nullptr;
    // Supplies the times for the log entries and report file names; setClock can replace it.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    bool EndProcessOnClose = true;
    // Nothing in the system sets it: reports carry no printer section.
    bool IncludePrinterInfo = false;
};

TUnitState& unit()
{
    static TUnitState state;
    return state;
}

QString translated(const char* pText)
{
    return translateText(QString::fromUtf8(pText));
}

QString crlf(QString pText)
{
    // Existing CRLF pairs are reduced to LF first; otherwise their LF would be expanded again into
    // CR CR LF.
    return pText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
}

// An exception_ptr can be examined only by rethrowing it. It must not be null, which
// ExceptionThreadHandler checks before anything gets here.
QString messageOf(std::exception_ptr pException)
{
    try {
        std::rethrow_exception(pException);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // An exception outside std::exception carries no known text, so its class name stands in
        // for the message.
        return bugreport::describeException(std::current_exception(), 0).ClassName;
    }
}

// The class library's standard exception message.
void showPlainException(std::exception_ptr pException)
{
    showError(messageOf(pException));
}

// Resets the flag on every way out of the handler, exceptions included. The destructor sets false
// rather than an earlier value, so scopes must not be nested; the test in ExceptionThreadHandler
// sees to that.
class HandlingScope {
public:
    HandlingScope() { unit().HandlingException = true; }
    ~HandlingScope() { unit().HandlingException = false; }
    HandlingScope(const HandlingScope&) = delete;
    HandlingScope& operator=(const HandlingScope&) = delete;
};

// Thread 0 stands for the main thread, whose errors arrive without an id.
void onUnhandled(std::exception_ptr pException, DWORD pThreadId)
{
    if (pThreadId == 0)
        TExceptionDialog::ExceptionHandler(pException);
    else
        TExceptionDialog::ExceptionThreadHandler(pException, pThreadId);
}

void onSwallowed(std::exception_ptr pException, DWORD)
{
    TExceptionDialog::swallowException(pException);
}

// Copies pSource over pTarget through a temporary file, so a failed copy leaves the target as it was.
void copyFile(const QString& pSource, const QString& pTarget)
{
    QFile source(pSource);
    if (!source.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(pSource, source.errorString()));
    const QByteArray bytes = source.readAll();
    QString why;
    if (!platform::sys::saveFileContents(pTarget, bytes, why))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(pTarget, why));
}

} // namespace

// The dialog copies the address when it is constructed, so a change does not reach one that is
// already open.
void setSupportAddress(const QString& pAddress)
{
    unit().SupportAddress = pAddress;
}

QString supportAddress()
{
    return unit().SupportAddress;
}

void setReportSubject(const QString& pSubject)
{
    unit().ReportSubject = pSubject;
}

QString reportSubject()
{
    return unit().ReportSubject;
}

void setIncludePrinterInfo(bool pInclude)
{
    unit().IncludePrinterInfo = pInclude;
}

void installExceptionHook()
{
    // A repeated call changes nothing, so the handler chosen first, with or without the switch,
    // stays in place.
    if (unit().Installed)
        return;
    unit().Installed = true;
    // With the switch, unhandled errors are neither shown nor reported and the application goes on.
    setUnhandledExceptionEvent(hasDebugSwitch(QStringLiteral("-disableExceptionHooking")) ? &onSwallowed
                                                                                          : &onUnhandled);
}

void removeExceptionHook()
{
    // The event is cleared only if this module had set it. Address and subject are cleared either
    // way and must be set again after a new installation; the clock and the other switches keep
    // their values.
    if (unit().Installed)
        setUnhandledExceptionEvent(nullptr);
    unit().Installed = false;
    unit().SupportAddress.clear();
    unit().ReportSubject.clear();
}

// ---- class-level operations

void TExceptionDialog::ExceptionHandler(std::exception_ptr pException)
{
    ExceptionThreadHandler(pException, 0);
}

void TExceptionDialog::ExceptionThreadHandler(std::exception_ptr pException, DWORD pThreadId)
{
    if (!pException)
        return;
    // Reached when the handling of one error raises another. A plain message avoids building a
    // report with the very code that has just failed.
    if (unit().HandlingException) {
        showPlainException(pException);
        return;
    }
    // Stays alive until ShowException returns, that is, for as long as the report is open.
    HandlingScope handling;
    ShowException(pException, pThreadId);
}

// Where unhandled errors end under -disableExceptionHooking: they are neither shown nor logged.
void TExceptionDialog::swallowException(std::exception_ptr)
{
}

TExceptionDialog* TExceptionDialog::ActiveReportDialog()
{
    return unit().ActiveReportDialog;
}

void TExceptionDialog::setClock(std::function<QDateTime()> pClock)
{
    // An empty function restores the system clock, so Clock can be called without a test.
    unit().Clock = pClock ? std::move(pClock) : [] { return QDateTime::currentDateTime(); };
}

void TExceptionDialog::setEndProcessOnClose(bool pEnd)
{
    unit().EndProcessOnClose = pEnd;
}

bool TExceptionDialog::debuggerAttached()
{
    // The kernel lists the process id of a tracer after "TracerPid:", and 0 when there is none.
    // The label is ten characters long, hence the mid(10) below. If the file cannot be read, no
    // debugger is assumed.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toInt() != 0;
    return false;
}

void TExceptionDialog::ShowException(std::exception_ptr pException, DWORD pThreadId)
{
    // Covers a caller that arrives here without the HandlingException test: the second error goes
    // to the log with its stack, and the open dialog stays as it is.
    if (unit().ActiveReportDialog) {
        appLog(QStringLiteral("Re-entrant Exception: ") + messageOf(pException), omtError);
        appLogStack();
        return;
    }
    std::unique_ptr<TExceptionDialog> dialog(new TExceptionDialog(pException, pThreadId));
    unit().ActiveReportDialog = dialog.get();
    // Declared after the dialog and so destroyed before it: the shared pointer is null by the time
    // the dialog goes away, even if exec() throws.
    struct Clear {
        ~Clear() { unit().ActiveReportDialog = nullptr; }
    } clear;
    // While the application object is being destroyed the dialog is driven by this loop instead of
    // exec(). WaitForMoreEvents blocks between events, so waiting for the user costs no processor
    // time.
    if (QCoreApplication::closingDown()) {
        dialog->show();
        while (dialog->isVisible() && dialog->result() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        dialog->exec();
    }
}

// ---- the dialog

TExceptionDialog::TExceptionDialog(std::exception_ptr pException, DWORD pThreadId)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TExceptionDialog>())
{
    ui->setupUi(this);
    // ShowException's unique_ptr deletes the dialog; deletion on close would free it a second
    // time.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const bool contactManager = isContactManagerModule();
    // Must come before the distances are measured, because it moves the buttons and the memo that
    // resizeEvent later anchors by them.
    layoutForProfile();
    FSaveRight = width() - ui->SaveBtn->geometry().right();
    FSendRight = width() - ui->SendBtn->geometry().right();
    FOkRight = width() - ui->OkBtn->geometry().right();
    FMemoRight = width() - ui->DetailsMemo->geometry().right();
    FMemoBottom = height() - ui->DetailsMemo->geometry().bottom();

    ui->lbDescription->setText(translated("An application error occured. We apologize for the inconvenience. ") +
                               u'\n' +
                               translated("An error report has been created. You can read this report by using the ") +
                               u'"' + translated("Details") + u'"' +
                               translated(" button. By sending this report to our support department you can help us to "
                                  "improve the quality of our software. ") +
                               u'\n' + translated("Thank you for your cooperation."));

    // The caller's 0 is replaced by the main thread's real id, which the stack section needs.
    FThreadID = pThreadId ? pThreadId : platform::sys::mainThreadId();
    // Taken before this dialog can receive the focus, so it is the control the user was working
    // in.
    FLastActiveControl = QApplication::focusWidget();
    FInfo = bugreport::describeException(pException, FThreadID);
    FExceptionText = bugreport::exceptionText(FInfo);
    if (FInfo.Address)
        FModuleName = QFileInfo(FInfo.ModulePath).fileName();

    // FormCreate
    const QString prefix = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    FLogFileName = TLogger::getRollingLogFileName(prefix + QStringLiteral("_Error"), contactManager ? 9 : 10);
    // The expanded height has to be noted before the next call collapses the dialog.
    FFullHeight = height();
    setDetailsVisible(false);
    setWindowTitle(translated("%s - Application error").replace(QStringLiteral("%s"), moduleAppTitle()));
    FSupportAddress = unit().SupportAddress;
    FSubject = unit().ReportSubject.isEmpty() ? moduleAppTitle() : unit().ReportSubject;
    ui->SendBtn->setVisible(!FSupportAddress.isEmpty());
    ui->SaveBtn->setToolTip(translated("Save report and send it to %s").replace(QStringLiteral("%s"), FSupportAddress));

    // Empty for the main thread, so the report names a thread only when the error came from
    // another one.
    const QString threadText =
        pThreadId && pThreadId != platform::sys::mainThreadId() ? QStringLiteral("ID %1").arg(pThreadId) : QString();
    // Just the quick part of the report; CreateDetails appends the slow sections beneath it.
    ui->DetailsMemo->setPlainText(bugreport::exceptionLines(FInfo, threadText).join(u'\n'));

    connectGuarded(ui->DetailsBtn, &QPushButton::clicked, this, [this] { setDetailsVisible(!FDetailsVisible); });
    connectGuarded(ui->SendBtn, &QPushButton::clicked, this, &TExceptionDialog::sendReport);
    connectGuarded(ui->SaveBtn, &QPushButton::clicked, this, &TExceptionDialog::saveReport);
    connectGuarded(ui->OkBtn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    ui->SendBtn->setFocus();
    if (contactManager)
        ui->OkBtn->setFocus();
}

TExceptionDialog::~TExceptionDialog() = default;

void TExceptionDialog::layoutForProfile()
{
    if (!isContactManagerModule())
        return;
    // The contact manager's form: no Save button, its own button row and heights, unscaled.
    ui->SaveBtn->hide();
    // Plain pixels: setDetailsVisible leaves its own distances unscaled for this profile too, so
    // both must stay in step.
    ui->OkBtn->setGeometry(279, 91, 75, 25);
    ui->SendBtn->setGeometry(360, 91, 75, 25);
    ui->SendBtn->setToolTip(translated("Send a report to the technical support"));
    ui->DetailsBtn->setGeometry(441, 91, 75, 25);
    ui->lbDescription->resize(ui->lbDescription->width(), 77);
    ui->BevelDetails->move(ui->BevelDetails->x(), 121);
    ui->DetailsMemo->setGeometry(ui->DetailsMemo->x(), 127, ui->DetailsMemo->width(), 178);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumHeight(120);
}

// Switches between the full dialog and one cut off above the details. The constructor has to call
// it with false first, because that call measures FNonDetailsHeight, which the expanding branch
// uses.
void TExceptionDialog::setDetailsVisible(bool pVisible)
{
    const bool contactManager = isContactManagerModule();
    const auto scaled = [contactManager](int pValue) {
        return contactManager ? pValue : scaleToScreenDpi(pValue, 96);
    };
    // The plain caption is recovered from the current one by removing the arrows: "Details >>"
    // becomes "Details" and then "<< Details". Without this the arrows would pile up with each
    // click.
    QString base = ui->DetailsBtn->text();
    base.remove(u'<').remove(u'>');
    base = base.trimmed();
    if (pVisible) {
        setMinimumHeight(FNonDetailsHeight + scaled(100));
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        // The collapsed dialog has equal minimum and maximum heights, so the maximum must be
        // raised before the resize below can take effect.
        setMaximumHeight(screen ? screen->geometry().height() : QWIDGETSIZE_MAX);
        ui->DetailsBtn->setText(QStringLiteral("<< ") + base);
        resize(width(), FFullHeight);
        ui->DetailsMemo->resize(ui->DetailsMemo->width(), FFullHeight - ui->DetailsMemo->y() - scaled(3));
    } else {
        // Remembers a height the user has dragged, so expanding again restores it. In the
        // constructor the dialog is not yet visible and the height noted there stays.
        if (isVisible())
            FFullHeight = height();
        ui->DetailsBtn->setText(base + QStringLiteral(" >>"));
        if (FNonDetailsHeight > 0) {
            // The minimum of the expanded state would stop the dialog from shrinking, so it is
            // lifted first.
            setMinimumHeight(0);
            resize(width(), FNonDetailsHeight);
        } else {
            setMinimumHeight(0);
            // The first collapse cuts the dialog at the dividing line above the memo and keeps the
            // height reached; later ones reuse it.
            resize(width(), ui->BevelDetails->y());
            FNonDetailsHeight = height();
        }
        // Equal limits fix the collapsed height, while the width can still be changed.
        setMinimumHeight(FNonDetailsHeight);
        setMaximumHeight(FNonDetailsHeight);
    }
    FDetailsVisible = pVisible;
    // Disabled while out of sight, so the Tab key does not lead into it.
    ui->DetailsMemo->setEnabled(pVisible);
}

QString TExceptionDialog::ReportAsText() const
{
    // The memo separates its lines with LF; crlf converts them for the file, the log and the
    // clipboard.
    return bugreport::withLineEnd(FExceptionText) + crlf(ui->DetailsMemo->toPlainText());
}

void TExceptionDialog::CopyReportToClipboard()
{
    QApplication::clipboard()->setText(ReportAsText());
}

void TExceptionDialog::beforeDetails()
{
    // A report sent now would lack the sections that CreateDetails has yet to add; that method
    // enables the button again.
    ui->SendBtn->setEnabled(false);
}

void TExceptionDialog::afterDetails(QStringList& pLines)
{
    if (unit().IncludePrinterInfo) {
        pLines << QStringLiteral("Printer info:");
        try {
            const int printer = getPrinterIndex();
            if (printer >= 0)
                writePrinterSection(printer, false, false, false, true, pLines, false);
        } catch (...) {
            // A failing printer section is left out.
        }
        pLines << bugreport::separatorLine();
    }
    if (isContactManagerModule())
        ui->SendBtn->setEnabled(true);
}

bool TExceptionDialog::getMailBody(QString&)
{
    // False makes prepareReport compose the text with bugreport::mailBody.
    return false;
}

// Each bit of pFlags selects one section: 1 stack, 2 system, 4 modules, 8 the chain of controls.
// CreateDetails passes 15, their sum.
void TExceptionDialog::buildReport(int pFlags, QStringList& pLines)
{
    if (pFlags & 1)
        bugreport::appendStackSection(pLines, FInfo, FThreadID);
    if (pFlags & 2) {
        // The system section gets the screen of the first visible main window, or null and index 0
        // if there is none.
        const QScreen* mainScreen = nullptr;
        int index = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && qobject_cast<QMainWindow*>(top)) {
                mainScreen = top->screen();
                index = static_cast<int>(QGuiApplication::screens().indexOf(const_cast<QScreen*>(mainScreen)));
                break;
            }
        bugreport::appendSystemSection(pLines, mainScreen, index);
    }
    if (pFlags & 4)
        bugreport::appendModulesSection(pLines);
    if ((pFlags & 8) && FLastActiveControl) {
        pLines << QStringLiteral("Active Controls hierarchy:");
        // Climbs from the control that had the focus through its parents, so the innermost control
        // comes first and the outermost last.
        for (QWidget* control = FLastActiveControl; control; control = control->parentWidget())
            pLines << QString::fromLatin1(control->metaObject()->className()) + QStringLiteral(" \"") +
                          control->objectName() + u'"';
        pLines << bugreport::separatorLine();
    }
}

void TExceptionDialog::CreateDetails()
{
    const IAutoCursor wait = autoWaitCursor();
    // Declared outside the try block, so the sections finished before a failure still reach the
    // memo.
    QStringList lines;
    try {
        buildReport(15, lines);
        afterDetails(lines);
    } catch (...) {
        // A section that fails makes the report shorter, nothing else.
    }
    ui->DetailsMemo->appendPlainText(lines.join(u'\n'));
    try {
        // Follows the append because the log text is read back from the memo. A log that cannot be
        // written must not keep the buttons below disabled.
        writeReportToLog();
    } catch (...) {
    }
    // Returns to the top, so the user first sees the error itself and not the end of the last
    // section.
    QTextCursor start = ui->DetailsMemo->textCursor();
    start.movePosition(QTextCursor::Start);
    ui->DetailsMemo->setTextCursor(start);
    ui->DetailsMemo->ensureCursorVisible();
    ui->OkBtn->setEnabled(true);
    ui->DetailsBtn->setEnabled(true);
    ui->SendBtn->setEnabled(true);
    ui->OkBtn->setFocus();
}

void TExceptionDialog::writeReportToLog()
{
    QFile log(FLogFileName);
    // A log that cannot be opened is passed over without a message; the report stays available in
    // the dialog.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString stamp = QStringLiteral("==== ") + unit().Clock().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u' ';
    // Fills the heading with "=" to the report's line width, which makes the start of an entry
    // easy to spot in the appended file.
    stamp = stamp.leftJustified(bugreport::kReportLineWidth, u'=');
    log.write((stamp + QStringLiteral("\r\n") + ReportAsText() + QStringLiteral("\r\n")).toUtf8());
}

bool TExceptionDialog::event(QEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    bool handled = false;
    guarded([&] {
        handled = [&]() -> bool {
            if (pEvent->type() == kBuildDetails) {
                const IAutoCursor wait = autoWaitCursor();
                // repaint() draws at once, so the dialog is complete on screen before the slow
                // collecting blocks the event loop.
                repaint();
                CreateDetails();
                return true;
            }
            // The preparations run first and the event then goes on to QDialog::event below, which
            // still has to handle it.
            if (pEvent->type() == QEvent::Show) {
                QFont bold = ui->SendBtn->font();
                bold.setBold(true);
                ui->SendBtn->setFont(bold);
                beforeDetails();
                if (isContactManagerModule())
                    QApplication::beep();
            }
            return QDialog::event(pEvent);
        }();
    });
    return handled;
}

void TExceptionDialog::paintEvent(QPaintEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        QDialog::paintEvent(pEvent);
        QPainter painter(this);
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        // The contact manager sets the icon 15 pixels left of the text, other modules centre it in
        // the margin. With the label at 64 and an icon of 32 that gives 17 and 16.
        const int x
            = isContactManagerModule() ? ui->lbDescription->x() - size - 15 : (ui->lbDescription->x() - size) / 2;
        painter.drawPixmap(x, ui->lbDescription->y(), icon.pixmap(size, size));
        // The slow part of the report comes after the dialog has painted once.
        if (!FDetailsPosted) {
            // Set before the event is posted: its handler calls repaint(), which comes back here
            // and would otherwise post another.
            FDetailsPosted = true;
            QCoreApplication::postEvent(this, new QEvent(kBuildDetails));
        }
    });
}

void TExceptionDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (pEvent->key() == Qt::Key_C && (pEvent->modifiers() & Qt::ControlModifier)) {
            CopyReportToClipboard();
            // Ends here, so the key is not handed to QDialog as well.
            return;
        }
        QDialog::keyPressEvent(pEvent);
    });
}

void TExceptionDialog::resizeEvent(QResizeEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        QDialog::resizeEvent(pEvent);
        const auto anchorRight = [this](QWidget* pControl, int pRight) {
            // The distance was measured from QRect::right(), which is x + width - 1, hence the +
            // 1. A button 75 wide with distance 11 in a dialog of 600 goes to 515; its right edge
            // is 589, again 11 short of 600.
            pControl->move(width() - pRight - pControl->width() + 1, pControl->y());
        };
        anchorRight(ui->SaveBtn, FSaveRight);
        anchorRight(ui->SendBtn, FSendRight);
        anchorRight(ui->OkBtn, FOkRight);
        // Uses the line's left margin on the right side too.
        ui->BevelDetails->resize(width() - 2 * ui->BevelDetails->x(), ui->BevelDetails->height());
        const QRect memo = ui->DetailsMemo->geometry();
        // In the collapsed dialog the memo begins below the lower edge and the height comes out
        // negative; it is held at 0.
        ui->DetailsMemo->resize(std::max(0, width() - FMemoRight - memo.x() + 1),
                                std::max(0, height() - FMemoBottom - memo.y() + 1));
    });
}

void TExceptionDialog::done(int pResult)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        // Runs first, so the dialog has disappeared and its result is set before the process may
        // end.
        QDialog::done(pResult);
        // Closing the report ends the process, so nothing runs on in a state that failed.
        if (unit().EndProcessOnClose && !debuggerAttached()) {
            // _exit runs no destructors or exit handlers and does not flush C streams, so buffered
            // output is written out here. Under a debugger the process goes on.
            std::fflush(nullptr);
            _exit(100);
        }
    });
}

// Writes the report file, tries to archive it and leaves the results in FReportFileName, FMailBody
// and, for the contact manager, FSubject. sendReport and saveReport call it before they use any of
// these.
void TExceptionDialog::prepareReport()
{
    const bool contactManager = isContactManagerModule();
    // Other modules build the file once and reuse it for both buttons; the contact manager makes a
    // new one with a new stamp each time.
    if (!contactManager && !FReportFileName.isEmpty())
        return;
    const QString title = moduleAppTitle();
    const QDateTime now = unit().Clock();
    const QString stamp = contactManager ? bugreport::contactManagerStamp(now) : bugreport::reportStamp(now);
    const QString textFile = bugreport::reportFileName(getTempDir(false), title, stamp);
    const QString details = crlf(ui->DetailsMemo->toPlainText());
    const QString report = QStringLiteral("[Bugreport] ") + title + QStringLiteral("\r\n") +
                           bugreport::withLineEnd(FExceptionText) + bugreport::withLineEnd(details);
    // Under a temporary name and renamed into place: a file or link planted at the name is replaced, never
    // followed.
    QByteArray bytes = report.toUtf8();
    // The UTF-8 byte order mark lets editors recognise the encoding; the contact manager's file
    // goes without it.
    if (!contactManager)
        bytes.prepend("\xEF\xBB\xBF");
    QString why;
    if (!platform::sys::saveFileContents(textFile, bytes, why))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(textFile, why));

    // Replaces the last four characters, so the name from reportFileName must end in a dot and
    // three letters: a.txt becomes a.zip.
    const QString archive = textFile.left(textFile.size() - 4) + QStringLiteral(".zip");
    TQzvZip zip;
    const bool archived = contactManager ? zip.addFile(textFile, archive) : zip.addToArchive(textFile, archive);
    if (archived) {
        if (!getMailBody(FMailBody))
            FMailBody = bugreport::mailBody(title, FExceptionText, details, contactManager ? 2048 : 4096);
        FReportFileName = archive;
    } else {
        // Without an archive the full report goes into the mail body and the plain text file takes
        // the archive's place.
        FMailBody = report;
        FReportFileName = textFile;
    }
    // Built anew from the configured subject and not from FSubject, so stamps do not pile up over
    // repeated calls.
    if (contactManager)
        FSubject = (unit().ReportSubject.isEmpty() ? title : unit().ReportSubject) + u'[' + stamp + u']';
}

void TExceptionDialog::sendReport()
{
    prepareReport();
    const bool contactManager = isContactManagerModule();
    // A copy, so that a second click does not append the module name again.
    QString subject = FSubject;
    if (!contactManager && !FModuleName.isEmpty())
        subject += QStringLiteral(";module=") + FModuleName;
    TMailMessage mail;
    mail.Recipients.push_back({MAPI_TO, FSupportAddress});
    mail.Subject = subject;
    mail.Body = FMailBody;
    mail.Attachments << FReportFileName;
    // Zero means the mail was handed over; other results lead to the question below.
    if (sendMailMessage(GetActiveWindow(), mail, true) == 0)
        return;
    const QString question = contactManager
                                 ? translated("The E-mail could not sent directly.") + QStringLiteral("\r\n") +
                                       translated("Try to send via standard mail service?")
                                 : translated("The e-mail could not sent directly.") + QStringLiteral("\r\n") +
                                       translated("Try to send via standard e-mail service?");
    // This route gets the address, the application title and the body but not the report file, so
    // the body must be readable without it.
    if (askYesNo(question))
        TSendMailIO::SendEMailViaShellAPI(FSupportAddress, QString(), QString(), moduleAppTitle(), FMailBody);
}

void TExceptionDialog::saveReport()
{
    prepareReport();
    QWidget* owner = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow*>(top))
            owner = top;
    QFileDialog dialog(owner, QString(), QString(),
                       qtFileDialogFilter(fileFormatsToFilter({efZIP, efAll})));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(fileFormatExt(efZIP));
    // Suggests the name prepareReport chose, without its temporary folder.
    dialog.selectFile(QFileInfo(FReportFileName).fileName());
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        // Copied and not moved, because FReportFileName is still needed if the user sends the
        // report afterwards.
        copyFile(FReportFileName, dialog.selectedFiles().front());
    } catch (...) {
        handleFileException(std::current_exception(), false);
    }
}
