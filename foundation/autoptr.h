#pragma once
// autoptr: TAutoPtrObj, a reference-counted holder that frees an ordinary object when the last reference to the
// holder goes, so that a local object is freed on every exit path of the routine that made it.
// Used where an object must live exactly as long as a scope or a shared reference. Standard library only.

#include <memory>

class TAutoPtrObj {
public:
    template <typename T>
    explicit TAutoPtrObj(T* pObj) : FObjRef(pObj, [](void* p) { delete static_cast<T*>(p); })
    {
    }
    TAutoPtrObj(const TAutoPtrObj&) = delete;
    TAutoPtrObj& operator=(const TAutoPtrObj&) = delete;

    void* object() const { return FObjRef.get(); }

private:
    std::unique_ptr<void, void (*)(void*)> FObjRef;
};

using IAutoPtr = std::shared_ptr<TAutoPtrObj>;

// pRef := pObj; the returned reference frees pObj when its last copy goes.
template <typename T>
IAutoPtr autoPtr(T* pObj, T*& pRef)
{
    pRef = pObj;
    return std::make_shared<TAutoPtrObj>(pObj);
}
