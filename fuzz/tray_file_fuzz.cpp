// The picture tray's item file reader on arbitrary bytes, packed and raw: it never throws, never reads past the
// bytes, and what it reads is written back and read again to the same items.
#include "foundation/ScrlTrayFile.h"
#include "foundation/pak.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (bool packFirst : {false, true}) {
        QByteArray input = bytes;
        if (packFirst && !packStream(input, false))
            continue;
        TTrayFileContent content;
        QString error;
        if (!readTrayFile(input, content, error))
            continue;
        TTrayFileContent again;
        if (!readTrayFile(writeTrayFile(content, false), again, error) || again.Items != content.Items)
            std::abort();
    }
    return 0;
}
