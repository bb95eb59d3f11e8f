/*
 * Turns bytes into a checksummed container and back, in memory or in place in a device. Packing
 * runs through buildContainer: pakCompress codes the body, pakScramble may mask it, and the
 * checksum goes into the header last. Unpacking runs through readContainer in reverse: magic and
 * size, checksum, unscrambling, pakExpand. A stored body carries no mark; the decoder knows it by
 * its packed size not being below the unpacked size, so pakCompress must never return a coded body
 * as long as its input.
 */
#include "foundation/pak.h"

#include "foundation/crc32.h"

#include <QBuffer>
#include <QFileDevice>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kStoreLimit = 18;     // inputs this short are always stored
constexpr int kGiveUpMargin = 48;   // one group of 16 items of at most 3 bytes
// These limits follow from the item layouts: a long run has 12 bits for run - 19, so 4095 + 19 =
// 4114; a long match has one byte for length - 16, so 255 + 16 = 271; a distance has 12 bits for
// distance - 3, so 4095 + 3 = 4098.
constexpr int kMaxRun = 4114;
constexpr int kMaxMatch = 271;
constexpr int kMaxDistance = 4098;
constexpr int kHashSlots = 4096;

void storeLE32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// A stored size with its top bit set comes back negative, which readContainer relies on to refuse
// it.
std::int32_t loadLE32(const std::uint8_t* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

// The header is summed with its checksum field as zero, since the field cannot cover itself, and
// that result seeds the sum over the body. The copy keeps the caller's header unchanged.
std::uint32_t containerCrc(const std::uint8_t* pHeader, const char* pBody, int pBodySize)
{
    std::uint8_t header[PAK_HEADER_SIZE];
    std::memcpy(header, pHeader, PAK_HEADER_SIZE);
    storeLE32(header + 4, 0);
    return crc32Update(pBody, crc32Buf(header, PAK_HEADER_SIZE), std::size_t(pBodySize));
}

int storePlain(const std::uint8_t* pSource, std::uint8_t* pDestination, int pCount)
{
    if (pCount > 0)
        std::memcpy(pDestination, pSource, std::size_t(pCount));
    return pCount;
}

// Replaces a device's content; only files and buffers can be truncated.
bool truncateDevice(QIODevice& pStream)
{
    if (auto* file = qobject_cast<QFileDevice*>(&pStream)) {
        if (!file->resize(0))
            return false;
    } else if (auto* buffer = qobject_cast<QBuffer*>(&pStream)) {
        buffer->buffer().clear();
    } else {
        return false;
    }
    // Clearing a buffer's array does not move the buffer's position, so without this the new
    // content could start after a gap.
    return pStream.seek(0);
}

bool writeAll(QIODevice& pStream, const QByteArray& pData)
{
    return pStream.write(pData) == pData.size();
}

// The container of pData; empty QByteArray is never a valid container, so failure cannot be confused with it.
bool buildContainer(const QByteArray& pData, bool pScramble, QByteArray& pContainer)
{
    if (pData.size() > 0x7FFFFFFF - PAK_HEADER_SIZE)
        return false;
    const int count = int(pData.size());
    // pakCompress needs a destination as large as its input, so the array starts at full size and
    // is cut afterwards. Empty input gives the 16 header bytes alone.
    pContainer = QByteArray(PAK_HEADER_SIZE + count, '\0');
    auto* header = reinterpret_cast<std::uint8_t*>(pContainer.data());
    const int packed =
        pakCompress(pData.constData(), header + PAK_HEADER_SIZE, count);
    pContainer.truncate(PAK_HEADER_SIZE + packed);
    header = reinterpret_cast<std::uint8_t*>(pContainer.data());
    if (pScramble)
        pakScramble(header + PAK_HEADER_SIZE, packed);
    storeLE32(header, std::uint32_t(PAK_MAGIC));
    storeLE32(header + 8, std::uint32_t(count));
    storeLE32(header + 12, std::uint32_t(packed));
    // Must come last: the checksum covers the magic, both sizes and the body in its stored,
    // possibly scrambled form.
    storeLE32(header + 4, containerCrc(header, pContainer.constData() + PAK_HEADER_SIZE, packed));
    return true;
}

enum class TUnpack { NoContainer, Unpacked };

// Decodes a complete container held in memory; throws EPakError for damage.
TUnpack readContainer(const QByteArray& pAll, bool pScrambled, QByteArray& pData)
{
    if (pAll.size() < PAK_HEADER_SIZE)
        return TUnpack::NoContainer;
    const auto* header = reinterpret_cast<const std::uint8_t*>(pAll.constData());
    const std::int32_t magic = loadLE32(header);
    const std::int32_t unpacked = loadLE32(header + 8);
    const std::int32_t packed = loadLE32(header + 12);
    // A size that does not fit counts as no container rather than as damage, so a cut-off file
    // ends here without an exception. Passing also proves that packed is not negative, since at
    // least 16 bytes are present.
    if (magic != PAK_MAGIC || std::int64_t(pAll.size()) != std::int64_t(packed) + PAK_HEADER_SIZE)
        return TUnpack::NoContainer;
    QByteArray body = pAll.mid(PAK_HEADER_SIZE);
    if (containerCrc(header, body.constData(), packed) != std::uint32_t(loadLE32(header + 4)))
        throw EPakError("CRC error.");
    // The sizes are signed in the file; a negative or impossible size is refused before anything is allocated.
    if (unpacked < 0 || unpacked > pakMaxExpandedSize(packed))
        throw EPakError("CRC error.");
    // The header does not record scrambling, so pScrambled must match the packing call; the
    // checksum cannot tell, as it covers the scrambled bytes.
    if (pScrambled)
        pakScramble(body.data(), packed);
    pData = QByteArray(unpacked, '\0');
    if (pakExpand(body.constData(), pData.data(), packed, unpacked) != unpacked)
        throw EPakError("CRC error.");
    return TUnpack::Unpacked;
}

} // namespace

