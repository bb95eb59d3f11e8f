// The contact frame in a test dialog: its tabs, the first contact's own data, deviant data per tab, picking a
// contact through the fake contact manager (and once through the real rolvane.so), the bus messages it answers
// and sends, and what it writes into the project and the host's project settings.

#include "tests/organizer/ui/frames_fixture.h"

#include "tests/organizer/contacts/client_fixture.h"

#include "host/app/DialogAnswerer.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "organizer/ui/frameContact.h"
#include "organizer/ui/frmAdress.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace K = ContactFieldKeys;

namespace {

using frametest::FramesTest;
using fakecm::TPairs;

// Serves both fixtures: the fake manager returns it as the picked contact, and the real database
// holds a contact under it.
const QString kPicked = QStringLiteral("{C0FFEE00-0000-0000-0000-000000000001}");
const QString kNoServer = QStringLiteral("No contact server component found.");

// Runs the contact frame against a fake contact manager that records its calls. The fake must be
// registered before open(), because creating the frame without a manager brings up a message box.
// Tests may fill contacts before opening, since the contact list belongs to the globals and not to
// the frame.
class ContactFrame : public FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        fake = std::make_unique<fakecm::TFakeContactManager>(dir);
        ASSERT_TRUE(registerModule(fakecm::kModule));
        global().Rolvane()->setDatabase(QStringLiteral("/data/contacts.sqb"));
    }

    TfrmContact& open()
    {
        frame = new TfrmContact;
        hostDialog(frame);
        return *frame;
    }
    // Opened and filled as the Organizer dialog does it.
    TfrmContact& openLoaded()
    {
        open();
        frame->loadPrjSettings();
        return *frame;
    }

    // Fits the single-line fields only. The description key belongs to the memo, a QPlainTextEdit,
    // so the cast would be wrong for it.
    QLineEdit* field(const QString& pKey) { return static_cast<QLineEdit*>(frame->frmAddress->fieldOf(pKey)); }
    void type(const QString& pKey, const QString& pText)
    {
        QLineEdit* edit = field(pKey);
        // Selecting first makes the typed text replace the old one. Typing goes key by key, so
        // once edits are announced a longer text may announce several; tests that count exactly
        // type one character.
        edit->selectAll();
        QTest::keyClicks(edit, pText);
    }
    void clickTab(int pIdx)
    {
        QTest::mouseClick(frame->pcContacts, Qt::LeftButton, {}, frame->pcContacts->tabRect(pIdx).center());
        ASSERT_EQ(frame->pcContacts->currentIndex(), pIdx);
    }
    // Clicks near the left edge, where the tick mark is. A QCheckBox reacts only on its mark and
    // label, so the middle of a box stretched across the frame could miss both.
    void clickBox() { QTest::mouseClick(frame->cbxDiffContact, Qt::LeftButton, {}, QPoint(8, frame->cbxDiffContact->height() / 2)); }
    void clickChoose() { QTest::mouseClick(frame->frmAddress->chooseContactButton(), Qt::LeftButton); }

    // Hands out the live object that the frame's tabs refer to, not a copy. Changes made here
    // reach the frame's data directly, and what the frame stores can be read back through the same
    // reference.
    TBaseContactItem& contact(const QString& pKey) { return *global().Rolvane()->getContact(pKey); }
    // The text of a node below the plug-in data root; nullopt when it is missing.
    std::optional<QString> node(const QString& pPath)
    {
        QString text;
        // Keeps a missing node apart from one with empty text; the tests for "nothing was written"
        // depend on that difference.
        if (!global().BskDOM()->query(pPath, nullptr, text))
            return std::nullopt;
        return text;
    }
    // The host calls on the customer number and the address block.
    QStringList settingsCalls()
    {
        QStringList lines;
        for (const QString& line : host->calls())
            if (line.startsWith(QStringLiteral("ProjectSettingsCustomer.")) ||
                line.startsWith(QStringLiteral("ProjectSettingsAddress.")))
                lines.append(line);
        return lines;
    }
    QString calls() { return fake->calls().join(QStringLiteral(" | ")); }
    // The calls of the contact manager's creation, as the contact list makes them.
    QString creation() { return QStringLiteral("create | setGUILanguage(") + global().Rolvane()->Language() + u')'; }

    std::unique_ptr<fakecm::TFakeContactManager> fake;
    TfrmContact* frame = nullptr;
};

