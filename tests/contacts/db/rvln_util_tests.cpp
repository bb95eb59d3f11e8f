// The shared database routines: settings, stored value forms, bit sets, labels, the connection text, field texts
// and the choice of a database file.

#include "tests/contacts/DbTestSupport.h"

#include "contacts/db/rvln_util.h"

#include <QRegularExpression>

#include <cmath>

using namespace rvln;
using namespace Qt::StringLiterals;
using dbtest::rows;
using dbtest::scalar;

namespace {

// Checks the shared routines that turn settings, dates, percentages and address types into their
// stored form and back, along with captions and the choice of a database file. Tests on the
// fixture work with a freshly created database; the plain ones cover pure conversions and need
// none. Values are mostly written by one routine and read back by its counterpart or by direct
// SQL, so both directions have to agree. FakeOpenDialog takes the place of the window in the file
// choice and keeps the request it was given.
class RvlnUtilTest : public ::testing::Test {
protected:
    void SetUp() override { db.open(dbtest::newDatabase(dir), TOpenMode::MustExist); }

    testenv::TempDir dir;
    SqliteDatabase db;
};

TEST_F(RvlnUtilTest, SettingsKeepOneRowPerKey)
{
    // A missing key reads as "-1", not as an empty text.
    EXPECT_EQ(readIntSetting(db, u"Missing"_s), u"-1");
    writeIntSetting(db, u"AF_Contacts1"_s, u"Farbe"_s);
    // The table declares Key without a unique constraint, so the second write has to replace the
    // row itself; a plain INSERT would leave two.
    writeIntSetting(db, u"AF_Contacts1"_s, u"Größe"_s);
    EXPECT_EQ(readIntSetting(db, u"AF_Contacts1"_s), u"Größe");
    EXPECT_EQ(scalar(db, u"SELECT count(*) FROM IntSettings WHERE Key = 'AF_Contacts1'"_s), u"1");
    // Keys compare exactly.
    EXPECT_EQ(readIntSetting(db, u"af_contacts1"_s), u"-1");

    // A stored "-1" looks the same as a missing key, so readIntSetting cannot tell a caller
    // whether a row exists.
    writeIntSetting(db, u"Stored"_s, u"-1"_s);
    EXPECT_EQ(readIntSetting(db, u"Stored"_s), readIntSetting(db, u"NotStored"_s));

    deleteIntSetting(db, u"AF_Contacts1"_s);
    // Deleting a key that is already gone is no error.
    deleteIntSetting(db, u"AF_Contacts1"_s);
    EXPECT_EQ(readIntSetting(db, u"AF_Contacts1"_s), u"-1");

    // A bound key and value can hold anything.
    writeIntSetting(db, u"k'; DROP TABLE IntSettings; --"_s, u"v'"_s);
    EXPECT_EQ(readIntSetting(db, u"k'; DROP TABLE IntSettings; --"_s), u"v'");

    // A closed connection is opened again first.
    db.close();
    EXPECT_EQ(readIntSetting(db, u"DefaultSector"_s), u"1");
    EXPECT_TRUE(db.connected());
}

TEST_F(RvlnUtilTest, ReadOnlyUnlessWriteEnabledIsExactlyOne)
{
    const struct {
        const char* Value; // nullptr: no row
        bool ReadOnly;
    } cases[] = {{"1", false}, {"0", true}, {"", true}, {" 1", true}, {"01", true}, {"true", true}, {nullptr, true}};
    // " 1" and "01" equal 1 as numbers but still mean read-only, so the setting must be compared
    // as text. Each round sets or removes the row first, so the cases do not depend on their
    // order.
    for (const auto& c : cases) {
        if (c.Value)
            writeIntSetting(db, u"WriteEnabled"_s, QString::fromLatin1(c.Value));
        else
            deleteIntSetting(db, u"WriteEnabled"_s);
        EXPECT_EQ(isReadOnlyDatabase(db), c.ReadOnly) << (c.Value ? c.Value : "<missing>");
    }
    writeDefaultSector(db, u"7"_s);
    EXPECT_EQ(readDefaultSector(db), u"7");
}

TEST_F(RvlnUtilTest, ConnStringNamesThisComputer)
{
    // The "-1" for a missing setting passes through the replacement of the computer name
    // unchanged.
    EXPECT_EQ(readConnString(db), u"-1");
    const QString name = localComputerName();
    EXPECT_FALSE(name.isEmpty());
    // A longer host name has to be shortened to 15 characters before it is returned.
    EXPECT_LE(name.size(), 15);
    // Both upper-case placeholders are replaced, while the lower-case one stays, since the match
    // respects case.
    writeIntSetting(db, u"ConnString"_s, u"Server=$COMPUTERNAME\\SQL;WSID=$COMPUTERNAME;x=$computername"_s);
    EXPECT_EQ(readConnString(db), u"Server=%1\\SQL;WSID=%1;x=$computername"_s.arg(name));
}

TEST_F(RvlnUtilTest, LastChangeStamp)
{
    // Neither a null pointer nor a connection without a file may throw; both calls simply leave no
    // stamp.
    stampLastChange(nullptr);
    SqliteDatabase closed;
    stampLastChange(&closed);
    EXPECT_EQ(readIntSetting(db, u"LastChange"_s), u"-1");

    // The stamp has whole seconds: a call at 12:00:00.900 reads back as 12:00:00, earlier than the
    // call itself. The bounds are widened for that reason.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    stampLastChange(&db);
    const QString stamp = readIntSetting(db, u"LastChange"_s);
    // The pattern insists on leading zeros and on nothing around the stamp, independently of how
    // tolerant the parsing below is.
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d\\.\\d\\d\\.\\d{4}\\.\\d\\d\\.\\d\\d\\.\\d\\d$"_s).match(stamp).hasMatch())
        << stamp.toStdString();
    const QDateTime read = QDateTime::fromString(stamp, u"dd.MM.yyyy.HH.mm.ss"_s);
    EXPECT_GE(read, before.addSecs(-1));
    EXPECT_LE(read, QDateTime::currentDateTime().addSecs(1));
    // A fixed moment in which day, month, minute and second have one digit, so each of them must
    // be padded.
    EXPECT_EQ(lastChangeText(QDateTime(QDate(2024, 3, 5), QTime(17, 4, 9))), u"05.03.2024.17.04.09");
}

TEST(DbTextForms, Dates)
{
    EXPECT_EQ(dateToDbText(QDate(2024, 3, 5)), u"05.03.2024");
    // The year is filled to four digits, the length that dbTextToDate demands.
    EXPECT_EQ(dateToDbText(QDate(987, 12, 31)), u"31.12.0987");
    EXPECT_EQ(dateToDbText(QDate()), QString());

    const struct {
        // Day and month may have one digit and blanks around the text are ignored, but the year
        // needs four digits. Days that do not exist are refused and not moved into the next month,
        // and a text with a time is refused rather than cut.
        const char* Text;
        QDate Date; // null: no date
    } cases[] = {
        {"05.03.2024", QDate(2024, 3, 5)},
        {"5.3.2024", QDate(2024, 3, 5)},
        {" 29.02.2024 ", QDate(2024, 2, 29)},
        {"31.02.2024", QDate()},
        {"29.02.2023", QDate()},
        {"00.01.2024", QDate()},
        {"01.13.2024", QDate()},
        {"2024-03-05", QDate()},
        {"05/03/2024", QDate()},
        {"05.03.24", QDate()},
        {"05.03.2024.10.00.00", QDate()},
        {"a.b.c", QDate()},
        {"", QDate()},
    };
    // Two null dates compare equal, so one comparison serves both the accepted and the refused
    // texts.
    for (const auto& c : cases)
        EXPECT_EQ(dbTextToDate(QString::fromLatin1(c.Text)), c.Date) << c.Text;

    for (const QDate& d : {QDate(1899, 12, 30), QDate(2000, 1, 1), QDate(2024, 12, 31), QDate(9999, 12, 31)})
        EXPECT_EQ(dbTextToDate(dateToDbText(d)), d) << d.toString().toStdString();
}

TEST(DbTextForms, Percent)
{
    const struct {
        // At most 15 significant digits are written, so a third is cut. Very small and very large
        // values get an exponent without plus sign or padding: 0.00001 is still plain, 0.0000015
        // becomes 1.5E-6, and 1e20 becomes 1E20.
        double Value;
        const char* Text;
    } cases[] = {
        {12.5, "12.5"},
        {10, "10"},
        {-3.25, "-3.25"},
        {0, "0"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {0.00001, "0.00001"},
        {0.0000015, "1.5E-6"},
        {123456789012345.0, "123456789012345"},
        {1e20, "1E20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentToDbText(c.Value), QString::fromLatin1(c.Text)) << c.Text;
        // Starts at a value that no case uses, so a conversion that reports success without
        // writing its result fails.
        double back = -99;
        ASSERT_TRUE(dbTextToPercent(QString::fromLatin1(c.Text), back)) << c.Text;
        // The tolerance grows with the value: the text of a third is off by about 3E-16, and about
        // 3E-15 is allowed. For 0 it is 0, so that case must match exactly.
        EXPECT_NEAR(back, c.Value, std::fabs(c.Value) * 1e-14) << c.Text;
    }
    double value = 7;
    // A decimal comma, digit grouping and a percent sign are all refused, and the caller's
    // variable keeps its 7.
    for (const char* bad : {"12,5", "1,000.5", "abc", "", "12.5%"}) {
        EXPECT_FALSE(dbTextToPercent(QString::fromLatin1(bad), value)) << bad;
        EXPECT_EQ(value, 7) << bad;
    }
    EXPECT_TRUE(dbTextToPercent(u" 2.5 "_s, value));
    EXPECT_EQ(value, 2.5);
}

TEST(DbTextForms, BitSets)
{
    EXPECT_EQ(contactTypeItems(), (QStringList{u"Customer"_s, u"Distributor"_s, u"Manufacturer"_s, u"Concern"_s,
                                      u"Private"_s}));
    // The position in this list is the index that addressTypeBit takes, so reordering the items
    // would change the meaning of stored bit sets. Invoice at index 5 is bit 32.
    EXPECT_EQ(addressTypeItems(), (QStringList{u"Offer"_s, u"Shipping"_s, u"Confirmation"_s, u"Advisory"_s,
                                      u"Assembly"_s, u"Invoice"_s}));
    const int bits[] = {1, 2, 4, 8, 16, 32};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(addressTypeBit(i), bits[i]);
    // An index outside 0 to 5 gives no bit at all. Shifting by -1 or 32 would be undefined for a
    // 32-bit int, and 31 would reach the sign bit.
    for (int i : {-1, 6, 31, 32})
        EXPECT_EQ(addressTypeBit(i), 0) << i;
    // 41 is 1 + 8 + 32, that is Offer, Advisory and Invoice.
    EXPECT_EQ(addressTypeSet(0b101001).to_ulong(), 0b101001u);
    // 64 belongs to none of the six types and is dropped, so 2 remains. In the next check -1 has
    // all bits set, of which six are kept.
    EXPECT_EQ(addressTypeSet(64 + 2).to_ulong(), 2u);
    EXPECT_EQ(addressTypeSet(-1).count(), 6u);
}

TEST_F(RvlnUtilTest, AddressTypeTaken)
{
    // Address 1 holds 6, the bits 2 and 4; address 2 holds 4. Address 4 has NULL, which must count
    // as no type and not disturb the search.
    db.execute(u"INSERT INTO Addresses (AddressID, ContactID, AddressType) VALUES "
               "(1, 10, 6), (2, 10, 4), (3, 11, 32), (4, 10, NULL)"_s);
    const struct {
        qint64 Contact;
        // The position of the type, not its bit: index 2 means bit 4.
        int Index;
        // The address that is not looked at, so its own bits do not count as taken; -1 matches
        // none of the rows.
        qint64 LeaveOut;
        bool Taken;
    } cases[] = {
        {10, 2, 1, true},   // bit 4 also on address 2
        {10, 2, 2, true},   // and on address 1
        {10, 1, 1, false},  // bit 2 only on the address left out
        {10, 1, -1, true},  // none left out
        {10, 5, -1, false}, // bit 32 belongs to another contact
        {11, 5, -1, true},
        {11, 5, 3, false},
        {10, 6, -1, false}, // no such type
        {99, 2, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addressTypeTaken(db, c.Contact, c.Index, c.LeaveOut), c.Taken)
            << c.Contact << "/" << c.Index << "/" << c.LeaveOut;
}

TEST(DbLabels, FieldCaptions)
{
    const struct {
        // Several names share a label, and Name means the organization while PName means the
        // person. An unknown name comes back behind "XXX", and since the case must match, "cname"
        // is unknown although "CName" is not.
        const char* Name;
        const char* Label;
    } cases[] = {
        {"PName", "Persons Name"}, {"PFName", "First Name"}, {"Name", "Organization"}, {"AName", "Organization"},
        {"ShortName", "Short Name"}, {"CName", "Short Name"}, {"ExternalID", "External ID"},
        {"ExtID", "External ID"}, {"Street", "Street"}, {"AStreet", "Street"}, {"Postcode", "ZIP"},
        {"AZIP", "ZIP"}, {"City", "City"}, {"ACity", "City"}, {"Country", "Country"}, {"ACountry", "Country"},
        {"Phone1", "XXXPhone1"}, {"cname", "XXXcname"}, {"", "XXX"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getFieldCaption(QString::fromLatin1(c.Name)), QString::fromLatin1(c.Label)) << c.Name;
}

TEST_F(RvlnUtilTest, FieldTextsAreTrimmed)
{
    SqliteRecord record(db, u"persons"_s);
    // append starts a new row and post stores it; rowId is read after that, when the row has its
    // key.
    record.append();
    writeFieldText(record, u"Name"_s, u"  Müller \t"_s);
    // Field names match in any case. The column is NUMERIC, but SQLite keeps a text that is no
    // number as it is, so the date survives.
    writeFieldText(record, u"birthdate"_s, u"05.03.2024"_s);
    writeFieldText(record, u"Phone1"_s, u"00123"_s);
    record.post();
    const qint64 id = record.rowId();

    // A second record, so the values come from the database and not from what the first one still
    // holds.
    SqliteRecord again(db, u"Persons"_s);
    ASSERT_TRUE(again.locate(u"PersonID"_s, id));
    EXPECT_EQ(readFieldText(again, u"Name"_s), u"Müller");
    EXPECT_EQ(readFieldText(again, u"Birthdate"_s), u"05.03.2024");
    EXPECT_EQ(readFieldText(again, u"Phone1"_s), u"00123");
    // Fax was not written, and its NULL reads as an empty text.
    EXPECT_EQ(readFieldText(again, u"Fax"_s), QString());
    EXPECT_THROW(readFieldText(again, u"NoSuchField"_s), std::invalid_argument);

    writeFieldText(again, u"Name"_s, u"Meier"_s);
    // After locate, post updates the row that was found instead of adding one.
    again.post();
    EXPECT_EQ(scalar(db, u"SELECT Name FROM Persons WHERE PersonID = %1"_s.arg(id)), u"Meier");
    EXPECT_FALSE(again.locate(u"PersonID"_s, id + 1));
    EXPECT_THROW(SqliteRecord(db, u"NoTable"_s), SqliteError);
}

// Gives a prepared answer without showing a window and records what was asked for. A null answer
// means cancelled and leaves pFileName untouched.
class FakeOpenDialog : public IOpenFileDialog {
public:
    bool execute(const TOpenFileRequest& pRequest, QString& pFileName) override
    {
        // Kept as a copy, so a test can still read it after chooseDatabaseFile has returned.
        request = pRequest;
        ++calls;
        if (answer.isNull())
            return false;
        pFileName = answer;
        return true;
    }
    TOpenFileRequest request;
    QString answer; // null: cancelled
    int calls = 0;
};

TEST(ChooseDatabaseFile, AcceptsOnlyDatabaseFiles)
{
    FakeOpenDialog dialog;
    QString path = u"/data/old/contacts.sqb"_s;

    // The extension is accepted in capitals, and the path keeps the spelling of the answer.
    dialog.answer = u"/data/new/Kunden.SQB"_s;
    EXPECT_TRUE(chooseDatabaseFile(path, dialog));
    EXPECT_EQ(path, u"/data/new/Kunden.SQB");
    // The folder comes from the path held before the call, which has been overwritten by now.
    EXPECT_EQ(dialog.request.InitialDir, u"/data/old");
    EXPECT_EQ(dialog.request.DefaultExt, u"sqb");
    EXPECT_EQ(dialog.request.Title, u"Open database");
    EXPECT_EQ(dialog.request.Filter, u"SQLite files (*.sqb)|*.sqb");
    EXPECT_TRUE(dialog.request.MustExist);

    // A foreign suffix, the right suffix in the wrong place, and a name that is just "sqb" without
    // a dot. A refused file leaves the former path in place.
    for (const QString& other : {u"/data/x.txt"_s, u"/data/x.sqb.bak"_s, u"/data/sqb"_s}) {
        dialog.answer = other;
        EXPECT_FALSE(chooseDatabaseFile(path, dialog)) << other.toStdString();
        EXPECT_EQ(path, u"/data/new/Kunden.SQB");
    }
    dialog.answer = QString();
    EXPECT_FALSE(chooseDatabaseFile(path, dialog));
    EXPECT_EQ(path, u"/data/new/Kunden.SQB");

    // Without a former path there is no folder to start in, so the request leaves it empty.
    QString empty;
    dialog.answer = u"/a/b.sqb"_s;
    EXPECT_TRUE(chooseDatabaseFile(empty, dialog));
    EXPECT_TRUE(dialog.request.InitialDir.isEmpty());
}

} // namespace
