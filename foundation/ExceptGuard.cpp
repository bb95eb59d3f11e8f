/*
 * Routes an uncaught exception to one replaceable handler on the application's main thread. The
 * exception is captured inside the catch block, queued to the application object when raised on
 * another thread, and otherwise delivered at once. Without a handler it is logged, and an
 * exception escaping delivery ends in a critical log line.
 */
#include "foundation/ExceptGuard.h"

#include "foundation/fAppLogInt.h"
#include "platform/sys/process.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include <atomic>

namespace {

std::atomic<TUnhandledExceptionEvent> g_event{nullptr};

void logException(std::exception_ptr pException)
{
    try {
        std::rethrow_exception(pException);
    } catch (const std::exception& e) {
        qCritical("Unhandled error: %s", e.what());
    } catch (...) {
        qCritical("Unhandled error");
    }
    appLogException(true);
}

void deliver(std::exception_ptr pException, DWORD pThreadId)
{
    try {
        // Loaded once, so the null test and the call use the same pointer even if the event is
        // replaced meanwhile.
        const TUnhandledExceptionEvent event = g_event.load();
        if (event)
            event(pException, pThreadId);
        else
            logException(pException);
    } catch (...) {
        // The handler itself failed: nothing is left to report to.
        qCritical("The handler of unhandled errors failed");
    }
}

} // namespace

void setUnhandledExceptionEvent(TUnhandledExceptionEvent pEvent)
{
    g_event.store(pEvent);
}

void handleUnhandledException() noexcept
{
    const std::exception_ptr exception = std::current_exception();
    if (!exception)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // A thread's exception is reported on the main thread; the thread goes on.
        const DWORD thread = platform::sys::currentThreadId();
        // The lambda copies the exception_ptr, which keeps the exception alive until the queued
        // call runs.
        QMetaObject::invokeMethod(app, [exception, thread] { deliver(exception, thread); }, Qt::QueuedConnection);
        return;
    }
    deliver(exception, 0);
}
