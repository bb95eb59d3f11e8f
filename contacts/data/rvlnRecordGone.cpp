/*
 * Turns a write that found no row into an SqliteError carrying kRecordGoneCode.
 */
#include "contacts/data/rvlnRecordGone.h"

namespace rvln {

void requireRecord(bool pFound, const QString& pTable, qint64 pID)
{
    if (!pFound)
        throw SqliteError(QStringLiteral("The %1 row %2 no longer exists").arg(pTable).arg(pID), kRecordGoneCode);
}

} // namespace rvln
