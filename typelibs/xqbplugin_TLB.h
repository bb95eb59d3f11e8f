#pragma once
// The Organizer plug-in's own type library "xqbplugin": its LIBID, the two host libraries it imports, and the five
// coclasses of marvolt.so with their CLSIDs, flags and doc strings. The interfaces the coclasses implement are the
// host's (XQBServer_TLB.h, WYICOM_TLB.h); this library declares none of its own. The plug-in module builds its
// registration from typeLibrary(); the host creates "xqbplugin.Organizer" by the CLSID written there, so every
// value here is a contract with registered installations: never change one.
// Depends only on the platform's server kit and the host libraries' headers.

#include "platform/com/ServerKit.h"
#include "typelibs/XQBServer_TLB.h"

namespace xqbplugin {

inline constexpr GUID LIBID_xqbplugin = com::guidLiteral("{37C86B3E-6FBB-43E9-B6EA-776113B9C281}");
inline constexpr WORD kLibMajorVersion = 1;
inline constexpr WORD kLibMinorVersion = 0;
inline constexpr LCID kLibLocale = 1033;
inline constexpr const char16_t* kLibName = u"xqbplugin";
inline constexpr const char16_t* kLibHelpString = u"XQB Organizer Plugin";

inline constexpr CLSID CLSID_Organizer = com::guidLiteral("{95749E31-9EB1-4C86-84CE-2E7C8CB0B85E}");
inline constexpr CLSID CLSID_XQBActions = com::guidLiteral("{2C8448B6-1A12-422A-B3F0-C462DAC6AD38}");
inline constexpr CLSID CLSID_XQBAction = com::guidLiteral("{50872C01-16B5-4420-9070-6B5143FF7E2C}");
inline constexpr CLSID CLSID_XQBModuleEventListener = com::guidLiteral("{954A48FB-EC77-495C-9551-9306FF57FD5D}");
inline constexpr CLSID CLSID_XQBViewEventListener = com::guidLiteral("{8231E233-3D8B-43A1-B616-820D636D3E23}");

inline constexpr const char16_t* kOrganizerProgID = u"xqbplugin.Organizer";

inline com::TypeLibDescription typeLibrary()
{
    using namespace com;
    constexpr DWORD creatable = TYPEFLAG_FCANCREATE;
    constexpr DWORD hidden = TYPEFLAG_FCANCREATE | TYPEFLAG_FHIDDEN;

    TypeLibDescription library;
    library.name = kLibName;
    library.libid = LIBID_xqbplugin;
    library.majorVersion = kLibMajorVersion;
    library.minorVersion = kLibMinorVersion;
    library.lcid = kLibLocale;
    library.helpString = kLibHelpString;
    library.imports = {
        {XQBServer::LIBID_XQBServer, XQBServer::kLibMajorVersion, XQBServer::kLibMinorVersion},
        {WYICOM::LIBID_WYICOM, WYICOM::kLibMajorVersion, WYICOM::kLibMinorVersion},
    };
    library.coclasses = {
        {u"Organizer", CLSID_Organizer, 1, 0, creatable, u"XQB Organizer plugin", iidOf<XQBServer::XQBPlugin>(),
         GUID_NULL},
        {u"XQBActions", CLSID_XQBActions, 1, 0, hidden, u"IXQBActions for Organizer plugin",
         iidOf<XQBServer::IActions>(), GUID_NULL},
        {u"XQBAction", CLSID_XQBAction, 1, 0, hidden, u"IXQBAction for Organizer plugin",
         iidOf<XQBServer::IAction>(), iidOf<XQBServer::IActionEvents>()},
        {u"XQBModuleEventListener", CLSID_XQBModuleEventListener, 1, 0, hidden, u"TXQBModuleEventListener",
         iidOf<XQBServer::IBasketModuleEvents>(), GUID_NULL},
        {u"XQBViewEventListener", CLSID_XQBViewEventListener, 1, 0, hidden, u"TXQBViewEventListener",
         iidOf<WYICOM::IBasketViewEvents>(), GUID_NULL},
    };
    return library;
}

} // namespace xqbplugin
