/*
 * Holds one activation context handle for the module and lets scopes switch it on and off through
 * a replaceable backend. Each TActivationContext activates the handle when constructed and hands
 * the cookie it received back when destroyed. Both steps use the backend set at that moment, so it
 * must not be swapped while a scope is open or a context exists.
 */
#include "foundation/ActivationContext.h"

#include "foundation/fAppLogInt.h"

namespace {

// Linux keeps no per-thread activation stack: activation has nothing to do and cannot fail.
class TNoActCtxBackend : public IActCtxBackend {
public:
    // Any value but INVALID_ACTCTX_HANDLE will do; that one would make the scopes skip activation.
    TActCtxHandle createActCtx(HMODULE, int, QString&) override { return 1; }
    bool activateActCtx(TActCtxHandle, ULONG_PTR& pCookie, QString&) override
    {
        pCookie = ++FLastCookie;
        return true;
    }
    void deactivateActCtx(ULONG_PTR) override {}
    void releaseActCtx(TActCtxHandle) override {}

private:
    ULONG_PTR FLastCookie = 0;
};

TNoActCtxBackend gBuiltInBackend;
IActCtxBackend* gBackend = &gBuiltInBackend;
TActCtxHandle gModuleActCtx = INVALID_ACTCTX_HANDLE;

} // namespace

void setActCtxBackend(IActCtxBackend* pBackend)
{
    gBackend = pBackend ? pBackend : &gBuiltInBackend;
}

void createModuleActivationContext(HMODULE pModule, int pResourceId)
{
    QString error;
    gModuleActCtx = gBackend->createActCtx(pModule, pResourceId, error);
    if (gModuleActCtx == INVALID_ACTCTX_HANDLE)
        appLog(QStringLiteral("Create Activation Context failed: ") + error, omtWarning);
}

void releaseModuleActivationContext()
{
    if (gModuleActCtx == INVALID_ACTCTX_HANDLE)
        return;
    gBackend->releaseActCtx(gModuleActCtx);
    gModuleActCtx = INVALID_ACTCTX_HANDLE;
}

TActCtxHandle moduleActivationContext()
{
    return gModuleActCtx;
}

TActivationContext::TActivationContext()
{
    // FSucceeded stays false here, so the destructor deactivates nothing.
    if (gModuleActCtx == INVALID_ACTCTX_HANDLE)
        return;
    QString error;
    FSucceeded = gBackend->activateActCtx(gModuleActCtx, FCookie, error);
    if (!FSucceeded)
        appLog(QStringLiteral("Activate Activation Context failed: ") + error, omtWarning);
}

TActivationContext::~TActivationContext()
{
    if (FSucceeded)
        gBackend->deactivateActCtx(FCookie);
}
