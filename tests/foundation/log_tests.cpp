/*
 * Runs the logger on real files in a temporary directory and compares what it wrote, as lines or
 * as raw bytes. Most tests free the logger before they read, often with an inner block, because
 * freeing it writes the STOPPED line and may remove an empty file. The profile, format settings,
 * command line, debug level and logger slot are shared by the whole process, so the fixture resets
 * them after each test. Tests of the caller search log through functions that are never inlined,
 * here and in the log_helper unit, and expect their names in the file.
 */
#include "foundation/cLog.h"
#include "foundation/fAppLogInt.h"

#include "log_helper.h"
#include "foundation/FormatSettings.h"
#include "foundation/ModuleProfile.h"
#include "foundation/cSystem.h"
#include "foundation/fSystem.h"
#include "platform/sys/process.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <thread>

namespace {

class CoreLog : public ::testing::Test {
protected:
    // moduleFormatSettings returns a reference that tests write through, so a copy is taken here
    // and written back in TearDown.
    void SetUp() override { m_savedFormat = moduleFormatSettings(); }
    void TearDown() override
    {
        // The slot is emptied first, while the settings its logger worked with are still in place
        // and the temporary directory still exists.
        setAppLogger(nullptr);
        setModuleProfile(TModuleProfile::organizer());
        moduleFormatSettings() = m_savedFormat;
        platform::sys::setProcessCommandLine(std::nullopt);
        setAppSubFolder(QString());
        DebugLevel = -1;
    }
    QString file(const char* name = "test.log") const { return QString::fromStdString(m_dir.file(name)); }
    static QByteArray content(const QString& pFile)
    {
        QFile f(pFile);
        // A file that is missing or can't be opened reads as empty, so body() returns an empty
        // list and the test fails on its comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The lines of the file without the STARTED and STOPPED lines.
    static QStringList body(const QString& pFile)
    {
        // Text that ends in CR LF splits into one extra empty element. It is removed first, so
        // that last() below sees the real last line.
        QStringList lines = QString::fromUtf8(content(pFile)).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        // Only the outer two lines are taken off, and only if present. A logger that is still open
        // has no STOPPED line yet, and its messages must not be lost for that.
        if (!lines.isEmpty() && lines.first().contains("Logging STARTED"))
            lines.removeFirst();
        if (!lines.isEmpty() && lines.last().contains("Logging STOPPED"))
            lines.removeLast();
        return lines;
    }
    static void expectMatch(const QString& pLine, const QString& pPattern)
    {
        // The pattern is anchored at both ends, so additional text before or after the expected
        // line is a failure too.
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(pPattern)).match(pLine).hasMatch())
            << pLine.toStdString() << "  !~  " << pPattern.toStdString();
    }

    // The framework builds a new fixture for each test, so each has its own directory and can use
    // the name test.log again.
    testenv::TempDir m_dir;
    TFormatSettings m_savedFormat;
};

// This function is the next frame above the helper. When the helper's unit is excluded, the search
// must arrive here, so it may be neither inlined nor replaced in a tail call.
[[gnu::noinline]] void callerOfHelper(TLogger& pLogger)
{
    helperLogsCall(pLogger);
    asm volatile("" ::: "memory");
}

[[gnu::noinline]] void callerOfMethod(TLogger& pLogger)
{
    THelperForm().logFromMethod(pLogger);
    asm volatile("" ::: "memory");
}

} // namespace

