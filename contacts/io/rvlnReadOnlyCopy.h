#pragma once
// rvlnReadOnlyCopy: a copy of the open contact database that the contact manager opens read-only (its
// WriteEnabled setting "0"), optionally compacted. The copy is taken with the engine's online backup from the
// open connection into a new file in the target's folder, marked and compacted there through its own connection,
// and renamed over the target only when complete; the caller's connection never leaves the source file, and the
// source itself is refused as a target (replacing it would pull the open file from under the manager). The copy
// itself is contacts/db/rvlnDatabaseCopy's. Depends on the SQLite wrapper; no Qt Widgets.

#include "contacts/db/SqliteDatabase.h"

#include <QString>

namespace rvln {

enum class TReadOnlyCopyResult {
    Copied,
    SameAsSource, // the target is the open database file (also through a link)
    CannotSave,   // no file can be made in the target's folder, the copy failed or the target cannot be replaced
};

// Whether pPath names the file pSource is open on (also through a link or "..").
bool isOpenDatabaseFile(const SqliteDatabase& pSource, const QString& pPath);

// Throws SqliteError when marking or compacting the copy fails; the target is then unchanged and no temporary
// file remains.
TReadOnlyCopyResult makeReadOnlyCopy(SqliteDatabase& pSource, const QString& pTarget, bool pVacuum);

} // namespace rvln
