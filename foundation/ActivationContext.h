#pragma once
// ActivationContext: the module's activation context and TActivationContext, the scope that activates it around
// one dialog call, so that the module's dialogs get the module's own manifest whatever the host process uses.
// Linux has no activation contexts: the built-in backend has nothing to activate and always succeeds, but the
// calling structure (create at load, scopes strictly nested around dialogs, release at unload) and the warnings
// logged when the backend fails are kept; tests put a failing backend in its place. Depends on the logger
// forwarding (fAppLogInt), the window emulation's module handle type and QtCore.

#include "platform/win/winuser.h"

#include <QString>

#include <cstdint>

using TActCtxHandle = std::intptr_t;
constexpr TActCtxHandle INVALID_ACTCTX_HANDLE = -1;

// What the scopes ask of the system. Failures answer INVALID_ACTCTX_HANDLE or False with the system's error text.
class IActCtxBackend {
public:
    virtual ~IActCtxBackend() = default;
    virtual TActCtxHandle createActCtx(HMODULE pModule, int pResourceId, QString& pError) = 0;
    virtual bool activateActCtx(TActCtxHandle pHandle, ULONG_PTR& pCookie, QString& pError) = 0;
    virtual void deactivateActCtx(ULONG_PTR pCookie) = 0;
    virtual void releaseActCtx(TActCtxHandle pHandle) = 0;
};

// nullptr restores the built-in backend. The backend must outlive every use.
void setActCtxBackend(IActCtxBackend* pBackend);

// Creates the module's context from the manifest resource pResourceId of pModule; on failure the context stays
// absent and the warning "Create Activation Context failed: <error>" is logged.
void createModuleActivationContext(HMODULE pModule, int pResourceId);
void releaseModuleActivationContext();
TActCtxHandle moduleActivationContext();

// Activates the module's context, when there is one, for the scope's life. A failing activation logs the warning
// "Activate Activation Context failed: <error>" and the scope does nothing. Free it on the creating thread.
class TActivationContext {
public:
    TActivationContext();
    ~TActivationContext();
    TActivationContext(const TActivationContext&) = delete;
    TActivationContext& operator=(const TActivationContext&) = delete;

    bool Succeeded() const { return FSucceeded; }

private:
    ULONG_PTR FCookie = 0;
    bool FSucceeded = false;
};
