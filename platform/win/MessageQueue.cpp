// The per-thread side of the window emulation: posted messages travel as Qt events to a receiver object that lives
// in the window's thread; sent messages from other threads wait in the thread's incoming list, drained by a wake-up
// event on its Qt event loop or by the thread itself while it waits in a SendMessage of its own.

#include "platform/win/WindowTable_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <cstdio>
#include <exception>

namespace win::detail {
namespace {

QEvent::Type postedMessageType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type wakeType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(postedMessageType()), hWnd(hWnd), msg(msg), wParam(wParam), lParam(lParam)
    {
    }
    HWND hWnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

void complete(const std::shared_ptr<SentMessage>& item, LRESULT result)
{
    {
        std::lock_guard lock(item->sender->mutex);
        item->result = result;
        item->done = true;
    }
    item->sender->cv.notify_all();
}

// A window procedure that throws must not unwind the event loop or the waiting sender's hand-over.
LRESULT dispatchGuarded(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    try {
        return dispatchMessage(hWnd, msg, wParam, lParam);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window procedure of %p, message %u: unhandled exception: %s\n",
                     static_cast<void*>(hWnd), msg, e.what());
    } catch (...) {
        std::fprintf(stderr, "window procedure of %p, message %u: unhandled exception\n",
                     static_cast<void*>(hWnd), msg);
    }
    return 0;
}

void drainIncoming(ThreadState& state)
{
    for (;;) {
        std::shared_ptr<SentMessage> item;
        {
            std::lock_guard lock(state.mutex);
            if (state.incoming.empty())
                return;
            item = state.incoming.front();
            state.incoming.pop_front();
        }
        complete(item, dispatchGuarded(item->hWnd, item->msg, item->wParam, item->lParam));
    }
}

class ThreadReceiver : public QObject {
public:
    explicit ThreadReceiver(ThreadState* state) : m_state(state) {}

    bool event(QEvent* e) override
    {
        if (e->type() == postedMessageType()) {
            const auto* posted = static_cast<PostedMessageEvent*>(e);
            dispatchGuarded(posted->hWnd, posted->msg, posted->wParam, posted->lParam);
            return true;
        }
        if (e->type() == wakeType()) {
            drainIncoming(*m_state);
            return true;
        }
        return QObject::event(e);
    }

private:
    ThreadState* m_state; // outlives this object: the state deletes its receiver when the thread ends
};

// Ends the thread's part in the window table when the thread ends, as Windows does: its windows go away without
// messages and whoever still waits for one of them gets 0.
struct ThreadGuard {
    std::shared_ptr<ThreadState> state;

    ~ThreadGuard()
    {
        if (!state)
            return;
        auto& table = WindowTable::instance();
        {
            std::lock_guard lock(table.mutex);
            for (auto it = table.windows.begin(); it != table.windows.end();) {
                if (it->second->thread == state) {
                    if (!it->second->isWidget) {
                        const auto cls = table.classes.find({it->second->classKey, it->second->classInstance});
                        if (cls != table.classes.end())
                            --cls->second.windowCount;
                    }
                    it = table.windows.erase(it);
                } else {
                    ++it;
                }
            }
        }
        std::deque<std::shared_ptr<SentMessage>> pending;
        QObject* receiver = nullptr;
        {
            std::lock_guard lock(state->mutex);
            state->alive = false;
            pending.swap(state->incoming);
            receiver = state->receiver;
            state->receiver = nullptr;
        }
        for (const auto& item : pending)
            complete(item, 0);
        delete receiver;
    }
};

thread_local ThreadGuard t_guard;

} // namespace

std::shared_ptr<ThreadState> currentThread()
{
    if (!t_guard.state) {
        // Qt's per-thread data is made before this guard, so it is not torn down before the guard's cleanup.
        (void)QThread::currentThread();
        auto state = std::make_shared<ThreadState>();
        state->threadId = currentThreadId();
        t_guard.state = std::move(state);
    }
    return t_guard.state;
}

void ensureReceiver(ThreadState& state)
{
    {
        std::lock_guard lock(state.mutex);
        if (state.receiver)
            return;
    }
    auto* receiver = new ThreadReceiver(&state);
    std::lock_guard lock(state.mutex);
    state.receiver = receiver;
}

LRESULT dispatchMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& table = WindowTable::instance();
    WNDPROC proc = nullptr;
    bool isWidget = false;
    {
        std::lock_guard lock(table.mutex);
        const auto window = table.findLocked(hWnd);
        if (!window)
            return 0;
        proc = window->proc;
        isWidget = window->isWidget;
    }
    if (isWidget || !proc)
        return DefWindowProc(hWnd, msg, wParam, lParam);
    return proc(hWnd, msg, wParam, lParam);
}

LRESULT sendToThread(const std::shared_ptr<ThreadState>& target, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const auto self = currentThread();
    auto item = std::make_shared<SentMessage>();
    item->hWnd = hWnd;
    item->msg = msg;
    item->wParam = wParam;
    item->lParam = lParam;
    item->sender = self;
    {
        std::lock_guard lock(target->mutex);
        if (!target->alive)
            return 0;
        target->incoming.push_back(item);
        // Posted under the lock: the receiver is deleted only after alive was cleared under the same lock.
        if (target->receiver)
            QCoreApplication::postEvent(target->receiver, new QEvent(wakeType()));
    }
    target->cv.notify_all();

    std::unique_lock lock(self->mutex);
    for (;;) {
        if (item->done)
            return item->result;
        if (!self->incoming.empty()) {
            lock.unlock();
            drainIncoming(*self);
            lock.lock();
            continue;
        }
        self->cv.wait(lock);
    }
}

bool postToThread(ThreadState& target, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(target.mutex);
    if (!target.alive || !target.receiver)
        return false;
    QCoreApplication::postEvent(target.receiver, new PostedMessageEvent(hWnd, msg, wParam, lParam));
    return true;
}

} // namespace win::detail
