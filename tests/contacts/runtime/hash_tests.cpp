// The string-keyed hash tables: the hash and bucket rule, capacities and growth, collision lists, replacement and
// removal, iteration, and the texts a TStringHash owns.

#include "contacts/runtime/hash.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace rvln;
using namespace Qt::StringLiterals;

namespace {

// Gives a distinct, non-null address for each number from 0 to 1023, so a test can tell values
// apart by pointer alone. The array is static, so the addresses stay valid for the whole run; a
// larger number would point outside it.
void* token(int i)
{
    static char tokens[1024];
    return &tokens[i];
}

// Two different keys of one bucket at the first capacity.
std::pair<QString, QString> collidingKeys(const THash& pHash)
{
    // The search has no upper end and relies on hashKey having few possible results. The pair
    // shares a bucket only at the capacity pHash has now, so the tests using it must stay at or
    // below 34 items, where the table still has 17 buckets.
    QString first = u"k0"_s;
    for (int i = 1;; ++i) {
        const QString key = u"k%1"_s.arg(i);
        if (pHash.hashKey(key) == pHash.hashKey(first))
            return {first, key};
    }
}

TEST(HashTest, HashValuesAndBuckets)
{
    // The bucket is the absolute value of the signed code modulo the capacity. For "ab" that is
    // 0x442 = 1090, and 1090 % 17 = 2. For "Müller" the signed value is -839402248, giving 14,
    // whereas the unsigned code would give 4.
    const struct {
        QString Key;
        quint32 Code;
        int Bucket; // at capacity 17
    } cases[] = {
        {u""_s, 0x0, 0},
        {u"a"_s, 0x41, 14},
        {u"ab"_s, 0x442, 2},
        {u"Key"_s, 0xA0D9, 3},
        {u"WriteEnabled"_s, 0x7065EBFD, 4},
        {u"Müller"_s, 0xCDF7BCF8, 14}, // over the UTF-8 bytes; negative as a 32-bit number
        {u"g!!!\"@!"_s, 0x80000000, 9}, // the lowest 32-bit integer: |h| = 2^31
    };
    THash hash;
    for (const auto& c : cases) {
        EXPECT_EQ(THash::hashCode(c.Key), c.Code) << c.Key.toStdString();
        EXPECT_EQ(hash.hashKey(c.Key), c.Bucket) << c.Key.toStdString();
    }
    // The key whose hash is the lowest integer works like any other, at every capacity.
    const QString lowest = u"g!!!\"@!"_s;
    // The first three are capacities from the prime table and 60000 lies above it. The expected
    // bucket is computed in 64 bits because 2^31 does not fit an int: 9 at 17, 2 at 31 and 8 at
    // 127.
    for (int n : {17, 31, 127, 60000}) {
        THash h;
        h.hashSetCapacity(n);
        EXPECT_EQ(h.hashKey(lowest), static_cast<int>(2147483648LL % h.capacity())) << n;
        EXPECT_TRUE(h.hashAdd(lowest, token(1)));
        EXPECT_EQ(h.hashFind(lowest), token(1));
    }
}

TEST(HashTest, PrimeTable)
{
    const auto& primes = THash::primes();
    // The size is asserted first because the fixed indexes up to 287 are read below.
    ASSERT_EQ(primes.size(), 288u);
    const int first[] = {17, 31, 127, 233, 353, 467, 607, 739, 877, 1019};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(primes[static_cast<size_t>(i)], first[i]);
    EXPECT_EQ(primes[285], 51131);
    EXPECT_EQ(primes[286], 51341);
    EXPECT_EQ(primes[287], 51503);
    for (size_t i = 0; i < primes.size(); ++i) {
        // Strict rise rules out duplicates and lets "the first prime not below the request" have
        // one answer. The first entry has no predecessor to compare with.
        if (i > 0) {
            EXPECT_GT(primes[i], primes[i - 1]);
        }
        // Trial division up to the square root is enough; for the largest entry, 51503, it ends at
        // d = 226.
        for (int d = 2; d * d <= primes[i]; ++d)
            ASSERT_NE(primes[i] % d, 0) << primes[i];
    }
}

TEST(HashTest, Capacity)
{
    // Requests up to 17 give 17, and others the first table prime not below them, so 34 skips past
    // 31 to 127. Above the last prime, 51503, the number is taken as it is, but the two huge
    // requests fall back to 17.
    const struct {
        int Requested;
        int Capacity;
    } cases[] = {
        {0, 17}, {-5, 17}, {17, 17}, {18, 31}, {34, 127}, {1019, 1019}, {1020, 1201}, {51503, 51503},
        {51504, 51504}, {60000, 60000}, {134217728, 17}, {2147483647, 17},
    };
    for (const auto& c : cases) {
        THash hash;
        hash.hashSetCapacity(c.Requested);
        EXPECT_EQ(hash.capacity(), c.Capacity) << c.Requested;
    }
    // Clearing gives up the enlarged bucket array too: the request of 1000 had made it 1019, and
    // afterwards it is back at the first capacity.
    THash hash;
    hash.hashSetCapacity(1000);
    hash.hashClear();
    EXPECT_EQ(hash.capacity(), 17);
}

TEST(HashTest, GrowsWhenItemsExceedTwiceTheCapacity)
{
    THash hash;
    for (int i = 0; i < 34; ++i)
        ASSERT_TRUE(hash.hashAdd(u"key%1"_s.arg(i), token(i)));
    // 34 items are exactly twice 17, which is still allowed; only the next new key triggers
    // growth.
    EXPECT_EQ(hash.capacity(), 17);
    // Growth happens through hashPut as well as hashAdd. Twice the old capacity is 34, and the
    // first prime from there is 127.
    hash.hashPut(u"key34"_s, token(34));
    EXPECT_EQ(hash.capacity(), 127);
    EXPECT_EQ(hash.count(), 35);
    // A key's bucket depends on the capacity, so growing has to redistribute the items; a lookup
    // would miss any that stayed in its old bucket.
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(hash.hashFind(u"key%1"_s.arg(i)), token(i)) << i;
    // 254 items fit 127 buckets; the 255th grows to the first prime from 254.
    for (int i = 35; i < 255; ++i)
        hash.hashAdd(u"key%1"_s.arg(i), token(i));
    EXPECT_EQ(hash.capacity(), 353);

    // With automatic growth off, 100 items stay in 17 buckets, well past the limit of 34. An
    // explicit hashSetCapacity still works and takes the items along: 500 becomes 607.
    THash fixed;
    fixed.setAutoGrow(false);
    for (int i = 0; i < 100; ++i)
        fixed.hashAdd(u"key%1"_s.arg(i), token(i));
    EXPECT_EQ(fixed.capacity(), 17);
    fixed.hashSetCapacity(500);
    EXPECT_EQ(fixed.capacity(), 607);
    EXPECT_EQ(fixed.count(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(fixed.hashFind(u"key%1"_s.arg(i)), token(i)) << i;
}

TEST(HashTest, PutReplacesAndNullRemoves)
{
    // hashPut hands back the value it displaced, or null for a new key, so a caller can deal with
    // the old object.
    THash hash;
    EXPECT_EQ(hash.hashPut(u"a"_s, token(1)), nullptr);
    EXPECT_EQ(hash.hashPut(u"a"_s, token(2)), token(1));
    EXPECT_EQ(hash.count(), 1);
    EXPECT_EQ(hash.hashFind(u"a"_s), token(2));
    EXPECT_EQ(hash.hashFind(u"A"_s), nullptr);
    // A null value means removal, and the removed value is returned just as a replaced one would
    // be.
    EXPECT_EQ(hash.hashPut(u"a"_s, nullptr), token(2));
    EXPECT_EQ(hash.count(), 0);
    EXPECT_EQ(hash.hashFind(u"a"_s), nullptr);

    EXPECT_FALSE(hash.hashAdd(u""_s, token(1)));
    EXPECT_FALSE(hash.hashAdd(u"b"_s, nullptr));
    // Null is also the answer for a newly stored key, so the refusal of the empty key shows only
    // in the unchanged count.
    EXPECT_EQ(hash.hashPut(u""_s, token(1)), nullptr);
    EXPECT_EQ(hash.count(), 0);
    EXPECT_FALSE(hash.hashDelete(u"b"_s));
    EXPECT_EQ(hash.hashRemove(u"b"_s), nullptr);
}

TEST(HashTest, CollisionLists)
{
    THash hash;
    const auto [first, second] = collidingKeys(hash);
    hash.hashAdd(first, token(1));
    // A bucket with one item counts as used but not as a collision list; the second key turns it
    // into a list without using another bucket.
    EXPECT_EQ(hash.usedBuckets(), 1);
    EXPECT_EQ(hash.collisionLists(), 0);
    hash.hashAdd(second, token(2));
    EXPECT_EQ(hash.usedBuckets(), 1);
    EXPECT_EQ(hash.collisionLists(), 1);
    EXPECT_EQ(hash.hashFind(first), token(1));
    EXPECT_EQ(hash.hashFind(second), token(2));
    // Replacing inside a list must find the entry by its key and leave its neighbour alone.
    EXPECT_EQ(hash.hashPut(second, token(3)), token(2));

    EXPECT_EQ(hash.hashRemove(first), token(1));
    EXPECT_EQ(hash.count(), 1);
    EXPECT_EQ(hash.collisionLists(), 1); // a list of one until it is emptied
    EXPECT_EQ(hash.hashFind(second), token(3));
    EXPECT_TRUE(hash.hashDelete(second));
    EXPECT_EQ(hash.collisionLists(), 0);
    EXPECT_EQ(hash.usedBuckets(), 0);
    EXPECT_EQ(hash.count(), 0);
}

TEST(HashTest, IterationInBucketOrder)
{
    THash hash;
    THashItem item;
    // On an empty table the first step already answers false and leaves the item's value null,
    // which is also how a finished iteration ends.
    EXPECT_FALSE(hash.hashFirst(item));
    EXPECT_EQ(item.Value, nullptr);

    const auto [first, second] = collidingKeys(hash);
    // The later key goes in first, so insertion order differs from the order in which the keys
    // were found, and the last check can tell the two apart.
    hash.hashAdd(second, token(2));
    hash.hashAdd(first, token(1));
    // These 20 keys bring the table to 22 items, below the 35 that would make it grow and perhaps
    // separate the colliding pair.
    for (int i = 10; i < 30; ++i)
        hash.hashAdd(u"x%1"_s.arg(i), token(i));

    QList<QString> seen;
    int lastBucket = -1;
    for (bool more = hash.hashFirst(item); more; more = hash.hashNext(item)) {
        ASSERT_NE(item.Value, nullptr);
        // Equal buckets are allowed because several items can share one; the start value -1 lies
        // below every bucket number.
        EXPECT_GE(hash.hashKey(item.Key), lastBucket);
        lastBucket = hash.hashKey(item.Key);
        seen.append(item.Key);
    }
    EXPECT_EQ(item.Value, nullptr);
    EXPECT_EQ(seen.size(), hash.count());
    // The list's size alone would not notice one item visited twice and another skipped; the set
    // drops duplicates and so exposes that.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), hash.count());
    // Within a collision list, in insertion order.
    EXPECT_EQ(seen.indexOf(second) + 1, seen.indexOf(first));
}

TEST(StringHashTest, OwnsItsTexts)
{
    TStringHash hash;
    QString text = u"Müller"_s;
    EXPECT_TRUE(hash.hashPutText(u"name"_s, text));
    text = u"changed"_s;
    // False here means that no new key was added; the text is replaced all the same, as the
    // "Meier" read below shows.
    EXPECT_FALSE(hash.hashPutText(u"name"_s, u"Meier"_s));
    EXPECT_TRUE(hash.hashPutText(u"empty"_s, QString()));
    EXPECT_FALSE(hash.hashPutText(QString(), u"x"_s));
    EXPECT_EQ(hash.count(), 2);

    THashItem item;
    ASSERT_TRUE(hash.hashFindItem(u"name"_s, item));
    EXPECT_EQ(hash.hashItemText(item), u"Meier");
    ASSERT_TRUE(hash.hashFindItem(u"empty"_s, item));
    // An empty text is still an entry with a non-null value, which keeps it distinct from a
    // missing key and from the null that removes.
    EXPECT_NE(item.Value, nullptr);
    EXPECT_EQ(hash.hashItemText(item), QString());

    int items = 0;
    for (bool more = hash.hashFirst(item); more; more = hash.hashNext(item))
        ++items;
    EXPECT_EQ(items, 2);

    EXPECT_TRUE(hash.hashDelete(u"name"_s));
    EXPECT_FALSE(hash.hashDelete(u"name"_s));
    // With "empty" still stored this makes 101 items: the 35th grows the table to 127 buckets, and
    // those hold up to 254.
    for (int i = 0; i < 100; ++i)
        hash.hashPutText(u"k%1"_s.arg(i), u"v%1"_s.arg(i));
    EXPECT_EQ(hash.capacity(), 127);
    ASSERT_TRUE(hash.hashFindItem(u"k42"_s, item));
    EXPECT_EQ(hash.hashItemText(item), u"v42");
    hash.hashClear();
    EXPECT_EQ(hash.count(), 0);
    EXPECT_EQ(hash.capacity(), 17);
    // Texts left in the table are freed with it (the leak checker of the sanitizer build watches this).
    hash.hashPutText(u"left"_s, u"over"_s);
}

} // namespace
