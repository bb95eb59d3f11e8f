// INI files in their text form (plugin.ini, organizer.ini, rolvane.ini): any bytes load, in every encoding the
// reader detects, with and without "@" line decoding; the text form written back loads to the same content.
#include "fuzz/FuzzSupport.h"
#include "fuzz/QuietBoxes.h"
#include "fuzz/ini_fuzz_support.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::isolateProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzing::QuietBoxes quiet;
    if (size == 0)
        return 0;
    // The first byte chooses the reader's switches, the rest is the file.
    const bool decode = data[0] & 1;
    const bool ignoreCase = data[0] & 2;
    QByteArray bytes = fuzzing::bytesOf(data + 1, size - 1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QString file = fuzzing::workFolder() + QStringLiteral("/text.ini");
    QFile::remove(file);
    auto ini = TIniFile32::CreateCached(file, false, ignoreCase);
    ini->LoadFromStream(buffer, decode);
    if (ini->Binary())
        return 0; // the binary form has its own target
    const QStringList content = fuzzing::contentOf(*ini);
    ini->ReadString(QStringLiteral("init"), QStringLiteral("Title"), QString());

    // The text form written back: a decoded "@" line may hold characters the file's code page cannot (they are
    // written as "?", as the format says), so the content is compared for undecoded files.
    ini->SaveASCII(file);
    auto again = TIniFile32::CreateCached(file, decode, ignoreCase);
    if (!decode)
        FUZZ_CHECK(fuzzing::contentOf(*again) == content, "the text form written back loads to the same content");
    return 0;
}
