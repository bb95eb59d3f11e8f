#pragma once
// rvlnUpgrade: the structure check of a contact database file and its upgrade to the current version 1.2, run by
// the maintenance window when it opens a file in SQLite mode. The whole upgrade (all steps and the new version
// stamp) is one transaction: a failure leaves the file exactly as it was, so the next opening tries again. Every
// file it may write, also a current one, gets the standard indexes it lacks (rvlnIndexes); a read-only file is
// never written.
// Depends on the SQLite wrapper, the schema, the settings routines and the column routines.

#include "contacts/db/SqliteDatabase.h"

namespace rvln {

enum TUpgradeResult {
    urCurrent = 0,       // already version 1.2; nothing changed
    urUpgraded = 1,      // brought to version 1.2
    urWriteProtected = 2, // older, but the file may not or cannot be written; nothing changed
    urFailed = 3,        // a step failed; nothing changed
    urNotConnected = 4,  // the connection is not open
};

int upgradeDatabaseSchema(SqliteDatabase& pDb);

} // namespace rvln