TEST_F(CoreLog, LineForms)
{
    // The pattern for time level 1 expects two digits, colon, two digits, colon, two digits, so
    // the format must not depend on the machine's settings.
    moduleFormatSettings().LongTimeFormat = "hh:mm:ss";
    // Messages of type omtMessage and omtLog carry no type word. Level 1 puts the time in front,
    // level 2 a number, and in CSV a comma follows it. An empty facility gets no column, but an
    // empty message does, as "Question," shows. CSV fields are quoted only where a comma or quote
    // requires it.
    struct Case {
        bool csv;
        int timeLevel;
        TOutputMsgType type;
        const char* facility;
        const char* msg;
        const char* pattern;
    } cases[] = {
        {false, 0, omtWarning, "TfrmX", "text", "Warning: TfrmX: text"},
        {false, 0, omtMessage, "", "plain", "plain"},
        {false, 0, omtLog, "F", "x", "F: x"},
        {false, 0, omtInfo, "", "i", "Info: i"},
        {false, 2, omtError, "", "e", R"(\d+ Error: e)"},
        {false, 1, omtDebug, "", "d", R"(\d\d:\d\d:\d\d Debug: d)"},
        {false, 7, omtTimer, "", "t", "Timer: t"}, // unknown time level: no prefix
        {true, 0, omtWarning, "X", "a, b", R"(Warning,X,"a, b")"},
        {true, 2, omtWarning, "X", "a, b", R"(\d+, Warning,X,"a, b")"},
        {true, 0, omtFatal, "", "plain", "Fatal,plain"},
        {true, 0, omtMessage, "Fa,c", "say \"hi\"", R"("Fa,c","say ""hi""")"},
        {true, 0, omtQuestion, "", "", "Question,"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = file(("forms" + std::to_string(n++) + ".log").c_str());
        {
            TLogger logger(name);
            logger.setUseCSV(c.csv);
            logger.setTimeLevel(c.timeLevel);
            logger.log(c.msg, c.type, c.facility);
        }
        const QStringList lines = body(name);
        // Asserted because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1) << c.pattern;
        expectMatch(lines[0], c.pattern);
    }
}

TEST_F(CoreLog, ContactManagerLineForms)
{
    // Under this profile a plain message does get a type word, "Message: ", and the setting for
    // folding has no effect, so both equal lines must appear.
    setModuleProfile(TModuleProfile::contactManager());
    TLogger logger(file());
    logger.setFoldDuplicates(true); // that copy cannot fold
    logger.log("hello");
    logger.log("hello");
    logger.log("warn", omtWarning, "F");
    setModuleProfile(TModuleProfile::organizer());
    // The logger is still open at this point, so the lines have to be in the file without waiting
    // for it to be freed.
    EXPECT_EQ(body(file()), QStringList({"Message: hello", "Message: hello", "Warning: F: warn"}));
}

TEST_F(CoreLog, CsvQuotesLineBreaks)
{
    {
        TLogger logger(file());
        logger.setUseCSV(true);
        logger.log("line1\nline2\rend", omtError);
    }
    // Checked on the raw bytes: the single LF and the single CR inside the quotes must stay as
    // they are, while the record itself ends in CR LF.
    EXPECT_TRUE(content(file()).contains("\r\nError,\"line1\nline2\rend\"\r\n"));
}

TEST_F(CoreLog, StartedAndStoppedLines)
{
    {
        TLogger logger(file());
        logger.log(QString::fromUtf8("Grüße €"));
    }
    const QByteArray bytes = content(file());
    // The text is UTF-8 without a byte order mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // The literal is split before the "e" because that letter is a hexadecimal digit and would
    // otherwise be read as part of the escape \x9F.
    EXPECT_TRUE(bytes.contains("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\n"));
    const QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    ASSERT_EQ(lines.size(), 4); // STARTED, message, STOPPED, nothing after the last CR LF
    expectMatch(lines[0], "===== Logging STARTED: .+ =====");
    expectMatch(lines[2], "===== Logging STOPPED: .+ =====");
    EXPECT_EQ(lines[3], "");
    // Equal counts mean that no LF stands without a CR before it.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
}

TEST_F(CoreLog, FilesThatEndEmptyOrWereNeverWritten)
{
    { TLogger never(file("never.log")); }
    // Creating a logger must not create its file; that waits for the first line.
    EXPECT_FALSE(QFile::exists(file("never.log")));

    {
        TLogger logger(file("emptied.log"));
        logger.log("x");
        // Cuts the file to nothing behind the logger's back. Freeing the logger must then delete
        // it and not leave a file with just a STOPPED line.
        QFile(file("emptied.log")).resize(0); // empty at the moment the logger is freed
    }
    EXPECT_FALSE(QFile::exists(file("emptied.log")));
}

TEST_F(CoreLog, DuplicateFolding)
{
    // A line equal to the one before it is dropped, but the comparison then starts afresh, so the
    // next equal line is written again. Of five equal lines the second and fourth go and three
    // remain. Equal lines with another between them are both kept.
    struct Case {
        QStringList written;
        QStringList expected;
    } cases[] = {
        {{"a", "a"}, {"a"}},
        {{"a", "a", "a"}, {"a", "a"}},
        {{"a", "a", "a", "a", "a"}, {"a", "a", "a"}},
        {{"a", "b", "a"}, {"a", "b", "a"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = file(("fold" + std::to_string(n++) + ".log").c_str());
        {
            TLogger logger(name);
            logger.setFoldDuplicates(true);
            for (const QString& line : c.written)
                logger.log(line);
        }
        EXPECT_EQ(body(name), c.expected) << c.written.join(",").toStdString();
    }
    {
        TLogger unfolded(file("unfolded.log")); // folding is off by default
        unfolded.log("a");
        unfolded.log("a");
    }
    EXPECT_EQ(body(file("unfolded.log")), QStringList({"a", "a"}));
}

TEST_F(CoreLog, KeepLogsAppendsOtherwiseTheOldFileGoes)
{
    // Both settings start from the same old file. Each check compares with append itself: the old
    // line must be there when it is true and gone when it is false.
    for (bool append : {false, true}) {
        QFile old(file());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old line\r\n");
        old.close();
        {
            TLogger logger(file());
            logger.setAppendFile(append);
            logger.log("new line");
        }
        const QByteArray bytes = content(file());
        // Also fixes the place of the new part: it follows the old content directly, with its own
        // STARTED line.
        EXPECT_EQ(bytes.startsWith("old line\r\n===== Logging STARTED"), append);
        EXPECT_EQ(bytes.contains("old line"), append);
        EXPECT_TRUE(bytes.contains("new line"));
    }
}

TEST_F(CoreLog, SettingsFromSwitches)
{
    // The first logger gets its switches from the environment variable alone, the second from the
    // command line alone, so each source is shown to work without the other.
    testenv::ScopedEnv var("QZV_DEBUG_PARAM", "-logCSV -logTime 2 -keepLogs");
    platform::sys::setProcessCommandLine("host");
    TLogger a(file());
    a.initWithParameters();
    EXPECT_TRUE(a.UseCSV());
    EXPECT_EQ(a.TimeLevel(), 2);
    EXPECT_TRUE(a.AppendFile());
    EXPECT_FALSE(a.LogUnit());

    testenv::ScopedEnv none("QZV_DEBUG_PARAM", std::nullopt);
    // A switch must match as a whole word, so -keepLogsX does not turn on -keepLogs. A time level
    // that is not a number leaves the level at 0.
    platform::sys::setProcessCommandLine("host -keepLogsX -logUnit -logTime x");
    TLogger b(file("b.log"));
    b.initWithParameters();
    EXPECT_FALSE(b.AppendFile());
    EXPECT_TRUE(b.LogUnit());
    EXPECT_EQ(b.TimeLevel(), 0);
    EXPECT_FALSE(b.UseCSV());
}

TEST_F(CoreLog, RollingAndStaticLogNames)
{
    // The log folder is derived from HOME, so this keeps the test, which has files deleted, inside
    // the temporary directory.
    testenv::ScopedEnv home("HOME", m_dir.file("home"));
    testenv::ScopedEnv var("QZV_DEBUG_PARAM", std::nullopt);
    platform::sys::setProcessCommandLine("host");
    setAppSubFolder("VANT-ORG");
    const QString folder = QString::fromStdString(m_dir.file("home")) + "/Corvath/VANT-ORG/log/";

    // The names contain the date with the largest unit first, so sorting by name is also sorting
    // by age.
    for (const char* old : {"bug-2020-01-01_00-00-00_000.log", "bug-2020-01-02_00-00-00_000.log",
                            "bug-2020-01-03_00-00-00_000.log"}) {
        QDir().mkpath(folder);
        QFile f(folder + old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // With a limit of 1 the two older files are deleted and the newest stays. The call returns a
    // name but creates no file, so the listing below shows just the old one.
    const QString rolling = TLogger::getRollingLogFileName("bug", 1);
    expectMatch(rolling, QRegularExpression::escape(folder) + R"(bug-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_\d{3}\.log)");
    EXPECT_EQ(QDir(folder).entryList({"bug-*.log"}, QDir::Files), QStringList({"bug-2020-01-03_00-00-00_000.log"}));

    // Without a file name the logger makes a rolling one with an empty prefix, which is why the
    // name starts with a hyphen.
    TLogger defaulted;
    expectMatch(defaulted.fileName(), QRegularExpression::escape(folder) + R"(-\d{4}-.*\.log)");

    platform::sys::setProcessCommandLine("host -staticLogs");
    // Asked for twice because a static name must not change from call to call, unlike the rolling
    // name with its time.
    EXPECT_EQ(TLogger::getRollingLogFileName("bug", 1), folder + "bug.log");
    EXPECT_EQ(TLogger::getRollingLogFileName("bug", 1), folder + "bug.log");
    EXPECT_EQ(QDir(folder).entryList({"bug-*.log"}, QDir::Files).size(), 1); // static names clean nothing up
}

TEST_F(CoreLog, CallerSearch)
{
    struct Case {
        const char* name;
        // Runs on the new logger before the call is made, since exclusions have to be in place
        // when the stack is searched.
        std::function<void(TLogger&)> arrange;
        bool method;
        QString expected;
    };
    // A method is shown with its class in front, a free function with its unit. Excluding either
    // name makes the search go on to the next caller, so the expected line moves from the helper
    // to this unit but keeps the same arguments.
    const Case cases[] = {
        {"function of another unit", [](TLogger&) {}, false, "log_helper: helperLogsCall(1, \"\") => ok"},
        {"that unit excluded", [](TLogger& l) { l.excludeSymbol("log_helper"); }, false,
         "log_tests: callerOfHelper(1, \"\") => ok"},
        {"method", [](TLogger&) {}, true, "THelperForm: logFromMethod(7)"},
        {"class excluded", [](TLogger& l) { l.excludeSymbol("THelperForm"); }, true,
         "log_tests: callerOfMethod(7)"},
        {"include overrides exclude",
         [](TLogger& l) {
             // The method belongs to this unit, so the exclusion covers it as well; naming its
             // class in includeSymbol brings it back.
             l.excludeSymbol("log_helper");
             l.includeSymbol("THelperForm");
         },
         true, "THelperForm: logFromMethod(7)"},
        {"include restricts nothing", [](TLogger& l) { l.includeSymbol("Nothing"); }, false,
         "log_helper: helperLogsCall(1, \"\") => ok"},
        {"source with -logUnit", [](TLogger& l) { l.setLogUnit(true); }, false,
         "log_helper.cpp[%LINE%]: helperLogsCall(1, \"\") => ok"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = file(("caller" + std::to_string(n++) + ".log").c_str());
        {
            TLogger logger(name);
            c.arrange(logger);
            if (c.method)
                callerOfMethod(logger);
            else
                callerOfHelper(logger);
        }
        const QStringList lines = body(name);
        ASSERT_EQ(lines.size(), 1) << c.name;
        // The helper's source line is known once it has run.
        const QString expected = QString(c.expected).replace("%LINE%", QString::number(g_helperLogLine));
        EXPECT_EQ(lines[0], expected) << c.name;
    }
}

TEST_F(CoreLog, LastCallAndSystemCallLines)
{
    {
        TLogger logger(file());
        // The logger remembers the names of this call, and the next line writes the result under
        // them, joined by a dot.
        callerOfMethod(logger);
        logger.logLastCallRes(QVariantList{5, true});
        // A system call becomes the last call as well, so the "ok" that follows is reported for
        // SQLConnect. Its arguments are joined without blanks and quoted only when needed, while
        // logCall puts a blank after each comma.
        logger.logSysCall("ODBC", "SQLConnect", QString("-1"), QVariantList{"dsn,x", "u"});
        logger.logLastCallRes("ok");
        // No result means no colon after the call, and the empty facility leaves out its prefix.
        logger.logSysCall("", "close", std::nullopt);
        logger.log("values", QVariantList{1, ""}, "Fac");
        logger.log("", QVariantList{"only"}, "");
    }
    EXPECT_EQ(body(file()), QStringList({"THelperForm: logFromMethod(7)", "THelperForm.logFromMethod => 5, True",
                                         "ODBC: SQLConnect(\"dsn,x\",u): -1", "ODBC.SQLConnect => ok", "close()",
                                         "Fac: values 1, \"\"", "only"}));
}

TEST_F(CoreLog, StackDumpAndExceptionReport)
{
    {
        TLogger logger(file());
        helperLogsStack(logger);
        try {
            throw std::runtime_error("boom");
        } catch (...) {
            // True asks for the stack dump after the exception's text; the calls with false must
            // not write one.
            logger.logException(true);
        }
        try {
            throw 42;
        } catch (...) {
            logger.logException(false);
        }
        // Reports an exception that is not being handled, from a pointer. The address passed with
        // it is turned into the unit, procedure and line that are expected below.
        logger.logException(std::make_exception_ptr(std::logic_error("late")),
                            reinterpret_cast<const void*>(&helperLogsCall), false);
        logger.logException(false); // no exception being handled: nothing
    }
    const QStringList lines = body(file());
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Call stack: probe");
    expectMatch(lines[1], R"(log_helper\.cpp\[\d+\]: log_helper\.helperLogsStack)");
    const auto report = lines.indexOf("[Exception Info]");
    // More than 1 means at least one stack line before the report, so the loop below has something
    // to check.
    ASSERT_GT(report, 1);
    for (qsizetype i = 1; i < report; ++i)
        EXPECT_FALSE(lines[i].contains("cLog")) << lines[i].toStdString(); // the logger's own frames are excluded
    EXPECT_EQ(lines[report + 1], "std::runtime_error: boom");
    EXPECT_EQ(lines[report + 2], "[Call stack dump]");
    expectMatch(lines[report + 3], R"(log_tests\.cpp\[\d+\]: .*TestBody)");
    EXPECT_TRUE(lines.contains("int"));
    const auto late = lines.indexOf("std::logic_error: late");
    ASSERT_GT(late, 0);
    expectMatch(lines[late + 1],
                R"(Unit "log_helper", Procedure "helperLogsCall", Unit "log_helper\.cpp", Line \d+)");
    // The late report is two lines and must be the last thing in the file, which also proves that
    // the call outside any handler wrote nothing.
    EXPECT_EQ(lines.size(), late + 2);
}

TEST_F(CoreLog, QuoteAsNeeded)
{
    EXPECT_EQ(TLogger::quote("plain"), "plain");
    EXPECT_EQ(TLogger::quote("a,b"), "\"a,b\"");
    EXPECT_EQ(TLogger::quote("x\"y"), "\"x\"\"y\"");
    EXPECT_EQ(TLogger::quote("l1\r\nl2"), "\"l1\r\nl2\"");
    // The quote and the separator can be replaced; here the semicolon makes quoting necessary.
    EXPECT_EQ(TLogger::quote("a;b", u'\'', u';'), "'a;b'");
    // An empty value stays empty between its commas, unlike in the logged argument lists, where it
    // is shown as two quotes.
    EXPECT_EQ(TLogger::quote(QVariantList{"a", "b,c", "", 2}), "a,\"b,c\",,2");
}

TEST_F(CoreLog, ModuleSlotForwardsOnlyWithALogger)
{
    appLog("nobody listens"); // no logger: nothing happens
    appLogStack();
    EXPECT_FALSE(hasAppLogger());
    setAppLogger(std::make_unique<TLogger>(file()));
    EXPECT_TRUE(hasAppLogger());
    // Having a logger is not enough: logging stays off until it is enabled separately.
    EXPECT_FALSE(isAppLogEnabled());
    setAppLogEnabled(true);
    appLog(12, omtDebug, "Fac");
    helperCallsAppLog();
    appLogCallRes({"a"}, {"r,1", 2}, omtInfo);
    setAppLogger(nullptr);
    EXPECT_FALSE(isAppLogEnabled()); // emptying the slot disables logging
    // The caller must be the function that used appLog..., not the forwarding function. The
    // framework names the class after fixture and test, so renaming this test changes the expected
    // text.
    EXPECT_EQ(body(file()),
              QStringList({"Debug: Fac: 12", "log_helper: helperCallsAppLog(x)",
                           "Info: CoreLog_ModuleSlotForwardsOnlyWithALogger_Test: TestBody(a) => \"r,1\",2"}));
}

TEST_F(CoreLog, MessageBoxesLogTheirCalls)
{
    // Answers each box with Yes, so that none waits for a user. IDYES is 6, which is the result
    // logged for showError, while askYesNo turns it into True.
    testenv::MsgBoxAnswer answer(IDYES);
    setAppLogger(std::make_unique<TLogger>(file()));
    setAppLogEnabled(true);
    initDebugLevel(0);
    showInfo("quiet");        // needs a debug level above 90
    showError("always", 0);   // the Organizer's error box logs at every level
    setModuleProfile(TModuleProfile::contactManager());
    showError("not here", 0); // the contact manager's only above 90
    setModuleProfile(TModuleProfile::organizer());
    // Above the limit of 90, so from here on the information, question and warning boxes log as
    // well.
    initDebugLevel(95);
    showInfo("hello");
    askYesNo("sure?");
    showWarning("careful");
    setAppLogger(nullptr);
    // Neither "quiet" nor "not here" may appear, since both were shown at level 0.
    EXPECT_EQ(body(file()), QStringList({"Error: fDialogs: showError(always, 0) => 6",
                                         "Info: fDialogs: showInfo(hello, 0)",
                                         "Question: fDialogs: askYesNo(sure?, 0) => True",
                                         "Warning: fDialogs: showWarning(careful)"}));
}

TEST_F(CoreLog, ConcurrentWritersKeepLinesWhole)
{
    {
        TLogger logger(file());
        std::vector<std::thread> threads;
        // The number is captured by value because the loop goes on changing it while the threads
        // run; the logger is shared by reference.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < 100; ++i)
                    logger.log(QString("t%1-%2").arg(t).arg(i));
            });
        // All threads must end before the block does, because the logger they use is freed there.
        for (auto& th : threads)
            th.join();
    }
    const QStringList lines = body(file());
    // Four threads with 100 lines each. The order between threads is left open; only the count and
    // the form of each line are checked, and two mixed lines would break the pattern.
    EXPECT_EQ(lines.size(), 400);
    for (const QString& line : lines)
        expectMatch(line, R"(t\d-\d+)");
}
