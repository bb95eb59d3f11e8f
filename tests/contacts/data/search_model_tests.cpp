// The contact search model on contact files the tests build: what a search finds, how records merge on the shown
// columns, what the current record reports, how failures leave the model, and the server mode through the SQLite
// ODBC driver standing in for the server.

#include "tests/contacts/SearchContacts.h"

#include "contacts/data/OdbcConnection.h"
#include "contacts/data/rvlnSearchModel.h"
#include "contacts/db/SqliteDatabase.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <filesystem>

using namespace rvlnsearch;

namespace {

QString qpath(const testenv::TempDir& dir, const char* name)
{
    return QString::fromStdString(dir.file(name));
}

// The short names of the records that show, in record order.
QStringList shownNames(const TSearchModel& model)
{
    // Only records that show are read, and repeated names stay in the list, so a test can count
    // how many rows one contact still has after merging.
    QStringList names;
    for (int record : model.shownRecords())
        names << model.result()->text(record, QStringLiteral("CName"));
    return names;
}

// Order and repeats are lost here, so this suits checks of which contacts were found; a check on
// how many rows show needs shownNames.
QSet<QString> nameSet(const TSearchModel& model)
{
    const QStringList names = shownNames(model);
    return QSet<QString>(names.begin(), names.end());
}

// Each test gets its own filled contact file and a model already connected to it. The members
// depend on their order: path is built from dir, and model, declared last, is destroyed first,
// before the directory object goes.
class SearchModel : public testing::Test {
protected:
    void SetUp() override
    {
        {
            // The inner block ends the fixture's own connection before the model opens the same
            // file.
            testdb::ContactDb db(path);
            testdb::fillSearchContacts(db);
        }
        // A fatal failure in SetUp keeps the test body from running, so no test starts with an
        // unprepared model.
        ASSERT_TRUE(model.prepareSearch(path));
    }

    // Replaces all criteria and forces a search, so a test never gets an earlier result back. Each
    // row gives the field number, the kind number and the term, in that order.
    void search(QList<TSearchRow> rows, bool matchAll = false)
    {
        // The reset leaves one row to fill, which is why the loop adds a row only from the second
        // one on.
        model.resetCriteria();
        for (int i = 0; i < rows.size(); ++i) {
            if (i > 0)
                model.addRow();
            model.setRowField(i, rows[i].Field);
            model.setRowKind(i, rows[i].Kind);
            model.setRowTerm(i, rows[i].Term);
        }
        model.MatchAll = matchAll;
        // The assertion ends only this helper, not the test that called it; checks after the call
        // still run and may fail as a consequence.
        ASSERT_TRUE(model.search(true));
    }

