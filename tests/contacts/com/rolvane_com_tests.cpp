// rolvane.so as its clients see it: registered by vendrak into a test registry, created through COM activation,
// called through the vtable slots of its type library.

#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/FileDialogAnswer.h"
#include "tests/contacts/SearchContacts.h"

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlntextblocks.h"
#include "foundation/FormatSettings.h"
#include "tests/contacts/DiscountsPageHost.h"
#include "tests/support/ScopedDefaultLocale.h"
#include "foundation/ModuleProfile.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/com/combase.h"
#include "platform/registry/RegKey.h"
#include "platform/win/WidgetWindows.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/TestEnv.h"
#include "typelibs/Rolvane_TLB.h"

#include <QDate>
#include <QLocale>
#include <QProcess>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using com::BStr;
using com::ComPtr;
using namespace Rolvane;

// BIN_DIR is a string literal set when the tests are compiled, so this is a fixed build path. The
// registration test compares it with the registered path by file identity, because the two may be
// spelled differently.
const QString kServer = QStringLiteral(BIN_DIR "/rolvane.so");
// Relative to HKEY_CLASSES_ROOT, where the registration test opens it and its subkeys. The same
// GUID has to appear as the value under the ProgID, so a changed class id must be changed in both
// places.
const std::u16string kClsidKey = u"CLSID\\{09AA607D-0C10-451D-9445-1657D99C6CB7}";

// Output and exit code of a helper program; the registry variable of the test is inherited.
int runProgram(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess process;
    process.start(program, args);
    // waitForFinished is false both when the program could not be started and when 60 seconds have
    // passed, so -1 stands for either. The QProcess destructor then ends a child that is still
    // running.
    if (!process.waitForFinished(60000))
        return -1;
    // The whole of standard output comes first and standard error follows, so the order in which
    // the program mixed them is lost. A prefix check on this text sees standard output first.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // The exit code means nothing after a crash, so a crash gives the same -1 as a failed start,
    // and no test expects that value.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int vendrak(const QStringList& args)
{
    return runProgram(QStringLiteral(BIN_DIR "/vendrak"), args);
}

// Gets the text of a failed call by letting com::OleCheck throw and reading the exception. The
// text depends on more than the code: E_UNEXPECTED gives "No active search ID" in one test and
// "The contact manager window is already open." in another. Ask right after the failing call. A
// success code gives an empty string and leaves source as it was.
std::u16string errorDescription(HRESULT hr, std::u16string* source = nullptr)
{
    try {
        com::OleCheck(hr);
    } catch (const com::EOleException& e) {
        if (source)
            *source = e.source();
        return e.description();
    }
    return {};
}

// Drives the Discounts page's controls inside pRoot (the page itself, or the window that holds it) as a user would.
struct DiscountsPageDriver {
    // Not owned; the widget has to outlive the driver. It can be the page alone or the whole
    // maintenance window, because the controls are found by object name at any depth below it.
    QWidget* Root;

    // Gives null for a name that no descendant has, and the methods below use the result without a
    // check, so the names passed in must match the page's object names.
    QWidget* child(const char* pName) const { return Root->findChild<QWidget*>(QString::fromLatin1(pName)); }
    // Near the left edge: a check box takes clicks on its box and text only, not on the rest of its cell.
    void click(const char* pName) const
    {
        // Without a point, QTest::mouseClick would aim at the centre of the control. On a check
        // box 200 wide and 20 high this clicks at (8, 10), inside its box, where the centre (100,
        // 10) may lie beyond the text.
        QWidget* control = child(pName);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    }
    // New, then the name and the percent typed.
    void add(const QString& pName, const QString& pPercent) const
    {
        click("btnNewDiscount");
        QTest::keyClicks(child("edtDiscountName"), pName);
        auto* percent = Root->findChild<QDoubleSpinBox*>(QStringLiteral("edtDiscountRel"));
        // The spin box already shows a number, so it is selected for the typed keys to replace it.
        // The keys pass through the spin box's own locale: "12,5" becomes 12.5 only where the
        // comma is the decimal separator, so callers set a German default locale first.
        percent->selectAll();
        QTest::keyClicks(percent, pPercent);
    }
    // "Edit": one dependency typed into the dialog, confirmed.
    void depend(const char* pEdit, const QString& pText) const
    {
        // The handler must be set up before the click on btnEditArticleDep. The dialog is modal,
        // so that click does not return until the dialog has been closed, and it is this handler
        // that closes it.
        testenv::whenModalNamed(QStringLiteral("TRvln_ArtDepForm"), [pEdit, pText](QWidget* pDialog) {
            QWidget* edit = pDialog->findChild<QWidget*>(QString::fromLatin1(pEdit));
            // The dependency fields are not of one widget class, so the text is set through
            // whichever cast succeeds. Nothing is entered when the named field is neither a plain
            // text edit nor a line edit.
            if (auto* lines = qobject_cast<QPlainTextEdit*>(edit))
                lines->setPlainText(pText);
            else if (auto* line = qobject_cast<QLineEdit*>(edit))
                line->setText(pText);
            QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("btnArtDepOK")), Qt::LeftButton);
        });
        click("btnEditArticleDep");
    }
    // For the customer shown: three discounts under a comma locale, one with a base-article dependency and a
    // validity from today, one hidden, the last moved up one place.
    void enterCustomerDiscounts() const
    {
        add(QStringLiteral("Framework"), QStringLiteral("12,5"));
        // Each call here acts on the discount that was added last, so the order of the lines
        // matters. "XT*" belongs to Framework and is what later lets XT100 through and keeps AB100
        // out.
        depend("edtArtSpec", QStringLiteral("XT*"));
        click("chkbxDiscountFrom");
        add(QStringLiteral("Hidden bonus"), QStringLiteral("3"));
        click("chkbxDiscountHidden");
        add(QStringLiteral("Early payment"), QStringLiteral("1,75"));
        // The entries were made as Framework, Hidden bonus, Early payment. Moving the last one up
        // gives Framework, Early payment, Hidden bonus, the order expectEnteredDiscounts asks for.
        click("btnDiscountUp");
    }
    // For the manufacturer shown: one vendor discount for its articles.
    void enterVendorDiscount() const
    {
        // A whole number reads the same with a comma or a dot as separator, so the vendor line
        // tests the manufacturer match and not the parsing of the percent.
        add(QStringLiteral("Spring promotion"), QStringLiteral("30"));
        depend("edtArtManufacturer", QStringLiteral("NORDWERK"));
    }
};

// In the text-blocks window: "greeting" in German and without language, each committed, then one more New that
// is never committed; the window is closed.
void enterGreetingBlocks(QDialog* pBlocks)
{
    auto* shortName = pBlocks->findChild<QLineEdit*>(QStringLiteral("edtTextblockShortName"));
    auto* language = pBlocks->findChild<QComboBox*>(QStringLiteral("cbTextblockLanguage"));
    auto* memo = pBlocks->findChild<QPlainTextEdit*>(QStringLiteral("memoTextblock"));
    auto* newBlock = pBlocks->findChild<QPushButton*>(QStringLiteral("btnNewTextblock"));
    // The German text carries leading blanks and a trailing line break on purpose: the readers
    // must get back "Hallo #AORG#,". The pair with the empty code makes the block without a
    // language, which serves as the fallback for other languages.
    for (const auto& [code, text] : {std::pair{QStringLiteral("de"), QStringLiteral("  Hallo #AORG#,\n")},
                                     std::pair{QString(), QStringLiteral("Hello #AORG#,")}}) {
        QTest::mouseClick(newBlock, Qt::LeftButton);
        // The keys are inserted into what the field holds, so this relies on New having emptied
        // it. Otherwise the second round would store "greetinggreeting".
        QTest::keyClicks(shortName, QStringLiteral("greeting"));
        // Entry 0 is the one without a language. The others are found by prefix, "de - " for
        // German, so the test does not depend on the language name that follows the code.
        language->setCurrentIndex(code.isEmpty() ? 0
                                                 : language->findText(code + QStringLiteral(" - "), Qt::MatchStartsWith));
        memo->setPlainText(text);
        QTest::mouseClick(pBlocks->findChild<QPushButton*>(QStringLiteral("btnCommitText")), Qt::LeftButton);
    }
    // Starts a third block that gets no commit before the window is closed. The callers count two
    // rows in Textblocks afterwards, so an abandoned block must leave no row behind.
    QTest::mouseClick(newBlock, Qt::LeftButton);
    pBlocks->reject();
}