int pakCompress(const void* pSource, void* pDestination, int pCount)
{
    const auto* src = static_cast<const std::uint8_t*>(pSource);
    auto* dst = static_cast<std::uint8_t*>(pDestination);
    if (pCount <= kStoreLimit)
        return storePlain(src, dst, std::max(pCount, 0));

    // Holds the latest position entered for each hash value, -1 for none. Positions inside a run
    // or a match are not entered.
    std::vector<int> positions(kHashSlots, -1);
    // Two bytes stay free for the flag word, which is filled in once its items are known.
    int out = 2;
    int flagPos = 0;
    std::uint32_t flags = 0;
    int items = 0;
    int p = 0;
    // Writes one item; the give-up test below keeps every write inside pCount, this only makes that certain.
    auto putItem = [&](std::initializer_list<int> bytes) {
        if (out + int(bytes.size()) > pCount)
            return false;
        for (int b : bytes)
            dst[out++] = std::uint8_t(b);
        return true;
    };
    auto literal = [&]() {
        flags <<= 1;
        if (!putItem({src[p]}))
            return false;
        ++p;
        return true;
    };

    while (p < pCount) {
        // A new flag word is opened only when another item follows. With 60 input bytes and 16
        // literals, out goes from 18 to 20, which is above 60 - 48 = 12, so the input is stored.
        if (items == 16) {
            dst[flagPos] = std::uint8_t(flags);
            dst[flagPos + 1] = std::uint8_t(flags >> 8);
            flagPos = out;
            out += 2;
            flags = 0;
            items = 0;
            if (out > pCount - kGiveUpMargin)
                return storePlain(src, dst, pCount);
        }
        ++items;

        const std::uint8_t b0 = src[p];
        int run = 1;
        while (p + run < pCount && run < kMaxRun && src[p + run] == b0)
            ++run;
        // A run of 3 to 18 takes two bytes, a longer one three. For 100 equal bytes, 100 - 19 = 81
        // = 0x51 gives 0x11, 0x05 and the byte itself.
        if (run >= 3) {
            flags = flags << 1 | 1;
            const bool ok = run <= 18 ? putItem({run - 3, b0})
                                      : putItem({0x10 | ((run - 19) & 0x0F), (run - 19) >> 4, b0});
            if (!ok)
                return storePlain(src, dst, pCount);
            p += run;
            continue;
        }
        // The hash reads three bytes, so the last one or two go out as literals.
        if (pCount - p < 3) {
            if (!literal())
                return storePlain(src, dst, pCount);
            continue;
        }

        const std::uint8_t b1 = src[p + 1];
        const std::uint8_t b2 = src[p + 2];
        // Mixes three bytes into 12 bits: 0x41 0x42 0x43 gives 0x142 ^ 0x434 = 0x576. Different
        // prefixes may share a slot; the byte comparison below decides whether there is a match.
        const int slot = ((((b0 & 0x0F) << 8) | b1) ^ ((b0 >> 4) | (b2 << 4))) & 0xFFF;
        const int candidate = positions[std::size_t(slot)];
        positions[std::size_t(slot)] = p;
        const int distance = candidate < 0 ? 0 : p - candidate;
        int length = 0;
        if (candidate >= 0 && distance <= kMaxDistance) {
            // A match never reaches into the bytes it produces: the candidate's side stays before p.
            while (p + length < pCount && candidate + length < p && length < kMaxMatch &&
                   src[candidate + length] == src[p + length])
                ++length;
        }
        if (length < 3) {
            if (!literal())
                return storePlain(src, dst, pCount);
            continue;
        }
        // Not negative, because a match of three or more bytes lies wholly before p. Length 20 at
        // distance 300 gives e = 297 = 0x129 and the bytes 0x29, 0x12, 4.
        const int e = distance - 3;
        flags = flags << 1 | 1;
        const bool ok = length <= 15 ? putItem({(length << 4) | (e & 0x0F), e >> 4})
                                     : putItem({0x20 | (e & 0x0F), e >> 4, length - 16});
        if (!ok)
            return storePlain(src, dst, pCount);
        p += length;
    }
    // The decoder reads flags from bit 15 down, so a short last group is moved to the top: the
    // three flags 101 become 0xA000.
    flags <<= (16 - items);
    dst[flagPos] = std::uint8_t(flags);
    dst[flagPos + 1] = std::uint8_t(flags >> 8);
    // A coded body as long as the input would be read back as a stored copy.
    if (out >= pCount)
        return storePlain(src, dst, pCount);
    return out;
}

