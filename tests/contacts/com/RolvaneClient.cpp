// A COM client of the contact manager that links nothing but libplatform.so: it finds rolvane.so only through
// the registry, as the Organizer does. Run by the tests.
//   rolvane_client registered    creates by CLSID and by ProgID; two creations must be distinct objects; without a
//                                user interface the search dialog cannot run and says so
//   rolvane_client unregistered  creation must fail with REGDB_E_CLASSNOTREG
// Exit code 0 when the expectation holds; otherwise 1 and the reason on standard error.

#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "platform/com/combase.h"
#include "platform/com/errorinfo.h"
#include "typelibs/Rolvane_TLB.h"

#include <cstdio>
#include <cstring>

namespace {

int fail(const char* what, HRESULT hr)
{
    std::fprintf(stderr, "%s: 0x%08X\n", what, static_cast<unsigned>(hr));
    return 1;
}

int registered()
{
    com::ComPtr<Rolvane::IRolvane> first, second, byProgId;
    HRESULT hr = CoCreateInstance(Rolvane::CLSID_Rolvane, nullptr, CLSCTX_INPROC_SERVER, Rolvane::IID_IRolvane,
                                  first.put_void());
    if (FAILED(hr))
        return fail("CoCreateInstance by CLSID", hr);
    hr = CoCreateInstance(Rolvane::CLSID_Rolvane, nullptr, CLSCTX_INPROC_SERVER, Rolvane::IID_IRolvane,
                          second.put_void());
    if (FAILED(hr))
        return fail("second CoCreateInstance", hr);

    CLSID clsid{};
    hr = CLSIDFromProgID(Rolvane::kRolvaneProgID, &clsid);
    if (FAILED(hr) || !(clsid == Rolvane::CLSID_Rolvane))
        return fail("CLSIDFromProgID", hr);
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Rolvane::IID_IRolvane, byProgId.put_void());
    if (FAILED(hr))
        return fail("CoCreateInstance by ProgID", hr);

    com::ComPtr<IUnknown> a = first.query<IUnknown>(), b = second.query<IUnknown>(), c = byProgId.query<IUnknown>();
    if (a.get() == b.get() || a.get() == c.get() || b.get() == c.get())
        return fail("creations share an object", E_FAIL);

    // Each object keeps its own state.
    hr = first->selectActiveDB(com::BStr(u"/nonexistent/first.sqb").get());
    if (FAILED(hr))
        return fail("selectActiveDB", hr);
    com::BStr path;
    hr = second->getActiveDB(path.put());
    if (FAILED(hr) || !path.empty())
        return fail("second object sees the first one's database", hr);

    // No QApplication here: the search answers -1 with the reason in the error object and picks nothing.
    com::BStr uid(u"stale");
    VARIANT_BOOL found = VARIANT_TRUE;
    if (first->showSearchGUI(0, uid.put(), &found) != -1 || found != VARIANT_FALSE || !uid.empty())
        return fail("showSearchGUI without a user interface", E_FAIL);
    com::ComPtr<IErrorInfo> info;
    com::BStr description;
    if (GetErrorInfo(0, info.put()) != S_OK || FAILED(info->GetDescription(description.put())) ||
        description.toU16() != u"The contact search needs a user interface.")
        return fail("showSearchGUI error info", E_FAIL);
    std::printf("created\n");
    return 0;
}

int unregistered()
{
    com::ComPtr<Rolvane::IRolvane> rolvane;
    const HRESULT hr = CoCreateInstance(Rolvane::CLSID_Rolvane, nullptr, CLSCTX_INPROC_SERVER, Rolvane::IID_IRolvane,
                                        rolvane.put_void());
    if (hr != REGDB_E_CLASSNOTREG)
        return fail("expected REGDB_E_CLASSNOTREG", hr);
    CLSID clsid{};
    if (SUCCEEDED(CLSIDFromProgID(Rolvane::kRolvaneProgID, &clsid)))
        return fail("ProgID still registered", S_OK);
    std::printf("not registered\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage: rolvane_client registered|unregistered", E_INVALIDARG);
    if (FAILED(CoInitialize(nullptr)))
        return fail("CoInitialize", E_FAIL);
    int rc = 1;
    if (std::strcmp(argv[1], "registered") == 0)
        rc = registered();
    else if (std::strcmp(argv[1], "unregistered") == 0)
        rc = unregistered();
    CoUninitialize();
    return rc;
}
