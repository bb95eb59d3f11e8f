// The contact list: its own operations, the project's document tree, the registry, the host's user data and
// project settings, and the data-set form.

#include "tests/organizer/contacts/client_fixture.h"

#include "foundation/RegistryAccess.h"
#include "organizer/contacts/MemRecordSet.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "platform/com/Safecall.h"

#include <gtest/gtest.h>

using clienttest::THostSession;
using com::ComPtr;
using com::OleCheck;
namespace K = ContactFieldKeys;

namespace {

// Has no leading backslash; the round-trip test adds one for its second list to show that both
// forms reach the same key.
const QString kRegRoot = QStringLiteral("Software\\Corvath\\tKal.Organizer\\1.0");

// Elements as name(children...), text nodes in quotes, siblings separated by blanks.
QString dump(WYICOM::DomNode* pNode)
{
    // Text is tried first because it ends the recursion: it is printed by its data and not by its
    // node name.
    if (const auto text = ComPtr<WYICOM::DomNode>(pNode).try_query<WYICOM::DomCharacterData>()) {
        com::BStr data;
        OleCheck(text->get_data(data.put()));
        return u'"' + clienttest::qstring(data.get()) + u'"';
    }
    QStringList children;
    for (const auto& child : TVANTBasketDOM::childNodes(pNode))
        children.append(dump(child.get()));
    const QString name = TVANTBasketDOM::nodeName(pNode);
    // An element without children prints as its bare name, so ActiveContactID and
    // ActiveContactID("") are different trees: the second has an empty text node.
    return children.isEmpty() ? name : name + u'(' + children.join(u' ') + u')';
}

// Joins the entries in the order dataKeys() gives them. The project settings test expects that
// order to be alphabetical, whatever order the values were set in. Values are not quoted, so one
// with a blank runs on, as in "phone=033 1".
QString entries(const TBaseContactItem& pItem)
{
    QStringList parts;
    for (const QString& key : pItem.dataKeys())
        parts.append(key + u'=' + pItem.getData(key));
    return parts.join(u' ');
}

TEST(ContactList, FindsItemsByExactKeyAndIndex)
{
    TBasketRolvane list;
    TBaseContactItem* account = list.addContact(ContactKeys::account);
    list.addContact(ContactKeys::invoice);
    TBaseContactItem* dealer = list.addContact(ContactKeys::dealer);
    TBaseContactItem* second = list.addContact(ContactKeys::account);

    // The key was added twice; the lookup returns the item added first, and the later one is
    // reached only by its index.
    EXPECT_EQ(list.getContact(ContactKeys::account), account);
    EXPECT_NE(second, account);
    EXPECT_EQ(list.getContact(QStringLiteral("Account")), nullptr);
    EXPECT_EQ(list.getContact(QStringLiteral("nobody")), nullptr);
    EXPECT_EQ(list.getContact(2), dealer);
    // Four items were added, so 0..3 are valid. One below and one above the range must both give
    // null and not fail.
    EXPECT_EQ(list.getContact(-1), nullptr);
    EXPECT_EQ(list.getContact(4), nullptr);
    EXPECT_EQ(account->ContactType(), 0);
    EXPECT_FALSE(account->DeviantContact());

    // The list starts with an entry to show that keys are appended and not assigned. The doubled
    // account key must appear twice.
    QStringList keys{QStringLiteral("before")};
    list.getContactKeys(keys);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("before"), ContactKeys::account, ContactKeys::invoice,
                                 ContactKeys::dealer, ContactKeys::account}));
    list.clearContacts();
    EXPECT_EQ(list.count(), 0);
}

TEST(ContactList, ResetKeepsFixedContacts)
{
    TBasketRolvane list;
    TBaseContactItem* account = list.addContact(ContactKeys::account);
    account->setData(K::city, QStringLiteral("Bern"));
    account->setDeviantContact(true);
    account->setContactType(5);
    TBaseContactItem* dealer = list.addContact(ContactKeys::dealer);
    dealer->setFixedContact(true);
    dealer->setDeviantContact(true);
    dealer->setData(K::lastname, QStringLiteral("Muster"));

    // For an ordinary contact the reset empties the data and the deviant mark but keeps the
    // contact type, here 5. A fixed contact is passed over, so its data and its deviant mark both
    // stay.
    list.resetContacts();
    EXPECT_EQ(account->dataCount(), 0);
    EXPECT_FALSE(account->DeviantContact());
    EXPECT_EQ(account->ContactType(), 5);
    EXPECT_EQ(entries(*dealer), QStringLiteral("lastname=Muster"));
    EXPECT_TRUE(dealer->DeviantContact());
}

