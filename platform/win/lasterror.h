#pragma once
// The calling thread's last-error code, as Windows keeps it: set by the window functions when they fail and read by
// callers that turn a failure into an exception with the system's error code. Needs nothing but the base types.

#include "platform/wintypes.h"

extern "C" {

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

} // extern "C"
