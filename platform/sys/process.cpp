/*
 * Answers questions about the running process from the Linux kernel and the dynamic loader. The
 * command line is rebuilt from procfs on each request unless an override is set; that override is
 * the only state kept here, and its lock guards both reading and replacing it. A module path or
 * host name that cannot be found comes back as an empty string.
 */
#include "platform/sys/process.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace platform::sys {

namespace {

std::mutex g_commandLineLock;
std::optional<std::string> g_commandLineOverride;

std::string quoteArgument(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t") == std::string::npos)
        return arg;
    return '"' + arg + '"';
}

std::string readProcCommandLine()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string result;
    std::size_t start = 0;
    // With zero bytes shown as |, the content app|a b|| becomes app "a b" "": the empty third
    // argument survives as a pair of quotes, and the final zero byte starts no further argument.
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        if (!result.empty())
            result += ' ';
        result += quoteArgument(raw.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace

std::string processCommandLine()
{
    {
        std::lock_guard lock(g_commandLineLock);
        // An override holding an empty string still counts as set; only nullopt leads on to
        // procfs.
        if (g_commandLineOverride)
            return *g_commandLineOverride;
    }
    return readProcCommandLine();
}

void setProcessCommandLine(const std::optional<std::string>& commandLine)
{
    std::lock_guard lock(g_commandLineLock);
    g_commandLineOverride = commandLine;
}

std::string modulePath(const void* address)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
        return {};
    std::error_code ec;
    // The program itself has an empty name in the loader's list.
    if (map->l_name == nullptr || map->l_name[0] == '\0') {
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : exe.string();
    }
    // Makes the name absolute and tidies its dots without resolving symbolic links.
    const auto path = std::filesystem::absolute(map->l_name, ec);
    return ec ? std::string(map->l_name) : path.lexically_normal().string();
}

std::string computerName()
{
    // The last byte is kept from gethostname, so the zero already there ends the text whatever the
    // call writes.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

DWORD currentThreadId()
{
    return static_cast<DWORD>(syscall(SYS_gettid));
}

DWORD mainThreadId()
{
    // On Linux the thread a process starts with carries the process id.
    return static_cast<DWORD>(getpid());
}

} // namespace platform::sys
