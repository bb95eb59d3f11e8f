// The test server end to end: self-registration into a fresh registry file (checked key by key), activation by CLSID
// and ProgID through the module cache, calls across the module boundary (vtable, by name, events, error info),
// unloading, unregistration, and the module's exports.

#include "tests/platform/com/testserver/TestInterfaces.h"
#include "tests/support/TestEnv.h"

#include "platform/com/com.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

using namespace testserver;

namespace {

using Values = std::map<std::u16string, std::u16string>;
using Tree = std::map<std::u16string, Values>;  // key path below the root -> string values

// Every key below root\path with its REG_SZ values ("" = default value); keys without values are listed too.
void dump(HKEY root, const std::u16string& path, Tree& tree)
{
    // A key that cannot be opened gets no entry in the tree, so it reads as absent.
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    // Indexing creates the entry at once, before any value is found, which is how keys without
    // values get listed.
    Values& values = tree[path];
    for (DWORD i = 0;; ++i) {
        char16_t name[512];
        // Both lengths are in-out parameters: the call replaces the capacity with the actual
        // length. They must be reset in each round, or a short name would leave too little room
        // for the next one.
        DWORD nameLength = 512;
        BYTE data[4096];
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegEnumValue(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        // The size is in bytes and includes the stored terminator. "1.2" arrives as 8 bytes, gives
        // 4 characters, and is 3 long once trailing nulls are removed.
        std::u16string text(reinterpret_cast<const char16_t*>(data), size / 2);
        while (!text.empty() && text.back() == 0)
            text.pop_back();
        // Values of another type become a text naming the type, so a wrong type fails the
        // comparison with an expected string.
        values[std::u16string(name, nameLength)] = type == REG_SZ ? text : u"<type " + com::utf8ToUtf16(std::to_string(type)) + u">";
    }
    // The child names are collected first and the key is closed before the recursion, so no handle
    // stays open while deeper levels are read.
    std::vector<std::u16string> children;
    for (DWORD i = 0;; ++i) {
        char16_t name[512];
        DWORD nameLength = 512;
        if (RegEnumKeyEx(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.emplace_back(name, nameLength);
    }
    RegCloseKey(key);
    for (const auto& child : children)
        dump(root, path.empty() ? child : path + u"\\" + child, tree);
}

Tree classesRoot()
{
    Tree tree;
    dump(HKEY_CLASSES_ROOT, u"", tree);
    // The root gets an entry under the empty path, which no registration creates, so it is taken
    // out before trees are compared.
    tree.erase(u"");
    return tree;
}

std::u16string g(REFGUID guid)
{
    return com::guidToString(guid);
}

// Gives each test its own registry, initialised COM and a direct handle to the server. Loading the
// same file twice in a process yields one shared instance, so DllCanUnloadNow called through this
// handle sees the objects that CoCreateInstance made. The handle also keeps the exports callable
// after the module cache has let go of the server.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A second initialisation on the same thread would return S_FALSE, so S_OK also shows that
        // no earlier test left COM initialised.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        m_module = dlopen(COM_TEST_SERVER, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << dlerror();
        // The server registers its resolved path, so the expected path has symbolic links and
        // relative parts resolved too.
        m_path = std::filesystem::canonical(COM_TEST_SERVER).string();
    }
    void TearDown() override
    {
        // The cache gives up its modules while COM is still initialised, and the fixture's own
        // handle follows. TearDown() also runs after a failed SetUp(), hence the null check.
        CoFreeUnusedLibraries();
        if (m_module)
            dlclose(m_module);
        CoUninitialize();
    }

    HRESULT callExport(const char* name)
    {
        // The cast fits exports without parameters that return an HRESULT, so DllGetClassObject
        // must not be called this way. A missing export gives E_NOTIMPL and thereby fails the
        // caller's check.
        auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(m_module, name));
        return fn ? fn() : E_NOTIMPL;
    }

    // Constructed with the fixture, so it is in place before SetUp() and outlasts TearDown().
    testenv::ScopedRegistry m_registry;
    void* m_module = nullptr;
    std::string m_path;
};

TEST_F(ServerFixture, RegistrationWritesExactlyTheClassAndTypeLibraryKeys)
{
    ASSERT_EQ(callExport("DllRegisterServer"), S_OK);
    const std::u16string path = com::utf8ToUtf16(m_path);
    const std::u16string folder = com::utf8ToUtf16(std::filesystem::path(m_path).parent_path().string());
    const std::u16string lib = g(LIBID_TestServer);

    Tree expected;
    auto addClass = [&](REFCLSID clsid, const std::u16string& progId, const std::u16string& doc) {
        const std::u16string key = u"CLSID\\" + g(clsid);
        // Indexing without assigning expects a key that exists but has no values. The same form is
        // used for the type library's container keys below.
        expected[u"CLSID"];
        expected[key] = {{u"", doc}};
        expected[key + u"\\InprocServer32"] = {{u"", path}, {u"ThreadingModel", u"Apartment"}};
        expected[key + u"\\ProgID"] = {{u"", progId}};
        expected[key + u"\\VersionIndependentProgID"] = {{u"", progId}};
        expected[key + u"\\Version"] = {{u"", u"1.2"}};
        expected[key + u"\\TypeLib"] = {{u"", lib}};
        expected[progId] = {{u"", doc}};
        expected[progId + u"\\CLSID"] = {{u"", g(clsid)}};
    };
    addClass(CLSID_Calculator, u"TestServer.Calculator", u"Calculator CoClass");
    addClass(CLSID_Helper, u"TestServer.Helper", u"Hidden helper");
    expected[u"TypeLib"];
    expected[u"TypeLib\\" + lib];
    expected[u"TypeLib\\" + lib + u"\\1.2"] = {{u"", u"COM test server"}};
    expected[u"TypeLib\\" + lib + u"\\1.2\\0"];
    expected[u"TypeLib\\" + lib + u"\\1.2\\0\\linux64"] = {{u"", path}};
    expected[u"TypeLib\\" + lib + u"\\1.2\\FLAGS"] = {{u"", u"0"}};
    expected[u"TypeLib\\" + lib + u"\\1.2\\HELPDIR"] = {{u"", folder}};

    const Tree actual = classesRoot();
    // The trees are compared in both directions, first for missing keys or wrong values, then for
    // extra keys. This names the key at fault, where comparing whole maps would print everything.
    for (const auto& [key, values] : expected) {
        const auto it = actual.find(key);
        if (it == actual.end()) {
            ADD_FAILURE() << "missing key " << com::utf16ToUtf8(key);
            continue;
        }
        EXPECT_EQ(it->second, values) << com::utf16ToUtf8(key);
    }
    for (const auto& [key, values] : actual)
        EXPECT_TRUE(expected.count(key)) << "unexpected key " << com::utf16ToUtf8(key);

    // Version 1.2 is registered. A request for 1.0 is met because the major number matches and the
    // minor one is not above 2, while 1.3 asks for too much and 2.0 for another major version.
    EXPECT_TRUE(com::isTypeLibRegistered(LIBID_TestServer, 1, 2));
    EXPECT_TRUE(com::isTypeLibRegistered(LIBID_TestServer, 1, 0)) << "a higher minor version serves";
    EXPECT_FALSE(com::isTypeLibRegistered(LIBID_TestServer, 1, 3));
    EXPECT_FALSE(com::isTypeLibRegistered(LIBID_TestServer, 2, 0));
    com::BStr libPath;
    ASSERT_EQ(QueryPathOfRegTypeLib(LIBID_TestServer, 1, 2, 0, libPath.put()), S_OK);
    EXPECT_EQ(libPath.view(), path);

    EXPECT_EQ(callExport("DllRegisterServer"), S_OK) << "registering twice is harmless";
    EXPECT_EQ(classesRoot(), actual);
}

TEST_F(ServerFixture, CreatesByClsidAndProgIdAndCallsAcrossTheModule)
{
    ASSERT_EQ(callExport("DllRegisterServer"), S_OK);
    // The count is compared with this starting value, so modules that were already loaded do not
    // disturb the test.
    const std::size_t loadedBefore = com::loadedServerCount();
    {
        // The block releases both calculators at its end. DllCanUnloadNow can answer S_OK after it
        // just because no object is left.
        com::ComPtr<ICalculator> byClsid;
        ASSERT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<ICalculator>(),
                                   byClsid.put_void()),
                  S_OK);
        LONG sum = 0;
        ASSERT_EQ(byClsid->Add(2, 3, &sum), S_OK);
        EXPECT_EQ(sum, 5);

        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(u"TestServer.Calculator", &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_Calculator);
        EXPECT_EQ(CLSIDFromProgID(u"TestServer.calculator", &clsid), S_OK) << "key names ignore case";
        com::ComPtr<IDispatch> byProgId;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, byProgId.put_void()), S_OK);
        EXPECT_NE(byProgId.get(), static_cast<IDispatch*>(byClsid.get())) << "each creation makes a new object";
        EXPECT_EQ(com::loadedServerCount(), loadedBefore + 1) << "the module is opened once";

        LPOLESTR progId = nullptr;
        ASSERT_EQ(ProgIDFromCLSID(CLSID_Calculator, &progId), S_OK);
        EXPECT_EQ(std::u16string(progId), u"TestServer.Calculator");
        // The string was allocated for the caller, who has to free it with the COM task allocator.
        CoTaskMemFree(progId);

        // By name, through the table-driven IDispatch of the server.
        LPOLESTR names[] = {const_cast<LPOLESTR>(u"add")};
        DISPID id = 0;
        ASSERT_EQ(byProgId->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        // DISPPARAMS holds arguments in reverse order, so args[1] is the first one. It is passed
        // as the string "2" to show that the server converts it to a number: 2 + 40 gives 42.
        VARIANT args[2];
        VariantInit(&args[0]);
        VariantInit(&args[1]);
        args[0].vt = VT_I4;
        args[0].lVal = 40;  // second argument
        args[1].vt = VT_BSTR;
        args[1].bstrVal = SysAllocString(u"2");
        DISPPARAMS params{args, nullptr, 2, 0};
        com::Variant result;
        ASSERT_EQ(byProgId->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result.put(), nullptr, nullptr), S_OK);
        EXPECT_EQ(result.toInt(), 42);
        // The caller keeps ownership of the arguments, so the BSTR is freed here. The integer in
        // args[0] needs no clearing.
        VariantClear(&args[1]);

        EXPECT_EQ(callExport("DllCanUnloadNow"), S_FALSE) << "objects are alive";
        CoFreeUnusedLibraries();
        EXPECT_EQ(com::loadedServerCount(), loadedBefore + 1) << "a module in use stays loaded";
    }
    EXPECT_EQ(callExport("DllCanUnloadNow"), S_OK);

    // A server lock keeps the module even without objects.
    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_Calculator, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()),
              S_OK);
    EXPECT_EQ(callExport("DllCanUnloadNow"), S_OK) << "a factory is no live object";
    factory->LockServer(TRUE);
    EXPECT_EQ(callExport("DllCanUnloadNow"), S_FALSE);
    void* aggregated = nullptr;
    // A non-null outer object asks for aggregation, which the class refuses. The factory itself
    // serves as a convenient outer pointer.
    EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, &aggregated), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(aggregated, nullptr);
    // The lock has to be undone and the factory released before the cache is asked to free the
    // module. With either left, the final count would rest on something still in use.
    factory->LockServer(FALSE);
    factory.reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(com::loadedServerCount(), loadedBefore);
}

