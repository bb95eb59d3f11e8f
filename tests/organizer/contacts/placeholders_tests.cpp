// The placeholders of front and end texts: the general form per contact, the fixed name codes, the date codes and
// the nodes they create, against the stand-in host's document tree.

#include "tests/organizer/data_fixture.h"

#include "organizer/contacts/TextPlaceholders.h"
#include "organizer/contacts/cBasketRolvane.h"

#include <gtest/gtest.h>

namespace K = ContactFieldKeys;

namespace {

class Placeholders : public BasketDataTest {
protected:
    Placeholders()
    {
        TBaseContactItem* account = contacts.addContact(ContactKeys::account);
        account->setDeviantContact(true);
        account->setData(K::salutation, QStringLiteral("Frau"));
        account->setData(K::title, QStringLiteral("Dr."));
        account->setData(K::firstname, QStringLiteral("Anna"));
        account->setData(K::lastname, QStringLiteral("Keller"));
        account->setData(K::organization, QStringLiteral("Keller AG"));
        account->setData(K::street, QStringLiteral("Hauptstr. 1"));
        account->setData(K::city, QStringLiteral("Bern"));
        // A value that looks like a placeholder is put in as it is.
        account->setData(K::additional, QStringLiteral("#account.city#"));
        // Not deviant, yet its own entries count.
        contacts.addContact(ContactKeys::shipping)->setData(K::street, QStringLiteral("Lagerweg 2"));
        TBaseContactItem* dealer = contacts.addContact(ContactKeys::dealer);
        dealer->setData(K::lastname, QStringLiteral("Brun"));
        dealer->setData(K::organization, QStringLiteral("Brun Möbel"));
        // No "consultant": its codes stay.
    }

    QString expand(const QString& pText) { return expandTextPlaceholders(pText, contacts, dom); }

    TBasketRolvane contacts;
};

TEST_F(Placeholders, ExpandsEveryFormAsSpecified)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Dear #ASLT# #ALNM#,", "Dear Frau Keller,"},
        {"#ATTL# #AFNM# #ALNM#, #AORG#", "Dr. Anna Keller, Keller AG"},
        {"#account.street#, #account.city#", "Hauptstr. 1, Bern"},
        {"[#account.fax#]", "[]"},                                   // a field the contact lacks leaves no trace
        {"#shipping.street#", "Lagerweg 2"},                         // a non-deviant contact's own entry
        {"#DORG#: #DLNM# #DFNM#.", "Brun Möbel: Brun ."},            // the dealer's codes, an empty first name
        {"#CLNM# #CORG#", "#CLNM# #CORG#"},                          // no consultant in the list
        {"#account.additional#", "#account.city#"},                  // a value is never searched again
        {"#account.street# #account.street#", "Hauptstr. 1 Hauptstr. 1"},
        // no closing "#": the account's later general placeholders stay, other contacts still expand
        {"#account.city# #shipping.street# #account.street", "Bern Lagerweg 2 #account.street"},
        {"#account.#city#", "#account.#city#"},                      // an empty field key ends the account's turn
        {"##", "##"},
        {"a # b ## c #", "a # b ## c #"},
        {"#", "#"},
        {"#Account.city# #alnm# #ALNM", "#Account.city# #alnm# #ALNM"}, // codes are case-sensitive
        {"#account.street city#", ""},                               // a field key runs to the next "#"
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(Placeholders, DateCodesReadTheDisplayTextsAndCreateMissingNodes)
{
    dom.setNode(dom.queryNode(QStringLiteral("/project/date"), nullptr, true).get(), QStringLiteral("text"),
                QStringLiteral("01.03.2026"));
    dom.setNode(dom.queryNode(QStringLiteral("/project/orderdate"), nullptr, true).get(), QStringLiteral("text"),
                QStringLiteral("05.03.2026"));

    EXPECT_EQ(expand(QStringLiteral("Offer #DPRJ#, order #DORD#, delivery [#DDLV#]")),
              QStringLiteral("Offer 01.03.2026, order 05.03.2026, delivery []"));
    EXPECT_EQ(dumpChildren(root().get()),
              QStringLiteral("project(date(text(\"01.03.2026\")) orderdate(text(\"05.03.2026\")) deliverydate(text))"));
}

TEST_F(Placeholders, AnyTextLooksUpTheDateNodesButAnEmptyOneTouchesNothing)
{
    EXPECT_EQ(expand(QString()), QString());
    EXPECT_EQ(dumpChildren(root().get()), QString());

    EXPECT_EQ(expand(QStringLiteral("No codes here")), QStringLiteral("No codes here"));
    EXPECT_EQ(dumpChildren(root().get()), QStringLiteral("project(date(text) deliverydate(text) orderdate(text))"));
}

TEST_F(Placeholders, WithoutProjectTheDatesAreEmpty)
{
    closeProject();
    EXPECT_EQ(expand(QStringLiteral("#ALNM# #DPRJ#.")), QStringLiteral("Keller ."));
}

} // namespace
