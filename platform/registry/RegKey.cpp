/*
 * Wraps the registry functions in an owning key handle and converts between raw value bytes and
 * texts, text lists and DWORDs. Methods ending in _nothrow hand back the registry's code, the
 * plain ones pass a failing code to fail, which throws RegistryError, and the try ones turn
 * absence into an empty result. Typed reads all go through tryReadValue and typed writes through
 * writeValue_nothrow, so size handling and error texts sit in one place. Reads and listings ask
 * for a size first and fetch afterwards, repeating the step when the data has grown in between.
 */
#include "platform/registry/RegKey.h"

#include "platform/registry/utf.h"

#include <cstring>

namespace {

// The registry functions expect a zero-terminated name, while a view may be a slice of a longer
// string. The copy must be held in a variable for as long as its c_str() is in use.
std::u16string zeroTerminated(std::u16string_view text)
{
    return std::u16string(text);
}

[[noreturn]] void fail(LONG code, const std::string& context)
{
    std::string what = context + ": " + registryErrorText(code);
    // ERROR_FILE_NOT_FOUND is also raised by readValue, readString and readDword on their own
    // judgement, where the last registry error need not belong to the problem, so its detail is
    // left out.
    if (code != ERROR_FILE_NOT_FOUND) {
        const std::string detail = registryLastError();
        if (!detail.empty())
            what += " (" + detail + ")";
    }
    throw RegistryError(code, what);
}

// An empty name is the key's default value, which would otherwise appear in messages as a bare
// pair of quotes.
std::string describe(std::u16string_view name)
{
    return name.empty() ? std::string("(default)") : quotedRegName(name);
}

} // namespace

std::string quotedRegName(std::u16string_view name)
{
    // The limit counts characters, not UTF-16 units, and a pair is appended whole, so the cut
    // cannot fall inside one. Exactly 80 letters are shown in full; with 81 the loop stops at i =
    // 80 and "..." is added.
    constexpr std::size_t kShown = 80;
    std::u16string shown;
    std::size_t characters = 0;
    std::size_t i = 0;
    for (; i < name.size() && characters < kShown; ++i, ++characters) {
        // A zero is spelled out as \0 so that it is visible in the message, and it counts as one
        // character.
        if (name[i] == u'\0') {
            shown += u"\\0";
            continue;
        }
        shown += name[i];
        // A surrogate pair is one character.
        if (name[i] >= 0xD800 && name[i] <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF)
            shown += name[++i];
    }
    return "\"" + utf16ToUtf8(shown) + (i < name.size() ? "...\"" : "\"");
}

RegistryError::RegistryError(LONG code, const std::string& what) : std::runtime_error(what), m_code(code) {}

// A code without its own text still gives a usable message: 5000 becomes "Registry error 5000."
std::string registryErrorText(LONG code)
{
    switch (code) {
    case ERROR_SUCCESS:
        return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
        return "The system was unable to find the specified registry key or value.";
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_INVALID_HANDLE:
        return "The handle is invalid.";
    case ERROR_OUTOFMEMORY:
        return "Not enough memory resources are available to complete this operation.";
    case ERROR_INVALID_PARAMETER:
        return "The parameter is incorrect.";
    case ERROR_BAD_PATHNAME:
        return "The specified path is invalid.";
    case ERROR_MORE_DATA:
        return "More data is available.";
    case ERROR_NO_MORE_ITEMS:
        return "No more data is available.";
    case ERROR_KEY_DELETED:
        return "Illegal operation attempted on a registry key that has been marked for deletion.";
    case ERROR_BADDB:
        return "The configuration registry database is corrupt.";
    case ERROR_CANTOPEN:
        return "The configuration registry key could not be opened.";
    case ERROR_CANTREAD:
        return "The configuration registry key could not be read.";
    case ERROR_CANTWRITE:
        return "The configuration registry key could not be written.";
    default:
        return "Registry error " + std::to_string(code) + ".";
    }
}

std::vector<std::uint8_t> regTextData(std::u16string_view text)
{
    // The extra zero-filled character is the terminator that registry texts carry. "ab" gives 6
    // bytes, and an empty text gives 2 rather than none.
    std::vector<std::uint8_t> data((text.size() + 1) * sizeof(char16_t), 0);
    std::memcpy(data.data(), text.data(), text.size() * sizeof(char16_t));
    return data;
}