    testenv::TempDir dir;
    QString path = qpath(dir, "contacts.sqb");
    TSearchModel model;
};

TEST_F(SearchModel, WithoutTermsEveryContactWithATypeBitIsListed)
{
    // An empty term adds no condition, so only the contact types limit this search.
    search({{0, 1, QString()}});
    // Type 0 is never found; "Private" is searched although the dialog never offers it; a contact without address
    // still gives its row.
    EXPECT_EQ(nameSet(model), (QSet<QString>{"Müller & Söhne", "O'Brien", "Privat Paul", "AxyB", "ZAxB", "AB-Zwei",
                                             "Ohne Adresse", "50% off_x", "wer?"}));
    // Mode 0 shows every column: Müller's two persons of one name merge, the third shows on its own.
    EXPECT_EQ(shownNames(model).count("Müller & Söhne"), 2);
    // Nine names are found. Eight contacts give one record each and Müller gives three, so 8 + 3 =
    // 11; merging changes what shows, not the records held.
    EXPECT_EQ(model.result()->Records.size(), 11);

    // The second flag stands for bit value 2. Changing the types changes the search, so it runs
    // again without being forced.
    model.ContactTypes = {false, true, false, false, false};
    ASSERT_TRUE(model.search(false));
    EXPECT_EQ(shownNames(model), QStringList{"O'Brien"});
}

TEST_F(SearchModel, CriteriaFindWhatTheirPatternsSay)
{
    struct Case {
        const char* name;
        QList<TSearchRow> rows;
        bool matchAll;
        QSet<QString> found;
    };
    // In the star cases "A*B" becomes "A%B" for kind 0, which rejects "ZAxB" because of its first
    // letter, and "%A%B%" for kind 1, which also accepts "AB-Zwei" because a percent sign matches
    // an empty stretch. In "50%_x" the percent sign covers "% off" and the underscore matches one
    // character. "ab" finds "AB-Zwei" because SQLite's LIKE ignores the case of ASCII letters.
    const Case cases[] = {
        {"apostrophe", {{0, 1, "'"}}, false, {"O'Brien"}},
        {"is with star: starts with A, ends with B", {{0, 0, "A*B"}}, false, {"AxyB"}},
        {"contains with star: A later followed by B", {{0, 1, "A*B"}}, false, {"AxyB", "ZAxB", "AB-Zwei"}},
        {"begins with", {{0, 2, "ab"}}, false, {"AB-Zwei"}},
        {"ends with, untrimmed term", {{0, 3, "  söhne "}}, false, {"Müller & Söhne"}},
        {"percent and underscore keep their meaning", {{0, 0, "50%_x"}}, false, {"50% off_x"}},
        {"question mark is itself", {{0, 1, "?"}}, false, {"wer?"}},
        {"double quote", {{0, 1, "\""}}, false, {}},
        {"external id", {{1, 0, "K-1"}}, false, {"Müller & Söhne"}},
        {"city or person", {{4, 0, "Berlin"}, {7, 0, "Brien"}}, false, {"Müller & Söhne", "O'Brien"}},
        {"match all holds on one row", {{0, 2, "Müller"}, {8, 0, "Paul"}}, true, {"Müller & Söhne"}},
        {"match all never mixes rows", {{7, 0, "Meier"}, {8, 0, "Anna"}}, true, {}},
        {"an empty second row adds nothing", {{0, 0, "wer?"}, {7, 1, ""}}, true, {"wer?"}},
        {"a very long term", {{2, 1, QString(5000, u'x')}}, false, {}},
    };
    for (const Case& c : cases) {
        // Names the case in every failure below it, including one raised inside the search helper,
        // whose own line would not tell the cases apart.
        SCOPED_TRACE(c.name);
        search(c.rows, c.matchAll);
        EXPECT_EQ(nameSet(model), c.found);
    }
}

TEST_F(SearchModel, RecordsMergeOnTheShownColumnsOfTheMode)
{
    search({{0, 0, "Müller & Söhne"}});
    // All later counts start from these three records, so a change in the test data shows here
    // first and not as a merging error.
    ASSERT_EQ(model.result()->Records.size(), 3);
    struct Case {
        int mode;
        int shown;
    };
    // Contact and address mode hide the persons: one row. Person mode and mode 0 tell Meier from the Schmidts.
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{0, 2}}) {
        // No new search is made in the loop: the same three records are merged again for each
        // mode.
        model.setColumnMode(c.mode);
        model.chooseColumns();
        EXPECT_EQ(model.shownRecords().size(), c.shown) << "mode " << c.mode;
    }
    // The first of the merged records stands for them.
    model.setColumnMode(1);
    model.chooseColumns();
    // The list holds indexes into the result's records, not row positions. Records 0, 1 and 2 read
    // alike in these columns, and the lowest index is the one kept.
    EXPECT_EQ(model.shownRecords(), QList<int>{0});
}

