#include "contacts/db/rvlnNewDatabase.h"

#include "contacts/db/rvlnSchema.h"
#include "foundation/qzvGetText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <fcntl.h>
#include <unistd.h>

namespace rvln {

namespace {

// A file created under a fresh name in the target folder; removed again (with a journal the engine may have left)
// unless it was renamed into place.
class TempDatabaseFile {
public:
    explicit TempDatabaseFile(const QString& pTarget)
    {
        const QFileInfo target(pTarget);
        const QString folder = target.absolutePath();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                     .arg(folder, target.fileName())
                                     .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            const QByteArray local = QFile::encodeName(name);
            const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                FPath = name;
                return;
            }
            if (errno != EEXIST)
                return;
        }
    }
    ~TempDatabaseFile()
    {
        if (FPath.isEmpty() || FKept)
            return;
        ::unlink(QFile::encodeName(FPath).constData());
        ::unlink(QFile::encodeName(FPath + QStringLiteral("-journal")).constData());
    }
    TempDatabaseFile(const TempDatabaseFile&) = delete;
    TempDatabaseFile& operator=(const TempDatabaseFile&) = delete;

    bool created() const { return !FPath.isEmpty(); }
    const QString& path() const { return FPath; }

    // Atomically replaces pTarget; false when the target cannot be replaced.
    bool moveTo(const QString& pTarget)
    {
        if (::rename(QFile::encodeName(FPath).constData(), QFile::encodeName(pTarget).constData()) != 0)
            return false;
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

private:
    QString FPath;
    bool FKept = false;
};

void createTable(SqliteDatabase& pDb, const TTableDeclaration& pTable)
{
    pDb.execute(QStringLiteral("CREATE TABLE %1(%2);")
                    .arg(QLatin1StringView(pTable.Name), QLatin1StringView(pTable.Columns)));
}

TNewDatabaseOutcome cannotCreate()
{
    return {TNewDatabaseResult::CannotCreateFile, translateText(QStringLiteral("Unable to create file."))};
}

} // namespace

QString newDatabasePath(const QString& pChosenPath)
{
    const QString extension = QStringLiteral(".sqb");
    if (pChosenPath.endsWith(extension, Qt::CaseInsensitive))
        return pChosenPath;
    // The extension is what follows the last "." of the file name; without one, ".sqb" is appended.
    const qsizetype slash = pChosenPath.lastIndexOf(u'/');
    const qsizetype dot = pChosenPath.lastIndexOf(u'.');
    if (dot > slash)
        return pChosenPath.left(dot) + extension;
    return pChosenPath + extension;
}

void createDatabaseSchema(SqliteDatabase& pDb, const TNewDatabasePresets& pPresets)
{
    const QList<TTableDeclaration>& tables = standardTables();
    const auto table = [&](const char* pName) -> const TTableDeclaration& {
        for (const TTableDeclaration& t : tables) {
            if (qstrcmp(t.Name, pName) == 0)
                return t;
        }
        throw std::logic_error("unknown standard table");
    };

    SqliteTransaction transaction(pDb);
    createTable(pDb, table("Contacts"));
    createTable(pDb, table("ExternalIDs"));
    SqliteStatement(pDb, QStringLiteral("INSERT INTO ExternalIDs (ContactID, ExternalID) VALUES (0, '');")).run();
    createTable(pDb, table("Sectors"));
    SqliteStatement(pDb, QStringLiteral("INSERT INTO Sectors (SectorID, SectorName, Comment) VALUES (1, ?1, ?2);"))
        .bindText(1, pPresets.SectorName)
        .bindText(2, pPresets.SectorComment)
        .run();
    createTable(pDb, table("Discounts"));
    createTable(pDb, table("Addresses"));
    createTable(pDb, table("Persons"));
    createTable(pDb, table("IntSettings"));
    const struct {
        const char* Key;
        QString Value;
    } settings[] = {
        {kKeyWriteEnabled, QStringLiteral("1")},
        {kKeyDefaultSector, QStringLiteral("1")},
        {kKeyMajorVersion, QString::number(kMajorVersion)},
        {kKeyMinorVersion, QString::number(kMinorVersion)},
    };
    SqliteStatement insert(pDb, QStringLiteral("INSERT INTO IntSettings (Key, Value) VALUES (?1, ?2);"));
    for (const auto& setting : settings) {
        insert.reset();
        insert.bindText(1, QString::fromLatin1(setting.Key)).bindText(2, setting.Value).run();
    }
    createTable(pDb, table("Textblocks"));
    transaction.commit();
}

TNewDatabaseOutcome createDatabaseFile(const QString& pPath, const TNewDatabasePresets& pPresets)
{
    TempDatabaseFile temp(pPath);
    if (!temp.created())
        return cannotCreate();
    try {
        SqliteDatabase db(temp.path(), TOpenMode::MustExist);
        createDatabaseSchema(db, pPresets);
        db.close();
    } catch (const SqliteError& error) {
        return {TNewDatabaseResult::DatabaseError, QStringLiteral("EDataBaseError (%1)").arg(error.message())};
    }
    if (!temp.moveTo(pPath))
        return cannotCreate();
    return {};
}

} // namespace rvln
