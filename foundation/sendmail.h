#pragma once
// sendmail: TSendMailIO, a small e-mail sender with two ways out: the mail hand-over (Simple MAPI's send: one
// recipient, subject, text and file attachments) and, as fallback, a "mailto:" address opened through the shell,
// which starts the user's mail program with recipient, copies, subject and text but no attachments. Every value
// of the address is percent-encoded as UTF-8, so "&", "#", "?" or "%" in a subject or text can neither cut the
// mail nor add fields; a CR LF pair becomes "%0D%0A". The contact manager's copy has the "mailto:" sender alone
// (module profile). No Qt Widgets.

#include "platform/win/winuser.h"

#include <QString>
#include <QStringList>

class TSendMailIO {
public:
    TSendMailIO() = default;

    // -1 after creation and reset; 0 after sendMail delivered through the hand-over; 2 after it fell back to the
    // "mailto:" address.
    int State() const { return FState; }
    void reset() { FState = -1; }

    // pMail: "to", "subject", "body" and "attachment0", "attachment1", ... as name=value lines (attachments up to
    // the first missing or empty one). With a window handle the mail program's compose dialog is asked for.
    // Returns the MAPI result, 0 on success.
    static ULONG SendEMailViaMAPI(HWND pHandle, const QStringList& pMail);
    // Opens mailtoAddress(...) through the shell; the shell's result (above 32 when the mail program started).
    static int SendEMailViaShellAPI(const QString& pTO, const QString& pCC, const QString& pBCC,
                                    const QString& pSubject, const QString& pBody);
    // "mailto:" + to + "?subject=" + subject [+ "&cc=" + cc] [+ "&bcc=" + bcc] + "&Body=" + body.
    static QString mailtoAddress(const QString& pTO, const QString& pCC, const QString& pBCC, const QString& pSubject,
                                 const QString& pBody);

    // pAtt holds the attachment paths, one per line (an empty line ends them). Falls back to the "mailto:" address
    // (without attachments) when the hand-over fails.
    void sendMail(const QString& pMessage, const QString& pTO, const QString& pCC, const QString& pBCC,
                  const QString& pSubject, const QString& pAtt);

private:
    int FState = -1;
};
