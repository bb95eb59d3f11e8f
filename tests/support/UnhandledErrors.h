#pragma once
// Test helper: stands in for the module's handler of unhandled errors (the bug report in a server) for the scope of
// a test and records each error's message, so a test sees what reached the guard.

#include "foundation/ExceptGuard.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace testenv {

class UnhandledErrors {
public:
    UnhandledErrors()
    {
        messages().clear();
        setUnhandledExceptionEvent(&record);
    }
    ~UnhandledErrors() { setUnhandledExceptionEvent(nullptr); }
    UnhandledErrors(const UnhandledErrors&) = delete;
    UnhandledErrors& operator=(const UnhandledErrors&) = delete;

    QStringList received() const { return messages(); }

private:
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }
    static void record(std::exception_ptr pException, DWORD)
    {
        try {
            std::rethrow_exception(pException);
        } catch (const std::exception& e) {
            messages() << QString::fromUtf8(e.what());
        } catch (...) {
            messages() << QStringLiteral("(no message)");
        }
    }
};

} // namespace testenv
