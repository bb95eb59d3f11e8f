/*
 * Holds the process's one print backend behind a mutex and creates the CUPS one on first use.
 */
#include "platform/print/PrintBackend.h"

#include "platform/print/CupsBackend.h"

#include <mutex>

namespace print {

namespace {

struct BackendSlot {
    std::mutex lock;
    std::unique_ptr<PrintBackend> backend;
};

BackendSlot& slot()
{
    static BackendSlot s;
    return s;
}

} // namespace

// The lock guards the slot, not later use of the reference, which is good only while that backend
// lives.
PrintBackend& printBackend()
{
    BackendSlot& s = slot();
    std::lock_guard guard(s.lock);
    if (!s.backend)
        s.backend = std::make_unique<CupsBackend>();
    return *s.backend;
}

std::unique_ptr<PrintBackend> setPrintBackend(std::unique_ptr<PrintBackend> pBackend)
{
    BackendSlot& s = slot();
    std::lock_guard guard(s.lock);
    std::unique_ptr<PrintBackend> previous = std::move(s.backend);
    s.backend = std::move(pBackend);
    return previous;
}

} // namespace print
