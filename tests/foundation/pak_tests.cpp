// Checksum, coder and container: known values, round trips over random and run-heavy inputs, and damaged input
// that must be refused without touching memory outside the output (run these under the sanitizer build).
#include "foundation/crc32.h"
#include "foundation/pak.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes compress(const Bytes& in)
{
    Bytes out(in.size());
    const int n = pakCompress(in.data(), out.data(), int(in.size()));
    out.resize(std::size_t(n));
    return out;
}

// Decodes into a buffer of exactly the stated size, so the sanitizer sees any write beyond it.
int expandInto(const Bytes& body, int unpacked, Bytes& out)
{
    out.assign(std::size_t(unpacked), 0);
    return pakExpand(body.data(), out.data(), int(body.size()), unpacked);
}

void expectRoundTrip(const Bytes& in)
{
    const Bytes body = compress(in);
    ASSERT_LE(body.size(), in.size());
    Bytes back;
    ASSERT_EQ(expandInto(body, int(in.size()), back), int(in.size()));
    EXPECT_EQ(back, in);
}


std::uint32_t le32(const QByteArray& a, int at)
{
    std::uint32_t v;
    std::memcpy(&v, a.constData() + at, 4);
    return v;
}

void setLe32(QByteArray& a, int at, std::uint32_t v) { std::memcpy(a.data() + at, &v, 4); }

// Recomputes the container's checksum after a test changed its header, so only the size checks can refuse it.
void resealContainer(QByteArray& c)
{
    setLe32(c, 4, 0);
    std::uint32_t crc = crc32Buf(c.constData(), 16);
    crc = crc32Update(c.constData() + 16, crc, std::size_t(c.size() - 16));
    setLe32(c, 4, crc);
}

} // namespace

TEST(Crc32, KnownValuesAndChaining)
{
    EXPECT_EQ(crc32Buf("123456789", 9), 0x340BC6D9u);
    EXPECT_EQ(crc32Buf("", 0), 0xFFFFFFFFu);
    EXPECT_EQ(crc32Update("abc", 0x12345678u, 0), 0x12345678u);
    const std::string text = "The quick brown fox jumps over the lazy dog";
    std::uint32_t chained = crc32Buf(text.data(), 10);
    chained = crc32Update(text.data() + 10, chained, 7);
    chained = crc32Update(text.data() + 17, chained, text.size() - 17);
    EXPECT_EQ(chained, crc32Buf(text.data(), text.size()));
    EXPECT_EQ(~crc32Buf(text.data(), text.size()), 0x414FA339u); // the usual CRC-32 of that text
}

TEST(Pak, ShortAndIncompressibleInputIsStored)
{
    const Bytes eighteen(18, 'a'); // would code well, but is at the store limit
    EXPECT_EQ(compress(eighteen), eighteen);

    std::mt19937 rng(7);
    Bytes noise(1000);
    for (auto& b : noise)
        b = std::uint8_t(rng());
    EXPECT_EQ(compress(noise), noise);
    expectRoundTrip(noise);
}

TEST(Pak, CodedLengthEqualToInputIsStored)
{
    // 15 literals and one run item code to 2 + 15 + 2 = 19 bytes, the input's length: a reader would take that
    // body as a stored copy, so the coder must store it.
    const Bytes in = bytesOf("abcdefghijklmnoxxxx");
    ASSERT_EQ(in.size(), 19u);
    EXPECT_EQ(compress(in), in);
    expectRoundTrip(in);
}

TEST(Pak, LongRunsSplitAt4114)
{
    const Bytes in(5000, 0x41);
    const Bytes expected = {0x00, 0xC0,              // two code items
                            0x1F, 0xFF, 0x41,        // 4114 = 0xF + 16 * 0xFF + 19
                            0x13, 0x36, 0x41};       // 886 = 0x3 + 16 * 0x36 + 19
    EXPECT_EQ(compress(in), expected);
    expectRoundTrip(in);
}

