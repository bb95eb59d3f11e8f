// The bug report: the texts it builds, the dialog handling an exception that reached the guard, Send and Save with
// the report files named by an injected clock, the contact manager's variant, and the switch that swallows.
#include "foundation/ExceptDlg.h"
#include "foundation/ExceptGuard.h"
#include "foundation/ExceptReport.h"
#include "foundation/ModuleProfile.h"
#include "tests/support/MailRecorder.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Checks the bug report at three levels: the functions that build its texts, the dialog inside
// this process, and a separate probe program whose exit code and output are read. The dialog tests
// throw inside a guarded slot, let a callback inspect the modal dialog and then close it. The
// fixture puts the hook, the clock, the module profile and the temporary directory in place and
// takes back its settings afterwards. This fixed time makes the report's file names predictable,
// for example "2026-12-19_12-43-54".
const QDateTime kStamp(QDate(2026, 12, 19), QTime(12, 43, 54));

TEST(BugReportTexts, ExceptionTextAndFirstLines)
{
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString text;
        bool hasMessageLine;
    };
    // A missing period is added and one that is there is kept. A bare line feed becomes a carriage
    // return with line feed. A thrown int has no message, so its type name serves as the text and
    // the message line is left out.
    const Case cases[] = {
        {"period added", [] { throw std::runtime_error("Disk full"); }, u"Disk full."_s, true},
        {"period kept", [] { throw std::logic_error("Done."); }, u"Done."_s, true},
        {"line breaks", [] { throw std::runtime_error("a\nb"); }, u"a\r\nb."_s, true},
        {"no exception object", [] { throw 42; }, u"int."_s, false},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
        } catch (...) {
            // Must be called inside the catch block, since std::current_exception() is null once
            // the handler has been left.
            const bugreport::TExceptionInfo info = bugreport::describeException(std::current_exception(), 0);
            EXPECT_EQ(bugreport::exceptionText(info), c.text) << c.name;
            const QStringList lines = bugreport::exceptionLines(info, QString());
            EXPECT_TRUE(lines.front().startsWith(u"Exception class: "_s)) << c.name;
            EXPECT_EQ(lines.join(u'\n').contains(u"Exception message: "_s), c.hasMessageLine) << c.name;
            // The throw was recorded (this program links the throw wrapper): the address is the throw site.
            EXPECT_NE(info.Address, nullptr) << c.name;
            EXPECT_TRUE(lines.join(u'\n').contains(QRegularExpression(u"Exception address: [0-9A-F]{16}"_s)));
            EXPECT_EQ(lines.back(), QString(100, u'-'));
        }
    }
}

TEST(BugReportTexts, ProcessorFeaturesAndNames)
{
    // The output has an order of its own: "mmxext" comes last in the input and first in the text.
    // "pni" is the flag for SSE3, "lm" for 64 bits and "nx" for DEP.
    EXPECT_EQ(bugreport::processorFeatures({u"sse"_s, u"pni"_s, u"sse4_1"_s, u"lm"_s, u"nx"_s, u"mmxext"_s}, false),
              u" MMXex SSE SSE3 SSE41 64 bits DEP"_s);
    EXPECT_EQ(bugreport::processorFeatures({}, true), u" [FDIV Bug]"_s);
    // The slash in the title becomes an underscore, as it would otherwise split the file name into
    // a directory and a name.
    EXPECT_EQ(bugreport::reportFileName(u"/tmp"_s, u"Org/anizer"_s, bugreport::reportStamp(kStamp)),
              u"/tmp/Org_anizer.BugReport[2026-12-19_12-43-54].txt"_s);
    // The limit applies to the details alone: of 5000 characters 4096 remain, and the heading and
    // the exception text come on top.
    const QString body = bugreport::mailBody(u"T"_s, u"E."_s, QString(5000, u'x'), 4096);
    EXPECT_EQ(body, u"[Bugreport] T\r\nE.\r\n\r\n"_s + QString(4096, u'x'));
}

class BugReportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        setModuleAppTitle(u"Organizer"_s);
        // Closing the report normally ends the process, which would take the whole test program
        // with it.
        TExceptionDialog::setEndProcessOnClose(false);
        TExceptionDialog::setClock([] { return kStamp; });
        installExceptionHook();
        setSupportAddress(u"support@corvath.example"_s);
        setReportSubject(QString());
    }
    void TearDown() override
    {
        removeExceptionHook();
        // The clock may refer to a local of the finished test body, so it is dropped here and must
        // not be called before that.
        TExceptionDialog::setClock({});
        TExceptionDialog::setEndProcessOnClose(true);
        setModuleProfile(m_saved);
    }

    // Raises pMessage in a guarded slot and runs pWhileOpen on the report dialog, then closes it.
    void raiseAndInspect(const char* pMessage, const std::function<void(TExceptionDialog*)>& pWhileOpen)
    {
        // Stays false when no dialog appears or when a check in the callback fails before
        // pWhileOpen has returned. A failed ASSERT inside pWhileOpen leaves just that function, so
        // the dialog is still closed.
        bool ran = false;
        // The watcher has to be set up before the click, because the click does not return until
        // the modal dialog is closed.
        testenv::whenModalShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<TExceptionDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The details are built after the first paint.
            auto* details = dialog->findChild<QPushButton*>(u"DetailsBtn"_s);
            ASSERT_TRUE(QTest::qWaitFor([&] { return details->isEnabled(); }, 5000));
            pWhileOpen(dialog);
            ran = true;
            dialog->findChild<QPushButton*>(u"OkBtn"_s)->click();
        });
        QPushButton trigger;
        // The exception must not pass through Qt's signal code. connectGuarded() catches it around
        // the slot and hands it to the report dialog.
        connectGuarded(&trigger, &QPushButton::clicked, &trigger,
                       [pMessage] { throw std::runtime_error(pMessage); });
        trigger.click();
        EXPECT_TRUE(ran);
        EXPECT_EQ(TExceptionDialog::ActiveReportDialog(), nullptr);
    }

    // The text widget returns its lines separated by "\n", whereas ReportAsText() uses "\r\n".
    // Comparisons with the memo need the first form.
    QString memo(TExceptionDialog* pDialog) const
    {
        return pDialog->findChild<QPlainTextEdit*>(u"DetailsMemo"_s)->toPlainText();
    }

    // Copied when the fixture is constructed, before SetUp() changes anything, so TearDown() can
    // put back the profile the test found.
    TModuleProfile m_saved = moduleProfile();
    testenv::TempDir m_temp;
    // Takes the path of m_temp and must be declared after it. TMPDIR leads the report files into
    // this directory, where the tests look for them.
    testenv::ScopedEnv m_tmpdir{"TMPDIR", m_temp.path().string()};
    testenv::ScopedRegistry m_registry;
};

TEST_F(BugReportDialog, ShowsTheExceptionAndItsReport)
{
    raiseAndInspect("Disk full", [&](TExceptionDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Organizer - Application error"_s);
        const QString details = memo(dialog);
        EXPECT_TRUE(details.startsWith(u"Exception class: std::runtime_error\nException message: Disk full.\n"_s))
            << details.left(200).toStdString();
        for (const QString& section : {u"Stack list Exception thread, generated 2026"_s, u"System   : "_s,
                                       u"Processor: "_s, u"Memory: "_s, u"List of loaded modules:"_s})
            EXPECT_TRUE(details.contains(section)) << section.toStdString();
        // The throw site is named in the stack list.
        EXPECT_TRUE(details.contains(u"bugreport_tests.cpp"_s));
        // The text version puts the exception text in front of the details shown in the memo.
        EXPECT_TRUE(dialog->ReportAsText().startsWith(u"Disk full.\r\nException class: "_s));
        dialog->CopyReportToClipboard();
        EXPECT_EQ(QApplication::clipboard()->text(), dialog->ReportAsText());

        auto* detailsButton = dialog->findChild<QPushButton*>(u"DetailsBtn"_s);
        EXPECT_EQ(detailsButton->text(), u"Details >>"_s);
        EXPECT_EQ(dialog->minimumHeight(), dialog->maximumHeight()); // collapsed: no resizing in height
        // Expanding the details frees the height: the minimum and maximum were equal and now
        // differ.
        QTest::mouseClick(detailsButton, Qt::LeftButton);
        EXPECT_EQ(detailsButton->text(), u"<< Details"_s);
        EXPECT_LT(dialog->minimumHeight(), dialog->maximumHeight());
        testenv::saveScreenshot(dialog, u"bug-report"_s);
    });
}