class ContactListDom : public ::testing::Test {
protected:
    ContactListDom()
    {
        dom.setBasket(host.comHost.application().get());
        list.setBasketDOM(&dom);
    }
    // The body runs before any member is destroyed, so the DOM lets go of the application while
    // the host still exists.
    ~ContactListDom() override { dom.setBasket(nullptr); }

    QString tree() { return dump(dom.PluginDataRoot().get()); }

    testenv::ScopedRegistry registry;
    THostSession host;
    TVANTBasketDOM dom{QStringLiteral("T-ORG")};
    TBasketRolvane list;
};

TEST_F(ContactListDom, SaveAllCreatesAddressesAndReplacesOnTheSecondSave)
{
    TBaseContactItem* account = list.addContact(ContactKeys::account);
    account->setData(K::city, QStringLiteral("Bern"));
    account->setDeviantContact(true);
    account->setContactType(5);
    list.addContact(ContactKeys::dealer)->setData(K::lastname, QStringLiteral("Muster"));
    list.setActiveContactUID(QStringLiteral("{A}"));

    list.saveAllToDOM();
    // Within a contact the data fields come first, then deviantContact and contactKind, both
    // written even at their defaults, as "0" for the dealer. ActiveContactID follows the addresses
    // as a sibling.
    const QString first = QStringLiteral(
        "plugin-data(addresses(account(city(\"Bern\") deviantContact(\"1\") contactKind(\"5\")) "
        "dealer(lastname(\"Muster\") deviantContact(\"0\") contactKind(\"0\"))) ActiveContactID(\"{A}\"))");
    EXPECT_EQ(tree(), first);

    // Only the data fields are emptied: the second tree still has the mark "1" and the kind "5".
    // That city is gone from it shows that the save replaces a contact's old fields and does not
    // merge into them.
    account->resetData();
    account->setData(K::street, QStringLiteral("Gasse 1"));
    // Emptying the active contact must overwrite the saved "{A}" with empty text; the element
    // itself stays.
    list.setActiveContactUID(QString());
    list.saveAllToDOM();
    EXPECT_EQ(tree(), QStringLiteral("plugin-data(addresses(account(street(\"Gasse 1\") deviantContact(\"1\") "
                                     "contactKind(\"5\")) dealer(lastname(\"Muster\") deviantContact(\"0\") "
                                     "contactKind(\"0\"))) ActiveContactID(\"\"))"));
}

TEST_F(ContactListDom, LoadAllLeavesAMissingContactEmptyAndTakesTheActiveContact)
{
    TBaseContactItem* account = list.addContact(ContactKeys::account);
    account->setData(K::city, QStringLiteral("Bern"));
    account->setDeviantContact(true);
    account->setContactType(5);
    list.setActiveContactUID(QStringLiteral("{A}"));
    list.saveAllToDOM();

    // A second list on the same DOM, so whatever it holds after loading must have come from the
    // tree and not from the items that were saved.
    TBasketRolvane loaded;
    loaded.setBasketDOM(&dom);
    TBaseContactItem* again = loaded.addContact(ContactKeys::account);
    TBaseContactItem* invoice = loaded.addContact(ContactKeys::invoice);
    // The invoice was never saved. Its old city and mark must be cleared by the load, or stale
    // values would pass for the project's own.
    invoice->setData(K::city, QStringLiteral("old"));
    invoice->setDeviantContact(true);
    loaded.loadAllFromDOM();
    EXPECT_EQ(entries(*again), QStringLiteral("city=Bern"));
    EXPECT_TRUE(again->DeviantContact());
    EXPECT_EQ(again->ContactType(), 5);
    EXPECT_EQ(invoice->dataCount(), 0);
    EXPECT_FALSE(invoice->DeviantContact());
    EXPECT_EQ(loaded.ActiveContactUID(), QStringLiteral("{A}"));

    // "ActiveContactID" missing: no active contact.
    ComPtr<WYICOM::DomNode> removed;
    OleCheck(dom.PluginDataRoot()->removeChild(dom.findFirstNode(nullptr, QStringLiteral("ActiveContactID")).get(),
                                                removed.put()));
    // The list still holds "{A}" from the first load, so this shows that a missing element resets
    // the value and does not leave it alone.
    loaded.loadAllFromDOM();
    EXPECT_TRUE(loaded.ActiveContactUID().isEmpty());
}

