#include "contacts/io/rvlnReadOnlyCopy.h"

#include "contacts/db/rvlnSchema.h"
#include "contacts/db/rvln_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cstdio>

namespace rvln {

namespace {

// The whole database behind pSource's connection into pTarget's; false when the engine refused.
bool backup(SqliteDatabase& pSource, SqliteDatabase& pTarget)
{
    sqlite3_backup* copy = sqlite3_backup_init(pTarget.handle(), "main", pSource.handle(), "main");
    if (!copy)
        return false;
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    return stepped == SQLITE_DONE && finished == SQLITE_OK;
}

} // namespace

bool isOpenDatabaseFile(const SqliteDatabase& pSource, const QString& pPath)
{
    const QString source = QFileInfo(pSource.path()).canonicalFilePath();
    const QString target = QFileInfo(pPath).canonicalFilePath(); // empty when there is no such file yet
    return !source.isEmpty() && source == target;
}

TReadOnlyCopyResult makeReadOnlyCopy(SqliteDatabase& pSource, const QString& pTarget, bool pVacuum)
{
    if (isOpenDatabaseFile(pSource, pTarget))
        return TReadOnlyCopyResult::SameAsSource;

    const QFileInfo target(pTarget);
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!file.open())
        return TReadOnlyCopyResult::CannotSave;
    file.close(); // the engine writes it; the name stays reserved until it is renamed or removed

    {
        SqliteDatabase copy;
        try {
            copy.open(file.fileName(), TOpenMode::MustExist);
        } catch (const SqliteError&) {
            return TReadOnlyCopyResult::CannotSave;
        }
        if (!backup(pSource, copy))
            return TReadOnlyCopyResult::CannotSave;
        writeIntSetting(copy, QString::fromLatin1(kKeyWriteEnabled), QStringLiteral("0"));
        if (pVacuum)
            copy.execute(QStringLiteral("VACUUM"));
        copy.close();
    }

    // rename() replaces an existing target in one step; the copy is complete by now.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(pTarget).constData()) != 0)
        return TReadOnlyCopyResult::CannotSave;
    file.setAutoRemove(false);
    return TReadOnlyCopyResult::Copied;
}

} // namespace rvln