TEST_F(ContactFrame, TabsAreTheConfiguredKeysAndTheFirstIsSelected)
{
    open();
    QStringList captions;
    for (int i = 0; i < frame->pcContacts->count(); ++i) {
        captions.append(frame->pcContacts->tabText(i));
        // A tab carries a pointer to its contact, so tab order, AdrKeys() order and contact list
        // must agree. A contact replaced while the frame is open would leave its tab pointing at
        // the old object.
        EXPECT_EQ(frame->pcContacts->tabData(i).value<void*>(), global().Rolvane()->getContact(global().AdrKeys()[i]));
    }
    EXPECT_EQ(captions, (QStringList{"account", "invoice", "shipping", "confirmation", "advisory", "assembly"}));
    EXPECT_EQ(frame->pcContacts->currentIndex(), 0);
    EXPECT_EQ(frame->currentContact(), &contact(ContactKeys::account));
    EXPECT_FALSE(frame->cbxDiffContact->isVisible());
    EXPECT_EQ(frame->acChooseContact->text(), QStringLiteral("Choose contact"));
    EXPECT_EQ(frame->cbxDiffContact->text(), QStringLiteral("Deviant contact data"));
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
}

TEST_F(ContactFrame, WithoutTheContactManagerEachCreationSaysSoOnce)
{
    // Undoes the registration made in SetUp by running the registration program with /u. It has to
    // happen before open(), as the frame looks for the manager when it is created.
    ASSERT_EQ(testenv::runProgram(QStringLiteral(BIN_DIR "/vendrak"), {fakecm::kModule, QStringLiteral("/u")}).exitCode, 0);
    ASSERT_FALSE(TfrmContact::isRolvaneRegistered());
    open();
    EXPECT_EQ(boxTexts(), QStringList{kNoServer});
    frame->loadPrjSettings();
    EXPECT_TRUE(frame->frmAddress->fieldOf(K::lastname)->isEnabled()) << "the frame stays usable";
    // A second frame brings up its own message. The total of exactly two also shows that
    // loadPrjSettings on the first frame added none.
    TfrmContact second;
    EXPECT_EQ(boxTexts(), (QStringList{kNoServer, kNoServer}));
}

TEST_F(ContactFrame, TheFirstTabOfANewProjectIsEditableAndStored)
{
    openLoaded();
    ASSERT_FALSE(contact(ContactKeys::account).DeviantContact());
    EXPECT_TRUE(field(K::lastname)->isEnabled());
    // The contact is not marked deviant yet, but the first tab has no other contact to fall back
    // on. Its box is therefore ticked and hidden, which keeps the fields editable.
    EXPECT_TRUE(frame->cbxDiffContact->isChecked());
    EXPECT_FALSE(frame->cbxDiffContact->isVisible());

    type(K::customerID, QStringLiteral("K-17"));
    type(K::lastname, QStringLiteral("Keller"));
    // Saving does three things checked below: it marks the contact deviant, writes it into the
    // plug-in's own data, and passes it to the host, where the customer number is kept apart from
    // the address.
    frame->savePrjSettings();

    EXPECT_TRUE(contact(ContactKeys::account).DeviantContact());
    EXPECT_EQ(node(QStringLiteral("/addresses/account/lastname")), QStringLiteral("Keller"));
    EXPECT_EQ(node(QStringLiteral("/addresses/account/deviantContact")), QStringLiteral("1"));
    EXPECT_EQ(project().settings.address.lastName, QStringLiteral("Keller"));
    EXPECT_EQ(project().settings.customerNumber, QStringLiteral("K-17"));
}

TEST_F(ContactFrame, AddressFieldsReportOnlyAfterActivateWhileBoxAndButtonReportAtOnce)
{
    openLoaded();
    type(K::lastname, QStringLiteral("Keller"));
    EXPECT_EQ(editedCount(), 0);

    clickTab(1);
    // Ticking copies the account into this tab and refills the fields, yet the count is 1: only
    // the click is announced, not the field changes it causes. It also enables the street field
    // that is typed into below.
    clickBox();
    EXPECT_EQ(editedCount(), 1) << "the check box reports before activate";

    clearBus();
    frame->activate();
    type(K::street, QStringLiteral("W"));
    EXPECT_EQ(editedCount(), 1);
}

