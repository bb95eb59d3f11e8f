/*
 * Sends mail either by filling a MapiMessage for MAPISendMail or by opening a mailto address
 * through the shell. sendMail joins the two: it packs its arguments into name=value entries,
 * SendEMailViaMAPI reads them back into a TMailMessage, and sendMailMessage turns that into the C
 * structures of MAPI. On any result but success the shell way is tried. The MAPI senders of the
 * class first check the module profile and throw when it has no MAPI mail; sendMailMessage and the
 * shell way do not check it.
 */
#include "foundation/sendmail.h"

#include "foundation/ModuleProfile.h"
#include "platform/shell/mapi.h"
#include "platform/shell/shellapi.h"

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void requireMapi(const char* pRoutine)
{
    if (!moduleProfile().HasMapiMail)
        throw std::logic_error(std::string(pRoutine) + " is not available in this module");
}

// RFC 6068: everything but the unreserved characters is percent-encoded from UTF-8; an address keeps "@" and the
// "," between several addresses.
QString percentEncoded(const QString& pText, bool pAddress)
{
    const QByteArray keep = pAddress ? QByteArrayLiteral("@,") : QByteArray();
    return QString::fromLatin1(pText.toUtf8().toPercentEncoding(keep));
}

// The first entry with the name wins, and the value is everything after that equals sign, so
// "subject=a=b" gives "a=b". A missing entry and an empty one both give an empty text.
QString mailValue(const QStringList& pMail, const QString& pName)
{
    const QString prefix = pName + u'=';
    for (const QString& line : pMail)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

} // namespace

QString TSendMailIO::mailtoAddress(const QString& pTO, const QString& pCC, const QString& pBCC,
                                   const QString& pSubject, const QString& pBody)
{
    // A CR LF pair is the mail's line break, "%0D%0A" in the address; encoding each character gives exactly that.
    QString address = QStringLiteral("mailto:") + percentEncoded(pTO, true) + QStringLiteral("?subject=") +
                      percentEncoded(pSubject, false);
    // Empty copies are left out, while the subject and body fields are written even when empty.
    if (!pCC.isEmpty())
        address += QStringLiteral("&cc=") + percentEncoded(pCC, true);
    if (!pBCC.isEmpty())
        address += QStringLiteral("&bcc=") + percentEncoded(pBCC, true);
    return address + QStringLiteral("&Body=") + percentEncoded(pBody, false);
}

int TSendMailIO::SendEMailViaShellAPI(const QString& pTO, const QString& pCC, const QString& pBCC,
                                      const QString& pSubject, const QString& pBody)
{
    const QString address = mailtoAddress(pTO, pCC, pBCC, pSubject, pBody);
    const HINSTANCE result = ShellExecuteW(GetActiveWindow(), u"open", reinterpret_cast<LPCWSTR>(address.utf16()),
                                           nullptr, nullptr, SW_SHOWNORMAL);
    // The shell returns a number in the shape of a pointer; the step through intptr_t allows
    // narrowing it to int.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}

ULONG TSendMailIO::SendEMailViaMAPI(HWND pHandle, const QStringList& pMail)
{
    requireMapi("SendEMailViaMAPI");
    TMailMessage message;
    message.Subject = mailValue(pMail, QStringLiteral("subject"));
    message.Body = mailValue(pMail, QStringLiteral("body"));
    const QString to = mailValue(pMail, QStringLiteral("to"));
    if (!to.isEmpty())
        message.Recipients.push_back({MAPI_TO, to});
    for (int i = 0;; ++i) {
        const QString path = mailValue(pMail, QStringLiteral("attachment%1").arg(i));
        if (path.isEmpty())
            break;
        message.Attachments << path;
    }
    return SendMessageViaMAPI(pHandle, message, pHandle != nullptr);
}

ULONG TSendMailIO::SendMessageViaMAPI(HWND pHandle, const TMailMessage& pMail, bool pShowDialog)
{
    requireMapi("SendMessageViaMAPI");
    return sendMailMessage(pHandle, pMail, pShowDialog);
}

ULONG sendMailMessage(HWND pHandle, const TMailMessage& pMail, bool pShowDialog)
{
    // The texts live in these buffers for the length of the call (a deque never moves its elements).
    std::deque<std::string> texts;
    // Short strings may keep their characters inside the string object, so a container that moved
    // its elements on growth would leave earlier pointers dangling.
    const auto keep = [&texts](const QString& pText) {
        texts.push_back(pText.toStdString());
        return texts.back().data();
    };

    MapiMessage message{};
    if (!pMail.Subject.isEmpty())
        message.lpszSubject = keep(pMail.Subject);
    if (!pMail.Body.isEmpty())
        message.lpszNoteText = keep(pMail.Body);

    MapiRecipDesc originator{};
    std::vector<MapiRecipDesc> recipients;
    for (const TMailRecipient& recipient : pMail.Recipients) {
        if (recipient.Address.isEmpty())
            continue;
        MapiRecipDesc desc{};
        desc.ulRecipClass = recipient.Kind;
        desc.lpszName = keep(recipient.Address);
        desc.lpszAddress = keep(QStringLiteral("SMTP:") + recipient.Address);
        // The originator goes into its own field and is not counted in nRecipCount; if several are
        // given, the last one stands.
        if (recipient.Kind == MAPI_ORIG) {
            originator = desc;
            message.lpOriginator = &originator;
        } else {
            recipients.push_back(desc);
        }
    }
    message.nRecipCount = static_cast<ULONG>(recipients.size());
    // The pointer is taken only after the loop, because push_back may move the elements.
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();

    std::vector<MapiFileDesc> files;
    for (const QString& path : pMail.Attachments) {
        if (path.isEmpty())
            continue;
        MapiFileDesc file{};
        file.nPosition = 0xFFFFFFFFu;
        file.lpszPathName = keep(path);
        // The name is what follows the last slash: "/tmp/a.pdf" gives "a.pdf".
        file.lpszFileName = keep(path.section(u'/', -1));
        files.push_back(file);
    }
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();

    const FLAGS flags = pShowDialog ? (MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_DIALOG) : (MAPI_LOGON_UI | MAPI_NEW_SESSION);
    return MAPISendMail(0, reinterpret_cast<ULONG_PTR>(pHandle), &message, flags, 0);
}

void TSendMailIO::sendMail(const QString& pMessage, const QString& pTO, const QString& pCC, const QString& pBCC,
                           const QString& pSubject, const QString& pAtt)
{
    // Checked before anything else, so a module without MAPI mail gets the exception instead of
    // the mailto fallback, and FState stays as it was.
    requireMapi("sendMail");
    QStringList mail;
    const auto add = [&mail](const QString& pName, const QString& pValue) {
        if (!pValue.isEmpty())
            mail << pName + u'=' + pValue;
    };
    add(QStringLiteral("to"), pTO);
    add(QStringLiteral("subject"), pSubject);
    add(QStringLiteral("body"), pMessage);
    const QStringList attachments = pAtt.split(u'\n');
    for (int k = 0; k < attachments.size(); ++k) {
        QString line = attachments[k];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // An empty line adds no entry but still uses up its number: "a", "", "b" become
        // attachment0 and attachment2, and reading stops at the missing attachment1.
        add(QStringLiteral("attachment%1").arg(k), line);
    }
    if (SendEMailViaMAPI(GetActiveWindow(), mail) != SUCCESS_SUCCESS) {
        // This tells that the fallback was taken, not that a mail program started: the shell's
        // result is not looked at.
        FState = 2;
        SendEMailViaShellAPI(pTO, pCC, pBCC, pSubject, pMessage);
    } else {
        FState = 0;
    }
}