TEST_F(BugReportDialog, PrinterSectionOnlyWhenAskedFor)
{
    raiseAndInspect("x", [&](TExceptionDialog* dialog) { EXPECT_FALSE(memo(dialog).contains(u"Printer info:"_s)); });
    setIncludePrinterInfo(true);
    raiseAndInspect("x", [&](TExceptionDialog* dialog) { EXPECT_TRUE(memo(dialog).contains(u"Printer info:"_s)); });
    // The setting outlives the dialog, so it is switched off again for the tests that follow.
    setIncludePrinterInfo(false);
}

TEST_F(BugReportDialog, SendThenSaveWriteTheReportOnce)
{
    testenv::MailRecorder recorder;
    raiseAndInspect("Disk full", [&](TExceptionDialog* dialog) {
        dialog->findChild<QPushButton*>(u"SendBtn"_s)->click();
        const QString text = QString::fromStdString(m_temp.file("Organizer.BugReport[2026-12-19_12-43-54].txt"));
        const QString zip = QString::fromStdString(m_temp.file("Organizer.BugReport[2026-12-19_12-43-54].zip"));
        ASSERT_TRUE(QFile::exists(text));
        // After sending, the report file is the archive and no longer the text file packed into
        // it.
        ASSERT_EQ(dialog->ReportFileName(), zip);
        QProcess unzip;
        // "-l" lists the archive's contents without unpacking, which is enough to find the text
        // file's name.
        unzip.start(u"unzip"_s, {u"-l"_s, zip});
        ASSERT_TRUE(unzip.waitForFinished(10000));
        EXPECT_TRUE(QString::fromUtf8(unzip.readAllStandardOutput())
                        .contains(u"Organizer.BugReport[2026-12-19_12-43-54].txt"_s));
        const QStringList urls = recorder.urls();
        ASSERT_EQ(urls.size(), 1);
        // "%3B" is a semicolon and "%3D" an equals sign, so the subject begins
        // "Organizer;module=".
        EXPECT_TRUE(urls[0].startsWith(u"mailto:?to=support@corvath.example&subject=Organizer%3Bmodule%3D"_s))
            << urls[0].toStdString();
        // The archive is the attachment (xdg-email encodes "[", "_" and "]").
        EXPECT_TRUE(urls[0].contains(u"&attach="_s) &&
                    urls[0].endsWith(u"Organizer.BugReport%5B2026-12-19%5F12-43-54%5D.zip"_s))
            << urls[0].toStdString();
        // The body carries at most 4096 characters of the details.
        EXPECT_LE(dialog->MailBody().size(), 4096 + 200);

        // Save reuses the prepared report: the text file is not written again.
        QFile::remove(text);
        const QString target = QString::fromStdString(m_temp.file("saved.zip"));
        // The file dialog opens on top of the report dialog and blocks the click on SaveBtn, so
        // its watcher too is set up first.
        testenv::whenModalShown([&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(files, nullptr);
            files->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(target);
            QTest::keyClick(files->findChild<QLineEdit*>(u"fileNameEdit"_s), Qt::Key_Return);
        });
        dialog->findChild<QPushButton*>(u"SaveBtn"_s)->click();
        EXPECT_FALSE(QFile::exists(text));
        EXPECT_TRUE(QFile::exists(target));
        // Equal sizes indicate that the saved file is a copy of the archive already made for
        // sending.
        EXPECT_EQ(QFileInfo(target).size(), QFileInfo(zip).size());
    });
}