// Each line of a DiscountArray as "caption value shown|hidden".
QStringList discountLines(HRESULT pHr, com::Variant& pResult)
{
    // The streamed text is evaluated only if the check fails, so errorDescription is not asked
    // after a successful call.
    EXPECT_EQ(pHr, S_OK) << com::utf16ToUtf8(errorDescription(pHr));
    QStringList list;
    if (FAILED(pHr))
        return list;
    // Reads parray without looking at the variant's type, so a successful call is taken to have
    // returned an array. The check for failure above has to stay in front of it.
    com::SafeArrayHolder array = com::SafeArrayHolder::copyOf(pResult.get()->parray);
    // Both bounds are inclusive. An empty array has an upper bound one below its lower bound, so
    // the loop does not run and the list stays empty.
    for (LONG i = array.lowerBound(); i <= array.upperBound(); ++i) {
        com::Variant element = array.getVariant({i});
        ComPtr<IDiscount> d = com::query<IDiscount>(element.get()->punkVal);
        BStr caption;
        double value = 0;
        VARIANT_BOOL visible = VARIANT_FALSE;
        d->get_Caption(caption.put());
        d->get_Value(&value);
        d->get_Visible(&visible);
        // QString::arg writes a double without regard to the default locale unless the placeholder
        // says %L. So 12.5 gives "12.5" and 3.0 gives "3" even when a test has made German the
        // default.
        list << QStringLiteral("%1 %2 %3")
                    .arg(QString::fromStdU16String(caption.toU16()))
                    .arg(value)
                    .arg(visible ? QStringLiteral("shown") : QStringLiteral("hidden"));
    }
    return list;
}

// What the readers give for the discounts the driver entered: the arrows' order, the percent read with ".",
// the hidden line, the base-article dependency matching XT100 and rejecting AB100, the vendor line.
void expectEnteredDiscounts(IRolvane& pRolvane, const QString& pCustomerUID)
{
    // Everything but the article number is fixed, so a difference between two results can come
    // only from the article dependency of the discounts.
    auto customer = [&](const char16_t* pArticle) {
        com::Variant result;
        const HRESULT hr =
            pRolvane.readDiscounts(BStr(pCustomerUID.toStdU16String()).get(), BStr(u"NORDWERK").get(),
                                   BStr(u"S1").get(), BStr(pArticle).get(), BStr(u"").get(), result.put());
        return discountLines(hr, result);
    };
    // XT100 satisfies "XT*", so all three lines come back. Early payment stands before Hidden
    // bonus because of the one move up, and the hidden line is delivered too, marked by its
    // Visible property rather than left out.
    EXPECT_EQ(customer(u"XT100"), (QStringList{QStringLiteral("Framework 12.5 shown"),
                                               QStringLiteral("Early payment 1.75 shown"),
                                               QStringLiteral("Hidden bonus 3 hidden")}));
    // AB100 does not satisfy "XT*", so Framework drops out. The other two have no article
    // dependency and stay, in the same relative order.
    EXPECT_EQ(customer(u"AB100"), (QStringList{QStringLiteral("Early payment 1.75 shown"),
                                               QStringLiteral("Hidden bonus 3 hidden")}));
    com::Variant vendor;
    const HRESULT hr = pRolvane.readVendorDiscounts(BStr(u"NORDWERK").get(), BStr(u"S1").get(),
                                                    BStr(u"XT100").get(), BStr(u"").get(), vendor.put());
    // The promotion was stored with NORDWERK as its article manufacturer, and that is the name
    // passed to the reader. The customer's three discounts must not show up here.
    EXPECT_EQ(discountLines(hr, vendor), QStringList{QStringLiteral("Spring promotion 30 shown")});
}

// Base fixture for the tests that need a registered server. SetUp has vendrak write the class keys
// from a child process into the test's own registry, then starts COM on this thread, after which
// create() can activate the class as a client would. Derived fixtures call this SetUp first and
// then add a database and an object of their own.
class RolvaneServer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(vendrak({kServer}), 0);
        // CoInitialize returns S_FALSE when COM is already initialised on the thread. That counts
        // as success and still needs its own CoUninitialize, so the check is for SUCCEEDED and not
        // for S_OK.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override { CoUninitialize(); }

    // Uses EXPECT because the ASSERT macros need a function that returns void. A failed activation
    // is recorded, but the test goes on with whatever pointer came back.
    ComPtr<IRolvane> create()
    {
        ComPtr<IRolvane> rolvane;
        EXPECT_EQ(CoCreateInstance(CLSID_Rolvane, nullptr, CLSCTX_INPROC_SERVER, IID_IRolvane, rolvane.put_void()),
                  S_OK);
        return rolvane;
    }

    // In calls such as bstr(path).get() the holder is a temporary. It lives until the end of the
    // full expression, which is long enough for the call, but the raw pointer must not be kept
    // beyond it.
    static BStr bstr(const QString& text) { return BStr(text.toStdU16String()); }

    // gtest constructs the fixture's members before it calls SetUp, so the test registry is in
    // place when vendrak starts and inherits it. The derived fixtures also rely on dir being
    // constructed before their own members, because they build their path from it.
    testenv::ScopedRegistry registry;
    testenv::TempDir dir;
};

TEST_F(RolvaneServer, VendrakWritesClassKeysAndRemovesThem)
{
    const RegKey server = RegKey::tryOpen(HKEY_CLASSES_ROOT, kClsidKey + u"\\InprocServer32");
    ASSERT_TRUE(server);
    const std::u16string path = server.readString(u"");
    // Compares the files and not the text, so a link or another spelling of the same path passes.
    // The check for an absolute path is separate, because a relative path could pass here and
    // still fail for a client started in another directory.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(com::utf16ToUtf8(path)), kServer.toStdString()));
    EXPECT_TRUE(std::filesystem::path(com::utf16ToUtf8(path)).is_absolute());
    EXPECT_EQ(server.readString(u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, kClsidKey + u"\\ProgID").readString(u""), u"Rolvane.Rolvane");
    EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, kClsidKey).readString(u""), u"Rolvane CoClass");
    EXPECT_EQ(RegKey::open(HKEY_CLASSES_ROOT, u"Rolvane.Rolvane\\CLSID").readString(u""),
              u"{09AA607D-0C10-451D-9445-1657D99C6CB7}");
    EXPECT_TRUE(com::isTypeLibRegistered(LIBID_Rolvane, 1, 1));

    // Removal has to undo each of the three parts checked above: the class key, the ProgID and the
    // type library. The switch is given as "/u" here and as "-U" in the next test, so both
    // spellings have to work.
    ASSERT_EQ(vendrak({kServer, QStringLiteral("/u")}), 0);
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CLASSES_ROOT, kClsidKey));
    EXPECT_FALSE(RegKey::tryOpen(HKEY_CLASSES_ROOT, u"Rolvane.Rolvane"));
    EXPECT_FALSE(com::isTypeLibRegistered(LIBID_Rolvane, 1, 1));
}

// Runs activation in a separate program. Its argument names the state it should find, and it exits
// with 0 when it finds it, so 0 is the expected code both before and after the server is
// unregistered.
TEST_F(RolvaneServer, ClientLinkingOnlyThePlatformCreatesAndLaterCannot)
{
    const QString client = QStringLiteral(TEST_BIN_DIR "/rolvane_client");
    QString output;
    EXPECT_EQ(runProgram(client, {QStringLiteral("registered")}, &output), 0) << output.toStdString();
    ASSERT_EQ(vendrak({kServer, QStringLiteral("-U")}), 0);
    EXPECT_EQ(runProgram(client, {QStringLiteral("unregistered")}, &output), 0) << output.toStdString();
}

TEST_F(RolvaneServer, ManagerProgramSaysWhatIsWrong)
{
    const QString program = QStringLiteral(BIN_DIR "/rolvane-manager");
    QString output;
    EXPECT_EQ(runProgram(program, {QStringLiteral("--help")}, &output), 0);
    EXPECT_TRUE(output.startsWith(QStringLiteral("usage: rolvane-manager [DATABASE]"))) << output.toStdString();
    // Two database names are one too many. The usage text is the same as for --help, but the exit
    // code is 1, so a script can tell a request for help from a wrong call.
    EXPECT_EQ(runProgram(program, {QStringLiteral("a.sqb"), QStringLiteral("b.sqb")}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("usage: rolvane-manager"))) << output.toStdString();

    ASSERT_EQ(vendrak({kServer, QStringLiteral("/u")}), 0);
    // The database file named here has not been created either, yet the message must be about the
    // registration.
    EXPECT_EQ(runProgram(program, {QString::fromStdString(dir.file("contacts.sqb"))}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("the contact manager (Rolvane.Rolvane) is not registered")))
        << output.toStdString();
}

