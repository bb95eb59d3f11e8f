#pragma once
// ThrowTrack: where the module's exceptions were thrown. A server links ThrowWrap (the wrapper of the C++
// runtime's throw, per module through the linker's --wrap), which records the thrower's stack, time and thread
// here; the bug report reads the record of the exception it shows. A throw inside the C++ library itself (or in a
// module built without the wrapper) leaves no record. No Qt Widgets.

#include "platform/wintypes.h"

#include <QDateTime>

#include <optional>
#include <typeinfo>
#include <vector>

struct TThrowRecord {
    std::vector<const void*> Stack; // call sites, innermost first; Stack[0] is the throw site
    QDateTime Time;
    DWORD ThreadId = 0;
    const std::type_info* Type = nullptr;
};

// Called by the wrapper for every throw of this module.
void recordThrow(const std::type_info* pType);
// The last throw recorded on that thread, or else the last one of any thread.
std::optional<TThrowRecord> lastThrowRecord(DWORD pThreadId);
// Forgets every record (tests).
void clearThrowRecords();