// Accepts data that is not properly terminated: without a zero the whole text is taken, with one
// it ends there, and an odd last byte is dropped, so 5 bytes give at most 2 characters. The
// value's type is for the caller to check.
std::u16string toRegText(const std::vector<std::uint8_t>& data)
{
    std::u16string text(data.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
    const auto zero = text.find(u'\0');
    if (zero != std::u16string::npos)
        text.resize(zero);
    return text;
}

// Each text gets its own zero and regTextData adds the one that ends the list. "a" and "bc" become
// a, 0, b, c, 0, 0, which is 12 bytes.
std::vector<std::uint8_t> regMultiTextData(const std::vector<std::u16string>& texts)
{
    std::u16string joined;
    for (const auto& text : texts) {
        joined += text;
        joined += u'\0';
    }
    return regTextData(joined);
}

std::vector<std::u16string> toRegMultiText(const std::vector<std::uint8_t>& data)
{
    std::u16string all(data.size() / sizeof(char16_t), u'\0');
    std::memcpy(all.data(), data.data(), all.size() * sizeof(char16_t));
    std::vector<std::u16string> texts;
    std::size_t start = 0;
    // For a, 0, b, c, 0, 0 the rounds start at 0 and 2 and take "a" and "bc"; the third starts at
    // 5, finds a zero right there and stops. A last text without its zero runs to the end of the
    // data, and start then lies past the end.
    while (start < all.size()) {
        const auto zero = all.find(u'\0', start);
        const auto end = zero == std::u16string::npos ? all.size() : zero;
        if (end == start)
            break; // the empty string that ends the list
        texts.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return texts;
}

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    // The other object is emptied before this one takes over, so the handle has one owner and is
    // closed once. The key held here until now is closed by reset.
    if (this != &other)
        reset(other.detach());
    return *this;
}

// Gives the registry functions a place to store a new handle. The old one is closed first, as it
// would be lost when overwritten, and the object stays empty if the call stores nothing.
PHKEY RegKey::put()
{
    reset();
    return &m_key;
}

// The caller takes over the duty to close the returned handle.
HKEY RegKey::detach() noexcept
{
    HKEY key = m_key;
    m_key = nullptr;
    return key;
}

// Closes the held key, if there is one, before taking the new one. Passing the handle already held
// would close it and then keep it, so the argument must be a different one or null.
void RegKey::reset(HKEY key) noexcept
{
    if (m_key)
        RegCloseKey(m_key);
    m_key = key;
}

// Whatever key out held is closed even when the open fails. The parent must therefore not be the
// handle out itself holds. Only registry failures come back as a code; copying the name can still
// throw for lack of memory.
LONG RegKey::open_nothrow(HKEY parent, std::u16string_view subKey, REGSAM sam, RegKey& out)
{
    const std::u16string path = zeroTerminated(subKey);
    return RegOpenKeyEx(parent, path.c_str(), 0, sam, out.put());
}

LONG RegKey::create_nothrow(HKEY parent, std::u16string_view subKey, REGSAM sam, RegKey& out, bool* created)
{
    const std::u16string path = zeroTerminated(subKey);
    // Starting from 0 gives the test for a new key a defined value to look at when the call fails.
    // A key that was there already is opened, and created is then false.
    DWORD disposition = 0;
    const LONG rc = RegCreateKeyEx(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr,
                                   out.put(), &disposition);
    if (created)
        *created = rc == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
    return rc;
}

// A missing key is an error here like any other; callers that expect it to be absent use tryOpen.
RegKey RegKey::open(HKEY parent, std::u16string_view subKey, REGSAM sam)
{
    RegKey key;
    if (const LONG rc = open_nothrow(parent, subKey, sam, key); rc != ERROR_SUCCESS)
        fail(rc, "cannot open the key " + utf16ToUtf8(subKey));
    return key;
}

RegKey RegKey::create(HKEY parent, std::u16string_view subKey, REGSAM sam)
{
    RegKey key;
    if (const LONG rc = create_nothrow(parent, subKey, sam, key); rc != ERROR_SUCCESS)
        fail(rc, "cannot create the key " + utf16ToUtf8(subKey));
    return key;
}

RegKey RegKey::tryOpen(HKEY parent, std::u16string_view subKey, REGSAM sam)
{
    RegKey key;
    const LONG rc = open_nothrow(parent, subKey, sam, key);
    // Only absence becomes an empty key. Other failures, such as denied access, still throw, so
    // that a caller does not take an unreadable key for a missing one.
    if (rc == ERROR_FILE_NOT_FOUND)
        return RegKey();
    if (rc != ERROR_SUCCESS)
        fail(rc, "cannot open the key " + utf16ToUtf8(subKey));
    return key;
}

std::optional<RegValue> RegKey::tryReadValue(std::u16string_view name) const
{
    const std::u16string valueName = zeroTerminated(name);
    RegValue value;
    // The name is returned as the caller spelled it, whereas values() gives the names that the
    // registry lists.
    value.name = valueName;
    // A value may change size between the two calls when another process writes it: ask again then.
    for (;;) {
        DWORD size = 0;
        // With no buffer this call only reports the type and the size needed. The type is fetched
        // again with the data, so both describe the same state of the value.
        LONG rc = RegQueryValueEx(m_key, valueName.c_str(), nullptr, &value.type, nullptr, &size);
        if (rc == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (rc != ERROR_SUCCESS)
            fail(rc, "cannot read the value " + describe(name));
        value.data.resize(size);
        rc = RegQueryValueEx(m_key, valueName.c_str(), nullptr, &value.type, value.data.data(), &size);
        if (rc == ERROR_MORE_DATA)
            continue;
        // The value may have been deleted since its size was asked for, which counts as never
        // having been there.
        if (rc == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        if (rc != ERROR_SUCCESS)
            fail(rc, "cannot read the value " + describe(name));
        // The value may also have shrunk between the calls: if 12 bytes were announced and 4
        // arrived, the unused 8 are cut off here.
        value.data.resize(size);
        return value;
    }
}

RegValue RegKey::readValue(std::u16string_view name) const
{
    auto value = tryReadValue(name);
    if (!value)
        fail(ERROR_FILE_NOT_FOUND, "cannot read the value " + describe(name));
    return *value;
}

// The bytes are stored as given: no terminator is added and nothing is checked against the type.
// The size must fit a DWORD.
LONG RegKey::writeValue_nothrow(std::u16string_view name, DWORD type, const std::vector<std::uint8_t>& data)
{
    const std::u16string valueName = zeroTerminated(name);
    return RegSetValueEx(m_key, valueName.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
}

void RegKey::writeValue(std::u16string_view name, DWORD type, const std::vector<std::uint8_t>& data)
{
    if (const LONG rc = writeValue_nothrow(name, type, data); rc != ERROR_SUCCESS)
        fail(rc, "cannot write the value " + describe(name));
}

std::optional<std::u16string> RegKey::tryReadString(std::u16string_view name) const
{
    const auto value = tryReadValue(name);
    // A value of another type is treated like a missing one. Variables in a REG_EXPAND_SZ text are
    // returned unexpanded.
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ))
        return std::nullopt;
    return toRegText(value->data);
}

std::u16string RegKey::readString(std::u16string_view name) const
{
    auto text = tryReadString(name);
    // The same code covers a missing value and one that is not a text, so the code alone does not
    // tell a caller which it was.
    if (!text)
        fail(ERROR_FILE_NOT_FOUND, "no text value " + describe(name));
    return *text;
}

// The type only labels the stored text, and the bytes are the same for REG_SZ and REG_EXPAND_SZ.
LONG RegKey::writeString_nothrow(std::u16string_view name, std::u16string_view value, DWORD type)
{
    return writeValue_nothrow(name, type, regTextData(value));
}

void RegKey::writeString(std::u16string_view name, std::u16string_view value, DWORD type)
{
    writeValue(name, type, regTextData(value));
}

std::optional<DWORD> RegKey::tryReadDword(std::u16string_view name) const
{
    const auto value = tryReadValue(name);
    // The size is checked as well as the type, since a value can be labelled REG_DWORD and hold
    // another number of bytes; the copy below needs exactly four.
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD))
        return std::nullopt;
    DWORD result;
    std::memcpy(&result, value->data.data(), sizeof result);
    return result;
}

