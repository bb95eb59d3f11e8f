/*
 * Puts questions and messages through the dialog helpers and checks the answer, caption, style
 * bits and appearance. A request goes to the registered listeners first; testenv::MsgBoxAnswer
 * answers it there, so no box opens. Where no listener handles it, a real QMessageBox runs, and a
 * BoxAnswerer created beforehand on the main thread answers it from a timer while the call is
 * blocked. The application title and the translator are module-wide state, which the CoreDialogs
 * fixture sets or clears around every test.
 */
#include "foundation/fDialogs.h"

#include "foundation/ModuleProfile.h"
#include "tests/support/MsgBoxAnswer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// What a box looked like when it appeared, and how the test answered it.
struct SeenBox {
    // Set by the first box and never cleared, so it also keeps poll() from answering a second one.
    bool seen = false;
    bool onMainThread = false;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QImage textPicture; // the box's text as drawn
};

// Watches for the next message box on the main thread and answers it with a click or a key.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::function<void(QMessageBox*)> pAnswer) : m_answer(std::move(pAnswer))
    {
        m_timer.setInterval(5);
        // The lambda holds this, so the object must stay where it was built. click() and key()
        // return a fresh temporary, which C++17 constructs directly in the caller's variable
        // without a move.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    static BoxAnswerer click(QMessageBox::StandardButton pButton)
    {
        // pButton must be one of the box's own buttons, because QMessageBox::button() returns null
        // for others.
        return BoxAnswerer([pButton](QMessageBox* box) { QTest::mouseClick(box->button(pButton), Qt::LeftButton); });
    }
    static BoxAnswerer key(Qt::Key pKey)
    {
        // The key goes to the box itself, so its default button or its escape button decides the
        // answer.
        return BoxAnswerer([pKey](QMessageBox* box) { QTest::keyClick(box, pKey); });
    }
    const SeenBox& seen() const { return m_seen; }

private:
    void poll()
    {
        // Null until a modal widget is up, and the cast also rejects modal widgets of other types;
        // the timer then tries again 5 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || m_seen.seen)
            return;
        m_seen.seen = true;
        // Checks both the thread running this code and the thread the box belongs to.
        m_seen.onMainThread = QThread::currentThread() == qApp->thread() && box->thread() == qApp->thread();
        m_seen.title = box->windowTitle();
        m_seen.text = box->text();
        m_seen.format = box->textFormat();
        m_seen.icon = box->icon();
        m_seen.buttons = box->standardButtons();
        m_seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        // The label is found by the object name Qt gives it. If it isn't found the picture stays
        // null, which the line-break test checks before comparing. The grab has to come before the
        // answer closes the box.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            m_seen.textPicture = label->grab().toImage();
        // Everything is recorded and the timer stopped before answering, since the answer closes
        // the box and lets the blocked caller continue.
        m_timer.stop();
        m_answer(box);
    }

    std::function<void(QMessageBox*)> m_answer;
    QTimer m_timer;
    SeenBox m_seen;
};

// Records requests without answering them, so the box appears.
struct PassiveListener {
    std::vector<TMsgDlgRec> seen;
    void onRequest(const PMsgDlgRec& p, bool&)
    {
        // Copied before Result is written, so seen keeps the request as it was offered.
        seen.push_back(*p);
        p->Result = IDOK; // ignored: not handled
    }
    TMsgDlgDispatcher::TDPProc proc() { return TMsgDlgDispatcher::method<&PassiveListener::onRequest>(this); }
};

class CoreDialogs : public ::testing::Test {
protected:
    void SetUp() override { setModuleAppTitle("Organizer"); }
    // Without this, the title and translator of one test would carry over into the next.
    void TearDown() override
    {
        setModuleAppTitle(QString());
        setMsgDlgTranslator(nullptr);
    }
};

} // namespace

