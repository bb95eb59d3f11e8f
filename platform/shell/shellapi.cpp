/*
 * Checks the request, converts the file name to UTF-8 and hands it to xdg-open through
 * launchProgram. The launch outcome is sorted first, and the exit code matters only when the
 * opener has ended.
 */
#include "platform/shell/shellapi.h"

#include "platform/registry/utf.h"
#include "platform/shell/launch.h"

#include <cstdint>

namespace {

// Carries a plain number in the handle type; it is not a real handle and must not be used as one.
HINSTANCE result(std::intptr_t code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

std::u16string_view view(LPCWSTR text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR, INT)
{
    const std::u16string_view verb = view(lpOperation);
    // Tested before the file name, so a request with both faults reports a bad format.
    if ((!verb.empty() && verb != u"open") || !view(lpParameters).empty())
        return result(SE_ERR_BAD_FORMAT);
    const std::string file = utf16ToUtf8(view(lpFile));
    if (file.empty())
        return result(SE_ERR_FNF);
    const platform::shell::LaunchResult launched = platform::shell::launchProgram("xdg-open", {file});
    switch (launched.outcome) {
    case platform::shell::LaunchOutcome::NotFound:
        return result(SE_ERR_NOASSOC);
    case platform::shell::LaunchOutcome::StillRunning:
        // 42 is simply a value above 32, the range callers read as success.
        return result(42);
    case platform::shell::LaunchOutcome::Exited:
        break;
    }
    // xdg-open's exit codes: 0 done, 1 syntax, 2 file missing, 3 no way to open it, 4 the opener failed.
    switch (launched.exitCode) {
    case 0:
        return result(42);
    case 1:
        return result(SE_ERR_BAD_FORMAT);
    case 2:
        return result(SE_ERR_FNF);
    case 3:
        return result(SE_ERR_NOASSOC);
    default:
        return result(SE_ERR_ACCESSDENIED);
    }
}
