#pragma once
// Vendrak, the registration tool: registers or unregisters an in-process COM server without the host by loading
// the library named on the command line and calling its DllRegisterServer or DllUnregisterServer export.
//
//   vendrak LIBRARY [SWITCH]     SWITCH containing "/u" or "-u" (any case) followed by a blank or its end
//                                selects unregistration; any other switch, or none, registration.
//
// Exit code 0 only when the export ran and returned S_OK; otherwise 1 with one line on stderr saying why (no
// library given, file missing, not loadable, export missing, export failed). An exception ends the run with the
// line "<exception class>: <message>" on stdout and exit code 1.
// Links nothing of the system's own: the library is loaded at run time by its absolute path, never through the
// library search path, and brings in whatever it needs itself. No COM initialisation is done here.

#include <iosfwd>
#include <string>
#include <string_view>

// 0-based position of the first occurrence of pSub in pText, characters compared exactly; -1 when pSub does not
// occur, is longer than pText, or is empty.
int SubTextPos(std::string_view pText, std::string_view pSub);

// True when the second command-line argument selects unregistration.
bool isUnregisterSwitch(std::string_view pSwitch);

// Loads the library at the absolute form of pPath, calls "DllRegisterServer" (Register) or
// "DllUnregisterServer", unloads it. True exactly when the export exists and returned S_OK; otherwise pError
// (when given) receives the reason.
bool CallRegistrationEntry(const std::string& pPath, bool Register, std::string* pError = nullptr);

// The whole program run with its exit code; exceptions pass through to the caller.
int runVendrak(int argc, const char* const* argv, std::ostream& err);