// A sink implemented on the test's side of the module boundary. It records values in the order the
// server sends them, and ComObject's instance count shows whether it is still alive.
class EventSink final : public com::ComObject<EventSink, ICalculatorEvents> {
public:
    HRESULT OnResult(LONG value) override
    {
        values.push_back(value);
        return S_OK;
    }
    std::vector<LONG> values;
};

TEST_F(ServerFixture, ErrorsAndEventsCrossTheModuleBoundary)
{
    ASSERT_EQ(callExport("DllRegisterServer"), S_OK);
    com::ComPtr<ICalculator> calc;
    ASSERT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_INPROC_SERVER, com::iidOf<ICalculator>(),
                               calc.put_void()),
              S_OK);

    try {
        // OleCheck turns the failed HRESULT into an exception that carries the description and
        // source set by the server. The temporary BStr lives until the whole statement ends, so it
        // is valid throughout the call.
        com::OleCheck(calc->Fail(com::BStr(u"Contact not in active DB").get()));
        ADD_FAILURE() << "Fail must fail";
    } catch (const com::EOleException& e) {
        EXPECT_EQ(e.code(), E_UNEXPECTED);
        EXPECT_EQ(e.description(), u"Contact not in active DB");
        EXPECT_EQ(e.source(), u"TestServer.Calculator");
    }
    try {
        // This failure is expected to carry the general text for its code, in contrast to Fail,
        // where the caller's text comes back.
        com::OleCheck(calc->FailWith(E_INVALIDARG));
        ADD_FAILURE() << "FailWith must fail";
    } catch (const com::EOleException& e) {
        EXPECT_EQ(e.code(), E_INVALIDARG);
        EXPECT_EQ(e.description(), u"The parameter is incorrect.");
    }
    EXPECT_EQ(calc.query<ISupportErrorInfo>()->InterfaceSupportsErrorInfo(com::iidOf<ICalculator>()), S_OK);

    auto first = com::make<EventSink>();
    auto second = com::make<EventSink>();
    // Each advise returns a cookie that identifies one connection, and that cookie is needed to
    // end it. Both sinks listen to the same object.
    const DWORD a = com::advise(calc.get(), com::iidOf<ICalculatorEvents>(), first->unknown());
    const DWORD b = com::advise(calc.get(), com::iidOf<ICalculatorEvents>(), second->unknown());
    LONG sum = 0;
    ASSERT_EQ(calc->Add(1, 1, &sum), S_OK);
    // The first sink leaves between the two additions. It has seen just 1 + 1 = 2, while the
    // second also receives 2 + 2 = 4.
    com::unadvise(calc.get(), com::iidOf<ICalculatorEvents>(), a);
    ASSERT_EQ(calc->Add(2, 2, &sum), S_OK);
    EXPECT_EQ(first->values, std::vector<LONG>({2}));
    EXPECT_EQ(second->values, std::vector<LONG>({2, 4}));
    // The cookie is already spent, so using it again reports that no such connection exists. The
    // nothrow form returns the code for the comparison.
    EXPECT_EQ(com::unadvise_nothrow(calc.get(), com::iidOf<ICalculatorEvents>(), a), CONNECT_E_NOCONNECTION);
    com::unadvise(calc.get(), com::iidOf<ICalculatorEvents>(), b);
    calc.reset();
    EXPECT_EQ(EventSink::liveInstances(), 2) << "only our own references remain";
    EXPECT_EQ(callExport("DllCanUnloadNow"), S_OK) << "the server released the sinks and its object";
}

