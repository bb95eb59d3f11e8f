#pragma once
// rvlnDatabaseCopy: the file part of "Save as": a complete copy of the open database, made by the engine's backup
// from the open connection into a temporary file beside the target, write-enabled there (WriteEnabled "1") and
// only then renamed over the target. A failure at any step leaves the target and the source as they were and
// nothing behind; the open file itself is never a target (on Linux replacing it would destroy the database the
// window works on). The window asks for the name and shows the message. Depends on the SQLite wrapper and the
// settings routines; no Qt Widgets.

#include "contacts/db/SqliteDatabase.h"

#include <QString>

namespace rvln {

enum class TDatabaseCopyResult {
    Copied,
    SameFile, // the target is the open database file (by device and inode: links and other spellings too)
    Failed,   // the folder takes no file, the disk is full, a statement failed, or the target cannot be replaced
};

// pSource must be connected.
TDatabaseCopyResult copyDatabaseWriteEnabled(SqliteDatabase& pSource, const QString& pTarget);

// Both names exist and denote the same file.
bool isSameFile(const QString& pA, const QString& pB);

} // namespace rvln
