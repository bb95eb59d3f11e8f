// Test library in the shape of a real server: linked to libplatform, it writes and removes a registry key.
#include "platform/registry/RegKey.h"

#include <cstdint>

extern "C" std::int32_t DllRegisterServer()
{
    RegKey key;
    if (RegKey::create_nothrow(HKEY_CLASSES_ROOT, u"VendrakTest\\Server", KEY_ALL_ACCESS, key) != ERROR_SUCCESS)
        return static_cast<std::int32_t>(0x80004005u);
    return key.writeString_nothrow(u"", u"registered") == ERROR_SUCCESS ? 0 : static_cast<std::int32_t>(0x80004005u);
}

extern "C" std::int32_t DllUnregisterServer()
{
    return RegDeleteTree(HKEY_CLASSES_ROOT, u"VendrakTest") == ERROR_SUCCESS ? 0
                                                                              : static_cast<std::int32_t>(0x80004005u);
}
