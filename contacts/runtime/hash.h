#pragma once
// hash: the contact manager's own string-keyed hash table. THash maps texts to untyped pointers it does not own;
// TStringHash stores texts it owns (each put keeps its own copy). Bucket choice, capacities and growth follow fixed
// rules (a rotating hash over the key's bytes, a table of primes, growth when the items exceed twice the
// capacity), so the order of iteration is the same wherever the table is rebuilt. Keys compare exactly; the
// empty key and a null value are never stored. Not thread-safe: the module's user-interface thread only.
// Depends on QtCore only. Not to be confused with the foundation's ::TStringHash (foundation/cClasses.h), a QHash
// map with lookup3 key hashes and no fixed order: both carry their units' names, so this one is always written
// rvln::TStringHash outside namespace rvln.

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace rvln {

struct THashItem {
    QString Key;
    void* Value = nullptr; // null after the last item of an iteration
};

class THash {
public:
    // The capacities a table takes: 288 ascending primes from 17 to 51503.
    static constexpr int kPrimeCount = 288;
    static const std::array<int, kPrimeCount>& primes();
    // Above this a requested capacity is ignored.
    static constexpr int kMaxCapacity = 134217727;

    THash();
    virtual ~THash();
    THash(const THash&) = delete;
    THash& operator=(const THash&) = delete;

    // The rotating hash of the key's bytes (UTF-8), started with the byte count.
    static quint32 hashCode(const QString& pKey);
    // The bucket of a key at the current capacity.
    int hashKey(const QString& pKey) const;

    // The first table prime not below n (n itself beyond the last prime); ignored for n <= 0, n above
    // kMaxCapacity or n equal to the capacity. Items present are rehashed.
    void hashSetCapacity(int n);
    // Takes all items out, sets the capacity n and inserts them again.
    virtual void hashRehash(int n);

    void* hashFind(const QString& pKey) const;
    bool hashFindItem(const QString& pKey, THashItem& pItem) const;
    // Inserts without looking for the key; false for an empty key or a null value.
    bool hashAdd(const QString& pKey, void* pValue);
    // Inserts or replaces and returns the replaced value (null for a new key); a null value removes the key.
    void* hashPut(const QString& pKey, void* pValue);
    // Removes the key and returns its value, null when absent.
    virtual void* hashRemove(const QString& pKey);
    virtual bool hashDelete(const QString& pKey);
    // Empties the table; capacity back to the first prime.
    virtual void hashClear();

    // Iteration in bucket order, within a collision list in its order; false (and a null value) after the last.
    bool hashFirst(THashItem& pItem);
    bool hashNext(THashItem& pItem);

    int capacity() const { return FCapacity; }
    int count() const { return FCount; }
    int usedBuckets() const { return FUsedBuckets; }
    int collisionLists() const { return FCollisionLists; }
    bool autoGrow() const { return FAutoGrow; }
    void setAutoGrow(bool pAutoGrow) { FAutoGrow = pAutoGrow; }

protected:
    // Empties the buckets without touching the values (a rehash keeps them).
    void clearBuckets(int pCapacity);

private:
    struct TBucket {
        QString Key;                                // empty when the bucket holds a collision list
        void* Value = nullptr;                      // the one item's value
        std::unique_ptr<std::vector<THashItem>> List; // two or more items (one after a removal)
        bool empty() const { return !Value && !List; }
    };

    // The key's bucket and its index in the bucket's collision list (-1 for a single-item bucket).
    bool locate(const QString& pKey, size_t& pBucket, int& pIndex) const;
    void*& valueAt(size_t pBucket, int pIndex);
    void insert(const QString& pKey, void* pValue);
    void growCheck();

    std::vector<TBucket> FBuckets;
    int FCapacity = 0;
    int FUsedBuckets = 0;
    int FCollisionLists = 0;
    int FCount = 0;
    int FIterBucket = -1;
    int FIterIndex = -1;
    bool FAutoGrow = true;
};

// Texts owned by the table: a put stores a copy, a replaced or deleted text is disposed of. Values go in through
// hashPutText only; the pointer forms of the base would bypass the ownership.
class TStringHash : public THash {
public:
    TStringHash() = default;
    ~TStringHash() override;

    // Stores a copy (an empty text is stored as an empty text); true when the key was new, false for an empty key.
    bool hashPutText(const QString& pKey, const QString& pText);
    QString hashItemText(const THashItem& pItem) const;

    bool hashDelete(const QString& pKey) override;
    void hashClear() override;

private:
    using THash::hashAdd;
    using THash::hashPut;
    using THash::hashRemove;
    void disposeValues();
};

} // namespace rvln
