#pragma once
// The C interface of the bus probe modules: small modules built from organizer_core like the plug-in (own copy
// of the bus unit, hidden visibility, opened RTLD_LOCAL), so that one test process holds several bus
// participants. Each probe's first listener writes "<name>.1:<text>@<Result on entry>" to the journal the test
// installs and answers the texts it was told to answer; an optional second listener writes "<name>.2:<text>".

#include "platform/win/winuser.h"

extern "C" {
using TBusJournal = void (*)(const char* pEntry);

struct TBusProbeApi {
    void (*setup)(const char* pName, TBusJournal pJournal);
    // Starts the bus with the host window pHost and the recording listener.
    void (*start)(HWND pHost);
    void (*stop)();
    INT (*send)(const char* pText, void* pData);
    // The recording listener answers pText (compared exactly) with pAnswer, setting the handled flag if asked.
    void (*answer)(const char* pText, INT pAnswer, bool pHandled);
    void (*addSecondListener)();
    HWND (*window)();
    // The kernel id of the thread on which the recording listener last ran.
    DWORD (*lastThread)();
};
}
