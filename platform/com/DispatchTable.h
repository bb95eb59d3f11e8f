#pragma once
// IDispatch for objects that are called by name: a table of members (name, DISPID, the call kinds it answers, the
// function that runs it) per class, and TableDispatch, which implements the four IDispatch methods over it.
// Names compare without regard to ASCII case, as Windows' automation does. Arguments are read through
// DispatchCall in their natural order (first argument = index 0) and converted with VariantChangeType; a missing
// or unconvertible argument answers DISP_E_BADPARAMCOUNT / DISP_E_TYPEMISMATCH with its position in argErr. An
// exception in a member becomes DISP_E_EXCEPTION with EXCEPINFO filled (or the exception's own HRESULT when the
// caller passed no EXCEPINFO), and the thread's error info set.
// Objects that nobody calls by name derive from NoDispatch instead: GetIDsOfNames and Invoke answer E_NOTIMPL.
// Neither offers type information (NoTypeInfo, shared by both: count 0, so every index is out of range). Used by the plug-in's and the host's automation objects. Depends on dispatch.h,
// Holders.h, Safecall.h.

#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/com/dispatch.h"

#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace com {

class DispatchCall {
public:
    DispatchCall(WORD flags, DISPPARAMS* params, VARIANT* result) noexcept;

    WORD flags() const noexcept { return m_flags; }
    bool isPropertyPut() const noexcept { return (m_flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
    UINT count() const noexcept;
    // Argument index (0 = first; for a property put, the value is the last argument), as given.
    const VARIANT& raw(UINT index) const;
    // Argument index converted to vt; a VT_BYREF argument is read through its reference.
    Variant arg(UINT index, VARTYPE vt) const;
    std::u16string string(UINT index) const { return arg(index, VT_BSTR).toU16(); }
    LONG int32(UINT index) const { return arg(index, VT_I4).get()->lVal; }
    double real(UINT index) const { return arg(index, VT_R8).get()->dblVal; }
    bool boolean(UINT index) const { return arg(index, VT_BOOL).get()->boolVal != VARIANT_FALSE; }
    // Ignored when the caller asked for no result.
    void setResult(Variant value);

private:
    WORD m_flags;
    DISPPARAMS* m_params;
    VARIANT* m_result;
};

template <class T>
struct DispatchMember {
    std::u16string_view name;
    DISPID id;
    WORD kinds;  // DISPATCH_METHOD | DISPATCH_PROPERTYGET | ...: the kinds of call it answers
    std::function<void(T& self, DispatchCall& call)> run;
};

namespace detail {

struct DispatchEntry {
    std::u16string_view name;
    DISPID id;
    WORD kinds;
};

HRESULT dispatchIdsOfNames(const std::vector<DispatchEntry>& entries, REFIID riid, LPOLESTR* names, UINT count,
                           DISPID* dispids) noexcept;
// Checks the call against the entry table; on S_OK *index is the member to run.
HRESULT dispatchCheck(const std::vector<DispatchEntry>& entries, DISPID member, REFIID riid, WORD flags,
                      const DISPPARAMS* params, std::size_t* index) noexcept;
// Runs run() under the dispatch rules for exceptions and argument errors.
HRESULT dispatchRun(const std::function<void()>& run, const ErrorSource& from, EXCEPINFO* excepInfo,
                    UINT* argErr) noexcept;

} // namespace detail

template <class T>
class DispatchTable {
public:
    DispatchTable(std::initializer_list<DispatchMember<T>> members) : m_members(members)
    {
        for (const auto& m : m_members)
            m_entries.push_back({m.name, m.id, m.kinds});
    }

    HRESULT getIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, DISPID* dispids) const noexcept
    {
        return detail::dispatchIdsOfNames(m_entries, riid, names, count, dispids);
    }

    HRESULT invoke(T& self, DISPID member, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr, const ErrorSource& from = {}) const noexcept
    {
        std::size_t index = 0;
        const HRESULT hr = detail::dispatchCheck(m_entries, member, riid, flags, params, &index);
        if (FAILED(hr))
            return hr;
        if (result)
            VariantInit(result);
        DispatchCall call(flags, params, result);
        const auto& run = m_members[index].run;
        return detail::dispatchRun([&] { run(self, call); }, from, excepInfo, argErr);
    }

private:
    std::vector<DispatchMember<T>> m_members;
    std::vector<detail::DispatchEntry> m_entries;
};

// The type-information half of IDispatch for objects without type information.
template <class Base>
class NoTypeInfo : public Base {
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) override
    {
        if (typeInfo)
            *typeInfo = nullptr;
        return DISP_E_BADINDEX;
    }
};

// Implements IDispatch for Derived from `static const DispatchTable<Derived>& dispatchTable()`; Base is the object's
// ComObject<...> whose interfaces include one derived from IDispatch. Derived may define
// `static ErrorSource dispatchErrorSource()` to name the interface and source of errors; the default names none.
template <class Derived, class Base>
class TableDispatch : public NoTypeInfo<Base> {
public:
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* dispids) override
    {
        return Derived::dispatchTable().getIDsOfNames(riid, names, count, dispids);
    }
    HRESULT Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override
    {
        return Derived::dispatchTable().invoke(static_cast<Derived&>(*this), member, riid, flags, params, result,
                                               excepInfo, argErr, errorSource());
    }

private:
    static ErrorSource errorSource()
    {
        if constexpr (requires { Derived::dispatchErrorSource(); })
            return Derived::dispatchErrorSource();
        else
            return {};
    }
};

// IDispatch for objects bound only through their vtable.
template <class Base>
class NoDispatch : public NoTypeInfo<Base> {
public:
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

} // namespace com
