/*
 * Turns a registry branch into REGEDIT4 text and such text back into keys and values. For export,
 * exportKey walks the branch depth first and appends to one string, which exportRegFile moves over
 * the target only after it has been written out in full. For import, parseRegText settles the
 * encoding, a Reader moves a single position through the text and collects keys in file order, and
 * applyRegKeys passes the list to writeRegistryBatch. The forms that writeValue emits and
 * readValue accepts mirror each other, so a change to one needs the same change in the other.
 */
#include "platform/registry/RegFile.h"

#include "platform/hexdigit.h"
#include "platform/registry/utf.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kHeader = "REGEDIT4";
constexpr const char* kEol = "\r\n";
// The line break comes after the separator following every 25th byte (0-based index 25, 50, ...).
constexpr std::size_t kBytesPerBreak = 25;

// Escaping byte by byte is possible because the bytes of a multi-byte UTF-8 character are all 0x80
// or above and cannot be mistaken for a backslash or quote. The name a\b"c becomes "a\\b\"c". Line
// breaks are written raw, and readQuoted takes them back as part of the text.
std::string quoted(std::u16string_view text)
{
    std::string out = "\"";
    for (const char c : utf16ToUtf8(text)) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// A REG_SZ that reads back as the same bytes: even length, one terminating zero, none before it, valid UTF-16.
bool isPlainText(const std::vector<std::uint8_t>& data)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    // The bytes are copied rather than cast, since a byte vector gives no promise of char16_t
    // alignment. The four bytes of "A" and its zero pass the checks on size and ending; two bytes
    // holding just "A" fail at the last character.
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), data.size());
    if (text.back() != u'\0')
        return false;
    text.pop_back();
    return text.find(u'\0') == std::u16string::npos && isValidUtf16(text);
}

void writeHex(std::string& out, const std::vector<std::uint8_t>& data)
{
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < data.size(); ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
        // The separator and the break depend on a further byte, so the data never ends in a comma
        // or a continuation. With 26 bytes, index 25 is the last and no break is written; with 27,
        // the line breaks after it and byte 26 starts the next line.
        if (i + 1 < data.size()) {
            out += ',';
            if (i > 0 && i % kBytesPerBreak == 0) {
                out += '\\';
                out += kEol;
            }
        }
    }
}

void writeValue(std::string& out, const RegValue& value)
{
    // The default value has an empty name and is written as a bare @. A value really named @ goes
    // through quoted and stays distinct as "@".
    out += value.name.empty() ? std::string("@") : quoted(value.name);
    out += '=';
    // The longest prefix is "dword:" with eight digits, 14 characters and a zero, so 32 bytes are
    // enough for each form.
    char prefix[32];
    if (value.type == REG_SZ && isPlainText(value.data)) {
        out += quoted(toRegText(value.data));
    } else if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
        DWORD number;
        std::memcpy(&number, value.data.data(), sizeof number);
        std::snprintf(prefix, sizeof prefix, "dword:%08x", number);
        out += prefix;
    } else {
        // Data that does not fit its type's readable form also lands here: a REG_DWORD of two
        // bytes becomes hex(4): with those two bytes, and one without data becomes hex(4): with
        // nothing after it, which readHexBytes accepts.
        if (value.type == REG_BINARY)
            std::snprintf(prefix, sizeof prefix, "hex:");
        else
            std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        out += prefix;
        writeHex(out, value.data);
    }
    out += kEol;
}

// Each level opens its key from the root by its full path and keeps that handle until its subkeys
// are done. The header is written before the open, so a subkey deleted after it was listed still
// leaves its header line.
void exportKey(std::string& out, HKEY root, const std::u16string& path)
{
    out += kEol;
    out += "[" + utf16ToUtf8(regFullPath(RegPath{root, path})) + "]" + kEol;
    RegKey key = RegKey::tryOpen(root, path, KEY_READ);
    if (!key)
        return;
    for (const RegValue& value : key.values())
        writeValue(out, value);
    // An empty path means the hive itself, whose children must not get a leading backslash. Under
    // "A" the child "B" becomes "A\B".
    for (const std::u16string& child : key.subKeyNames())
        exportKey(out, root, path.empty() ? child : path + u"\\" + child);
}

// ---- reading ----

class Reader {
public:
    // The reader keeps only a view, so the text must outlive it. The parsed keys own their strings
    // and do not depend on it.
    explicit Reader(std::string_view text) : m_text(text) {}

