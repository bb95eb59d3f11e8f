/*
 * Hands the copying to copyDatabase and translates its result into this interface's own codes;
 * exceptions pass through to the caller.
 */
#include "contacts/io/rvlnReadOnlyCopy.h"

#include "contacts/db/rvlnDatabaseCopy.h"

namespace rvln {

bool isOpenDatabaseFile(const SqliteDatabase& pSource, const QString& pPath)
{
    return isSameFile(pSource.path(), pPath);
}

TReadOnlyCopyResult makeReadOnlyCopy(SqliteDatabase& pSource, const QString& pTarget, bool pVacuum)
{
    switch (copyDatabase(pSource, pTarget, QStringLiteral("0"), pVacuum)) {
    case TDatabaseCopyResult::Copied:
        return TReadOnlyCopyResult::Copied;
    case TDatabaseCopyResult::SameFile:
        return TReadOnlyCopyResult::SameAsSource;
    case TDatabaseCopyResult::Failed:
        return TReadOnlyCopyResult::CannotSave;
    }
    // Reached only for a value outside the enumerators; it counts as a failure.
    return TReadOnlyCopyResult::CannotSave;
}

} // namespace rvln
