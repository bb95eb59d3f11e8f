#pragma once
// Call-stack services of the operating-system stand-in: the addresses of the calling stack and, for an address,
// its module, function, source file and line. Stand-in for the debugger-information library the logger and the
// bug report use. Names come from the symbol tables (hidden symbols included) and lines from DWARF through
// libdw; without debug information the function or line stays empty. No Qt here; texts are UTF-8.

#include <cstddef>
#include <string>
#include <vector>

namespace platform::sys {

// Call-site addresses (return address minus one, so they map to the line of the call) of the calling thread's
// stack, innermost first, after skipping `skip` frames above the caller of captureStack.
std::vector<const void*> captureStack(int skip = 0, int maxFrames = 64);

struct CodeLocation {
    const void* address = nullptr; // null when the address lies in no known module
    std::string module;            // file name of the module
    std::string function;          // demangled, e.g. "ns::TLogger::logCall(QString const&)"; empty when unknown
    std::string sourceFile;        // full path of the source file; empty when unknown
    int line = 0;                  // 0 when unknown
};

// Location of an address (thread-safe; loaded modules are re-read when the address is in none seen so far).
CodeLocation describeAddress(const void* address);

} // namespace platform::sys
