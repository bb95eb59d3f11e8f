// The four entry points of an in-process server, compiled into each server by add_com_server (not part of
// libplatform.so): they bind the server's own ServerModule, so each server answers for its own classes, counts and
// path. The server supplies com::serverTypeLibrary() and registers its classes at load.

#include "platform/com/ServerKit.h"

namespace {

// Any address inside this module; dladdr finds the module's path from it.
const char moduleAnchor = 0;

} // namespace

namespace com {

ServerModule& thisServerModule()
{
    static ServerModule module(&moduleAnchor, moduleCounters(), serverTypeLibrary());
    return module;
}

} // namespace com

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    return com::thisServerModule().getClassObject(clsid, riid, object);
}

HRESULT DllCanUnloadNow()
{
    return com::thisServerModule().canUnloadNow();
}

HRESULT DllRegisterServer()
{
    return com::thisServerModule().registerServer();
}

HRESULT DllUnregisterServer()
{
    return com::thisServerModule().unregisterServer();
}

} // extern "C"