TEST_F(ContactFrame, ANonDeviantTabShowsTheFirstContactUntilTheBoxCopiesIt)
{
    TBaseContactItem& account = contact(ContactKeys::account);
    account.setDeviantContact(true);
    account.setData(K::lastname, QStringLiteral("Keller"));
    account.setData(K::city, QStringLiteral("Bern"));
    TBaseContactItem& invoice = contact(ContactKeys::invoice);
    // A contact that is not deviant can still hold data of its own. The tab must show the
    // account's Bern instead, and ticking the box then replaces this city.
    invoice.setData(K::city, QStringLiteral("own but unused"));
    openLoaded();
    global().Rolvane()->saveAllToDOM();

    clickTab(1);
    EXPECT_EQ(field(K::city)->text(), QStringLiteral("Bern"));
    EXPECT_FALSE(field(K::city)->isEnabled());
    EXPECT_TRUE(frame->frmAddress->chooseContactButton()->isEnabled());
    EXPECT_TRUE(frame->cbxDiffContact->isVisible());
    EXPECT_FALSE(frame->cbxDiffContact->isChecked());
    testenv::saveScreenshot(dialog.get(), QStringLiteral("frameContact"));

    // The tick copies the whole account, its kind included. That kind matters later, because a tab
    // with the account's kind also picks contacts the way the account does.
    clickBox();
    EXPECT_TRUE(invoice.DeviantContact());
    EXPECT_EQ(invoice.getData(K::lastname), QStringLiteral("Keller"));
    EXPECT_EQ(invoice.getData(K::city), QStringLiteral("Bern"));
    EXPECT_EQ(invoice.ContactType(), Rolvane::atOffer) << "the copy takes the account's kind";
    EXPECT_TRUE(field(K::city)->isEnabled());

    // Setting the box from the program runs no switch.
    frame->cbxDiffContact->setChecked(false);
    EXPECT_TRUE(invoice.DeviantContact());
    EXPECT_EQ(invoice.getData(K::lastname), QStringLiteral("Keller"));
}

TEST_F(ContactFrame, LeavingATabStoresItOnlyWhileItsBoxIsTicked)
{
    contact(ContactKeys::account).setData(K::street, QStringLiteral("Hauptstr. 1"));
    openLoaded();
    frame->activate();

    clickTab(2);
    clickBox();
    // Typed while the box is ticked, then dropped by unticking. Shipping must end up with the
    // account's Hauptstr. 1, so the switch of tabs afterwards may not store Lagerweg 9.
    type(K::street, QStringLiteral("Lagerweg 9"));
    clickBox(); // unticked: back to the account's data
    clickTab(3);
    const TBaseContactItem& shipping = contact(ContactKeys::shipping);
    EXPECT_FALSE(shipping.DeviantContact());
    EXPECT_EQ(shipping.getData(K::street), QStringLiteral("Hauptstr. 1"));

    clickBox();
    type(K::street, QStringLiteral("Confirm 4"));
    // Leaving the tab is what stores the typed street; no save is called. The last check reads the
    // account's street in the first tab, which shows that the text went to the tab being left and
    // not to the one being entered.
    clickTab(0);
    const TBaseContactItem& confirmation = contact(ContactKeys::confirmation);
    EXPECT_TRUE(confirmation.DeviantContact());
    EXPECT_EQ(confirmation.getData(K::street), QStringLiteral("Confirm 4"));
    EXPECT_EQ(field(K::street)->text(), QStringLiteral("Hauptstr. 1"));
}