int pakExpand(const void* pSource, void* pDestination, int pPackedCount, int pUnpackedCount)
{
    const auto* src = static_cast<const std::uint8_t*>(pSource);
    auto* dst = static_cast<std::uint8_t*>(pDestination);
    if (pPackedCount < 0 || pUnpackedCount < 0)
        return -1;
    if (pUnpackedCount <= pPackedCount)
        return storePlain(src, dst, pUnpackedCount);

    int in = 0;
    int out = 0;
    std::uint32_t flags = 0;
    int bitsLeft = 0;
    while (in < pPackedCount) {
        if (bitsLeft == 0) {
            if (in + 2 > pPackedCount)
                return -1;
            flags = std::uint32_t(src[in]) | std::uint32_t(src[in + 1]) << 8;
            in += 2;
            bitsLeft = 16;
            // Going round again tests for the end of the body before an item byte is read.
            continue;
        }
        const bool coded = flags & 0x8000;
        flags = (flags << 1) & 0xFFFF;
        --bitsLeft;
        if (!coded) {
            if (out >= pUnpackedCount)
                return -1;
            dst[out++] = src[in++];
            continue;
        }
        const int c = src[in++];
        const int h = c >> 4;
        const int l = c & 0x0F;
        // Short runs (0) and short matches (3 to 15) have one more byte; long runs (1) and long
        // matches (2) have two.
        const int extra = (h == 0 || h >= 3) ? 1 : 2;
        if (in + extra > pPackedCount)
            return -1;
        if (h <= 1) {
            const int length = h == 0 ? l + 3 : l + 16 * src[in] + 19;
            // The fill byte comes last in both run forms, after the extra length byte of a long
            // run.
            const std::uint8_t value = src[in + extra - 1];
            in += extra;
            if (length > pUnpackedCount - out)
                return -1;
            std::memset(dst + out, value, std::size_t(length));
            out += length;
        } else {
            const int distance = l + 16 * src[in] + 3;
            const int length = h == 2 ? src[in + 1] + 16 : h;
            in += extra;
            // Keeping length within distance also means that memcpy never gets overlapping ranges.
            if (distance > out || length > distance || length > pUnpackedCount - out)
                return -1;
            std::memcpy(dst + out, dst + out - distance, std::size_t(length));
            out += length;
        }
    }
    // This may be less than pUnpackedCount without being an error here; readContainer compares the
    // two.
    return out;
}

