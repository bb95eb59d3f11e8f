/*
 * Keeps a separate last-error code for each thread, initially 0.
 */
#include "platform/win/lasterror.h"

namespace {
thread_local DWORD t_lastError = 0;
}

extern "C" DWORD GetLastError()
{
    return t_lastError;
}

extern "C" void SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}
