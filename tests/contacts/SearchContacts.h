#pragma once
// The contacts the search tests look for, written into a test's contact file: names with an apostrophe, "&", "%",
// "_" and "?", a contact of type 0 (never found) and one of the hidden type "Private", one without address, and
// one contact with two persons of one name and a third person at one address. Ids: contacts 1 to 10, addresses
// 10 + the contact's id, persons from 101.

#include "tests/contacts/ContactDbFixture.h"

namespace testdb {

inline void fillSearchContacts(ContactDb& db)
{
    struct Contact {
        int id;
        const char* name;
        int type;
    };
    const Contact contacts[] = {
        {1, "Müller & Söhne", 1}, {2, "O'Brien", 2}, {3, "Nobody", 0},   {4, "Privat Paul", 16},
        {5, "AxyB", 1},           {6, "ZAxB", 1},    {7, "AB-Zwei", 1}, {8, "Ohne Adresse", 4},
        {9, "50% off_x", 8},      {10, "wer?", 1},
    };
    for (const Contact& c : contacts)
        db.insert("Contacts", {{"ContactID", c.id}, {"ShortName", QString::fromUtf8(c.name)}, {"ContactType", c.type},
                               {"ContactUID", QStringLiteral("{UID-%1}").arg(c.id)}});
    db.insert("ExternalIDs", {{"ContactID", 1}, {"ExternalID", "K-1"}});
    for (const Contact& c : contacts) {
        if (c.id == 8)
            continue;
        db.insert("Addresses", {{"AddressID", 10 + c.id}, {"ContactID", c.id},
                                {"Name", QString::fromUtf8(c.name) + QStringLiteral(" HQ")},
                                {"City", c.id == 1 ? "Berlin" : "Köln"}, {"Street", "Weg 1"}});
    }
    db.insert("Persons", {{"PersonID", 101}, {"AddressID", 11}, {"Name", "Schmidt"}, {"Forename", "Anna"}});
    db.insert("Persons", {{"PersonID", 102}, {"AddressID", 11}, {"Name", "Schmidt"}, {"Forename", "Anna"}});
    db.insert("Persons", {{"PersonID", 103}, {"AddressID", 11}, {"Name", "Meier"}, {"Forename", "Paul"}});
    db.insert("Persons", {{"PersonID", 104}, {"AddressID", 12}, {"Name", "Brien"}, {"Forename", "Ann"}});
    db.insert("Discounts", {{"DiscountID", 1}, {"Name", "Rahmen"}, {"ContactID", 1}, {"DiscountRel", "12.5"}});
    db.insert("Discounts", {{"DiscountID", 2}, {"Name", "Lieferant"}, {"ContactID", 1}, {"DiscountType", 2},
                            {"DiscountRel", "3"}});
}

} // namespace testdb
