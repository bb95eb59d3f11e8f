// The SQLite wrapper: open modes, bound values, transactions, identifiers, the text encoding of stored texts and
// the wait for another connection's lock.

#include "tests/contacts/DbTestSupport.h"

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/dbTextCodec.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

using namespace rvln;
using namespace Qt::StringLiterals;
using dbtest::qpath;
using dbtest::rows;
using dbtest::scalar;

namespace {

// Checks the wrapper around SQLite on a small file of its own with one table T, created through
// the Create mode before each test. SqliteDatabase holds the connection, SqliteStatement compiles
// and binds one statement, and SqliteTransaction undoes its work at the end of its scope unless
// commit was called. Several tests open a second connection to the same path, to see the file as
// another user of it would. Errors of the engine arrive as SqliteError throughout.
class SqliteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = qpath(dir, "w.sqb");
        db.open(path, TOpenMode::Create);
        db.execute(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, Name VARCHAR, Note VARCHAR)"));
    }

    testenv::TempDir dir;
    QString path;
    SqliteDatabase db;
};

TEST_F(SqliteDatabaseTest, OpenModes)
{
    SqliteDatabase missing;
    EXPECT_THROW(missing.open(qpath(dir, "none.sqb"), TOpenMode::MustExist), SqliteError);
    EXPECT_FALSE(missing.connected());
    // SQLite creates a missing file by default, so this shows that MustExist suppresses it.
    EXPECT_FALSE(QFile::exists(qpath(dir, "none.sqb")));
    EXPECT_THROW(missing.open(qpath(dir, "none.sqb"), TOpenMode::ReadOnly), SqliteError);

    SqliteDatabase readOnly(path, TOpenMode::ReadOnly);
    // Tells the mode of the connection, not the WriteEnabled setting stored in a contact database.
    EXPECT_TRUE(readOnly.isReadOnly());
    EXPECT_FALSE(db.isReadOnly());
    EXPECT_THROW(readOnly.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('x')")), SqliteError);
    EXPECT_EQ(scalar(readOnly, QStringLiteral("SELECT count(*) FROM T")), u"0");

    // A closed connection keeps its file and opens it again on request.
    db.close();
    EXPECT_FALSE(db.connected());
    db.reopen();
    EXPECT_TRUE(db.connected());
    EXPECT_EQ(db.path(), path);
    // Without an earlier open there is no path to return to, so reopen throws.
    SqliteDatabase never;
    EXPECT_THROW(never.reopen(), SqliteError);
}

TEST_F(SqliteDatabaseTest, BoundTextIsStoredLiterally)
{
    const QString hostile = QStringLiteral("x'); DROP TABLE T; --");
    // Parameters count from 1, while the columns read with value below count from 0. The bind
    // calls return the statement, which allows the chain up to run.
    SqliteStatement(db, QStringLiteral("INSERT INTO T (Name, Note) VALUES (?1, ?2)"))
        .bindText(1, hostile)
        .bindNull(2)
        .run();
    EXPECT_EQ(rows(db, QStringLiteral("SELECT Name, Note FROM T")), QStringList{hostile + u"|<null>"_s});

    SqliteStatement query(db, QStringLiteral("SELECT ?1, ?2, ?3, ?4"));
    // The type held by the QVariant decides what is bound: an integer, a floating point number,
    // NULL for an empty variant, or a text.
    query.bindValue(1, QVariant(qint64(42))).bindValue(2, QVariant(2.5)).bindValue(3, QVariant()).bindValue(4,
        QVariant(QStringLiteral("t")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0), QVariant(qlonglong(42)));
    EXPECT_EQ(query.value(1), QVariant(2.5));
    EXPECT_TRUE(query.value(2).isNull());
    EXPECT_EQ(query.value(3), QVariant(QStringLiteral("t")));
}

TEST_F(SqliteDatabaseTest, OneStatementPerQuery)
{
    // SQLite compiles just the first statement of a text and hands back the rest. Ignoring that
    // rest would silently skip the DELETE, so it is refused; a closing semicolon alone is fine.
    EXPECT_THROW(SqliteStatement(db, QStringLiteral("SELECT 1; DELETE FROM T")), SqliteError);
    EXPECT_NO_THROW(SqliteStatement(db, QStringLiteral("SELECT 1;")));
    // A statement is compiled in the constructor, so an unknown table is reported there and not at
    // the first run.
    EXPECT_THROW(SqliteStatement(db, QStringLiteral("SELECT * FROM NoSuchTable")), SqliteError);
}

TEST_F(SqliteDatabaseTest, TransactionsRollBackUnlessCommitted)
{
    {
        // There is no commit, so the destructor rolls back at the end of the block.
        SqliteTransaction t(db);
        db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('lost')"));
    }
    EXPECT_FALSE(db.inTransaction());
    {
        SqliteTransaction outer(db);
        db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('outer')"));
        {
            // SQLite refuses a second BEGIN, so an inner scope needs a savepoint. Its rollback
            // removes "inner lost" but leaves "outer" in place.
            SqliteTransaction inner(db);
            db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('inner lost')"));
        }
        {
            SqliteTransaction inner(db);
            db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('inner kept')"));
            inner.commit();
        }
        // The commit of the inner scope must not end the outer transaction.
        EXPECT_TRUE(db.inTransaction());
        outer.commit();
    }
    EXPECT_EQ(rows(db, QStringLiteral("SELECT Name FROM T ORDER BY ID")),
        (QStringList{QStringLiteral("outer"), QStringLiteral("inner kept")}));

    // A committed inner scope is still undone by its outer transaction.
    {
        SqliteTransaction outer(db);
        // Declared after outer and therefore destroyed first, the order that nested scopes need.
        SqliteTransaction inner(db);
        db.execute(QStringLiteral("DELETE FROM T"));
        inner.commit();
    }
    // The outer scope ended without a commit, so the DELETE is undone and both rows are back.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT count(*) FROM T")), u"2");
}

TEST_F(SqliteDatabaseTest, TablesAndFieldsAsTheFileSpellsThem)
{
    // The lookup ignores case but returns the spelling in the file; an unknown name gives an empty
    // text.
    EXPECT_EQ(db.tableName(QStringLiteral("t")), u"T");
    EXPECT_EQ(db.tableName(QStringLiteral("Missing")), QString());
    EXPECT_EQ(db.tableFields(QStringLiteral("T")),
        (QStringList{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Note")}));
    EXPECT_TRUE(db.tableFields(QStringLiteral("Missing")).isEmpty());
    EXPECT_EQ(db.fieldName(QStringLiteral("T"), QStringLiteral("NAME")), u"Name");
    // The beginning of a name is not enough, the whole name must match.
    EXPECT_EQ(db.fieldName(QStringLiteral("T"), QStringLiteral("Nam")), QString());
    const QList<TFieldInfo> info = db.tableFieldInfo(QStringLiteral("T"));
    ASSERT_EQ(info.size(), 3);
    EXPECT_EQ(info[0].DeclaredType, u"INTEGER");
    // The place within the primary key counted from 1; 0 means the column is not part of it.
    EXPECT_EQ(info[0].PrimaryKey, 1);
    EXPECT_EQ(info[1].PrimaryKey, 0);

    // A quoted identifier can hold anything, quotes included, and stays one identifier.
    const QString odd = QStringLiteral("a\"b c");
    // Quoting doubles the inner quote, giving "a""b c", and the same text serves as table and
    // column name.
    db.execute(QStringLiteral("CREATE TABLE %1(%1 VARCHAR)").arg(quoteIdentifier(odd)));
    EXPECT_EQ(db.tableName(odd), odd);
    EXPECT_EQ(db.tableFields(odd), QStringList{odd});
    EXPECT_TRUE(sameIdentifier(QStringLiteral("AbC_1"), QStringLiteral("aBc_1")));
    // Only ASCII letters are folded, as SQLite does it, so the two umlauts are different names.
    EXPECT_FALSE(sameIdentifier(QStringLiteral("Ä"), QStringLiteral("ä")));
}

// Texts are stored as UTF-8; bytes that are no UTF-8 come from files made on Windows and are Windows-1252.
TEST_F(SqliteDatabaseTest, TextEncoding)
{
    const QString umlauts = QStringLiteral("Müller Straße Ä€");
    SqliteStatement(db, QStringLiteral("INSERT INTO T (Name) VALUES (?1)")).bindText(1, umlauts).run();
    // Compares the stored bytes themselves; reading the text back alone would also succeed if
    // writing and reading shared the same wrong encoding.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT hex(Name) FROM T")),
        QString::fromLatin1(umlauts.toUtf8().toHex().toUpper()));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Name FROM T")), umlauts);

    // "Müller €‚™ž" as Windows wrote it.
    db.execute(QStringLiteral("UPDATE T SET Name = CAST(X'4DFC6C6C657220808299' || X'9E' AS TEXT)"));
    // The cast stores the bytes unchanged. FC followed by 6C is not valid UTF-8, so the whole text
    // is read as Windows-1252, where FC is ü and 80 is €.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT Name FROM T")), QStringLiteral("Müller €‚™ž"));

    EXPECT_EQ(decodeDbText(QByteArray("plain")), u"plain");
    // A byte order mark at the start is kept as a character and not stripped.
    EXPECT_EQ(decodeDbText(QByteArray("\xEF\xBB\xBFx")), QStringLiteral("\uFEFFx"));
    // These two bytes have no character in Windows-1252; they become the control characters with
    // the same numbers, so they stay distinguishable.
    EXPECT_EQ(decodeDbText(QByteArray("\x81\x8D")), QStringLiteral("\u0081\u008D"));
}

// Every connection waits for another one's write lock instead of failing at once.
TEST_F(SqliteDatabaseTest, WaitsForAnotherConnectionsLock)
{
    SqliteDatabase other(path, TOpenMode::MustExist);
    // Held by pointer because the thread commits it, while its destruction waits until the thread
    // has been joined.
    auto holder = std::make_unique<SqliteTransaction>(db);
    // The insert makes db hold the write lock until the commit in the thread.
    db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('first')"));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder->commit();
    });
    const auto start = std::chrono::steady_clock::now();
    // Blocks until the thread has committed. Without a waiting time SQLite would report a busy
    // database at once.
    EXPECT_NO_THROW(other.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('second')")));
    release.join();
    // The clock starts after the thread, so part of its 300 milliseconds may already have passed;
    // 250 leaves room for that.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    holder.reset();
    EXPECT_EQ(scalar(other, QStringLiteral("SELECT count(*) FROM T")), u"2");
}

TEST_F(SqliteDatabaseTest, ErrorsCarryTheEngineMessage)
{
    // Caught by hand, because the test looks at the message and the code and not just at the type.
    try {
        db.execute(QStringLiteral("INSERT INTO Missing VALUES (1)"));
        FAIL() << "no error";
    } catch (const SqliteError& error) {
        EXPECT_TRUE(error.message().contains(u"no such table")) << error.message().toStdString();
        // The low byte holds the primary code; SQLite puts details of an extended code into the
        // higher bits.
        EXPECT_EQ(error.code() & 0xFF, SQLITE_ERROR);
    }
}

} // namespace
