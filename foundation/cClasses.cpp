/*
 * Computes a 32-bit hash over bytes, and over strings by first laying out their code units as
 * bytes. Three state words absorb 12 bytes per round, and the last block goes through a separate
 * final mix.
 */
#include "foundation/cClasses.h"

#include <vector>

namespace {

// k must lie between 1 and 31, since a shift by 32 is undefined.
constexpr std::uint32_t rot(std::uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}

void mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    a -= c; a ^= rot(c, 4); c += b;
    b -= a; b ^= rot(a, 6); a += c;
    c -= b; c ^= rot(b, 8); b += a;
    a -= c; a ^= rot(c, 16); c += b;
    b -= a; b ^= rot(a, 19); a += c;
    c -= b; c ^= rot(b, 4); b += a;
}

void finalMix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c)
{
    c ^= b; c -= rot(b, 14);
    a ^= c; a -= rot(c, 11);
    b ^= a; b -= rot(a, 25);
    c ^= b; c -= rot(b, 16);
    a ^= c; a -= rot(c, 4);
    b ^= a; b -= rot(a, 14);
    c ^= b; c -= rot(b, 24);
}

} // namespace

std::uint32_t hashLittle(const void* pData, std::size_t pLength, std::uint32_t pInitVal)
{
    // Byte-wise reading: the same result as the aligned word-wise reference on a little-endian machine.
    const auto* k = static_cast<const std::uint8_t*>(pData);
    std::uint32_t a, b, c;
    // The length is part of the seed, so inputs that differ only in trailing zero bytes start from
    // different states.
    a = b = c = 0xdeadbeefu + static_cast<std::uint32_t>(pLength) + pInitVal;
    std::size_t length = pLength;
    auto word = [](const std::uint8_t* p, std::size_t n) {
        std::uint32_t w = 0;
        for (std::size_t i = 0; i < n; ++i)
            w |= static_cast<std::uint32_t>(p[i]) << (8 * i);
        return w;
    };
    // Strictly greater, so that a full last block is left for finalMix: 24 bytes take one round
    // here and leave 12.
    while (length > 12) {
        a += word(k, 4);
        b += word(k + 4, 4);
        c += word(k + 8, 4);
        mix(a, b, c);
        length -= 12;
        k += 12;
    }
    if (length == 0)
        return c; // zero-length tail: no final mix
    // Bytes missing from the tail count as zero. With 7 left, a takes 4, b takes 3 and c nothing.
    a += word(k, length < 4 ? length : 4);
    if (length > 4)
        b += word(k + 4, length < 8 ? length - 4 : 4);
    if (length > 8)
        c += word(k + 8, length - 8);
    finalMix(a, b, c);
    return c;
}

// "A" becomes the bytes 41 00. The result may be negative, as the top bit becomes the sign.
int TStringHash::hashStr(const QString& pKey)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(pKey.size()) * 2);
    for (QChar ch : pKey) {
        bytes.push_back(static_cast<std::uint8_t>(ch.unicode() & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(ch.unicode() >> 8));
    }
    return static_cast<int>(hashLittle(bytes.data(), bytes.size(), 0));
}
