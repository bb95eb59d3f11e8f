#pragma once
// rvlnContactStore: what the main window's Identification page reads and writes, without widgets: one contact
// (short name, external id, sales-tax id, type bits, sector), its checks before a save, a new contact, the
// deletion of a contact with everything that belongs to it, and the database's sector list. Every value is bound;
// each command that writes more than one row is one transaction, so a failure midway leaves nothing half done.
// A save writes only the row of its id: a row deleted meanwhile is an error, never a new row. In the server mode
// a contact is read from the server (odbc::Row of the "SearchContact" fragment) and never written.
// Depends on the SQLite wrapper, rvln_util and the ODBC reader's row; no widgets.

#include "contacts/data/OdbcConnection.h"
#include "contacts/db/SqliteDatabase.h"

#include <QList>
#include <QString>

#include <optional>

namespace rvln {

struct TContactData {
    qint64 ContactID = -1;
    QString ShortName;
    QString ExternalID;
    QString UStID;
    int ContactType = 0;  // bit 2^i for item i: Customer, Distributor, Manufacturer, Concern, Private
    QString SectorID;     // empty: no sector
};

// The contact with that id (texts trimmed, the external id of its ExternalIDs row); none when it is missing.
std::optional<TContactData> readContact(SqliteDatabase& pDb, qint64 pContactID);
// A server row of the contact fragment: the columns it has (trimmed), else empty texts; a customer.
TContactData serverContact(qint64 pContactID, const odbc::Row& pRow);

// The checks of a save, in the order they run.
enum class TContactCheck { Ok, NoName, NoType, NameTaken, ExternalIDTaken };
// Names and ids are compared trimmed and exactly (letter case counts); an empty external id is not checked.
TContactCheck checkContact(SqliteDatabase& pDb, const TContactData& pContact);

// Writes the contact's row and its external id (inserted, replaced, or deleted when empty) in one transaction
// and stamps LastChange. Throws SqliteError (nothing written) when the row is gone or a write fails.
void writeContact(SqliteDatabase& pDb, const TContactData& pContact);

// A new contact with the default sector and a new ContactUID; its id.
qint64 newContact(SqliteDatabase& pDb);

// Rows that the deletion of a contact takes with it.
struct TContactDependents {
    int ExternalIDs = 0;
    int Addresses = 0;
    int Discounts = 0;
    bool any() const { return ExternalIDs + Addresses + Discounts > 0; }
};
TContactDependents countContactDependents(SqliteDatabase& pDb, qint64 pContactID);
// Discounts, the persons of each address, the addresses, the external id and the contact, in one transaction.
// Text blocks naming the contact stay.
void deleteContact(SqliteDatabase& pDb, qint64 pContactID);

// ---- sectors ----

struct TSector {
    QString ID;
    QString Name;
};
// Every sector in table order, ids and names trimmed.
QList<TSector> readSectors(SqliteDatabase& pDb);

enum class TSectorNameCheck { Ok, Invalid, Exists };
// pName trimmed: empty is Invalid; Exists when a sector has exactly that (trimmed) name.
TSectorNameCheck checkNewSectorName(SqliteDatabase& pDb, const QString& pName);
// A new sector of that (trimmed) name; its id.
QString addSector(SqliteDatabase& pDb, const QString& pName);
void renameSector(SqliteDatabase& pDb, const QString& pSectorID, const QString& pName);
// The contacts whose SectorID is pSectorID.
int contactsOfSector(SqliteDatabase& pDb, const QString& pSectorID);
// Moves the sector's contacts to pDefaultID (a contact the move would break is skipped) and deletes the sector,
// in one transaction.
void deleteSector(SqliteDatabase& pDb, const QString& pSectorID, const QString& pDefaultID);

} // namespace rvln
