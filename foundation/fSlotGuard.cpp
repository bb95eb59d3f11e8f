/*
 * Runs a callback under two nested try levels. The inner one passes whatever escapes to
 * handleFileException, which deals with file errors and throws the rest on to the outer handlers.
 */
#include "foundation/fSlotGuard.h"

#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs.h"
#include "foundation/fFileUtils.h"

#include <QString>

#include <cstdio>
#include <exception>

void runGuarded(const std::function<void()>& pBody) noexcept
{
    try {
        try {
            pBody();
        } catch (...) {
            // File errors are shown with their own text; anything else comes back here.
            handleFileException(std::current_exception(), false);
        }
    } catch (const std::exception& e) {
        // Logging or showing can throw too, and an exception leaving a noexcept function ends the
        // program, so stderr is the last resort.
        try {
            appLogException(true);
            showError(QString::fromUtf8(e.what()));
        } catch (...) {
            std::fprintf(stderr, "Unhandled error: %s\n", e.what());
        }
    } catch (...) {
        try {
            appLogException(true);
            showError(QStringLiteral("Unknown error."));
        } catch (...) {
            std::fprintf(stderr, "Unhandled error of unknown type\n");
        }
    }
}