DWORD RegKey::readDword(std::u16string_view name) const
{
    const auto value = tryReadDword(name);
    if (!value)
        fail(ERROR_FILE_NOT_FOUND, "no DWORD value " + describe(name));
    return *value;
}

// The number is stored in the machine's byte order, as tryReadDword reads it.
LONG RegKey::writeDword_nothrow(std::u16string_view name, DWORD value)
{
    std::vector<std::uint8_t> data(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    return writeValue_nothrow(name, REG_DWORD, data);
}

void RegKey::writeDword(std::u16string_view name, DWORD value)
{
    if (const LONG rc = writeDword_nothrow(name, value); rc != ERROR_SUCCESS)
        fail(rc, "cannot write the value " + describe(name));
}

// Deleting a value that does not exist throws too, with ERROR_FILE_NOT_FOUND.
void RegKey::deleteValue(std::u16string_view name)
{
    const std::u16string valueName = zeroTerminated(name);
    if (const LONG rc = RegDeleteValue(m_key, valueName.c_str()); rc != ERROR_SUCCESS)
        fail(rc, "cannot delete the value " + describe(name));
}

std::vector<std::u16string> RegKey::subKeyNames() const
{
    DWORD count = 0;
    DWORD longest = 0;
    if (const LONG rc = RegQueryInfoKey(m_key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
        rc != ERROR_SUCCESS)
        fail(rc, "cannot list the subkeys");
    std::vector<std::u16string> names;
    // The reported length leaves out the terminating zero, hence the extra character.
    std::u16string buffer(longest + 1, u'\0');
    for (DWORD index = 0;; ++index) {
        // The call takes the buffer's size and overwrites it with the name's length, so it must be
        // set again for each name.
        DWORD length = static_cast<DWORD>(buffer.size());
        const LONG rc = RegEnumKeyEx(m_key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc == ERROR_MORE_DATA) { // a longer name was added meanwhile
            buffer.resize(256);
            // The loop's increment undoes this step, so the same index is asked for again. At
            // index 0 the unsigned number wraps to its maximum and back to 0.
            --index;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            fail(rc, "cannot list the subkeys");
        names.emplace_back(buffer.data(), length);
    }
    return names;
}

std::vector<RegValue> RegKey::values() const
{
    DWORD longest = 0;
    if (const LONG rc = RegQueryInfoKey(m_key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        &longest, nullptr, nullptr, nullptr);
        rc != ERROR_SUCCESS)
        fail(rc, "cannot list the values");
    std::vector<RegValue> result;
    std::u16string buffer(longest + 1, u'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        DWORD size = 0;
        DWORD type = 0;
        // No data buffer is passed, so ERROR_MORE_DATA can only mean that the name did not fit.
        // The data size comes back in size and sets the buffer for the second call.
        LONG rc = RegEnumValue(m_key, index, buffer.data(), &length, nullptr, &type, nullptr, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc == ERROR_MORE_DATA) { // a longer name was added meanwhile
            buffer.resize(16384);
            --index;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            fail(rc, "cannot list the values");
        RegValue value;
        value.name.assign(buffer.data(), length);
        value.type = type;
        value.data.resize(size);
        // The first call left the name's length here without its zero. For "abc" that is 3, while
        // the second call needs room for 4.
        length = static_cast<DWORD>(buffer.size());
        rc = RegEnumValue(m_key, index, buffer.data(), &length, nullptr, &value.type, value.data.data(), &size);
        // The value grew after its size was asked for. The half-read entry is dropped and the same
        // index starts over with a new size query.
        if (rc == ERROR_MORE_DATA) {
            --index;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            fail(rc, "cannot list the values");
        value.data.resize(size);
        result.push_back(std::move(value));
    }
    return result;
}

std::optional<std::u16string> readRegString_nothrow(HKEY root, std::u16string_view path,
                                                    std::u16string_view name) noexcept
{
    // The reads below can throw, on a registry failure as well as for lack of memory, and an
    // exception leaving a noexcept function would end the process. A missing key, a value of
    // another type and denied access all look the same to the caller.
    try {
        RegKey key;
        if (RegKey::open_nothrow(root, path, KEY_READ, key) != ERROR_SUCCESS)
            return std::nullopt;
        return key.tryReadString(name);
    } catch (...) {
        return std::nullopt;
    }
}
