#pragma once
// REGEDIT4 text: the export of a registry branch and its import, used by the reg tool; the settings store writes
// the same form. No Qt.
//
// Export form: "REGEDIT4", then per key an empty line and "[HIVE\path]", its values in listed order, then its
// subkeys; lines end with CR LF; text is UTF-8 without a byte-order mark. Names and REG_SZ texts are quoted with
// "\" before every "\" and '"'; DWORD as dword:8 lower-case hex digits; REG_BINARY as hex:, REG_EXPAND_SZ as
// hex(2): and any other type as hex(N): (N in hex), bytes as two lower-case digits joined by ",", with "\" and a
// line break after the separator that follows byte 25, 50, 75... (0-based). A REG_SZ whose data is not one
// well-formed zero-terminated text, and a DWORD that is not four bytes, are written as hex(N): too, so that
// importing an export gives back exactly the same bytes.
//
// Import reads that form and files made by other tools in it (indented continuation lines, LF or CR LF line
// ends, comments after ";"); a file that is not valid UTF-8 is read as Windows-1252. The whole file is checked
// before anything is written, key and value names against the registry's limits too, and it is written in one
// transaction: a faulty file, a failed write or a killed import changes nothing.

#include "platform/registry/RegBatch.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/RegPath.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class RegFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using RegFileKey = RegBatchKey;

// The text of a branch; a key that does not exist gives its header line and nothing below it.
std::string exportRegText(const RegPath& branch);
// Writes exportRegText to a file through a temporary name and a rename; throws RegFileError.
void exportRegFile(const RegPath& branch, const std::string& fileName);

// Parses a whole file's bytes; throws RegFileError naming the line.
std::vector<RegFileKey> parseRegText(std::string_view bytes);
// Creates the keys and writes the values of a parsed file, all or nothing; throws RegistryError.
void applyRegKeys(const std::vector<RegFileKey>& keys);
// Reads, parses and applies a file; throws RegFileError or RegistryError.
void importRegFile(const std::string& fileName);