TEST_F(SearchModel, TheLastShownColumnStays)
{
    model.setColumnMode(1);
    model.chooseColumns();
    // The mask has one bit per field: 23 = 1 + 2 + 4 + 16, which is fields 0, 1, 2 and 4.
    // Switching off the first three leaves 16, field 4 alone.
    EXPECT_EQ(model.shownFields(), 23);
    for (int field : {0, 1, 2})
        EXPECT_TRUE(model.toggleField(field));
    // Hiding the only column left is refused and the mask stays at 16. Once field 8 (256) shows as
    // well, the same call succeeds and leaves 256.
    EXPECT_FALSE(model.toggleField(4));
    EXPECT_EQ(model.shownFields(), 16);
    EXPECT_TRUE(model.toggleField(8));
    EXPECT_TRUE(model.toggleField(4));
    EXPECT_EQ(model.shownFields(), 256);
    // Fields run from 0 to 8, so 9 is out of range and is refused rather than setting a further
    // bit.
    EXPECT_FALSE(model.toggleField(9));
    // A mode change chooses its columns again.
    model.setColumnMode(3);
    EXPECT_EQ(model.shownFields(), 413);
}

TEST_F(SearchModel, TheCurrentRecordReportsItsIdsOnlyWhileReportable)
{
    // A lambda, so that the ids are read anew at each check and follow the model's state at that
    // moment.
    auto ids = [&] {
        return QStringList{QString::number(model.resultContactID()), QString::number(model.resultAddressID()),
                           QString::number(model.resultPersonID()), model.resultContactUID()};
    };
    // -1 means that there is no record to report, which differs from the 0 of a record whose
    // address or person is missing.
    const QStringList none{"-1", "-1", "-1", ""};
    EXPECT_EQ(ids(), none);

    search({{0, 0, "O'Brien"}});
    EXPECT_EQ(ids(), (QStringList{"2", "12", "104", "{UID-2}"}));
    EXPECT_EQ(model.searchDatabase(), path);
    // A contact without address or person: the missing values read as 0.
    search({{0, 0, "Ohne Adresse"}});
    EXPECT_EQ(ids(), (QStringList{"8", "0", "0", "{UID-8}"}));
    model.setDataSourceEnabled(false);
    EXPECT_EQ(ids(), none);
    // Enabled again first, and with the result still there, so that the next check sees the effect
    // of closing the result and not of the switch above.
    model.setDataSourceEnabled(true);
    model.closeResult();
    EXPECT_EQ(ids(), none);
    search({{0, 0, "nobody at all"}});
    // A search without hits still succeeds, as the helper asserts; it only leaves no current
    // record.
    EXPECT_FALSE(model.hasRecords());
    EXPECT_EQ(ids(), none);
}

TEST_F(SearchModel, DetailsListTheContactsDiscounts)
{
    search({{0, 0, "Müller & Söhne"}});
    // The fallback "?" occurs in no expected text as a whole, so missing details cannot pass for a
    // real answer.
    EXPECT_EQ(model.details().value_or("?"),
              "Short name: Müller & Söhne\n\nContained discounts:\n- 12.5% Rahmen\n- 3% Lieferant");
    search({{0, 0, "wer?"}});
    EXPECT_EQ(model.details().value_or("?"), "Short name: wer?\n\nContained discounts:\n- none");
    model.closeResult();
    // Without a result there is no text at all, which callers can tell from an empty one.
    EXPECT_FALSE(model.details());
}

TEST_F(SearchModel, AnUnchangedSearchKeepsItsResultUnlessForced)
{
    search({{0, 0, "wer?"}});
    {
        // The change goes through a second connection, closed at the end of the block, so the
        // model has no part in it.
        rvln::SqliteDatabase writer(path, rvln::TOpenMode::MustExist);
        rvln::SqliteStatement(writer, QStringLiteral("UPDATE Contacts SET ContactUID = 'changed' WHERE ContactID = 10"))
            .run();
    }
    ASSERT_TRUE(model.search(false));
    // The old id proves that the file was not read again: the criteria are the same, and search
    // still returns true with the result it kept.
    EXPECT_EQ(model.resultContactUID(), "{UID-10}");
    model.setRowKind(0, 2); // "begins with" the same term: another statement
    ASSERT_TRUE(model.search(false));
    // "is" matches against "wer?" and "begins with" against "wer?%". That difference alone is
    // enough to run the search again, and the same contact now shows its new id.
    EXPECT_EQ(model.resultContactUID(), "changed");
}