TEST_F(BugReportDialog, AFailingMailProgramOffersTheAddressWithoutAttachment)
{
    testenv::MailRecorder recorder(1);
    testenv::MsgBoxAnswer answers(IDYES);
    raiseAndInspect("Disk full", [&](TExceptionDialog* dialog) {
        dialog->findChild<QPushButton*>(u"SendBtn"_s)->click();
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.last().Text,
                  u"The e-mail could not sent directly.\r\nTry to send via standard e-mail service?"_s);
        // Two addresses are recorded: the direct attempt that failed, and the one made after the
        // question was answered with yes. The second is a plain mailto link, which has no part for
        // an attachment.
        const QStringList urls = recorder.urls();
        ASSERT_EQ(urls.size(), 2);
        EXPECT_TRUE(urls[1].startsWith(u"mailto:support@corvath.example?subject=Organizer&Body="_s));
        EXPECT_FALSE(urls[1].contains(u"attach"_s));
    });
}

TEST_F(BugReportDialog, ASecondExceptionGetsThePlainBox)
{
    testenv::MsgBoxAnswer answers(IDOK);
    raiseAndInspect("first", [&](TExceptionDialog*) {
        // Thrown while the first report is still open. It goes to a message box, whose text is the
        // bare message without the added period.
        guarded([] { throw std::runtime_error("second"); });
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.last().Text, u"second"_s);
    });
}

TEST_F(BugReportDialog, EmptySupportAddressHidesSend)
{
    setSupportAddress(QString());
    raiseAndInspect("x", [&](TExceptionDialog* dialog) {
        EXPECT_FALSE(dialog->findChild<QPushButton*>(u"SendBtn"_s)->isVisible());
        EXPECT_EQ(dialog->findChild<QPushButton*>(u"SaveBtn"_s)->toolTip(), u"Save report and send it to "_s);
    });
}

TEST_F(BugReportDialog, ContactManagerBuildsANewReportOnEverySend)
{
    setModuleProfile(TModuleProfile::contactManager());
    setModuleAppTitle(u"Rolvane"_s);
    testenv::MailRecorder recorder;
    int tick = 0;
    // The clock moves on by one second per reading, so two reports built one after the other get
    // different names. The local tick is captured by reference and outlives the dialog.
    TExceptionDialog::setClock([&tick] { return kStamp.addSecs(tick++); });
    raiseAndInspect("x", [&](TExceptionDialog* dialog) {
        EXPECT_FALSE(dialog->findChild<QPushButton*>(u"SaveBtn"_s)->isVisible());
        dialog->findChild<QPushButton*>(u"SendBtn"_s)->click();
        const QString first = dialog->ReportFileName();
        dialog->findChild<QPushButton*>(u"SendBtn"_s)->click();
        EXPECT_NE(dialog->ReportFileName(), first);
        // The last digit of the seconds is left open because the clock may be read more than once
        // before the name is made. "12-43-5" fits the seconds 54 to 59, that is the first six
        // readings.
        EXPECT_TRUE(first.contains(u"Rolvane.BugReport[19.12.2026 12-43-5"_s)) << first.toStdString();
        const QStringList urls = recorder.urls();
        ASSERT_EQ(urls.size(), 2);
        EXPECT_TRUE(urls[0].contains(u"subject=Rolvane%5B19.12.2026%2012-43-5"_s)) << urls[0].toStdString();
        // This profile's limit for the details is 2048 characters, half of that in the Organizer
        // tests.
        EXPECT_LE(dialog->MailBody().size(), 2048 + 200);
    });
}

