/*
 * Supports the host's COM objects with shared state, error raising and VARIANT conversion. The
 * objects share one HostContext, which leads to the application while there is one, to the cache
 * of live objects and to the callback for sink failures. Checks report by throwing EOleException
 * through fail or requirePointer, so the code after them can rely on what was checked. The array
 * builders nest, from plain elements up to whole calculation lines.
 */
#include "host/com/HostContext_p.h"

#include "host/com/ComHost.h"
#include "host/model/BasketItem.h"
#include "platform/com/SafeArrayView.h"

#include <QLocale>

namespace host::com_objects {

HostApplication& HostContext::requireApp() const
{
    if (!app)
        fail(E_UNEXPECTED, QStringLiteral("The host has shut down."));
    return *app;
}

// Without an application the entry is dropped silently, where requireApp would fail.
void HostContext::log(const QString& member, QStringList args) const
{
    if (app)
        app->callLog().add(member, std::move(args));
}

void HostContext::sinkResult(const char* event, HRESULT hr) const
{
    if (SUCCEEDED(hr))
        return;
    // Read before the callback runs, since COM calls made there could replace this thread's error
    // info.
    const QString description = errorDescription(hr);
    if (onSinkFailure)
        onSinkFailure(QString::fromLatin1(event), hr, description);
}

// Expects one live object per key: a second one would take over the slot, and the first to die
// would erase it for both.
CacheEntry::CacheEntry(ContextPtr context, HostContext::CacheKey key, IUnknown* object)
    : m_context(std::move(context)), m_key(std::move(key))
{
    m_context->cache[m_key] = object;
}

CacheEntry::~CacheEntry()
{
    m_context->cache.erase(m_key);
}

void fail(HRESULT hr, const QString& message)
{
    throw com::EOleException(hr, message.toStdU16String(), kErrorSource);
}

void requirePointer(const void* out)
{
    if (!out)
        throw com::EOleException(E_POINTER, {}, kErrorSource);
}

double variantDouble(const VARIANT& value)
{
    const double number = com::Variant(value).toDouble();
    // The basket holds no number that its file could not keep or its totals could not add up.
    if (!isBasketNumber(number))
        fail(E_INVALIDARG, QStringLiteral("The number %1 is out of range (at most 1e12 either side of 0).")
                               .arg(QString::number(number, 'g', QLocale::FloatingPointShortest)));
    return number;
}

com::Variant variantArray(std::vector<com::Variant> elements)
{
    auto array = com::SafeArrayHolder::vector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
    for (std::size_t i = 0; i < elements.size(); ++i)
        array.put({static_cast<LONG>(i)}, elements[i]);
    return com::Variant(std::move(array));
}

com::Variant textArray(const QStringList& texts)
{
    std::vector<com::Variant> elements;
    for (const auto& text : texts)
        elements.push_back(com::toVariant(text));
    return variantArray(std::move(elements));
}

com::Variant currencyArray(double amount, const QString& symbol)
{
    return variantArray({com::Variant(amount), com::toVariant(symbol)});
}

// Example: state 2, amount 9.5 and symbol "EUR" give [2, [9.5, "EUR"]].
com::Variant calculationEntry(int state, double amount, const QString& symbol)
{
    return variantArray({com::Variant(static_cast<LONG>(state)), currencyArray(amount, symbol)});
}

com::Variant calculationLine(int type, bool shown, const com::Variant& relative, const com::Variant& single,
                             const com::Variant& sum)
{
    return variantArray({com::Variant(static_cast<LONG>(type)), com::Variant(shown), relative, single, sum});
}

QString describe(const VARIANT& value)
{
    // Must precede the switch, whose mask strips the array flag: an array of VT_UNKNOWN would
    // otherwise read as "[object]".
    if (value.vt & VT_ARRAY)
        return QStringLiteral("[array]");
    switch (value.vt & VT_TYPEMASK) {
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return QStringLiteral("[object]");
    case VT_EMPTY:
        return QStringLiteral("[empty]");
    default:
        // A value that cannot be turned into text gets a placeholder, so describing it does not
        // throw.
        try {
            return com::textOfVariant(value);
        } catch (...) {
            return QStringLiteral("[value]");
        }
    }
}

QStringList textsOf(const VARIANT& value)
{
    const com::SafeArrayView array = com::SafeArrayView::of(value);
    if (array.content() == com::SafeArrayView::Content::Nothing)
        return {};
    if (!array.isArray())
        fail(E_INVALIDARG, QStringLiteral("An array of ids is expected."));
    if (array.dims() != 1)
        fail(E_INVALIDARG, QStringLiteral("A one-dimensional array of ids is expected."));
    QStringList texts;
    // Both bounds are inclusive and come from the caller's array, which need not start at 0:
    // bounds 1 to 3 give three texts.
    for (LONG i = array.lowerBound(1); i <= array.upperBound(1); ++i)
        texts << com::toQString(array.text({i}));
    return texts;
}

} // namespace host::com_objects
