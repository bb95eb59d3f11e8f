// REGEDIT4 import files (reg import, the settings store's files): any bytes parse or are refused with a
// RegFileError naming the line; every name of a parsed file is one the registry can hold.
#include "fuzz/FuzzSupport.h"
#include "platform/registry/RegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<RegFileKey> keys;
    try {
        keys = parseRegText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const RegFileError& e) {
        FUZZ_CHECK(std::string(e.what()).rfind("line ", 0) == 0, "a refusal names the line");
        return 0;
    }
    for (const RegFileKey& key : keys) {
        FUZZ_CHECK(key.path.root == HKEY_CURRENT_USER || key.path.root == HKEY_LOCAL_MACHINE ||
                       key.path.root == HKEY_CLASSES_ROOT,
                   "a key lies in a hive");
        for (const RegValue& value : key.values)
            FUZZ_CHECK(regValueNameFault(value.name).empty(), "value names are checked while reading");
    }
    return 0;
}
