// The export window driven offscreen: the CSV export and the read-only copy through a scripted save dialog (and
// once through the Qt dialog itself), the extension rule, the overwrite question declined and accepted, a failed
// write that keeps the old file, the open database refused as the copy's target, and the one-call launcher.

#include "contacts/db/rvln_util.h"
#include "contacts/ui/rvlnexport.h"
#include "foundation/ModuleProfile.h"
#include "tests/contacts/ContactDbFixture.h"
#include "tests/contacts/DbTestSupport.h"
#include "tests/contacts/FileDialogAnswer.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/MsgBoxAnswer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnv.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace rvln;

// Answers each save dialog with the next name (empty: cancel) and keeps the requests.
class ScriptedSaveDialog : public ISaveFileDialog {
public:
    // Used up from the front, one for each dialog. With none left a dialog is cancelled too, so a
    // test that sets nothing gets a cancel.
    QStringList Answers;
    // Copies, kept for cancelled dialogs as well, so a test can check the title, filter and folder
    // after the window has closed.
    QList<TSaveFileRequest> Requests;

    bool execute(const TSaveFileRequest& pRequest, QString& pFileName) override
    {
        Requests << pRequest;
        const QString answer = Answers.isEmpty() ? QString() : Answers.takeFirst();
        if (answer.isEmpty())
            return false;
        // Written only on acceptance; after a cancel the caller's string is as it was.
        pFileName = answer;
        return true;
    }
};

// The source database stays open for the whole test and the window works on that same connection.
// A test scripts the dialog, calls open(), sets up the message-box answer and then clicks; the
// answer has to come first because the boxes appear while the click is still running.
class ExportWindow : public testing::Test {
protected:
    void SetUp() override
    {
        setModuleProfile(TModuleProfile::contactManager());
        // These three rows make up the one exported line. The ";" in the address name is there on
        // purpose, to show what the export does with its own separator.
        file.insert("Sectors", {{"SectorID", 1}, {"SectorName", "Standard"}});
        file.insert("Contacts", {{"ContactID", 1}, {"ShortName", "Keller"}, {"SectorID", 1}});
        file.insert("Addresses", {{"ContactID", 1}, {"Name", "Keller; Söhne"}, {"City", "Ulm"}});
    }
    void TearDown() override { setModuleProfile(saved); }

