// COM for the loading thread: initialised by the module object, undone only on the thread that made it and only
// when it counted.
#include "foundation/ComInit.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace {

TEST(ModuleComInit, AThreadIsInTheApartmentWhileTheModuleIsLoaded)
{
    std::thread([] {
        {
            TModuleComInit init;
            EXPECT_EQ(init.result(), S_OK);
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        }
        // Undone: the thread may choose its model afresh.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    }).join();
}

TEST(ModuleComInit, AThreadOfTheOtherModelKeepsItsOwnState)
{
    std::thread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            TModuleComInit init;
            EXPECT_EQ(init.result(), RPC_E_CHANGED_MODE);
        }
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE); // still initialised once
        CoUninitialize();
        CoUninitialize();
    }).join();
}

TEST(ModuleComInit, UnloadOnAnotherThreadLeavesTheLoadingThreadAlone)
{
    std::promise<std::unique_ptr<TModuleComInit>> made;
    std::promise<void> released;
    std::thread loader([&] {
        made.set_value(std::make_unique<TModuleComInit>());
        released.get_future().wait();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE); // the module's count is still there
        CoUninitialize();
        CoUninitialize();
    });
    std::thread([init = made.get_future().get()]() mutable { init.reset(); }).join();
    released.set_value();
    loader.join();
}

} // namespace
