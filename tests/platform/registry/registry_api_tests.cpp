// The Win32-shaped registry functions: keys, typed values, enumeration, deletion and handle rules.
#include "platform/registry/RegKey.h"
#include "platform/registry/registry.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exercises the registry functions directly and through RegKey, each test on a registry file of
// its own. The short helpers wrap the long argument lists: create() checks success itself and
// returns the handle, while open() and setBytes() return the error code for the test to judge.
// Most raw handles go straight into a RegKey, which closes them; the rest are closed by hand. The
// last two tests check how the environment decides which file is used.
HKEY create(HKEY parent, const char16_t* path, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
}

// Failure is an ordinary result here, so the code is returned and not checked. The handle is for
// reading unless sam asks for more.
LONG open(HKEY parent, const char16_t* path, HKEY& key, REGSAM sam = KEY_READ)
{
    return RegOpenKeyEx(parent, path, 0, sam, &key);
}

// Passes type and bytes on as they are, which lets tests store data that does not fit its type.
// The size is in bytes, not characters.
LONG setBytes(HKEY key, const char16_t* name, DWORD type, const Bytes& data)
{
    return RegSetValueEx(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// Names from one of the enumeration functions, until it reports no more items.
template <class Enumerate>
std::vector<std::u16string> enumeratedNames(Enumerate enumerate)
{
    std::vector<std::u16string> names;
    // Has no count to go by: the index rises from 0 until the function reports that there are no
    // more items.
    for (DWORD i = 0;; ++i) {
        char16_t buffer[256];
        // Goes in as the room in the buffer and comes back as the length of the name without its
        // zero, so it has to be set again for each call.
        DWORD length = 256;
        const LONG rc = enumerate(i, buffer, &length);
        if (rc == ERROR_NO_MORE_ITEMS)
            return names;
        EXPECT_EQ(rc, ERROR_SUCCESS);
        names.emplace_back(buffer, length);
    }
}

std::vector<std::u16string> subKeys(HKEY key)
{
    // Fits RegEnumKeyEx to the three arguments the loop supplies; the null arguments stand for
    // details that are not wanted.
    return enumeratedNames([key](DWORD i, char16_t* buffer, DWORD* length) {
        return RegEnumKeyEx(key, i, buffer, length, nullptr, nullptr, nullptr, nullptr);
    });
}

// Asks for names alone: type, data and data size are passed as null, so the size of a value's data
// plays no part.
std::vector<std::u16string> valueNames(HKEY key)
{
    return enumeratedNames([key](DWORD i, char16_t* buffer, DWORD* length) {
        return RegEnumValue(key, i, buffer, length, nullptr, nullptr, nullptr, nullptr);
    });
}

class RegistryApi : public ::testing::Test {
protected:
    testenv::ScopedRegistry registry;
};

TEST_F(RegistryApi, CreateOpenAndCloseKeys)
{
    DWORD disposition = 0;
    // Missing keys on the way are created as well. The disposition tells whether the last key of
    // the path is new.
    RegKey first(create(HKEY_CURRENT_USER, u"Software\\Corvath\\App", &disposition));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegKey again(create(HKEY_CURRENT_USER, u"Software\\Corvath\\App", &disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Opening a key twice gives two separate handles, so closing one leaves the other usable.
    EXPECT_NE(first.get(), again.get());

    HKEY opened = nullptr;
    // One trailing backslash is accepted and ignored.
    ASSERT_EQ(open(HKEY_CURRENT_USER, u"Software\\Corvath\\App\\", opened), ERROR_SUCCESS);
    // Starts with a value that is not null, to show that a failed open clears the handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(open(HKEY_CURRENT_USER, u"Software\\Corvath\\Other", missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);

    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    // A closed handle is recognised and refused with an error code, both by a second close and by
    // a write.
    EXPECT_EQ(RegCloseKey(opened), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(opened, u"x", 0, REG_DWORD, nullptr, 0), ERROR_INVALID_HANDLE);
    // Closing a predefined root succeeds without effect; the opens below still reach
    // HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT.
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT})
        EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);

    // Each hive is its own tree.
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, u"Software\\Corvath", opened), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(open(HKEY_CLASSES_ROOT, u"Software", opened), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryApi, BadPathsAreRefused)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"\\Lead", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"a\\\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    // One character more than the 255 a key name may have. It gives a different error from the
    // paths above, whose fault is an empty name between or before backslashes.
    const std::u16string tooLong(256, u'x');
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, tooLong.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_INVALID_PARAMETER);
    // D800 is the first half of a surrogate pair and is followed by the end of the string, so the
    // name is not valid UTF-16.
    const char16_t loneSurrogate[] = {u'a', 0xD800, 0};
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, loneSurrogate, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_INVALID_PARAMETER);
    // A made-up handle gives an error code and is not followed as a pointer.
    EXPECT_EQ(RegOpenKeyEx(reinterpret_cast<HKEY>(0x1234), u"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryApi, NamesIgnoreCaseAndKeepTheirSpelling)
{
    RegKey mixed(create(HKEY_CURRENT_USER, u"Software\\MixedCase"));
    // The capital of U+00FF is U+0178, which lies outside Latin-1. Comparing ASCII or Latin-1
    // letters alone would miss the key when it is opened in the other case below.
    RegKey umlaut(create(HKEY_CURRENT_USER, u"Software\\\u00C4rger\u00FF"));
    HKEY key = nullptr;
    EXPECT_EQ(open(HKEY_CURRENT_USER, u"SOFTWARE\\mixedcase", key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(open(HKEY_CURRENT_USER, u"software\\\u00E4RGER\u0178", key), ERROR_SUCCESS);
    RegCloseKey(key);
    DWORD disposition = 0;
    RegKey same(create(HKEY_CURRENT_USER, u"software\\MIXEDCASE", &disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    RegKey software = RegKey::open(HKEY_CURRENT_USER, u"Software");
    // Opening and creating again under other spellings neither added keys nor renamed the existing
    // ones.
    EXPECT_EQ(subKeys(software.get()), (std::vector<std::u16string>{u"MixedCase", u"\u00C4rger\u00FF"}));

    mixed.writeString(u"Value", u"one");
    // Meets the value written just before: the data changes, the spelling from the first write
    // stays.
    mixed.writeString(u"VALUE", u"two");
    EXPECT_EQ(mixed.readString(u"vAlUe"), u"two");
    EXPECT_EQ(valueNames(mixed.get()), std::vector<std::u16string>{u"Value"});
}

// One value to store and read back. The label serves as its name in the registry and marks the
// case in failure messages.
struct TypedValue {
    const char* label;
    DWORD type;
    Bytes data;
};

TEST_F(RegistryApi, ValuesOfEveryTypeComeBackAsWritten)
{
    // Type and data are stored as given, without a check that they match. So the list includes
    // empty data, a type number with no name of its own and a text lacking its closing zero.
    const TypedValue cases[] = {
        {"sz", REG_SZ, regTextData(u"text \u20AC")},
        {"expand", REG_EXPAND_SZ, regTextData(u"%HOME%\\x")},
        {"multi", REG_MULTI_SZ, regMultiTextData({u"a", u"bc"})},
        {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"binary", REG_BINARY, {0, 0xFF, 0x10}},
        {"empty binary", REG_BINARY, {}},
        {"none", REG_NONE, {9}},
        {"other type", 0x12345, {1, 2}},
        {"sz without zero", REG_SZ, {'a', 0}},
    };
    RegKey key(create(HKEY_CURRENT_USER, u"Software\\Types"));
    // All values are written before the first is read, so a write that damaged another value would
    // be noticed.
    for (const auto& c : cases) {
        // Widens the label character by character, which is enough because the labels are ASCII.
        const std::u16string name(c.label, c.label + std::strlen(c.label));
        ASSERT_EQ(setBytes(key.get(), name.c_str(), c.type, c.data), ERROR_SUCCESS) << c.label;
    }
    for (const auto& c : cases) {
        const std::u16string name(c.label, c.label + std::strlen(c.label));
        const RegValue value = key.readValue(name);
        EXPECT_EQ(value.type, c.type) << c.label;
        EXPECT_EQ(value.data, c.data) << c.label;
    }
    // The bytes 78 56 34 12 read as a number, lowest byte first.
    EXPECT_EQ(key.readDword(u"dword"), 0x12345678u);
    EXPECT_EQ(toRegMultiText(key.readValue(u"multi").data), (std::vector<std::u16string>{u"a", u"bc"}));
}

TEST_F(RegistryApi, DefaultValueIsTheUnnamedOne)
{
    RegKey key(create(HKEY_CLASSES_ROOT, u"CLSID\\{X}"));
    DWORD size = 0;
    // A new key has no default value at all; asking for it reports a missing value, not an empty
    // text.
    EXPECT_EQ(RegQueryValueEx(key.get(), nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    const Bytes data = regTextData(u"Doc string");
    // A null name and the empty name used by the next line mean the same value.
    ASSERT_EQ(setBytes(key.get(), nullptr, REG_SZ, data), ERROR_SUCCESS);
    EXPECT_EQ(key.readString(u""), u"Doc string");
    key.writeString(u"", u"Replaced");
    EXPECT_EQ(key.readString(u""), u"Replaced");
    // One entry with an empty name: the second write replaced the first, and the default value is
    // enumerated like the others.
    EXPECT_EQ(valueNames(key.get()), std::vector<std::u16string>{u""});
    EXPECT_EQ(RegDeleteValue(key.get(), nullptr), ERROR_SUCCESS);
    EXPECT_FALSE(key.tryReadValue(u""));
}

TEST_F(RegistryApi, BuffersFollowTheSizeProtocol)
{
    RegKey key(create(HKEY_CURRENT_USER, u"Software\\Sizes"));
    key.writeString(u"LongValueName", u"abcdef"); // 14 bytes with the zero
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer the call just reports type and size, and that counts as success.
    EXPECT_EQ(RegQueryValueEx(key.get(), u"LongValueName", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(type, REG_SZ);

    BYTE buffer[32] = {};
    // One byte too few. The call fails but still reports the 14 bytes needed, so a caller can
    // enlarge the buffer and ask again.
    size = 13;
    EXPECT_EQ(RegQueryValueEx(key.get(), u"LongValueName", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(buffer[0], 0) << "nothing is copied into a buffer that is too small";
    size = 14;
    EXPECT_EQ(RegQueryValueEx(key.get(), u"LongValueName", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(buffer, u"abcdef", 14), 0);
    // A buffer without a size is refused, since the function could not know how much fits.
    EXPECT_EQ(RegQueryValueEx(key.get(), u"LongValueName", nullptr, nullptr, buffer, nullptr),
              ERROR_INVALID_PARAMETER);

    char16_t name[8];
    DWORD nameLength = 8;
    DWORD dataSize = sizeof buffer;
    // The data buffer is large enough, so the error is due to the name: 13 characters and a zero
    // do not fit into 8.
    EXPECT_EQ(RegEnumValue(key.get(), 0, name, &nameLength, nullptr, nullptr, buffer, &dataSize), ERROR_MORE_DATA);
    nameLength = 14;
    char16_t fullName[14];
    // The other way round: the name fits exactly and the data does not. The needed size comes back
    // for the data.
    dataSize = 4;
    EXPECT_EQ(RegEnumValue(key.get(), 0, fullName, &nameLength, nullptr, nullptr, buffer, &dataSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 14u);

    RegKey child(create(key.get(), u"ChildName"));
    nameLength = 9; // no room for the zero
    EXPECT_EQ(RegEnumKeyEx(key.get(), 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // Nine characters and the zero fit exactly; the length that comes back leaves the zero out.
    nameLength = 10;
    char16_t childName[10];
    EXPECT_EQ(RegEnumKeyEx(key.get(), 0, childName, &nameLength, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(nameLength, 9u);
    EXPECT_EQ(std::u16string(childName), u"ChildName");
}

TEST_F(RegistryApi, EnumerationOrderAndKeyInfo)
{
    RegKey key(create(HKEY_CURRENT_USER, u"Software\\Order"));
    // Created out of order, since subkeys are listed sorted by name. The temporary RegKey closes
    // each handle at once.
    for (const char16_t* name : {u"b", u"A", u"c"})
        RegKey(create(key.get(), name));
    key.writeDword(u"zeta", 1);
    key.writeDword(u"alpha", 2);
    key.writeString(u"longer name", u"12345678");
    key.writeDword(u"ZETA", 3); // replaced in place

    EXPECT_EQ(subKeys(key.get()), (std::vector<std::u16string>{u"A", u"b", u"c"}));
    // Values keep the order in which they were first written. Writing "ZETA" changed the data of
    // "zeta" but neither its place nor its spelling.
    EXPECT_EQ(valueNames(key.get()), (std::vector<std::u16string>{u"zeta", u"alpha", u"longer name"}));
    EXPECT_EQ(key.readDword(u"zeta"), 3u);

    DWORD subKeyCount = 0, maxSubKey = 0, valueCount = 0, maxName = 0, maxData = 0;
    // Name lengths are in characters without the zero, 11 for "longer name". Data is in bytes with
    // the zero: eight characters and the zero make 18.
    ASSERT_EQ(RegQueryInfoKey(key.get(), nullptr, nullptr, nullptr, &subKeyCount, &maxSubKey, nullptr, &valueCount,
                              &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeyCount, 3u);
    EXPECT_EQ(maxSubKey, 1u);
    EXPECT_EQ(valueCount, 3u);
    EXPECT_EQ(maxName, 11u);
    EXPECT_EQ(maxData, 18u);
}

TEST_F(RegistryApi, DeletingValuesKeysAndTrees)
{
    RegKey app(create(HKEY_CURRENT_USER, u"Software\\App"));
    // Creates Forms and Main in one call, which gives Forms the subkey that blocks its deletion
    // below.
    RegKey(create(app.get(), u"Forms\\Main"));
    RegKey(create(app.get(), u"Settings"));
    app.writeString(u"Name", u"x");

    EXPECT_EQ(RegDeleteValue(app.get(), u"Name"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(app.get(), u"Name"), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RegDeleteKey(app.get(), u"Forms"), ERROR_ACCESS_DENIED) << "a key with subkeys stays";
    // The key to delete may lie several levels down; Forms itself stays until the next line
    // removes it, by then empty.
    EXPECT_EQ(RegDeleteKey(app.get(), u"Forms\\Main"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(app.get(), u"forms"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(app.get(), u"Forms"), ERROR_FILE_NOT_FOUND);
    // An empty path means the hive itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);

    RegKey deep(create(app.get(), u"Settings\\A\\B"));
    deep.writeDword(u"n", 1);
    app.writeDword(u"kept?", 1);
    // With no subkey named, the tree delete empties the key the handle stands for: its subkeys at
    // every depth and its own values, including the one just written.
    EXPECT_EQ(RegDeleteTree(app.get(), nullptr), ERROR_SUCCESS) << "clears below the key, keeps the key";
    EXPECT_TRUE(subKeys(app.get()).empty());
    EXPECT_TRUE(valueNames(app.get()).empty());
    HKEY still = nullptr;
    EXPECT_EQ(open(HKEY_CURRENT_USER, u"Software\\App", still), ERROR_SUCCESS);
    RegCloseKey(still);

    RegKey(create(app.get(), u"X\\Y\\Z"));
    // With a path the named key goes too. The handle in app is still open at this point and does
    // not prevent it.
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"Software\\App"), ERROR_SUCCESS);
    EXPECT_EQ(open(HKEY_CURRENT_USER, u"Software\\App", still), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"Software\\App"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryApi, HandleOfADeletedKeyReportsIt)
{
    RegKey key(create(HKEY_CURRENT_USER, u"Software\\Gone"));
    key.writeDword(u"v", 1);
    ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Gone"), ERROR_SUCCESS);
    // A handle belongs to the key it was opened on, not to the path. Without this line the test
    // could not tell a deleted key from a name that is merely missing.
    RegKey(create(HKEY_CURRENT_USER, u"Software\\Gone")); // same name again: still not the old key

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key.get(), u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    // Returns the error code where writeDword would throw, so the code can be compared directly.
    EXPECT_EQ(key.writeDword_nothrow(u"v", 2), ERROR_KEY_DELETED);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyEx(key.get(), u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_KEY_DELETED);
    char16_t name[8];
    DWORD length = 8;
    EXPECT_EQ(RegEnumKeyEx(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    // The handle must still be closed although its key is gone. detach() gives it up first, so
    // that the RegKey does not close it a second time.
    EXPECT_EQ(RegCloseKey(key.detach()), ERROR_SUCCESS);
}

TEST_F(RegistryApi, ReadOnlyKeysRefuseWrites)
{
    RegKey(create(HKEY_CURRENT_USER, u"Software\\RO"));
    // The access right belongs to the handle: the key was created with full access, and this
    // handle may just read it.
    RegKey key = RegKey::open(HKEY_CURRENT_USER, u"Software\\RO", KEY_READ);
    EXPECT_EQ(key.writeDword_nothrow(u"v", 1), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyEx(key.get(), u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_ACCESS_DENIED);
    // Refused although the key is empty, so the right is checked before looking for something to
    // delete.
    EXPECT_EQ(RegDeleteTree(key.get(), nullptr), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryApi, RegKeyHelpersSayHowTheyFail)
{
    RegKey key = RegKey::create(HKEY_CURRENT_USER, u"Software\\Helpers");
    key.writeDword(u"n", 7);
    // The try functions return nothing both for a value of the wrong type and for a missing one.
    EXPECT_FALSE(key.tryReadString(u"n")) << "a DWORD is not a string";
    EXPECT_FALSE(key.tryReadDword(u"missing"));
    try {
        // The plain read throws instead, and the exception carries the registry's error code.
        key.readString(u"missing");
        FAIL() << "no exception";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.code(), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CURRENT_USER, u"Software\\Nothing"));
    EXPECT_THROW(RegKey::open(HKEY_CURRENT_USER, u"Software\\Nothing"), RegistryError);
    key.writeString(u"exp", u"%X%", REG_EXPAND_SZ);
    // Expandable text counts as a string and comes back as stored, with %X% not replaced.
    EXPECT_EQ(key.readString(u"exp"), u"%X%");
}

TEST(RegistryLocation, FollowsTheEnvironmentAsItChanges)
{
    testenv::ScopedRegistry first;
    RegKey onFirst = RegKey::create(HKEY_CURRENT_USER, u"Software\\Where");
    onFirst.writeString(u"file", u"first");
    {
        // Takes over the environment until the block ends. From here on a key opened from a root
        // goes to the second file, while onFirst keeps the first.
        testenv::ScopedRegistry second;
        EXPECT_FALSE(RegKey::tryOpen(HKEY_CURRENT_USER, u"Software\\Where")) << "a fresh file is empty";
        RegKey::create(HKEY_CURRENT_USER, u"Software\\Where").writeString(u"file", u"second");
        // A key opened before the change stays on its own file.
        EXPECT_EQ(onFirst.readString(u"file"), u"first");
        onFirst.writeString(u"late", u"x");
        // The path is worked out from the environment as it is now, not remembered from the first
        // use.
        EXPECT_EQ(registryFilePath(), second.path());
    }
    RegKey again = RegKey::open(HKEY_CURRENT_USER, u"Software\\Where");
    EXPECT_EQ(again.readString(u"file"), u"first");
    // This value was written while the second registry was in force; finding it here shows that
    // the write went through the old handle to the first file.
    EXPECT_EQ(again.readString(u"late"), u"x");
}

TEST(RegistryLocation, DefaultsToTheXdgConfigFolder)
{
    testenv::TempDir home;
    // Takes the variable out of the environment, since it would otherwise decide the location
    // before the folders tested here.
    testenv::ScopedEnv noOverride("PLATFORM_REGISTRY", std::nullopt);
    {
        testenv::ScopedEnv xdg("XDG_CONFIG_HOME", home.file("config"));
        // Just the temporary folder exists so far, so creating the key also has to create
        // config/platform and the file in it.
        RegKey::create(HKEY_CURRENT_USER, u"Software\\Xdg");
        EXPECT_TRUE(std::filesystem::exists(home.file("config/platform/registry.db")));
    }
    // Without XDG_CONFIG_HOME the location falls back to .config under HOME. HOME points into the
    // temporary folder, so the user's real registry is not touched.
    testenv::ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    testenv::ScopedEnv homeVar("HOME", home.file("user"));
    RegKey::create(HKEY_CURRENT_USER, u"Software\\Home");
    EXPECT_TRUE(std::filesystem::exists(home.file("user/.config/platform/registry.db")));
}

} // namespace
