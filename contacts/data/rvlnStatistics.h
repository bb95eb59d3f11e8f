#pragma once
// rvlnStatistics: the text of the statistics window: row counts of the contact tables, rows that belong to
// nothing, contacts without address and addresses without person, the write-protection state and the time of the
// last change. Depends on the SQLite wrapper, rvln_util and the translation facade; no Qt Widgets.

#include "contacts/db/SqliteDatabase.h"

#include <QStringList>

namespace rvln {

// The report's lines; none without a connected database. Throws SqliteError when a count cannot be taken.
QStringList statisticsReport(SqliteDatabase* pDb);

// A stored LastChange ("dd.mm.yyyy.hh.mm.ss") as "yyyy-mm-dd hh:mm:ss"; a text of another form as it stands.
QString lastChangeForReport(const QString& pStored);

} // namespace rvln
