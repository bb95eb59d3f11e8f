/*
 * Turns a CLSID into a live object: the registry gives the module path, the module is opened once
 * and cached, and its DllGetClassObject supplies the factory. CoCreateInstance goes through
 * CoGetClassObject, which refuses a thread that has not entered an apartment. Apartment state is
 * per thread, while the module cache is shared by the process under one lock and shrinks only in
 * CoFreeUnusedLibraries. ProgID and type-library lookups read the registry alone and need no
 * apartment.
 */
#include "platform/com/combase.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/registry/RegKey.h"

#include <dlfcn.h>

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// ---- apartments -----------------------------------------------------------------------------------------------

// A thread is in no apartment until its first CoInitialize(Ex), then in the kind that call chose until the matching
// last CoUninitialize. Invariant: kind is None exactly when count is 0.
enum class ApartmentKind { None, SingleThreaded, MultiThreaded };

class Apartment {
public:
    // Nested calls only count: single-threaded twice gives S_OK then S_FALSE with the count at 2.
    // A multithreaded request then fails and leaves the count at 2, so a failed call must not be
    // paired with CoUninitialize.
    HRESULT enter(ApartmentKind wanted)
    {
        checkInvariant();
        switch (m_kind) {
        case ApartmentKind::None:
            m_kind = wanted;
            m_count = 1;
            return S_OK;
        case ApartmentKind::SingleThreaded:
        case ApartmentKind::MultiThreaded:
            if (m_kind != wanted)
                return RPC_E_CHANGED_MODE;
            ++m_count;
            return S_FALSE;
        }
        return E_UNEXPECTED;
    }
    // True when this was the thread's last initialisation.
    bool leave()
    {
        checkInvariant();
        switch (m_kind) {
        // An unmatched leave is ignored here; decrementing would wrap the unsigned count.
        case ApartmentKind::None:
            return false;
        case ApartmentKind::SingleThreaded:
        case ApartmentKind::MultiThreaded:
            if (--m_count > 0)
                return false;
            // Back to None, so the thread may choose the other model next time.
            m_kind = ApartmentKind::None;
            return true;
        }
        return false;
    }
    bool entered() const { return m_kind != ApartmentKind::None; }

private:
    void checkInvariant() const { assert((m_kind == ApartmentKind::None) == (m_count == 0)); }

    ApartmentKind m_kind = ApartmentKind::None;
    ULONG m_count = 0;
};
// One instance per thread, hence no lock; a new thread starts outside any apartment whatever the
// others did.
thread_local Apartment t_apartment;

// ---- loaded servers -------------------------------------------------------------------------------------------

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT (*)();

// The function pointers are valid only while handle is open, so closing the module and erasing its
// entry belong together.
struct LoadedServer {
    void* handle;
    GetClassObjectFn getClassObject;
    CanUnloadNowFn canUnloadNow;  // may be null: such a module stays loaded
};

// Keyed by the module's resolved path, so two spellings of one file share one handle. The lock is recursive
// because a server's load-time initialisation may itself activate classes of another server.
struct ServerCache {
    std::recursive_mutex lock;
    std::map<std::string, LoadedServer> servers;
};

// Built on first call, so activation from another unit's static initialiser already finds a usable
// cache.
ServerCache& cache()
{
    static ServerCache instance;
    return instance;
}

// Records the message as error info and returns hr unchanged, letting callers report and fail in
// one statement.
HRESULT failWith(HRESULT hr, const std::string& message)
{
    com::setErrorInfo({}, com::utf8ToUtf16(message));
    return hr;
}

HRESULT loadServer(const std::string& registeredPath, LoadedServer* out)
{
    char resolved[PATH_MAX];
    if (!realpath(registeredPath.c_str(), resolved))
        return failWith(CO_E_DLLNOTFOUND, "The registered server \"" + registeredPath + "\" does not exist.");
    auto& c = cache();
    // Held across dlopen, so two threads asking for the same module cannot both miss the cache and
    // load it.
    std::lock_guard guard(c.lock);
    if (const auto it = c.servers.find(resolved); it != c.servers.end()) {
        *out = it->second;
        return S_OK;
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the identically named entry points of different servers apart.
    void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Reading dlerror also clears it, so the text is fetched once and kept.
        const char* why = dlerror();
        return failWith(CO_E_DLLNOTFOUND, std::string("Cannot load \"") + resolved + "\": " + (why ? why : "unknown error"));
    }
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (!getClassObject) {
        // The handle is not in the cache yet, so nothing else would close it.
        dlclose(handle);
        return failWith(CO_E_ERRORINDLL, std::string("\"") + resolved + "\" has no DllGetClassObject.");
    }
    LoadedServer server{handle, getClassObject, reinterpret_cast<CanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"))};
    c.servers.emplace(resolved, server);
    *out = server;
    return S_OK;
}

std::u16string clsidKey(REFCLSID clsid)
{
    return u"CLSID\\" + com::guidToString(clsid);
}

struct Version {
    unsigned major;
    unsigned minor;
};

// "major.minor" in hex, as Windows names type-library version keys.
bool parseVersion(std::u16string_view text, Version* v)
{
    const std::string s = com::utf16ToUtf8(text);
    unsigned major = 0, minor = 0;
    int consumed = 0;
    // %n stores how many characters were read and is not counted in the result. "1.a" gives 1 and
    // 10; "1.2 beta" stops after 3 of 8 characters and is rejected.
    if (std::sscanf(s.c_str(), "%x.%x%n", &major, &minor, &consumed) != 2 || consumed != static_cast<int>(s.size()))
        return false;
    *v = {major, minor};
    return true;
}

} // namespace