TEST_F(ContactFrame, PickingTheAccountFillsTheOtherTypedAddresses)
{
    fake->setSearch(0, true, kPicked);
    fake->setContact({{K::lastname, QStringLiteral("Keller")}, {K::city, QStringLiteral("Bern")}});
    fake->setTyped(Rolvane::atDelivery, {{K::street, QStringLiteral("Lagerweg 2")}});
    // Confirmation is made deviant below, so its typed address must not be fetched at all. If the
    // frame asked for it anyway, this text would replace "own" and a call with type 2 would appear
    // in the log.
    fake->setTyped(Rolvane::atConfirmation, {{K::street, QStringLiteral("never asked")}});
    fake->setTyped(Rolvane::atAdvisory, {{K::street, QStringLiteral("Beratung 3")}});
    TBaseContactItem& confirmation = contact(ContactKeys::confirmation);
    confirmation.setDeviantContact(true);
    confirmation.setData(K::street, QStringLiteral("own"));
    openLoaded();
    clearBus();

    clickChoose();

    const TBaseContactItem& account = contact(ContactKeys::account);
    EXPECT_TRUE(account.DeviantContact());
    EXPECT_EQ(account.getData(K::lastname), QStringLiteral("Keller"));
    EXPECT_EQ(global().Rolvane()->ActiveContactUID(), kPicked);
    EXPECT_EQ(node(QStringLiteral("/addresses/account/city")), QStringLiteral("Bern")) << "written at once";
    EXPECT_EQ(field(K::lastname)->text(), QStringLiteral("Keller"));

    EXPECT_TRUE(contact(ContactKeys::shipping).DeviantContact());
    EXPECT_EQ(contact(ContactKeys::shipping).getData(K::street), QStringLiteral("Lagerweg 2"));
    EXPECT_TRUE(contact(ContactKeys::advisory).DeviantContact());
    EXPECT_EQ(confirmation.getData(K::street), QStringLiteral("own"));
    EXPECT_FALSE(contact(ContactKeys::assembly).DeviantContact()) << "no address of that type";
    EXPECT_FALSE(contact(ContactKeys::invoice).DeviantContact()) << "invoice is never filled";
    // After the main contact, a typed address is read for shipping (1), advisory (3) and assembly
    // (4). Type 2 is missing because confirmation already has data of its own, and there is no
    // request for invoice.
    EXPECT_EQ(calls(), creation() + QStringLiteral(" | selectActiveDB(/data/contacts.sqb) | showSearchGUI | "
                                                   "readContactData | readTypedContactData(1) | "
                                                   "readTypedContactData(3) | readTypedContactData(4)"));
    // One pick is one edit, however many contacts it filled. The frame was never activated here,
    // so the button reports without that.
    EXPECT_EQ(editedCount(), 1);
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
}

TEST_F(ContactFrame, ATabSwitchedToDeviantPicksLikeTheAccount)
{
    fake->setSearch(0, true, kPicked);
    fake->setContact({{K::lastname, QStringLiteral("Lager AG")}});
    fake->setTyped(Rolvane::atConfirmation, {{K::street, QStringLiteral("Bestätigung 4")}});
    openLoaded();
    clickTab(2);
    // Ticking gives shipping the account's kind, and the pick follows the kind rather than the
    // tab. Shipping gets the main contact and is deviant itself, so type 1 is left out and types
    // 2, 3 and 4 are read.
    clickBox();
    ASSERT_EQ(contact(ContactKeys::shipping).ContactType(), Rolvane::atOffer);

    clickChoose();
    EXPECT_EQ(contact(ContactKeys::shipping).getData(K::lastname), QStringLiteral("Lager AG"));
    EXPECT_EQ(contact(ContactKeys::confirmation).getData(K::street), QStringLiteral("Bestätigung 4"));
    EXPECT_TRUE(calls().endsWith(QStringLiteral("readContactData | readTypedContactData(2) | "
                                                "readTypedContactData(3) | readTypedContactData(4)")))
        << calls().toStdString();
}

