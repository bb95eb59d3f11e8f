#pragma once
// fSlotGuard: the one guard between the module's errors and Qt's event loop. Slots, event handlers and action
// handlers of the module's windows run their work through it: an error that escapes is logged and shown in the
// error box (what the class library did for an exception in an event), file errors through handleFileException,
// so nothing unwinds into Qt. Used by the Organizer's frames and dialogs. Depends on the dialog layer, the file
// helpers and the log forwarding; no widgets.

#include <functional>
#include <utility>

// Runs pBody; an escaping error is logged and shown, never rethrown.
void runGuarded(const std::function<void()>& pBody) noexcept;

// pSlot wrapped for a signal connection: every call runs under runGuarded.
template <class Slot>
auto guardedSlot(Slot pSlot)
{
    return [slot = std::move(pSlot)](auto&&... pArgs) { runGuarded([&] { slot(pArgs...); }); };
}
