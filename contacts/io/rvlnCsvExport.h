#pragma once
// rvlnCsvExport: the contact database as a flat text file: one line per distinct combination of a contact with
// its external ID, sector and, as chosen, its addresses (with their persons) and its discounts. Fields are
// joined by ";" without quoting or escaping (a ";" or line break inside a value shifts that line for a reader,
// as the format has always been), lines end in CR LF, values are written as the database's text form (NULL as
// an empty field), UTF-8. The file is written under a temporary name and renamed into place only when complete,
// so a failed export leaves the old file as it was. Depends on the SQLite wrapper; no Qt Widgets.

#include "contacts/db/SqliteDatabase.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace rvln {

// No file can be written at the chosen name (the folder takes no new file, the file there cannot be replaced).
class ECsvFileNotSaved : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TCsvExportOptions {
    bool FieldNames = false;
    bool Addresses = true;
    bool Persons = true; // only with Addresses
    bool Discounts = true;
};

// The column names of the export in their order (the header line's fields).
QStringList csvColumnNames(const TCsvExportOptions& pOptions);

// The one statement of the export. A file without the UStID column (an older read-only file) gives empty values
// there.
QString csvExportQuery(SqliteDatabase& pDb, const TCsvExportOptions& pOptions);

// pName with pExtension appended unless its last characters, upper-cased, are the extension's (".CSV", ".SQB").
QString withExtension(const QString& pName, const QString& pExtension);

// Writes the export to pPath; returns the number of lines written (the header included). Throws ECsvFileNotSaved
// when nothing can be written there, SqliteError for a database failure and std::runtime_error for a failed
// write; the file at pPath is unchanged in every case.
qint64 writeCsvExport(SqliteDatabase& pDb, const TCsvExportOptions& pOptions, const QString& pPath);

} // namespace rvln