TEST_F(ContactFrame, ASearchThatPicksNothingChangesNothing)
{
    // Three ways to end without a contact. Cancelling and a failing search stay silent; only a
    // refused database shows a message, and then the search window is not opened, so the log ends
    // with selectActiveDB.
    const struct {
        const char* name;
        std::function<void(fakecm::TFakeContactManager&)> setUp;
        QStringList boxes;
        const char* calls;
    } cases[] = {
        {"cancelled", [](fakecm::TFakeContactManager& f) { f.setSearch(0, false); }, {},
         "selectActiveDB(/data/contacts.sqb) | showSearchGUI"},
        {"search failed", [](fakecm::TFakeContactManager& f) { f.setFailing({QStringLiteral("showSearchGUI")}); },
         {}, "selectActiveDB(/data/contacts.sqb) | showSearchGUI"},
        {"database refused", [](fakecm::TFakeContactManager& f) { f.setFailing({QStringLiteral("selectActiveDB")}); },
         {QStringLiteral("Could not get address data from contact server.")}, "selectActiveDB(/data/contacts.sqb)"},
    };
    TBaseContactItem& account = contact(ContactKeys::account);
    account.setData(K::lastname, QStringLiteral("Before"));
    openLoaded();
    for (const auto& c : cases) {
        c.setUp(*fake);
        // Offers a contact that would be visible if the frame read it in spite of the failed
        // search.
        fake->setContact({{K::lastname, QStringLiteral("After")}});
        fake->clearCalls();
        clearBus();
        const int boxesBefore = boxes.count();
        clickChoose();
        EXPECT_EQ(account.getData(K::lastname), QStringLiteral("Before")) << c.name;
        EXPECT_EQ(editedCount(), 0) << c.name;
        // Messages add up over the cases, so only those that came after the click are compared.
        EXPECT_EQ(boxTexts().mid(boxesBefore), c.boxes) << c.name;
        EXPECT_TRUE(calls().endsWith(QString::fromLatin1(c.calls))) << c.name << ": " << calls().toStdString();
        EXPECT_EQ(node(QStringLiteral("/addresses/account/lastname")), std::nullopt) << c.name;
        // The failure setting would otherwise carry over into the next case.
        fake->setFailing({});
    }
}

TEST_F(ContactFrame, StoreAndReloadMessagesAndEveryMessageGoesOn)
{
    openLoaded();
    type(K::lastname, QStringLiteral("Stored"));
    // Message 500 makes the frame store the shown contact, in the plug-in's data as well as in the
    // host's settings, without savePrjSettings being called by the test.
    getAppEventMng()->sendAppMessage(500);
    EXPECT_EQ(node(QStringLiteral("/addresses/account/lastname")), QStringLiteral("Stored"));
    EXPECT_EQ(project().settings.address.lastName, QStringLiteral("Stored"));

    clickTab(1);
    const auto account = global().BskDOM()->queryNode(QStringLiteral("/addresses/account"), nullptr, false);
    // Changes the stored data behind the frame's back while another tab is open. Message 600 must
    // then read it again, update both contact and field, and return to the first tab.
    global().BskDOM()->setNode(account.get(), K::lastname, QStringLiteral("Reloaded"));
    getAppEventMng()->sendAppMessage(600);
    EXPECT_EQ(frame->pcContacts->currentIndex(), 0);
    EXPECT_EQ(field(K::lastname)->text(), QStringLiteral("Reloaded"));
    EXPECT_EQ(contact(ContactKeys::account).getData(K::lastname), QStringLiteral("Reloaded"));

    // Exactly these two arrive: the typing came before activate(), and changing tabs announces
    // nothing.
    EXPECT_EQ(busMessages(), (std::vector<std::uint32_t>{500, 600})) << "the frame passes both on";
}

