#include "platform/sys/stacktrace.h"

#include "platform/sys/process.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform::sys {

namespace {

std::string demangle(const char* name)
{
    if (name == nullptr)
        return {};
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                       &std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// One libdw session over the modules of this process. libdw is not thread-safe, so every use holds the lock.
class ProcessSymbols {
public:
    ~ProcessSymbols()
    {
        if (m_dwfl)
            dwfl_end(m_dwfl);
    }

    CodeLocation describe(const void* address)
    {
        CodeLocation location;
        // The loader decides what is code of a module; libdw also reports the stack and anonymous mappings. An
        // address outside every module is answered without touching libdw.
        location.module = modulePath(address);
        if (location.module.empty())
            return location;
        location.address = address;

        std::lock_guard lock(m_lock);
        const auto addr = reinterpret_cast<Dwarf_Addr>(address);
        Dwfl_Module* module = find(addr);
        if (module == nullptr) {
            reload(); // a module loaded after the last report
            module = find(addr);
        }
        if (module == nullptr)
            return location;
        location.function = demangle(dwfl_module_addrname(module, addr));
        if (Dwfl_Line* line = dwfl_module_getsrc(module, addr)) {
            int lineNo = 0;
            if (const char* file = dwfl_lineinfo(line, nullptr, &lineNo, nullptr, nullptr, nullptr)) {
                location.sourceFile = file;
                location.line = lineNo;
            }
        }
        return location;
    }

private:
    Dwfl_Module* find(Dwarf_Addr addr)
    {
        if (m_dwfl == nullptr)
            reload();
        return m_dwfl ? dwfl_addrmodule(m_dwfl, addr) : nullptr;
    }

    void reload()
    {
        if (m_dwfl == nullptr) {
            m_dwfl = dwfl_begin(&m_callbacks);
            if (m_dwfl == nullptr)
                return;
        }
        dwfl_report_begin(m_dwfl);
        if (dwfl_linux_proc_report(m_dwfl, getpid()) != 0 || dwfl_report_end(m_dwfl, nullptr, nullptr) != 0) {
            dwfl_end(m_dwfl);
            m_dwfl = nullptr;
        }
    }

    char* m_debugInfoPath = nullptr;
    Dwfl_Callbacks m_callbacks{dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, &m_debugInfoPath};
    Dwfl* m_dwfl = nullptr;
    std::mutex m_lock;
};

ProcessSymbols& processSymbols()
{
    static ProcessSymbols symbols;
    return symbols;
}

} // namespace

[[gnu::noinline]] std::vector<const void*> captureStack(int skip, int maxFrames)
{
    if (skip < 0)
        skip = 0;
    if (maxFrames <= 0)
        return {};
    // The return address into our caller marks where the caller's frames begin; counting frames instead would
    // break when backtrace itself is wrapped (the address sanitizer intercepts it).
    void* const intoCaller = __builtin_return_address(0);
    std::vector<void*> frames(static_cast<std::size_t>(maxFrames + skip + 8));
    const int n = backtrace(frames.data(), static_cast<int>(frames.size()));
    int first = 1;
    for (int i = 0; i < n; ++i)
        if (frames[static_cast<std::size_t>(i)] == intoCaller) {
            first = i;
            break;
        }
    std::vector<const void*> result;
    for (int i = first + skip; i < n && static_cast<int>(result.size()) < maxFrames; ++i)
        result.push_back(static_cast<const char*>(frames[static_cast<std::size_t>(i)]) - 1);
    return result;
}

CodeLocation describeAddress(const void* address)
{
    if (address == nullptr)
        return {};
    return processSymbols().describe(address);
}

} // namespace platform::sys
