#pragma once
// ComInit: COM initialised for the thread that loads the module and undone when the module unloads. A server holds
// one TModuleComInit among its module-level objects (the Organizer's module file does). The undo happens only when
// the initialisation counted (S_OK or S_FALSE) and only on the thread that made it: a module unloaded by another
// thread, or loaded by a thread in the other apartment model, leaves that thread's COM state alone.
// Depends on the COM stand-in only.

#include "platform/com/combase.h"

#include <thread>

class TModuleComInit {
public:
    TModuleComInit();
    ~TModuleComInit();
    TModuleComInit(const TModuleComInit&) = delete;
    TModuleComInit& operator=(const TModuleComInit&) = delete;

    HRESULT result() const { return FResult; }

private:
    HRESULT FResult;
    std::thread::id FThread;
};
