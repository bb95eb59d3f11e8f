/*
 * Checks a contact item, a map of texts under string keys with a contact key, a deviant flag and a
 * numeric kind beside it, in memory and on its way to XML, the registry and a record set. The
 * round trips fill one item, write it, read it into a second one and compare the two. Because
 * contentEquals looks from one side only, they also compare the key lists or ask in both
 * directions. The flag and the kind are stored next to the map's fields but must come back as
 * properties, not as map entries.
 */
#include "tests/organizer/data_fixture.h"

#include "foundation/RegistryAccess.h"
#include "organizer/contacts/MemRecordSet.h"
#include "organizer/contacts/cBskContactItem.h"

using com::ComPtr;
using WYICOM::DomNode;
namespace F = ContactFieldKeys;

namespace {

const QString kRegKey = QStringLiteral("\\Software\\Corvath\\tKal.Organizer\\1.0\\contacts\\account");

// The sample for several tests. The umlauts, the ampersand and the angle brackets exercise
// encoding and escaping, and the empty description shows whether a key without text survives.
void fillAccount(TBaseContactItem& pItem)
{
    pItem.setContactKey(ContactKeys::account);
    pItem.setDeviantContact(true);
    pItem.setContactType(5);
    pItem.setData(F::organization, QStringLiteral("Müller & Söhne <GmbH>"));
    pItem.setData(F::city, QStringLiteral("Köln"));
    pItem.setData(F::email, QStringLiteral("info@example.org"));
    pItem.setData(F::description, QString());
}

TEST(ContactItem, MapAndAssignment)
{
    TBaseContactItem item;
    EXPECT_EQ(item.getData(F::street), QString());
    item.setData(F::street, QStringLiteral("Hauptstr. 1"));
    item.setData(F::street, QStringLiteral("Nebenweg 2"));
    EXPECT_EQ(item.getData(F::street), QStringLiteral("Nebenweg 2"));
    EXPECT_EQ(item.getData(QStringLiteral("Street")), QString()); // keys are case-sensitive

    TBaseContactItem source;
    fillAccount(source);
    TBaseContactItem target;
    target.setContactKey(ContactKeys::invoice);
    target.setData(F::phone, QStringLiteral("123"));
    // Copies the map and the kind but neither the contact key nor the deviant flag: the target
    // stays a non-deviant invoice although the source is a deviant account. The phone disappears
    // because the map is replaced, not merged.
    target.assignContact(source);
    EXPECT_EQ(target.ContactKey(), ContactKeys::invoice);
    EXPECT_FALSE(target.DeviantContact());
    EXPECT_EQ(target.ContactType(), 5);
    EXPECT_EQ(target.dataKeys(), source.dataKeys());
    EXPECT_EQ(target.getData(F::city), QStringLiteral("Köln"));
    EXPECT_EQ(target.getData(F::phone), QString());

    // Empties only the map. The kind stays.
    target.resetData();
    EXPECT_EQ(target.dataCount(), 0);
    EXPECT_EQ(target.ContactType(), 5);
}

// The keys of the argument decide what is compared. Keys that only the called item has are
// ignored, so swapping the two items can change the result.
TEST(ContactItem, ContentEqualsIsOneWay)
{
    struct Case {
        std::vector<std::pair<QString, QString>> mine, theirs;
        bool equal;
    };
    const Case cases[] = {
        // theirs holds a street that mine lacks
        {{{F::city, "Berlin"}}, {{F::city, "BERLIN"}, {F::street, "Weg 1"}}, false},
        // the other way round only the city is looked at, and it differs in case only
        {{{F::city, "BERLIN"}, {F::street, "Weg 1"}}, {{F::city, "Berlin"}}, true},
        // an empty value equals a missing one
        {{}, {{F::city, ""}}, true},
        {{{F::city, ""}}, {}, true},
        // only a to z are folded
        {{{F::city, "München"}}, {{F::city, "MÜNCHEN"}}, false},
        {{{F::city, "Berlin"}}, {{F::city, "Berlin "}}, false},
    };
    for (const Case& c : cases) {
        TBaseContactItem mine;
        TBaseContactItem theirs;
        for (const auto& [k, v] : c.mine)
            mine.setData(k, v);
        for (const auto& [k, v] : c.theirs)
            theirs.setData(k, v);
        EXPECT_EQ(mine.contentEquals(theirs), c.equal) << theirs.getData(F::city).toStdString();
    }
}

TEST_F(BasketDataTest, ContactDomRoundTrip)
{
    TBaseContactItem item;
    fillAccount(item);
    const ComPtr<DomNode> element = dom.queryNode(QStringLiteral("/addresses/account"), nullptr, true);
    item.saveToDOM(dom, element.get());
    // The map's fields come first in key order, then the flag and the kind. The empty description
    // is still written, as an element without text.
    EXPECT_EQ(dump(element.get()),
              QStringLiteral("account(city(\"Köln\") description email(\"info@example.org\") "
                             "organization(\"Müller & Söhne <GmbH>\") deviantContact(\"1\") contactKind(\"5\"))"));

    TBaseContactItem loaded;
    loaded.loadFromDOM(dom, element.get());
    EXPECT_TRUE(loaded.DeviantContact());
    EXPECT_EQ(loaded.ContactType(), 5);
    EXPECT_EQ(loaded.dataKeys(), item.dataKeys());
    EXPECT_TRUE(loaded.contentEquals(item));
    EXPECT_TRUE(item.contentEquals(loaded));
    // The two reserved children go into the item's properties. Left in the map as well, they would
    // turn up among its keys.
    EXPECT_EQ(loaded.getData(F::deviantContact), QString());
    EXPECT_EQ(loaded.getData(F::contactKind), QString());

    // Saving again replaces the texts instead of adding children; a non-deviant item writes "0".
    item.setDeviantContact(false);
    item.setData(F::city, QStringLiteral("Bonn"));
    item.saveToDOM(dom, element.get());
    TBaseContactItem reloaded;
    reloaded.loadFromDOM(dom, element.get());
    EXPECT_FALSE(reloaded.DeviantContact());
    EXPECT_EQ(reloaded.getData(F::city), QStringLiteral("Bonn"));
    // Four fields plus the flag and the kind, as after the first save.
    EXPECT_EQ(TVANTBasketDOM::childNodes(element.get()).size(), 6u);
}

// Loading must tolerate documents that saveToDOM would not write: unreadable values fall back to
// defaults, and repeated names are accepted.
TEST_F(BasketDataTest, ContactLoadOfOddDocuments)
{
    const ComPtr<DomNode> element = dom.addNode(nullptr, QStringLiteral("invoice"), QString());
    // No number, so the kind becomes 0.
    dom.addNode(element.get(), F::contactKind, QStringLiteral("five"));
    // The flag is written as "1" or "0", and the word "true" does not set it.
    dom.addNode(element.get(), F::deviantContact, QStringLiteral("true"));
    dom.addNode(element.get(), F::city, QStringLiteral("first"));
    dom.addNode(element.get(), F::city, QStringLiteral("second")); // a later child of a name wins
    dom.addNode(element.get(), F::street, QString());
    addText(element.get(), QStringLiteral("\n  ")); // layout text between the fields carries no field

    TBaseContactItem item;
    item.setData(F::phone, QStringLiteral("kept")); // loading adds to the map
    item.loadFromDOM(dom, element.get());
    EXPECT_EQ(item.ContactType(), 0);
    EXPECT_FALSE(item.DeviantContact());
    EXPECT_EQ(item.getData(F::city), QStringLiteral("second"));
    EXPECT_EQ(item.getData(F::phone), QStringLiteral("kept"));
    // The empty street still counts as a key, and the layout text has added none.
    EXPECT_EQ(item.dataKeys(), (QStringList{F::city, F::phone, F::street}));
}

// A key goes into the document or the registry only if it can serve as a name. Others are skipped
// without an error, and the good fields beside them are still written.
TEST_F(BasketDataTest, KeysThatAreNoNamesAreNeverWritten)
{
    TBaseContactItem item;
    item.setContactKey(ContactKeys::shipping);
    item.setData(F::city, QStringLiteral("Ulm"));
    // A space, a slash, a backslash, a leading digit and an empty key, one fault each.
    for (const char* bad : {"bad key", "a/b", "x\\y", "1abc", ""})
        item.setData(QString::fromLatin1(bad), QStringLiteral("v"));
    item.setData(F::contactKind, QStringLiteral("99")); // reserved: the item's own kind is written

    const ComPtr<DomNode> element = dom.addNode(nullptr, QStringLiteral("shipping"), QString());
    item.saveToDOM(dom, element.get());
    EXPECT_EQ(dump(element.get()),
              QStringLiteral("shipping(city(\"Ulm\") deviantContact(\"0\") contactKind(\"0\"))"));

    TRegistry reg;
    ASSERT_TRUE(reg.openKey(kRegKey, true));
    item.writeToRegistry(reg);
    QStringList names;
    reg.getValueNames(names);
    // Sorted so that the test does not depend on the order in which the registry lists its values.
    names.sort();
    EXPECT_EQ(names, (QStringList{F::city, F::contactKind, F::deviantContact}));
    EXPECT_EQ(reg.readString(F::contactKind), QStringLiteral("0"));
    // The key "a/b" must not have created a subkey "a" either.
    EXPECT_FALSE(TRegistry().keyExists(kRegKey + QStringLiteral("\\a")));
}

TEST_F(BasketDataTest, ContactRegistryRoundTrip)
{
    TBaseContactItem item;
    fillAccount(item);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.openKey(kRegKey, true));
        item.writeToRegistry(reg);
        // A value that is no text (left by another tool) does not stop the reading.
        reg.writeInteger(QStringLiteral("counter"), 3);
    }
    TBaseContactItem loaded;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.openKey(kRegKey, false));
        loaded.readFromRegistry(reg);
    }
    EXPECT_TRUE(loaded.DeviantContact());
    EXPECT_EQ(loaded.ContactType(), 5);
    // Equal key lists also show that the integer value "counter" was passed over and not taken in
    // as a field.
    EXPECT_EQ(loaded.dataKeys(), item.dataKeys());
    EXPECT_TRUE(loaded.contentEquals(item));

    // Written again: the flag and the kind keep their numeric texts.
    TRegistry reg;
    ASSERT_TRUE(reg.openKey(kRegKey, false));
    loaded.writeToRegistry(reg);
    EXPECT_EQ(reg.readString(F::deviantContact), QStringLiteral("1"));
    EXPECT_EQ(reg.readString(F::contactKind), QStringLiteral("5"));
    // The kind is a number in the item but is stored as text.
    EXPECT_EQ(reg.getDataType(F::contactKind), TRegDataType::rdString);
}

TEST(ContactItem, FillDataSet)
{
    TBaseContactItem item;
    fillAccount(item);
    item.setData(F::salutation, QStringLiteral("Herr")); // no field for it

    TMemRecordSet set({F::contactKey, F::organization, F::city, F::email, F::description});
    // The record gets the key passed here, "invoice", and not the item's own, which is account.
    // The salutation has no field in the set and is left out without an error.
    item.fillDataSet(set, QStringLiteral("invoice"));
    ASSERT_EQ(set.recordCount(), 1);
    EXPECT_EQ(set.value(0, F::contactKey), QStringLiteral("invoice"));
    EXPECT_EQ(set.value(0, F::city), QStringLiteral("Köln"));
    EXPECT_EQ(set.value(0, F::organization), QStringLiteral("Müller & Söhne <GmbH>"));

    // Without a "contactKey" field nothing is stored and no half record stays behind.
    TMemRecordSet noKey({F::city});
    EXPECT_THROW(item.fillDataSet(noKey, QStringLiteral("account")), ERecordSetError);
    EXPECT_EQ(noKey.recordCount(), 0);
    // The record that was begun must be given up when the exception leaves, or the set would
    // remain in edit mode.
    EXPECT_FALSE(noKey.isEditing());
}

} // namespace
