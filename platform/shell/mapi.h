#pragma once
// Simple MAPI's send (MAPISendMail), Windows-shaped, over the desktop's mail hand-over (xdg-email): the message's
// recipients, subject, text and files become xdg-email's options, each value the argument of its option, so a
// value starting with "-" never becomes an option. Texts are UTF-8 (this system's code page). The mail program
// always opens its compose window, and it sends from its own account: an originator is not used. Results:
// SUCCESS_SUCCESS when the mail program took the message; 1 when there is no mail program (as Windows answers
// without Simple MAPI); MAPI_E_ATTACHMENT_NOT_FOUND for a missing file; MAPI_E_FAILURE otherwise.

#include "platform/wintypes.h"

using LHANDLE = ULONG_PTR;
using FLAGS = ULONG;

constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;

constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;

constexpr FLAGS MAPI_LOGON_UI = 0x1;
constexpr FLAGS MAPI_NEW_SESSION = 0x2;
constexpr FLAGS MAPI_DIALOG = 0x8;

struct MapiRecipDesc {
    ULONG ulReserved;
    ULONG ulRecipClass;
    char* lpszName;
    char* lpszAddress; // "SMTP:" + address, or the address alone
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};

struct MapiFileDesc {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    char* lpszPathName;
    char* lpszFileName;
    LPVOID lpFileType;
};

struct MapiMessage {
    ULONG ulReserved;
    char* lpszSubject;
    char* lpszNoteText;
    char* lpszMessageType;
    char* lpszDateReceived;
    char* lpszConversationID;
    FLAGS flFlags;
    MapiRecipDesc* lpOriginator;
    ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    ULONG nFileCount;
    MapiFileDesc* lpFiles;
};

ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, MapiMessage* lpMessage, FLAGS flFlags, ULONG ulReserved);
