/*
 * Implements what an in-process COM server needs: handing out class factories, deciding whether it
 * may be unloaded, and writing or removing its registry keys. Classes enter through registerClass,
 * which accepts only coclasses of the type library; getClassObject then finds their factory, and
 * the factory runs the stored Creator. Registration and unregistration walk the same class list
 * and build the same key names, so they must be changed together. Internal failures are thrown as
 * EOleException and become HRESULTs in comGuard.
 */
#include "platform/com/ServerKit.h"

#include "platform/com/Holders.h"
#include "platform/com/combase.h"
#include "platform/registry/RegKey.h"

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace com {

// Factories live from registration until the module goes away: a client may still hold one after a revocation,
// so revoked factories are kept, not destroyed. They do not count as live objects (else a cached factory would keep
// every server loaded).
class ServerModule::Factory final : public IClassFactory {
public:
    // The ProgID is worked out once here, because CreateInstance names it as the error source on
    // each call.
    Factory(ServerModule& module, const CoClassDescription& coclass, Creator create)
        : m_module(module), m_progId(module.progId(coclass)), m_create(std::move(create))
    {
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Hands out the pointer without AddRef, since the counts of a factory are fixed.
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The module owns the factory, so these numbers are constants and Release never destroys it. A
    // client's pointer stays valid until the ServerModule is destroyed.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The guard keeps exceptions of the Creator from crossing the COM boundary. It only views
        // m_progId, which outlives the call.
        return comGuard({IID_IClassFactory, m_progId}, [&] { return m_create(riid, object); });
    }
    // Locks are counted for the whole module, not per factory, and canUnloadNow reads the same
    // counter.
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            ++m_module.counters().locks;
        else if (m_module.counters().locks > 0)
            --m_module.counters().locks;
        return S_OK;
    }

    virtual ~Factory() = default;

private:
    ServerModule& m_module;
    std::u16string m_progId;
    Creator m_create;
};

// The pointer is freed by ~ServerModule, which finds it in m_classes or, after a revocation, in
// m_revoked.
struct ServerModule::Registration {
    CLSID clsid;
    Factory* factory;  // owned by m_factories
};

namespace {

std::string resolvedPathOf(const void* anchor)
{
    Dl_info info{};
    // dladdr returns zero on failure, unlike most C calls. The empty string returned then is what
    // registerServer tests for.
    if (!dladdr(anchor, &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved))
        return resolved;
    // When the path cannot be resolved, the name the loader recorded is still used.
    return info.dli_fname;
}

// Type library versions are hexadecimal in registry keys: version 1.10 becomes "1.a", where
// decimalVersion gives "1.10".
std::u16string hexVersion(WORD major, WORD minor)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x.%x", major, minor);
    return utf8ToUtf16(text);
}

std::u16string decimalVersion(WORD major, WORD minor)
{
    return utf8ToUtf16(std::to_string(major) + "." + std::to_string(minor));
}

// The Win32 code is wrapped into an HRESULT, so 5 (access denied) becomes 0x80070005.
[[noreturn]] void registryFailure(LONG rc, const std::u16string& key)
{
    throw EOleException(HRESULT_FROM_WIN32(rc), u"Cannot write the registry key HKEY_CLASSES_ROOT\\" + key + u".");
}

// Creates root\key and sets its default value (and more values, name/value pairs).
void writeKey(const std::u16string& key, std::u16string_view defaultValue,
              std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> values = {})
{
    RegKey k;
    LONG rc = RegKey::create_nothrow(HKEY_CLASSES_ROOT, key, KEY_ALL_ACCESS, k);
    if (rc == ERROR_SUCCESS)
        rc = k.writeString_nothrow(u"", defaultValue);
    // After the first failure rc stays set and the remaining values are skipped, so the error
    // reported is the first one.
    for (const auto& [name, value] : values)
        if (rc == ERROR_SUCCESS)
            rc = k.writeString_nothrow(name, value);
    if (rc != ERROR_SUCCESS)
        registryFailure(rc, key);
}

void deleteTree(const std::u16string& key)
{
    const LONG rc = RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str());
    // A key that is already gone counts as removed, which lets unregistration run twice or after a
    // partial registration.
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        throw EOleException(HRESULT_FROM_WIN32(rc), u"Cannot remove the registry key HKEY_CLASSES_ROOT\\" + key + u".");
}

