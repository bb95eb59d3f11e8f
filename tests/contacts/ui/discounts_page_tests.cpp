// The Discounts page's editor on contact files the tests build, driven offscreen by clicks and keys, with a small
// host standing in for the main window (its record state, list and enable states); boxes answered through the
// message-box listener.
#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlnartdep.h"
#include "contacts/ui/rvlndiscountseditor.h"
#include "contacts/ui/rvlnsearch.h"
#include "foundation/FormatSettings.h"
#include "foundation/ModuleProfile.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DiscountsPageHost.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/ScopedDefaultLocale.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The kinds are bits of ContactType, so one contact can hold both: kCustomer | kManufacturer
// stores 1 | 4 = 5.
constexpr qint64 kCustomer = 1;
constexpr qint64 kManufacturer = 4;

// An aggregate whose later fields have defaults, so a test names only what matters to it: {u"A"_s}
// becomes a discount of type 1 with "10" percent. Rel is text because the column can hold any
// text, such as "about ten".
struct Discount {
    QString Name;
    QString Rel = u"10"_s;
    int Type = 1;
};

// A test first fills the file through contact(), then calls open(), which releases the filling
// connection and builds the database, the host and the page on the same path. From there it drives
// the controls by object name and checks three places: the controls, the host's record state, and
// the file itself through stored(), which reads over its own connection.
class DiscountsPage : public ::testing::Test {
protected:
    void SetUp() override { setModuleProfile(TModuleProfile::contactManager()); }
    // Takes things down in the reverse of the order open() built them, page before host, while the
    // test's profile and format still apply. The database follows when the members are destroyed.
    void TearDown() override
    {
        m_page.reset();
        m_host.reset();
        moduleFormatSettings() = m_savedFormat;
        setModuleProfile(m_savedProfile);
    }

    // A contact of the kind with the discounts; answers the contact's id.
    qint64 contact(qint64 pKind, std::initializer_list<Discount> pDiscounts, const QString& pName = u"Keller"_s)
    {
        const qint64 id = file().insert("Contacts", {{"ShortName", pName}, {"ContactType", pKind}});
        // The ids are collected in insertion order across several calls: after one contact with
        // "A" and a second with "N", m_ids[0] is A and m_ids[1] is N.
        for (const Discount& d : pDiscounts)
            m_ids << file().insert("Discounts", {{"Name", d.Name}, {"ContactID", id}, {"DiscountType", d.Type},
                                                 {"DiscountRel", d.Rel}, {"IsHidden", u"0"_s}});
        return id;
    }
    // Created on first use, so that several contact() calls and a setting written before open()
    // all go into one file.
    testdb::ContactDb& file()
    {
        if (!m_file)
            m_file = std::make_unique<testdb::ContactDb>(path());
        return *m_file;
    }
    void open()
    {
        // The filling connection is closed before the page's own one opens the file. MustExist
        // then needs a file to be there, so each test calls contact() before open(), even the one
        // that wants no discount.
        m_file.reset();
        m_db = std::make_unique<rvln::SqliteDatabase>(path(), rvln::TOpenMode::MustExist);
        m_host = std::make_unique<testdb::DiscountsPageHost>(*m_db);
        m_page = std::make_unique<rvln::TRvln_DiscountsEditor>(*m_host, nullptr);
        // Host and page need each other: the page's constructor takes the host, so the host can
        // learn of the page only afterwards.
        m_host->Editor = m_page.get();
        // A fixed size and a shown page give the widgets real geometry, which the mouse clicks and
        // the cell position in clickRow() depend on.
        m_page->resize(620, 460);
        m_page->show();
    }