TEST_F(RolvaneServer, DiscountsThroughComWithTodaysDates)
{
    const QString path = QString::fromStdString(dir.file("contacts.sqb"));
    const QString uid = QStringLiteral("{0D1E2F30-4152-6374-8596-A7B8C9DAEBFC}");
    const QDate today = QDate::currentDate();
    // The validity columns hold dates as text in this form. Building them from today's date keeps
    // the rows around the boundary on whatever day the test runs.
    auto text = [](const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    {
        testdb::ContactDb db(path);
        db.insert("Contacts", {{"ContactID", 3}, {"ContactUID", uid}});
        // ValidFrom and ValidUntil are both today, so the row comes back only if both ends of the
        // range are inclusive. The blanks around the name must be gone in the caption, and
        // "MAT1=B9" has to be found in the feature string "XT100.MAT1=B9;COL=RED".
        db.insert("Discounts", {{"DiscountID", 2}, {"Name", " Today "}, {"ContactID", 3}, {"DiscountType", 1},
                                {"DiscountRel", "12.5"}, {"IsHidden", "1"}, {"ValidFrom", text(today)},
                                {"ValidUntil", text(today)}, {"ArticleFeatures", "MAT1=B9"}});
        // Ended yesterday, and the next row starts tomorrow. Each misses today by one day, from
        // opposite sides, and neither may be returned.
        db.insert("Discounts", {{"DiscountID", 1}, {"Name", "Yesterday"}, {"ContactID", 3}, {"DiscountType", 1},
                                {"ValidUntil", text(today.addDays(-1))}});
        db.insert("Discounts", {{"DiscountID", 4}, {"Name", "Tomorrow"}, {"ContactID", 3}, {"DiscountType", 1},
                                {"ValidFrom", text(today.addDays(1))}});
        // The specification is a list of patterns separated by commas. XT100 fails "X1*" and
        // satisfies "XT*", so one match in the list has to be enough. With no dates set, the row
        // is valid on any day.
        db.insert("Discounts", {{"DiscountID", 3}, {"Name", "Always"}, {"ContactID", 3}, {"DiscountType", 1},
                                {"DiscountRel", "0.75"}, {"IsHidden", "0"}, {"ArticleSpec", "X1*,XT*"}});
        // A row of type 2 without a contact. It is found through its manufacturer by
        // readVendorDiscounts and must not be mixed into the customer's lines.
        db.insert("Discounts", {{"DiscountID", 9}, {"Name", "Vendor"}, {"DiscountType", 2},
                                {"ArticleManufacturer", "KRN"}, {"DiscountRel", "30"}});
    }
    ComPtr<IRolvane> rolvane = create();
    ASSERT_EQ(rolvane->selectActiveDB(bstr(path).get()), S_OK);

    struct Line {
        std::u16string caption;
        double value;
        VARIANT_BOOL visible;
    };
    // Calls one of the two readers and unpacks the array with the plain SafeArray functions, as a
    // client would. For the customer, who is a contact's UID; for the vendor, it is the
    // manufacturer.
    auto read = [&](bool customer, const QString& who) {
        com::Variant result;
        const HRESULT hr =
            customer ? rolvane->readDiscounts(bstr(who).get(), BStr(u"KRN").get(), BStr(u"S1").get(),
                                              BStr(u"XT100").get(), BStr(u"XT100.MAT1=B9;COL=RED").get(), result.put())
                     : rolvane->readVendorDiscounts(bstr(who).get(), BStr(u"S1").get(), BStr(u"XT100").get(),
                                                    BStr(u"").get(), result.put());
        EXPECT_EQ(hr, S_OK) << com::utf16ToUtf8(errorDescription(hr));
        std::vector<Line> lines;
        EXPECT_EQ(result.vt(), VT_ARRAY | VT_VARIANT);
        // The check above only records a wrong type. This return keeps the lambda from reading
        // parray out of a variant that holds something else.
        if (result.vt() != (VT_ARRAY | VT_VARIANT))
            return lines;
        SAFEARRAY* array = result.get()->parray;
        EXPECT_EQ(SafeArrayGetDim(array), 1u);
        // These start values describe an empty range, so the loop below does nothing if the bounds
        // cannot be read.
        LONG lower = 1, upper = 0;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        EXPECT_EQ(lower, 0);
        for (LONG i = lower; i <= upper; ++i) {
            com::Variant element;
            EXPECT_EQ(SafeArrayGetElement(array, &i, element.put()), S_OK);
            // Elements arrive as plain IUnknown pointers, so IDiscount has to be asked for through
            // QueryInterface before a property can be read.
            EXPECT_EQ(element.vt(), VT_UNKNOWN);
            ComPtr<IDiscount> d = com::query<IDiscount>(element.get()->punkVal);
            Line line;
            BStr caption;
            EXPECT_EQ(d->get_Caption(caption.put()), S_OK);
            line.caption = caption.toU16();
            EXPECT_EQ(d->get_Value(&line.value), S_OK);
            EXPECT_EQ(d->get_Visible(&line.visible), S_OK);
            lines.push_back(line);
        }
        return lines;
    };

    // The same reads run under both locales because the percents are stored as text with a dot.
    // "12.5" and "0.75" must give the same numbers when the default locale writes them with a
    // comma.
    for (bool commaLocale : {false, true}) {
        SCOPED_TRACE(commaLocale ? "comma locale" : "C locale");
        const QLocale before;
        if (commaLocale)
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const std::vector<Line> lines = read(true, uid);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].caption, u"Today");
        EXPECT_DOUBLE_EQ(lines[0].value, 12.5);
        EXPECT_EQ(lines[0].visible, VARIANT_FALSE);
        EXPECT_EQ(lines[1].caption, u"Always");
        EXPECT_DOUBLE_EQ(lines[1].value, 0.75);
        EXPECT_EQ(lines[1].visible, VARIANT_TRUE);
        const std::vector<Line> vendor = read(false, QStringLiteral("KRN"));
        ASSERT_EQ(vendor.size(), 1u);
        EXPECT_DOUBLE_EQ(vendor[0].value, 30);
        QLocale::setDefault(before);
    }
    // An unknown contact or manufacturer is no error. The lambda still expects S_OK and an array,
    // and the array has no elements.
    EXPECT_TRUE(read(true, QStringLiteral("{00000000-0000-0000-0000-000000000000}")).empty());
    EXPECT_TRUE(read(false, QStringLiteral("NOBODY")).empty());

    // A missing database fails with the engine's message and is not created.
    const std::string missing = dir.file("missing.sqb");
    {
        // With a path that names no file, selectActiveDB opens a file dialog, so an answer has to
        // be ready before the call. After a cancel the call still returns S_OK, and the failure
        // shows up at the next read.
        FileDialogAnswer cancel;
        ASSERT_EQ(rolvane->selectActiveDB(BStr(com::utf8ToUtf16(missing)).get()), S_OK);
        EXPECT_EQ(cancel.count(), 1);
    }
    com::Variant result(LONG(5));
    const HRESULT hr = rolvane->readVendorDiscounts(BStr(u"KRN").get(), nullptr, nullptr, nullptr, result.put());
    EXPECT_EQ(hr, E_UNEXPECTED);
    std::u16string source;
    EXPECT_FALSE(errorDescription(hr, &source).empty());
    EXPECT_EQ(source, u"Rolvane.Rolvane");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The object's discount reads keep their connection only while the active database names the same file.
TEST_F(RolvaneServer, DiscountsFollowTheActiveDatabaseAndItsFile)
{
    // The three files have the same id, type and manufacturer and differ in the caption alone, so
    // the caption tells which file a read came from. The database object ends with the lambda, so
    // the file is closed before the server opens it.
    const auto makeFile = [&](const char* pName, const char* pCaption) {
        const QString path = QString::fromStdString(dir.file(pName));
        testdb::ContactDb db(path);
        db.insert("Discounts", {{"DiscountID", 1}, {"Name", pCaption}, {"DiscountType", 2},
                                {"ArticleManufacturer", "KRN"}});
        return path;
    };
    const QString first = makeFile("first.sqb", "First");
    const QString second = makeFile("second.sqb", "Second");
    const QString third = makeFile("third.sqb", "Third");
    ComPtr<IRolvane> rolvane = create();
    // Passes null for the arguments that do not matter, which the reader must accept. The "<no
    // array>" marker makes a wrong result show up as a text mismatch instead of a read through an
    // invalid pointer.
    const auto caption = [&] {
        com::Variant result;
        EXPECT_EQ(rolvane->readVendorDiscounts(BStr(u"KRN").get(), nullptr, nullptr, nullptr, result.put()), S_OK);
        if (result.vt() != (VT_ARRAY | VT_VARIANT))
            return std::u16string(u"<no array>");
        LONG i = 0;
        com::Variant element;
        EXPECT_EQ(SafeArrayGetElement(result.get()->parray, &i, element.put()), S_OK);
        BStr text;
        EXPECT_EQ(com::query<IDiscount>(element.get()->punkVal)->get_Caption(text.put()), S_OK);
        return text.toU16();
    };

    ASSERT_EQ(rolvane->selectActiveDB(bstr(first).get()), S_OK);
    EXPECT_EQ(caption(), u"First");
    ASSERT_EQ(rolvane->selectActiveDB(bstr(second).get()), S_OK);
    EXPECT_EQ(caption(), u"Second");
    // The active file is replaced under its name: the next read sees the new file.
    ASSERT_EQ(std::rename(third.toLocal8Bit().constData(), second.toLocal8Bit().constData()), 0);
    // On POSIX systems, rename puts the third file in place of the second under the same name. A
    // connection opened earlier would still point at the old file and return "Second".
    // selectActiveDB is not called in between, so the read itself has to notice the change.
    EXPECT_EQ(caption(), u"Third");
    ASSERT_EQ(rolvane->selectActiveDB(bstr(first).get()), S_OK);
    EXPECT_EQ(caption(), u"First");
}

