/*
 * Collects the fields of a searched contact as key and value texts for a requested address type.
 * readTypedContactData opens the active database and reads its connection string, which decides
 * the source: the file's own tables, or a server reached over ODBC with queries built from
 * fragments in the file. Both paths put their values into a Collector under shared keys. They set
 * found only when an address row was read, so contact or person fields alone do not count as a
 * result.
 */
#include "contacts/data/ContactDataReader.h"

#include "contacts/data/ActiveDatabase.h"
#include "contacts/data/OdbcConnection.h"
#include "contacts/data/ServerFragment.h"
#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvlnSchema.h"
#include "contacts/db/rvln_util.h"
#include "contacts/runtime/hash.h"

#include <optional>

#include <stdexcept>

namespace contactdata {

namespace {

// Ties a key that callers see to the column that feeds it. For the file reads the order of a table
// also fixes the column positions, so columnList and takeColumns must be given the same table.
struct KeyColumn {
    const char* key;
    const char* column;
};

// Contact field keys shared with the Organizer and the columns of the file that feed them.
constexpr KeyColumn kAddressColumns[] = {
    {"organization", "Name"}, {"street", "Street"}, {"postcode", "Postcode"},
    {"pobox", "Postbox"},     {"city", "City"},     {"country", "Country"},
};
constexpr KeyColumn kPersonColumns[] = {
    {"lastname", "Name"},         {"firstname", "Forename"},   {"title", "Title"},
    {"salutation", "Salutation1"}, {"jobfunction", "Job"},     {"department", "Department"},
    {"gender", "Gender"},         {"birthdate", "Birthdate"},  {"language", "Language"},
    {"phone", "Phone1"},          {"mobile", "Phone2"},        {"privatephone", "Phone3"},
    {"fax", "Fax"},               {"email", "EMail1"},         {"privateemail", "EMail2"},
};
// The same keys from the server's fragments (fewer of them: the fragments carry no more).
constexpr KeyColumn kServerAddressColumns[] = {
    {"organization", "Name"}, {"city", "City"}, {"postcode", "ZIP"}, {"street", "Street"}, {"country", "Country"},
};
// Column names differ between the two sources: "lastname" comes from PName here but from Name in
// the file.
constexpr KeyColumn kServerPersonColumns[] = {
    {"email", "EMail1"},  {"privateemail", "EMail2"}, {"firstname", "PFName"}, {"lastname", "PName"},
    {"phone", "Phone1"},  {"mobile", "Phone2"},       {"privatephone", "Phone3"}, {"fax", "Fax"},
};

// The pairs are collected in the contact manager's string hash, whose iteration order is the order of the rows
// handed out; callers look rows up by key.
class Collector {
public:
    void put(const char* key, const QString& value) { m_hash.hashPutText(QString::fromLatin1(key), value); }
    QList<QPair<QString, QString>> pairs()
    {
        QList<QPair<QString, QString>> out;
        rvln::THashItem item;
        for (bool more = m_hash.hashFirst(item); more; more = m_hash.hashNext(item))
            out.append({item.Key, m_hash.hashItemText(item)});
        return out;
    }

private:
    rvln::TStringHash m_hash;
};

QString columnList(const KeyColumn* begin, const KeyColumn* end)
{
    QStringList names;
    for (const KeyColumn* c = begin; c != end; ++c)
        names << QString::fromLatin1(c->column);
    return names.join(QStringLiteral(", "));
}

// Columns are read by position, in the order of the list they were selected by.
template <std::size_t N>
void takeColumns(Collector& out, const rvln::SqliteStatement& q, int first, const KeyColumn (&columns)[N])
{
    // The address query selects AddressID ahead of the list, so it passes first = 1 and
    // "organization" is read from column 1. The person query has nothing ahead of its list and
    // passes 0.
    for (std::size_t i = 0; i < N; ++i)
        out.put(columns[i].key, q.text(first + int(i)));
}

// Server rows are read by column name, so the column order of the fragments does not matter here.
template <std::size_t N>
void takeColumns(Collector& out, const odbc::Row& row, const KeyColumn (&columns)[N])
{
    for (const KeyColumn& c : columns)
        out.put(c.key, row.value(QString::fromLatin1(c.column)));
}

// Reads contact, external id, address and person in that order. A missing contact throws, while a
// missing address only leaves found false; the pairs may then still hold contact and person
// fields. Without a type the picked address and person are read by their ids; with a type, the
// address is searched among those of the contact and the person follows from it.
ContactData readFromFile(rvln::SqliteDatabase& db, const SearchIds& ids, Rolvane::AddressType type)
{
    Collector out;
    ContactData result;
    {
        // Files that were never upgraded lack UStID; they still answer with everything else.
        const bool hasUStID = !db.fieldName(QStringLiteral("Contacts"), QStringLiteral("UStID")).isEmpty();
        rvln::SqliteStatement q(db, hasUStID ? QStringLiteral("SELECT ContactID, UStID FROM Contacts WHERE ContactID = ?1")
                                             : QStringLiteral("SELECT ContactID FROM Contacts WHERE ContactID = ?1"));
        q.bindInt(1, ids.contactId);
        if (!q.next())
            throw std::runtime_error("Contact not in active DB");
        // Column 1 exists only in the longer of the two queries, so this has to depend on the same
        // flag.
        if (hasUStID)
            out.put("salestaxID", q.text(1));
    }
    {
        rvln::SqliteStatement q(db, QStringLiteral("SELECT ExternalID FROM ExternalIDs WHERE ContactID = ?1"));
        q.bindInt(1, ids.contactId);
        // A contact without an external id gets no "customerID" pair at all, not one with an empty
        // value.
        if (q.next())
            out.put("customerID", q.text(0));
    }

    // atNone gives 0, which selects the picked address below. An unknown type throws here.
    const int bit = addressTypeBitOf(type);
    const QString addressColumns = columnList(std::begin(kAddressColumns), std::end(kAddressColumns));
    std::optional<qint64> addressId;
    {
        std::unique_ptr<rvln::SqliteStatement> q;
        if (bit == 0) {
            q = std::make_unique<rvln::SqliteStatement>(
                db, QStringLiteral("SELECT AddressID, %1 FROM Addresses WHERE AddressID = ?1").arg(addressColumns));
            q->bindInt(1, ids.addressId);
        } else {
            // Several addresses of one contact may still share a bit in an older file: the first one wins.
            q = std::make_unique<rvln::SqliteStatement>(
                db, QStringLiteral("SELECT AddressID, %1 FROM Addresses WHERE ContactID = ?1 AND (AddressType & ?2) <> 0 "
                                   "ORDER BY AddressID LIMIT 1")
                        .arg(addressColumns));
            q->bindInt(1, ids.contactId).bindInt(2, bit);
        }
        if (q->next()) {
            result.found = true;
            // Kept for the person query of a typed read, which needs the address that was found
            // and not the picked one.
            addressId = q->int64(0);
            takeColumns(out, *q, 1, kAddressColumns);
        }
    }

    const QString personColumns = columnList(std::begin(kPersonColumns), std::end(kPersonColumns));
    std::unique_ptr<rvln::SqliteStatement> q;
    if (bit == 0) {
        // The picked person is read even when its address is gone.
        q = std::make_unique<rvln::SqliteStatement>(
            db, QStringLiteral("SELECT %1 FROM Persons WHERE PersonID = ?1").arg(personColumns));
        q->bindInt(1, ids.personId);
    } else if (addressId) {
        // The picked person may belong to another address of the contact, so a typed read takes
        // the person with the lowest PersonID at the address found above.
        q = std::make_unique<rvln::SqliteStatement>(
            db, QStringLiteral("SELECT %1 FROM Persons WHERE AddressID = ?1 ORDER BY PersonID LIMIT 1").arg(personColumns));
        q->bindInt(1, *addressId);
    }
    // q is still null when a typed read found no address; the person is then skipped without a
    // query.
    if (q && q->next())
        takeColumns(out, *q, 0, kPersonColumns);

    result.pairs = out.pairs();
    return result;
}

// Answers from the server what readFromFile answers from the tables, with fewer keys. A contact
// that the server does not know is no error here: the result comes back with found false and no
// pairs, where the file read throws.
ContactData readFromServer(rvln::SqliteDatabase& db, const QString& connString, const SearchIds& ids,
                           Rolvane::AddressType type)
{
    addressTypeBitOf(type); // an unknown type fails before anything is read
    // The three queries are built from the local file before the connection is opened, so an
    // exception while building them comes before any contact with the server.
    const QString contactQuery = rvln::serverFragmentRowQuery(rvln::readServerFragment(db, "SearchContact"), "ContactID");
    const QString addressQuery = rvln::serverFragmentRowQuery(rvln::readServerFragment(db, "SearchAddress"), "AddressID");
    const QString personQuery = rvln::serverFragmentRowQuery(rvln::readServerFragment(db, "SearchPerson"), "PersonID");

    Collector out;
    ContactData result;
    odbc::OdbcConnection server(connString);
    const std::optional<odbc::Row> contact = server.firstRow(contactQuery, ids.contactId);
    // The fragments know only the picked address and person, so only the untyped reads and the offer address
    // (the one the search shows) are answered from the server.
    if (!contact || (type != Rolvane::atNone && type != Rolvane::atOffer))
        return result;
    out.put("customerID", contact->value(QStringLiteral("ExternalID")));
    if (const std::optional<odbc::Row> address = server.firstRow(addressQuery, ids.addressId)) {
        result.found = true;
        takeColumns(out, *address, kServerAddressColumns);
    }
    // The person is read even when the address is missing. Its fields then go into the pairs, but
    // found stays false.
    if (const std::optional<odbc::Row> person = server.firstRow(personQuery, ids.personId))
        takeColumns(out, *person, kServerPersonColumns);
    result.pairs = out.pairs();
    return result;
}

} // namespace

// The order of the enumerators is not the order of the bits: atOffer uses index 0, atDelivery 1
// and atInvoice 5. The switch has no default, so a number outside the enumeration, which a COM
// caller can pass, falls through to the throw.
int addressTypeBitOf(Rolvane::AddressType type)
{
    switch (type) {
    case Rolvane::atNone:
        return 0;
    case Rolvane::atDelivery:
        return rvln::addressTypeBit(1);
    case Rolvane::atConfirmation:
        return rvln::addressTypeBit(2);
    case Rolvane::atAdvisory:
        return rvln::addressTypeBit(3);
    case Rolvane::atAssembly:
        return rvln::addressTypeBit(4);
    case Rolvane::atOffer:
        return rvln::addressTypeBit(0);
    case Rolvane::atInvoice:
        return rvln::addressTypeBit(5);
    }
    throw std::invalid_argument("Unknown address type " + std::to_string(int(type)) + ".");
}

ContactData readTypedContactData(const QString& databasePath, const SearchIds& ids, Rolvane::AddressType type)
{
    // A negative contact id means that no search result is held. This is tested before the file is
    // opened, so the caller gets this error even when the database path is empty.
    if (ids.contactId < 0)
        throw std::runtime_error("No active search ID");
    rvln::SqliteDatabase db;
    openActiveDatabase(db, databasePath);
    const QString connString = rvln::readConnString(db);
    // Only the exact text of kNoValue selects the file's tables; whatever else readConnString
    // returns is used to connect to a server, and there is no fall-back to the file if that
    // connection fails.
    if (connString == QLatin1String(rvln::kNoValue))
        return readFromFile(db, ids, type);
    return readFromServer(db, connString, ids, type);
}

} // namespace contactdata