    QString path() const { return QString::fromStdString(m_dir.file("contacts.sqb")); }
    template <class T>
    T* control(const char* pName) const
    {
        // A gtest ASSERT cannot stand in a function that returns a value, so a wrong name is
        // reported with EXPECT and the null pointer still goes back to the caller.
        T* found = m_page->findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(found, nullptr) << pName;
        return found;
    }
    // The next search dialog finds pName, picks its row and confirms.
    static void pickInSearch(const QString& pName)
    {
        // Call this before the click that opens the search: the click does not return until the
        // modal dialog is closed, so the answer has to be waiting. The name is captured by value
        // because the handler runs after this function has returned.
        testenv::whenModalShown([pName](QWidget* pDialog) {
            QTest::keyClicks(pDialog->findChild<QLineEdit*>(u"edtSearchValue0"_s), pName);
            QTest::mouseClick(pDialog->findChild<QPushButton*>(u"btnStartSearch"_s), Qt::LeftButton);
            // The first hit is taken unseen, so pName should match just one contact of the test's
            // file.
            pDialog->findChild<QTableWidget*>(u"sgResults"_s)->selectRow(0);
            QTest::mouseClick(pDialog->findChild<QPushButton*>(u"btnSearchOK"_s), Qt::LeftButton);
        });
    }
    void click(const char* pName) const { QTest::mouseClick(control<QAbstractButton>(pName), Qt::LeftButton); }
    // Types at the cursor and clears nothing. A test that wants to replace the text selects it
    // first; without that, typing "2" into "B" gives "B2".
    void type(const char* pName, const QString& pText) const
    {
        QWidget* editor = control<QWidget>(pName);
        editor->setFocus();
        QTest::keyClicks(editor, pText);
    }
    // Reads the list as the user sees it. The tests use column 1 for the percentage and column 2
    // for the name.
    QStringList listColumn(int pColumn) const
    {
        QStringList texts;
        const QTableWidget* list = m_page->discountsList();
        for (int r = 0; r < list->rowCount(); ++r)
            texts << list->item(r, pColumn)->text();
        return texts;
    }
    void clickRow(int pRow) const
    {
        QTableWidget* list = m_page->discountsList();
        // Item views take mouse events on their viewport, and visualItemRect() answers in viewport
        // coordinates, so the click is sent there and not to the table widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(pRow, 2)).center());
    }
    // currentRow() is -1 when no row is current, so a check for row 0 also proves that there is a
    // selection.
    int selectedRow() const { return m_page->discountsList()->currentRow(); }

    // One stored column of every discount, in DiscountID order.
    QStringList stored(const char* pColumn) const
    {
        // A new connection for each call sees only what has been committed, so a change the page
        // still held in an open transaction would not count as stored.
        rvln::SqliteDatabase db(path(), rvln::TOpenMode::ReadOnly);
        // A column name cannot be bound as a parameter, hence the text replacement. IFNULL keeps
        // NULL apart from empty text: a test that expects QString() demands a stored empty string,
        // since NULL would read "<null>".
        rvln::SqliteStatement q(db, u"SELECT IFNULL(%1, '<null>') FROM Discounts ORDER BY DiscountID"_s.arg(
                                        QLatin1String(pColumn)));
        QStringList texts;
        while (q.next())
            texts << q.text(0);
        return texts;
    }

    // Both saved values are taken while the fixture is constructed, which is before SetUp()
    // changes the profile.
    TModuleProfile m_savedProfile = moduleProfile();
    TFormatSettings m_savedFormat = moduleFormatSettings();
    // Declared ahead of the databases and therefore destroyed after them, once their connections
    // into this directory are closed.
    testenv::TempDir m_dir;
    testenv::ScopedRegistry m_registry;
    std::unique_ptr<testdb::ContactDb> m_file;
    std::unique_ptr<rvln::SqliteDatabase> m_db;
    std::unique_ptr<testdb::DiscountsPageHost> m_host;
    std::unique_ptr<rvln::TRvln_DiscountsEditor> m_page;
    QList<qint64> m_ids;
};