TEST_F(RolvaneServer, DiscountObjectProperties)
{
    const QString path = QString::fromStdString(dir.file("one.sqb"));
    {
        testdb::ContactDb db(path);
        db.insert("Discounts", {{"DiscountID", 1}, {"Name", "V"}, {"DiscountType", 2}, {"ArticleManufacturer", "M"}});
    }
    ComPtr<IRolvane> rolvane = create();
    ASSERT_EQ(rolvane->selectActiveDB(bstr(path).get()), S_OK);
    com::Variant result;
    ASSERT_EQ(rolvane->readVendorDiscounts(BStr(u"M").get(), nullptr, nullptr, nullptr, result.put()), S_OK);
    LONG index = 0;
    com::Variant element;
    ASSERT_EQ(SafeArrayGetElement(result.get()->parray, &index, element.put()), S_OK);
    ComPtr<IDiscount> d = com::query<IDiscount>(element.get()->punkVal);
    VARIANT_BOOL visible = 0;
    // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). Non-zero input has to be normalised,
    // so that clients comparing the result with VARIANT_TRUE get a match.
    EXPECT_EQ(d->put_Visible(5), S_OK);
    EXPECT_EQ(d->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    EXPECT_EQ(d->put_Visible(VARIANT_FALSE), S_OK);
    EXPECT_EQ(d->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_FALSE);
    // A caption set by the client keeps its blanks. This differs from a name read from the
    // database, where " Today " comes back as "Today".
    EXPECT_EQ(d->put_Caption(BStr(u"  kept as given  ").get()), S_OK);
    BStr caption;
    EXPECT_EQ(d->get_Caption(caption.put()), S_OK);
    EXPECT_EQ(caption.toU16(), u"  kept as given  ");
    // The setter takes a negative value as it is and applies no range check.
    EXPECT_EQ(d->put_Value(-2.5), S_OK);
    double value = 0;
    EXPECT_EQ(d->get_Value(&value), S_OK);
    EXPECT_EQ(value, -2.5);
    // A null result pointer must come back as an error code and must not bring the process down.
    EXPECT_EQ(d->get_Value(nullptr), E_UNEXPECTED);
}

TEST_F(RolvaneServer, TextManagerKeepsItsFile)
{
    const QString first = QString::fromStdString(dir.file("first.sqb"));
    const QString second = QString::fromStdString(dir.file("second.sqb"));
    {
        testdb::ContactDb a(first);
        // Both files use the same key and language, so the returned text is the only sign of which
        // file the manager reads.
        a.insert("Textblocks", {{"TextID", 1}, {"Language", "de"}, {"ShortName", "k"}, {"Textblock", "erste"}});
        testdb::ContactDb b(second);
        b.insert("Textblocks", {{"TextID", 1}, {"Language", "de"}, {"ShortName", "k"}, {"Textblock", "zweite"}});
    }
    ComPtr<IRolvane> rolvane = create();
    ASSERT_EQ(rolvane->selectActiveDB(bstr(first).get()), S_OK);
    ComPtr<ITextManager> manager;
    ASSERT_EQ(rolvane->getTextManager(manager.put()), S_OK);
    ASSERT_EQ(rolvane->selectActiveDB(bstr(second).get()), S_OK);
    BStr text;
    // The manager was obtained while the first file was active. Selecting another database on the
    // parent object afterwards must not move it, so the text is still "erste".
    ASSERT_EQ(manager->getTextBlock(BStr(u"k").get(), BStr(u"de").get(), text.put()), S_OK);
    EXPECT_EQ(text.toU16(), u"erste");

    const std::string missing = dir.file("missing.sqb");
    {
        FileDialogAnswer cancel;
        ASSERT_EQ(rolvane->selectActiveDB(BStr(com::utf8ToUtf16(missing)).get()), S_OK);
    }
    ComPtr<ITextManager> none;
    // The cancelled dialog left the missing path active, so there is nothing to open. The call has
    // to fail, leave the output pointer null, set an error text, and not create the file.
    const HRESULT hr = rolvane->getTextManager(none.put());
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(none);
    EXPECT_FALSE(errorDescription(hr).empty());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// What the text-blocks window stores is what the text manager of the real server hands to the Organizer: the
// stored language code, the trimmed text, and no trace of a block that was never committed.
TEST_F(RolvaneServer, TextBlocksStoredByTheWindowAreWhatTheTextManagerReturns)
{
    const QString path = QString::fromStdString(dir.file("contacts.sqb"));
    { testdb::ContactDb db(path); }
    {
        // The profile is state shared by the whole module, so it is saved, switched to the contact
        // manager for the window, and put back afterwards.
        const TModuleProfile saved = moduleProfile();
        setModuleProfile(TModuleProfile::contactManager());
        // Declared before the window, which receives a pointer to it. Locals are destroyed in
        // reverse order, so the connection outlives the window.
        rvln::SqliteDatabase db(path, rvln::TOpenMode::MustExist);
        rvln::TRvln_Textblocks window;
        window.show();
        window.setDatabase(&db);
        enterGreetingBlocks(&window);
        setModuleProfile(saved);
        // Two of the three blocks started in the window were committed. The count is read from the
        // table directly, because the text manager would not show a stray row under some other
        // name.
        rvln::SqliteStatement count(db, QStringLiteral("SELECT COUNT(*) FROM Textblocks"));
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.int64(0), 2);
    }

    ComPtr<IRolvane> rolvane = create();
    ASSERT_EQ(rolvane->selectActiveDB(bstr(path).get()), S_OK);
    ComPtr<ITextManager> manager;
    ASSERT_EQ(rolvane->getTextManager(manager.put()), S_OK);
    // Lists the short names offered for one language, in the order of the returned array.
    // Duplicates are kept, which the expectations below depend on.
    auto keys = [&](const char16_t* pLang) {
        com::Variant result;
        EXPECT_EQ(manager->getTextKeys(BStr(pLang).get(), result.put()), S_OK);
        com::SafeArrayHolder array = com::SafeArrayHolder::copyOf(result.get()->parray);
        std::vector<std::u16string> list;
        for (LONG i = array.lowerBound(); i <= array.upperBound(); ++i)
            list.push_back(array.getVariant({i}).toU16());
        return list;
    };
    // Asking for German gives the German block and the one without a language, both named
    // "greeting" and not merged. An empty language gives the second one alone.
    EXPECT_EQ(keys(u"de"), (std::vector<std::u16string>{u"greeting", u"greeting"}));
    EXPECT_EQ(keys(u""), (std::vector<std::u16string>{u"greeting"}));
    auto block = [&](const char16_t* pLang) {
        BStr text;
        EXPECT_EQ(manager->getTextBlock(BStr(u"greeting").get(), BStr(pLang).get(), text.put()), S_OK);
        return text.toU16();
    };
    // The stored text has lost the blanks in front and the line break at the end. There is no
    // English block, so "en" falls back to the block without a language.
    EXPECT_EQ(block(u"de"), u"Hallo #AORG#,");
    EXPECT_EQ(block(u"en"), u"Hello #AORG#,");
}

// What the Discounts page stores is what the registered server hands to the Organizer: the lines in the order the
// arrows set, the percent typed with the user's comma read as 12.5, the hidden flag, the validity from today and
// the base-article dependency matching and rejecting articles.
TEST_F(RolvaneServer, DiscountsStoredByThePageAreWhatTheServerReads)
{
    const QString path = QString::fromStdString(dir.file("contacts.sqb"));
    const QString uid = QStringLiteral("{6F1C0A2E-5B3D-4E7F-8A9B-0C1D2E3F4A5B}");
    qint64 keller = 0, nordwerk = 0;
    {
        testdb::ContactDb db(path);
        // insert gives back the new row's id, which the page needs to select a contact. The UID is
        // set as well because the COM reader finds the customer by UID and not by id.
        keller = db.insert("Contacts", {{"ShortName", "Keller"}, {"ContactUID", uid}, {"ContactType", 1}});
        nordwerk = db.insert("Contacts", {{"ShortName", "Nordwerk"}, {"ContactType", 4}});
    }
    {
        // Both the profile and the format settings are shared by the module, so they are copied
        // here and written back once the page has stored its data.
        const TModuleProfile savedProfile = moduleProfile();
        const TFormatSettings savedFormat = moduleFormatSettings();
        setModuleProfile(TModuleProfile::contactManager());
        testenv::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
        // Two separate settings need the comma: the default locale governs what the spin box
        // accepts, and this one governs the module's own number conversion. The stored percent
        // still has to be readable as 12.5 by the server.
        moduleFormatSettings().DecimalSeparator = u',';
        rvln::SqliteDatabase db(path, rvln::TOpenMode::MustExist);
        testdb::DiscountsPageHost host(db);
        rvln::TRvln_DiscountsEditor page(host, nullptr);
        // The host and the page refer to each other. The page takes the host in its constructor,
        // so the way back can be set only once the page exists.
        host.Editor = &page;
        page.show();
        const DiscountsPageDriver driver{&page};
        page.showContactDiscounts(static_cast<qint32>(keller));
        driver.enterCustomerDiscounts();
        // Stores the customer's pending edits before the page is switched to the other contact, so
        // a failure is tied to the contact it belongs to.
        ASSERT_TRUE(page.saveDiscount());
        page.showContactDiscounts(static_cast<qint32>(nordwerk));
        driver.enterVendorDiscount();
        ASSERT_TRUE(page.saveDiscount());
        moduleFormatSettings() = savedFormat;
        setModuleProfile(savedProfile);
    }

    ComPtr<IRolvane> rolvane = create();
    ASSERT_EQ(rolvane->selectActiveDB(bstr(path).get()), S_OK);
    expectEnteredDiscounts(*rolvane, uid);
}

TEST_F(RolvaneServer, StateAndWindowMethods)
{
    ComPtr<IRolvane> rolvane = create();
    BStr active;
    ASSERT_EQ(rolvane->getActiveDB(active.put()), S_OK);
    // With no database selected, getActiveDB succeeds and gives an empty string. The methods that
    // need a database are the ones that fail.
    EXPECT_TRUE(active.empty());
    // Nothing selected yet: the readers refuse instead of opening a scratch database.
    ComPtr<ITextManager> manager;
    EXPECT_EQ(errorDescription(rolvane->getTextManager(manager.put())), u"No active database selected");
    com::Variant discounts;
    EXPECT_TRUE(FAILED(rolvane->readVendorDiscounts(BStr(u"M").get(), nullptr, nullptr, nullptr, discounts.put())));
    // A path that names no file asks for one; cancelled, the given path stays.
    {
        FileDialogAnswer cancel;
        ASSERT_EQ(rolvane->selectActiveDB(BStr(u"/nowhere/x.sqb").get()), S_OK);
        EXPECT_EQ(cancel.count(), 1);
        EXPECT_EQ(cancel.title(), QStringLiteral("Open database"));
    }
    ASSERT_EQ(rolvane->getActiveDB(active.put()), S_OK);
    EXPECT_EQ(active.toU16(), u"/nowhere/x.sqb");
    // Confirmed with a database file, that file becomes the active one; an existing path asks nothing.
    const QString picked = QString::fromStdString(dir.file("picked.sqb"));
    { testdb::ContactDb db(picked); }
    {
        FileDialogAnswer pick(picked);
        ASSERT_EQ(rolvane->selectActiveDB(BStr(u"/nowhere/x.sqb").get()), S_OK);
        EXPECT_EQ(pick.count(), 1);
        ASSERT_EQ(rolvane->getActiveDB(active.put()), S_OK);
        EXPECT_EQ(active.toU16(), picked.toStdU16String());
        // The path exists now, so no dialog may open. The count therefore stays at 1 in the next
        // check.
        ASSERT_EQ(rolvane->selectActiveDB(bstr(picked).get()), S_OK);
        EXPECT_EQ(pick.count(), 1);
    }
    EXPECT_EQ(rolvane->setGUILanguage(BStr(u"de").get()), S_OK);

    // The variant goes in filled and found starts as true. The failing call must reset found and
    // leave the variant alone, which the checks for VT_I4 and 42 confirm.
    com::Variant data(LONG(42));
    VARIANT_BOOL found = VARIANT_TRUE;
    HRESULT hr = rolvane->readContactData(data.get(), &found);
    EXPECT_EQ(hr, E_UNEXPECTED);
    std::u16string source;
    EXPECT_EQ(errorDescription(hr, &source), u"No active search ID");
    EXPECT_EQ(source, u"Rolvane.Rolvane");
    EXPECT_EQ(found, VARIANT_FALSE);
    EXPECT_EQ(data.vt(), VT_I4);
    EXPECT_EQ(data.get()->lVal, 42);
}

// ---- the search dialog through COM ----

template <class T>
T* control(QWidget* pForm, const char* pName)
{
    // Records a missing control together with its name and returns null. The caller decides
    // whether it can go on without the control.
    T* found = pForm->findChild<T*>(QString::fromLatin1(pName));
    EXPECT_TRUE(found) << pName;
    return found;
}

void clickButton(QWidget* pForm, const char* pName)
{
    if (QPushButton* button = control<QPushButton>(pForm, pName))
        QTest::mouseClick(button, Qt::LeftButton);
}

int searchDialogsLeft()
{
    // topLevelWidgets also lists hidden windows, so a result of 0 means the dialogs were destroyed
    // and not merely closed. Each match adds 1 through the bool.
    int left = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        left += window->objectName() == u"TRvln_SearchForm";
    return left;
}

// Adds a filled contact database, an object with that database active, and a visible host window
// that can own the dialog. Tests set up a handler for the dialog first and then call run(), which
// blocks until the handler has closed it.
class SearchThroughCom : public RolvaneServer {
protected:
    void SetUp() override
    {
        RolvaneServer::SetUp();
        {
            testdb::ContactDb db(path);
            testdb::fillSearchContacts(db);
        }
        rolvane = create();
        // The module keeps its language while it stays loaded: every case starts in English.
        ASSERT_EQ(rolvane->setGUILanguage(BStr(u"en").get()), S_OK);
        ASSERT_EQ(rolvane->selectActiveDB(bstr(path).get()), S_OK);
        host.setWindowTitle(QStringLiteral("host window"));
        host.show();
    }

    // The defaults are values that the tests do not expect from a call, so a member left unset
    // makes a check fail.
    struct Outcome {
        std::int32_t result = 99;
        bool found = true;
        QString uid = QStringLiteral("unset");
    };
    Outcome run(std::uint32_t pParent)
    {
        Outcome out;
        // Both outputs start with wrong values, so a cancelled dialog has to overwrite them for
        // the checks on found and uid to hold. A parent of 0 means that the dialog has no owner.
        BStr uid(u"stale");
        VARIANT_BOOL found = VARIANT_TRUE;
        out.result = rolvane->showSearchGUI(pParent, uid.put(), &found);
        out.found = found != VARIANT_FALSE;
        out.uid = QString::fromStdU16String(uid.toU16());
        return out;
    }
    // Returns the contact's fields by name. The map is empty both on failure and when no contact
    // was found, so callers look at pHr to tell these apart.
    std::map<std::u16string, std::u16string> contactData(HRESULT& pHr)
    {
        com::Variant data;
        VARIANT_BOOL found = VARIANT_FALSE;
        pHr = rolvane->readContactData(data.put(), &found);
        std::map<std::u16string, std::u16string> pairs;
        if (FAILED(pHr) || !found)
            return pairs;
        com::SafeArrayHolder array = com::SafeArrayHolder::copyOf(data.get()->parray);
        // The array has two dimensions, both counted from 1: column 1 holds the field name and
        // column 2 its value, so one row gives "lastname" and "Brien". If a name came twice, the
        // later row would win.
        for (LONG r = 1; r <= array.upperBound(1); ++r)
            pairs[array.getU16({r, 1})] = array.getU16({r, 2});
        return pairs;
    }

    QString path = QString::fromStdString(dir.file("contacts.sqb"));
    ComPtr<IRolvane> rolvane;
    QWidget host;
};

TEST_F(SearchThroughCom, APickedRowGivesItsUidAndItsContactData)
{
    // The interface takes the parent as a 32-bit number, so the handle is narrowed to that. The
    // next check rules out 0, which would mean no owner and would make the test on the owner
    // pointless.
    const std::uint32_t parent = std::uint32_t(reinterpret_cast<std::uintptr_t>(win::handleOf(&host)));
    ASSERT_NE(parent, 0u);
    QWidget* owner = nullptr;
    testenv::whenModalShown([&](QWidget* pDialog) {
        // The owner has to be read while the dialog is alive, because the dialog is destroyed by
        // the time run() returns.
        owner = pDialog->parentWidget();
        QLineEdit* term = control<QLineEdit>(pDialog, "edtSearchValue0");
        // The apostrophe would end a string literal if the term were pasted into an SQL statement
        // as it is. It must be searched for as an ordinary character.
        QTest::keyClicks(term, QStringLiteral("O'Brien"));
        clickButton(pDialog, "btnStartSearch");
        auto* grid = control<QTableWidget>(pDialog, "sgResults");
        grid->selectRow(0);
        clickButton(pDialog, "btnSearchOK");
    });
    const Outcome picked = run(parent);
    EXPECT_EQ(picked.result, 0);
    EXPECT_TRUE(picked.found);
    EXPECT_EQ(picked.uid, QStringLiteral("{UID-2}"));
    EXPECT_EQ(owner, &host);
    EXPECT_EQ(searchDialogsLeft(), 0);

    // Starts as a failure code, so the check for S_OK holds only if contactData has really set it.
    HRESULT hr = E_FAIL;
    const auto pairs = contactData(hr);
    ASSERT_EQ(hr, S_OK) << com::utf16ToUtf8(errorDescription(hr));
    EXPECT_EQ(pairs.at(u"organization"), u"O'Brien HQ");
    EXPECT_EQ(pairs.at(u"lastname"), u"Brien");
    EXPECT_EQ(pairs.at(u"firstname"), u"Ann");
    BStr active;
    ASSERT_EQ(rolvane->getActiveDB(active.put()), S_OK);
    EXPECT_EQ(active.toU16(), path.toStdU16String());
}

TEST_F(SearchThroughCom, CancelPicksNothingAndForgetsTheLastPick)
{
    // Searches without a term and confirms without selecting a row. The run must still report a
    // contact, so a row has to be current after a search on its own.
    testenv::whenModalShown([](QWidget* pDialog) {
        clickButton(pDialog, "btnStartSearch");
        clickButton(pDialog, "btnSearchOK");
    });
    ASSERT_TRUE(run(0).found);
    HRESULT hr = E_FAIL;
    EXPECT_FALSE(contactData(hr).empty());

    // The German texts come from the module's own catalogue.
    ASSERT_EQ(rolvane->setGUILanguage(BStr(u"de").get()), S_OK);
    QString title;
    testenv::whenModalShown([&](QWidget* pDialog) {
        title = pDialog->windowTitle();
        clickButton(pDialog, "btnSearchCancel");
    });
    const Outcome cancelled = run(0);
    EXPECT_EQ(cancelled.result, 0);
    EXPECT_FALSE(cancelled.found);
    EXPECT_TRUE(cancelled.uid.isEmpty());
    EXPECT_EQ(title, QStringLiteral("Suchen"));
    // Only hr matters here. The earlier pick had been readable, and after the cancelled search it
    // must be gone, so the caller cannot take the old contact for a new choice.
    contactData(hr);
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_EQ(errorDescription(hr), u"No active search ID");
    EXPECT_EQ(searchDialogsLeft(), 0);
}

TEST_F(SearchThroughCom, AMissingDatabaseIsReportedAndTheDialogStillOpens)
{
    const std::string missing = dir.file("gone.sqb");
    {
        FileDialogAnswer cancel;
        ASSERT_EQ(rolvane->selectActiveDB(BStr(com::utf8ToUtf16(missing)).get()), S_OK);
    }
    QString boxText;
    bool searched = false;
    // Two modal windows come one after the other. The handler for the search dialog is set up
    // inside the first one, before Return answers the message box, because the dialog opens as
    // soon as the box is gone.
    testenv::whenModalShown([&](QWidget* pBox) {
        if (auto* box = qobject_cast<QMessageBox*>(pBox))
            boxText = box->text();
        // The dialog comes once the box is answered.
        testenv::whenModalShown([&](QWidget* pDialog) {
            clickButton(pDialog, "btnStartSearch");
            // Without a database the search can fill nothing, so the results grid has to stay
            // disabled. The flag also shows that the inner handler ran at all.
            searched = !control<QTableWidget>(pDialog, "sgResults")->isEnabled();
            clickButton(pDialog, "btnSearchOK");
        });
        QTest::keyClick(pBox, Qt::Key_Return);
    });
    const Outcome outcome = run(0);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.found); // confirmed, without a row
    EXPECT_TRUE(outcome.uid.isEmpty());
    EXPECT_EQ(boxText, QString::fromStdString(missing) + ": File seems to be removed or renamed since last use.");
    EXPECT_TRUE(searched);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Starts as success, so the error text below must come from the call. Confirming without a row
    // leaves no search id, just as cancelling does.
    HRESULT hr = S_OK;
    contactData(hr);
    EXPECT_EQ(errorDescription(hr), u"No active search ID");
}

