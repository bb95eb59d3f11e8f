// The contact list as the contact manager's client: the calls it makes on IRolvane and their order (a recording
// IRolvane), how it treats answers and failures, and the real rolvane.so through COM activation.

#include "tests/organizer/contacts/client_fakerolvane.h"
#include "tests/organizer/contacts/client_fixture.h"

#include "organizer/contacts/cBasketRolvane.h"
#include "platform/com/Safecall.h"
#include "platform/com/combase.h"
#include "tests/contacts/SearchContacts.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgBoxAnswer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using clienttest::TFakeRolvane;
using com::ComPtr;
namespace K = ContactFieldKeys;

namespace {

const QString kDatabase = QStringLiteral("/data/contacts.sqb");
const QString kContact = QStringLiteral("{C0000000-0000-0000-0000-000000000001}");
const QString kCreateFailed = QStringLiteral("Could not create contact manager.");
const QString kSearchFailed = QStringLiteral("Could not get address data from contact server.");

// Flattens an item into one comparable string, such as "city=Thun phone=1". The expected texts in
// the tests have their keys in alphabetical order, whatever the order of the setData calls.
QString entries(const TBaseContactItem& pItem)
{
    QStringList parts;
    for (const QString& key : pItem.dataKeys())
        parts.append(key + u'=' + pItem.getData(key));
    return parts.join(u' ');
}

// The tests compare this whole list, so the number and the order of the message boxes are checked
// along with their texts.
QStringList boxTexts(const testenv::MsgBoxAnswer& pBoxes)
{
    QStringList texts;
    for (const TMsgDlgRec& request : pBoxes.requests())
        texts.append(request.Text);
    return texts;
}

// Gives each test a list wired to a recording fake. The constructor only stores settings: the
// factory runs at the first operation that needs the contact manager, so a test can still change
// the fake's answers, or replace the factory, before anything is created.
class ContactManagerClient : public ::testing::Test {
protected:
    ContactManagerClient()
    {
        list.setRolvaneFactory(fake->factory());
        list.setLanguage(QStringLiteral("de"));
        list.setDatabase(kDatabase);
        list.setActiveContactUID(kContact);
    }