// The counterpart to the missing single contact: if the whole addresses element is absent, loading
// changes neither the items nor the active contact. The bare root at the end shows that loading
// adds no elements either.
TEST_F(ContactListDom, WithoutAddressesNothingIsLoaded)
{
    TBaseContactItem* account = list.addContact(ContactKeys::account);
    account->setData(K::city, QStringLiteral("kept"));
    list.setActiveContactUID(QStringLiteral("{kept}"));
    list.loadAllFromDOM();
    list.loadFromDOM(*account);
    EXPECT_EQ(entries(*account), QStringLiteral("city=kept"));
    EXPECT_EQ(list.ActiveContactUID(), QStringLiteral("{kept}"));
    EXPECT_EQ(tree(), QStringLiteral("plugin-data"));
}

TEST_F(ContactListDom, ReadContactsBuildsTheListInDocumentOrder)
{
    list.addContact(ContactKeys::shipping)->setData(K::city, QStringLiteral("Chur"));
    TBaseContactItem* account = list.addContact(ContactKeys::account);
    account->setDeviantContact(true);
    account->setContactType(5);
    list.saveAllToDOM();

    // Both passes read the same saved tree. With true the items are filled; with false only the
    // keys are taken, so city is empty, the mark is false and the type is 0.
    for (const bool load : {true, false}) {
        SCOPED_TRACE(load ? "loaded" : "keys only");
        TBasketRolvane read;
        read.setBasketDOM(&dom);
        // This entry is not in the document and must be gone after reading, because readContacts
        // replaces the list and does not add to it.
        read.addContact(QStringLiteral("gone"));
        read.readContacts(load);
        QStringList keys;
        read.getContactKeys(keys);
        // The order is that of the saved elements, with shipping first because it was added to the
        // saving list first.
        EXPECT_EQ(keys, (QStringList{ContactKeys::shipping, ContactKeys::account}));
        EXPECT_EQ(entries(*read.getContact(0)), load ? QStringLiteral("city=Chur") : QString());
        EXPECT_EQ(read.getContact(1)->DeviantContact(), load);
        EXPECT_EQ(read.getContact(1)->ContactType(), load ? 5 : 0);
        EXPECT_FALSE(read.getContact(1)->FixedContact());
    }
}

TEST_F(ContactListDom, NothingIsWrittenForABadKeyOrWithoutProject)
{
    // The key becomes an element name, and XML names cannot contain a blank. Saving this contact
    // returns false, and saveAllToDOM passes over it but still writes the others.
    list.addContact(QStringLiteral("bad key"))->setData(K::city, QStringLiteral("x"));
    list.addContact(ContactKeys::account)->setData(K::city, QStringLiteral("y"));
    EXPECT_FALSE(list.saveToDOM(*list.getContact(0)));
    EXPECT_TRUE(list.saveToDOM(*list.getContact(1)));
    list.saveAllToDOM();
    // No active contact was ever set, so the new element is expected without a text node, unlike
    // the empty text left when a saved value is emptied.
    EXPECT_EQ(tree(), QStringLiteral("plugin-data(addresses(account(city(\"y\") deviantContact(\"0\") "
                                     "contactKind(\"0\"))) ActiveContactID)"));

    // With the project closed the DOM has nowhere to write. Saving one contact returns false,
    // saving all does nothing, and loading leaves the items as they are.
    ASSERT_TRUE(host.app.closeProject());
    EXPECT_FALSE(list.saveToDOM(*list.getContact(1)));
    list.saveAllToDOM();
    list.loadAllFromDOM();
    EXPECT_EQ(entries(*list.getContact(1)), QStringLiteral("city=y"));

    TBasketRolvane unbound;
    TBaseContactItem* item = unbound.addContact(ContactKeys::account);
    EXPECT_FALSE(unbound.saveToDOM(*item));
    unbound.saveAllToDOM();
    // Without a DOM there is nothing to read, but the list is still cleared first: the one item
    // added above is gone and the count is 0.
    unbound.readContacts(true);
    EXPECT_EQ(unbound.count(), 0);
}

