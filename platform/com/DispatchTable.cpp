/*
 * Answers name lookups, vets an incoming Invoke and runs the chosen member, turning what it throws
 * into the HRESULT, argErr and EXCEPINFO of IDispatch. A call goes through dispatchCheck first,
 * which yields the index of the table entry, then through dispatchRun, whose callback reads
 * arguments and stores the result through DispatchCall. A bad argument travels as an ArgumentError
 * from raw() or arg() up to dispatchRun, so those readers belong inside such a callback.
 */
#include "platform/com/DispatchTable.h"

#include "platform/com/ComPtr.h"

#include <optional>

namespace com {

namespace {

// An argument that is missing or does not convert: reported with its position in rgvarg.
struct ArgumentError {
    HRESULT hr;
    UINT position;
};

char16_t folded(char16_t c)
{
    // Only A to Z are folded, so Ä and ä stay different names.
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool sameName(std::u16string_view a, LPCOLESTR b)
{
    std::size_t i = 0;
    // The view carries a length but b ends at its null, so !b[i] stops the loop before reading
    // past a shorter b.
    for (; i < a.size(); ++i)
        if (!b[i] || folded(a[i]) != folded(b[i]))
            return false;
    // Rejects a longer b: for "Open" against "OpenAll" the loop passes, but b[4] is 'A'.
    return b[i] == 0;
}

} // namespace

DispatchCall::DispatchCall(WORD flags, DISPPARAMS* params, VARIANT* result) noexcept
    : m_flags(flags), m_params(params), m_result(result)
{
}

UINT DispatchCall::count() const noexcept
{
    return m_params ? m_params->cArgs : 0;
}

const VARIANT& DispatchCall::raw(UINT index) const
{
    // Also keeps the unsigned subtraction below from wrapping, and a null params counts as 0
    // arguments. A missing argument has no slot, so position 0 is reported.
    if (index >= count())
        throw ArgumentError{DISP_E_BADPARAMCOUNT, 0};
    // rgvarg holds the arguments last to first: with three of them, index 0 reads rgvarg[2] and
    // index 2 reads rgvarg[0].
    return m_params->rgvarg[count() - 1 - index];
}

Variant DispatchCall::arg(UINT index, VARTYPE vt) const
{
    const VARIANT& value = raw(index);
    Variant converted;
    const HRESULT hr = VariantChangeType(converted.get(), &value, 0, vt);
    // Overflow keeps its own code; every other conversion failure is reported as a type mismatch.
    // The position is the rgvarg slot, so index 0 of three gives 2.
    if (FAILED(hr))
        throw ArgumentError{hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH, count() - 1 - index};
    return converted;
}

void DispatchCall::setResult(Variant value)
{
    if (m_result) {
        // Frees the value of an earlier setResult. This needs an initialised VARIANT, which
        // DispatchTable::invoke provides before the member runs.
        VariantClear(m_result);
        value.detach(m_result);
    }
}

namespace detail {

HRESULT dispatchIdsOfNames(const std::vector<DispatchEntry>& entries, REFIID riid, LPOLESTR* names, UINT count,
                           DISPID* dispids) noexcept
{
    if (!IsEqualGUID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !dispids)
        return E_INVALIDARG;
    if (count == 0)
        return S_OK;
    // Done before the lookup, so that a failed search leaves no output undefined.
    for (UINT i = 0; i < count; ++i)
        dispids[i] = DISPID_UNKNOWN;
    if (!names[0])
        return E_INVALIDARG;
    for (const auto& e : entries) {
        if (sameName(e.name, names[0])) {
            dispids[0] = e.id;
            // Named arguments are not served: any further names stay unknown.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT dispatchCheck(const std::vector<DispatchEntry>& entries, DISPID member, REFIID riid, WORD flags,
                      const DISPPARAMS* params, std::size_t* index) noexcept
{
    if (!IsEqualGUID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!params)
        return E_INVALIDARG;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id != member)
            continue;
        // The first entry with this DISPID decides, so a property that can be read and written
        // needs one entry with both kinds combined. One shared bit is enough: flags of method|get
        // match an entry that answers only get.
        if (!(entries[i].kinds & flags))
            return DISP_E_MEMBERNOTFOUND;
        // The only named argument a caller may pass is the value of a property put.
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        if (params->cNamedArgs > 1 || (params->cNamedArgs == 1 && (!put || !params->rgdispidNamedArgs ||
                                                                   params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
            return DISP_E_NONAMEDARGS;
        if (params->cArgs > 0 && !params->rgvarg)
            return E_INVALIDARG;
        *index = i;
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT dispatchRun(const std::function<void()>& run, const ErrorSource& from, EXCEPINFO* excepInfo,
                    UINT* argErr) noexcept
{
    // Kept outside the guard to tell a bad argument from a member that failed with the same
    // HRESULT by itself; only the former sets argErr and leaves EXCEPINFO alone.
    std::optional<ArgumentError> badArgument;
    const HRESULT hr = comGuard(from, [&]() -> HRESULT {
        try {
            run();
            return S_OK;
        } catch (const ArgumentError& e) {
            badArgument = e;
            return e.hr;
        }
    });
    if (badArgument) {
        if (argErr)
            *argErr = badArgument->position;
        return hr;
    }
    if (SUCCEEDED(hr) || !excepInfo)
        return hr;
    // The error info the guard set goes into EXCEPINFO as well, and stays set for callers that read it.
    *excepInfo = {};
    excepInfo->scode = hr;
    ComPtr<IErrorInfo> info;
    // GetErrorInfo takes the object off the thread, hence the SetErrorInfo afterwards. The strings
    // fetched here pass to the caller, who frees them.
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        info->GetSource(&excepInfo->bstrSource);
        info->GetDescription(&excepInfo->bstrDescription);
        info->GetHelpFile(&excepInfo->bstrHelpFile);
        info->GetHelpContext(&excepInfo->dwHelpContext);
        SetErrorInfo(0, info.get());
    }
    return DISP_E_EXCEPTION;
}

} // namespace detail

} // namespace com
