#pragma once
// Full key paths as users and files write them: "HKEY_CURRENT_USER\Software\..." or the short forms HKCU, HKLM,
// HKCR, the hive name in any case. Used by the reg tool and the REGEDIT4 reader and writer. No Qt.

#include "platform/registry/registry.h"

#include <optional>
#include <string>
#include <string_view>

struct RegPath {
    HKEY root = nullptr;
    std::u16string subKey; // below the hive, without leading or trailing separator; empty for the hive itself
};

// nullopt when the text does not start with a known hive name followed by "\" or the end.
std::optional<RegPath> parseRegPath(std::u16string_view text);
// "HKEY_CURRENT_USER" and so on; empty for a handle that is not a hive.
std::u16string regRootName(HKEY root);
// The hive name, then "\" and the subkey when there is one.
std::u16string regFullPath(const RegPath& path);
