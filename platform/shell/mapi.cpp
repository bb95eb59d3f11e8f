/*
 * Turns a MAPI message into an argument list for xdg-email and its outcome back into a MAPI code.
 * Recipients come first, then subject, body and attachments, each passing through addOption, which
 * drops empty values. The null checks in text and in the loops let a caller leave out any field of
 * the message.
 */
#include "platform/shell/mapi.h"

#include "platform/shell/launch.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// Views the caller's memory without copying; null reads as empty, which addOption then skips.
std::string_view text(const char* value)
{
    return value ? std::string_view(value) : std::string_view();
}

// The recipient's address without the "SMTP:" transport prefix; its name when it has no address.
std::string addressOf(const MapiRecipDesc& recipient)
{
    std::string_view address = text(recipient.lpszAddress);
    if (address.size() >= 5 && (address.substr(0, 5) == "SMTP:" || address.substr(0, 5) == "smtp:"))
        address.remove_prefix(5);
    return std::string(address.empty() ? text(recipient.lpszName) : address);
}

// xdg-email refuses an option with an empty value: empty values are left out.
void addOption(std::vector<std::string>& arguments, const char* option, std::string_view value)
{
    if (value.empty())
        return;
    arguments.emplace_back(option);
    arguments.emplace_back(value);
}

} // namespace

ULONG MAPISendMail(LHANDLE, ULONG_PTR, MapiMessage* lpMessage, FLAGS, ULONG)
{
    if (lpMessage == nullptr)
        return MAPI_E_FAILURE;
    std::vector<std::string> arguments{"--utf8"};
    // The pointer is tested along with the count, so a count with a null array adds no recipients.
    for (ULONG i = 0; i < lpMessage->nRecipCount && lpMessage->lpRecips; ++i) {
        const MapiRecipDesc& recipient = lpMessage->lpRecips[i];
        // Any class other than CC and BCC, unknown ones included, maps to "--to"; the originator
        // is filtered out just below.
        const char* option = recipient.ulRecipClass == MAPI_CC    ? "--cc"
                             : recipient.ulRecipClass == MAPI_BCC ? "--bcc"
                                                                  : "--to";
        if (recipient.ulRecipClass != MAPI_ORIG)
            addOption(arguments, option, addressOf(recipient));
    }
    addOption(arguments, "--subject", text(lpMessage->lpszSubject));
    addOption(arguments, "--body", text(lpMessage->lpszNoteText));
    for (ULONG i = 0; i < lpMessage->nFileCount && lpMessage->lpFiles; ++i)
        addOption(arguments, "--attach", text(lpMessage->lpFiles[i].lpszPathName));

    const platform::shell::LaunchResult launched = platform::shell::launchProgram("xdg-email", arguments);
    switch (launched.outcome) {
    case platform::shell::LaunchOutcome::NotFound:
        return MAPI_USER_ABORT;
    // A compose window still open after the wait counts as success, though whether the user sends
    // the mail is not known here.
    case platform::shell::LaunchOutcome::StillRunning:
        return SUCCESS_SUCCESS;
    case platform::shell::LaunchOutcome::Exited:
        break;
    }
    // xdg-email's exit codes: 0 done, 2 a file is missing, 3 no mail program; others failed.
    switch (launched.exitCode) {
    case 0:
        return SUCCESS_SUCCESS;
    case 2:
        return MAPI_E_ATTACHMENT_NOT_FOUND;
    case 3:
        return MAPI_USER_ABORT;
    // Also covers a launcher killed by a signal (128 and up) and an unknown status (-1).
    default:
        return MAPI_E_FAILURE;
    }
}
