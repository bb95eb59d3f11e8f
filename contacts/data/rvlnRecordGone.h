#pragma once
// rvlnRecordGone: the failure of a write to a record that was deleted since it was loaded (another window or
// connection removed it). The main window's pages and the additional fields report it like any engine failure,
// with the edits kept. Depends on the SQLite wrapper only.

#include "contacts/db/SqliteDatabase.h"

#include <QString>

namespace rvln {

// The engine's "not found" result code, carried by the error.
inline constexpr int kRecordGoneCode = 12;

// Throws SqliteError naming the table and id unless pFound.
void requireRecord(bool pFound, const QString& pTable, qint64 pID);

} // namespace rvln
