#pragma once
// rvlnDatabaseCopy: a complete copy of the open database (the file part of "Save as" and of the read-only copy
// of the export): made by the engine's backup from the open connection into a temporary file beside the target,
// given its WriteEnabled setting there (and compacted when asked), and only then renamed over the target. A
// failure at any step leaves the target and the source as they were and nothing behind; the open file itself is
// never a target (on Linux replacing it would destroy the database the window works on). The windows ask for the
// name and show the message. Depends on the SQLite wrapper and the settings routines; no Qt Widgets.

#include "contacts/db/SqliteDatabase.h"

#include <QString>

namespace rvln {

enum class TDatabaseCopyResult {
    Copied,
    SameFile, // the target is the open database file (by device and inode: links and other spellings too)
    Failed,   // the folder takes no file, the disk is full, a statement failed, or the target cannot be replaced
};

// pSource must be connected; pWriteEnabled is the copy's WriteEnabled ("1" or "0"). Throws SqliteError when the
// setting or the compaction fails on the copy; the target is then unchanged and nothing is left behind.
TDatabaseCopyResult copyDatabase(SqliteDatabase& pSource, const QString& pTarget, const QString& pWriteEnabled,
                                 bool pVacuum = false);

// Both names exist and denote the same file.
bool isSameFile(const QString& pA, const QString& pB);

} // namespace rvln
