// Test library: each entry appends its name to the file named by VENDRAK_TEST_LOG and succeeds.
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

void record(const char* entry)
{
    if (const char* log = std::getenv("VENDRAK_TEST_LOG"))
        std::ofstream(log, std::ios::app) << entry << "\n";
}

} // namespace

extern "C" std::int32_t DllRegisterServer()
{
    record("DllRegisterServer");
    return 0;
}

extern "C" std::int32_t DllUnregisterServer()
{
    record("DllUnregisterServer");
    return 0;
}
