// Test library: the entries fail with E_FAIL, or throw when VENDRAK_TEST_THROW is set.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

std::int32_t fail()
{
    if (std::getenv("VENDRAK_TEST_THROW"))
        throw std::runtime_error("registration blew up");
    return static_cast<std::int32_t>(0x80004005u);
}

} // namespace

extern "C" std::int32_t DllRegisterServer()
{
    return fail();
}

extern "C" std::int32_t DllUnregisterServer()
{
    return fail();
}
