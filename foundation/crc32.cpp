/*
 * Computes a table-driven CRC-32, one table lookup per byte, with the table built at compile time;
 * zero bytes leave the register as it was.
 */
#include "foundation/crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Eight steps, one per bit of n: 128 is shifted seven times down to 1, and the eighth step
        // makes its entry 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = makeTable();

} // namespace

std::uint32_t crc32Update(const void* pData, std::uint32_t pCrc, std::size_t pLength)
{
    const auto* p = static_cast<const std::uint8_t*>(pData);
    for (std::size_t i = 0; i < pLength; ++i)
        pCrc = (pCrc >> 8) ^ kTable[(pCrc ^ p[i]) & 0xFF];
    return pCrc;
}

std::uint32_t crc32Buf(const void* pData, std::size_t pLength)
{
    return crc32Update(pData, 0xFFFFFFFFu, pLength);
}
