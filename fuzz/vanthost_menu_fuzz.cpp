// vanthost's menu file: any text reads into entries or is refused with the file and line, and every entry read
// has a ProgID and a key without blanks and a caption.
#include "fuzz/FuzzSupport.h"
#include "host/app/MenuConfig.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    host::app::MenuConfig menu;
    try {
        menu = host::app::MenuConfig::parse(fuzzing::textOf(data, size), QStringLiteral("input.menu"));
    } catch (const std::runtime_error& e) {
        FUZZ_CHECK(std::string(e.what()).rfind("input.menu:", 0) == 0, "a refusal names the file and line");
        return 0;
    }
    for (const auto& entry : menu.entries()) {
        FUZZ_CHECK(!entry.progId.isEmpty() && !entry.key.isEmpty() && !entry.caption.isEmpty(), "entries are whole");
        FUZZ_CHECK(!entry.progId.contains(u' ') && !entry.key.contains(u' '), "ProgIDs and keys hold no blank");
        menu.entriesOf(entry.progId);
    }
    return 0;
}
