/*
 * Builds a complete database in a temporary file and moves it to the chosen path as the last step.
 * createDatabaseFile owns the file and turns failures into an outcome with a message, while
 * createDatabaseSchema fills the database within one transaction. The table definitions come from
 * the schema's list, looked up by name.
 */
#include "contacts/db/rvlnNewDatabase.h"

#include "contacts/db/TempDatabaseFile.h"
#include "contacts/db/rvlnIndexes.h"
#include "contacts/db/rvlnSchema.h"
#include "foundation/qzvGetText.h"

#include <stdexcept>

namespace rvln {

namespace {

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
    // Comparing with the last slash keeps a dot in a folder name from counting: in "/v1.2/book"
    // the dot is at 3 and the slash at 5, giving "/v1.2/book.sqb". In "/v1/book.db" the dot at 8
    // follows the slash at 3, giving "/v1/book.sqb".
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
        // A name absent from the schema is a programming error; createDatabaseFile catches
        // SqliteError only, so this exception passes through it.
        throw std::logic_error("unknown standard table");
    };

    SqliteTransaction transaction(pDb);
    createTable(pDb, table("Contacts"));
    createTable(pDb, table("ExternalIDs"));
    SqliteStatement(pDb, QStringLiteral("INSERT INTO ExternalIDs (ContactID, ExternalID) VALUES (0, '');")).run();
    createTable(pDb, table("Sectors"));
    // The preset texts are bound, so quotes in them need no escaping. The fixed id 1 is the value
    // that kKeyDefaultSector gets below, so the two must change together.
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
        // One prepared statement serves the whole list; the reset lets it take new bindings after
        // the previous run.
        insert.reset();
        insert.bindText(1, QString::fromLatin1(setting.Key)).bindText(2, setting.Value).run();
    }
    createTable(pDb, table("Textblocks"));
    // Comes after the tables because an index can only be created on a table that exists.
    createStandardIndexes(pDb);
    transaction.commit();
}

TNewDatabaseOutcome createDatabaseFile(const QString& pPath, const TNewDatabasePresets& pPresets)
{
    TempDatabaseFile temp(pPath);
    if (!temp.created())
        return cannotCreate();
    try {
        // Declared inside the try block, so the connection is gone before temp deletes the file
        // after an error.
        SqliteDatabase db(temp.path(), TOpenMode::MustExist);
        createDatabaseSchema(db, pPresets);
        db.close();
    } catch (const SqliteError& error) {
        return {TNewDatabaseResult::DatabaseError, QStringLiteral("EDataBaseError (%1)").arg(error.message())};
    }
    // The target is first touched here, after the commit and the close, so earlier failures leave
    // an existing file as it was.
    if (!temp.moveTo(pPath))
        return cannotCreate();
    return {};
}

} // namespace rvln