// For 100 packed bytes the bound is (33 + 1) * 4114 = 139876; the added 1 covers the remainder of
// the division.
std::int64_t pakMaxExpandedSize(std::int64_t pPackedCount)
{
    if (pPackedCount < 0)
        return -1;
    // No item yields more than a long run: 3 body bytes for 4114 output bytes.
    return std::max<std::int64_t>(pPackedCount, (pPackedCount / 3 + 1) * kMaxRun);
}

void pakScramble(void* pData, int pCount)
{
    // XOR with a key stream derived from the length and the position only, so the step is its own inverse.
    auto* p = static_cast<std::uint8_t*>(pData);
    // The length enters every key byte, so the body must be scrambled whole; doing it in pieces
    // would give another stream.
    const std::uint32_t seed = std::uint32_t(pCount) * 0x9E3779B1u;
    for (int i = 0; i < pCount; ++i) {
        std::uint32_t x = seed ^ (std::uint32_t(i) * 0x85EBCA6Bu + 0x165667B1u);
        x ^= x >> 16;
        x *= 0x7FEB352Du;
        x ^= x >> 15;
        x *= 0x846CA68Bu;
        x ^= x >> 16;
        p[i] ^= std::uint8_t(x);
    }
}

bool packStream(QByteArray& pData, bool pScramble)
{
    try {
        QByteArray container;
        if (!buildContainer(pData, pScramble, container))
            return false;
        // Assigned only after success, so a failure leaves the caller's bytes as they were.
        pData = container;
        return true;
    } catch (...) {
        return false;
    }
}

bool packStream(QIODevice& pStream, bool pScramble)
{
    try {
        if (!pStream.seek(0))
            return false;
        const QByteArray data = pStream.readAll();
        QByteArray container;
        if (!buildContainer(data, pScramble, container))
            return false;
        // The container is complete in memory before the device is emptied, so a failure to build
        // it costs no content.
        if (!truncateDevice(pStream) || !writeAll(pStream, container))
            return false;
        return pStream.seek(0);
    } catch (...) {
        return false;
    }
}

bool unpackStream(QByteArray& pData, bool pScrambled)
{
    QByteArray data;
    if (readContainer(pData, pScrambled, data) == TUnpack::NoContainer)
        return false;
    pData = data;
    return true;
}

bool unpackStream(QIODevice& pStream, bool pScrambled)
{
    const qint64 oldPos = pStream.pos();
    if (!pStream.seek(0))
        return false;
    const QByteArray all = pStream.readAll();
    QByteArray data;
    TUnpack result = TUnpack::NoContainer;
    try {
        result = readContainer(all, pScrambled, data);
    } catch (...) {
        pStream.seek(oldPos);
        throw;
    }
    if (result == TUnpack::NoContainer) {
        pStream.seek(oldPos);
        return false;
    }
    // Everything has been checked and decoded by now, and a read-only stream is refused before the
    // truncation.
    if (!pStream.isWritable() || !truncateDevice(pStream) || !writeAll(pStream, data))
        throw EPakError("Cannot write the unpacked data.");
    pStream.seek(0);
    return true;
}
