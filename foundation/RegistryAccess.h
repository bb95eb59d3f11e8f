#pragma once
// RegistryAccess: TRegistry, the registry accessor that the settings store and the servers' own registry code use
// in place of the class library's. It holds one root and at most one open current key, addressed by backslash
// paths; values are read and written as text, DWORD integers, Booleans (DWORD 0/1) and binary data. Used by
// TAppRegistry and by the Organizer's contact storage. Depends on the registry stand-in and QtCore only.
//
// Paths: a path that begins with "\" is taken from the root; any other path is relative to the current key when
// one is open (as the class library's accessor does). Read operations on a value of the wrong type throw
// ERegistryException, so callers can tell "missing" from "unreadable".

#include "platform/registry/RegKey.h"
#include "platform/registry/registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

class ERegistryException : public std::runtime_error {
public:
    explicit ERegistryException(const QString& pMessage);
    const QString& message() const { return FMessage; }

private:
    QString FMessage;
};

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
public:
    explicit TRegistry(HKEY pRoot = HKEY_CURRENT_USER, REGSAM pAccess = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY rootKey() const { return FRootKey; }
    // Closes the current key first.
    void setRootKey(HKEY pRoot);
    REGSAM access() const { return FAccess; }
    void setAccess(REGSAM pAccess) { FAccess = pAccess; }

    HKEY currentKey() const { return FCurrentKey.get(); }
    // The path of the current key below the root, without leading backslash; empty when none is open.
    const QString& currentPath() const { return FCurrentPath; }

    // Makes the key the current one; false (current key unchanged) when it does not exist and pCanCreate is not
    // set, or when it cannot be opened or created.
    bool openKey(const QString& pKey, bool pCanCreate);
    bool openKeyReadOnly(const QString& pKey);
    void closeKey();

    bool keyExists(const QString& pKey) const;
    // Deletes the key with everything below it.
    bool deleteKey(const QString& pKey);

    // Operations on the values of the current key (the root itself when no key is open).
    bool valueExists(const QString& pName) const;
    bool deleteValue(const QString& pName);
    // Both replace the list's content, in the order the registry lists them.
    void getValueNames(QStringList& pNames) const;
    void getKeyNames(QStringList& pNames) const;
    bool hasSubKeys() const;

    // rdUnknown also for a missing value.
    TRegDataType getDataType(const QString& pName) const;
    // Size of the stored data in bytes; -1 for a missing value.
    int getDataSize(const QString& pName) const;
    // The stored type code (REG_*) and bytes; false when the value is missing.
    bool readRaw(const QString& pName, DWORD& pType, QByteArray& pData) const;

    // Empty for a missing value; throws for a value that is no text.
    QString readString(const QString& pName) const;
    void writeString(const QString& pName, const QString& pValue);
    void writeExpandString(const QString& pName, const QString& pValue);
    // Throw for a missing value or one that is no DWORD.
    int readInteger(const QString& pName) const;
    bool readBool(const QString& pName) const;
    void writeInteger(const QString& pName, int pValue);
    void writeBool(const QString& pName, bool pValue);
    // Throws for a value that is no binary data; empty for a missing one.
    QByteArray readBinaryData(const QString& pName) const;
    void writeBinaryData(const QString& pName, const QByteArray& pData);

    // "HKEY_CURRENT_USER" and the like; empty for a handle that is no predefined root.
    static QString rootKeyName(HKEY pRoot);

private:
    HKEY baseKey() const;
    QString absolutePath(const QString& pKey) const;
    void writeData(const QString& pName, DWORD pType, const void* pData, DWORD pSize);

    HKEY FRootKey;
    REGSAM FAccess;
    RegKey FCurrentKey;
    QString FCurrentPath;
};
