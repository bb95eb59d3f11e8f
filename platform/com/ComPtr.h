#pragma once
// ComPtr<T>, the owning holder of one interface reference. Every interface pointer the system keeps goes into one
// on the line that obtains it; Release is called only here. Member names say who owns what and how a failure is
// reported: query (throws EOleException), try_query (empty holder on failure), query_to (returns the HRESULT).
// Used everywhere above the COM declarations. Depends on unknwn.h and OleException.h.

#include "platform/com/OleException.h"
#include "platform/com/unknwn.h"

#include <cstddef>
#include <utility>

namespace com {

template <class T>
class ComPtr {
public:
    using Interface = T;

    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a reference of its own (AddRef); the caller keeps its reference.
    explicit ComPtr(T* p) noexcept : m_ptr(p)
    {
        if (m_ptr)
            m_ptr->AddRef();
    }
    ComPtr(const ComPtr& other) noexcept : ComPtr(other.m_ptr) {}
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& other) noexcept
    {
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    // Takes over a reference the caller owned (no AddRef); releases what was held before.
    void attach(T* p) noexcept
    {
        T* old = std::exchange(m_ptr, p);
        if (old)
            old->Release();
    }
    // Gives up ownership without Release; the caller now owns the reference.
    [[nodiscard]] T* detach() noexcept { return std::exchange(m_ptr, nullptr); }
    // Releases what was held.
    void reset() noexcept { attach(nullptr); }

    // For out parameters: releases what was held, then hands out the slot to fill with an owned reference.
    T** put() noexcept
    {
        reset();
        return &m_ptr;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
    IUnknown** put_unknown() noexcept { return reinterpret_cast<IUnknown**>(put()); }

    // Hands a new reference (AddRef) to an out parameter; S_OK, or E_POINTER for a null slot.
    HRESULT copy_to(T** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = m_ptr;
        if (m_ptr)
            m_ptr->AddRef();
        return S_OK;
    }

    T* get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }

    void swap(ComPtr& other) noexcept { std::swap(m_ptr, other.m_ptr); }

    // QueryInterface for U: throws EOleException (E_POINTER on an empty holder, else the callee's HRESULT).
    template <class U>
    ComPtr<U> query() const
    {
        ComPtr<U> result;
        const HRESULT hr = query_to(result.put());
        if (FAILED(hr))
            throw EOleException(hr);
        return result;
    }
    // QueryInterface for U: an empty holder when the object lacks U or this holder is empty.
    template <class U>
    ComPtr<U> try_query() const noexcept
    {
        ComPtr<U> result;
        query_to(result.put());
        return result;
    }
    // QueryInterface for U into an out parameter; returns the HRESULT (E_POINTER on an empty holder).
    template <class U>
    HRESULT query_to(U** out) const noexcept
    {
        return query_to(iidOf<U>(), reinterpret_cast<void**>(out));
    }
    HRESULT query_to(REFIID riid, void** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!m_ptr)
            return E_POINTER;
        return m_ptr->QueryInterface(riid, out);
    }

private:
    T* m_ptr = nullptr;
};

template <class T, class U>
bool operator==(const ComPtr<T>& a, const ComPtr<U>& b) noexcept
{
    return a.get() == b.get();
}
template <class T>
bool operator==(const ComPtr<T>& a, std::nullptr_t) noexcept
{
    return a.get() == nullptr;
}

// Wraps a raw pointer in a holder with its own reference: ComPtr<T>(p) spelled with deduction.
template <class T>
ComPtr<T> comPtrOf(T* p) noexcept
{
    return ComPtr<T>(p);
}

// QueryInterface on a raw pointer, in the three failure policies of the holder.
template <class U, class T>
ComPtr<U> query(T* p)
{
    return ComPtr<T>(p).template query<U>();
}
template <class U, class T>
ComPtr<U> try_query(T* p) noexcept
{
    return ComPtr<T>(p).template try_query<U>();
}

} // namespace com
