#pragma once
// rvlnPersonStore: what the main window's Persons page reads and writes, without widgets: one contact person of
// an address, the address's first person and person list, a new person and the deletion of one. Gender is read
// without regard to letter case ("F" and "M" come from imports) and written "f", "m" or empty; the birth date is
// "dd.mm.yyyy" or empty; the language the two-letter code. A save writes only the row of its id.
// Depends on the SQLite wrapper, rvln_util and the ODBC reader's row; no widgets.

#include "contacts/data/OdbcConnection.h"
#include "contacts/db/SqliteDatabase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace rvln {

// The entries of the gender list, in list order.
enum class TGender { Unknown = 0, Female = 1, Male = 2 };
TGender genderOfText(const QString& pStored);
QString genderText(TGender pGender);

struct TPersonData {
    qint64 PersonID = -1;
    qint64 AddressID = -1;
    QString Name;
    QString Forename;
    QString Title;
    QString Salutation1;
    QString Job;
    QString Department;
    TGender Gender = TGender::Unknown;
    QDate Birthdate; // null: none (or no valid date stored)
    QString Language; // two-letter code or empty
    QString Phone1;   // the phones and the fax shown without a trailing "*"
    QString Phone2;
    QString Phone3;
    QString Fax;
    QString EMail1;
    QString EMail2;
};

std::optional<TPersonData> readPerson(SqliteDatabase& pDb, qint64 pPersonID);
// A server row of the person fragment ("PName", "PFName", ...): the columns it has, else empty; gender, birth date
// and language are not read; AddressID -1 without such a column.
TPersonData serverPerson(qint64 pPersonID, const odbc::Row& pRow);

// The first person of the address in table order; -1 when there is none.
qint64 firstPersonOf(SqliteDatabase& pDb, qint64 pAddressID);
// The rows of the address's person list: PersonID, Name, Forename, Job, Department (trimmed), ids above 0.
QList<QStringList> personListRows(SqliteDatabase& pDb, qint64 pAddressID);

// Writes the row of its id and stamps LastChange. Throws SqliteError (nothing written) when the row is gone.
void writePerson(SqliteDatabase& pDb, const TPersonData& pPerson);
qint64 newPerson(SqliteDatabase& pDb, qint64 pAddressID);
void deletePerson(SqliteDatabase& pDb, qint64 pPersonID);

} // namespace rvln