    // Replaces an earlier window, so a test can start again after an export has closed the first
    // one. Without a dialog the window uses Qt's own.
    void open(ISaveFileDialog* pDialog)
    {
        window = std::make_unique<TRvln_Export>(nullptr, pDialog);
        window->setDatabase(&file.db());
        window->show();
        // A failing ASSERT leaves only this helper, and the test goes on after the call.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void click(const char* pName) const
    {
        auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(pName));
        ASSERT_NE(button, nullptr) << pName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString path(const char* pName) const { return dbtest::qpath(dir, pName); }
    void writeFile(const char* pName, const QByteArray& pBytes) const
    {
        QFile out(path(pName));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The file is flushed and closed when out goes out of scope, so the bytes are on disk
        // before the export runs.
        out.write(pBytes);
    }

    TModuleProfile saved = moduleProfile();
    // Has to stay ahead of file, whose initialiser already builds its path from it.
    testenv::TempDir dir;
    testdb::ContactDb file{dbtest::qpath(dir, "contacts.sqb")};
    ScriptedSaveDialog dialog;
    // Declared last and so destroyed first, before the dialog and the database it was given
    // pointers to.
    std::unique_ptr<TRvln_Export> window;
};

TEST_F(ExportWindow, CsvWithoutExtensionGetsItAndTheChosenBoxes)
{
    dialog.Answers = {path("contacts")};
    open(&dialog);
    // A click toggles. The field names are off at the start, as the overwrite test shows with a
    // file that begins "Keller;", so this one turns the header line on.
    click("chkbxExportCSVFieldNames");
    click("chkbxExportCSVPersons");
    click("chkbxExportCSVDiscounts");
    testenv::saveScreenshot(window.get(), QStringLiteral("export"));
    const testenv::MsgBoxAnswer answer;
    click("btnExportCSV");
    ASSERT_EQ(dialog.Requests.size(), 1);
    EXPECT_EQ(dialog.Requests[0].Title, QStringLiteral("Export CSV"));
    EXPECT_EQ(dialog.Requests[0].Filter, QStringLiteral("Comma separated files (*.csv)|*.CSV"));
    EXPECT_EQ(answer.last().Text, QStringLiteral("Database exported successfully."));
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    // The ";" inside the address name stays as it is.
    EXPECT_EQ(dbtest::fileBytes(path("contacts.CSV")),
              QByteArray("ShortName;UStID;ExternalID;SectorName;SectorComment;AName;Street;Postcode;Postbox;City;"
                         "Country\r\nKeller;;;Standard;;Keller; S\xC3\xB6hne;;;;Ulm;\r\n"));
}

TEST_F(ExportWindow, CancelledDialogAndDeclinedOverwriteCloseTheWindowWritingNothing)
{
    // No answers are set yet, so the first dialog is cancelled.
    open(&dialog);
    click("btnExportCSV");
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(window->isVisible());

    writeFile("old.csv", "old\r\n");
    dialog.Answers = {path("old.csv")};
    open(&dialog);
    const testenv::MsgBoxAnswer answer(IDCANCEL);
    click("btnExportCSV");
    ASSERT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.last().Text, QStringLiteral("File already exists. Overwrite?"));
    // The mask leaves only the button set, so an icon in the flags does not matter to the check.
    EXPECT_EQ(answer.last().Flags & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(dbtest::fileBytes(path("old.csv")), QByteArray("old\r\n"));
}

TEST_F(ExportWindow, AcceptedOverwriteReplacesTheFileAndAnyCaseOfTheExtensionStays)
{
    writeFile("old.CsV", "old\r\n");
    dialog.Answers = {path("old.CsV")};
    open(&dialog);
    const testenv::MsgBoxAnswer answer(IDOK);
    click("btnExportCSV");
    EXPECT_EQ(answer.count(), 2); // the question, then the success
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_TRUE(dbtest::fileBytes(path("old.CsV")).startsWith("Keller;"));
    // Had the comparison minded the case, ".CsV" would not have counted as the extension and a
    // second one would have been added.
    EXPECT_FALSE(QFile::exists(path("old.CsV.CSV")));
}

using dbtest::FileSizeLimit;

TEST_F(ExportWindow, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    // 2000 names of at least 35 characters make more than 70,000 bytes, far beyond the 8,192
    // allowed below. They are inserted before the limit is set, so that it cannot hit the
    // database.
    for (int i = 0; i < 2000; ++i)
        file.insert("Contacts", {{"ShortName", QStringLiteral("A contact with a rather long name %1").arg(i)}});
    writeFile("big.csv", "old\r\n");
    dialog.Answers = {path("big.csv")};
    open(&dialog);
    const testenv::MsgBoxAnswer answer(IDOK);
    {
        // The block lifts the limit again before the results are checked.
        const FileSizeLimit limit(8 * 1024);
        click("btnExportCSV");
    }
    ASSERT_EQ(answer.count(), 2);
    EXPECT_TRUE(answer.last().Text.startsWith(QStringLiteral("An error occured during operation ("))) << answer.last().Text.toStdString();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    // The old bytes survive although the overwrite was confirmed, so the target must not be
    // touched until the new content is complete.
    EXPECT_EQ(dbtest::fileBytes(path("big.csv")), QByteArray("old\r\n"));
}

TEST_F(ExportWindow, ReadOnlyCopyIsMarkedAndTheWindowCloses)
{
    dialog.Answers = {path("copy")};
    open(&dialog);
    const testenv::MsgBoxAnswer answer;
    click("btnExportReadOnly");
    ASSERT_EQ(dialog.Requests.size(), 1);
    EXPECT_EQ(dialog.Requests[0].Title, QStringLiteral("Save database"));
    EXPECT_EQ(dialog.Requests[0].Filter, QStringLiteral("SQLite files (*.sqb)|*.SQB"));
    EXPECT_EQ(dialog.Requests[0].InitialDir, QCoreApplication::applicationDirPath());
    EXPECT_EQ(answer.last().Text, QStringLiteral("Database exported successfully."));
    EXPECT_EQ(window->result(), QDialog::Accepted);

    // Opened by the name with the added extension, which must therefore exist. The copy is marked
    // read-only but its data can still be read.
    SqliteDatabase copy(path("copy.SQB"), TOpenMode::MustExist);
    EXPECT_TRUE(isReadOnlyDatabase(copy));
    EXPECT_EQ(dbtest::rows(copy, "SELECT Name FROM Addresses"), QStringList({"Keller; Söhne"}));
    // The window's connection stayed on the source.
    EXPECT_FALSE(isReadOnlyDatabase(file.db()));
    EXPECT_EQ(file.db().path(), path("contacts.sqb"));
}

TEST_F(ExportWindow, TheOpenDatabaseIsRefusedAsCopyTargetAndACancelKeepsTheWindow)
{
    const QByteArray before = dbtest::fileBytes(path("contacts.sqb"));
    // One answer for each click: first the open database itself, then a cancel.
    dialog.Answers = {path("contacts.sqb"), QString()};
    open(&dialog);
    const testenv::MsgBoxAnswer answer(IDOK);
    click("btnExportReadOnly");
    // The listener would have confirmed an overwrite question too. The single box shows that the
    // refusal comes without asking.
    ASSERT_EQ(answer.count(), 1);
    EXPECT_EQ(answer.last().Text, QStringLiteral("Unable to save file."));
    // Unlike the CSV export, a copy that was refused or cancelled keeps the window open, so the
    // second click uses the same one.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dbtest::fileBytes(path("contacts.sqb")), before);
    EXPECT_FALSE(isReadOnlyDatabase(file.db()));

    click("btnExportReadOnly"); // cancelled
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(answer.count(), 1);
}

TEST_F(ExportWindow, TheQtSaveDialogTakesATypedName)
{
    open(nullptr);
    // Has to exist before the click, since the dialog it answers runs inside that click.
    const FileDialogAnswer answerDialog(path("typed"));
    const testenv::MsgBoxAnswer answer;
    click("btnExportCSV");
    EXPECT_EQ(answerDialog.count(), 1);
    EXPECT_EQ(answerDialog.title(), QStringLiteral("Export CSV"));
    EXPECT_TRUE(QFile::exists(path("typed.CSV")));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(ExportWindow, TheLauncherShowsItModallyAndBackCloses)
{
    bool seen = false;
    // execute() does not return until the window is closed, so the handler is set first and its
    // click on Back is what ends the call. If no window appeared, seen would stay false.
    testenv::whenModalShown([&seen](QWidget* pModal) {
        seen = pModal->windowTitle() == QStringLiteral("Export");
        auto* back = pModal->findChild<QPushButton*>(QStringLiteral("btnBack"));
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
    });
    TRvln_Export::execute(file.db());
    EXPECT_TRUE(seen);
}

} // namespace
