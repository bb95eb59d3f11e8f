// Objects and guards in one process: ComObject's QueryInterface table and counts, ComPtr's ownership, the safecall
// guard and OleCheck with per-thread error info, table-driven IDispatch, and apartment counts.

#include "tests/platform/com/CountingObject.h"

#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <thread>

using comtest::Counted;

namespace {

// Checks the COM building blocks on small objects: interface lookup and identity, reference
// counts, exceptions turned into HRESULTs, dispatch by table, and apartment initialisation. The
// error tests share one piece of hidden state, the thread's error-info slot: comGuard and
// setErrorInfo change it, and reading it with GetErrorInfo empties it, so the order of calls
// matters. The dispatch tests go through the invoke helper, which packs arguments the way
// IDispatch::Invoke expects, and then inspect the result, the error code or the EXCEPINFO.
struct IBase : IUnknown {
    virtual int base() = 0;
};
COM_INTERFACE(IBase, IUnknown, "{0E5F1A00-0000-4000-8000-000000000001}");
struct IDerived : IBase {
    virtual int derived() = 0;
};
COM_INTERFACE(IDerived, IBase, "{0E5F1A00-0000-4000-8000-000000000002}");
struct IOther : IUnknown {
    virtual int other() = 0;
};
COM_INTERFACE(IOther, IUnknown, "{0E5F1A00-0000-4000-8000-000000000003}");
struct IMissing : IUnknown {};
COM_INTERFACE(IMissing, IUnknown, "{0E5F1A00-0000-4000-8000-000000000004}");

// Lists IDerived and IOther but not IBase, which is answered because COM_INTERFACE names it as the
// parent of IDerived. Each listed interface brings its own IUnknown base, so a single one has to
// be chosen as the identity.
class Multi final : public com::ComObject<Multi, IDerived, IOther> {
public:
    int base() override { return 1; }
    int derived() override { return 2; }
    int other() override { return 3; }
};

TEST(ComObject, AnswersTheWholeInterfaceChainWithOneIdentity)
{
    {
        auto object = com::make<Multi>();
        EXPECT_EQ(Multi::liveInstances(), 1);
        auto base = object.query<IBase>();
        auto derived = object.query<IDerived>();
        auto other = object.query<IOther>();
        EXPECT_EQ(base->base(), 1);
        EXPECT_EQ(derived->derived(), 2);
        EXPECT_EQ(other->other(), 3);

        // Every path to IUnknown gives the same pointer: COM identity.
        EXPECT_EQ(other.query<IUnknown>().get(), derived.query<IUnknown>().get());
        EXPECT_FALSE(object.try_query<IMissing>());
        // A junk non-null value that is never dereferenced; finding null afterwards proves that a
        // failed query clears its output.
        IMissing* missing = reinterpret_cast<IMissing*>(1);
        EXPECT_EQ(object.query_to(&missing), E_NOINTERFACE);
        EXPECT_EQ(missing, nullptr);
        try {
            (void)object.query<IMissing>();
            ADD_FAILURE() << "query<> must throw";
        } catch (const com::EOleException& e) {
            EXPECT_EQ(e.code(), E_NOINTERFACE);
        }
        EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    }
    // Checked outside the inner scope, once the smart pointers in it have released their
    // references.
    EXPECT_EQ(Multi::liveInstances(), 0) << "every reference taken above was released";
}

TEST(ComPtr, PutDetachAttachAndCopiesKeepCountsExact)
{
    auto object = com::make<Counted>();
    EXPECT_EQ(object->refs(), 1u);
    {
        com::ComPtr<IDispatch> a(object.get());
        // Constructing from a raw pointer adds a reference and so does copying: object, a and b
        // make 3. The move into c below transfers b's reference, so the count stays.
        com::ComPtr<IDispatch> b = a;
        EXPECT_EQ(object->refs(), 3u);
        com::ComPtr<IDispatch> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(object->refs(), 3u);

        // put() releases the old reference before the callee fills the slot.
        ASSERT_EQ(object->QueryInterface(IID_IDispatch, c.put_void()), S_OK);
        EXPECT_EQ(object->refs(), 3u);

        // From here raw carries c's reference without an owner. attach takes it over without
        // adding one; skipping that step would leak the object.
        IDispatch* raw = c.detach();
        EXPECT_EQ(object->refs(), 3u);
        com::ComPtr<IDispatch> d;
        d.attach(raw);
        com::ComPtr<IDispatch> out;
        ASSERT_EQ(d.copy_to(out.put()), S_OK);
        // The four holders are object, a, d and out. Dropping out and a leaves 2.
        EXPECT_EQ(object->refs(), 4u);
        out.reset();
        a = nullptr;
        EXPECT_EQ(object->refs(), 2u);
    }
    EXPECT_EQ(object->refs(), 1u);
    com::ComPtr<IDispatch> empty;
    // The interface is spelled out because it can't be deduced from nullptr. An empty pointer
    // gives E_POINTER here and also below, where the output is valid.
    EXPECT_EQ(empty.query_to<IUnknown>(nullptr), E_POINTER);
    IUnknown* none = nullptr;
    EXPECT_EQ(empty.query_to(&none), E_POINTER);
}

// ---- guard and error info -------------------------------------------------------------------------------------

constexpr IID kSomeInterface = com::guidLiteral("{0E5F1A00-0000-4000-8000-0000000000AA}");

// One throwing body with the HRESULT and description that comGuard should make of it. The label
// names the case in failure output.
struct GuardCase {
    std::string label;
    std::function<void()> body;
    HRESULT expected;
    std::u16string description;
};

TEST(Safecall, TurnsEachExceptionIntoItsHresultAndErrorInfo)
{
    // A thrown success code such as S_FALSE must turn into E_UNEXPECTED, or the caller would take
    // the failure for success. An exception without text gets the system message for its code. The
    // UTF-8 literal is split after \xBC because a hex escape takes in all hex digits that follow,
    // and the next letters, b and e, are hex digits too.
    const std::vector<GuardCase> cases = {
        {"runtime error", [] { throw std::runtime_error("No active search ID"); }, E_UNEXPECTED, u"No active search ID"},
        {"error with its own code", [] { throw com::EOleException(E_INVALIDARG, u"bad argument"); }, E_INVALIDARG,
         u"bad argument"},
        {"code without text", [] { throw com::EOleException(REGDB_E_CLASSNOTREG); }, REGDB_E_CLASSNOTREG,
         u"Class not registered"},
        {"success code thrown", [] { throw com::EOleException(S_FALSE, u"odd"); }, E_UNEXPECTED, u"odd"},
        {"out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY,
         u"Not enough memory resources are available to complete this operation."},
        {"UTF-8 message", [] { throw std::runtime_error("Datei \xC3\xBC" "berschrieben"); }, E_UNEXPECTED,
         u"Datei überschrieben"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const HRESULT hr = com::comGuard({kSomeInterface, u"Test.Source"}, c.body);
        EXPECT_EQ(hr, c.expected);
        com::ComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
        com::BStr description, source;
        info->GetDescription(description.put());
        info->GetSource(source.put());
        GUID guid;
        info->GetGUID(&guid);
        EXPECT_EQ(description.view(), c.description);
        EXPECT_EQ(source.view(), u"Test.Source");
        EXPECT_EQ(guid, kSomeInterface);
        // Reading takes the object out of the slot, so the next case can't pass on this one's
        // text.
        EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE) << "GetErrorInfo empties the slot";
    }
    // A body that returns nothing counts as S_OK, while a returned HRESULT passes through
    // unchanged, including S_FALSE.
    EXPECT_EQ(com::comGuard([] {}), S_OK);
    EXPECT_EQ(com::comGuard([] { return S_FALSE; }), S_FALSE);
}

TEST(Safecall, GuardClearsStaleInfoAndOleCheckCarriesTheMessage)
{
    com::setErrorInfo({}, u"stale");
    // The body returns a failure without throwing, so it supplies no text of its own. The guard
    // must still drop the stale entry, which leaves OleCheck with the system text for E_FAIL.
    EXPECT_EQ(com::comGuard([] { return E_FAIL; }), E_FAIL);
    try {
        com::OleCheck(E_FAIL);
        ADD_FAILURE() << "OleCheck must throw";
    } catch (const com::EOleException& e) {
        EXPECT_EQ(e.code(), E_FAIL);
        EXPECT_EQ(e.description(), u"Unspecified error") << "no stale description from an earlier call";
    }

    // The return value is ignored because the code for a runtime_error is known to be
    // E_UNEXPECTED, and that is passed to OleCheck by hand. Message and source travel through the
    // error slot.
    com::comGuard({kSomeInterface, u"Rolvane.Rolvane"}, [] { throw std::runtime_error("Contact not in active DB"); });
    try {
        com::OleCheck(E_UNEXPECTED);
        ADD_FAILURE() << "OleCheck must throw";
    } catch (const com::EOleException& e) {
        EXPECT_EQ(e.code(), E_UNEXPECTED);
        EXPECT_STREQ(e.what(), "Contact not in active DB");
        EXPECT_EQ(e.source(), u"Rolvane.Rolvane");
    }
    EXPECT_NO_THROW(com::OleCheck(S_FALSE));
}

TEST(ErrorInfo, IsKeptPerThread)
{
    com::setErrorInfo({}, u"main thread");
    // Joined before the main thread reads its slot, so the worker's own text has certainly been
    // set by then and must not have replaced this one.
    std::thread([] {
        com::ComPtr<IErrorInfo> info;
        EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE) << "another thread sees nothing";
        com::setErrorInfo({}, u"worker");
    }).join();
    com::ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    com::BStr text;
    info->GetDescription(text.put());
    EXPECT_EQ(text.view(), u"main thread");
}