// ---- the maintenance window through COM ----

// The module's maintenance window among the application's windows; null when none is open.
QDialog* managerWindow()
{
    // Looks for visible windows only, because a window that exists but has not been shown is not
    // ready to be driven.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"TRvln_MainForm" && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    return nullptr;
}

int managerWindowsLeft()
{
    // Unlike managerWindow(), this counts hidden windows too, so a window that was closed but not
    // destroyed is still noticed.
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += widget->objectName() == u"TRvln_MainForm";
    return count;
}

// Runs pAction on the maintenance window once it shows (modal or not), from inside the window's loop.
void whenManagerShown(std::function<void(QDialog*)> pAction)
{
    // Polls every 10 ms, because the window appears inside showManagerGUI, which does not return
    // until it is closed. The timer is on the heap since it has to outlive this function. Call
    // this before showManagerGUI, and keep whatever pAction captures by reference alive until
    // then.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, pAction] {
        if (QDialog* window = managerWindow()) {
            // Stopped before the action runs. The action may open modal dialogs, whose event loops
            // would fire the timer again and run the action a second time on the same window. The
            // timer is inside its own signal here, so it is released with deleteLater.
            timer->stop();
            timer->deleteLater();
            pAction(window);
        }
    });
    timer->start();
}

QString statusOf(QDialog* pWindow)
{
    return control<QLabel>(pWindow, "statusPanel")->text();
}