namespace com {

// A higher minor version also counts: asking for 1.2 succeeds when only 1.5 is registered.
bool isTypeLibRegistered(REFGUID libid, WORD major, WORD minor)
{
    BSTR path = nullptr;
    const HRESULT hr = QueryPathOfRegTypeLib(libid, major, minor, 0, &path);
    SysFreeString(path);
    return hr == S_OK;
}

std::size_t loadedServerCount()
{
    auto& c = cache();
    std::lock_guard guard(c.lock);
    return c.servers.size();
}

} // namespace com

extern "C" {

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD coInit)
{
    // Only this bit decides; other flags are ignored, and 0 means multithreaded.
    return t_apartment.enter((coInit & COINIT_APARTMENTTHREADED) ? ApartmentKind::SingleThreaded
                                                                 : ApartmentKind::MultiThreaded);
}

void CoUninitialize()
{
    if (t_apartment.leave())
        SetErrorInfo(0, nullptr);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (!t_apartment.entered())
        return CO_E_NOTINITIALIZED;
    // Any mask containing the in-process bit passes, CLSCTX_ALL included; CLSCTX_LOCAL_SERVER
    // alone does not.
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    const auto path = readRegString_nothrow(HKEY_CLASSES_ROOT, clsidKey(clsid) + u"\\InprocServer32");
    if (!path || path->empty())
        return REGDB_E_CLASSNOTREG;
    LoadedServer server;
    const HRESULT hr = loadServer(com::utf16ToUtf8(*path), &server);
    if (FAILED(hr))
        return hr;
    return server.getClassObject(clsid, riid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    com::ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.put_void());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, riid, object);
}

// On failure *clsid keeps its previous value.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    const auto text = readRegString_nothrow(HKEY_CLASSES_ROOT, std::u16string(progId) + u"\\CLSID");
    if (!text)
        return CO_E_CLASSSTRING;
    const auto parsed = com::parseGuid(*text);
    if (!parsed)
        return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId)
        return E_INVALIDARG;
    *progId = nullptr;
    const auto text = readRegString_nothrow(HKEY_CLASSES_ROOT, clsidKey(clsid) + u"\\ProgID");
    if (!text || text->empty())
        return REGDB_E_CLASSNOTREG;
    // One extra character for the terminator, which copy does not write. The caller releases the
    // buffer with CoTaskMemFree.
    auto* buffer = static_cast<LPOLESTR>(CoTaskMemAlloc((text->size() + 1) * sizeof(OLECHAR)));
    if (!buffer)
        return E_OUTOFMEMORY;
    text->copy(buffer, text->size());
    buffer[text->size()] = 0;
    *progId = buffer;
    return S_OK;
}

void CoFreeUnusedLibraries()
{
    auto& c = cache();
    std::lock_guard guard(c.lock);
    for (auto it = c.servers.begin(); it != c.servers.end();) {
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            dlclose(it->second.handle);
            // erase returns the next entry; the erased iterator could not be advanced.
            it = c.servers.erase(it);
        } else {
            ++it;
        }
    }
}

void* CoTaskMemAlloc(std::size_t size)
{
    // malloc(0) may return null, which callers would take for exhausted memory.
    return std::malloc(size ? size : 1);
}

void* CoTaskMemRealloc(void* memory, std::size_t size)
{
    // A size of zero could free the block, so one byte is kept instead.
    return std::realloc(memory, size ? size : 1);
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

// Picks the version first, then the locale. Asked for 1.2 with 1.1, 1.3, 1.a and 2.0 registered,
// it chooses 1.a, because minors compare as numbers (10 over 3). If that version has no path,
// lower ones are not tried.
HRESULT QueryPathOfRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, BSTR* path)
{
    if (!path)
        return E_INVALIDARG;
    *path = nullptr;
    const std::u16string libKey = u"TypeLib\\" + com::guidToString(libid);
    RegKey lib;
    if (RegKey::open_nothrow(HKEY_CLASSES_ROOT, libKey, KEY_READ, lib) != ERROR_SUCCESS)
        return TYPE_E_LIBNOTREGISTERED;
    std::u16string best;
    Version bestVersion{0, 0};
    for (DWORD index = 0;; ++index) {
        char16_t name[256];
        // RegEnumKeyEx overwrites length with the name's length, so the capacity is set again on
        // each pass.
        DWORD length = 256;
        const LONG rc = RegEnumKeyEx(lib.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS)
            break;
        Version v;
        if (!parseVersion(std::u16string_view(name, length), &v) || v.major != major || v.minor < minor)
            continue;
        // The empty test admits a first match with minor 0, which is not greater than the initial
        // 0.
        if (best.empty() || v.minor > bestVersion.minor) {
            // The key name is kept as registered, because the path lookup below must use that
            // exact spelling.
            best.assign(name, length);
            bestVersion = v;
        }
    }
    if (best.empty())
        return TYPE_E_LIBNOTREGISTERED;
    char lcidText[16];
    std::snprintf(lcidText, sizeof lcidText, "%x", static_cast<unsigned>(lcid));
    // The requested locale in hex goes first (0x409 becomes "409"), then the neutral "0".
    for (const std::u16string& locale : {com::utf8ToUtf16(lcidText), std::u16string(u"0")}) {
        const auto file =
            readRegString_nothrow(HKEY_CLASSES_ROOT, libKey + u"\\" + best + u"\\" + locale + u"\\linux64");
        if (file && !file->empty()) {
            *path = SysAllocStringLen(file->data(), static_cast<UINT>(file->size()));
            return *path ? S_OK : E_OUTOFMEMORY;
        }
    }
    return TYPE_E_LIBNOTREGISTERED;
}

} // extern "C"
