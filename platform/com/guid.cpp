/*
 * Converts GUIDs to and from braced text, as C++ strings and optionals or as HRESULTs and OLECHAR
 * buffers. Both parsers run the same template, and all text output starts in guidToUtf8, so the
 * format is set in one place. The extern "C" functions add argument checks, error codes and
 * caller-owned memory.
 */
#include "platform/com/guid.h"

#include "platform/com/combase.h"

#include <cstdio>

namespace com {

std::optional<GUID> parseGuid(std::u16string_view text)
{
    return detail::parseGuid(text);
}

std::optional<GUID> parseGuid(std::string_view text)
{
    return detail::parseGuid(text);
}

std::string guidToUtf8(REFGUID guid)
{
    // Two braces, four dashes and 32 hex digits make 38 characters, 39 with the terminating zero.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return buffer;
}

std::u16string guidToString(REFGUID guid)
{
    const std::string text = guidToUtf8(guid);
    // The text is pure ASCII, so widening char by char gives valid UTF-16.
    return std::u16string(text.begin(), text.end());
}

} // namespace com

namespace {

HRESULT copyToTaskMemory(std::u16string_view text, LPOLESTR* out)
{
    if (!out)
        return E_INVALIDARG;
    auto* buffer = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!buffer) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    *out = buffer;
    return S_OK;
}

// Null becomes an empty view, which fails the parser's length check; CLSIDFromString thus answers
// CO_E_CLASSSTRING for null.
std::u16string_view viewOf(LPCOLESTR text)
{
    return text ? std::u16string_view(text) : std::u16string_view();
}

} // namespace

extern "C" {

INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT cchMax)
{
    const std::u16string text = com::guidToString(guid);
    const INT needed = static_cast<INT>(text.size()) + 1;
    // cchMax counts the terminating zero; a buffer of 38 is left untouched.
    if (!buffer || cchMax < needed)
        return 0;
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return needed;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text)
{
    return copyToTaskMemory(com::guidToString(clsid), text);
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text)
{
    return copyToTaskMemory(com::guidToString(iid), text);
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    const auto parsed = com::parseGuid(viewOf(text));
    if (!parsed)
        return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return NOERROR;
}

HRESULT IIDFromString(LPCOLESTR text, LPIID iid)
{
    if (!iid)
        return E_INVALIDARG;
    // Must precede the parse, where null would end as E_INVALIDARG.
    if (!text) {
        *iid = IID_NULL;
        return S_OK;
    }
    const auto parsed = com::parseGuid(viewOf(text));
    if (!parsed)
        return E_INVALIDARG;
    *iid = *parsed;
    return S_OK;
}

} // extern "C"
