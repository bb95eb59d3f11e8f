#pragma once
// pak: the system's own byte compressor and its stream container. The coder is an LZ77 variant with a 4096-slot
// hash of three-byte prefixes, run-length codes and 16 items per flag word; input that would not shrink is stored
// unchanged. The container puts a 16-byte header (magic 0xF002, checksum, unpacked and packed size, all 32-bit
// little-endian) before the body. Both forms live in files (picture tray, binary INI files): the item codes, the
// header and the checksum rule (crc32) are fixed.
// Used by IniFiles32 (coder, checksum, scramble step) and the picture tray (container). Depends on QtCore only.

#include <QByteArray>
#include <QIODevice>

#include <cstdint>
#include <stdexcept>

// The container's magic, compared as a whole 32-bit value.
constexpr std::int32_t PAK_MAGIC = 0xF002;
constexpr int PAK_HEADER_SIZE = 16;

// Raised by unpackStream: "CRC error." for a container whose checksum, sizes or body are damaged; another text
// when the unpacked data cannot be written back.
class EPakError : public std::runtime_error {
public:
    explicit EPakError(const char* pMessage) : std::runtime_error(pMessage) {}
};

// Codes pCount bytes of pSource into pDestination, which must hold pCount bytes, and returns the number of bytes
// written. A result equal to pCount means the destination holds a plain copy: that happens for 18 bytes or fewer
// and whenever coding would not come out shorter than the input.
int pakCompress(const void* pSource, void* pDestination, int pCount);

// Reverses pakCompress: with pUnpackedCount <= pPackedCount the body is stored and pUnpackedCount bytes are
// copied; otherwise the body is decoded. Returns the number of bytes produced, or -1 for damaged data (an item
// that would write beyond pUnpackedCount, copy from before the output's start or from bytes not yet written, or
// that is cut off by the end of the body). pDestination must hold pUnpackedCount bytes.
int pakExpand(const void* pSource, void* pDestination, int pPackedCount, int pUnpackedCount);

// The largest output pakExpand can make from pPackedCount body bytes; a stated unpacked size above it is damage.
std::int64_t pakMaxExpandedSize(std::int64_t pPackedCount);

// The scramble step over a packed body: each byte is XORed with a key-stream byte made from the body's length
// and the byte's position alone (no key), so the step keeps the length and applying it twice gives the original
// bytes back. Scrambled containers and binary INI files depend on this exact stream: it must not change.
void pakScramble(void* pData, int pCount);

// Replaces the whole content of the stream (a QFile or a QBuffer) by its container form and rewinds it. False
// when anything failed; the stream may then be truncated.
bool packStream(QIODevice& pStream, bool pScramble);
// The same over bytes held in memory.
bool packStream(QByteArray& pData, bool pScramble);

// When the stream holds a container: checks it, replaces the content by the unpacked data, rewinds and returns
// true. Returns false and leaves the stream as it was when it holds no container. Throws EPakError ("CRC error.")
// for a damaged container; the stream keeps its content.
bool unpackStream(QIODevice& pStream, bool pScrambled);
bool unpackStream(QByteArray& pData, bool pScrambled);
