// INI files in their binary form: the form written from any text loads to the same content, and any bytes after
// the form's magic load or are refused as damaged (the checksum is set right first, so that the fuzzer reaches the
// decoder behind it; the raw bytes are loaded too, which must refuse a wrong checksum).
#include "fuzz/FuzzSupport.h"
#include "fuzz/QuietBoxes.h"
#include "fuzz/ini_fuzz_support.h"
#include "foundation/crc32.h"

#include <QBuffer>
#include <QFile>

#include <cstring>

namespace {

constexpr std::uint32_t kMagic = 0xF001;
constexpr int kHeaderLength = 20;
constexpr int kBodyOffset = 8 + kHeaderLength + 4;

std::uint32_t le32(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

void load(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto ini = TIniFile32::CreateCached(QString(), false, false);
    ini->LoadFromStream(buffer, false);
    fuzzing::contentOf(*ini);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::isolateProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzing::QuietBoxes quiet;
    QByteArray bytes = fuzzing::bytesOf(data, size);
    if (bytes.size() >= 4 && le32(bytes, 0) == kMagic) {
        load(bytes);
        if (bytes.size() >= kBodyOffset && le32(bytes, 4) == kHeaderLength) {
            QByteArray header = bytes.mid(8, kHeaderLength);
            std::memset(header.data(), 0, 4);
            const std::uint32_t crc = crc32Update(bytes.constData() + kBodyOffset, crc32Buf(header.constData(), kHeaderLength),
                                                  std::size_t(bytes.size() - kBodyOffset));
            std::memcpy(bytes.data() + 8, &crc, 4);
            load(bytes);
        }
        return 0;
    }
    // Any other bytes are the text of a file, saved in the binary form and loaded back.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QString file = fuzzing::workFolder() + QStringLiteral("/binary.ini");
    QFile::remove(file);
    auto ini = TIniFile32::CreateCached(file, false, false);
    ini->LoadFromStream(buffer, false);
    const QStringList content = fuzzing::contentOf(*ini);
    ini->SaveBinary(file);
    auto again = TIniFile32::CreateCached(file, false, false);
    FUZZ_CHECK(again->Binary(), "the saved file is in the binary form");
    // The binary form keeps a zero-terminated UTF-8 text: a NUL character ends it by the format, and a lone
    // surrogate of a broken UTF-16 file has no UTF-8 form.
    const QString text = ini->FileBuffer().join(QString());
    if (!text.contains(QChar(u'\0')) && text.isValidUtf16())
        FUZZ_CHECK(fuzzing::contentOf(*again) == content, "the binary form loads to the same content");
    return 0;
}
