// A stand-in for the desktop mail program's automation server, registered under its application class id in a
// test's registry: the application, the name space "MAPI", the contacts folder and three contact items, each
// member reached only by name through IDispatch, as the import binds them. Every call is written to a log that a
// later application object answers as its "CallLog" property, so a test can check what the import asked and in
// which order. Built with add_com_server like the real servers.

#include "platform/com/com.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace mailserver {

// The application interface the import asks for; dual, so its object is reached by name.
struct MailApplicationDual : IDispatch {};
// Binds the interface id to the type, so that com::iidOf can name it in the type library below.
// The interface adds no methods of its own: a client that has queried for it still calls through
// the IDispatch part.
COM_INTERFACE(MailApplicationDual, IDispatch, "{00063001-0000-0000-C000-000000000046}");

} // namespace mailserver

namespace {

using mailserver::MailApplicationDual;

// Used by both the class factory and the type library entry at the end. The two must agree, or the
// registered class would not be the one the factory creates.
constexpr CLSID kApplicationClass = com::guidLiteral("{0006F03A-0000-0000-C000-000000000046}");
constexpr GUID kLibrary = com::guidLiteral("{5C2D8B61-0E47-4F3A-9B1D-7A64C0E2F915}");

std::mutex g_logLock;
// Shared by the whole process and not tied to an object, which is why an Application created later
// can still report the calls made through an earlier one. Entries are added and not cleared, so
// the text grows for as long as the server runs.
std::u16string g_log;

// Entries are separated by one space, for example "GetNamespace(MAPI) GetDefaultFolder(10) Items
// Count". The lock is needed because the text is appended in two steps.
void logCall(const std::u16string& pCall)
{
    std::lock_guard lock(g_logLock);
    if (!g_log.empty())
        g_log += u' ';
    g_log += pCall;
}

std::u16string number(long pValue)
{
    return com::utf8ToUtf16(std::to_string(pValue));
}

// Days since 1899-12-30 of a date in the proleptic Gregorian calendar.
DATE oleDate(int pYear, int pMonth, int pDay)
{
    // Counts days with the year starting in March, so the leap day comes last and the month
    // lengths follow one formula. For 1980-05-17 this gives 3789 and for 1899-12-30 it gives
    // -25569, so the result is 29358. The constant subtracted at the end cancels out in that
    // difference.
    const auto civil = [](int y, unsigned m, unsigned d) {
        y -= m <= 2;
        // Integer division rounds toward zero. Shifting negative years by 399 first makes it round
        // down, so that yoe stays within 0 to 399.
        const int era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<int>(doe) - 719468;
    };
    return static_cast<DATE>(civil(pYear, pMonth, pDay) - civil(1899, 12, 30));
}

using Properties = std::vector<std::pair<std::u16string, com::Variant>>;

// The folder's items. The second reads its gender as text (another type than the number the import asks for) and
// its birthday as the program's "none" date; the third has no name at all and lacks most members.
std::vector<Properties> folderItems()
{
    std::vector<Properties> items(3);
    // The most complete item. Its birthday is 29358.5: the whole part is the day, and the half is
    // noon, a time of day the reader has to cope with. The primary and the business number are
    // equal, and OtherAddress exists but is empty, unlike a member that is missing.
    items[0] = {
        {u"CompanyName", com::Variant(u"Nordwind Handel GmbH")},
        {u"LastName", com::Variant(u"Berger")},
        {u"FirstName", com::Variant(u"Anna")},
        {u"Title", com::Variant(u"Dr.")},
        {u"JobTitle", com::Variant(u"Buyer")},
        {u"Department", com::Variant(u"Purchasing")},
        {u"Gender", com::Variant(static_cast<LONG>(1))},
        {u"Birthday", com::Variant::date(oleDate(1980, 5, 17) + 0.5)},
        {u"Language", com::Variant(u"de")},
        {u"PrimaryTelephoneNumber", com::Variant(u"+49 30 1234")},
        {u"BusinessTelephoneNumber", com::Variant(u"+49 30 1234")},
        {u"MobileTelephoneNumber", com::Variant(u"+49 171 555")},
        {u"BusinessFaxNumber", com::Variant(u"+49 30 1299")},
        {u"Email1Address", com::Variant(u"anna.berger@nordwind.example.org")},
        {u"CustomerID", com::Variant(u"K-100")},
        {u"HomeAddress", com::Variant(u"Lindenweg 3\r\n10115 Berlin")},
        {u"HomeAddressStreet", com::Variant(u"Lindenweg 3")},
        {u"HomeAddressPostalCode", com::Variant(u"10115")},
        {u"HomeAddressCity", com::Variant(u"Berlin")},
        {u"HomeAddressCountry", com::Variant(u"Deutschland")},
        {u"BusinessAddress", com::Variant(u"Hafenstr. 1\r\n20457 Hamburg")},
        {u"BusinessAddressStreet", com::Variant(u"Hafenstr. 1")},
        {u"BusinessAddressPostalCode", com::Variant(u"20457")},
        {u"BusinessAddressPostOfficeBox", com::Variant(u"PF 12")},
        {u"BusinessAddressCity", com::Variant(u"Hamburg")},
        {u"BusinessAddressCountry", com::Variant(u"Deutschland")},
        {u"OtherAddress", com::Variant(u"")},
    };
    // Shows three kinds of absent value: CompanyName is empty text, CustomerID is a null variant,
    // and names such as Title are not known to the object at all.
    items[1] = {
        {u"CompanyName", com::Variant(u"")},
        {u"LastName", com::Variant(u"Ohm")},
        {u"FirstName", com::Variant(u"Georg")},
        {u"Gender", com::Variant(u"2")},
        {u"Birthday", com::Variant::date(oleDate(4501, 1, 1))},
        {u"HomeTelephoneNumber", com::Variant(u"0911 42")},
        {u"CustomerID", com::Variant::null()},
    };
    items[2] = {
        {u"Gender", com::Variant(static_cast<LONG>(0))},
    };
    return items;
}

// Answers IDispatch by hand because the set of members differs from item to item, which one table
// for the class could not express. The id of a member is its position plus 1, so it holds for that
// object alone: Gender is 7 in the first item, 4 in the second and 1 in the third. Reads of these
// properties are not logged.
class ContactItem final : public com::ComObject<ContactItem, IDispatch> {
public:
    explicit ContactItem(Properties pProperties) : m_properties(std::move(pProperties)) {}

