/*
 * Runs a library's registration export and turns the outcome into an exit code. runVendrak checks
 * the arguments and the file, lets isUnregisterSwitch choose the direction and passes both to
 * CallRegistrationEntry, which loads the library, calls the export and unloads it. Failure reasons
 * travel back as text through an optional string pointer, and runVendrak alone prints them.
 */
#include "regtool/Vendrak.h"

#include "platform/wintypes.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

namespace {

constexpr HRESULT kOk = 0;

using RegistrationEntry = HRESULT (*)();

// unique_ptr calls this only for a non-null handle, so a failed dlopen never leads to dlclose.
struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

// Changes only a to z, whatever the locale; other bytes, including those of UTF-8 sequences, stay
// as they are.
std::string upperAsciiLetters(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The switch text at pos is a match when a blank or the end follows it.
bool standsAlone(const std::string& text, int pos, std::size_t length)
{
    if (pos < 0)
        return false;
    const std::size_t end = static_cast<std::size_t>(pos) + length;
    return end == text.size() || text[end] == ' ';
}

void setError(std::string* target, std::string text)
{
    if (target)
        *target = std::move(text);
}

// An empty result means failure, which is unambiguous because a resolved path starts with a slash.
// Symbolic links are resolved too, so later messages may name a different path from the one given.
std::string absolutePath(const std::string& path, std::string* pError)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        setError(pError, path + ": " + std::strerror(errno));
        return {};
    }
    return resolved;
}

} // namespace

int SubTextPos(std::string_view pText, std::string_view pSub)
{
    // The empty case needs its own test because find would report an empty pSub at position 0.
    if (pSub.empty() || pSub.size() > pText.size())
        return -1;
    const std::size_t pos = pText.find(pSub);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

bool isUnregisterSwitch(std::string_view pSwitch)
{
    // With "/s /u" the text becomes "/S /U", the match is at 3 and ends at 5, the text's length,
    // so it counts. With "/unreg" an N follows the match at 0, so it does not.
    const std::string text = upperAsciiLetters(pSwitch);
    return standsAlone(text, SubTextPos(text, "/U"), 2) || standsAlone(text, SubTextPos(text, "-U"), 2);
}

bool CallRegistrationEntry(const std::string& pPath, bool Register, std::string* pError)
{
    const char* const entryName = Register ? "DllRegisterServer" : "DllUnregisterServer";
    // An absolute path: dlopen must never look the name up in the library search path.
    const std::string path = absolutePath(pPath, pError);
    if (path.empty())
        return false;
    // RTLD_NOW makes unresolved functions fail here instead of in the middle of registration. The
    // handle stays open until this function returns, so the library is still loaded while its
    // export runs.
    LibraryHandle library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library) {
        const char* why = dlerror();
        setError(pError, "cannot load " + path + ": " + (why ? why : "unknown error"));
        return false;
    }
    dlerror();
    void* symbol = dlsym(library.get(), entryName);
    if (!symbol) {
        setError(pError, path + " has no export " + entryName);
        return false;
    }
    const HRESULT result = reinterpret_cast<RegistrationEntry>(symbol)();
    // Any non-zero result is a failure, even a COM success code such as S_FALSE (1), reported as
    // 0x00000001. The cast to unsigned shows negative codes as eight hex digits.
    if (result != kOk) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
        setError(pError, std::string(entryName) + " of " + path + " failed with " + code);
        return false;
    }
    return true;
}

int runVendrak(int argc, const char* const* argv, std::ostream& err)
{
    // Hiding the console window has no counterpart here: a console program on Linux owns no window.
    if (argc < 2) {
        err << "usage: vendrak LIBRARY [/u]\n";
        return 1;
    }
    const std::string path = argv[1];
    const std::string switchText = argc > 2 ? argv[2] : "";
    const bool unregister = isUnregisterSwitch(switchText);
    if (path.empty()) {
        err << "vendrak: no library given\n";
        return 1;
    }
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes both checks.
    if (::stat(path.c_str(), &info) != 0) {
        err << "vendrak: " << path << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    if (!S_ISREG(info.st_mode)) {
        err << "vendrak: " << path << ": not a file\n";
        return 1;
    }
    std::string error;
    if (!CallRegistrationEntry(path, !unregister, &error)) {
        err << "vendrak: " << error << "\n";
        return 1;
    }
    return 0;
}