TEST_F(SearchModel, FailuresLeaveNothingToReport)
{
    search({{0, 0, "wer?"}});
    {
        rvln::SqliteDatabase writer(path, rvln::TOpenMode::MustExist);
        writer.execute(QStringLiteral("DROP TABLE Persons"));
    }
    // Without a new term the unforced search would keep its old result and never touch the dropped
    // table.
    model.setRowTerm(0, QStringLiteral("O'Brien"));
    EXPECT_THROW(model.search(false), rvln::SqliteError);
    // The earlier result must not survive the failed search, or the ids of "wer?" would be
    // reported for a search for "O'Brien".
    EXPECT_FALSE(model.result());
    EXPECT_FALSE(model.dataSourceEnabled());
    EXPECT_EQ(model.resultContactID(), -1);
    // A failed search ends the result but not the connection, so the user can search again.
    EXPECT_TRUE(model.hasConnection());

    // A missing file: no connection, nothing created; a search then does nothing.
    const QString missing = qpath(dir, "missing.sqb");
    // A missing file is an ordinary false, unlike the unreadable file below, which throws. The
    // connection to the previous file is gone as well.
    EXPECT_FALSE(model.prepareSearch(missing));
    EXPECT_FALSE(model.hasConnection());
    EXPECT_FALSE(model.search(true));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(model.prepareSearch(QString()));

    // A file that is no database fails when its settings are read; the model keeps no connection.
    const QString junk = qpath(dir, "junk.sqb");
    {
        // The block closes the file, which writes out its buffered bytes before the model opens
        // it.
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    EXPECT_THROW(model.prepareSearch(junk), rvln::SqliteError);
    EXPECT_FALSE(model.hasConnection());
    // The unchanged size shows that the attempt to open the file did not turn it into a new
    // database.
    EXPECT_EQ(QFile(junk).size(), 4096);
}

// The model only borrows a connection passed by pointer. The database is declared before the model
// and so outlives it.
TEST(SearchModelConnection, AHandedOverConnectionStaysTheCallers)
{
    testenv::TempDir dir;
    const QString path = qpath(dir, "main.sqb");
    testdb::ContactDb db(path);
    testdb::fillSearchContacts(db);
    TSearchModel model;
    model.setSearchConnection(&db.db());
    EXPECT_TRUE(model.hasConnection());
    EXPECT_FALSE(model.serverMode());
    EXPECT_EQ(model.searchDatabase(), path);
    ASSERT_TRUE(model.search(true));
    EXPECT_TRUE(model.hasRecords());
    // Passing null takes the connection away and drops the result with it, while the caller's
    // connection stays open.
    model.setSearchConnection(nullptr);
    EXPECT_FALSE(model.hasConnection());
    EXPECT_FALSE(model.result());
    EXPECT_TRUE(db.db().connected());
}

// ---- server mode ----

class ServerSearch : public testing::Test {
protected:
    // Two settings in the contact file, the connection string and the query form, make the model
    // search the server. SetUp does not call prepareSearch, so each test can still add rows or
    // change settings first.
    void SetUp() override
    {
        {
            // The columns bear the names the search uses: nine searchable texts and four ids,
            // which the model reads by these names.
            server.execute("CREATE TABLE SrvSearch (CID1 INTEGER, CName VARCHAR, CUID VARCHAR, ExtID VARCHAR, "
                           "AID1 INTEGER, AName VARCHAR, AStreet VARCHAR, AZIP VARCHAR, ACity VARCHAR, "
                           "ACountry VARCHAR, PID INTEGER, PName VARCHAR, PFName VARCHAR)");
        }
        file.setSetting("ConnString", QStringLiteral("DRIVER=SQLite3;Database=") + serverPath);
        file.setSetting("SearchQueryForm", QStringLiteral("SELECT * FROM SrvSearch"));
    }

    // Numbering restarts with each call, so a second batch repeats the ids of the first and the
    // name alone separates them. Row 0 gets contact 1, "S-0", address 1000 and person 2000;
    // columns not named stay NULL.
    void addServerRows(int count, const QString& name)
    {
        for (int i = 0; i < count; ++i)
            server.insert("SrvSearch", {{"CID1", i + 1}, {"CName", name}, {"CUID", QStringLiteral("S-%1").arg(i)},
                                        {"AID1", 1000 + i}, {"PID", 2000 + i}});
    }

    // The paths come before the databases that open them, since members are initialised in the
    // order of their declaration.
    testenv::TempDir dir;
    QString serverPath = qpath(dir, "server.db");
    QString filePath = qpath(dir, "contacts.sqb");
    testdb::ContactDb server{serverPath};
    testdb::ContactDb file{filePath};
    TSearchModel model;
};

TEST_F(ServerSearch, TheFirstHundredRowsComeFromTheRowCap)
{
    addServerRows(150, QStringLiteral("Alpha"));
    addServerRows(99, QStringLiteral("O'Beta "));
    ASSERT_TRUE(model.prepareSearch(filePath));
    EXPECT_TRUE(model.serverMode());

    model.setRowTerm(0, QStringLiteral("Alph"));
    ASSERT_TRUE(model.search(true));
    // 150 rows match, but 100 records are kept.
    EXPECT_EQ(model.result()->Records.size(), 100);
    EXPECT_EQ(model.details().value_or(""), "Only the first 100 results shown");

    // Terms are bound on the server as well; texts come back trimmed.
    model.setRowTerm(0, QStringLiteral("O'B"));
    ASSERT_TRUE(model.search(false));
    // With 99 hits the cap is not reached, so the number is exact and the text says so. The stored
    // name ends in a space that the result no longer has.
    EXPECT_EQ(model.result()->Records.size(), 99);
    EXPECT_EQ(model.details().value_or(""), "99 results");
    EXPECT_EQ(model.result()->text(0, QStringLiteral("CName")), "O'Beta");
    EXPECT_EQ(model.resultContactID(), 1);
    EXPECT_EQ(model.resultAddressID(), 1000);
    EXPECT_EQ(model.resultPersonID(), 2000);
    EXPECT_EQ(model.resultContactUID(), "S-0");
    // Even in server mode the reported database is the contact file, not the server's.
    EXPECT_EQ(model.searchDatabase(), filePath);
}

TEST_F(ServerSearch, ExactlyAHundredHitsReadAsTheCap)
{
    addServerRows(100, QStringLiteral("Gamma"));
    ASSERT_TRUE(model.prepareSearch(filePath));
    ASSERT_TRUE(model.search(true));
    // The text depends on the number of rows received alone, and 100 received rows look the same
    // whether or not more exist.
    EXPECT_EQ(model.details().value_or(""), "Only the first 100 results shown");
}

TEST_F(ServerSearch, FailuresNeverShowTheConnectionString)
{
    file.setSetting("SearchQueryForm", QStringLiteral("SELECT * FROM NoSuchView"));
    // Preparing succeeds because the query form is not run until the search.
    ASSERT_TRUE(model.prepareSearch(filePath));
    try {
        model.search(true);
        // Reached only if nothing was thrown; it marks the test as failed but lets the later
        // checks run.
        ADD_FAILURE() << "no error";
    } catch (const odbc::OdbcError& e) {
        // The driver's message must still name the missing view, so hiding the connection string
        // does not cost the useful part of an error.
        EXPECT_NE(std::string(e.what()).find("NoSuchView"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(model.dataSourceEnabled());

    file.setSetting("ConnString", QStringLiteral("DRIVER=NoSuchDriver;UID=sa;PWD=Geheim-4711"));
    try {
        model.prepareSearch(filePath);
        ADD_FAILURE() << "no error";
    } catch (const odbc::OdbcError& e) {
        EXPECT_EQ(std::string(e.what()).find("Geheim-4711"), std::string::npos) << e.what();
    }
    // The model was connected before this attempt; a failed one leaves it with no connection
    // rather than the former one.
    EXPECT_FALSE(model.hasConnection());
}

} // namespace
