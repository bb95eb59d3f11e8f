#include "foundation/cClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

TEST(CoreHash, Lookup3ReferenceValues)
{
    // The published self-test values of lookup3's hashlittle.
    const char* text = "Four score and seven years ago";
    EXPECT_EQ(hashLittle("", 0, 0), 0xdeadbeefu);
    EXPECT_EQ(hashLittle("", 0, 0xdeadbeefu), 0xbd5b7ddeu);
    EXPECT_EQ(hashLittle(text, 30, 0), 0x17770551u);
    EXPECT_EQ(hashLittle(text, 30, 1), 0xcd628161u);
}

TEST(CoreHash, HashStrIsOverUtf16LittleEndianBytes)
{
    EXPECT_EQ(TStringHash::hashStr(""), static_cast<int>(0xdeadbeefu));
    const unsigned char ab[] = {'a', 0, 'b', 0};
    EXPECT_EQ(TStringHash::hashStr("ab"), static_cast<int>(hashLittle(ab, 4, 0)));
    const unsigned char euro[] = {0xAC, 0x20, 'x', 0};
    EXPECT_EQ(TStringHash::hashStr(QString::fromUtf8("\u20acx")), static_cast<int>(hashLittle(euro, 4, 0)));
    // Values of an independent lookup3 over the UTF-16LE bytes: short tails, an exact block, several blocks.
    struct Case {
        const char* key;
        std::uint32_t hash;
    } cases[] = {
        {"a", 0x42b17671u},                               // 2 bytes
        {"abcdef", 0x1e7f077eu},                          // exactly one block of 12
        {"\u00e4\u00f6\u00fc", 0xa6f6483au},                  // 6 bytes, non-ASCII
        {"Four score and seven years ago", 0x902fc405u}, // 60 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(TStringHash::hashStr(QString::fromUtf8(c.key))), c.hash) << c.key;
    EXPECT_NE(TStringHash::hashStr("Key"), TStringHash::hashStr("key"));
}

TEST(CoreHash, StringHashLookups)
{
    TStringHash map;
    map.Add("Name", "Ann");
    map.Add("name", "lower");
    map.Add("Name", "Bob"); // replaces
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.get("Name"), "Bob");
    EXPECT_EQ(map.get("name"), "lower");
    EXPECT_EQ(map.get("missing"), "");
    QString out = "kept";
    EXPECT_FALSE(map.getString("missing", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(map.getString("Name", out));
    EXPECT_EQ(out, "Bob");

    QStringList keys{"old"};
    map.getAllKeys(keys);
    keys.sort();
    EXPECT_EQ(keys, QStringList({"Name", "name"}));

    TStringHash copy;
    copy.Add("x", "y");
    copy.Assign(map);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.get("name"), "lower");
    EXPECT_FALSE(copy.ContainsKey("x"));
}

namespace {

struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

} // namespace

TEST(CoreHash, OwningMapFreesOnlyWhatLeavesIt)
{
    Counted::alive = 0;
    {
        TGenericStringHash<Counted*> map(true);
        auto* one = new Counted;
        auto* two = new Counted;
        map.Add("one", one);
        map.Add("one", one); // set again to the same object: still stored, never freed
        EXPECT_EQ(Counted::alive, 2);
        map.Add("alias", one); // one object under two keys
        map.Remove("one");
        EXPECT_EQ(Counted::alive, 2); // still stored under "alias"
        map.Add("alias", two);        // replaced: one has left the map
        EXPECT_EQ(Counted::alive, 1);
        map.Add("again", two);
        Counted* taken = map.Extract("again"); // handed over, not freed
        EXPECT_EQ(taken, two);
        EXPECT_EQ(Counted::alive, 1);
        map.Add("three", new Counted);
        EXPECT_EQ(Counted::alive, 2);
        map.Clear(); // "alias" and "three": freed once each
        EXPECT_EQ(Counted::alive, 0);
        map.Add("four", new Counted);
    }
    EXPECT_EQ(Counted::alive, 0); // freed with the map
}

TEST(CoreHash, CopyingIntoAnOwningMapIsRefused)
{
    TGenericStringHash<Counted*> shared(false);
    Counted value;
    shared.Add("v", &value);
    TGenericStringHash<Counted*> owning(true);
    EXPECT_THROW(owning.Assign(shared), std::logic_error);
    EXPECT_EQ(owning.Count(), 0);

    TGenericStringHash<Counted*> other(false);
    other.Assign(shared);
    EXPECT_EQ(other.get("v"), &value);
    EXPECT_THROW(TGenericStringHash<QString>(true), std::logic_error); // only object pointers can be owned
}