    // Members are destroyed in reverse order, so the list goes first, while the fake and the box
    // answer still exist.
    testenv::MsgBoxAnswer boxes;
    ComPtr<TFakeRolvane> fake = com::make<TFakeRolvane>();
    TBasketRolvane list;
    TBaseContactItem item;
};

// Runs each operation twice on a list of its own. The first run must show the language call ahead
// of the operation's calls, the second the operation's calls alone.
TEST_F(ContactManagerClient, CallOrderOfEveryOperation)
{
    struct Case {
        const char* name;
        std::function<void(TBasketRolvane&, TBaseContactItem&)> run;
        // Leaves out setGUILanguage, because that belongs to the creation of the object and not to
        // the operation.
        QStringList calls;
    };
    // The two contact reads below do not expect this call. They ask about the contact which the
    // object holds from its last search, so the database is not selected again for them.
    const QString select = QStringLiteral("selectActiveDB(") + kDatabase + u')';
    const Case cases[] = {
        {"selectFromRvln", [](TBasketRolvane& l, TBaseContactItem&) { l.selectFromRvln(); },
         {select, QStringLiteral("showSearchGUI")}},
        {"readFromRvln", [](TBasketRolvane& l, TBaseContactItem& i) { l.readFromRvln(i); },
         {QStringLiteral("readContactData")}},
        {"readAddOnsFromRvln", [](TBasketRolvane& l, TBaseContactItem& i) { l.readAddOnsFromRvln(Rolvane::atInvoice, i); },
         {QStringLiteral("readTypedContactData(6)")}},
        {"readDiscounts",
         [](TBasketRolvane& l, TBaseContactItem&) {
             // Four different letters, so that swapped arguments would show in the recorded call.
             // The active contact is expected in front of them.
             l.readDiscounts(QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("V"));
         },
         {select, QStringLiteral("readDiscounts(") + kContact + QStringLiteral(", M, S, B, V)")}},
        {"readVendorDiscounts",
         [](TBasketRolvane& l, TBaseContactItem&) {
             // The expected call has no contact in it, although the list has an active one: vendor
             // discounts do not depend on the contact.
             l.readVendorDiscounts(QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("V"));
         },
         {select, QStringLiteral("readVendorDiscounts(M, S, B, V)")}},
        {"getTextManager", [](TBasketRolvane& l, TBaseContactItem&) { EXPECT_TRUE(l.getTextManager()); },
         {select, QStringLiteral("getTextManager")}},
    };
    const com::Variant data = clienttest::makeContactData({{K::city, QStringLiteral("Bern")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list and a new fake for each case. With the fixture's shared list, only the first
        // case would create an object and show the language call.
        TBasketRolvane fresh;
        const ComPtr<TFakeRolvane> rolvane = com::make<TFakeRolvane>();
        rolvane->contactData = data;
        rolvane->typedData = data;
        fresh.setRolvaneFactory(rolvane->factory());
        fresh.setLanguage(QStringLiteral("de"));
        fresh.setDatabase(kDatabase);
        fresh.setActiveContactUID(kContact);
        TBaseContactItem target;

        c.run(fresh, target);
        // For readFromRvln, for example, this is setGUILanguage(de) followed by readContactData.
        EXPECT_EQ(rolvane->calls, QStringList{QStringLiteral("setGUILanguage(de)")} + c.calls);
        // The object is kept: a second run makes the same calls without a new object.
        rolvane->calls.clear();
        c.run(fresh, target);
        EXPECT_EQ(rolvane->calls, c.calls);
        EXPECT_EQ(rolvane->creations, 1);
    }
    EXPECT_EQ(boxes.count(), 0);
}

// A search counts as successful only with a result of 0 and the found flag set. In the other cases
// the old active contact must survive.
TEST_F(ContactManagerClient, SearchSetsTheActiveContactOnlyWhenOneWasPicked)
{
    struct Case {
        const char* name;
        std::int32_t result;
        bool found;
        // Null means that no call fails. Otherwise it names the fake's method that returns E_FAIL.
        const char* failingMethod;
        bool expected;
    };
    // The second and third case each break one of the two conditions, so neither the result nor
    // the flag may be enough by itself.
    const Case cases[] = {
        {"picked", 0, true, nullptr, true},
        {"returns 0, not found", 0, false, nullptr, false},
        {"window failed", -1, true, nullptr, false},
        {"database selection failed", 0, true, "selectActiveDB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate answer for each case, so the texts compared below come from this case alone.
        testenv::MsgBoxAnswer answer;
        fake->calls.clear();
        fake->failures.clear();
        fake->searchResult = c.result;
        fake->searchFound = c.found;
        if (c.failingMethod)
            fake->failures[QString::fromLatin1(c.failingMethod)] = E_FAIL;
        // The list is shared by the cases, and "picked" leaves the fake's UID in it. Without this
        // reset the later cases would not start from kContact.
        list.setActiveContactUID(kContact);

        EXPECT_EQ(list.selectFromRvln(), c.expected);
        EXPECT_EQ(list.ActiveContactUID(), c.expected ? fake->searchUID : kContact);
        // A window that returns -1 stays silent. Only the failed COM call is reported, with one
        // box.
        EXPECT_EQ(boxTexts(answer), c.failingMethod ? QStringList{kSearchFailed} : QStringList());
        // A failed database selection must end the search before the window is opened.
        EXPECT_EQ(fake->calls.contains(QStringLiteral("showSearchGUI")), !c.failingMethod);
    }
}

// A successful read replaces the whole map, even with nothing when there are no rows. Each kind of
// refusal returns false and leaves the item as it was, without an exception or a box.
TEST_F(ContactManagerClient, ContactDataReplacesTheItemOnlyWhenFound)
{
    struct Case {
        const char* name;
        com::Variant data;
        bool found;
        bool fails;
        bool expected;
        QString entries;
    };
    // The two fields that every case puts into its item before the read. The street shows whether
    // a read replaced the map or merged into it: "one row" must end as city=Bern without a street.
    const QString kept = QStringLiteral("city=old street=kept");
    const Case cases[] = {
        {"one row", clienttest::makeContactData({{K::city, QStringLiteral("Bern")}}), true, false, true,
         QStringLiteral("city=Bern")},
        {"later row wins",
         clienttest::makeContactData({{K::city, QStringLiteral("Bern")}, {K::phone, QStringLiteral("1")},
                                      {K::city, QStringLiteral("Thun")}}),
         true, false, true, QStringLiteral("city=Thun phone=1")},
        {"no rows", clienttest::makeContactData({}), true, false, true, QString()},
        {"not found", clienttest::makeContactData({{K::city, QStringLiteral("Bern")}}), false, false, false, kept},
        {"call fails", clienttest::makeContactData({{K::city, QStringLiteral("Bern")}}), true, true, false, kept},
        {"no array", com::Variant(QStringLiteral("city").toStdU16String()), true, false, false, kept},
        {"one dimension", clienttest::makeDiscounts({}), true, false, false, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->contactData = c.data;
        fake->contactFound = c.found;
        fake->failures.clear();
        if (c.fails)
            fake->failures[QStringLiteral("readContactData")] = E_FAIL;
        TBaseContactItem target;
        target.setData(K::city, QStringLiteral("old"));
        target.setData(K::street, QStringLiteral("kept"));

        EXPECT_EQ(list.readFromRvln(target), c.expected);
        EXPECT_EQ(entries(target), c.entries);
        // Unlike a typed address, plain contact data never sets the deviant flag here.
        EXPECT_FALSE(target.DeviantContact());
    }
    // The calls are not cleared in the loop, so this covers all cases at once.
    EXPECT_FALSE(fake->calls.contains(QStringLiteral("selectActiveDB(") + kDatabase + u')'));
    EXPECT_EQ(boxes.count(), 0);
}

// In contrast to readFromRvln, the typed read merges into the item, and a failing call throws
// instead of returning false.
TEST_F(ContactManagerClient, TypedAddressIsAddedAndMakesTheContactDeviant)
{
    item.setData(K::description, QStringLiteral("memo"));
    item.setData(K::city, QStringLiteral("old"));
    fake->typedData = clienttest::makeContactData({{K::city, QStringLiteral("Chur")}, {K::street, QStringLiteral("Weg")}});
    EXPECT_TRUE(list.readAddOnsFromRvln(Rolvane::atDelivery, item));
    // The city is overwritten, the street is added, and the description, which the answer does not
    // contain, stays.
    EXPECT_EQ(entries(item), QStringLiteral("city=Chur description=memo street=Weg"));
    EXPECT_TRUE(item.DeviantContact());

    TBaseContactItem other;
    fake->typedFound = false;
    // Nothing found is an ordinary answer: false, with the deviant flag untouched.
    EXPECT_FALSE(list.readAddOnsFromRvln(Rolvane::atDelivery, other));
    EXPECT_FALSE(other.DeviantContact());

    fake->failures[QStringLiteral("readTypedContactData")] = E_FAIL;
    EXPECT_THROW(list.readAddOnsFromRvln(Rolvane::atDelivery, other), com::EOleException);
    EXPECT_EQ(boxes.count(), 0);
}

// Each of the three reads is run twice, once with the database selection failing and once with its
// own call failing. Both errors must reach the caller as exceptions, without a box.
TEST_F(ContactManagerClient, ReadFailuresOfDiscountsAndTextsPropagate)
{
    const QString m = QStringLiteral("M");
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"readDiscounts", [&] { list.readDiscounts(m, m, m, m); }},
        {"readVendorDiscounts", [&] { list.readVendorDiscounts(m, m, m, m); }},
        {"getTextManager", [&] { list.getTextManager(); }},
    };
    for (const auto& [method, read] : reads) {
        for (const char* failing : {"selectActiveDB", method}) {
            SCOPED_TRACE(std::string(method) + ", failing " + failing);
            // Cleared first, so that exactly one method fails in each round.
            fake->failures.clear();
            fake->failures[QString::fromLatin1(failing)] = E_UNEXPECTED;
            EXPECT_THROW(read(), com::EOleException);
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

// A failed creation is not remembered: each use calls the factory again and shows the creation
// error again. What follows depends on the operation: the search adds its own box, the contact
// read returns false, and the discount read throws.
TEST_F(ContactManagerClient, FailedCreationIsShownAndTriedAgainOnTheNextUse)
{
    int attempts = 0;
    list.setRolvaneFactory([&](Rolvane::IRolvane** pCM) {
        ++attempts;
        *pCM = nullptr;
        return REGDB_E_CLASSNOTREG;
    });
    EXPECT_FALSE(list.selectFromRvln());
    EXPECT_EQ(boxTexts(boxes), (QStringList{kCreateFailed, kSearchFailed}));
    EXPECT_FALSE(list.readFromRvln(item));
    EXPECT_THROW(list.readVendorDiscounts({}, {}, {}, {}), com::EOleException);
    EXPECT_EQ(attempts, 3);
    // Two boxes come from the search and one from each of the two reads: 2 + 1 + 1 = 4.
    EXPECT_EQ(boxes.count(), 4);
    EXPECT_FALSE(list.hasRolvane());

    // Creation into a pointer of the caller fails in the same way and leaves that pointer empty.
    ComPtr<Rolvane::IRolvane> own;
    EXPECT_FALSE(list.createRolvane(own, QStringLiteral("en")));
    EXPECT_FALSE(own);
}

// When the object exists but refuses the language, createRolvane returns false and shows the
// creation error, yet hands the object over. The list keeps such an object as well and goes on
// working with it.
TEST_F(ContactManagerClient, FailedLanguageCallKeepsTheObject)
{
    fake->failures[QStringLiteral("setGUILanguage")] = E_FAIL;
    ComPtr<Rolvane::IRolvane> own;
    EXPECT_FALSE(list.createRolvane(own, QStringLiteral("fr")));
    EXPECT_TRUE(own);
    EXPECT_EQ(boxTexts(boxes), QStringList{kCreateFailed});

    // Drops the call made for the caller's own object, so that the count below covers only the
    // list's object.
    fake->calls.clear();
    const QString m = QStringLiteral("M");
    list.readVendorDiscounts(m, m, m, m);
    list.readVendorDiscounts(m, m, m, m);
    // The first read makes three calls (language, database, discounts) and the second two
    // (database, discounts). Five in all means that the refused language is not set again on the
    // kept object.
    EXPECT_EQ(fake->calls.count(), 5) << fake->calls.join(u';').toStdString();
    // The list uses its own language, not the "fr" passed to createRolvane above.
    EXPECT_EQ(fake->calls.first(), QStringLiteral("setGUILanguage(de)"));
    // One box for the caller's object and one for the list's. The second read adds none.
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(list.hasRolvane());
}

// The results of the reads do not matter here, only that each of them needs an object.
TEST_F(ContactManagerClient, ReleasedObjectIsMadeAgainOnTheNextUse)
{
    list.readFromRvln(item);
    EXPECT_TRUE(list.hasRolvane());
    list.releaseRolvane();
    EXPECT_FALSE(list.hasRolvane());
    list.readFromRvln(item);
    EXPECT_EQ(fake->creations, 2);
}

// ---- the real contact manager ----

class RealContactManager : public ::testing::Test {
protected:
    // The fixture's members are constructed before this runs, so the registration happens with the
    // ScopedRegistry in place.
    void SetUp() override
    {
        ASSERT_TRUE(clienttest::registerRolvane());
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    // Runs after the locals of the test body are gone, so the lists have let go of their COM
    // objects before COM is shut down.
    void TearDown() override { CoUninitialize(); }

    testenv::ScopedRegistry registry;
    testenv::TempDir dir;
    testenv::MsgBoxAnswer boxes;
};

// Checks that the list's settings and arguments reach the real server and that its answers come
// back, with one customer discount, one vendor discount and one text block in the file.
TEST_F(RealContactManager, ReadsDiscountsAndTextsOfTheActiveDatabase)
{
    clienttest::TContactFile file(dir);
    // The number 7 ties the customer discount below to this contact. The vendor discount has no
    // such link.
    file.addContact(7, kContact);
    // The last argument hides a discount: false is read back as "v" and true, in the next line, as
    // "h".
    file.addCustomerDiscount(7, QStringLiteral("Project"), QStringLiteral("5"), false);
    file.addVendorDiscount(QStringLiteral("KRN"), QStringLiteral("Dealer"), QStringLiteral("30"), true);
    file.addTextBlock(QStringLiteral("de"), QStringLiteral("greeting"), QStringLiteral("Guten Tag"));

    TBasketRolvane list;
    list.setLanguage(QStringLiteral("de"));
    list.setDatabase(file.path());
    list.setActiveContactUID(kContact);
    // Expects an array with a single discount and turns it into "caption:value:v" or
    // "caption:value:h", for example "Project:5:v".
    const auto first = [](const com::Variant& pArray) {
        EXPECT_EQ(pArray.vt(), VT_ARRAY | VT_VARIANT);
        com::SafeArrayHolder array = com::SafeArrayHolder::copyOf(pArray.get()->parray);
        // In a zero-based array, an upper bound of 0 means exactly one element.
        EXPECT_EQ(array.upperBound(1), 0);
        const com::Variant element = array.getVariant({0});
        const auto discount = com::query<Rolvane::IDiscount>(element.get()->punkVal);
        com::BStr caption;
        double value = 0;
        // VARIANT_BOOL represents true as -1, so the value is tested for non-zero below and not
        // compared with 1.
        VARIANT_BOOL visible = 0;
        com::OleCheck(discount->get_Caption(caption.put()));
        com::OleCheck(discount->get_Value(&value));
        com::OleCheck(discount->get_Visible(&visible));
        return clienttest::qstring(caption.get()) + u':' + QString::number(value) + u':' +
               (visible ? u'v' : u'h');
    };
    const QString none;
    EXPECT_EQ(first(list.readDiscounts(QStringLiteral("KRN"), none, QStringLiteral("A1"), none)),
              QStringLiteral("Project:5:v"));
    EXPECT_EQ(first(list.readVendorDiscounts(QStringLiteral("KRN"), none, QStringLiteral("A1"), none)),
              QStringLiteral("Dealer:30:h"));

    const ComPtr<Rolvane::ITextManager> texts = list.getTextManager();
    ASSERT_TRUE(texts);
    com::BStr block;
    // The temporary strings live until the end of the full expression, so the raw pointers stay
    // valid during the call.
    com::OleCheck(texts->getTextBlock(clienttest::bstr(QStringLiteral("greeting")).get(),
                                      clienttest::bstr(QStringLiteral("de")).get(), block.put()));
    EXPECT_EQ(clienttest::qstring(block.get()), QStringLiteral("Guten Tag"));

    // Without a search the contact manager has no contact to answer for.
    TBaseContactItem item;
    item.setData(K::city, QStringLiteral("kept"));
    EXPECT_FALSE(list.readFromRvln(item));
    EXPECT_EQ(entries(item), QStringLiteral("city=kept"));
    EXPECT_EQ(boxes.count(), 0);
}

// Drives the whole path: the search opens the dialog, a handler fills it in and confirms, the list
// takes over the UID, and a following read returns that contact's data. A second, cancelled search
// must change nothing.
TEST_F(RealContactManager, SearchPicksAContactThroughTheRealDialogOwnedByTheHostWindow)
{
    const QString path = QString::fromStdString(dir.file("search.sqb"));
    {
        // The block ends the helper's use of the database before the contact manager opens the
        // same path.
        testdb::ContactDb db(path);
        testdb::fillSearchContacts(db);
    }
    // The host's main window holds the focus, so the dialog is owned by it.
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("tKal.basket"));
    auto* focused = new QLineEdit(&mainWindow);
    (new QVBoxLayout(&mainWindow))->addWidget(focused);
    mainWindow.show();
    mainWindow.activateWindow();
    // The dialog's owner depends on the active window, so the test cannot go on until the
    // activation has really happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    focused->setFocus();

    TBasketRolvane list;
    list.setLanguage(QStringLiteral("en"));
    list.setDatabase(path);
    list.setActiveContactUID(kContact);
    QWidget* owner = nullptr;
    // Has to be set up before selectFromRvln, which does not return until the dialog is closed.
    testenv::whenModalShown([&](QWidget* pDialog) {
        // Noted while the dialog is open and compared after the search has returned.
        owner = pDialog->parentWidget();
        // The apostrophe also checks that a quote in the search value does not break the search.
        QTest::keyClicks(pDialog->findChild<QLineEdit*>(QStringLiteral("edtSearchValue0")), QStringLiteral("O'Brien"));
        QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("btnStartSearch")), Qt::LeftButton);
        QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("btnSearchOK")), Qt::LeftButton);
    });
    EXPECT_TRUE(list.selectFromRvln());
    EXPECT_EQ(list.ActiveContactUID(), QStringLiteral("{UID-2}"));
    EXPECT_EQ(owner, &mainWindow);
    TBaseContactItem item;
    // Succeeds now because the search has left a picked contact in the object that the list keeps.
    EXPECT_TRUE(list.readFromRvln(item));
    EXPECT_EQ(item.getData(K::organization), QStringLiteral("O'Brien HQ"));
    EXPECT_EQ(item.getData(K::lastname), QStringLiteral("Brien"));

    // Cancelled: nothing picked, the active contact stays.
    testenv::whenModalShown([](QWidget* pDialog) {
        QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("btnSearchCancel")), Qt::LeftButton);
    });
    EXPECT_FALSE(list.selectFromRvln());
    EXPECT_EQ(list.ActiveContactUID(), QStringLiteral("{UID-2}"));
    EXPECT_EQ(boxes.count(), 0);
}

