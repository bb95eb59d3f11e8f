#pragma once
// The host's installation step: the registry keys of its two type libraries (the plug-in server library and the
// host library, version 1.0), which a plug-in checks before it loads. Keys below HKEY_CLASSES_ROOT\TypeLib\{libid}
// as the COM runtime reads them: "1.0" (default: help string), "1.0\0\linux64" (default: the vanthost path),
// "1.0\FLAGS" and "1.0\HELPDIR". Used by vanthost --register/--unregister and the tests.

#include <QString>

namespace host::app {

// Throws RegistryError when a key cannot be written.
void registerHostTypeLibraries(const QString& exePath);
// Removes what registerHostTypeLibraries wrote (a library's key only when no other version is left); missing
// keys are no error.
void unregisterHostTypeLibraries();

} // namespace host::app
