#pragma once
// ComObject, the base of every COM object the system implements: one atomic reference count, QueryInterface from
// the list of implemented interfaces (each answering for its whole base chain, IUnknown answered by the first),
// and the counts a server needs for DllCanUnloadNow. Objects start with one reference owned by whoever created
// them; create them with make<T>(...), which hands that reference to a ComPtr, never with a bare new.
//
// Counting: every module (each server, the host, a test program) has its own counters, because servers are built
// with hidden visibility and export nothing but their four entry points; moduleCounters() is therefore private
// to the module that calls it. Tests read liveInstances() of a class to prove each AddRef met its Release.
// Depends on unknwn.h and ComPtr.h.

#include "platform/com/ComPtr.h"
#include "platform/com/unknwn.h"

#include <atomic>
#include <type_traits>
#include <utility>

namespace com {

struct ModuleCounters {
    std::atomic<long> objects{0};  // live objects of this module
    std::atomic<long> locks{0};    // IClassFactory::LockServer(TRUE) not yet undone
};

inline ModuleCounters& moduleCounters() noexcept
{
    static ModuleCounters counters;
    return counters;
}

namespace detail {

template <class I>
constexpr bool chainHas(REFIID riid)
{
    if (IsEqualGUID(riid, iidOf<I>()))
        return true;
    if constexpr (!std::is_same_v<BaseOf<I>, I>)
        return chainHas<BaseOf<I>>(riid);
    else
        return false;
}

template <class First, class...>
struct FirstOf {
    using type = First;
};

} // namespace detail

template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0, "a COM object implements at least one interface");
    using Primary = typename detail::FirstOf<Interfaces...>::type;

public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (IsEqualGUID(riid, IID_IUnknown))
            *object = unknown();
        else
            (void)((detail::chainHas<Interfaces>(riid) && (*object = static_cast<Interfaces*>(this), true)) || ...);
        if (!*object)
            return queryOtherInterface(riid, object);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }

    // The object's identity (the pointer every QueryInterface for IUnknown returns); no reference taken.
    IUnknown* unknown() noexcept { return static_cast<Primary*>(this); }

    // Live objects of Derived in this module.
    static long liveInstances() noexcept { return s_live.load(); }

protected:
    ComObject() noexcept
    {
        ++moduleCounters().objects;
        ++s_live;
    }
    virtual ~ComObject()
    {
        --s_live;
        --moduleCounters().objects;
    }

    // Interfaces served outside the list (a contained helper, a tear-off). On success it stores a pointer that
    // already holds a reference; the default answers E_NOINTERFACE.
    virtual HRESULT queryOtherInterface(REFIID, void**) { return E_NOINTERFACE; }

    ULONG refCount() const noexcept { return m_refs.load(); }

private:
    std::atomic<ULONG> m_refs{1};
    static inline std::atomic<long> s_live{0};
};

// Creates an object with its first reference owned by the returned holder.
template <class T, class... Args>
ComPtr<T> make(Args&&... args)
{
    ComPtr<T> result;
    result.attach(new T(std::forward<Args>(args)...));
    return result;
}

} // namespace com
