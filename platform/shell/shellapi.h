#pragma once
// The shell's "open" of a document or an address (ShellExecuteW), Windows-shaped: the file or URL is handed to
// the desktop's opener (xdg-open) as its one argument. Results as on Windows: above 32 when the opener started,
// otherwise one of the error codes below. Only the "open" verb (or none) is known, and no parameters are passed.

#include "platform/win/winuser.h"

constexpr int SW_SHOWNORMAL = 1;

constexpr int SE_ERR_FNF = 2;           // the file or address's program was not found
constexpr int SE_ERR_ACCESSDENIED = 5;  // the opener failed
constexpr int SE_ERR_BAD_FORMAT = 11;   // the request itself is malformed (unknown verb, parameters given)
constexpr int SE_ERR_NOASSOC = 31;      // no program is associated (no opener, or it knows no way)

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                        INT nShowCmd);
