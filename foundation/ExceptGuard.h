#pragma once
// ExceptGuard: where an exception that nobody caught goes. Every event-loop frame of a server (slots, event
// handlers, timers, posted messages and calls, window procedures, thread bodies) ends in this guard, which hands
// the exception to the module's exception event: the bug-report dialog once installExceptionHook ran (or nothing
// at all with "-disableExceptionHooking"), a log line before. COM methods do not use it: their exceptions are
// answered as HRESULTs. No Qt Widgets.

#include "platform/wintypes.h"

#include <QObject>

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// The module's exception event, called on the main thread; pThreadId is the thread the exception came from (0:
// the main thread). nullptr (the default) logs the exception.
using TUnhandledExceptionEvent = void (*)(std::exception_ptr pException, DWORD pThreadId);
void setUnhandledExceptionEvent(TUnhandledExceptionEvent pEvent);

// Called inside a catch block: hands the current exception to the module's exception event, on another thread
// through the main thread's event loop. Never throws.
void handleUnhandledException() noexcept;

// Runs pBody; an exception leaving it goes to handleUnhandledException.
template <class F>
void guarded(F&& pBody) noexcept
{
    try {
        std::forward<F>(pBody)();
    } catch (...) {
        handleUnhandledException();
    }
}

namespace guard_detail {

template <class F, class Tuple, std::size_t... I>
constexpr bool invocableWith(std::index_sequence<I...>)
{
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>&...>;
}

template <class F, class Tuple, std::size_t... I>
void invokeWith(F& pSlot, Tuple& pArgs, std::index_sequence<I...>)
{
    std::invoke(pSlot, std::get<I>(pArgs)...);
}

// Calls pSlot with the longest prefix of the signal's arguments it takes, as QObject::connect does.
template <std::size_t N, class F, class Tuple>
void callWithPrefix(F& pSlot, Tuple& pArgs)
{
    if constexpr (invocableWith<F, Tuple>(std::make_index_sequence<N>{})) {
        invokeWith(pSlot, pArgs, std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the slot cannot be called with the signal's arguments");
        if constexpr (N > 0)
            callWithPrefix<N - 1>(pSlot, pArgs);
    }
}

// A member function of the receiver as a functor; SFINAE-friendly, so the prefix search sees which arguments it
// takes.
template <class Receiver, class Member>
struct TMemberSlot {
    Receiver* FReceiver;
    Member FMember;
    template <class... A>
    auto operator()(A&... pArgs) const -> decltype(std::invoke(FMember, FReceiver, pArgs...))
    {
        return std::invoke(FMember, FReceiver, pArgs...);
    }
};

// pSlot run inside the guard with the longest prefix of the signal's arguments it takes. The explicit return type
// keeps Qt's probing of the argument count from instantiating the body.
template <class F>
auto guardedSlot(F pSlot)
{
    return [slot = std::move(pSlot)](auto&&... pArgs) mutable -> void {
        auto args = std::forward_as_tuple(pArgs...);
        guarded([&] { callWithPrefix<sizeof...(pArgs)>(slot, args); });
    };
}

} // namespace guard_detail

// QObject::connect with the slot (a functor, or a member function of the receiver) run inside the guard.
template <class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection connectGuarded(const Sender* pSender, Signal pSignal, const Receiver* pReceiver, Slot pSlot,
                                       Qt::ConnectionType pType = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<Slot>) {
        guard_detail::TMemberSlot<Receiver, Slot> member{const_cast<Receiver*>(pReceiver), pSlot};
        return QObject::connect(pSender, pSignal, pReceiver, guard_detail::guardedSlot(member), pType);
    } else {
        return QObject::connect(pSender, pSignal, pReceiver, guard_detail::guardedSlot(std::move(pSlot)), pType);
    }
}

// The three-argument form: the sender is the context of the slot.
template <class Sender, class Signal, class Slot,
          std::enable_if_t<!std::is_convertible_v<Slot, const QObject*>, int> = 0>
QMetaObject::Connection connectGuarded(const Sender* pSender, Signal pSignal, Slot pSlot)
{
    return connectGuarded(pSender, pSignal, pSender, std::move(pSlot));
}