// ---- table-driven IDispatch -----------------------------------------------------------------------------------

struct IScripted : IDispatch {};
COM_INTERFACE(IScripted, IDispatch, "{0E5F1A00-0000-4000-8000-000000000010}");

// The base template receives Scripted as a parameter and gets the member table and error source
// from its static functions, so their names and signatures must stay as they are.
class Scripted final : public com::TableDispatch<Scripted, com::ComObject<Scripted, IScripted>> {
public:
    static const com::DispatchTable<Scripted>& dispatchTable()
    {
        // Built once, on the first call, and shared by all instances. The handlers therefore
        // capture nothing and receive the object as an argument. Each row gives name, DISPID,
        // permitted invoke flags and handler.
        static const com::DispatchTable<Scripted> table{
            {u"Concat", 7, DISPATCH_METHOD,
             [](Scripted&, com::DispatchCall& call) {
                 // The view points into a temporary string that lives until the end of this full
                 // expression, so the Variant has to be built and handed over within it.
                 call.setResult(com::Variant(std::u16string_view(call.string(0) + u"|" + call.string(1))));
             }},
            {u"Count", 8, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
             [](Scripted& self, com::DispatchCall& call) {
                 // Get and put share one DISPID and one handler, so the call itself has to tell
                 // which was asked for.
                 if (call.isPropertyPut())
                     self.count = call.int32(0);
                 else
                     call.setResult(com::Variant(self.count));
             }},
            {u"Boom", 9, DISPATCH_METHOD, [](Scripted&, com::DispatchCall&) { throw std::runtime_error("boom"); }},
        };
        return table;
    }
    static com::ErrorSource dispatchErrorSource() { return {com::iidOf<IScripted>(), u"Test.Scripted"}; }
    LONG count = 0;
};

