// The packer: the coder gives back every input exactly (plain and in the container, scrambled or not), and any
// bytes in the container form unpack or are refused with EPakError (the checksum is set right first, so that the
// fuzzer reaches the decoder behind it; the raw bytes are unpacked too, which must refuse a wrong checksum).
#include "fuzz/FuzzSupport.h"
#include "foundation/crc32.h"
#include "foundation/pak.h"

#include <cstring>

namespace {

void unpack(QByteArray bytes, bool scrambled)
{
    try {
        unpackStream(bytes, scrambled);
    } catch (const EPakError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzzing::bytesOf(data, size);
    const bool scrambled = size > 0 && (data[0] & 1);

    if (input.size() >= PAK_HEADER_SIZE && std::memcmp(input.constData(), "\x02\xF0\0\0", 4) == 0) {
        unpack(input, scrambled);
        QByteArray fixed = input;
        std::memset(fixed.data() + 4, 0, 4);
        const std::uint32_t crc = crc32Update(fixed.constData() + PAK_HEADER_SIZE,
                                              crc32Buf(fixed.constData(), PAK_HEADER_SIZE),
                                              std::size_t(fixed.size() - PAK_HEADER_SIZE));
        std::memcpy(fixed.data() + 4, &crc, 4);
        unpack(fixed, scrambled);
        return 0;
    }

    QByteArray packed(input.size(), '\0');
    const int packedSize = pakCompress(input.constData(), packed.data(), int(input.size()));
    FUZZ_CHECK(packedSize >= 0 && packedSize <= input.size(), "the coder never grows its input");
    QByteArray unpacked(input.size(), '\0');
    FUZZ_CHECK(pakExpand(packed.constData(), unpacked.data(), packedSize, int(input.size())) == input.size(),
               "the decoder takes what the coder wrote");
    FUZZ_CHECK(unpacked == input, "the coder gives back its input");

    QByteArray container = input;
    FUZZ_CHECK(packStream(container, scrambled), "any bytes pack");
    bool isContainer = false;
    try {
        isContainer = unpackStream(container, scrambled);
    } catch (const EPakError& e) {
        FUZZ_CHECK(false, e.what());
    }
    FUZZ_CHECK(isContainer && container == input, "the container gives back its input");
    return 0;
}