    // A count of 0 tells the client that there is no type information, so it has to go through the
    // names. GetTypeInfo refuses each index to match.
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) override
    {
        *typeInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* dispids) override
    {
        // Further names would be those of arguments, and properties read without arguments have
        // none.
        if (count != 1)
            return DISP_E_UNKNOWNNAME;
        const std::u16string_view name(names[0]);
        for (std::size_t i = 0; i < m_properties.size(); ++i) {
            if (sameName(m_properties[i].first, name)) {
                // Ids start at 1 because 0 is DISPID_VALUE, the default member, and negative ids
                // are reserved.
                dispids[0] = static_cast<DISPID>(i + 1);
                return S_OK;
            }
        }
        dispids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        // The test against 1 comes before the cast: DISPID is signed, and -1 would turn into a
        // huge unsigned number.
        if (member < 1 || static_cast<std::size_t>(member) > m_properties.size())
            return DISP_E_MEMBERNOTFOUND;
        // The flags are a bit mask, so a call that asks for method or property get at once is
        // accepted, while an attempt to set a value is refused.
        if (!(flags & DISPATCH_PROPERTYGET))
            return DISP_E_MEMBERNOTFOUND;
        // A caller may pass no result. Otherwise a temporary copy is detached into it, so the
        // stored property is still there for the next read.
        if (result)
            com::Variant(m_properties[static_cast<std::size_t>(member) - 1].second).detach(result);
        return S_OK;
    }

private:
    // Automation names are compared without regard to case, so "lastname" finds LastName. Folding
    // just A to Z is enough for the plain ASCII names used here.
    static bool sameName(std::u16string_view a, std::u16string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
            if (lower(a[i]) != lower(b[i]))
                return false;
        }
        return true;
    }

    Properties m_properties;
};

class Items final : public com::TableDispatch<Items, com::ComObject<Items, IDispatch>> {
public:
    static const com::DispatchTable<Items>& dispatchTable()
    {
        static const com::DispatchTable<Items> table{
            {u"Count", 1, DISPATCH_PROPERTYGET,
             [](Items& self, com::DispatchCall& call) {
                 logCall(u"Count");
                 call.setResult(com::Variant(static_cast<LONG>(self.m_items.size())));
             }},
            {u"Item", 2, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
             [](Items& self, com::DispatchCall& call) {
                 const LONG index = call.int32(0);
                 // Logged before the range check, so a refused index shows up in the log too.
                 logCall(u"Item(" + number(index) + u")");
                 // The collection counts from 1: with three items, 1 to 3 are valid, and 0 or 4
                 // raise the index error.
                 if (index < 1 || static_cast<std::size_t>(index) > self.m_items.size())
                     throw com::EOleException(DISP_E_BADINDEX, u"Array index out of bounds.");
                 const auto item = com::make<ContactItem>(self.m_items[static_cast<std::size_t>(index) - 1]);
                 call.setResult(com::Variant(static_cast<IDispatch*>(item.get())));
             }},
        };
        return table;
    }

private:
    // Each collection builds its own list, so two reads of Items give separate objects with equal
    // content.
    std::vector<Properties> m_items = folderItems();
};

