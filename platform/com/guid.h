#pragma once
// GUIDs as COM uses them: the 16-byte structure with Windows' field layout, comparison, the "{8-4-4-4-12}" text
// form (upper-case hex in braces, as Windows writes it) and compile-time GUID literals for interface and class ids.
// Used by every COM declaration of the system. Depends on wintypes.h only; no Qt, no registry.

#include "platform/com/hresult.h"
#include "platform/hexdigit.h"
#include "platform/wintypes.h"

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID layout is part of the binary interface");

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPCLSID = CLSID*;
using LPIID = IID*;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
constexpr bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
constexpr bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

// Orders GUIDs so they can key ordered maps; the order has no meaning beyond that.
constexpr bool operator<(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return a.Data4[i] < b.Data4[i];
    return false;
}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;

namespace com {

namespace detail {

// Parses exactly "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex in either case).
template <class Char>
constexpr std::optional<GUID> parseGuid(std::basic_string_view<Char> text)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    constexpr int groupStart[] = {1, 10, 15, 20, 25};
    constexpr int groupLength[] = {8, 4, 4, 4, 12};
    for (int g = 1; g < 5; ++g)
        if (text[groupStart[g] - 1] != '-')
            return std::nullopt;
    unsigned long long values[5] = {};
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < groupLength[g]; ++i) {
            const int d = platform::hexDigit(text[groupStart[g] + i]);
            if (d < 0)
                return std::nullopt;
            values[g] = values[g] * 16 + static_cast<unsigned>(d);
        }
    }
    GUID guid{};
    guid.Data1 = static_cast<DWORD>(values[0]);
    guid.Data2 = static_cast<WORD>(values[1]);
    guid.Data3 = static_cast<WORD>(values[2]);
    guid.Data4[0] = static_cast<BYTE>(values[3] >> 8);
    guid.Data4[1] = static_cast<BYTE>(values[3]);
    for (int i = 0; i < 6; ++i)
        guid.Data4[2 + i] = static_cast<BYTE>(values[4] >> (8 * (5 - i)));
    return guid;
}

} // namespace detail

// A GUID written as "{8-4-4-4-12}" text. Used in constant initialisers it is checked while compiling:
// a malformed literal does not build.
consteval GUID guidLiteral(std::string_view text)
{
    const auto guid = detail::parseGuid(text);
    if (!guid)
        throw std::invalid_argument("malformed GUID literal");
    return *guid;
}

std::optional<GUID> parseGuid(std::u16string_view text);
std::optional<GUID> parseGuid(std::string_view text);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
std::u16string guidToString(REFGUID guid);
std::string guidToUtf8(REFGUID guid);

} // namespace com

// Interface identity for templates (ComPtr::query, ComObject's QueryInterface table). Declare it right after an
// interface, in the interface's own namespace:
//     COM_INTERFACE(IAction, IDispatch, "{A5C03E02-F008-4ACA-8996-C8D1533B72C3}")
// The base is the interface it derives from (IUnknown itself names IUnknown); QueryInterface answers for the whole
// chain. The lookup is by exact type, so a derived interface without its own declaration does not compile instead of
// silently answering with its base's IID. One function carries both the IID and (in its type) the base, so that an
// interface declared inside an unnamed namespace leaves no function behind that only an unevaluated context names.
#define COM_INTERFACE(Interface, BaseInterface, guidText)                                                         \
    constexpr ::com::InterfaceIdentity<BaseInterface> comInterfaceIdentity(std::type_identity<Interface>)           \
    {                                                                                                              \
        return {::com::guidLiteral(guidText)};                                                                     \
    }                                                                                                              \
    static_assert(std::is_base_of_v<BaseInterface, Interface>, #Interface " must derive from " #BaseInterface)

namespace com {

// What COM_INTERFACE declares: the interface's IID, and its base as a type.
template <class Base>
struct InterfaceIdentity {
    IID iid;
    using BaseInterface = Base;
};

template <class Interface>
constexpr IID iidOf()
{
    return comInterfaceIdentity(std::type_identity<Interface>{}).iid;
}

template <class Interface>
using BaseOf = typename decltype(comInterfaceIdentity(std::type_identity<Interface>{}))::BaseInterface;

} // namespace com

extern "C" {
// Writes the text form with its terminating zero; returns the characters written (39), or 0 when cchMax is smaller.
INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT cchMax);
// The text form in memory from CoTaskMemAlloc; the caller frees it with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Braced form only: CO_E_CLASSSTRING for anything else (ProgIDs go through CLSIDFromProgID).
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// Braced form only: E_INVALIDARG for anything else; a null text gives IID_NULL.
HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
}
