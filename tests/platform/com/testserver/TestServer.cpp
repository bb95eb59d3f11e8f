// The test server: a calculator with a connection point and IDispatch by name, and a hidden helper class. Built
// with add_com_server like the real servers, so the tests exercise the same registration, activation and export
// rules.

#include "tests/platform/com/testserver/TestInterfaces.h"

#include "platform/com/com.h"

using namespace testserver;

namespace {

// Implements the COM server that the tests activate: a calculator reachable through its vtable and
// by name, and a helper class without methods of its own. Vtable methods run their bodies inside
// com::comGuard, which turns exceptions into HRESULTs, while calls by name go through the table
// from dispatchTable(); both routes share the same state and the same error source. Add also
// reports its result to the sinks connected through m_points. Static ClassRegistration objects tie
// the CLSIDs to factories, and serverTypeLibrary() describes the classes for the type library.
class Calculator final : public com::TableDispatch<Calculator,
                                                   com::ComObject<Calculator, ICalculator, IConnectionPointContainer,
                                                                  ISupportErrorInfo>> {
public:
    // Add looks this connection point up and uses the result without a check, so it must be
    // registered before any call can arrive.
    Calculator() { m_points.add(com::iidOf<ICalculatorEvents>()); }

    HRESULT Add(LONG a, LONG b, LONG* sum) override
    {
        return com::comGuard(errorSource(), [&] {
            if (!sum)
                throw com::EOleException(E_POINTER);
            *sum = a + b;
            // The sum is stored first because the sinks are passed *sum. OleCheck raises a sink's
            // failure code as an exception inside the guard.
            m_points.find(com::iidOf<ICalculatorEvents>())->forEachSink<ICalculatorEvents>([&](ICalculatorEvents* s) {
                com::OleCheck(s->OnResult(*sum));
            });
        });
    }
    HRESULT Fail(BSTR message) override
    {
        return com::comGuard(errorSource(), [&] { throw std::runtime_error(com::BStr::copyOf(message).toUtf8()); });
    }
    HRESULT FailWith(HRESULT code) override
    {
        return com::comGuard(errorSource(), [&] { throw com::EOleException(code); });
    }
    HRESULT get_Name(BSTR* name) override
    {
        return com::comGuard(errorSource(), [&] { *name = com::BStr(m_name).detach(); });
    }
    HRESULT put_Name(BSTR name) override
    {
        return com::comGuard(errorSource(), [&] { m_name = com::BStr::view(name); });
    }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override
    {
        // Already returns an HRESULT and is passed on as it is, without a guard.
        return m_points.EnumConnectionPoints(points);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override
    {
        return m_points.FindConnectionPoint(riid, point);
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override
    {
        // S_FALSE is also a success code, so a caller has to compare with S_OK instead of using
        // SUCCEEDED.
        return IsEqualGUID(riid, com::iidOf<ICalculator>()) ? S_OK : S_FALSE;
    }

    static const com::DispatchTable<Calculator>& dispatchTable()
    {
        // Built on the first call and shared by all instances, which is why each handler receives
        // the object as a parameter. Add goes through the vtable method and therefore also fires
        // the event, while Fail throws directly and leaves the exception to the dispatcher.
        // FailWith has no entry and can only be called through the vtable.
        static const com::DispatchTable<Calculator> table{
            {u"Add", 1, DISPATCH_METHOD,
             [](Calculator& self, com::DispatchCall& call) {
                 LONG sum = 0;
                 com::OleCheck(self.Add(call.int32(0), call.int32(1), &sum));
                 call.setResult(com::Variant(sum));
             }},
            {u"Fail", 2, DISPATCH_METHOD,
             [](Calculator&, com::DispatchCall& call) { throw std::runtime_error(com::utf16ToUtf8(call.string(0))); }},
            {u"Name", 3, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
             [](Calculator& self, com::DispatchCall& call) {
                 // Reading and writing share this entry, and only a put carries an argument, so
                 // call.string(0) is touched in this branch alone.
                 if (call.isPropertyPut())
                     self.m_name = call.string(0);
                 else
                     call.setResult(com::Variant(std::u16string_view(self.m_name)));
             }},
        };
        return table;
    }
    static com::ErrorSource dispatchErrorSource() { return errorSource(); }

private:
    // Used by the guards and, through dispatchErrorSource(), by calls by name, so errors from both
    // routes carry the same interface and source name.
    static com::ErrorSource errorSource() { return {com::iidOf<ICalculator>(), u"TestServer.Calculator"}; }

    com::ConnectionPoints m_points{unknown()};
    std::u16string m_name = u"calc";
};

class Helper final : public com::NoDispatch<com::ComObject<Helper, IDispatch>> {};

const com::ClassRegistration calculatorFactory(CLSID_Calculator, [](REFIID riid, void** object) {
    // The temporary from make() holds a reference only until the end of this statement. A
    // successful QueryInterface has by then added the caller's reference; after a failed one, the
    // object goes away with the temporary.
    return com::make<Calculator>()->QueryInterface(riid, object);
});
const com::ClassRegistration helperFactory(CLSID_Helper, [](REFIID riid, void** object) {
    return com::make<Helper>()->QueryInterface(riid, object);
});

} // namespace

com::TypeLibDescription com::serverTypeLibrary()
{
    TypeLibDescription lib;
    lib.name = u"TestServer";
    lib.libid = LIBID_TestServer;
    lib.majorVersion = 1;
    lib.minorVersion = 2;
    lib.helpString = u"COM test server";
    // To be both described and creatable, a class needs an entry here and a ClassRegistration with
    // the same CLSID. The last field names the event interface, and GUID_NULL fills it for the
    // classes that have none.
    lib.coclasses = {
        {u"Calculator", CLSID_Calculator, 1, 0, TYPEFLAG_FCANCREATE, u"Calculator CoClass", com::iidOf<ICalculator>(),
         com::iidOf<ICalculatorEvents>()},
        {u"Helper", CLSID_Helper, 1, 0, TYPEFLAG_FCANCREATE | TYPEFLAG_FHIDDEN, u"Hidden helper", IID_IDispatch,
         GUID_NULL},
        {u"Unregistered", CLSID_Unregistered, 1, 0, TYPEFLAG_FCANCREATE, u"Never registered", IID_IDispatch,
         GUID_NULL},
    };
    return lib;
}