class Folder final : public com::TableDispatch<Folder, com::ComObject<Folder, IDispatch>> {
public:
    static const com::DispatchTable<Folder>& dispatchTable()
    {
        static const com::DispatchTable<Folder> table{
            {u"Items", 1, DISPATCH_PROPERTYGET,
             [](Folder&, com::DispatchCall& call) {
                 logCall(u"Items");
                 const auto items = com::make<Items>();
                 call.setResult(com::Variant(static_cast<IDispatch*>(items.get())));
             }},
        };
        return table;
    }
};

class NameSpace final : public com::TableDispatch<NameSpace, com::ComObject<NameSpace, IDispatch>> {
public:
    static const com::DispatchTable<NameSpace>& dispatchTable()
    {
        static const com::DispatchTable<NameSpace> table{
            {u"Logon", 1, DISPATCH_METHOD,
             [](NameSpace&, com::DispatchCall& call) {
                 // Accepts whatever it is given and just records it. Two empty strings followed by
                 // false and true appear as "Logon(,,false,true)".
                 logCall(u"Logon(" + call.string(0) + u"," + call.string(1) + u"," +
                         (call.boolean(2) ? u"true" : u"false") + u"," + (call.boolean(3) ? u"true" : u"false") +
                         u")");
             }},
            {u"GetDefaultFolder", 2, DISPATCH_METHOD,
             [](NameSpace&, com::DispatchCall& call) {
                 const LONG folder = call.int32(0);
                 logCall(u"GetDefaultFolder(" + number(folder) + u")");
                 // Any other folder number is an error, so an import that asks for the wrong
                 // folder fails at once instead of reading these contacts.
                 if (folder != 10)
                     throw com::EOleException(E_INVALIDARG, u"Only the contacts folder is here.");
                 const auto result = com::make<Folder>();
                 call.setResult(com::Variant(static_cast<IDispatch*>(result.get())));
             }},
            {u"Logoff", 3, DISPATCH_METHOD, [](NameSpace&, com::DispatchCall&) { logCall(u"Logoff"); }},
        };
        return table;
    }
};

// The entry point of the chain: GetNamespace leads to NameSpace, GetDefaultFolder to Folder, Items
// to the collection and Item to a contact. Each step creates a new object.
class Application final
    : public com::TableDispatch<Application, com::ComObject<Application, MailApplicationDual>> {
public:
    static const com::DispatchTable<Application>& dispatchTable()
    {
        static const com::DispatchTable<Application> table{
            {u"GetNamespace", 1, DISPATCH_METHOD,
             [](Application&, com::DispatchCall& call) {
                 const std::u16string type = call.string(0);
                 logCall(u"GetNamespace(" + type + u")");
                 if (type != u"MAPI")
                     throw com::EOleException(E_INVALIDARG, u"Unknown name space.");
                 const auto nameSpace = com::make<NameSpace>();
                 call.setResult(com::Variant(static_cast<IDispatch*>(nameSpace.get())));
             }},
            {u"CallLog", 2, DISPATCH_PROPERTYGET,
             [](Application&, com::DispatchCall& call) {
                 // Holds the lock while the text is read, since another call could append to it
                 // meanwhile. Reading the log adds no entry, and calling logCall at this point
                 // would deadlock, as std::mutex cannot be locked twice by one thread.
                 std::lock_guard lock(g_logLock);
                 call.setResult(com::Variant(std::u16string_view(g_log)));
             }},
        };
        return table;
    }
};

const com::ClassRegistration applicationFactory(kApplicationClass, [](REFIID riid, void** object) {
    // QueryInterface takes the reference that the caller receives. If the requested interface is
    // not supported, its error code is returned as the result of the creation.
    return com::make<Application>()->QueryInterface(riid, object);
});

} // namespace

com::TypeLibDescription com::serverTypeLibrary()
{
    TypeLibDescription lib;
    lib.name = u"MailTestServer";
    lib.libid = kLibrary;
    lib.helpString = u"Test stand-in of the mail program's automation server";
    lib.coclasses = {
        {u"Application", kApplicationClass, 1, 0, TYPEFLAG_FCANCREATE, u"Mail application",
         com::iidOf<MailApplicationDual>(), GUID_NULL},
    };
    return lib;
}