TEST(Pak, RepeatedPhraseCodesAsLongMatch)
{
    const std::string phrase = "ABCDEFGHIJKLMNOPQRST";
    std::string filler;
    for (int i = 0; i < 80; ++i)
        filler += char('a' + (i * 7) % 26);
    const Bytes in = bytesOf(phrase + filler + phrase + "0123456789");
    const Bytes body = compress(in);
    ASSERT_LT(body.size(), in.size());
    const Bytes item = {0x21, 0x06, 0x04}; // E = 97 = 1 + 16 * 6, length 20 = 4 + 16
    EXPECT_NE(std::search(body.begin(), body.end(), item.begin(), item.end()), body.end());
    expectRoundTrip(in);
}

TEST(Pak, RoundTripsRandomAndRunHeavyInput)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 150; ++round) {
        const int size = int(rng() % 12000);
        Bytes in(std::size_t(size), 0);
        const int kind = round % 3;
        for (int i = 0; i < size;) {
            if (kind == 0) { // noise over a small alphabet: many short matches
                in[std::size_t(i++)] = std::uint8_t('a' + rng() % 4);
            } else if (kind == 1) { // runs of every length, including past 4114
                const int len = std::min<int>(size - i, int(rng() % (round % 2 ? 6000 : 40)) + 1);
                std::memset(&in[std::size_t(i)], int(rng() % 3), std::size_t(len));
                i += len;
            } else { // repeated phrases at random distances
                const int len = std::min<int>(size - i, int(rng() % 300) + 1);
                const int back = i > 0 ? int(rng() % std::min(i, 5000)) + 1 : 0;
                for (int k = 0; k < len; ++k, ++i)
                    in[std::size_t(i)] = back && rng() % 50 ? in[std::size_t(i - back)] : std::uint8_t(rng());
            }
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", size " + std::to_string(size));
        expectRoundTrip(in);
    }
}

TEST(Pak, DamagedBodiesAreRefused)
{
    // Flag words are little-endian: {0x00, 0x80} marks the first item as a code item.
    struct Case {
        const char* name;
        Bytes body;
        int unpacked;
    };
    const std::vector<Case> cases = {
        {"short match before the output's start", {0x00, 0x80, 0x30, 0x00}, 10},
        {"long match before the output's start", {0x00, 0x80, 0x20, 0x00, 0x00}, 30},
        {"match longer than its distance", {0x00, 0x10, 'a', 'b', 'c', 0x50, 0x00}, 10},
        {"run beyond the stated size", {0x00, 0x80, 0x0F, 'x'}, 10},
        {"literal beyond the stated size", {0x00, 0x80, 0x0F, 'x', 'y'}, 18},
        {"code item cut off", {0x00, 0x80, 0x10, 0x01}, 100},
        {"flag word cut off", {0x00}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.unpacked, int(c.body.size())) << "a shorter size would read the body as stored";
        Bytes out;
        EXPECT_EQ(expandInto(c.body, c.unpacked, out), -1);
    }
    std::uint8_t buffer[8];
    EXPECT_EQ(pakExpand("ab", buffer, -1, 5), -1);
    EXPECT_EQ(pakExpand("ab", buffer, 2, -3), -1);
    // A body that ends early produces less than stated; callers compare the count.
    Bytes out;
    EXPECT_EQ(expandInto(Bytes{0x00, 0x80, 0x00, 'x'}, 10, out), 3);
}

TEST(Pak, MutatedBodiesNeverOverrun)
{
    std::mt19937 rng(99);
    Bytes in;
    for (int i = 0; i < 3000; ++i)
        in.push_back(std::uint8_t(i % 17 < 9 ? 'x' : 'a' + rng() % 5));
    const Bytes body = compress(in);
    ASSERT_LT(body.size(), in.size());
    for (int round = 0; round < 2000; ++round) {
        Bytes damaged = body;
        for (int k = 0; k < 3; ++k)
            damaged[rng() % damaged.size()] = std::uint8_t(rng());
        Bytes out;
        const int n = expandInto(damaged, int(in.size()), out);
        EXPECT_LE(n, int(in.size()));
    }
}