// Runs the list against a registry that belongs to the test, so keys written by one test are not
// there for the next.
class ContactListRegistry : public ::testing::Test {
protected:
    ContactListRegistry() { list.setRegRoot(kRegRoot); }
    static bool keyExists(const QString& pPath)
    {
        // Opened for reading only, so the check cannot create the key it asks about.
        TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
        return reg.keyExists(u'\\' + pPath);
    }

    testenv::ScopedRegistry registry;
    TBasketRolvane list;
};

TEST_F(ContactListRegistry, WritesAndReadsTheContactKey)
{
    TBaseContactItem* account = list.addContact(ContactKeys::account);
    account->setData(K::city, QStringLiteral("Bern"));
    // The line break is there to show that a value of more than one line survives the round trip.
    account->setData(K::description, QStringLiteral("two\nlines"));
    account->setDeviantContact(true);
    account->setContactType(5);
    list.writeToRegistry(*account);
    EXPECT_TRUE(keyExists(kRegRoot + QStringLiteral("\\contacts\\account")));

    TBasketRolvane other;
    // The leading backslash must make no difference: this list has to find the key the first one
    // wrote.
    other.setRegRoot(u'\\' + kRegRoot);
    TBaseContactItem* read = other.addContact(ContactKeys::account);
    other.readFromRegistry(*read);
    EXPECT_EQ(entries(*read), entries(*account));
    EXPECT_TRUE(read->DeviantContact());
    EXPECT_EQ(read->ContactType(), 5);
}

TEST_F(ContactListRegistry, ReadingNeverCreatesKeys)
{
    TBaseContactItem* invoice = list.addContact(ContactKeys::invoice);
    invoice->setData(K::city, QStringLiteral("kept"));
    // The contact's key does not exist, so the item keeps its value. The root key is checked as
    // well, because opening a path with creation allowed would leave it behind.
    list.readFromRegistry(*invoice);
    EXPECT_EQ(entries(*invoice), QStringLiteral("city=kept"));
    EXPECT_FALSE(keyExists(kRegRoot));
}

TEST_F(ContactListRegistry, KeysThatWouldLeaveTheContactsKeyAreNotWritten)
{
    // A backslash separates registry keys, so this name would end up as a key b inside a key a.
    // The contact is skipped before anything is created, the root included.
    list.addContact(QStringLiteral("a\\b"))->setData(K::city, QStringLiteral("x"));
    list.writeToRegistry(*list.getContact(0));
    EXPECT_FALSE(keyExists(kRegRoot));

    // With no root set, the relative path would put a contacts key directly under the current
    // user's hive, which is what the check below rules out.
    TBasketRolvane noRoot;
    noRoot.addContact(ContactKeys::account)->setData(K::city, QStringLiteral("x"));
    noRoot.writeToRegistry(*noRoot.getContact(0));
    EXPECT_FALSE(keyExists(QStringLiteral("contacts")));
}

