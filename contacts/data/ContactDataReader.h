#pragma once
// Reads the data of the contact, address and person picked in the last contact search from a contact database:
// from the file itself (SQLite mode) or, when the file names an outside server (its ConnString), from that server
// through the query fragments stored in the file. The result is the list of (contact field key, value) pairs that
// the contact manager returns as its ContactDataArray, and whether an address was found. Every id reaches the
// statements as a bound parameter; the connection string is never shown or logged. Used by TRolvane. Depends on
// the SQLite wrapper, rvln_util, the string hash and the ODBC reader; no COM here.

#include "typelibs/Rolvane_TLB.h"

#include <QList>
#include <QPair>
#include <QString>

namespace contactdata {

// The ids picked in the last search; -1 when none.
struct SearchIds {
    qint32 contactId = -1;
    qint32 addressId = -1;
    qint32 personId = -1;
};

struct ContactData {
    bool found = false; // an address was found: only then are the pairs handed to the caller
    QList<QPair<QString, QString>> pairs;
};

// The address-type bit a typed read selects; 0 for atNone. Throws std::invalid_argument for a value outside the
// enumeration.
int addressTypeBitOf(Rolvane::AddressType type);

// Throws std::runtime_error ("No active search ID", "Contact not in active DB"), rvln::SqliteError or
// odbc::OdbcError. The file is opened read-only and never created.
ContactData readTypedContactData(const QString& databasePath, const SearchIds& ids, Rolvane::AddressType type);

} // namespace contactdata
