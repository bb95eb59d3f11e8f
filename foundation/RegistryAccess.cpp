/*
 * Wraps registry calls in an object that has a root key, an optional current key below it and that
 * key's absolute path. Relative paths are resolved against the current path and opened from the
 * root, while value operations go to the current key or, when none is open, to the root itself.
 * Typed reads pass through readRaw and then check the stored type; typed writes pass through
 * writeData, which throws on failure. Opening, deleting and existence tests report failure by
 * their result instead.
 */
#include "foundation/RegistryAccess.h"

#include "platform/qtcom/QStringBstr.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The name or path for one call, as a terminated copy; it lives to the end of the calling expression. The copy is
// taken from the caller's code units without QString::utf16(), which would reallocate a string that wraps a
// literal: a unit's constant key name would move to the heap and be freed with the constant at unload while a
// later finalisation still writes under that name.
class WStr {
public:
    explicit WStr(const QString& pText) : FText(com::u16view(pText)) {}
    // The pointer is valid only as long as this object, so it must not be stored beyond the call
    // it is made for.
    operator LPCWSTR() const { return FText.c_str(); }

private:
    std::u16string FText;
};

WStr wstr(const QString& pText)
{
    return WStr(pText);
}

// Inner backslashes stay: "\Software\App\" becomes "Software\App", and a path of backslashes alone
// becomes empty.
QString stripBackslashes(QString pPath)
{
    while (pPath.startsWith(u'\\'))
        pPath.remove(0, 1);
    while (pPath.endsWith(u'\\'))
        pPath.chop(1);
    return pPath;
}

// The names of the key's subkeys (pSubKeys) or values, in the order the registry lists them. The buffer starts at
// the longest name the key reports and grows when a name written in between is longer.
void listNames(HKEY pKey, bool pSubKeys, QStringList& pNames)
{
    // Cleared first, so a key that cannot be queried gives an empty list and not the caller's old
    // names.
    pNames.clear();
    DWORD count = 0;
    DWORD maxLen = 0;
    DWORD* const keyCount = pSubKeys ? &count : nullptr;
    DWORD* const keyMaxLen = pSubKeys ? &maxLen : nullptr;
    DWORD* const valueCount = pSubKeys ? nullptr : &count;
    DWORD* const valueMaxLen = pSubKeys ? nullptr : &maxLen;
    if (RegQueryInfoKey(pKey, nullptr, nullptr, nullptr, keyCount, keyMaxLen, nullptr, valueCount, valueMaxLen,
                        nullptr, nullptr, nullptr)
        != ERROR_SUCCESS)
        return;
    // The reported longest name does not count the terminating zero, hence one more.
    std::vector<char16_t> buf(maxLen + 1);
    for (DWORD i = 0;; ++i) {
        // Set anew for each call: it goes in as the buffer's capacity and comes back as the name's
        // length.
        DWORD len = static_cast<DWORD>(buf.size());
        const LONG rc = pSubKeys ? RegEnumKeyEx(pKey, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr)
                                 : RegEnumValue(pKey, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            buf.resize(buf.size() * 2 + 64);
            // Cancels the loop's increment so the same index is read again with the larger buffer.
            // At index 0 the unsigned value wraps to its maximum and the increment brings it back
            // to 0.
            --i;
            continue;
        }
        // The normal end is the code for no more items; any other error also ends the list and
        // keeps the names read so far.
        if (rc != ERROR_SUCCESS)
            break;
        pNames.append(com::toQString(std::u16string_view(buf.data(), len)));
    }
}

} // namespace

// The message is kept as a QString beside the UTF-8 copy in the base class, so it need not be
// converted back.
ERegistryException::ERegistryException(const QString& pMessage)
    : std::runtime_error(pMessage.toStdString()), FMessage(pMessage)
{
}

TRegistry::TRegistry(HKEY pRoot, REGSAM pAccess) : FRootKey(pRoot), FAccess(pAccess) {}

TRegistry::~TRegistry() = default;

// The current path is relative to the old root and would name a different key under the new one,
// so the current key is closed. Setting the same root again leaves it open.
void TRegistry::setRootKey(HKEY pRoot)
{
    if (pRoot == FRootKey)
        return;
    closeKey();
    FRootKey = pRoot;
}

void TRegistry::closeKey()
{
    FCurrentKey.reset();
    FCurrentPath.clear();
}

HKEY TRegistry::baseKey() const
{
    return FCurrentKey ? FCurrentKey.get() : FRootKey;
}