// Adds a database with one contact and an object that has it active. showManagerGUI blocks, so
// tests pass their steps to whenManagerShown beforehand and check its result and the stored data
// afterwards.
class ManagerThroughCom : public RolvaneServer {
protected:
    void SetUp() override
    {
        RolvaneServer::SetUp();
        {
            testdb::ContactDb db(path);
            db.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Alpha"}});
        }
        rolvane = create();
        ASSERT_EQ(rolvane->setGUILanguage(BStr(u"en").get()), S_OK);
        ASSERT_EQ(rolvane->selectActiveDB(bstr(path).get()), S_OK);
    }
    // COM has no call that only reads the reference count. AddRef followed by Release leaves the
    // count unchanged, and Release returns it.
    ULONG references()
    {
        rolvane->AddRef();
        return rolvane->Release();
    }

    QString path = QString::fromStdString(dir.file("contacts.sqb"));
    ComPtr<IRolvane> rolvane;
};

// The whole road inside rolvane.so: showManagerGUI's window, driven through its controls' names under a comma
// locale, stores discounts that readDiscounts and readVendorDiscounts of the same object then return, in the
// order the arrows set, with 12.5 read although the window made the module's separator a comma.
TEST_F(ManagerThroughCom, DiscountsMadeInTheWindowAreWhatTheReadersReturn)
{
    const QString uid = QStringLiteral("{6F1C0A2E-5B3D-4E7F-8A9B-0C1D2E3F4A5B}");
    {
        rvln::SqliteDatabase db(path, rvln::TOpenMode::MustExist);
        rvln::SqliteStatement add(db, QStringLiteral("INSERT INTO Contacts (ShortName, ContactUID, ContactType) "
                                                     "VALUES (?1, ?2, ?3)"));
        add.bindText(1, QStringLiteral("Keller")).bindText(2, uid).bindInt(3, 1).run();
        // SQLite refuses new bindings on a statement that has been stepped until it is reset, so
        // this has to come before the second contact is bound.
        add.reset();
        add.bindText(1, QStringLiteral("Nordwerk")).bindText(2, QStringLiteral("{N}")).bindInt(3, 4).run();
    }
    testenv::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    QString shownPercent;
    whenManagerShown([&](QDialog* pWindow) {
        const DiscountsPageDriver driver{pWindow};
        auto* tabs = pWindow->findChild<QTabWidget*>(QStringLiteral("pagectrlContacts"));
        // Indexes start at 0, so this clicks the fifth tab. It has to be in front before the
        // driver clicks the page's controls with the mouse.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(4).center());
        // The page's Search finds the contact and shows its discounts.
        auto choose = [&](const QString& pName) {
            // pName is captured by value because the handler runs later, from inside the search
            // dialog's own loop. As with the other dialogs, it is set up before the click that
            // opens the dialog.
            testenv::whenModalNamed(QStringLiteral("TRvln_SearchForm"), [pName](QWidget* pDialog) {
                QTest::keyClicks(pDialog->findChild<QLineEdit*>(QStringLiteral("edtSearchValue0")), pName);
                QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("btnStartSearch")), Qt::LeftButton);
                pDialog->findChild<QTableWidget*>(QStringLiteral("sgResults"))->selectRow(0);
                QTest::mouseClick(pDialog->findChild<QPushButton*>(QStringLiteral("btnSearchOK")), Qt::LeftButton);
            });
            driver.click("btnChooseDiscount");
        };
        choose(QStringLiteral("Keller"));
        driver.enterCustomerDiscounts();
        // Read before the other contact is chosen, while Early payment, the discount just moved
        // up, is still shown.
        shownPercent = pWindow->findChild<QDoubleSpinBox*>(QStringLiteral("edtDiscountRel"))->text();
        // Nothing saves the customer's discounts explicitly here, unlike in the test of the page
        // alone. Switching to another contact has to store them, or the readers below would miss
        // them.
        choose(QStringLiteral("Nordwerk"));
        driver.enterVendorDiscount();
        // Quit stores the pending edits of the page.
        pWindow->findChild<QAction*>(QStringLiteral("acQuit"))->trigger();
    });
    // A modal run returns 2 when the window is left through Quit. The tests that end it with
    // reject() expect the same value.
    EXPECT_EQ(rolvane->showManagerGUI(VARIANT_FALSE), 2);
    // The window showed the moved discount with the user's comma.
    EXPECT_EQ(shownPercent, QStringLiteral("1,75000"));
    expectEnteredDiscounts(*rolvane, uid);
    // The validity from today, as the readers cannot tell it from none.
    rvln::SqliteDatabase db(path, rvln::TOpenMode::ReadOnly);
    // The readers return Framework whether it is valid from today or without any limit, so the
    // stored dates are read from the table. The end date was not set and must be empty.
    rvln::SqliteStatement from(db, QStringLiteral("SELECT ValidFrom, ValidUntil FROM Discounts WHERE Name = 'Framework'"));
    ASSERT_TRUE(from.next());
    EXPECT_EQ(from.text(0), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(from.text(1), QString());
}

