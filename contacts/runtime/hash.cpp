/*
 * Stores untyped pointers under text keys in an array of buckets, where a bucket is empty, holds
 * one item in place, or holds a list of colliding items. Lookups and removals go through locate,
 * whose bucket and list index valueAt turns into the value's slot. New items go through insert,
 * after which growCheck may rehash the whole table into a larger array. The iteration position
 * lives in the table itself, so only one iteration can run at a time, and a rehash uses and resets
 * it. TStringHash keeps heap-allocated QStrings in the same slots and deletes them when they are
 * replaced, deleted or cleared.
 */
#include "contacts/runtime/hash.h"

#include <cstdlib>

namespace rvln {

namespace {

constexpr int kFirstCapacity = 17;

} // namespace

const std::array<int, THash::kPrimeCount>& THash::primes()
{
    // Must stay ascending: hashSetCapacity takes the first entry not below the requested size, so
    // a request for 34 gives 127.
    static constexpr std::array<int, kPrimeCount> table = {
    17, 31, 127, 233, 353, 467, 607, 739, 877, 1019, 1201, 1399, 1567, 1747, 1931, 2111, 2293, 2473, 2657, 2837, 3019,
    3203, 3389, 3571, 3761, 3929, 4111, 4289, 4481, 4651, 4861, 5021, 5197, 5381, 5563, 5741, 5923, 6113, 6287, 6469,
    6653, 6829, 7013, 7193, 7393, 7559, 7741, 7919, 8101, 8287, 8467, 8647, 8831, 9011, 9199, 9371, 9587, 9739, 9923,
    10099, 10289, 10463, 10651, 10831, 11027, 11197, 11369, 11551, 11731, 11923, 12097, 12277, 12473, 12641, 12821,
    13003, 13187, 13367, 13553, 13729, 13913, 14107, 14281, 14461, 14639, 14821, 15013, 15187, 15373, 15551, 15727,
    15907, 16091, 16273, 16453, 16649, 16823, 17011, 17183, 17377, 17551, 17729, 17909, 18089, 18269, 18451, 18637,
    18839, 19001, 19181, 19373, 19541, 19727, 19913, 20089, 20269, 20477, 20639, 20849, 21001, 21179, 21377, 21557,
    21727, 21911, 22091, 22271, 22447, 22637, 22807, 22993, 23173, 23357, 23537, 23719, 23899, 24083, 24281, 24443,
    24623, 24809, 24989, 25169, 25349, 25537, 25717, 25903, 26083, 26261, 26449, 26627, 26801, 26987, 27179, 27361,
    27529, 27733, 27893, 28081, 28277, 28439, 28619, 28807, 29009, 29167, 29347, 29527, 29717, 29917, 30071, 30253,
    30449, 30631, 30803, 30977, 31159, 31357, 31531, 31721, 31891, 32069, 32251, 32441, 32611, 32797, 32983, 33161,
    33343, 33521, 33703, 33889, 34123, 34253, 34429, 34613, 34807, 34981, 35153, 35339, 35521, 35729, 35897, 36061,
    36251, 36433, 36607, 36787, 36973, 37159, 37337, 37517, 37699, 37879, 38069, 38261, 38431, 38603, 38791, 38971,
    39157, 39341, 39511, 39703, 39877, 40063, 40237, 40423, 40609, 40787, 40973, 41149, 41333, 41513, 41719, 41879,
    42061, 42239, 42433, 42611, 42787, 42961, 43151, 43331, 43517, 43691, 43889, 44053, 44249, 44417, 44617, 44777,
    44959, 45139, 45329, 45503, 45691, 45869, 46049, 46229, 46411, 46601, 46807, 46957, 47137, 47339, 47501, 47681,
    47869, 48049, 48239, 48409, 48589, 48779, 48953, 49139, 49331, 49499, 49681, 49871, 50047, 50227, 50411, 50587,
    50773, 50951, 51131, 51341, 51503
    };
    return table;
}

THash::THash()
{
    clearBuckets(kFirstCapacity);
}

THash::~THash() = default;

quint32 THash::hashCode(const QString& pKey)
{
    const QByteArray bytes = pKey.toUtf8();
    // With one byte, "A" gives (1 << 5) ^ 65 = 97, which is bucket 12 of 17; "R" gives 114, also
    // bucket 12, so the two collide. The unsigned cast below keeps bytes from 0x80 up from being
    // sign-extended into the upper bits.
    quint32 h = static_cast<quint32>(bytes.size());
    for (const char c : bytes)
        h = (h << 5) ^ (h >> 27) ^ static_cast<unsigned char>(c);
    return h;
}

int THash::hashKey(const QString& pKey) const
{
    // In 64 bits, because the absolute value of the lowest 32-bit integer does not fit 32 bits.
    const qint64 h = static_cast<qint32>(hashCode(pKey));
    return static_cast<int>(std::llabs(h) % FCapacity);
}

void THash::clearBuckets(int pCapacity)
{
    // Cleared before resizing, since resize alone would keep the old items in the buckets that
    // remain.
    FBuckets.clear();
    FBuckets.resize(static_cast<size_t>(pCapacity));
    FCapacity = pCapacity;
    FUsedBuckets = 0;
    FCollisionLists = 0;
    FCount = 0;
    FIterBucket = -1;
    FIterIndex = -1;
}

void THash::hashSetCapacity(int n)
{
    if (n <= 0 || n > kMaxCapacity || n == FCapacity)
        return;
    int capacity = n;
    for (const int prime : primes()) {
        if (prime >= n) {
            capacity = prime;
            break;
        }
    }
    // Items must be inserted again because their bucket depends on the capacity; an empty table
    // only needs its array resized.
    if (FCount > 0) {
        hashRehash(capacity);
    } else {
        FBuckets.resize(static_cast<size_t>(capacity));
        FCapacity = capacity;
    }
}

void THash::hashRehash(int n)
{
    if (n <= 0)
        return;
    // Collected first, because clearBuckets drops the buckets. Using insert rather than hashAdd
    // avoids a growth check midway, and duplicates survive in their old order.
    std::vector<THashItem> items;
    items.reserve(static_cast<size_t>(FCount));
    THashItem item;
    for (bool more = hashFirst(item); more; more = hashNext(item))
        items.push_back(item);
    clearBuckets(n);
    for (const THashItem& i : items)
        insert(i.Key, i.Value);
}

// Takes the first match, so among duplicates the oldest wins. pIndex has a meaning only when the
// result is true; a list that has shrunk to one item still gives 0, not -1.
bool THash::locate(const QString& pKey, size_t& pBucket, int& pIndex) const
{
    if (pKey.isEmpty())
        return false;
    pBucket = static_cast<size_t>(hashKey(pKey));
    const TBucket& bucket = FBuckets[pBucket];
    if (bucket.List) {
        for (size_t i = 0; i < bucket.List->size(); ++i) {
            if ((*bucket.List)[i].Key == pKey) {
                pIndex = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    pIndex = -1;
    return bucket.Value && bucket.Key == pKey;
}

// The reference holds only until the bucket's contents are moved or erased, so use it at once.
void*& THash::valueAt(size_t pBucket, int pIndex)
{
    TBucket& bucket = FBuckets[pBucket];
    return pIndex < 0 ? bucket.Value : (*bucket.List)[static_cast<size_t>(pIndex)].Value;
}

void* THash::hashFind(const QString& pKey) const
{
    THashItem item;
    return hashFindItem(pKey, item) ? item.Value : nullptr;
}

bool THash::hashFindItem(const QString& pKey, THashItem& pItem) const
{
    size_t b = 0;
    int index = -1;
    if (!locate(pKey, b, index)) {
        pItem = THashItem();
        return false;
    }
    const TBucket& bucket = FBuckets[b];
    pItem = index < 0 ? THashItem{bucket.Key, bucket.Value} : (*bucket.List)[static_cast<size_t>(index)];
    return true;
}

void THash::insert(const QString& pKey, void* pValue)
{
    TBucket& bucket = FBuckets[static_cast<size_t>(hashKey(pKey))];
    if (bucket.List) {
        bucket.List->push_back(THashItem{pKey, pValue});
    } else if (bucket.Value) {
        auto list = std::make_unique<std::vector<THashItem>>();
        // The item already in place goes in first, which keeps older items ahead of newer ones.
        // The bucket was counted in FUsedBuckets when it took that item, so only FCollisionLists
        // rises.
        list->push_back(THashItem{bucket.Key, bucket.Value});
        list->push_back(THashItem{pKey, pValue});
        bucket.List = std::move(list);
        bucket.Key.clear();
        bucket.Value = nullptr;
        ++FCollisionLists;
    } else {
        bucket.Key = pKey;
        bucket.Value = pValue;
        ++FUsedBuckets;
    }
    ++FCount;
}

void THash::growCheck()
{
    // At capacity 17 the 35th item triggers growth: 35 exceeds 34, and the request for 34 becomes
    // 127.
    if (FAutoGrow && FCount > 2 * FCapacity)
        hashSetCapacity(2 * FCapacity);
}

bool THash::hashAdd(const QString& pKey, void* pValue)
{
    if (pKey.isEmpty() || !pValue)
        return false;
    // A key already present is not replaced: the new item queues behind the old one and is found
    // only once that one is removed.
    insert(pKey, pValue);
    growCheck();
    return true;
}

void* THash::hashPut(const QString& pKey, void* pValue)
{
    if (pKey.isEmpty())
        return nullptr;
    if (!pValue)
        return hashRemove(pKey);
    size_t b = 0;
    int index = -1;
    // Replacing changes the slot alone and leaves the counters as they are, so only a new key
    // needs the growth check.
    if (locate(pKey, b, index)) {
        void*& slot = valueAt(b, index);
        void* old = slot;
        slot = pValue;
        return old;
    }
    insert(pKey, pValue);
    growCheck();
    return nullptr;
}

void* THash::hashRemove(const QString& pKey)
{
    size_t b = 0;
    int index = -1;
    if (!locate(pKey, b, index))
        return nullptr;
    TBucket& bucket = FBuckets[b];
    // Copied out before the slot is cleared or erased; TStringHash::hashDelete needs this pointer
    // to free the text.
    void* value = valueAt(b, index);
    --FCount;
    if (index < 0) {
        bucket.Key.clear();
        bucket.Value = nullptr;
        --FUsedBuckets;
        return value;
    }
    // A list keeps its form down to one item; only an emptied list frees its bucket.
    bucket.List->erase(bucket.List->begin() + index);
    if (bucket.List->empty()) {
        bucket.List.reset();
        --FCollisionLists;
        --FUsedBuckets;
    }
    return value;
}

bool THash::hashDelete(const QString& pKey)
{
    return hashRemove(pKey) != nullptr;
}

void THash::hashClear()
{
    clearBuckets(kFirstCapacity);
}

bool THash::hashFirst(THashItem& pItem)
{
    FIterBucket = -1;
    FIterIndex = -1;
    return hashNext(pItem);
}

// Continues after the stored position: first the rest of the current collision list, then the next
// bucket in use. An insertion that makes the table grow resets the position, so the next call
// starts again from the first bucket.
bool THash::hashNext(THashItem& pItem)
{
    if (FIterBucket >= 0 && FIterBucket < FCapacity) {
        const TBucket& bucket = FBuckets[static_cast<size_t>(FIterBucket)];
        if (bucket.List && FIterIndex + 1 < static_cast<int>(bucket.List->size())) {
            ++FIterIndex;
            pItem = (*bucket.List)[static_cast<size_t>(FIterIndex)];
            return true;
        }
    }
    for (int b = FIterBucket + 1; b < FCapacity; ++b) {
        const TBucket& bucket = FBuckets[static_cast<size_t>(b)];
        if (bucket.empty())
            continue;
        FIterBucket = b;
        if (bucket.List) {
            FIterIndex = 0;
            pItem = bucket.List->front();
        } else {
            FIterIndex = -1;
            pItem = THashItem{bucket.Key, bucket.Value};
        }
        return true;
    }
    // Parked past the last bucket, so that further calls on an unchanged table keep returning
    // false.
    FIterBucket = FCapacity;
    FIterIndex = -1;
    pItem = THashItem();
    return false;
}

// ---- TStringHash ----

TStringHash::~TStringHash()
{
    // The base destructor releases the buckets but not the texts their pointers lead to.
    disposeValues();
}

void TStringHash::disposeValues()
{
    THashItem item;
    for (bool more = hashFirst(item); more; more = hashNext(item))
        delete static_cast<QString*>(item.Value);
    // The qualified call is needed: the virtual hashClear of this class calls disposeValues again
    // and would recurse without end.
    THash::hashClear();
}

bool TStringHash::hashPutText(const QString& pKey, const QString& pText)
{
    if (pKey.isEmpty())
        return false;
    // The empty key is turned away first, because hashPut would store nothing and the released
    // copy would leak. The pointer is never null, so even an empty text is stored and not taken as
    // a removal.
    auto copy = std::make_unique<QString>(pText);
    void* old = THash::hashPut(pKey, copy.get());
    copy.release();
    delete static_cast<QString*>(old);
    return old == nullptr;
}

QString TStringHash::hashItemText(const THashItem& pItem) const
{
    return pItem.Value ? *static_cast<const QString*>(pItem.Value) : QString();
}

bool TStringHash::hashDelete(const QString& pKey)
{
    // The inherited hashDelete would only drop the pointer, leaving the text allocated.
    void* value = THash::hashRemove(pKey);
    delete static_cast<QString*>(value);
    return value != nullptr;
}

void TStringHash::hashClear()
{
    disposeValues();
}

} // namespace rvln
