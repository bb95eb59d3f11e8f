// A small module over the foundation library, built twice: each copy exports a few C functions that set and read
// the unit singletons of its own foundation copy.
#include "foundation/ModuleProfile.h"
#include "foundation/cLog.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fDialogs.h"
#include "foundation/fSystem.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT void probe_setDebugLevel(int pLevel)
{
    initDebugLevel(pLevel);
}

PROBE_EXPORT int probe_debugLevel()
{
    return DebugLevel;
}

PROBE_EXPORT void* probe_dispatcher()
{
    return getMsgDlgDispatcher();
}

PROBE_EXPORT void probe_useContactManagerProfile()
{
    setModuleProfile(TModuleProfile::contactManager());
}

PROBE_EXPORT bool probe_isContactManager()
{
    return moduleProfile().Kind == TModuleKind::ContactManager;
}

PROBE_EXPORT void probe_installLogger(const char* pFile)
{
    setAppLogger(pFile ? std::make_unique<TLogger>(QString::fromUtf8(pFile)) : nullptr);
}

PROBE_EXPORT bool probe_hasLogger()
{
    return hasAppLogger();
}

PROBE_EXPORT int probe_askYesNo()
{
    return askYesNo("probe") ? 1 : 0;
}
