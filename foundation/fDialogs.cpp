/*
 * Each public question function adds its style bits and a default caption, then offers the request
 * to the dispatcher's listeners, and only an unhandled one reaches syncMessageBox. That function
 * runs the installed screen's box on the application's thread, blocking a caller on another
 * thread, or returns a cancelling answer when no box can be shown. The dispatcher, the translator
 * and the screen are module-wide atomic pointers, so asking takes no lock. A screen has to be
 * installed through setBoxScreen before the first question, or that question counts as cancelled.
 */
#include "foundation/fDialogs.h"

#include "foundation/ModuleProfile.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs_p.h"
#include "foundation/fSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// Serialises only the creation of the dispatcher; readers go through the atomic pointer below.
std::mutex g_dispatcherLock;
std::atomic<TMsgDlgDispatcher*> g_dispatcher{nullptr};

// Owns the dispatcher until the module unloads; a box asked for after that goes straight to the screen.
struct DispatcherOwner {
    std::unique_ptr<TMsgDlgDispatcher> dispatcher;
    // A destructor body runs before the members are destroyed, so the shared pointer is already
    // null when the dispatcher is deleted.
    ~DispatcherOwner() { g_dispatcher.store(nullptr); }
} g_dispatcherOwner;
std::atomic<TMsgDlgTranslator> g_translator{nullptr};

QString translated(const QString& pText)
{
    // Loaded once, so the null test and the call use the same function even if another thread
    // installs a different one in between.
    const TMsgDlgTranslator translator = g_translator.load();
    return translator ? translator(pText) : pText;
}

QString captionOr(const QString& pCaption, const char* pWord)
{
    if (!pCaption.isEmpty())
        return pCaption;
    // With the title "Plan" and the word "Error" this gives "Plan - Error"; a null word, as the
    // two questions pass, gives "Plan" alone. A caption from the caller is returned untranslated.
    const QString title = moduleAppTitle();
    return pWord ? title + QStringLiteral(" - ") + translated(QString::fromLatin1(pWord)) : title;
}

// Offers the request to the listeners; shows the box when none handles it.
int askListenersOrShow(const QString& pText, const QString& pCaption, int pFlags)
{
    // Null until getMsgDlgDispatcher is first called. A handled request returns Result exactly as
    // the listener left it, so a listener that sets no button makes the caller see 0.
    if (TMsgDlgDispatcher* dispatcher = g_dispatcher.load()) {
        TMsgDlgRec request{pCaption, pText, pFlags, 0};
        if (dispatcher->callDispProcs(&request))
            return request.Result;
    }
    return syncMessageBox(pText, pCaption, pFlags);
}

bool verbose()
{
    return isAppLogEnabled() && getDebugLevel() > 90;
}

// The module's message-box screen (installed by foundation_ui when the server loads).
std::atomic<const dialogs_detail::TBoxScreen*> g_boxScreen{nullptr};

