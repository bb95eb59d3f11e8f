/*
 * Writes and removes the registry keys of the type libraries listed in kLibraries, so registering
 * and unregistering walk the same set. Both build their paths from libraryKey and kVersion: a
 * change to either part moves the place that is written and the place that is cleared together. A
 * failing key throws and ends the loop, so libraries further down the table are not handled in
 * that call.
 */
#include "host/app/TypeLibRegistration.h"

#include "platform/com/guid.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/utf.h"
#include "typelibs/XQBServer_TLB.h"

#include <QFileInfo>

namespace host::app {

namespace {

struct HostLibrary {
    GUID libid;
    const char16_t* helpString;
};

const HostLibrary kLibraries[] = {
    {XQBServer::LIBID_XQBServer, XQBServer::kLibHelpString},
    {WYICOM::LIBID_WYICOM, WYICOM::kLibHelpString},
};

std::u16string libraryKey(const GUID& libid)
{
    return u"TypeLib\\" + com::guidToString(libid);
}

const std::u16string kVersion = u"1.0"; // both libraries are version 1.0, written "major.minor" in hex

} // namespace

void registerHostTypeLibraries(const QString& exePath)
{
    const QString absolute = QFileInfo(exePath).absoluteFilePath();
    const std::u16string path = absolute.toStdU16String();
    // Cut from the absolute path, so a relative exePath still gives a full folder: /opt/v/vanthost
    // gives /opt/v.
    const std::u16string folder = QFileInfo(absolute).absolutePath().toStdU16String();
    for (const auto& library : kLibraries) {
        const std::u16string versionKey = libraryKey(library.libid) + u"\\" + kVersion;
        RegKey::create(HKEY_CLASSES_ROOT, versionKey).writeString(u"", library.helpString);
        RegKey::create(HKEY_CLASSES_ROOT, versionKey + u"\\0\\linux64").writeString(u"", path);
        RegKey::create(HKEY_CLASSES_ROOT, versionKey + u"\\FLAGS").writeString(u"", u"0");
        RegKey::create(HKEY_CLASSES_ROOT, versionKey + u"\\HELPDIR").writeString(u"", folder);
    }
}

void unregisterHostTypeLibraries()
{
    for (const auto& library : kLibraries) {
        const std::u16string key = libraryKey(library.libid);
        const std::u16string versionKey = key + u"\\" + kVersion;
        // Takes the version key with everything below it. A missing key counts as done, so
        // unregistering twice succeeds.
        const LONG rc = RegDeleteTree(HKEY_CLASSES_ROOT, versionKey.c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            throw RegistryError(rc, "cannot remove HKEY_CLASSES_ROOT\\" + utf16ToUtf8(versionKey));
        // Read after the version is gone, so the list holds just the other versions.
        if (RegKey remaining = RegKey::tryOpen(HKEY_CLASSES_ROOT, key); remaining && remaining.subKeyNames().empty()) {
            // Closes our own handle before the key it refers to is deleted.
            remaining.reset();
            const LONG removed = RegDeleteKey(HKEY_CLASSES_ROOT, key.c_str());
            if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND)
                throw RegistryError(removed, "cannot remove HKEY_CLASSES_ROOT\\" + utf16ToUtf8(key));
        }
    }
}

} // namespace host::app