// Takes back the registration made in SetUp, so real COM activation fails and must lead to the
// same box and exception as the failing factory in the fake's tests.
TEST_F(RealContactManager, UnregisteredServerGivesTheCreationError)
{
    ASSERT_TRUE(clienttest::unregisterRolvane());
    TBasketRolvane list;
    ComPtr<Rolvane::IRolvane> own;
    EXPECT_FALSE(list.createRolvane(own, QStringLiteral("en")));
    EXPECT_FALSE(own);
    EXPECT_EQ(boxTexts(boxes), QStringList{kCreateFailed});
    EXPECT_THROW(list.getTextManager(), com::EOleException);
}

// Follows the number of loaded servers through use, release, second use and destruction of the
// list. An object still held would keep the module loaded.
TEST_F(RealContactManager, TheObjectIsReleasedBeforeTheServerIsUnloaded)
{
    clienttest::TContactFile file(dir);
    // Unloads servers left unused by earlier work, which could otherwise vanish during the test
    // and spoil the count taken next.
    CoFreeUnusedLibraries();
    const std::size_t before = com::loadedServerCount();
    {
        TBasketRolvane list;
        list.setDatabase(file.path());
        list.readVendorDiscounts(QStringLiteral("KRN"), {}, {}, {});
        ASSERT_TRUE(list.hasRolvane());
        // Held: the contact manager's module must stay.
        CoFreeUnusedLibraries();
        EXPECT_EQ(com::loadedServerCount(), before + 1);
        list.releaseRolvane();
        // Releasing the object only makes the module unloadable. This call does the unloading, so
        // it must come before the count.
        CoFreeUnusedLibraries();
        EXPECT_EQ(com::loadedServerCount(), before);

        // Use after a release activates the server anew, which leaves an object for the destructor
        // to let go of.
        list.readVendorDiscounts(QStringLiteral("KRN"), {}, {}, {});
        EXPECT_EQ(com::loadedServerCount(), before + 1);
    }
    // The destructor lets go as well.
    CoFreeUnusedLibraries();
    EXPECT_EQ(com::loadedServerCount(), before);
}

} // namespace
