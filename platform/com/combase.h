#pragma once
// The COM library of the process: apartments (per-thread initialisation counts), activation of in-process
// servers through the registry stand-in, ProgID lookup, task memory, and the type-library registration check.
// Activation reads HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, opens that module once per process
// (dlopen RTLD_NOW|RTLD_LOCAL, kept in a cache inside libplatform.so) and asks its DllGetClassObject.
// Used by the host (creating plug-ins), Marvolt (creating Rolvane) and the tests. Depends on guid.h, hresult.h,
// unknwn.h; the implementation uses the registry stand-in.

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknwn.h"

#include <cstddef>

// Class contexts: Windows' values. Only in-process servers exist here.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

extern "C" {

// S_OK for the thread's first initialisation, S_FALSE for each further one (each still needs its
// CoUninitialize), RPC_E_CHANGED_MODE when the thread already chose the other model (no count taken).
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
// Undoes one successful CoInitialize(Ex); the last one of a thread also empties its error-info slot.
void CoUninitialize();

// Both need an initialised thread (CO_E_NOTINITIALIZED otherwise). REGDB_E_CLASSNOTREG when no in-process server
// is registered for clsid; CO_E_DLLNOTFOUND when the registered module cannot be loaded (the loader's message
// becomes the thread's error info); CO_E_ERRORINDLL when it has no DllGetClassObject; otherwise whatever
// DllGetClassObject answers (CLASS_E_CLASSNOTAVAILABLE when the module lacks the class).
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** object);
// CLASS_E_NOAGGREGATION is the server's answer for a non-null outer.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);

// HKEY_CLASSES_ROOT\<progId>\CLSID; CO_E_CLASSSTRING when the ProgID is not registered or its value is no GUID.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// HKEY_CLASSES_ROOT\CLSID\{clsid}\ProgID, in task memory; REGDB_E_CLASSNOTREG when absent.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// Asks every module that activation loaded whether it can be unloaded (DllCanUnloadNow) and closes those that
// answer S_OK.
void CoFreeUnusedLibraries();

void* CoTaskMemAlloc(std::size_t size);
void* CoTaskMemRealloc(void* memory, std::size_t size);
void CoTaskMemFree(void* memory);

// S_OK with the registered path of the type library in a new BSTR: HKEY_CLASSES_ROOT\TypeLib\{libid}\<ver>\0\linux64,
// where <ver> is "major.minor" in hex as Windows writes it and, as on Windows, the highest registered minor
// version not below the one asked for. TYPE_E_LIBNOTREGISTERED when there is none.
HRESULT QueryPathOfRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, BSTR* path);

} // extern "C"

namespace com {

// True when the type library version is registered (its TypeLib key exists with a path).
bool isTypeLibRegistered(REFGUID libid, WORD major, WORD minor);

// Number of modules that activation holds open; for tests of the module cache.
std::size_t loadedServerCount();

// The COM library of a program's thread for the scope (a program's main): the apartment-threaded model, undone
// at the end when it counted.
class Apartment {
public:
    Apartment() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment()
    {
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    HRESULT result() const { return m_hr; }

private:
    HRESULT m_hr;
};

} // namespace com