// Calls Invoke as a script host would. Arguments are given in reading order and turned round here;
// result, excep and argErr may be null and are passed on as they are.
HRESULT invoke(IDispatch* d, DISPID id, WORD flags, std::vector<com::Variant> args, VARIANT* result,
               EXCEPINFO* excep = nullptr, UINT* argErr = nullptr)
{
    // rgvarg holds the arguments last first.
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        reversed.push_back(*it->get());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put must mark its new value as a named argument with DISPID_PROPERTYPUT; the
    // other calls pass no named arguments.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    return d->Invoke(id, IID_NULL, 0, flags, &params, result, excep, argErr);
}

TEST(DispatchTable, ResolvesNamesAndRunsMembersWithConvertedArguments)
{
    auto object = com::make<Scripted>();
    auto dispatch = object.query<IDispatch>();

    // Mixed case on purpose: lookup ignores case. The cast is there because LPOLESTR isn't const.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"cOnCaT")};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 7);
    // Begins with a known name, so this also shows that a matching prefix isn't enough. The failed
    // lookup replaces the 7 left in id.
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Concatenate")};
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    com::Variant result;
    // invoke sends {5, "a"}, yet string(0) is "a" and string(1) is the number as "5", which joins
    // to "a|5".
    ASSERT_EQ(invoke(dispatch.get(), 7, DISPATCH_METHOD, {com::Variant(u"a"), com::Variant(LONG(5))}, result.put()),
              S_OK);
    EXPECT_EQ(result.toU16(), u"a|5") << "arguments arrive in order and convert to text";

    // The text "12" is converted by int32(0) in the handler, so the getter returns a number.
    ASSERT_EQ(invoke(dispatch.get(), 8, DISPATCH_PROPERTYPUT, {com::Variant(u"12")}, nullptr), S_OK);
    ASSERT_EQ(invoke(dispatch.get(), 8, DISPATCH_PROPERTYGET, {}, result.put()), S_OK);
    EXPECT_EQ(result.toInt(), 12);

    UINT argErr = 99;
    EXPECT_EQ(invoke(dispatch.get(), 8, DISPATCH_PROPERTYPUT, {com::Variant(u"twelve")}, nullptr, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    // The index refers to rgvarg, which runs backwards; with a single argument it is 0 either way.
    // The starting 99 shows that it was written.
    EXPECT_EQ(argErr, 0u);
    EXPECT_EQ(invoke(dispatch.get(), 7, DISPATCH_METHOD, {com::Variant(u"only one")}, result.put()),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(invoke(dispatch.get(), 99, DISPATCH_METHOD, {}, result.put()), DISP_E_MEMBERNOTFOUND);
    // DISPID 7 exists, but its row permits DISPATCH_METHOD alone, so the answer is the same as for
    // the unknown 99.
    EXPECT_EQ(invoke(dispatch.get(), 7, DISPATCH_PROPERTYGET, {}, result.put()), DISP_E_MEMBERNOTFOUND)
        << "a method is no property";
}

TEST(DispatchTable, MemberExceptionsFillExcepInfo)
{
    auto object = com::make<Scripted>();
    EXCEPINFO excep{};
    com::Variant result;
    // When an EXCEPINFO is supplied, the return value just says that an exception occurred, and
    // the member's real code moves to scode.
    EXPECT_EQ(invoke(object.get(), 9, DISPATCH_METHOD, {}, result.put(), &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_UNEXPECTED);
    EXPECT_EQ(com::BStr::view(excep.bstrDescription), u"boom");
    EXPECT_EQ(com::BStr::view(excep.bstrSource), u"Test.Scripted");
    // The caller owns the strings in a filled EXCEPINFO. SysFreeString accepts null, so a field
    // left unset does no harm.
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
    EXPECT_EQ(invoke(object.get(), 9, DISPATCH_METHOD, {}, result.put()), E_UNEXPECTED)
        << "without EXCEPINFO the member's own failure";
}

TEST(DispatchTable, NoDispatchAnswersNotImplemented)
{
    // Declares no members of its own: NoDispatch supplies the four IDispatch methods, and without
    // them the class would be abstract.
    class Plain final : public com::NoDispatch<com::ComObject<Plain, IDispatch>> {};
    auto object = com::make<Plain>();
    UINT count = 5;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    DISPID id;
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"x")};
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), E_NOTIMPL);
    EXPECT_EQ(invoke(object.get(), 1, DISPATCH_METHOD, {}, nullptr), E_NOTIMPL);
}

// ---- apartments -----------------------------------------------------------------------------------------------

TEST(Apartment, CountsPerThreadAndRefusesAModelChange)
{
    // Uses a fresh thread so that the count starts at zero and the main thread's COM state stays
    // untouched.
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // S_FALSE means already initialised, but it still counts and needs its own CoUninitialize.
        // The refused model change below does not count, so two calls balance the thread.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        // Set while one initialisation is still open, so that it is the last CoUninitialize that
        // has something to clear.
        com::setErrorInfo({}, u"left behind");
        CoUninitialize();
        com::ComPtr<IErrorInfo> info;
        EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE) << "the last CoUninitialize empties the error slot";
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(GUID_NULL, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "a fresh start may choose again";
        CoUninitialize();
    }).join();
}

} // namespace
