#pragma once
// Many keys and values written in ONE registry transaction, for imports: either all of it is stored or, on any
// failure (a name the registry cannot hold, a read-only or full file, a killed process), nothing. Also the checks
// of key and value names against the registry's limits, so that a reader can refuse a bad name before anything
// is written. Used by the REGEDIT4 import. No Qt.

#include "platform/registry/RegKey.h"
#include "platform/registry/RegPath.h"

#include <string>
#include <string_view>
#include <vector>

struct RegBatchKey {
    RegPath path;
    std::vector<RegValue> values;
};

// Why a key name (one part of a path) or a value name cannot be stored, as "is empty", "is longer than 255
// characters" and the like; empty when it can be. The limits are Windows' own: 255 characters for a key name,
// 16383 for a value name; neither may hold a NUL character.
std::string regKeyNameFault(std::u16string_view name);
std::string regValueNameFault(std::u16string_view name);

// Creates each key (and the keys on its way) and writes its values in order, all in one transaction on the
// current registry file. Throws RegistryError naming the key or value that failed; then nothing was written.
void writeRegistryBatch(const std::vector<RegBatchKey>& keys);