TEST_F(BugReportDialog, TheSwitchSwallowsUnhandledErrors)
{
    // SetUp() has installed the hook without the switch. It is taken out and installed again once
    // the variable is set.
    removeExceptionHook();
    testenv::ScopedEnv debug("QZV_DEBUG_PARAM", std::string("-disableExceptionHooking"));
    installExceptionHook();
    // Should a report open after all, this closes it, so the test fails instead of waiting.
    bool shown = false;
    // If a dialog did open, guarded() would block in its event loop, and the timer would fire
    // there. Otherwise it fires during the wait of 250 ms below, which must be longer than its 200
    // ms.
    QTimer::singleShot(200, [&] {
        if (TExceptionDialog* report = TExceptionDialog::ActiveReportDialog()) {
            shown = true;
            report->close();
        }
    });
    guarded([] { throw std::runtime_error("ignored"); });
    QTest::qWait(250);
    EXPECT_FALSE(shown);
    EXPECT_EQ(QDir(QString::fromStdString(m_temp.path().string())).entryList(QDir::Files).size(), 0);
}

} // namespace

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString output;
};

ProbeRun runProbe(const QStringList& pCommand, const QProcessEnvironment& pEnvironment)
{
    QProcess probe;
    probe.setProcessEnvironment(pEnvironment);
    probe.start(pCommand.front(), pCommand.mid(1));
    probe.waitForFinished(60000);
    // A crash gives -1, which cannot be confused with the exit codes 0 and 100 that the tests
    // expect. Standard error is not part of the output.
    return {probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1,
            QString::fromUtf8(probe.readAllStandardOutput())};
}

QProcessEnvironment probeEnvironment(const testenv::TempDir& pHome)
{
    // Starts from the real environment so that the probe finds its libraries, then points home,
    // settings, data, temporary files and registry into pHome. Whatever the probe writes there can
    // be searched afterwards and disturbs no real settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"HOME"_s, QString::fromStdString(pHome.path().string()));
    environment.insert(u"XDG_CONFIG_HOME"_s, QString::fromStdString(pHome.file(".config")));
    environment.insert(u"XDG_DATA_HOME"_s, QString::fromStdString(pHome.file(".local/share")));
    environment.insert(u"TMPDIR"_s, QString::fromStdString(pHome.path().string()));
    environment.insert(u"PLATFORM_REGISTRY"_s, QString::fromStdString(pHome.file("registry.db")));
    // The person running the tests may have the switch set, which would change the outcome of the
    // tests that expect a report.
    environment.remove(u"QZV_DEBUG_PARAM"_s);
    return environment;
}

TEST(BugReportProcess, ClosingTheReportEndsTheProcessWith100)
{
    testenv::TempDir home;
    const ProbeRun run = runProbe({QStringLiteral(REPORT_PROBE)}, probeEnvironment(home));
    EXPECT_EQ(run.exitCode, 100);
    // The probe prints "went on" when it continues after the exception, so the process must have
    // ended before that point.
    EXPECT_FALSE(run.output.contains(u"went on"_s));
}

TEST(BugReportProcess, TheSwitchLetsTheProgramGoOnAndWritesNothing)
{
    testenv::TempDir home;
    QProcessEnvironment environment = probeEnvironment(home);
    environment.insert(u"QZV_DEBUG_PARAM"_s, u"-disableExceptionHooking"_s);
    const ProbeRun run = runProbe({QStringLiteral(REPORT_PROBE)}, environment);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(u"went on"_s));
    // The search includes subdirectories because the settings and data directories lie below home.
    QDirIterator files(QString::fromStdString(home.path().string()), {u"*Error*"_s, u"*BugReport*"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << "a report or error log was written";
}

TEST(BugReportProcess, UnderADebuggerTheProgramGoesOn)
{
    if (QStandardPaths::findExecutable(u"gdb"_s).isEmpty())
        GTEST_SKIP() << "gdb is not installed";
    testenv::TempDir home;
    // gdb runs the probe and leaves when it is done. The exit code would be that of gdb, so the
    // test looks for the probe's output instead.
    const ProbeRun run = runProbe({u"gdb"_s, u"-batch"_s, u"-ex"_s, u"run"_s, u"--args"_s, QStringLiteral(REPORT_PROBE)},
                                  probeEnvironment(home));
    EXPECT_TRUE(run.output.contains(u"went on"_s)) << run.output.right(2000).toStdString();
}

} // namespace