TEST_F(ContactListRegistry, DealerFromTheHostsUserData)
{
    TBaseContactItem dealer;
    dealer.setData(K::city, QStringLiteral("kept"));
    // Without the host's key the result is false and the item keeps what it had.
    EXPECT_FALSE(TBasketRolvane::readDealerFromBKReg(dealer));
    EXPECT_EQ(entries(dealer), QStringLiteral("city=kept"));

    {
        // The inner block ends the writer's life before the values are read back. Passing true to
        // openKey creates the missing key.
        TRegistry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Corvath\\WYI\\XJQ\\UserData"), true));
        const std::pair<const char*, const char*> values[] = {
            {"BusinessPhone", "031 1"}, {"Mobile", "079 2"},      {"City", "Bern"},
            {"Company", "Acme"},        {"Country", "CH"},        {"Custom2", "c2"},
            {"EmailAddr", "a@b.ch"},    {"Fax", "031 3"},         {"FirstName", "Hans"},
            {"JobFunction", "Boss"},    {"Language", "de"},       {"LastName", "Muster"},
            {"Notes", "n"},             {"Organization", "Sales"}, {"POBox", "12"},
            {"PostalCode", "3000"},     {"Salutation", "Herr"},    {"StateOrProvince", "BE"},
            {"Street", "Gasse 1"}};
        for (const auto& [name, value] : values)
            reg.writeString(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    ASSERT_TRUE(TBasketRolvane::readDealerFromBKReg(dealer));
    // Some names cross over: Company becomes organization, while Organization becomes department.
    // The custom values are joined with blanks; with only the second one set that is nothing,
    // blank, "c2", blank, nothing, blank, nothing, so " c2  ". The first name is expected with a
    // trailing blank.
    const std::pair<const QString*, const char*> expected[] = {
        {&K::phone, "031 1"},      {&K::mobile, "079 2"},     {&K::city, "Bern"},       {&K::organization, "Acme"},
        {&K::country, "CH"},       {&K::additional, " c2  "}, {&K::email, "a@b.ch"},    {&K::fax, "031 3"},
        {&K::firstname, "Hans "},  {&K::jobfunction, "Boss"}, {&K::language, "de"},     {&K::lastname, "Muster"},
        {&K::description, "n"},    {&K::department, "Sales"}, {&K::pobox, "12"},        {&K::postcode, "3000"},
        {&K::title, "Herr"},       {&K::state, "BE"},         {&K::street, "Gasse 1"},  {&K::customerID, ""},
        {&K::gender, ""}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(dealer.getData(*key), QString::fromLatin1(value)) << key->toStdString();
    // The 19 registry values fill one field each, and customerID and gender are stored empty,
    // which makes 21. The count shows that empty fields are really present in the item.
    EXPECT_EQ(dealer.dataCount(), 21);

    // All four custom values missing: three blanks.
    TRegistry(HKEY_CURRENT_USER).deleteKey(QStringLiteral("\\Software\\Corvath\\WYI\\XJQ\\UserData"));
    TRegistry reg;
    // The key is created again without values: its existence alone decides the result, so reading
    // succeeds.
    ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Corvath\\WYI\\XJQ\\UserData"), true));
    TBaseContactItem bare;
    ASSERT_TRUE(TBasketRolvane::readDealerFromBKReg(bare));
    EXPECT_EQ(bare.getData(K::additional), QStringLiteral("   "));
    EXPECT_EQ(bare.getData(K::firstname), QStringLiteral(" "));
}

TEST(ContactListProject, ProjectSettingsWithTheSecondPostcodeOnlyWhenSet)
{
    testenv::ScopedRegistry registry;
    THostSession host;
    host::ProjectSettingsData& settings = host.project().settings;
    settings.customerNumber = QStringLiteral("K-17");
    // A reference into the host's own settings, so the second postcode set further down is seen
    // through the project fetched before it.
    host::ProjectAddress& a = settings.address;
    a.salutation = QStringLiteral("Frau");
    a.firstName = QStringLiteral("Eva");
    a.lastName = QStringLiteral("Meier");
    a.organization = QStringLiteral("Acme");
    a.department = QStringLiteral("Buy");
    a.jobFunction = QStringLiteral("Chief");
    a.street = QStringLiteral("Weg 2");
    a.city = QStringLiteral("Thun");
    a.state = QStringLiteral("BE");
    a.postCode = QStringLiteral("3600");
    a.poBox = QStringLiteral("PF 1");
    a.country = QStringLiteral("CH");
    a.language = QStringLiteral("de");
    a.phone = QStringLiteral("033 1");
    a.mobile = QStringLiteral("079 9");
    a.fax = QStringLiteral("033 2");
    a.email = QStringLiteral("eva@acme.ch");

    ComPtr<WYICOM::_ProjectManager> manager;
    OleCheck(host.comHost.application()->get_ProjectManager(manager.put()));
    ComPtr<WYICOM::Project> project;
    OleCheck(manager->get_CurrentProject(project.put()));

    TBaseContactItem item;
    // The settings hold a mobile number as well, yet the item is expected to keep this one:
    // reading the project does not touch the mobile field.
    item.setData(K::mobile, QStringLiteral("kept"));
    TBasketRolvane::readPrjSettings(project.get(), item);
    EXPECT_EQ(entries(item),
              QStringLiteral("city=Thun country=CH customerID=K-17 department=Buy email=eva@acme.ch fax=033 2 "
                             "firstname=Eva jobfunction=Chief language=de lastname=Meier mobile=kept "
                             "organization=Acme phone=033 1 pobox=PF 1 postcode=3600 state=BE street=Weg 2 "
                             "title=Frau"));

    // Once the second postcode and PO box are set they replace the first pair, so 3600 becomes
    // 3601 and "PF 1" becomes "PF 2".
    a.postCode2 = QStringLiteral("3601");
    a.poBox2 = QStringLiteral("PF 2");
    TBasketRolvane::readPrjSettings(project.get(), item);
    EXPECT_EQ(item.getData(K::postcode), QStringLiteral("3601"));
    EXPECT_EQ(item.getData(K::pobox), QStringLiteral("PF 2"));

    TBaseContactItem untouched;
    // A null project is accepted and leaves the item empty.
    TBasketRolvane::readPrjSettings(nullptr, untouched);
    EXPECT_EQ(untouched.dataCount(), 0);
}

TEST(ContactListDataSet, FieldsAndOneRecordPerContact)
{
    std::vector<TContactFieldDef> defs;
    TBasketRolvane::getFieldDef(defs);
    QStringList names;
    for (const auto& def : defs)
        names.append(def.Name);
    EXPECT_EQ(names.join(u','),
              QStringLiteral("contactKey,contactKind,deviantContact,customerID,organization,title,firstname,lastname,"
                             "email,street,postcode,city,pobox,phone,mobile,fax,state,country,jobfunction,department,"
                             "gender,language,additional,description"));
    // The indexes follow the name list above: 0 is contactKey, 1 contactKind, 2 deviantContact, 22
    // additional and the last one description. Inserting a field means changing these too.
    EXPECT_EQ(defs[0].Size, 20);
    EXPECT_EQ(defs[1].DataType, TContactFieldType::ftInteger);
    EXPECT_EQ(defs[2].DataType, TContactFieldType::ftBoolean);
    EXPECT_EQ(defs[22].Size, 200);
    EXPECT_EQ(defs.back().DataType, TContactFieldType::ftMemo);
    for (const auto& def : defs)
        EXPECT_FALSE(def.Required);

    TBasketRolvane list;
    list.addContact(ContactKeys::account)->setData(K::city, QStringLiteral("Bern"));
    TBaseContactItem* invoice = list.addContact(ContactKeys::invoice);
    invoice->setDeviantContact(true);
    invoice->setData(K::city, QStringLiteral("Thun"));
    // The contact is not marked deviant, so its own city must not reach the data set; the record
    // takes the default contact's values.
    list.addContact(ContactKeys::shipping)->setData(K::city, QStringLiteral("ignored"));

    TMemRecordSet records(names);
    list.writeContactsToDataSet(records, ContactKeys::account);
    // Stops the test on a wrong count, so the loop below never asks for a row that is not there.
    ASSERT_EQ(records.recordCount(), 3);
    // The shipping record has its own key but the account's city, while the deviant invoice keeps
    // Thun.
    const char* expected[][2] = {{"account", "Bern"}, {"invoice", "Thun"}, {"shipping", "Bern"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records.value(i, K::contactKey), QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(records.value(i, K::city), QString::fromLatin1(expected[i][1]));
    }

    // If the default key matches no contact there is nothing to stand in for the ordinary ones.
    // Account and shipping are left out, and only the deviant invoice gets a record.
    TMemRecordSet noDefault(names);
    list.writeContactsToDataSet(noDefault, QStringLiteral("nobody"));
    ASSERT_EQ(noDefault.recordCount(), 1);
    EXPECT_EQ(noDefault.value(0, K::contactKey), ContactKeys::invoice);
}

} // namespace
