#pragma once
// Special folders of the operating-system stand-in: the Windows folder codes the system asks for, resolved over
// the XDG base directories and $HOME, and the temporary folder. Used by the foundation's folder and file units.
// No Qt here; paths are UTF-8 with "/" separators.
//
//   CSIDL_PERSONAL       the user's documents: XDG_DOCUMENTS_DIR (environment, then user-dirs.dirs), else ~/Documents
//   CSIDL_APPDATA        the user's application data: $XDG_DATA_HOME, else ~/.local/share
//   CSIDL_COMMON_APPDATA data shared by all users: the first entry of $XDG_DATA_DIRS, else /usr/local/share
//   CSIDL_PROFILE        the user's home: $HOME, else the password database

#include <string>

namespace platform::sys {

// Windows' code values: callers store and pass them.
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_FLAG_CREATE = 0x8000;

// The folder of the code, without trailing separator; created with its parents when create is set or the code
// carries CSIDL_FLAG_CREATE (a failed creation still returns the path). Empty for a code without a folder here.
std::string specialFolderPath(int csidl, bool create = false);

// The temporary folder with a trailing "/": $TMPDIR when set and not empty, else /tmp.
std::string tempPath();

} // namespace platform::sys