TEST(Pak, ScrambleIsItsOwnInverse)
{
    Bytes data = bytesOf("scrambled body of some length");
    const Bytes original = data;
    pakScramble(data.data(), int(data.size()));
    EXPECT_NE(data, original);
    pakScramble(data.data(), int(data.size()));
    EXPECT_EQ(data, original);

    // The length takes part: the same bytes in a longer body scramble differently.
    Bytes a(10, 0), b(11, 0);
    pakScramble(a.data(), 10);
    pakScramble(b.data(), 11);
    EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin()));
}

TEST(PakContainer, HeaderFieldsAndRoundTrip)
{
    const QByteArray original(3000, 'z');
    for (bool scramble : {false, true}) {
        SCOPED_TRACE(scramble ? "scrambled" : "plain");
        QByteArray c = original;
        ASSERT_TRUE(packStream(c, scramble));
        ASSERT_GE(c.size(), 16);
        EXPECT_EQ(le32(c, 0), 0xF002u);
        EXPECT_EQ(le32(c, 8), 3000u);
        EXPECT_EQ(le32(c, 12), std::uint32_t(c.size() - 16));
        QByteArray check = c;
        setLe32(check, 4, 0);
        std::uint32_t crc = crc32Buf(check.constData(), 16);
        crc = crc32Update(c.constData() + 16, crc, std::size_t(c.size() - 16));
        EXPECT_EQ(le32(c, 4), crc);
        ASSERT_TRUE(unpackStream(c, scramble));
        EXPECT_EQ(c, original);
    }
    QByteArray empty;
    ASSERT_TRUE(packStream(empty, false));
    EXPECT_EQ(empty.size(), 16);
    ASSERT_TRUE(unpackStream(empty, false));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(PakContainer, DevicesAreReplacedAndRewound)
{
    testenv::TempDir dir;
    const QByteArray original = QByteArray("line of a tray file\r\n").repeated(40);
    QFile file(QString::fromStdString(dir.file("tray.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(original);
    ASSERT_TRUE(packStream(file, false));
    EXPECT_EQ(file.pos(), 0);
    EXPECT_LT(file.size(), original.size());
    ASSERT_TRUE(unpackStream(file, false));
    EXPECT_EQ(file.pos(), 0);
    EXPECT_EQ(file.readAll(), original);

    QByteArray memory = original;
    QBuffer buffer(&memory);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    ASSERT_TRUE(packStream(buffer, true));
    ASSERT_TRUE(unpackStream(buffer, true));
    EXPECT_EQ(memory, original);
}

TEST(PakContainer, ForeignOrDamagedContainers)
{
    const QByteArray original = QByteArray("abcabcabcabc-").repeated(30);
    QByteArray packed = original;
    ASSERT_TRUE(packStream(packed, false));

    // Not a container: wrong size or magic; the data stays as it was.
    for (QByteArray other : {packed + 'x', packed.left(packed.size() - 1), QByteArray("short"), original}) {
        const QByteArray before = other;
        EXPECT_FALSE(unpackStream(other, false));
        EXPECT_EQ(other, before);
    }

    // A damaged body byte fails the checksum; the content is kept.
    QByteArray damaged = packed;
    damaged[20] = char(damaged[20] ^ 0x01);
    const QByteArray before = damaged;
    try {
        unpackStream(damaged, false);
        ADD_FAILURE() << "no error raised";
    } catch (const EPakError& e) {
        EXPECT_STREQ(e.what(), "CRC error.");
    }
    EXPECT_EQ(damaged, before);

    // Sizes with a valid checksum that no body can produce are refused before anything is allocated.
    for (std::uint32_t unpacked : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
        QByteArray bad = packed;
        setLe32(bad, 8, unpacked);
        resealContainer(bad);
        EXPECT_THROW(unpackStream(bad, false), EPakError);
    }
    // A plausible size the body does not produce.
    QByteArray shortBody = packed;
    setLe32(shortBody, 8, std::uint32_t(original.size() + 5));
    resealContainer(shortBody);
    EXPECT_THROW(unpackStream(shortBody, false), EPakError);
}
