/*
 * Holds the tables, columns and indexes of the contact database as data and answers lookups on
 * them. The lists are static locals, built on first use and then shared by reference. Column names
 * are cut out of the declaration texts, so a changed declaration reaches declaredColumns and
 * standardColumns by itself.
 */
#include "contacts/db/rvlnSchema.h"

namespace rvln {

const QList<TTableDeclaration>& standardTables()
{
    static const QList<TTableDeclaration> tables = {
        {"Contacts", kContactsDeclaration},
        {"ExternalIDs", kExternalIDsDeclaration},
        {"Sectors", kSectorsDeclaration},
        {"Discounts", kDiscountsDeclaration},
        {"Addresses", kAddressesDeclaration},
        {"Persons", kPersonsDeclaration},
        {"IntSettings", kIntSettingsDeclaration},
        {"Textblocks", kTextblocksDeclaration},
    };
    return tables;
}

const QList<TIndexDeclaration>& standardIndexes()
{
    static const QList<TIndexDeclaration> indexes = {
        {"IX_Discounts_Contact", "Discounts", "ContactID, DiscountType"},
        {"IX_Discounts_Manufacturer", "Discounts", "ArticleManufacturer, DiscountType"},
        {"IX_Contacts_UID", "Contacts", "ContactUID"},
    };
    return indexes;
}

QString tableDeclaration(const QString& pTable)
{
    for (const TTableDeclaration& table : standardTables()) {
        if (pTable == QLatin1StringView(table.Name))
            return QString::fromLatin1(table.Columns);
    }
    return QString();
}

QStringList declaredColumns(const QString& pTable)
{
    QStringList names;
    const QString declaration = tableDeclaration(pTable);
    if (declaration.isEmpty())
        return names;
    // The split is purely textual: "ContactID INTEGER PRIMARY KEY,ExternalID VARCHAR" gives
    // ContactID and ExternalID. A type with a comma in it, such as NUMERIC(10,2), would yield a
    // false column.
    for (const QString& column : declaration.split(u','))
        names.append(column.section(u' ', 0, 0));
    return names;
}

QStringList standardColumns(const QString& pTable)
{
    if (pTable == u"Contacts")
        return declaredColumns(pTable);
    if (pTable == u"Addresses") {
        QStringList names = declaredColumns(pTable);
        // Name stands at index 2, so Name2 goes in at 3. Without Name in the declaration, indexOf
        // would give -1 and Name2 would land at the front.
        names.insert(names.indexOf(QStringLiteral("Name")) + 1, QStringLiteral("Name2"));
        return names;
    }
    if (pTable == u"Persons") {
        QStringList names = declaredColumns(pTable);
        names.insert(names.indexOf(QStringLiteral("Salutation1")) + 1, QStringLiteral("Salutation2"));
        return names;
    }
    return QStringList();
}

bool isUserColumnTable(const QString& pTable)
{
    return pTable == u"Contacts" || pTable == u"Addresses" || pTable == u"Persons";
}

} // namespace rvln