TEST_F(CoreDialogs, ListenersAnswerEveryBox)
{
    // The helpers return bool, int or nothing; call wraps them to a number so that one table
    // covers them all, with 1 for a positive answer and 0 for a negative one.
    struct Case {
        const char* name;
        std::function<int(int flags, const QString& caption)> call; // the box's answer as a number
        int flags;
        const char* caption;
        int answer;
        int expected;
        int expectedFlags;
        const char* expectedCaption;
    };
    // The expected flags are the caller's bits plus those the helper adds: 0x121 is OK/Cancel 0x1,
    // question icon 0x20 and second default button 0x100; 0x15 is Retry/Cancel 0x5 and error icon
    // 0x10. An empty caption falls back to the application title, while "Own" is used as given.
    const Case cases[] = {
        {"OK/Cancel with default-button bit, OK", [](int f, const QString& c) { return int(askOkCancel("Go?", f, c)); },
         MB_DEFBUTTON2, "", IDOK, 1, 0x121, "Organizer"},
        {"OK/Cancel, Cancel", [](int f, const QString& c) { return int(askOkCancel("Go?", f, c)); }, 0, "", IDCANCEL,
         0, 0x21, "Organizer"},
        {"Yes/No, Yes", [](int f, const QString& c) { return int(askYesNo("Sure?", f, c)); }, 0, "", IDYES, 1, 0x24,
         "Organizer"},
        {"Yes/No, No", [](int f, const QString& c) { return int(askYesNo("Sure?", f, c)); }, 0, "Own", IDNO, 0, 0x24,
         "Own"},
        {"error", [](int f, const QString& c) { return showError("Failed", f, c); }, MB_RETRYCANCEL, "", IDRETRY,
         IDRETRY, 0x15, "Organizer - Error"},
        {"warning", [](int f, const QString& c) { return showWarning("Careful", f, c); }, 0, "", IDOK, IDOK, 0x30,
         "Organizer - Warning"},
        {"info", [](int f, const QString& c) { showInfo("Done", f, c); return 0; }, 0, "", IDOK, 0, 0x40,
         "Organizer - Information"},
    };
    for (const auto& c : cases) {
        testenv::MsgBoxAnswer answer(c.answer);
        EXPECT_EQ(c.call(c.flags, c.caption), c.expected) << c.name;
        // Asserted, not just expected, because last() below needs a recorded request.
        ASSERT_EQ(answer.count(), 1) << c.name;
        EXPECT_EQ(answer.last().Flags, c.expectedFlags) << c.name;
        EXPECT_EQ(answer.last().Caption, c.expectedCaption) << c.name;
        EXPECT_EQ(answer.last().Result, 0) << c.name; // as offered: no answer before the dispatch
    }
    // The box words go through the translation layer at the time of the call.
    setMsgDlgTranslator([](const QString& word) { return word == "Error" ? QString("Fehler") : word; });
    testenv::MsgBoxAnswer answer(IDOK);
    showError("x");
    EXPECT_EQ(answer.last().Caption, "Organizer - Fehler");
}