// A box that nobody can see (no screen, or a platform without a display) must not vanish without a trace: a
// console tool or a batch run that ends because of it would otherwise end without a word.
bool boxReachesAPerson(const QCoreApplication* pApp, const dialogs_detail::TBoxScreen* pScreen)
{
    if (pApp == nullptr || pScreen == nullptr || !pScreen->canShowBoxes())
        return false;
    // Decides only about the stderr copy: on these two platforms syncMessageBox still runs the
    // box.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void writeToStderr(const QString& pCaption, const QString& pText)
{
    const QByteArray line = (pCaption + QStringLiteral(": ") + pText).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

namespace dialogs_detail {

void setBoxScreen(const TBoxScreen* pScreen)
{
    g_boxScreen.store(pScreen);
}

int cancelAnswer(int pFlags)
{
    // Masking drops the icon and default-button bits: 0x24 (Yes/No with question icon) becomes 0x4
    // and answers IDNO.
    switch (pFlags & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDCANCEL;
    }
}

} // namespace dialogs_detail

TMsgDlgDispatcher* getMsgDlgDispatcher()
{
    if (TMsgDlgDispatcher* dispatcher = g_dispatcher.load())
        return dispatcher;
    std::lock_guard lock(g_dispatcherLock);
    // Tested again under the lock, because another thread may have created the dispatcher after
    // the unlocked load above.
    if (!g_dispatcherOwner.dispatcher) {
        g_dispatcherOwner.dispatcher = std::make_unique<TMsgDlgDispatcher>();
        g_dispatcher.store(g_dispatcherOwner.dispatcher.get());
    }
    return g_dispatcherOwner.dispatcher.get();
}

void setMsgDlgTranslator(TMsgDlgTranslator pTranslator)
{
    g_translator.store(pTranslator);
}

QString msgDlgTranslate(const QString& pText)
{
    return translated(pText);
}

void showInfo(const QString& pText, int pFlags, const QString& pCaption)
{
    const int flags = pFlags | MB_ICONINFORMATION;
    askListenersOrShow(pText, captionOr(pCaption, "Information"), flags);
    if (verbose())
        appLogCall({pText, pFlags}, omtInfo);
}

bool askOkCancel(const QString& pText, int pFlags, const QString& pCaption)
{
    const int flags = pFlags | MB_OKCANCEL | MB_ICONQUESTION;
    const bool answer = askListenersOrShow(pText, captionOr(pCaption, nullptr), flags) == IDOK;
    if (verbose())
        appLogCallRes({pText, pFlags}, {answer}, omtQuestion);
    return answer;
}

bool askYesNo(const QString& pText, int pFlags, const QString& pCaption)
{
    // The type is combined by OR, so pFlags must not bring type bits of its own: MB_OKCANCEL (0x1)
    // with MB_YESNO (0x4) would give 0x5, which is Retry/Cancel.
    const int flags = pFlags | MB_YESNO | MB_ICONQUESTION;
    const bool answer = askListenersOrShow(pText, captionOr(pCaption, nullptr), flags) == IDYES;
    if (verbose())
        appLogCallRes({pText, pFlags}, {answer}, omtQuestion);
    return answer;
}

int showError(const QString& pText, int pFlags, const QString& pCaption)
{
    const int button = askListenersOrShow(pText, captionOr(pCaption, "Error"), pFlags | MB_ICONERROR);
    // Where the profile sets ErrorBoxLogsAlways, an enabled log is enough; elsewhere the debug
    // level must also be at least 91.
    if (isAppLogEnabled() && (moduleProfile().ErrorBoxLogsAlways || getDebugLevel() > 90))
        appLogCallRes({pText, pFlags}, {button}, omtError);
    return button;
}

int showWarning(const QString& pText, int pFlags, const QString& pCaption)
{
    // Logged before the box opens, so the entry exists while the user is still deciding, but it
    // holds no button.
    if (verbose())
        appLogCallArg(pText, omtWarning);
    return askListenersOrShow(pText, captionOr(pCaption, "Warning"), pFlags | MB_ICONWARNING);
}

int syncMessageBox(const QString& pText, const QString& pCaption, int pFlags)
{
    bool preferMainWindow = false;
    int flags = pFlags;
    // The flag is read in the negative: without it the main window is preferred. It is cleared
    // here so that it does not reach the screen as a style bit.
    if (moduleProfile().HasKeepOwnerFlag) {
        preferMainWindow = (flags & MSGBOX_KEEP_OWNER) == 0;
        flags &= ~MSGBOX_KEEP_OWNER;
    }
    QCoreApplication* app = QCoreApplication::instance();
    const dialogs_detail::TBoxScreen* screen = g_boxScreen.load();
    if (!boxReachesAPerson(app, screen))
        writeToStderr(pCaption, pText);
    if (app == nullptr || screen == nullptr || !screen->canShowBoxes())
        return dialogs_detail::cancelAnswer(flags);
    // Has to be a direct call, since a blocking queued call to the caller's own thread would
    // deadlock.
    if (QThread::currentThread() == app->thread())
        return screen->showMessageBox(pText, pCaption, flags, preferMainWindow);

    // Another thread: the box runs on the main thread while this one waits; a failure travels back.
    int result = 0;
    std::exception_ptr failure;
    // Capturing locals by reference works because this thread blocks until the lambda has
    // finished. The main thread must be processing events and must not itself be waiting for this
    // thread.
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                result = screen->showMessageBox(pText, pCaption, flags, preferMainWindow);
            } catch (...) {
                // The exception must not escape into Qt's event loop, so it is stored and rethrown
                // in the asking thread.
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}
