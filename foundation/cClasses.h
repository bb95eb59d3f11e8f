#pragma once
// cClasses: TGenericStringHash, a map from exact (case-sensitive, ordinal) string keys to values that may own its
// values, and TStringHash, its instance over strings with Bob Jenkins' lookup3 hash of a key. Used by the INI-file
// cache, a contact's field map, the action list and the zip reader's name index. Depends on QtCore only.
//
// Not to be confused with rvln::TStringHash (contacts/runtime/hash.h), the contact manager's bucket table with a
// fixed iteration order and its own hashing: both carry their units' names; they share no behaviour but the keys.
//
// Ownership (pointer values only): an owning map deletes a value when it leaves the map (removed, replaced,
// cleared, destroyed), but never while the same object is still stored under some key. Copying pairs into an
// owning map is refused, because every value would then have two owners.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

template <typename T>
class TGenericStringHash {
public:
    explicit TGenericStringHash(bool pOwnsObjects = false) : FOwnsObjects(pOwnsObjects)
    {
        static_assert(std::is_default_constructible_v<T>);
        if (pOwnsObjects && !std::is_pointer_v<T>)
            throw std::logic_error("TGenericStringHash: only a map of object pointers can own its values");
    }
    virtual ~TGenericStringHash() { Clear(); }
    TGenericStringHash(const TGenericStringHash&) = delete;
    TGenericStringHash& operator=(const TGenericStringHash&) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }

    // The value, or T's default (null, empty string) when the key is absent.
    T get(const QString& pKey) const { return FItems.value(pKey, T()); }

    // Adds the pair or replaces the value of an existing key.
    void Add(const QString& pKey, const T& pItem)
    {
        auto it = FItems.find(pKey);
        if (it == FItems.end()) {
            FItems.insert(pKey, pItem);
            return;
        }
        T old = it.value();
        it.value() = pItem;
        release(old);
    }

    bool ContainsKey(const QString& pKey) const { return FItems.contains(pKey); }

    bool TryGetValue(const QString& pKey, T& pValue) const
    {
        auto it = FItems.constFind(pKey);
        if (it == FItems.constEnd())
            return false;
        pValue = it.value();
        return true;
    }

    // Removes the key; an owning map frees its value. False when the key was absent.
    bool Remove(const QString& pKey)
    {
        auto it = FItems.find(pKey);
        if (it == FItems.end())
            return false;
        T old = it.value();
        FItems.erase(it);
        release(old);
        return true;
    }

    // Removes the key and hands its value to the caller (never freed).
    T Extract(const QString& pKey) { return FItems.take(pKey); }

    void Clear()
    {
        QHash<QString, T> items;
        items.swap(FItems);
        if constexpr (std::is_pointer_v<T>) {
            if (FOwnsObjects) {
                QSet<T> freed;
                for (const T& value : std::as_const(items))
                    if (value && !freed.contains(value)) {
                        freed.insert(value);
                        delete value;
                    }
            }
        }
    }

    int Count() const { return static_cast<int>(FItems.size()); }
    QStringList Keys() const { return FItems.keys(); }
    QList<T> Values() const { return FItems.values(); }
    const QHash<QString, T>& items() const { return FItems; }

    // Clears this map and adds every pair of pSource; values are shared, not copied. Refused (std::logic_error)
    // when this map owns its values.
    void Assign(const TGenericStringHash& pSource)
    {
        if (FOwnsObjects)
            throw std::logic_error("TGenericStringHash::Assign: an owning map cannot share another map's values");
        if (&pSource == this)
            return;
        Clear();
        for (auto it = pSource.FItems.constBegin(); it != pSource.FItems.constEnd(); ++it)
            Add(it.key(), it.value());
    }

private:
    // Frees a value that has left the map unless it is still stored under another key.
    void release(const T& pValue)
    {
        if constexpr (std::is_pointer_v<T>) {
            if (!FOwnsObjects || !pValue)
                return;
            for (const T& value : std::as_const(FItems))
                if (value == pValue)
                    return;
            delete pValue;
        }
    }

    QHash<QString, T> FItems;
    bool FOwnsObjects;
};

class TStringHash : public TGenericStringHash<QString> {
public:
    TStringHash() : TGenericStringHash<QString>(false) {}

    // True and the value in pRes when the key is present; false and pRes unchanged otherwise.
    bool getString(const QString& pKey, QString& pRes) const { return TryGetValue(pKey, pRes); }

    // pStrings := every key, in the map's own order (not insertion order).
    void getAllKeys(QStringList& pStrings) const { pStrings = Keys(); }

    // lookup3 (little-endian variant, initial value 0) over the key's UTF-16 code units as little-endian bytes.
    static int hashStr(const QString& pKey);
};

// Bob Jenkins' lookup3 hashlittle over pLength bytes.
std::uint32_t hashLittle(const void* pData, std::size_t pLength, std::uint32_t pInitVal);
