// A registry file as the registry stand-in opens it (a damaged or foreign file in the user's configuration): any
// file is read or refused with ERROR_BADDB and left as it was; every key and value below the hives can be listed.
#include "fuzz/FuzzSupport.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/registry.h"

#include <QFile>

namespace {

// Walks a bounded part of the tree, reading every value on the way.
void walk(HKEY root, const std::u16string& path, int depth, int& budget)
{
    if (depth > 8 || --budget < 0)
        return;
    try {
        RegKey key = RegKey::tryOpen(root, path);
        if (!key)
            return;
        for (const RegValue& value : key.values())
            (void)value;
        for (const std::u16string& child : key.subKeyNames())
            walk(root, path.empty() ? child : path + u"\\" + child, depth + 1, budget);
    } catch (const RegistryError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::isolateProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Two names in turn: the stand-in keeps the file it has open while the name and the file stay the same.
    static int round = 0;
    const QString path = fuzzing::workFolder() + QStringLiteral("/input%1.db").arg(++round % 2);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    setenv("PLATFORM_REGISTRY", path.toUtf8().constData(), 1);
    int budget = 200;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT})
        walk(root, u"", 0, budget);
    HKEY key = nullptr;
    const LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key);
    if (rc == ERROR_SUCCESS)
        RegCloseKey(key);
    if (rc == ERROR_BADDB && size > 0) {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.readAll() == bytes, "a damaged file is left as it was");
    }
    return 0;
}