// Each case builds a fresh file with one discount, checks the type group for it, then adds a
// second through New. A customer alone fits type 1 and a manufacturer alone type 2.
TEST_F(DiscountsPage, TypeGroupLockedOnlyWhereTheTypeFitsOneKindAndNewTakesTheKindsType)
{
    struct Case {
        qint64 Kind;
        int StoredType;
        bool Locked;
        QString NewType;
    };
    const Case cases[] = {
        {kCustomer, 1, true, u"1"_s},
        {kCustomer | kManufacturer, 1, false, u"2"_s},
        {kManufacturer, 2, true, u"2"_s},
        {kManufacturer, 1, false, u"2"_s},
        {16 /* private */, 1, true, u"1"_s},
    };
    for (const Case& c : cases) {
        // Names the failing case as kind and type in one number: 42 is a manufacturer with type 2,
        // 51 is both kinds with type 1.
        SCOPED_TRACE(c.Kind * 10 + c.StoredType);
        // Everything that uses the old file has to be gone before it is removed. In the first
        // round the pointers are empty and no file exists, and both the resets and remove() accept
        // that.
        m_page.reset();
        m_host.reset();
        m_db.reset();
        std::filesystem::remove(m_dir.file("contacts.sqb"));
        m_ids.clear();
        const qint64 id = contact(c.Kind, {{u"Agreement"_s, u"5"_s, c.StoredType}});
        open();
        ASSERT_TRUE(m_page->showContactDiscounts(static_cast<qint32>(id)));
        EXPECT_EQ(control<QGroupBox>("rgDiscountType")->isEnabled(), !c.Locked);
        EXPECT_EQ(control<QRadioButton>(c.StoredType == 2 ? "rbDiscountVendor" : "rbDiscountCustomer")->isChecked(),
                  true);

        click("btnNewDiscount");
        // Index 1 is the added row. value() answers an empty string when the row is missing, so
        // the check fails instead of reading past the end.
        EXPECT_EQ(stored("DiscountType").value(1), c.NewType);
        // The page has moved on to the new discount. It is the second in a fresh file, so its id
        // follows the first directly.
        EXPECT_EQ(m_host->IDText, QString::number(m_ids.first() + 1));
        EXPECT_EQ(listColumn(0).size(), 2);
    }
}

TEST_F(DiscountsPage, PercentShownAndStoredWhateverTheUsersSeparator)
{
    testenv::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The module keeps its own separator beside Qt's default locale, so both have to be set to
    // German. TearDown() restores this one.
    moduleFormatSettings().DecimalSeparator = u',';
    const qint64 id = contact(kCustomer, {{u"Half"_s, u"12.5"_s}, {u"Text"_s, u"about ten"_s},
                                          {u"Big"_s, u"-123456789012.5"_s}});
    open();
    ASSERT_TRUE(m_page->showContactDiscounts(static_cast<qint32>(id)));
    auto* percent = control<QDoubleSpinBox>("edtDiscountRel");
    EXPECT_DOUBLE_EQ(percent->value(), 12.5);
    EXPECT_EQ(percent->text(), u"12,50000"_s);
    // The list shows the stored text with a "%" and the user's separator, not the number in the
    // spin box: no padding to five decimals, and "about ten" stays readable.
    EXPECT_EQ(listColumn(1), (QStringList{u"12,5%"_s, u"about ten%"_s, u"-123456789012,5%"_s}));
    EXPECT_EQ(listColumn(2), (QStringList{u"Half"_s, u"Text"_s, u"Big"_s}));

    // A change elsewhere stores the value back with "."; a value typed with the user's comma as well.
    type("edtDiscountComment", u"checked"_s);
    ASSERT_TRUE(m_page->saveDiscount());
    // The percentage was not touched, so it must come back exactly as "12.5", neither with the
    // comma nor as the "12.50000" that the spin box's decimals would suggest.
    EXPECT_EQ(stored("DiscountRel").value(0), u"12.5"_s);
    percent->selectAll();
    type("edtDiscountRel", u"7,25"_s);
    ASSERT_TRUE(m_page->saveDiscount());
    EXPECT_EQ(stored("DiscountRel").value(0), u"7.25"_s);

    // Text that is no number shows 0; a value far outside the usual range loads unclipped.
    ASSERT_TRUE(m_page->loadDiscount(static_cast<qint32>(m_ids[1])));
    EXPECT_EQ(percent->value(), 0.0);
    ASSERT_TRUE(m_page->loadDiscount(static_cast<qint32>(m_ids[2])));
    EXPECT_DOUBLE_EQ(percent->value(), -123456789012.5);
    // Loading fills the controls by program, and that must not count as an edit by the user.
    EXPECT_FALSE(m_host->Changed);
}

