#pragma once
// rvlnOutlookImport: writes the marked rows of the mail-program import into a contact database and keeps the log
// of what it could not write. Per row: the contact (found by its short name, else created), its external ID, the
// address (found among the contact's own addresses by name and street, else created; it takes the offer type only
// when no other address of the contact has it) and a person under the address. Every value is bound. A failed
// step is logged and the import goes on, unless the engine ended the whole transaction (disk full, I/O error):
// then it stops; a failed commit rolls everything back. Depends on the SQLite wrapper, rvln_util and the
// translation facade; no Qt Widgets.

#include "contacts/io/rvlnOutlookRows.h"

#include "contacts/db/SqliteDatabase.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace rvln {

struct TOutlookImportOptions {
    bool Addresses = true;
    bool Persons = true; // only with Addresses
};

struct TOutlookImportOutcome {
    // Translated lines ("SKIPPED: Contact %s" ...), in the order they arose.
    QStringList Log;
    // The engine's message when the import stopped or its commit failed; nothing is written then.
    QString Error;
    bool Committed = false;
};

struct TOutlookImportEvents {
    std::function<void(int pTotal)> Started;
    // The row counter (from 1) and the number of marked rows.
    std::function<void(int pCounter, int pTotal)> Progress;
};

// Without a connected database (null or closed) the log holds "ERROR: No database open." and nothing is done.
TOutlookImportOutcome importOutlookRows(SqliteDatabase* pDb, const TOutlookRows& pRows,
                                        const TOutlookImportOptions& pOptions, const TOutlookImportEvents& pEvents = {});

// The log's place: "importoutlook.log" in the module's temp folder.
QString outlookImportLogPath();
// Writes the lines (UTF-8, one per line) under a new name in the folder and renames it over pPath, so whatever
// stood there (an earlier log, a planted link) is replaced, never written through. Throws std::runtime_error with
// the reason.
void writeOutlookImportLog(const QString& pPath, const QStringList& pLines);

} // namespace rvln
