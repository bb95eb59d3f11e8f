/*
 * Copies an open database through SQLite's backup interface into a temporary file, adjusts the
 * copy and renames it over the target. The source connection is only read from; the setting and
 * the compaction go to the copy. Each early return or exception leaves the temporary file to its
 * destructor.
 */
#include "contacts/db/rvlnDatabaseCopy.h"

#include "contacts/db/TempDatabaseFile.h"
#include "contacts/db/rvlnSchema.h"
#include "contacts/db/rvln_util.h"

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

namespace rvln {

namespace {

// The whole database in one backup step; false when the engine could not write the copy.
bool backupInto(SqliteDatabase& pSource, SqliteDatabase& pCopy)
{
    // The destination comes first in this call, the source second.
    sqlite3_backup* backup = sqlite3_backup_init(pCopy.handle(), "main", pSource.handle(), "main");
    if (!backup)
        return false;
    const int step = sqlite3_backup_step(backup, -1);
    // Finish must run even after a failed step, since it releases the backup object; both results
    // count towards success.
    const int finish = sqlite3_backup_finish(backup);
    return step == SQLITE_DONE && finish == SQLITE_OK;
}

} // namespace

bool isSameFile(const QString& pA, const QString& pB)
{
    struct stat a {};
    struct stat b {};
    // A target that does not exist yet fails stat and so counts as a different file.
    if (::stat(QFile::encodeName(pA).constData(), &a) != 0 || ::stat(QFile::encodeName(pB).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

TDatabaseCopyResult copyDatabase(SqliteDatabase& pSource, const QString& pTarget, const QString& pWriteEnabled,
                                 bool pVacuum)
{
    if (!pSource.connected())
        return TDatabaseCopyResult::Failed;
    if (isSameFile(pSource.path(), pTarget))
        return TDatabaseCopyResult::SameFile;
    TempDatabaseFile temp(pTarget);
    if (!temp.created())
        return TDatabaseCopyResult::Failed;
    {
        // The inner block ends the copy's connection before the rename, and before temp removes
        // the file on failure.
        SqliteDatabase copy;
        try {
            copy.open(temp.path(), TOpenMode::MustExist);
        } catch (const SqliteError&) {
            return TDatabaseCopyResult::Failed;
        }
        if (!backupInto(pSource, copy))
            return TDatabaseCopyResult::Failed;
        writeIntSetting(copy, QString::fromLatin1(kKeyWriteEnabled), pWriteEnabled);
        if (pVacuum)
            copy.execute(QStringLiteral("VACUUM"));
        copy.close();
    }
    return temp.moveTo(pTarget) ? TDatabaseCopyResult::Copied : TDatabaseCopyResult::Failed;
}

} // namespace rvln
