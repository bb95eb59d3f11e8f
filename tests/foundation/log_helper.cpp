/*
 * Calls the logger from small functions that are never inlined, so that each has its own stack
 * frame for the caller search to find.
 */
#include "log_helper.h"

#include "foundation/cLog.h"
#include "foundation/fAppLogInt.h"

int g_helperLogLine = 0;

[[gnu::noinline]] void helperLogsCall(TLogger& pLogger)
{
    // The logCall must stay on the very next line, or the recorded number is wrong.
    g_helperLogLine = __LINE__ + 1;
    pLogger.logCall(QVariantList{1, ""}, QString("ok"));
    asm volatile("" ::: "memory"); // keeps the call from becoming a tail call
}

[[gnu::noinline]] void helperLogsStack(TLogger& pLogger)
{
    pLogger.logStack("probe");
    asm volatile("" ::: "memory");
}

[[gnu::noinline]] void helperCallsAppLog()
{
    appLogCall({"x"});
    asm volatile("" ::: "memory");
}

[[gnu::noinline]] void THelperForm::logFromMethod(TLogger& pLogger)
{
    pLogger.logCall(QVariant(7));
    asm volatile("" ::: "memory");
}
