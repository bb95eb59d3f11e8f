#pragma once
// Internal to host/com: what every host COM object shares: the application model (cleared when the host shuts
// down, so objects a plug-in still holds answer E_UNEXPECTED instead of touching freed memory), the identity cache
// (one COM object per model entity while anyone holds it, so connection points and identity comparisons work),
// the call log, and the error guard and value-array helpers of the host's interfaces.

#include "host/model/HostApplication.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Holders.h"
#include "platform/com/OleException.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <typeindex>
#include <utility>

namespace host::com_objects {

class ApplicationObject;
class BasketModuleObject;
class ProjectManagerObject;

struct HostContext {
    HostApplication* app = nullptr; // null after the host shut down

    HostApplication& requireApp() const;
    void log(const QString& member, QStringList args = {}) const;

    // Identity cache: (entity, sub-key, object type) -> the live object's identity, not counted.
    using CacheKey = std::tuple<const void*, QString, std::type_index>;
    std::map<CacheKey, IUnknown*> cache;

    // A sink of an outgoing interface answered a failure: the thread's error info says why.
    std::function<void(const QString& event, HRESULT hr, const QString& description)> onSinkFailure;
    void sinkResult(const char* event, HRESULT hr) const;

    // The long-lived objects, owned by ComHost.
    ApplicationObject* application = nullptr;
    BasketModuleObject* basketModule = nullptr;
    ProjectManagerObject* projectManager = nullptr;
};
using ContextPtr = std::shared_ptr<HostContext>;

// Registers an object in the identity cache for its lifetime. Member of every cached object.
class CacheEntry {
public:
    // object: the identity (IUnknown) of the cached object.
    CacheEntry(ContextPtr context, HostContext::CacheKey key, IUnknown* object);
    ~CacheEntry();
    CacheEntry(const CacheEntry&) = delete;
    CacheEntry& operator=(const CacheEntry&) = delete;

private:
    ContextPtr m_context;
    HostContext::CacheKey m_key;
};

// The live object of type Object for (entity, subKey), or a new one made with the arguments (its constructor
// takes the context, the entity key, the sub-key and then args, and holds a CacheEntry).
template <class Object, class... Args>
com::ComPtr<Object> cachedObject(const ContextPtr& context, const void* entity, const QString& subKey,
                                 Args&&... args)
{
    const HostContext::CacheKey key{entity, subKey, std::type_index(typeid(Object))};
    if (const auto it = context->cache.find(key); it != context->cache.end())
        return com::ComPtr<Object>(dynamic_cast<Object*>(it->second));
    return com::make<Object>(context, entity, subKey, std::forward<Args>(args)...);
}

// ---- errors ----

inline constexpr const char16_t* kErrorSource = u"vanthost";

[[noreturn]] void fail(HRESULT hr, const QString& message);
void requirePointer(const void* out);

template <class Body>
HRESULT guarded(REFIID iid, Body&& body) noexcept
{
    return com::comGuard(com::ErrorSource{iid, kErrorSource}, std::forward<Body>(body));
}

// ---- values ----

// DISP_E_TYPEMISMATCH when it does not convert, E_INVALIDARG for a number no basket holds (isBasketNumber).
double variantDouble(const VARIANT& value);

// Zero-based VARIANT arrays (see the value arrays of WYICOM_TLB.h).
com::Variant textArray(const QStringList& texts);
com::Variant currencyArray(double amount, const QString& symbol);
com::Variant calculationEntry(int state, double amount, const QString& symbol);
com::Variant calculationLine(int type, bool shown, const com::Variant& relative, const com::Variant& single,
                             const com::Variant& sum);
com::Variant variantArray(std::vector<com::Variant> elements);
// The texts of an array of texts (any element type that converts); an empty or null value gives none;
// E_INVALIDARG for something else.
QStringList textsOf(const VARIANT& value);

// A variant as log text (arrays and objects are named, not converted); never throws.
QString describe(const VARIANT& value);

// The frame of every host method: the guard, the shut-down check and the call-log entry "member(args)".
template <class Interface, class Body>
HRESULT hostCall(const ContextPtr& context, const char* member, QStringList args, Body&& body) noexcept
{
    return guarded(com::iidOf<Interface>(), [&] {
        context->requireApp();
        context->log(QString::fromLatin1(member), std::move(args));
        body();
    });
}

// Hands an object to an interface out parameter (one reference goes to the caller): the object is seen as Via
// (one of its interfaces, so the conversion is unambiguous), which is or derives from Out.
template <class Via, class Object, class Out>
void handOut(const com::ComPtr<Object>& object, Out** out)
{
    requirePointer(out);
    Out* pointer = object ? static_cast<Out*>(static_cast<Via*>(object.get())) : nullptr;
    *out = pointer;
    if (pointer)
        pointer->AddRef();
}

} // namespace host::com_objects