// Edit > Textblocks of showManagerGUI's window, on by the shipped rolvane.ini: what the window stores is what the
// same object's text manager returns; a block made and never committed does not reach it.
TEST_F(ManagerThroughCom, TextBlocksMadeInTheWindowAreWhatTheTextManagerReturns)
{
    bool offered = false;
    whenManagerShown([&](QDialog* pWindow) {
        QAction* textblocks = pWindow->findChild<QAction*>(QStringLiteral("acTextblocks"));
        // Taken before the action is triggered, because trigger() also works on an action that is
        // hidden from the menu.
        offered = textblocks->isVisible();
        testenv::whenModalNamed(QStringLiteral("TRvln_Textblocks"),
                                [](QWidget* pBlocks) { enterGreetingBlocks(static_cast<QDialog*>(pBlocks)); });
        textblocks->trigger();
        pWindow->findChild<QAction*>(QStringLiteral("acQuit"))->trigger();
    });
    EXPECT_EQ(rolvane->showManagerGUI(VARIANT_FALSE), 2);
    EXPECT_TRUE(offered);

    ComPtr<ITextManager> manager;
    ASSERT_EQ(rolvane->getTextManager(manager.put()), S_OK);
    com::Variant keys;
    ASSERT_EQ(manager->getTextKeys(BStr(u"de").get(), keys.put()), S_OK);
    com::SafeArrayHolder array = com::SafeArrayHolder::copyOf(keys.get()->parray);
    // The bounds are inclusive, so with bounds 0 and 1 this gives 1 - 0 + 1 = 2: the German block
    // and the one without a language.
    EXPECT_EQ(array.upperBound() - array.lowerBound() + 1, 2);
    for (const auto& [lang, text] : {std::pair{u"de", u"Hallo #AORG#,"}, std::pair{u"en", u"Hello #AORG#,"}}) {
        BStr block;
        ASSERT_EQ(manager->getTextBlock(BStr(u"greeting").get(), BStr(lang).get(), block.put()), S_OK);
        EXPECT_EQ(block.toU16(), text);
    }
    rvln::SqliteDatabase db(path, rvln::TOpenMode::ReadOnly);
    rvln::SqliteStatement count(db, QStringLiteral("SELECT COUNT(*) FROM Textblocks"));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.int64(0), 2);
}

TEST_F(ManagerThroughCom, ModalRunsGiveAFreshWindowEachAndCancelAfterQuit)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QString title, status, typed;
        whenManagerShown([&](QDialog* pWindow) {
            title = pWindow->windowTitle();
            status = statusOf(pWindow);
            auto* quick = control<QLineEdit>(pWindow, "edtQuickSearch");
            typed = quick->text();
            // Left in the quick search field on purpose. If the second run reused the window,
            // typed would hold this text and not an empty string.
            quick->setText(QStringLiteral("left over"));
            pWindow->findChild<QAction*>(QStringLiteral("acQuit"))->trigger();
        });
        EXPECT_EQ(rolvane->showManagerGUI(VARIANT_FALSE), 2);
        EXPECT_EQ(title, QStringLiteral("Rolvane - ") + path);
        EXPECT_EQ(status, QStringLiteral("Database opened successfully."));
        EXPECT_EQ(typed, QString());
        EXPECT_EQ(managerWindowsLeft(), 0);
    }
}

TEST_F(ManagerThroughCom, StandAloneReturnsOneOnceClosedAndKeepsTheObjectMeanwhile)
{
    const ULONG before = references();
    ULONG during = 0;
    std::int32_t nested = 0;
    std::u16string nestedError;
    whenManagerShown([&](QDialog* pWindow) {
        // Taken while the window is open. The count must be one higher than before, so the object
        // holds on to itself and survives a caller that lets go of it in the meantime.
        during = references();
        EXPECT_FALSE(pWindow->isModal());
        // A second call while the window is open has nothing to show.
        nested = rolvane->showManagerGUI(VARIANT_FALSE);
        // showManagerGUI returns a plain number and no HRESULT, so the error text is fetched with
        // the code that belongs to it. It has to be read here, before another COM call can replace
        // it.
        nestedError = errorDescription(E_UNEXPECTED);
        pWindow->close();
    });
    EXPECT_EQ(rolvane->showManagerGUI(VARIANT_TRUE), 1);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(references(), before);
    EXPECT_EQ(nested, -1);
    EXPECT_EQ(nestedError, u"The contact manager window is already open.");
    EXPECT_EQ(managerWindowsLeft(), 0);

    // Once closed, the next call makes a fresh window; the caller's own loop was not ended.
    whenManagerShown([](QDialog* pWindow) { pWindow->reject(); });
    // A stand-alone run gives 1 whether the window is ended by close(), as above, or by reject().
    EXPECT_EQ(rolvane->showManagerGUI(VARIANT_TRUE), 1);
    bool stillRunning = false;
    // A timer with no delay fires at the next turn of an event loop. If closing the window had
    // ended the caller's event processing, the flag would still be false after the wait.
    QTimer::singleShot(0, [&] { stillRunning = true; });
    QTest::qWait(20);
    EXPECT_TRUE(stillRunning);
}

TEST_F(ManagerThroughCom, ACancelledMissingPathShowsNoDatabase)
{
    {
        FileDialogAnswer cancel;
        ASSERT_EQ(rolvane->selectActiveDB(BStr(u"/nowhere/gone.sqb").get()), S_OK);
    }
    QString status, title;
    whenManagerShown([&](QDialog* pWindow) {
        status = statusOf(pWindow);
        title = pWindow->windowTitle();
        pWindow->reject();
    });
    EXPECT_EQ(rolvane->showManagerGUI(VARIANT_FALSE), 2);
    // The missing path stays the active one, but the window must not claim it: the status names no
    // open database and the title lacks the path that it shows after a successful opening.
    EXPECT_EQ(status, QStringLiteral("No open database"));
    EXPECT_EQ(title, QStringLiteral("Rolvane"));
}

