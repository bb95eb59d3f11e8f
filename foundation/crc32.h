#pragma once
// crc32: the checksum of the system's own stored formats (the packed stream container and the binary INI form).
// It is CRC-32 with the reflected polynomial 0xEDB88320, the register started at 0xFFFFFFFF and, unlike zlib,
// NOT inverted at the end: stored files carry exactly this value, so the rule cannot change.
// Used by pak and IniFiles32. Depends on nothing but the standard library.

#include <cstddef>
#include <cstdint>

// The register started at 0xFFFFFFFF and run over the bytes ("123456789" gives 0x340BC6D9).
std::uint32_t crc32Buf(const void* pData, std::size_t pLength);

// Continues the register pCrc over further bytes; chaining over pieces equals one call over the whole.
std::uint32_t crc32Update(const void* pData, std::uint32_t pCrc, std::size_t pLength);
