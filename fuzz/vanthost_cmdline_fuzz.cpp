// vanthost's command line (the arguments are the input cut at NUL bytes): any arguments parse or are refused with
// a usage error, and a parsed batch run always names its project.
#include "fuzz/FuzzSupport.h"
#include "host/app/CommandLine.h"

using namespace host::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList args = fuzzing::textOf(data, size).split(QChar(u'\0'));
    Options options;
    try {
        options = parseCommandLine(args);
    } catch (const UsageError&) {
        return 0;
    }
    if (options.mode == Options::Mode::Run && options.batch())
        FUZZ_CHECK(!options.project.isEmpty(), "a batch run names its project");
    if (options.mode == Options::Mode::Register || options.mode == Options::Mode::Unregister)
        FUZZ_CHECK(args.size() == 1, "registration goes alone");
    return 0;
}
