/*
 * Keeps the latest throw of each thread and the latest of all threads in one process-wide store.
 * Every access to the store takes its mutex.
 */
#include "foundation/ThrowTrack.h"

#include "platform/sys/process.h"
#include "platform/sys/stacktrace.h"

#include <map>
#include <mutex>

namespace {

struct Records {
    std::mutex Lock;
    std::map<DWORD, TThrowRecord> ByThread;
    std::optional<TThrowRecord> Last;
};

Records& records()
{
    // Built on first use, so a throw during static initialisation already finds it.
    static Records instance;
    return instance;
}

} // namespace

void recordThrow(const std::type_info* pType)
{
    TThrowRecord record;
    // Skip recordThrow and the wrapper: the first entry is the throw expression's call site.
    record.Stack = platform::sys::captureStack(2);
    record.Time = QDateTime::currentDateTime();
    record.ThreadId = platform::sys::currentThreadId();
    record.Type = pType;
    // The lock is taken only after the stack was captured, so threads do not wait for each other's
    // capture.
    Records& all = records();
    std::lock_guard guard(all.Lock);
    // Copied here because the next line moves the record away.
    all.ByThread[record.ThreadId] = record;
    all.Last = std::move(record);
}

std::optional<TThrowRecord> lastThrowRecord(DWORD pThreadId)
{
    Records& all = records();
    std::lock_guard guard(all.Lock);
    const auto it = all.ByThread.find(pThreadId);
    if (it != all.ByThread.end())
        return it->second;
    return all.Last;
}

void clearThrowRecords()
{
    Records& all = records();
    std::lock_guard guard(all.Lock);
    all.ByThread.clear();
    all.Last.reset();
}
