#pragma once
// rvlnSlotGuard: how the contact manager's windows end every handler. Qt hands an exception that leaves a slot to
// nobody (the process would end, and with it the host), so each handler runs inside guardSlot: a failure becomes
// the plain message the user knows and the window goes on. Texts by kind of failure:
//   a failed write (EUpdateError)          "EUpdateError (<message>, Code <code>)."
//   an engine or server error              "EDataBaseError (<message>)."
//   any other error                        "An error occured during operation (<message>)." (translated)
// What is no error at all (no std::exception) is passed on to the module's handler of unhandled errors. Writers
// mark their failures as EUpdateError with runUpdate. Used by the main window, its pages and tool windows. Depends
// on the SQLite wrapper, the ODBC reader's error, the plain box and the module's guard; no Qt Widgets.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "foundation/ExceptGuard.h"

#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>

namespace rvln {

// A write the engine refused (a locked or write-protected file, a full disk, a violated constraint).
class EUpdateError : public std::runtime_error {
public:
    EUpdateError(const QString& pMessage, int pCode);
    const QString& message() const { return FMessage; }
    int code() const { return FCode; }

private:
    QString FMessage;
    int FCode;
};

// Runs a write; an engine error becomes an EUpdateError with the engine's message and extended result code.
template <class Body>
decltype(auto) runUpdate(Body&& pBody)
{
    try {
        return std::forward<Body>(pBody)();
    } catch (const SqliteError& e) {
        throw EUpdateError(e.message(), e.code());
    }
}

// The message for a failure, by its kind (see above).
QString operationErrorText(const std::exception& pError);

// Runs a handler; an error is shown in the plain box and goes no further.
template <class Body>
void guardSlot(Body&& pBody) noexcept
{
    guarded([&] {
        try {
            std::forward<Body>(pBody)();
        } catch (const std::exception& e) {
            showMessage(operationErrorText(e));
        }
    });
}

} // namespace rvln
