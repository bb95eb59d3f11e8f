#pragma once
// What the test plug-ins (the host's recording plug-in, the organizer's bus responder) share: a line appended to
// the log file an environment variable names, the host window found the way plug-ins find it, and the type
// library of a server with one plug-in class. Header-only, so a test server needs no further library; depends on
// the COM and window stand-ins and the host's plug-in type library only.

#include "platform/com/ServerKit.h"
#include "platform/sys/process.h"
#include "platform/win/winuser.h"
#include "typelibs/XQBServer_TLB.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testplugin {

// Appends pLine to the file named by the environment variable pVariable; nothing when it is unset.
inline void appendLine(const char* pVariable, const std::string& pLine)
{
    const char* path = std::getenv(pVariable);
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", pLine.c_str());
        std::fclose(f);
    }
}

// A top-level window of this thread of class "QWidget" with exactly the title pTitle (which must not be empty);
// null when none.
inline HWND findHostWindow(const std::u16string& pTitle)
{
    struct Search {
        std::u16string title;
        HWND found = nullptr;
    } search{pTitle, nullptr};
    EnumThreadWindows(
        platform::sys::currentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            char16_t cls[256];
            const int n = GetClassName(hWnd, cls, 256);
            char16_t caption[256];
            const int m = GetWindowText(hWnd, caption, 256);
            if (std::u16string(cls, n) == u"QWidget" && m > 0 && std::u16string(caption, m) == s->title) {
                s->found = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The type library of a test server: one creatable class "Plugin" implementing XQBPlugin, importing the host's
// two type libraries.
inline com::TypeLibDescription pluginTypeLibrary(
    const char16_t* pName, const GUID& pLibId, const char16_t* pHelpString, const CLSID& pClsId)
{
    com::TypeLibDescription lib;
    lib.name = pName;
    lib.libid = pLibId;
    lib.helpString = pHelpString;
    lib.imports = {{XQBServer::LIBID_XQBServer, 1, 0}, {WYICOM::LIBID_WYICOM, 1, 0}};
    lib.coclasses = {{u"Plugin", pClsId, 1, 0, com::TYPEFLAG_FCANCREATE, pHelpString,
                      com::iidOf<XQBServer::XQBPlugin>(), GUID_NULL}};
    return lib;
}

} // namespace testplugin
