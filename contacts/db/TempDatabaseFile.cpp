/*
 * Reserves a uniquely named empty file in the constructor, lets the caller fill it through path(),
 * and either renames it into place in moveTo or deletes it in the destructor. FPath stays empty
 * when creation failed, and FKept tells the destructor that the file now belongs to the target.
 */
#include "contacts/db/TempDatabaseFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace rvln {

TempDatabaseFile::TempDatabaseFile(const QString& pTarget)
{
    const QFileInfo target(pTarget);
    const QString folder = target.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(folder, target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray local = QFile::encodeName(name);
        // O_EXCL makes the test for a free name and the creation one step, so a file of another
        // process is never taken over.
        const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            FPath = name;
            return;
        }
        // Just a name collision is worth another random name; other errors, such as a missing
        // folder, would recur.
        if (errno != EEXIST)
            return;
    }
}

TempDatabaseFile::~TempDatabaseFile()
{
    if (FPath.isEmpty() || FKept)
        return;
    ::unlink(QFile::encodeName(FPath).constData());
    ::unlink(QFile::encodeName(FPath + QStringLiteral("-journal")).constData());
}

bool TempDatabaseFile::moveTo(const QString& pTarget)
{
    if (::rename(QFile::encodeName(FPath).constData(), QFile::encodeName(pTarget).constData()) != 0)
        return false;
    // Set right after the rename, because the old name is no longer this object's to delete.
    FKept = true;
    // The rename itself survives a crash only once the folder is on disk.
    const int dir = ::open(QFile::encodeName(QFileInfo(pTarget).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace rvln