TEST_F(ServerFixture, UnregistrationRemovesItsKeysAndActivationFailsAfterIt)
{
    ASSERT_EQ(callExport("DllRegisterServer"), S_OK);
    // A ProgID that meanwhile names another class belongs to that class and stays.
    HKEY key = nullptr;
    // Registration has already created this key, so the call opens it and the write below replaces
    // the class it names.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, u"TestServer.Helper\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string other = g(CLSID_Unregistered);
    // The size is given in bytes with the terminator: a GUID text of 38 characters takes (38 + 1)
    // * 2 = 78 bytes.
    RegSetValueEx(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
                  static_cast<DWORD>((other.size() + 1) * 2));
    RegCloseKey(key);

    ASSERT_EQ(callExport("DllUnregisterServer"), S_OK);
    Tree left = classesRoot();
    // The helper's ProgID survives because its CLSID value no longer names the server's class. The
    // calculator's ProgID was left untouched and is removed.
    EXPECT_TRUE(left.count(u"TestServer.Helper\\CLSID"));
    EXPECT_FALSE(left.count(u"TestServer.Calculator"));
    EXPECT_FALSE(left.count(u"CLSID\\" + g(CLSID_Calculator)));
    EXPECT_FALSE(left.count(u"CLSID\\" + g(CLSID_Helper)));
    EXPECT_FALSE(left.count(u"TypeLib\\" + g(LIBID_TestServer))) << "no version remains, so the library key goes";

    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Calculator, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"TestServer.Calculator", &clsid), CO_E_CLASSSTRING);
    LPOLESTR progId = nullptr;
    EXPECT_EQ(ProgIDFromCLSID(CLSID_Calculator, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(com::isTypeLibRegistered(LIBID_TestServer, 1, 2));
    EXPECT_EQ(callExport("DllUnregisterServer"), S_OK) << "unregistering twice is harmless";
}

// Writes nothing but the path of the module, without running any server's registration. Tests can
// thus point a class at a file that does not implement it or does not exist. As in any void
// helper, a failed ASSERT here does not stop the calling test.
void registerPath(REFCLSID clsid, const std::string& path)
{
    HKEY key = nullptr;
    const std::u16string name = u"CLSID\\" + g(clsid) + u"\\InprocServer32";
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string value = com::utf8ToUtf16(path);
    RegSetValueEx(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(key);
}

TEST_F(ServerFixture, ActivationFailuresNameTheirCause)
{
    void* object = nullptr;
    // Registered for a module that lacks the class.
    registerPath(CLSID_Unregistered, m_path);
    // The module loads, but its DllGetClassObject does not know the class. That gives a different
    // code from a class without registration.
    EXPECT_EQ(CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG) << "only in-process servers exist";

    // Registered for a file that is gone, and for a file that is no module.
    const GUID missing = com::guidLiteral("{0E5F1A00-0000-4000-8000-0000000000F1}");
    // The file is never created, so the registry entry is found and loading fails.
    registerPath(missing, m_registry.dir().file("gone.so"));
    EXPECT_EQ(CoCreateInstance(missing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_DLLNOTFOUND);
    com::ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's current error object and clears it, so it is read
    // directly after the failed activation. The description must name the file, which the code
    // alone does not.
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    com::BStr why;
    info->GetDescription(why.put());
    EXPECT_NE(why.toUtf8().find("gone.so"), std::string::npos) << why.toUtf8();

    const GUID notAModule = com::guidLiteral("{0E5F1A00-0000-4000-8000-0000000000F2}");
    const std::string text = m_registry.dir().file("text.so");
    std::FILE* f = std::fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a module", f);
    // Closing flushes the text to disk before activation tries to load the file. The file exists
    // this time, yet the result is the same code as for a missing one.
    std::fclose(f);
    registerPath(notAModule, text);
    EXPECT_EQ(CoCreateInstance(notAModule, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_DLLNOTFOUND);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ServerFixture, ExportsOnlyTheFourEntryPoints)
{
    for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(dlsym(m_module, name), nullptr) << name;
    // These are the mangled names of two functions in namespace com. Exported, they could be bound
    // to another module's copy, and a server would then work with the wrong module's state.
    for (const char* name : {"_ZN3com16thisServerModuleEv", "_ZN3com17serverTypeLibraryEv"})
        EXPECT_EQ(dlsym(m_module, name), nullptr) << name << " must stay inside the server";

    // The quotes keep a path with spaces in one piece. Error output is dropped because a missing
    // tool is recognised by the exit status.
    const std::string command = "nm -D --defined-only '" + m_path + "' 2>/dev/null";
    std::FILE* nm = popen(command.c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> exported;
    char line[1024];
    while (std::fgets(line, sizeof line, nm)) {
        std::string entry(line);
        // Removes the line break that fgets keeps. On a line holding nothing else, the search
        // gives npos and adding 1 wraps to 0, so the whole line is erased.
        entry.erase(entry.find_last_not_of("\n") + 1);
        const auto space = entry.rfind(' ');
        // The symbol name follows the last space, after the address and type letter. Without a
        // space, npos + 1 is 0 and the full line is taken.
        exported.insert(entry.substr(space + 1));
    }
    // The status is known once the pipe is closed, so it is checked before the collected set is
    // used. If nm cannot run, the rest is skipped, but the dlsym checks above have already
    // counted.
    const int status = pclose(nm);
    if (status != 0)
        GTEST_SKIP() << "nm is not available";
    EXPECT_EQ(exported, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                               "DllUnregisterServer"}));
}

} // namespace
