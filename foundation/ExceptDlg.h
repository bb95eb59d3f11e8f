#pragma once
// ExceptDlg: the bug-report dialog, the handler of every exception that reaches the module's guard (ExceptGuard).
// It names the exception, builds a report (stack lists, system, loaded modules, active controls), appends it to an
// error log, and saves it as a zip archive or sends it to the support address. Closing it ends the process with
// exit code 100 unless a debugger is attached. At most one report is open; an exception while it is open, or while
// the handler is busy, gets the plain error box. The contact manager's copy differs through the module profile
// (no Save button, its own layout, file names, mail body and subject).

#include "foundation/ExceptReport.h"
#include "platform/wintypes.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

namespace Ui {
class TExceptionDialog;
}

// The unit's settings: the report's recipient and subject (the application title when empty). Marvolt's globals
// set both at load; removeExceptionHook clears them.
void setSupportAddress(const QString& pAddress);
QString supportAddress();
void setReportSubject(const QString& pSubject);
QString reportSubject();
// Each report gains the current printer's section when set (nothing in the system sets it).
void setIncludePrinterInfo(bool pInclude);

// Makes the report dialog the module's exception event ("-disableExceptionHooking": exceptions are swallowed).
void installExceptionHook();
void removeExceptionHook();

class TExceptionDialog : public QDialog {
    Q_OBJECT
public:
    // The module's exception events: for the main thread, and for a thread whose exception was handed over.
    static void ExceptionHandler(std::exception_ptr pException);
    static void ExceptionThreadHandler(std::exception_ptr pException, DWORD pThreadId);
    static void swallowException(std::exception_ptr pException);
    // Creates and shows the dialog for the exception (pThreadId 0: the main thread).
    static void ShowException(std::exception_ptr pException, DWORD pThreadId);
    static TExceptionDialog* ActiveReportDialog();

    // For tests: the clock of the report names, and whether closing ends the process.
    static void setClock(std::function<QDateTime()> pClock);
    static void setEndProcessOnClose(bool pEnd);
    // True when a debugger is attached to the process (TracerPid of /proc/self/status).
    static bool debuggerAttached();

    ~TExceptionDialog() override;

    bool DetailsVisible() const { return FDetailsVisible; }
    void setDetailsVisible(bool pVisible);
    // The exception text, a line end, and the whole text of the details.
    QString ReportAsText() const;
    void CopyReportToClipboard();
    // The report file once prepared (the archive, or the text file when archiving failed).
    QString ReportFileName() const { return FReportFileName; }
    QString MailBody() const { return FMailBody; }

    void sendReport();
    void saveReport();

protected:
    explicit TExceptionDialog(std::exception_ptr pException, DWORD pThreadId);

    // Steps a descendant may replace.
    virtual void buildReport(int pFlags, QStringList& pLines);
    virtual bool getMailBody(QString& pBody);
    virtual void beforeDetails();
    virtual void afterDetails(QStringList& pLines);
    void CreateDetails();

    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void done(int pResult) override;

private:
    void prepareReport();
    void writeReportToLog();
    void layoutForProfile();

    std::unique_ptr<Ui::TExceptionDialog> ui;
    bugreport::TExceptionInfo FInfo;
    bool FDetailsVisible = true;
    DWORD FThreadID = 0;
    QPointer<QWidget> FLastActiveControl;
    int FNonDetailsHeight = 0;
    int FFullHeight = 0;
    QString FSupportAddress;
    QString FSubject;
    QString FExceptionText;
    QString FLogFileName;
    QString FReportFileName;
    QString FMailBody;
    QString FModuleName;
    bool FDetailsPosted = false;
    // Right margins of the controls anchored to the right edge, and the bottom margin of the details.
    int FSaveRight = 0, FSendRight = 0, FOkRight = 0, FMemoRight = 0, FMemoBottom = 0;
};