TEST_F(ManagerThroughCom, AFileThatIsNoDatabaseIsReportedAndTheWindowStillOpens)
{
    const QString text = QString::fromStdString(dir.file("text.sqb"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no database at all, just text\n");
    }
    // The file exists, so selectActiveDB asks nothing and does not look at its content. That it is
    // no database comes out when the window tries to open it.
    ASSERT_EQ(rolvane->selectActiveDB(bstr(text).get()), S_OK);
    QString boxText, boxTitle, status;
    testenv::whenModalShown([&](QWidget* pBox) {
        if (auto* box = qobject_cast<QMessageBox*>(pBox)) {
            boxText = box->text();
            boxTitle = box->windowTitle();
        }
        // The error box comes before the window. The next handler is therefore set up while the
        // box is still open, and Return then lets showManagerGUI continue.
        whenManagerShown([&](QDialog* pWindow) {
            status = statusOf(pWindow);
            pWindow->reject();
        });
        QTest::keyClick(pBox, Qt::Key_Return);
    });
    EXPECT_EQ(rolvane->showManagerGUI(VARIANT_FALSE), 2);
    EXPECT_EQ(boxText, QStringLiteral("EDataBaseError (file is not a database)."));
    EXPECT_EQ(boxTitle, QStringLiteral("Rolvane"));
    EXPECT_EQ(status, QStringLiteral("No open database"));
}

TEST_F(ManagerThroughCom, TheWindowAndItsMessagesSpeakTheCallersLanguage)
{
    // A write-protected file of an older structure cannot be upgraded; the message is a catalogue text.
    {
        rvln::SqliteDatabase db(path, rvln::TOpenMode::MustExist);
        // Makes the file look like one of an older structure, and the next line marks it as
        // write-protected. Together they lead to the message under test, because the upgrade that
        // would otherwise follow is ruled out.
        rvln::writeIntSetting(db, QStringLiteral("MinorVersion"), QStringLiteral("0"));
        rvln::writeIntSetting(db, QStringLiteral("WriteEnabled"), QStringLiteral("0"));
    }
    struct Case {
        const char16_t* language;
        QString message;
        QString overview;
        QString validFrom; // a text of the Discounts page
    } cases[] = {
        {u"en", QStringLiteral("The database has an older structure and cannot be updated because it is write-protected."),
         QStringLiteral("Overview"), QStringLiteral("Valid from")},
        {u"de",
         QStringLiteral("Die Datenbank hat eine ältere Struktur und kann nicht aktualisiert werden, weil sie "
                        "schreibgeschützt ist."),
         QStringLiteral("Übersicht"), QStringLiteral("Gültig ab")},
    };
    // The same object and file serve both languages. The file cannot be upgraded, so it is still
    // old in the second pass and the message appears again, now in German.
    for (const Case& c : cases) {
        SCOPED_TRACE(com::utf16ToUtf8(c.language));
        ASSERT_EQ(rolvane->setGUILanguage(BStr(c.language).get()), S_OK);
        QString message, overview, status, validFrom;
        testenv::whenModalShown([&](QWidget* pBox) {
            if (auto* box = qobject_cast<QMessageBox*>(pBox))
                message = box->text();
            whenManagerShown([&](QDialog* pWindow) {
                // The first tab and the check box are read along with the message, so the language
                // has to reach the window, one of its inner pages and the message box alike.
                overview = control<QTabWidget>(pWindow, "pagectrlContacts")->tabText(0);
                validFrom = control<QCheckBox>(pWindow, "chkbxDiscountFrom")->text();
                pWindow->reject();
            });
            QTest::keyClick(pBox, Qt::Key_Return);
        });
        EXPECT_EQ(rolvane->showManagerGUI(VARIANT_FALSE), 2);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(overview, c.overview);
        EXPECT_EQ(validFrom, c.validFrom);
    }
    ASSERT_EQ(rolvane->setGUILanguage(BStr(u"en").get()), S_OK);
}

TEST_F(RolvaneServer, EveryReferenceIsReleased)
{
    {
        // The block ends the lives of the object, the text manager and the returned array before
        // the module is asked to unload. A reference that leaked in any of them would keep the
        // server loaded.
        ComPtr<IRolvane> rolvane = create();
        const QString path = QString::fromStdString(dir.file("t.sqb"));
        testdb::ContactDb db(path);
        ASSERT_EQ(rolvane->selectActiveDB(bstr(path).get()), S_OK);
        ComPtr<ITextManager> manager;
        ASSERT_EQ(rolvane->getTextManager(manager.put()), S_OK);
        com::Variant keys;
        ASSERT_EQ(manager->getTextKeys(BStr(u"").get(), keys.put()), S_OK);
    }
    // With no object left the module agrees to be unloaded; nothing of it may stay behind in the application
    // (its form-translation hook), or the next event would run unloaded code.
    CoFreeUnusedLibraries();
    EXPECT_EQ(com::loadedServerCount(), 0u);
    // Showing a new widget and processing its events sends them through whatever hooks are
    // installed in the application. A hook left behind by the unloaded module would crash here.
    QWidget probe;
    probe.show();
    QCoreApplication::processEvents();
}

// Slots of the interfaces as the type library gives them, read from the compiler's pointers to virtual members
// (Itanium ABI: 1 + the byte offset of the slot).
template <class Member>
std::size_t slotOf(Member member)
{
    // Mirrors a pointer to a member function in the Itanium ABI. For a virtual member, ptr is 1
    // plus the byte offset in the vtable: with 8-byte pointers, slot 7 lies at offset 56, ptr is
    // 57, and (57 - 1) / 8 gives 7.
    struct Representation {
        std::uintptr_t ptr;
        std::ptrdiff_t adjust;
    };
    static_assert(sizeof(Member) == sizeof(Representation));
    Representation r;
    // Copies the bytes because reading a member pointer through another type by a cast would be
    // undefined behaviour.
    std::memcpy(&r, &member, sizeof r);
    EXPECT_EQ(r.ptr & 1u, 1u) << "not a virtual member";
    return (r.ptr - 1) / sizeof(void*);
}

TEST(RolvaneTypeLibrary, VtableSlots)
{
    // Compiled clients call by slot number, so a method that is added, removed or moved anywhere
    // but at the end shifts the later ones and sends old clients to the wrong function. Slots 0 to
    // 2 belong to IUnknown and 3 to 6 to IDispatch, so the interface's own methods start at 7.
    EXPECT_EQ(slotOf(&IRolvane::QueryInterface), 0u);
    EXPECT_EQ(slotOf(&IRolvane::Invoke), 6u);
    EXPECT_EQ(slotOf(&IRolvane::showManagerGUI), 7u);
    EXPECT_EQ(slotOf(&IRolvane::showSearchGUI), 8u);
    EXPECT_EQ(slotOf(&IRolvane::readDiscounts), 9u);
    EXPECT_EQ(slotOf(&IRolvane::readVendorDiscounts), 10u);
    EXPECT_EQ(slotOf(&IRolvane::selectActiveDB), 11u);
    EXPECT_EQ(slotOf(&IRolvane::getActiveDB), 12u);
    EXPECT_EQ(slotOf(&IRolvane::getTextManager), 13u);
    EXPECT_EQ(slotOf(&IRolvane::setGUILanguage), 14u);
    EXPECT_EQ(slotOf(&IRolvane::readContactData), 15u);
    EXPECT_EQ(slotOf(&IRolvane::readTypedContactData), 16u);
    // IDiscount and ITextManager start their own methods at 3, directly after the three of
    // IUnknown. They have no IDispatch part, so clients reach them through the vtable alone.
    EXPECT_EQ(slotOf(&IDiscount::get_Caption), 3u);
    EXPECT_EQ(slotOf(&IDiscount::put_Caption), 4u);
    EXPECT_EQ(slotOf(&IDiscount::get_Value), 5u);
    EXPECT_EQ(slotOf(&IDiscount::put_Value), 6u);
    EXPECT_EQ(slotOf(&IDiscount::get_Visible), 7u);
    EXPECT_EQ(slotOf(&IDiscount::put_Visible), 8u);
    EXPECT_EQ(slotOf(&ITextManager::getTextKeys), 3u);
    EXPECT_EQ(slotOf(&ITextManager::getTextBlock), 4u);
    // Clients ask for an interface by these ids. A change in one of them would make QueryInterface
    // fail for existing clients even if the slots stayed the same.
    EXPECT_EQ(com::guidToUtf8(IID_IRolvane), "{28F45084-1E5C-412D-AFA3-41AB019EC491}");
    EXPECT_EQ(com::guidToUtf8(IID_IDiscount), "{6F75FEDC-7587-4E2E-BD29-E7C0A977F698}");
    EXPECT_EQ(com::guidToUtf8(IID_ITextManager), "{D2182ED3-D4C0-4472-A1A5-E763573268B5}");
}

} // namespace
