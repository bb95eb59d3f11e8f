#pragma once
// cDispatch: TDispatcher, an ordered list of listeners over one parameter type. A dispatch offers the parameter
// to the listeners in order until one reports it handled. It is the hook behind the message boxes, the module
// message bus, the settings-changed notification and the plug-in message bus. Listeners may add, remove or
// reorder listeners (themselves included) while a dispatch runs.
// Header-only template; depends on the standard library and IUnknown (the optional owner) only.
//
// Dispatch rule: within one dispatch every listener is called at most once, in the order the list has at the
// moment the next listener is chosen; a listener removed before its turn is not called, one added during the
// dispatch is still reached. (Walking by index alone calls a listener twice or skips one when the list is
// reordered under the walk.)
//
// Not thread-safe: one dispatcher is used on one thread at a time.

#include "platform/com/unknwn.h"

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T>
class TDispatcher {
public:
    using TDPCode = void (*)(void* pObject, const T& pParam, bool& pHandled);

    // A listener: a code address and the object it is called for. The same method of two objects is two
    // listeners.
    struct TDPProc {
        TDPCode Code = nullptr;
        void* Object = nullptr;
        friend bool operator==(const TDPProc&, const TDPProc&) = default;
    };

    // The listener for a method `void C::m(const T&, bool&)` of pObject: TDispatcher<T>::method<&C::m>(this).
    template <auto pMethod, typename C>
    static TDPProc method(C* pObject)
    {
        return TDPProc{&thunk<pMethod, C>, pObject};
    }
    // A plain function with a context pointer.
    static TDPProc proc(TDPCode pCode, void* pObject = nullptr) { return TDPProc{pCode, pObject}; }

    // pOwner is held weakly; each registered listener holds one reference on it.
    explicit TDispatcher(IUnknown* pOwner = nullptr) : FOwner(pOwner) {}
    ~TDispatcher() { clear(); }
    TDispatcher(const TDispatcher&) = delete;
    TDispatcher& operator=(const TDispatcher&) = delete;

    // Removes every listener, releasing the owner once per entry.
    void clear()
    {
        const std::size_t n = FDispProcs.size();
        FDispProcs.clear();
        for (std::size_t i = 0; i < n; ++i)
            releaseOwner();
    }

    bool isListener(const TDPProc& pProc) const { return indexOf(pProc) >= 0; }

    // False when the listener is already registered; otherwise appends it and counts the owner.
    bool addListener(const TDPProc& pProc)
    {
        if (pProc.Code == nullptr || isListener(pProc))
            return false;
        FDispProcs.push_back(pProc);
        if (FOwner)
            FOwner->AddRef();
        return true;
    }

    bool delListener(const TDPProc& pProc)
    {
        const int i = indexOf(pProc);
        if (i < 0)
            return false;
        FDispProcs.erase(FDispProcs.begin() + i);
        releaseOwner();
        return true;
    }

    // Exchanges the listener with the first one; false when it is first already or not registered.
    bool makeFirst(const TDPProc& pProc)
    {
        const int i = indexOf(pProc);
        if (i <= 0)
            return false;
        std::swap(FDispProcs[0], FDispProcs[static_cast<std::size_t>(i)]);
        return true;
    }

    // Offers pParam to the listeners; true as soon as one sets its handled flag.
    bool callDispProcs(const T& pParam)
    {
        bool handled = false;
        std::vector<TDPProc> called;
        for (;;) {
            // The first entry, in the list as it stands now, that this dispatch has not called yet.
            const auto next = std::find_if(FDispProcs.begin(), FDispProcs.end(), [&](const TDPProc& p) {
                return std::find(called.begin(), called.end(), p) == called.end();
            });
            if (next == FDispProcs.end())
                return false;
            const TDPProc proc = *next; // the listener may change the list
            called.push_back(proc);
            proc.Code(proc.Object, pParam, handled);
            if (handled)
                return true;
        }
    }

    int count() const { return static_cast<int>(FDispProcs.size()); }
    IUnknown* owner() const { return FOwner; }

private:
    template <auto pMethod, typename C>
    static void thunk(void* pObject, const T& pParam, bool& pHandled)
    {
        (static_cast<C*>(pObject)->*pMethod)(pParam, pHandled);
    }

    void releaseOwner()
    {
        if (FOwner)
            FOwner->Release();
    }

    int indexOf(const TDPProc& pProc) const
    {
        const auto it = std::find(FDispProcs.begin(), FDispProcs.end(), pProc);
        return it == FDispProcs.end() ? -1 : static_cast<int>(it - FDispProcs.begin());
    }

    std::vector<TDPProc> FDispProcs;
    IUnknown* FOwner = nullptr;
};