TEST_F(CoreDialogs, UnansweredRequestShowsTheBox)
{
    PassiveListener passive;
    getMsgDlgDispatcher()->addListener(passive.proc());
    {
        auto answerer = BoxAnswerer::click(QMessageBox::No);
        EXPECT_FALSE(askYesNo("Delete the contact?"));
        EXPECT_TRUE(answerer.seen().seen);
        EXPECT_EQ(answerer.seen().title, "Organizer");
        EXPECT_EQ(answerer.seen().icon, QMessageBox::Question);
        EXPECT_EQ(answerer.seen().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    {
        auto answerer = BoxAnswerer::click(QMessageBox::Retry);
        EXPECT_EQ(showError("Disk full", MB_ABORTRETRYIGNORE), IDRETRY);
        EXPECT_EQ(answerer.seen().title, "Organizer - Error");
        EXPECT_EQ(answerer.seen().icon, QMessageBox::Critical);
    }
    // The dispatcher outlives this test, so the listener must be taken out before passive goes out
    // of scope. proc() builds an equal value again from the same object and method.
    getMsgDlgDispatcher()->delListener(passive.proc());
    ASSERT_EQ(passive.seen.size(), 2u);
    EXPECT_EQ(passive.seen[0].Text, "Delete the contact?");
}

TEST_F(CoreDialogs, BoxIsBuiltFromTheStyleBits)
{
    {
        auto answerer = BoxAnswerer::key(Qt::Key_Return);
        // Return presses the default button, so IDNO proves that MB_DEFBUTTON2 chose the second of
        // Yes, No and Cancel. The tags must come through as plain text.
        EXPECT_EQ(syncMessageBox("<b>not bold</b>", "Caption", MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2), IDNO);
        const SeenBox& s = answerer.seen();
        EXPECT_EQ(s.title, "Caption");
        EXPECT_EQ(s.text, "<b>not bold</b>");
        EXPECT_EQ(s.format, Qt::PlainText);
        EXPECT_EQ(s.icon, QMessageBox::Warning);
        EXPECT_EQ(s.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(s.defaultButton, QMessageBox::No);
    }
    // Return gives the default button and Escape the cancelling one. A box with OK alone answers
    // IDOK even to Escape, and the third button of Abort/Retry/Ignore is Ignore.
    struct Case {
        int flags;
        Qt::Key key;
        int expected;
    } cases[] = {
        {MB_OK, Qt::Key_Return, IDOK},
        {MB_OK | MSGBOX_KEEP_OWNER, Qt::Key_Escape, IDOK},
        {MB_OKCANCEL, Qt::Key_Escape, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, Qt::Key_Return, IDCANCEL},
        {MB_RETRYCANCEL, Qt::Key_Return, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, Qt::Key_Return, IDIGNORE},
    };
    for (const auto& c : cases) {
        auto answerer = BoxAnswerer::key(c.key);
        EXPECT_EQ(syncMessageBox("text", "caption", c.flags), c.expected) << c.flags;
    }
}

// Callers join the lines of a box with CR LF, as Windows boxes take them: two lines, no stray character.
TEST_F(CoreDialogs, LinesJoinedByCrLfShowAsTwoLines)
{
    const auto picture = [](const QString& pText) {
        auto answerer = BoxAnswerer::key(Qt::Key_Return);
        showInfo(pText);
        return answerer.seen().textPicture;
    };
    const QImage crLf = picture(QStringLiteral("First line.\r\nSecond line."));
    const QImage lf = picture(QStringLiteral("First line.\nSecond line."));
    const QImage oneLine = picture(QStringLiteral("First line."));
    // Two null pictures would compare equal, so this comes first.
    ASSERT_FALSE(crLf.isNull());
    EXPECT_EQ(crLf, lf);
    // Equality alone would also hold if both texts were drawn on one line; the greater height
    // rules that out.
    EXPECT_GT(crLf.height(), oneLine.height());
}

TEST_F(CoreDialogs, WorkerThreadBoxRunsOnTheMainThread)
{
    auto answerer = BoxAnswerer::click(QMessageBox::Retry);
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker([&] {
        // result is a plain int: the main thread reads it only after the join.
        result = showWarning("Printer offline", MB_RETRYCANCEL);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    // The main thread has to keep processing events here, because the worker waits for a box that
    // runs on this thread; the answerer's timer needs them too. The loop gives up after ten
    // seconds.
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, IDRETRY);
    EXPECT_TRUE(answerer.seen().onMainThread);
    EXPECT_EQ(answerer.seen().title, "Organizer - Warning");
}

TEST_F(CoreDialogs, ListenersRunOnTheCallingThread)
{
    testenv::MsgBoxAnswer answer(IDYES);
    bool yes = false;
    std::thread worker([&] { yes = askYesNo("From a worker"); });
    worker.join(); // no event loop needed: the listener answers on the worker
    EXPECT_TRUE(yes);
    EXPECT_EQ(answer.count(), 1);
}

TEST_F(CoreDialogs, LatestHelperAnswersFirst)
{
    testenv::MsgBoxAnswer outer(IDNO);
    {
        // Answers are used in the order given, one per request.
        testenv::MsgBoxAnswer inner({IDYES, IDNO});
        EXPECT_TRUE(askYesNo("1"));
        EXPECT_FALSE(askYesNo("2"));
        EXPECT_FALSE(askYesNo("3")); // the last answer repeats
        EXPECT_EQ(inner.count(), 3);
    }
    EXPECT_FALSE(askYesNo("4"));
    // The inner helper handled the first three requests, which ended their dispatch, so the outer
    // one saw just "4".
    EXPECT_EQ(outer.count(), 1);
}