TEST_F(DiscountsPage, SaveWritesEveryColumnInItsStoredForm)
{
    testenv::MsgBoxAnswer answers;
    const qint64 id = contact(kCustomer, {{u"Agreement"_s}});
    open();
    ASSERT_TRUE(m_page->showContactDiscounts(static_cast<qint32>(id)));
    const QDate from(2026, 3, 1);
    click("chkbxDiscountFrom");
    // Each check box enables its own date only: "from" is now open, "until" is still closed.
    EXPECT_TRUE(control<QDateEdit>("pickerDiscountFrom")->isEnabled());
    EXPECT_FALSE(control<QDateEdit>("pickerDiscountUntil")->isEnabled());
    control<QDateEdit>("pickerDiscountFrom")->setDate(from);
    click("chkbxDiscountHidden");
    control<QLineEdit>("edtDiscountName")->selectAll();
    // The blanks around the name are cut at the save, while the quotes inside it must reach the
    // column unharmed.
    type("edtDiscountName", u"  \"Frame\" agreement\t "_s);
    ASSERT_TRUE(m_page->saveDiscount());
    EXPECT_EQ(answers.count(), 0);
    EXPECT_EQ(stored("Name"), QStringList{u"\"Frame\" agreement"_s});
    // Dates are stored as day.month.year text with leading zeros, so 1 March 2026 becomes
    // "01.03.2026". The unchecked date is stored as empty text and not as NULL, which stored()
    // would show as "<null>".
    EXPECT_EQ(stored("ValidFrom"), QStringList{u"01.03.2026"_s});
    EXPECT_EQ(stored("ValidUntil"), QStringList{QString()});
    EXPECT_EQ(stored("IsHidden"), QStringList{u"1"_s});
    EXPECT_EQ(stored("ArticleSpec"), QStringList{QString()});
    // Saving a discount leaves a change stamp in the file, whereas moving one with the arrows must
    // not.
    EXPECT_NE(rvln::readIntSetting(*m_db, u"LastChange"_s), u"-1"_s);

    // Reloaded: the box checked with its date, the other unchecked, disabled and on today.
    ASSERT_TRUE(m_page->loadDiscount(static_cast<qint32>(m_ids[0])));
    EXPECT_TRUE(control<QCheckBox>("chkbxDiscountFrom")->isChecked());
    EXPECT_EQ(control<QDateEdit>("pickerDiscountFrom")->date(), from);
    EXPECT_FALSE(control<QCheckBox>("chkbxDiscountUntil")->isChecked());
    EXPECT_EQ(control<QDateEdit>("pickerDiscountUntil")->date(), QDate::currentDate());
    EXPECT_FALSE(control<QDateEdit>("pickerDiscountUntil")->isEnabled());
}

