/*
 * Keeps the CoInitialize result and the calling thread, because COM counts initialisations per
 * thread and each success needs one matching CoUninitialize there.
 */
#include "foundation/ComInit.h"

TModuleComInit::TModuleComInit() : FResult(CoInitialize(nullptr)), FThread(std::this_thread::get_id()) {}

TModuleComInit::~TModuleComInit()
{
    if (SUCCEEDED(FResult) && std::this_thread::get_id() == FThread)
        CoUninitialize();
}