TEST_F(ContactFrame, ProjectSettingsGetTheFirstContactInTheirOrder)
{
    project().settings.address.email = QStringLiteral("keep@example.com");
    project().settings.address.jobFunction = QStringLiteral("keep");
    project().settings.address.phone = QStringLiteral("keep");
    TBaseContactItem& account = contact(ContactKeys::account);
    account.setDeviantContact(true);
    // State, language and job function have no field in the address form. They are set on the
    // contact directly, so the first two can reach the host only if loading and saving leave keys
    // without a field untouched.
    const QString keys[] = {K::customerID, K::title,   K::firstname, K::lastname, K::organization, K::street,
                            K::city,       K::state,   K::postcode,  K::pobox,    K::country,      K::language,
                            K::mobile,     K::fax,     K::department, K::email,   K::phone,        K::jobfunction};
    for (const QString& key : keys)
        account.setData(key, key + QStringLiteral("-v"));
    openLoaded();
    // Drops the calls made while loading, so the list below holds those of the save alone.
    host->clearCalls();
    frame->savePrjSettings();

    // Eighteen keys give 17 calls: e-mail, phone and job function are not passed on, which leaves
    // 15, and postcode and PO box are each written twice, the second time to PostCode2 and POBox2.
    // The order is part of the check.
    EXPECT_EQ(settingsCalls(),
              (QStringList{"ProjectSettingsCustomer.put_CustomerNumber(customerID-v)",
                           "ProjectSettingsAddress.put_Salutation(title-v)",
                           "ProjectSettingsAddress.put_FirstName(firstname-v)",
                           "ProjectSettingsAddress.put_LastName(lastname-v)",
                           "ProjectSettingsAddress.put_Organization(organization-v)",
                           "ProjectSettingsAddress.put_Street(street-v)",
                           "ProjectSettingsAddress.put_City(city-v)",
                           "ProjectSettingsAddress.put_State(state-v)",
                           "ProjectSettingsAddress.put_PostCode(postcode-v)",
                           "ProjectSettingsAddress.put_POBox(pobox-v)",
                           "ProjectSettingsAddress.put_PostCode2(postcode-v)",
                           "ProjectSettingsAddress.put_POBox2(pobox-v)",
                           "ProjectSettingsAddress.put_Country(country-v)",
                           "ProjectSettingsAddress.put_Language(language-v)",
                           "ProjectSettingsAddress.put_Mobile(mobile-v)",
                           "ProjectSettingsAddress.put_Fax(fax-v)",
                           "ProjectSettingsAddress.put_Department(department-v)"}));
    const host::ProjectAddress& address = project().settings.address;
    EXPECT_EQ(address.mobile, QStringLiteral("mobile-v"));
    EXPECT_EQ(address.postCode2, QStringLiteral("postcode-v"));
    EXPECT_EQ(address.email, QStringLiteral("keep@example.com"));
    EXPECT_EQ(address.phone, QStringLiteral("keep"));
    EXPECT_EQ(address.jobFunction, QStringLiteral("keep"));
}

TEST_F(ContactFrame, WithoutHostNothingLoadsOrStores)
{
    open();
    // The frame is created with the host present and loses it afterwards, so loading and saving
    // have to cope with a host that went away.
    detach();
    contact(ContactKeys::account).setData(K::lastname, QStringLiteral("kept"));
    frame->loadPrjSettings();
    // An index of -1 stands for no tab. Both calls with it must return without touching a contact.
    frame->loadContact(-1);
    EXPECT_EQ(field(K::lastname)->text(), QString());
    frame->savePrjSettings();
    frame->saveContact(-1);
    // The field is empty while the contact holds a name, so a save that went through would have
    // erased it.
    EXPECT_EQ(contact(ContactKeys::account).getData(K::lastname), QStringLiteral("kept"));
    EXPECT_EQ(project().settings.address.lastName, QString());
}

// The real contact manager: "..." opens its search window, which the answerer cancels as a user would; the
// search ends picking nothing.
class RealContactManagerFrame : public FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        ASSERT_TRUE(registerModule(rolvaneModule()));
        database = std::make_unique<clienttest::TContactFile>(dir);
        // With a contact in the database, the empty result can only come from cancelling the
        // search, not from a lack of data.
        database->addContact(1, kPicked);
        global().Rolvane()->setDatabase(database->path());
    }

    std::unique_ptr<clienttest::TContactFile> database;
};

TEST_F(RealContactManagerFrame, ChoosingEndsAsACancelledSearch)
{
    auto* frame = new TfrmContact;
    hostDialog(frame);
    // Must exist before the click, which does not return until the search window has closed.
    host::app::DialogAnswerer answerer({}); // every window opened from now on is cancelled
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
    frame->loadPrjSettings();
    TBaseContactItem& account = *global().Rolvane()->getContact(ContactKeys::account);
    account.setData(K::lastname, QStringLiteral("Before"));
    clearBus();

    QTest::mouseClick(frame->frmAddress->chooseContactButton(), Qt::LeftButton);

    EXPECT_EQ(account.getData(K::lastname), QStringLiteral("Before"));
    EXPECT_FALSE(account.DeviantContact());
    EXPECT_EQ(global().Rolvane()->ActiveContactUID(), QString());
    EXPECT_EQ(editedCount(), 0);
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(global().Rolvane()->hasRolvane()) << "the contact manager was asked";
    // Its search window opened once and was cancelled.
    ASSERT_EQ(answerer.records().size(), 1u);
    EXPECT_EQ(answerer.records().front().answer, QString());
    // Lets go of the real contact manager while the globals and its database still exist, before
    // the fixture takes them down.
    global().Rolvane()->releaseRolvane();
}

} // namespace