TEST_F(DiscountsPage, SaveRefusesWithoutNameOrTypeAndKeepsTheEditsWhenTheWriteFails)
{
    testenv::MsgBoxAnswer answers;
    const qint64 id = contact(kCustomer, {{u"Agreement"_s}, {u"Other"_s}});
    open();
    ASSERT_TRUE(m_page->showContactDiscounts(static_cast<qint32>(id)));
    control<QLineEdit>("edtDiscountName")->selectAll();
    // The space replaces the selected name, so the edit is not empty but blank, which counts as no
    // name too.
    QTest::keyClick(control<QLineEdit>("edtDiscountName"), Qt::Key_Space);
    EXPECT_FALSE(m_page->saveDiscount());
    EXPECT_EQ(answers.last().Text, u"Please give a name to this discount."_s);

    // A list click is refused as well: the page and the list stay on the discount being edited.
    clickRow(1);
    QCoreApplication::processEvents();
    // One box came from the save above and one from the list click, which tries to save before it
    // leaves the discount.
    EXPECT_EQ(answers.count(), 2);
    EXPECT_EQ(m_host->IDText, QString::number(m_ids[0]));
    EXPECT_EQ(selectedRow(), 0);

    // The file refuses the write (a full disk, a lock): the box, the edits kept, nothing stored.
    type("edtDiscountName", u"Renamed"_s);
    // The trigger makes SQLite abort the page's UPDATE with this message, which has to reach the
    // user inside the box. Dropping it afterwards lets the same edits be saved without typing them
    // again.
    m_db->execute(u"CREATE TRIGGER refuse BEFORE UPDATE ON Discounts BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    EXPECT_FALSE(m_page->saveDiscount());
    EXPECT_EQ(answers.last().Text, u"EDataBaseError (disk full)."_s);
    EXPECT_TRUE(m_host->Changed);
    EXPECT_EQ(control<QLineEdit>("edtDiscountName")->text(), u" Renamed"_s);
    EXPECT_EQ(stored("Name"), (QStringList{u"Agreement"_s, u"Other"_s}));
    m_db->execute(u"DROP TRIGGER refuse"_s);
    EXPECT_TRUE(m_page->saveDiscount());
    EXPECT_EQ(stored("Name"), (QStringList{u"Renamed"_s, u"Other"_s}));
}

TEST_F(DiscountsPage, ArticleDependingUnchecksItselfWithoutADependency)
{
    const qint64 id = contact(kCustomer, {{u"Agreement"_s}});
    open();
    ASSERT_TRUE(m_page->showContactDiscounts(static_cast<qint32>(id)));
    click("chkbxDiscountArticleDep");
    // The click did check the box, but with no dependency to stand for it the page unchecks it at
    // once and does not count that as a change.
    EXPECT_FALSE(control<QCheckBox>("chkbxDiscountArticleDep")->isChecked());
    EXPECT_FALSE(m_host->Changed);

    // Edit: the dialog gets the name, and with a dependency on OK the box is checked and the row stores it.
    testenv::whenModalShown([](QWidget* pDialog) {
        auto* manufacturer = pDialog->findChild<QLineEdit*>(u"edtArtManufacturer"_s);
        manufacturer->setText(u"NORDWERK"_s);
        QTest::mouseClick(pDialog->findChild<QPushButton*>(u"btnArtDepOK"_s), Qt::LeftButton);
    });
    click("btnEditArticleDep");
    EXPECT_TRUE(control<QCheckBox>("chkbxDiscountArticleDep")->isChecked());
    ASSERT_TRUE(m_page->saveDiscount());
    EXPECT_EQ(stored("ArticleManufacturer"), QStringList{u"NORDWERK"_s});

    // Unchecking drops the dependency at the next save.
    click("chkbxDiscountArticleDep");
    ASSERT_TRUE(m_page->saveDiscount());
    EXPECT_EQ(stored("ArticleManufacturer"), QStringList{QString()});
    EXPECT_FALSE(control<QCheckBox>("chkbxDiscountArticleDep")->isChecked());
}

TEST_F(DiscountsPage, ArrowsExchangeNeighboursAndTheSelectionFollows)
{
    testenv::MsgBoxAnswer answers;
    const qint64 id = contact(kCustomer, {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}, {u"C"_s, u"3"_s}});
    open();
    ASSERT_TRUE(m_page->showContactDiscounts(static_cast<qint32>(id)));
    // Read before the moves, to show below that an exchange leaves the change stamp alone.
    const QString stamp = rvln::readIntSetting(*m_db, u"LastChange"_s);

    // The first up and the last down change nothing.
    click("btnDiscountUp");
    clickRow(2);
    ASSERT_EQ(m_host->IDText, QString::number(m_ids[2]));
    click("btnDiscountDown");
    EXPECT_EQ(stored("Name"), (QStringList{u"A"_s, u"B"_s, u"C"_s}));

    // The second up: it takes the first id, stays selected, the ids stay in place, no stamp.
    ASSERT_TRUE(m_page->loadDiscount(static_cast<qint32>(m_ids[1])));
    click("btnDiscountUp");
    EXPECT_EQ(stored("Name"), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    EXPECT_EQ(stored("DiscountRel"), (QStringList{u"2"_s, u"1"_s, u"3"_s}));
    EXPECT_EQ(stored("DiscountID"), (QStringList{QString::number(m_ids[0]), QString::number(m_ids[1]),
                                                 QString::number(m_ids[2])}));
    // The contents change places and the ids do not: B now lives in the row with the first id, so
    // the page has to follow it there.
    EXPECT_EQ(m_host->IDText, QString::number(m_ids[0]));
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(control<QLineEdit>("edtDiscountName")->text(), u"B"_s);
    EXPECT_EQ(rvln::readIntSetting(*m_db, u"LastChange"_s), stamp);
    EXPECT_TRUE(control<QWidget>("updownDiscounts")->isEnabled());

    // Pending edits go with the discount that moves; a refused store moves nothing.
    type("edtDiscountName", u"2"_s);
    click("btnDiscountDown");
    EXPECT_EQ(stored("Name"), (QStringList{u"A"_s, u"B2"_s, u"C"_s}));
    EXPECT_EQ(selectedRow(), 1);
    control<QLineEdit>("edtDiscountName")->clear();
    type("edtDiscountName", u" "_s);
    click("btnDiscountDown");
    EXPECT_EQ(answers.last().Text, u"Please give a name to this discount."_s);
    EXPECT_EQ(stored("Name"), (QStringList{u"A"_s, u"B2"_s, u"C"_s}));
    EXPECT_EQ(m_host->IDText, QString::number(m_ids[1]));

    // The file refuses the exchange: the box, both rows as they were, the selection where it was.
    control<QLineEdit>("edtDiscountName")->setText(u"B2"_s);
    // Only an update of the row named C fails. The exchange of B2 and C may therefore have written
    // one row before it is refused, and that half must be undone with the rest.
    m_db->execute(u"CREATE TRIGGER refuse BEFORE UPDATE ON Discounts WHEN OLD.Name = 'C' "
                  "BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    click("btnDiscountDown");
    EXPECT_EQ(answers.last().Text, u"EDataBaseError (disk full)."_s);
    EXPECT_EQ(stored("Name"), (QStringList{u"A"_s, u"B2"_s, u"C"_s}));
    EXPECT_EQ(m_host->IDText, QString::number(m_ids[1]));
    EXPECT_EQ(selectedRow(), 1);
}

TEST_F(DiscountsPage, SearchShowsAnotherContactAndTheMoveAssignsTheDiscountToIt)
{
    const qint64 keller = contact(kCustomer, {{u"A"_s}});
    const qint64 nordwerk = contact(kManufacturer, {{u"N"_s, u"4"_s, 2}}, u"Nordwerk"_s);
    open();
    m_host->Search = std::make_unique<TRvln_SearchForm>(HWND(nullptr));
    m_host->Search->setSearchConnection(m_db.get());
    ASSERT_TRUE(m_page->showContactDiscounts(static_cast<qint32>(keller)));
    // Set by hand, so that the check after the search proves the page changed it.
    m_host->CurrentContact = static_cast<qint32>(keller);

    // Queued before the click, which returns only after the search dialog has closed.
    pickInSearch(u"Nordwerk"_s);
    click("btnChooseDiscount");
    EXPECT_EQ(m_host->IDText, QString::number(m_ids[1]));
    EXPECT_EQ(m_host->CurrentContact, nordwerk);
    EXPECT_EQ(listColumn(2), QStringList{u"N"_s});

    // "...": asked, then stored under the other contact, whose discounts the page then shows.
    testenv::MsgBoxAnswer answers(IDOK);
    pickInSearch(u"Keller"_s);
    click("btnAssignDiscountToContact");
    EXPECT_EQ(answers.last().Text, u"Assign this entry to contact %1?"_s.arg(keller));
    // Both rows now carry Keller's id: N has changed its contact but kept its own id, and so is
    // listed behind A.
    EXPECT_EQ(stored("ContactID"), (QStringList{QString::number(keller), QString::number(keller)}));
    EXPECT_EQ(m_host->ContactID, keller);
    EXPECT_EQ(listColumn(2), (QStringList{u"A"_s, u"N"_s}));
}

TEST_F(DiscountsPage, ReadOnlyFileOffersNothingToChange)
{
    const qint64 id = contact(kCustomer, {{u"A"_s}});
    // Has to be written before open(), while the filling connection still exists.
    file().setSetting("WriteEnabled", u"0"_s);
    open();
    // Comparing the whole file catches a write to any table, not just to the columns a test would
    // think of reading.
    const QByteArray before = [&] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(m_page->showContactDiscounts(static_cast<qint32>(id)));
    for (const char* name : {"edtDiscountName", "btnNewDiscount", "btnDeleteDiscount", "updownDiscounts",
                             "pickerDiscountFrom"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    // A disabled button ignores clicks, so the handlers are called directly to prove that they
    // refuse by themselves as well.
    m_page->btnNewDiscountClick();
    m_page->btnDeleteDiscountClick();
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(DiscountsPage, DeleteAsksAndCancelKeepsTheDiscount)
{
    const qint64 id = contact(kCustomer, {{u"A"_s}, {u"B"_s}});
    open();
    // Loads the second discount without showing the contact first. The page still has to find out
    // the contact, which is checked at the end.
    ASSERT_TRUE(m_page->loadDiscount(static_cast<qint32>(m_ids[1])));
    {
        // The block ends this listener before the one that answers OK is set up.
        testenv::MsgBoxAnswer cancel(IDCANCEL);
        click("btnDeleteDiscount");
        EXPECT_EQ(cancel.last().Text, u"Delete this discount?"_s);
    }
    EXPECT_EQ(stored("Name"), (QStringList{u"A"_s, u"B"_s}));
    testenv::MsgBoxAnswer ok(IDOK);
    click("btnDeleteDiscount");
    EXPECT_EQ(stored("Name"), QStringList{u"A"_s});
    // After the deletion the page goes to the discount that is left. With none left, the id below
    // becomes empty.
    EXPECT_EQ(m_host->IDText, QString::number(m_ids[0]));
    click("btnDeleteDiscount");
    EXPECT_TRUE(stored("Name").isEmpty());
    // The contact keeps its empty page; New is still there for it.
    EXPECT_TRUE(m_host->IDText.isEmpty());
    EXPECT_EQ(m_host->ContactID, id);
    EXPECT_TRUE(control<QPushButton>("btnNewDiscount")->isEnabled());
    EXPECT_EQ(m_page->discountsList()->rowCount(), 0);
}

TEST_F(DiscountsPage, NewWithoutAContactAsksForOne)
{
    testenv::MsgBoxAnswer answers;
    contact(kCustomer, {});
    open();
    // Called directly, so the test does not depend on the button being enabled while there is no
    // contact.
    m_page->btnNewDiscountClick();
    EXPECT_EQ(answers.last().Text, u"Please choose a contact first."_s);
    EXPECT_TRUE(stored("Name").isEmpty());
}

TEST_F(DiscountsPage, ServerModeShowsNoDiscountAndNewAddsToTheFileOnly)
{
    const qint64 id = contact(kManufacturer, {{u"A"_s}});
    open();
    m_host->Server = true;
    EXPECT_FALSE(m_page->loadDiscount(static_cast<qint32>(m_ids[0])));
    // Answers false as no discount is shown, yet it still sets the contact, and New needs that to
    // know where its row belongs.
    EXPECT_FALSE(m_page->showContactDiscounts(static_cast<qint32>(id)));
    EXPECT_TRUE(m_host->IDText.isEmpty());
    EXPECT_EQ(m_host->ContactID, id);
    click("btnNewDiscount");
    // The new row is in the file, but the page does not move to it as it would outside server
    // mode.
    EXPECT_EQ(stored("Name").size(), 2);
    EXPECT_TRUE(m_host->IDText.isEmpty());
}

TEST_F(DiscountsPage, Screenshot)
{
    testenv::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // Takes the user's format in place of the profile's for the picture. TearDown() puts the saved
    // one back.
    moduleFormatSettings() = userDefaultFormatSettings();
    const qint64 id = contact(kCustomer, {{u"Framework agreement"_s, u"12.5"_s}, {u"Desk bonus"_s, u"3"_s}});
    open();
    ASSERT_TRUE(m_page->showContactDiscounts(static_cast<qint32>(id)));
    testenv::saveScreenshot(m_page.get(), u"discounts_page"_s);
}

} // namespace