    // Each round starts at the beginning of an entry or at blanks before it, because every branch
    // that returns has moved past what it read. A value belongs to the key header last seen, and a
    // key named twice gives two list entries in file order.
    std::vector<RegFileKey> parse()
    {
        readHeader();
        std::vector<RegFileKey> keys;
        while (!atEnd()) {
            skipBlanks();
            if (atEnd())
                break;
            const char c = peek();
            if (c == '\r' || c == '\n') {
                skipLineEnd();
            } else if (c == ';') {
                skipToLineEnd();
            } else if (c == '[') {
                keys.push_back(RegFileKey{readKeyHeader(), {}});
            } else if (c == '@' || c == '"') {
                if (keys.empty())
                    fail("a value before the first key");
                keys.back().values.push_back(readValue());
            } else {
                fail("unexpected text");
            }
        }
        return keys;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw RegFileError("line " + std::to_string(m_line) + ": " + what);
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return m_text[m_pos]; }
    bool atLineEnd() const { return atEnd() || peek() == '\r' || peek() == '\n'; }

    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t'))
            ++m_pos;
    }
    // CR LF, a lone CR and a lone LF each count as one line. Callers report errors before calling
    // this, as it moves m_line on to the next line.
    void skipLineEnd()
    {
        if (!atEnd() && peek() == '\r')
            ++m_pos;
        if (!atEnd() && peek() == '\n')
            ++m_pos;
        ++m_line;
    }
    void skipToLineEnd()
    {
        while (!atLineEnd())
            ++m_pos;
    }
    // Only blanks or a comment may follow an entry.
    void endOfEntry()
    {
        skipBlanks();
        if (!atEnd() && peek() == ';')
            skipToLineEnd();
        if (!atLineEnd())
            fail("unexpected text after the value");
        if (!atEnd())
            skipLineEnd();
    }

    void readHeader()
    {
        // A byte-order mark is accepted only at the very start; skipping it here lets the header
        // comparison begin at the real first character.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3;
        const std::size_t start = m_pos;
        skipToLineEnd();
        std::string_view first = m_text.substr(start, m_pos - start);
        while (!first.empty() && (first.back() == ' ' || first.back() == '\t'))
            first.remove_suffix(1);
        if (first != kHeader)
            fail("not a REGEDIT4 file (the first line must be \"REGEDIT4\")");
        if (!atEnd())
            skipLineEnd();
    }

    RegPath readKeyHeader()
    {
        ++m_pos; // '['
        const std::size_t start = m_pos;
        skipToLineEnd();
        std::string_view line = m_text.substr(start, m_pos - start);
        // The last bracket closes the key, so a name may contain one itself: in
        // [HKEY_CURRENT_USER\a]b] the subkey is "a]b".
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos)
            fail("a key line without \"]\"");
        const std::string_view rest = line.substr(close + 1);
        if (rest.find_first_not_of(" \t") != std::string_view::npos)
            fail("unexpected text after the key");
        const std::string_view name = line.substr(0, close);
        // This test comes before the hive lookup so that the deletion form gets its own message.
        if (!name.empty() && name.front() == '-')
            fail("deleting keys is not supported");
        auto path = parseRegPath(utf8ToUtf16(name));
        if (!path)
            fail("unknown hive in " + quotedRegName(utf8ToUtf16(name)));
        // The names are checked before the line end is consumed, which keeps m_line on the key's
        // own line for the error message.
        checkKeyNames(*path);
        if (!atEnd())
            skipLineEnd();
        return *path;
    }

    // Every name on the key's path must be one the registry can hold.
    void checkKeyNames(const RegPath& path) const
    {
        if (path.subKey.empty())
            return; // the hive itself
        std::u16string_view rest = path.subKey;
        for (;;) {
            const std::size_t end = rest.find(u'\\');
            // For "A\B" the first round checks "A" and the second "B"; with no backslash left, end
            // is npos and substr takes the whole remainder.
            if (const std::string fault = regKeyNameFault(rest.substr(0, end)); !fault.empty())
                fail("a key name in " + quotedRegName(regFullPath(path)) + " " + fault);
            if (end == std::u16string_view::npos)
                return;
            rest.remove_prefix(end + 1);
        }
    }

    // A quoted text may run over line ends: they belong to the text, as the writer put them there.
    std::u16string readQuoted()
    {
        ++m_pos; // opening quote
        std::string text;
        for (;;) {
            if (atEnd())
                fail("a text without its closing quote");
            const char c = peek();
            ++m_pos;
            if (c == '"')
                break;
            // A backslash escapes only another backslash or a quote. Before any other character it
            // is kept as it stands, so a\b reads as a\b, the same as a\\b.
            if (c == '\\' && !atEnd() && (peek() == '\\' || peek() == '"')) {
                text += peek();
                ++m_pos;
                continue;
            }
            // A CR LF inside the text is counted once, at its LF, and both characters stay in the
            // text.
            if (c == '\n')
                ++m_line;
            text += c;
        }
        // Conversion waits until the text is complete, since the loop handles single bytes and
        // would otherwise split multi-byte characters.
        return utf8ToUtf16(text);
    }

    // On a mismatch the position is unchanged, so readValue can try one prefix after another. At
    // the end of the text substr yields an empty view and the match simply fails.
    bool consume(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    // Up to maxDigits hex digits as a number; at least one.
    std::uint32_t readHexNumber(std::size_t maxDigits)
    {
        std::uint32_t number = 0;
        std::size_t digits = 0;
        while (!atEnd() && platform::hexDigit(peek()) >= 0) {
            // Digits are counted, not the size of the number, so leading zeros use up the limit:
            // "001" is refused as a byte. No caller allows more than eight digits, which keeps the
            // shifts within 32 bits.
            if (++digits > maxDigits)
                fail("too many hex digits");
            number = (number << 4) | static_cast<std::uint32_t>(platform::hexDigit(peek()));
            ++m_pos;
        }
        if (digits == 0)
            fail("a hex number is missing");
        return number;
    }

    std::vector<std::uint8_t> readHexBytes()
    {
        std::vector<std::uint8_t> bytes;
        skipBlanks();
        // No bytes at all is valid and gives empty data. After a comma, though, another byte must
        // follow, on this line or on a continued one.
        if (atLineEnd())
            return bytes;
        for (;;) {
            skipBlanks();
            bytes.push_back(static_cast<std::uint8_t>(readHexNumber(2)));
            skipBlanks();
            if (atEnd() || peek() != ',')
                return bytes;
            ++m_pos;
            skipBlanks();
            if (!atEnd() && peek() == '\\') {
                ++m_pos;
                skipBlanks();
                if (!atLineEnd())
                    fail("text after a line continuation");
                const std::size_t line = m_line;
                if (!atEnd())
                    skipLineEnd();
                skipBlanks();
                if (atLineEnd()) {
                    m_line = line;
                    fail("the continuation line is missing");
                }
            }
        }
    }

    RegValue readValue()
    {
        RegValue value;
        if (peek() == '@') {
            ++m_pos;
        } else {
            // A quoted name may run over several lines, so a fault in it is reported at the line
            // where it began.
            const std::size_t line = m_line;
            value.name = readQuoted();
            if (const std::string fault = regValueNameFault(value.name); !fault.empty()) {
                m_line = line;
                fail("the value name " + quotedRegName(value.name) + " " + fault);
            }
        }
        skipBlanks();
        if (!consume("="))
            fail("\"=\" expected after the value name");
        skipBlanks();
        if (!atEnd() && peek() == '"') {
            value.type = REG_SZ;
            value.data = regTextData(readQuoted());
        } else if (consume("dword:")) {
            const std::uint32_t number = readHexNumber(8);
            value.type = REG_DWORD;
            value.data.resize(sizeof number);
            // The number is stored in the machine's own byte order, the same way writeValue copies
            // it out.
            std::memcpy(value.data.data(), &number, sizeof number);
        } else if (consume("hex:")) {
            value.type = REG_BINARY;
            value.data = readHexBytes();
        } else if (consume("hex(")) {
            // The type is taken as given and the bytes are not checked against it. This is how a
            // REG_SZ without its terminating zero comes back unchanged from hex(1):.
            value.type = readHexNumber(8);
            if (!consume("):"))
                fail("\"):\" expected after the type");
            value.data = readHexBytes();
        } else if (!atEnd() && peek() == '-') {
            fail("deleting values is not supported");
        } else {
            fail("unknown value data");
        }
        endOfEntry();
        return value;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
};

std::string readWholeFile(const std::string& fileName)
{
    // Binary mode leaves CR LF as it is. An empty file yields an empty string, which the header
    // check then refuses.
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw RegFileError("cannot open " + fileName + ": " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        throw RegFileError("cannot read " + fileName);
    return content.str();
}

} // namespace

std::string exportRegText(const RegPath& branch)
{
    std::string out = kHeader;
    out += kEol;
    exportKey(out, branch.root, branch.subKey);
    return out;
}

void exportRegFile(const RegPath& branch, const std::string& fileName)
{
    // The text is built before a file is created, so a registry error leaves nothing on disk.
    const std::string text = exportRegText(branch);
    static std::atomic<unsigned> counter{0};
    // The process id and counter keep concurrent exports apart, and O_EXCL refuses a name that
    // exists already. The temporary file sits beside the target because rename works only within
    // one file system.
    const std::string temp = fileName + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw RegFileError("cannot create " + temp + ": " + std::strerror(errno));
    std::size_t written = 0;
    bool ok = true;
    int error = 0; // the first failure's
    // A write may take only part of the text or be interrupted by a signal, so the loop continues
    // from the bytes already written. A write that takes nothing sets no errno and is reported as
    // a full disk.
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<std::size_t>(n);
        else
            error = n < 0 ? errno : ENOSPC;
    }
    // The data is flushed before the rename; otherwise a machine crash could leave the new name
    // pointing at incomplete contents.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    // The close comes first in the condition so that it also runs after a failure, while the first
    // error is kept for the message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), fileName.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        throw RegFileError("cannot write " + fileName + ": " + std::strerror(error));
    }
}

std::vector<RegFileKey> parseRegText(std::string_view bytes)
{
    // The choice is made for the whole file: one byte sequence that is not valid UTF-8, such as a
    // lone 0xE9, makes every byte count as Windows-1252, where 0xE9 is é.
    if (isValidUtf8(bytes))
        return Reader(bytes).parse();
    const std::string text = utf16ToUtf8(cp1252ToUtf16(bytes));
    return Reader(text).parse();
}

void applyRegKeys(const std::vector<RegFileKey>& keys)
{
    writeRegistryBatch(keys);
}

void importRegFile(const std::string& fileName)
{
    applyRegKeys(parseRegText(readWholeFile(fileName)));
}
