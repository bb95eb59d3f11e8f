#pragma once
// rvlnAddressStore: what the main window's Addresses page reads and writes, without widgets: one address of a
// contact, the contact's main address, the address types another address of the contact holds, a new address,
// the deletion of an address (its persons deleted or kept without an address, in one transaction) and the move
// to another contact, which drops the type bits an address of the target already holds (each type belongs to at
// most one address of a contact). A save writes only the row of its id. Depends on the SQLite wrapper, rvln_util
// and the ODBC reader's row; no widgets.

#include "contacts/data/OdbcConnection.h"
#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvln_util.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace rvln {

struct TAddressData {
    qint64 AddressID = -1;
    qint64 ContactID = -1;
    QString Name;
    QString Street;
    QString Postcode; // shown without a trailing "*"
    QString Postbox;  // shown without a trailing "*"
    QString City;
    QString Country;
    int AddressType = 0; // bit 2^i for item i: Offer, Shipping, Confirmation, Advisory, Assembly, Invoice
};

// The text without one trailing "*" (the mark some imports leave on postcodes and phone numbers).
QString withoutTrailingStar(const QString& pText);

std::optional<TAddressData> readAddress(SqliteDatabase& pDb, qint64 pAddressID);
// A server row of the address fragment: the columns it has (Postcode from "ZIP"), else empty; ContactID -1
// without such a column.
TAddressData serverAddress(qint64 pAddressID, const odbc::Row& pRow);

// The first address of the contact with the Offer bit, else its first address; -1 when it has none.
qint64 mainAddressOf(SqliteDatabase& pDb, qint64 pContactID);
// The types another address of the contact than pAddressID carries.
TAddressTypeSet takenAddressTypes(SqliteDatabase& pDb, qint64 pContactID, qint64 pAddressID);
// The rows of the contact's address list: AddressID, Name, Street, City (trimmed), ids above 0.
QList<QStringList> addressListRows(SqliteDatabase& pDb, qint64 pContactID);

// Writes the row of its id and stamps LastChange; the type bits another address of its contact holds are
// dropped. Throws SqliteError (nothing written) when the row is gone or the write fails.
void writeAddress(SqliteDatabase& pDb, const TAddressData& pAddress);
// A new address of the contact; its id.
qint64 newAddress(SqliteDatabase& pDb, qint64 pContactID);

int personsAtAddress(SqliteDatabase& pDb, qint64 pAddressID);
enum class TAddressPersons { Delete, Keep };
// Deletes the address; its persons are deleted or kept with an empty AddressID (a person the change would break
// is skipped); one transaction.
void deleteAddress(SqliteDatabase& pDb, qint64 pAddressID, TAddressPersons pPersons);

} // namespace rvln