bool hasSubKeys(const std::u16string& key)
{
    RegKey k;
    if (RegKey::open_nothrow(HKEY_CLASSES_ROOT, key, KEY_READ, k) != ERROR_SUCCESS)
        return false;
    DWORD subKeys = 0;
    // If the count cannot be read, the answer is true, so that the caller keeps the key rather
    // than deleting a tree it knows nothing about.
    if (RegQueryInfoKey(k.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    return subKeys > 0;
}

} // namespace

ServerModule::ServerModule(const void* anchor, ModuleCounters& counters, TypeLibDescription library)
    : m_path(resolvedPathOf(anchor)), m_counters(counters), m_library(std::move(library))
{
}

// revokeClass moves a pointer from one list to the other, so no factory is in both and each is
// deleted once.
ServerModule::~ServerModule()
{
    for (const auto& r : m_classes)
        delete r.factory;
    for (Factory* f : m_revoked)
        delete f;
}

// The result points into m_library.coclasses and is valid only while that list is unchanged.
const CoClassDescription* ServerModule::coclass(REFCLSID clsid) const noexcept
{
    for (const auto& c : m_library.coclasses)
        if (IsEqualGUID(c.clsid, clsid))
            return &c;
    return nullptr;
}

std::u16string ServerModule::progId(const CoClassDescription& coclass) const
{
    return m_library.name + u"." + coclass.name;
}

void ServerModule::registerClass(REFCLSID clsid, Creator create)
{
    const CoClassDescription* cc = coclass(clsid);
    if (!cc)
        throw std::invalid_argument("registerClass: " + guidToUtf8(clsid) + " is no coclass of the type library");
    // The new factory is built before the old one is revoked, so if building it throws, the
    // earlier registration stays in force.
    auto factory = std::make_unique<Factory>(*this, *cc, std::move(create));
    revokeClass(clsid);
    m_classes.push_back({clsid, factory.release()});
}

void ServerModule::revokeClass(REFCLSID clsid) noexcept
{
    for (auto it = m_classes.begin(); it != m_classes.end(); ++it) {
        if (IsEqualGUID(it->clsid, clsid)) {
            m_revoked.push_back(it->factory);
            // Erasing invalidates the iterator, so the loop must end here; registerClass keeps at
            // most one entry per class.
            m_classes.erase(it);
            return;
        }
    }
}

bool ServerModule::hasClass(REFCLSID clsid) const noexcept
{
    for (const auto& r : m_classes)
        if (IsEqualGUID(r.clsid, clsid))
            return true;
    return false;
}

bool ServerModule::importsRegistered() const
{
    for (const auto& ref : m_library.imports)
        if (!isTypeLibRegistered(ref.libid, ref.majorVersion, ref.minorVersion))
            return false;
    return true;
}

// "/opt/app/libx.so" gives "/opt/app"; a path without a slash gives an empty string.
std::string ServerModule::folder() const
{
    const auto slash = m_path.rfind('/');
    return slash == std::string::npos ? std::string() : m_path.substr(0, slash);
}

HRESULT ServerModule::getClassObject(REFCLSID clsid, REFIID riid, void** object) noexcept
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Only current registrations are searched, so a revoked class is refused here even though its
    // factory still exists.
    for (const auto& r : m_classes)
        if (IsEqualGUID(r.clsid, clsid))
            return r.factory->QueryInterface(riid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerModule::canUnloadNow() const noexcept
{
    // One live object or one lock is enough to keep the server loaded.
    return m_counters.objects.load() == 0 && m_counters.locks.load() == 0 ? S_OK : S_FALSE;
}

HRESULT ServerModule::registerServer() noexcept
{
    return comGuard([&] {
        if (m_path.empty())
            throw EOleException(E_UNEXPECTED, u"The server cannot find its own path.");
        const std::u16string path = utf8ToUtf16(m_path);
        const std::u16string libid = guidToString(m_library.libid);
        for (const auto& r : m_classes) {
            // The pointer cannot be null, because registerClass rejects a class the library does
            // not describe.
            const CoClassDescription& cc = *coclass(r.clsid);
            const std::u16string key = u"CLSID\\" + guidToString(cc.clsid);
            const std::u16string prog = progId(cc);
            writeKey(key, cc.docString);
            writeKey(key + u"\\InprocServer32", path, {{u"ThreadingModel", u"Apartment"}});
            writeKey(key + u"\\ProgID", prog);
            // Both entries hold the same text, since progId carries no version number.
            writeKey(key + u"\\VersionIndependentProgID", prog);
            writeKey(key + u"\\Version", decimalVersion(m_library.majorVersion, m_library.minorVersion));
            writeKey(key + u"\\TypeLib", libid);
            writeKey(prog, cc.docString);
            writeKey(prog + u"\\CLSID", guidToString(cc.clsid));
        }
        // For version 1.10 the key ends in "\1.a"; unregisterServer must form it the same way to
        // find it.
        const std::u16string libKey =
            u"TypeLib\\" + libid + u"\\" + hexVersion(m_library.majorVersion, m_library.minorVersion);
        writeKey(libKey, m_library.helpString);
        // The 0 is the language-neutral locale identifier.
        writeKey(libKey + u"\\0\\linux64", path);
        writeKey(libKey + u"\\FLAGS", utf8ToUtf16(std::to_string(m_library.flags)));
        writeKey(libKey + u"\\HELPDIR", utf8ToUtf16(folder()));
    });
}

HRESULT ServerModule::unregisterServer() noexcept
{
    return comGuard([&] {
        // Covers the classes registered at this moment; the keys of a class revoked earlier are
        // not touched.
        for (const auto& r : m_classes) {
            const CoClassDescription& cc = *coclass(r.clsid);
            const std::u16string prog = progId(cc);
            deleteTree(u"CLSID\\" + guidToString(cc.clsid));
            // A ProgID now naming another class belongs to whoever registered that class.
            const auto named = readRegString_nothrow(HKEY_CLASSES_ROOT, prog + u"\\CLSID");
            // If the CLSID entry is missing or is not a readable GUID, ownership is unproven and
            // the ProgID stays.
            if (named) {
                const auto clsid = parseGuid(*named);
                if (clsid && IsEqualGUID(*clsid, cc.clsid))
                    deleteTree(prog);
            }
        }
        const std::u16string libKey = u"TypeLib\\" + guidToString(m_library.libid);
        deleteTree(libKey + u"\\" + hexVersion(m_library.majorVersion, m_library.minorVersion));
        // Other versions of the library sit beside this one under the same libid. deleteTree
        // removes everything below a key, so the parent may go only once no version is left.
        if (!hasSubKeys(libKey))
            deleteTree(libKey);
    });
}

} // namespace com
