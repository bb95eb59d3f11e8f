#pragma once
// What an in-process COM server is made of: its type library (a table compiled into the module, not a binary
// file), the class factories it registers at load, and the four entry points over them.
//
// - ServerModule is one per server. thisServerModule() is defined by the entry-point source that add_com_server
//   (cmake/ComServer.cmake) compiles into every server, so each server has its own, with its own object and lock
//   counts and its own path (found with dladdr, made absolute). It is created on first use from the server's
//   serverTypeLibrary(), which every server defines.
// - Class factories are multi-instance (each CreateInstance makes a new object) with the threading model
//   "Apartment". Factory objects live as long as the registration and do not count as live objects.
// - DllCanUnloadNow answers S_OK only when the module has no live objects and no server locks.
// - DllRegisterServer writes, for every registered class (HKEY_CLASSES_ROOT):
//       CLSID\{clsid}                       default = the coclass's doc string
//       CLSID\{clsid}\InprocServer32        default = absolute module path, ThreadingModel = "Apartment"
//       CLSID\{clsid}\ProgID                default = <library>.<coclass>
//       CLSID\{clsid}\VersionIndependentProgID  default = <library>.<coclass>
//       CLSID\{clsid}\Version               default = the type library's version, "major.minor"
//       CLSID\{clsid}\TypeLib               default = {libid}
//       <progid>                            default = the doc string;  <progid>\CLSID  default = {clsid}
//   and for the type library:
//       TypeLib\{libid}\<major.minor in hex>          default = help string
//       TypeLib\{libid}\<ver>\0\linux64               default = absolute module path
//       TypeLib\{libid}\<ver>\FLAGS                   default = library flags, decimal
//       TypeLib\{libid}\<ver>\HELPDIR                 default = the module's folder
//   DllUnregisterServer removes exactly these (a ProgID key only while it still names our CLSID; the library's
//   key when no other version remains). Both stop at the first registry failure and return it as an HRESULT with
//   the thread's error info naming the key.
// Used by Marvolt, Rolvane and the test server. Depends on unknwn.h, ComObject.h, Safecall.h.

#include "platform/com/ComObject.h"
#include "platform/com/Safecall.h"
#include "platform/com/unknwn.h"

#include <functional>
#include <string>
#include <vector>

namespace com {

// Type flags of a coclass: Windows' TYPEFLAG values.
constexpr DWORD TYPEFLAG_FAPPOBJECT = 0x01;
constexpr DWORD TYPEFLAG_FCANCREATE = 0x02;
constexpr DWORD TYPEFLAG_FLICENSED = 0x04;
constexpr DWORD TYPEFLAG_FHIDDEN = 0x10;
constexpr DWORD TYPEFLAG_FCONTROL = 0x20;
constexpr DWORD TYPEFLAG_FDUAL = 0x40;
constexpr DWORD TYPEFLAG_FOLEAUTOMATION = 0x100;

struct CoClassDescription {
    std::u16string name;       // coclass name; the ProgID is <library name>.<name>
    CLSID clsid;
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    DWORD flags = TYPEFLAG_FCANCREATE;
    std::u16string docString;
    IID defaultInterface = GUID_NULL;
    IID defaultSource = GUID_NULL;  // GUID_NULL: no outgoing interface
};

struct TypeLibReference {
    GUID libid;
    WORD majorVersion;
    WORD minorVersion;
};

struct TypeLibDescription {
    std::u16string name;
    GUID libid;
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    LCID lcid = 0;
    std::u16string helpString;
    DWORD flags = 0;  // LIBFLAGS, written to FLAGS
    std::vector<TypeLibReference> imports;
    std::vector<CoClassDescription> coclasses;
};

class ServerModule {
public:
    // Makes a new object and answers QueryInterface(riid) on it; runs under comGuard.
    using Creator = std::function<HRESULT(REFIID riid, void** object)>;

    // anchor: any address inside the server (its path is found from it); counters: the server's own.
    ServerModule(const void* anchor, ModuleCounters& counters, TypeLibDescription library);
    ~ServerModule();
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    const TypeLibDescription& typeLibrary() const noexcept { return m_library; }
    // The coclass of the type library with that CLSID, or null.
    const CoClassDescription* coclass(REFCLSID clsid) const noexcept;
    std::u16string progId(const CoClassDescription& coclass) const;

    // Registers the factory of a coclass of the type library (std::invalid_argument when the library has none
    // with that CLSID); a second registration of the same CLSID replaces the first.
    void registerClass(REFCLSID clsid, Creator create);
    template <class T>
    void registerClass(REFCLSID clsid)
    {
        registerClass(clsid, [](REFIID riid, void** object) { return make<T>()->QueryInterface(riid, object); });
    }
    void revokeClass(REFCLSID clsid) noexcept;
    bool hasClass(REFCLSID clsid) const noexcept;

    // True when every library the type library imports is registered (TypeLib\{libid}\<ver> with a path).
    bool importsRegistered() const;

    // Absolute path of the module, and its folder.
    const std::string& path() const noexcept { return m_path; }
    std::string folder() const;
    ModuleCounters& counters() const noexcept { return m_counters; }

    // The entry points' work.
    HRESULT getClassObject(REFCLSID clsid, REFIID riid, void** object) noexcept;
    HRESULT canUnloadNow() const noexcept;
    HRESULT registerServer() noexcept;
    HRESULT unregisterServer() noexcept;

private:
    class Factory;
    struct Registration;
    std::string m_path;
    ModuleCounters& m_counters;
    TypeLibDescription m_library;
    std::vector<Registration> m_classes;
    std::vector<Factory*> m_revoked;
};

// The calling server's module (defined in each server by the entry-point source of add_com_server).
ServerModule& thisServerModule();
// The server's type library; each server defines it (called once, when thisServerModule() is first used).
TypeLibDescription serverTypeLibrary();

// Registers a class for the lifetime of a static object, in the order of the server's unit initialisations;
// the registration is revoked when the module unloads. Inline: it must bind the server's own thisServerModule().
class ClassRegistration {
public:
    ClassRegistration(REFCLSID clsid, ServerModule::Creator create) : m_clsid(clsid)
    {
        thisServerModule().registerClass(clsid, std::move(create));
    }
    ~ClassRegistration() { thisServerModule().revokeClass(m_clsid); }
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    CLSID m_clsid;
};

} // namespace com

// The four entry points a server exports (defined by the entry-point source of add_com_server).
#define COM_SERVER_EXPORT __attribute__((visibility("default")))
extern "C" {
COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
COM_SERVER_EXPORT HRESULT DllCanUnloadNow();
COM_SERVER_EXPORT HRESULT DllRegisterServer();
COM_SERVER_EXPORT HRESULT DllUnregisterServer();
}
