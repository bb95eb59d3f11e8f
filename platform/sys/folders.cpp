/*
 * Works out the user's and system's standard folders from the environment, with fallbacks. The
 * lookups build on each other: homeFolder serves xdgHome, which in turn locates the user-dirs.dirs
 * file read for the documents folder. An empty string means no path could be found.
 * specialFolderPath picks the lookup, trims the result and creates the directory on request.
 */
#include "platform/sys/folders.h"

#include "platform/sys/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform::sys {

namespace {

std::string homeFolder()
{
    if (auto home = getEnvironmentVariable("HOME"); home && !home->empty())
        return *home;
    // Falls back to the account database when HOME is unset or empty.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// An XDG variable counts only with an absolute path; otherwise the default below $HOME applies.
std::string xdgHome(const char* variable, const char* defaultBelowHome)
{
    if (auto value = getEnvironmentVariable(variable); value && !value->empty() && value->front() == '/')
        return *value;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + defaultBelowHome;
}

std::string trimSlashes(std::string path)
{
    // Stops at one character so that the root "/" survives.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs; only "$HOME/..." and absolute values are valid.
std::string userDirFromFile(const std::string& key)
{
    const std::string config = xdgHome("XDG_CONFIG_HOME", ".config");
    if (config.empty())
        return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // The key must start the line and be followed directly by "=", so commented lines are
        // passed over. The first match decides, even when its value turns out to be invalid.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            return {};
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            return homeFolder() + value.substr(5);
        return value.empty() || value.front() != '/' ? std::string() : value;
    }
    return {};
}

std::string documentsFolder()
{
    if (auto value = getEnvironmentVariable("XDG_DOCUMENTS_DIR"); value && !value->empty() && value->front() == '/')
        return *value;
    if (std::string fromFile = userDirFromFile("XDG_DOCUMENTS_DIR"); !fromFile.empty())
        return fromFile;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/Documents";
}

std::string commonDataFolder()
{
    const std::string dirs = getEnvironmentVariable("XDG_DATA_DIRS").value_or(std::string());
    std::size_t start = 0;
    // Returns the first absolute entry: "rel:/opt/share:/usr/share" gives "/opt/share". After the
    // last entry start becomes size + 1, which ends the loop; an empty list takes one pass and
    // reaches the default.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string entry = dirs.substr(start, end - start);
        if (!entry.empty() && entry.front() == '/')
            return entry;
        start = end + 1;
    }
    return "/usr/local/share";
}

} // namespace

std::string specialFolderPath(int csidl, bool create)
{
    create = create || (csidl & CSIDL_FLAG_CREATE) != 0;
    std::string path;
    // The low byte names the folder; flags such as CSIDL_FLAG_CREATE sit above it and must be
    // masked off.
    switch (csidl & 0xFF) {
    case CSIDL_PERSONAL:
        path = documentsFolder();
        break;
    case CSIDL_APPDATA:
        path = xdgHome("XDG_DATA_HOME", ".local/share");
        break;
    case CSIDL_COMMON_APPDATA:
        path = commonDataFolder();
        break;
    case CSIDL_PROFILE:
        path = homeFolder();
        break;
    default:
        return {};
    }
    path = trimSlashes(path);
    if (create && !path.empty()) {
        std::error_code ec;
        // The error code form keeps a failure from throwing. The result is ignored, so a returned
        // path does not prove that the directory exists.
        std::filesystem::create_directories(path, ec);
    }
    return path;
}

std::string tempPath()
{
    std::string path = getEnvironmentVariable("TMPDIR").value_or(std::string());
    if (path.empty())
        path = "/tmp";
    // back() needs a non-empty string, which the default above ensures. The result ends in a
    // slash, unlike specialFolderPath's, so a file name can be appended directly.
    if (path.back() != '/')
        path += '/';
    return path;
}

} // namespace platform::sys
