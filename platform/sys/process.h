#pragma once
// Process services of the operating-system stand-in: the process command line as one text (as Windows hands it
// to a program), the path of the module that holds a given address, the computer name and thread identities.
// Used by the foundation's switch lookup, module-path and logging units. No Qt here; texts are UTF-8.

#include "platform/wintypes.h"

#include <optional>
#include <string>

namespace platform::sys {

// The command line of the process as one text: the program and its arguments separated by blanks, an argument
// that contains a blank or a tab (or is empty) enclosed in double quotes. Read from /proc/self/cmdline unless a
// test has set its own text.
std::string processCommandLine();
// Replaces the command line for the whole process (tests); std::nullopt returns to the real one.
void setProcessCommandLine(const std::optional<std::string>& commandLine);

// The absolute file name of the loaded module (shared object or the program itself) that contains address; empty
// when the address lies in no module.
std::string modulePath(const void* address);

// The host name of the machine.
std::string computerName();

// The kernel's id of the calling thread.
DWORD currentThreadId();
// The id of the process's main thread (the thread the process started with).
DWORD mainThreadId();

} // namespace platform::sys
