#pragma once
// sendmail: TSendMailIO, a small e-mail sender with two ways out: the mail hand-over (Simple MAPI's send: one
// recipient, subject, text and file attachments) and, as fallback, a "mailto:" address opened through the shell,
// which starts the user's mail program with recipient, copies, subject and text but no attachments. Every value
// of the address is percent-encoded as UTF-8, so "&", "#", "?" or "%" in a subject or text can neither cut the
// mail nor add fields; a CR LF pair becomes "%0D%0A". The contact manager's copy has the "mailto:" sender alone
// (module profile). The Organizer's project mail hands over a whole message: recipients of every kind in a given
// order, an originator (which the mail program does not use: it sends from its own account) and attachments.
// No Qt Widgets.

#include "platform/win/winuser.h"

#include <QString>
#include <QStringList>

#include <vector>

// One address of a hand-over; Kind is MAPI_ORIG (the originator), MAPI_TO, MAPI_CC or MAPI_BCC.
struct TMailRecipient {
    ULONG Kind = 0;
    QString Address;
};

// A whole message for the hand-over: the recipients in the order given (an originator is the message's sender,
// not a recipient), subject, text and the full paths of the files to attach. Empty texts are left out.
struct TMailMessage {
    std::vector<TMailRecipient> Recipients;
    QString Subject;
    QString Body;
    QStringList Attachments;
};

// The hand-over of a whole message in every module (the bug report sends with it; TSendMailIO's own senders are
// the Organizer's alone). Returns the MAPI result, 0 on success.
ULONG sendMailMessage(HWND pHandle, const TMailMessage& pMail, bool pShowDialog);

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
    // The hand-over of a whole message, with the mail program's compose dialog when pShowDialog (owned by
    // pHandle). Returns the MAPI result, 0 on success.
    static ULONG SendMessageViaMAPI(HWND pHandle, const TMailMessage& pMail, bool pShowDialog);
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