// With "Software\App" current, "View" gives "Software\App\View", while "\View" counts from the
// root and gives "View". An empty name gives the current path itself.
QString TRegistry::absolutePath(const QString& pKey) const
{
    if (pKey.startsWith(u'\\') || FCurrentPath.isEmpty())
        return stripBackslashes(pKey);
    const QString rel = stripBackslashes(pKey);
    return rel.isEmpty() ? FCurrentPath : FCurrentPath + u'\\' + rel;
}

bool TRegistry::openKey(const QString& pKey, bool pCanCreate)
{
    // Always opened from the root with the absolute path, so the current path stays exact.
    const QString path = absolutePath(pKey);
    // Opened into a local first, so a failed open leaves the current key and path as they were.
    RegKey key;
    LONG rc;
    if (pCanCreate)
        rc = RegCreateKeyEx(FRootKey, wstr(path), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess, nullptr, key.put(),
                            nullptr);
    else
        rc = RegOpenKeyEx(FRootKey, wstr(path), 0, FAccess, key.put());
    if (rc != ERROR_SUCCESS)
        return false;
    // The key and the path change together; relative names and deleteKey depend on the path
    // describing the open key.
    FCurrentKey = std::move(key);
    FCurrentPath = path;
    return true;
}

// Asks for KEY_READ whatever access the object was made with, so a key can be opened where FAccess
// would be refused. Later writes through this key are then limited by that access.
bool TRegistry::openKeyReadOnly(const QString& pKey)
{
    const QString path = absolutePath(pKey);
    RegKey key;
    if (RegOpenKeyEx(FRootKey, wstr(path), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    FCurrentKey = std::move(key);
    FCurrentPath = path;
    return true;
}

bool TRegistry::keyExists(const QString& pKey) const
{
    RegKey key;
    // The test handle is local, so the current key does not change.
    return RegOpenKeyEx(FRootKey, wstr(absolutePath(pKey)), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

bool TRegistry::deleteKey(const QString& pKey)
{
    const QString path = absolutePath(pKey);
    if (path.isEmpty())
        return false; // never the whole root
    // The added backslash limits the match to real parents. With "Software\App\View" current,
    // deleting "Software\App" closes the key, but deleting "Software\Ap" does not. Case is
    // ignored, as registry names ignore it.
    if (!FCurrentPath.isEmpty()
        && (FCurrentPath.compare(path, Qt::CaseInsensitive) == 0
            || FCurrentPath.startsWith(path + u'\\', Qt::CaseInsensitive)))
        closeKey(); // the current key goes with it
    // Removes the key with all its subkeys and values.
    return RegDeleteTree(FRootKey, wstr(path)) == ERROR_SUCCESS;
}

bool TRegistry::valueExists(const QString& pName) const
{
    DWORD type = 0;
    DWORD size = 0;
    // No data buffer is passed, so only the value's presence is tested and its size does not
    // matter.
    return RegQueryValueEx(baseKey(), wstr(pName), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

bool TRegistry::deleteValue(const QString& pName)
{
    return RegDeleteValue(baseKey(), wstr(pName)) == ERROR_SUCCESS;
}

void TRegistry::getValueNames(QStringList& pNames) const
{
    listNames(baseKey(), false, pNames);
}

void TRegistry::getKeyNames(QStringList& pNames) const
{
    listNames(baseKey(), true, pNames);
}

bool TRegistry::hasSubKeys() const
{
    DWORD count = 0;
    return RegQueryInfoKey(baseKey(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr)
               == ERROR_SUCCESS
        && count > 0;
}

// Fetches a value of whatever type as bytes; checking the type is left to the caller. False covers
// a missing value as well as any other failure.
bool TRegistry::readRaw(const QString& pName, DWORD& pType, QByteArray& pData) const
{
    DWORD size = 0;
    if (RegQueryValueEx(baseKey(), wstr(pName), nullptr, &pType, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // Another writer may enlarge the value after its size was asked. If 10 bytes were expected and
    // 24 are now needed, the loop resizes to 24 and reads again.
    for (;;) {
        pData.resize(static_cast<qsizetype>(size));
        DWORD got = size;
        const LONG rc = RegQueryValueEx(baseKey(), wstr(pName), nullptr, &pType,
                                        reinterpret_cast<LPBYTE>(pData.data()), &got);
        if (rc == ERROR_MORE_DATA) { // changed between the two calls
            size = got;
            continue;
        }
        if (rc != ERROR_SUCCESS)
            return false;
        // The value may also have shrunk, so the array is cut to the bytes really received.
        pData.resize(static_cast<qsizetype>(got));
        return true;
    }
}

// A missing value and a type without a case below both give rdUnknown; valueExists tells them
// apart.
TRegDataType TRegistry::getDataType(const QString& pName) const
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueEx(baseKey(), wstr(pName), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return TRegDataType::rdUnknown;
    switch (type) {
    case REG_SZ:
        return TRegDataType::rdString;
    case REG_EXPAND_SZ:
        return TRegDataType::rdExpandString;
    case REG_DWORD:
        return TRegDataType::rdInteger;
    case REG_BINARY:
        return TRegDataType::rdBinary;
    default:
        return TRegDataType::rdUnknown;
    }
}

// Counts bytes as stored, so a string's size includes its terminating zero if it was written with
// one. The -1 separates a missing value from an empty one, which gives 0.
int TRegistry::getDataSize(const QString& pName) const
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueEx(baseKey(), wstr(pName), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return -1;
    return static_cast<int>(size);
}

// A value that cannot be read gives a null string, but one of another type throws. Variables in
// expandable strings are returned unexpanded.
QString TRegistry::readString(const QString& pName) const
{
    DWORD type = 0;
    QByteArray data;
    if (!readRaw(pName, type, data))
        return QString();
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(pName));
    // Up to the first terminating zero, as the stored text may or may not carry one.
    QString text = com::toQString(
        std::u16string_view(reinterpret_cast<const char16_t*>(data.constData()), std::size_t(data.size() / 2)));
    // Data of 8 bytes holding "abc" and a zero is read as four code units and cut to three.
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

void TRegistry::writeData(const QString& pName, DWORD pType, const void* pData, DWORD pSize)
{
    if (RegSetValueEx(baseKey(), wstr(pName), 0, pType, static_cast<const BYTE*>(pData), pSize) != ERROR_SUCCESS) {
        // The registry's reason (a read-only file, say) goes with the name of what could not be stored.
        const QString why = QString::fromStdString(registryLastError());
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(pName) +
                                 (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
}

void TRegistry::writeString(const QString& pName, const QString& pValue)
{
    const std::u16string text(com::u16view(pValue));
    // The size is in bytes and includes the terminating zero: "ab" is stored as (2 + 1) * 2 = 6
    // bytes.
    writeData(pName, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

void TRegistry::writeExpandString(const QString& pName, const QString& pValue)
{
    const std::u16string text(com::u16view(pValue));
    writeData(pName, REG_EXPAND_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

// Unlike readString, this throws for a missing value too, because no int could stand for "not
// there". Callers that expect gaps should test valueExists first.
int TRegistry::readInteger(const QString& pName) const
{
    DWORD type = 0;
    QByteArray data;
    if (!readRaw(pName, type, data))
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(pName));
    if (type != REG_DWORD || data.size() != 4)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(pName));
    DWORD value = 0;
    // Copied because a byte array gives no promise of alignment for a DWORD.
    std::memcpy(&value, data.constData(), 4);
    return static_cast<int>(value);
}

// Any number except 0 counts as true, and a missing or wrongly typed value throws as in
// readInteger.
bool TRegistry::readBool(const QString& pName) const
{
    return readInteger(pName) != 0;
}

void TRegistry::writeInteger(const QString& pName, int pValue)
{
    // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and readInteger turns it back
    // into -1.
    const DWORD value = static_cast<DWORD>(pValue);
    writeData(pName, REG_DWORD, &value, sizeof value);
}

void TRegistry::writeBool(const QString& pName, bool pValue)
{
    writeInteger(pName, pValue ? 1 : 0);
}

// An empty result can mean a missing value or one stored with no bytes; getDataSize distinguishes
// them by -1 and 0.
QByteArray TRegistry::readBinaryData(const QString& pName) const
{
    DWORD type = 0;
    QByteArray data;
    if (!readRaw(pName, type, data))
        return QByteArray();
    if (type != REG_BINARY)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(pName));
    return data;
}

void TRegistry::writeBinaryData(const QString& pName, const QByteArray& pData)
{
    writeData(pName, REG_BINARY, pData.constData(), static_cast<DWORD>(pData.size()));
}

// Root keys other than these three give a null string, which callers must be ready for.
QString TRegistry::rootKeyName(HKEY pRoot)
{
    if (pRoot == HKEY_CURRENT_USER)
        return QStringLiteral("HKEY_CURRENT_USER");
    if (pRoot == HKEY_LOCAL_MACHINE)
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    if (pRoot == HKEY_CLASSES_ROOT)
        return QStringLiteral("HKEY_CLASSES_ROOT");
    return QString();
}
