// The settings dialog driven as a user does: its sections and pages, the recent contact databases and the active
// one, the dealer and the sales person with the question that copies a changed sales person into the project,
// a pick in the (fake) contact manager, and the dialog without a host or without a project. Also the sales
// person's copy into the host's project settings on its own.

#include "tests/organizer/ui/dialogs_fixture.h"

#include "organizer/control/SetupSettings.h"
#include "organizer/ui/setup.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace K = ContactFieldKeys;

namespace {

using dialogtest::DialogsTest;
using dialogtest::kNone;
using dialogtest::TPairs;

// Compared whole with the recorded boxes, so an error box in its place is not taken for the
// question.
const QString kQuestion = QStringLiteral("Apply changed sales person data to current project?");
const QString kRecent = QStringLiteral("QZVContactBase");

// Keeps one dialog and reaches its controls by object name. Tests put contacts and recent
// databases into the registry, open the dialog, click through its tree and end it with OK or
// Cancel. They then compare three places that change at different times: the active database, the
// registry and the project.
class SetupDialog : public DialogsTest {
protected:
    void TearDown() override
    {
        // The dialog goes first, while the base fixture's registry and globals are still there.
        form.reset();
        DialogsTest::TearDown();
    }

    TfrmORGSetup& open()
    {
        // Not given a section, so the dialog starts on the common page. A second open() in a test
        // builds the new dialog before the old one is destroyed.
        form = std::make_unique<TfrmORGSetup>();
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Focus changes (leaving a field) need the window active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return *form;
    }
    QComboBox* databases() { return part<QComboBox>(form.get(), "cbOpenDB"); }
    void clickOK() { QTest::mouseClick(part<QPushButton>(form.get(), "tbtnApply"), Qt::LeftButton); }
    void clickCancel() { QTest::mouseClick(part<QPushButton>(form.get(), "tbtnCancel"), Qt::LeftButton); }
    // Chooses a section as a user does. Rows count from 0: common, dealer, sales person. The
    // item's rectangle is in the coordinates of the viewport, so the click goes there and not to
    // the tree itself.
    void clickNode(int pRow)
    {
        auto* tree = part<QTreeWidget>(form.get(), "tvSetup");
        const QPoint at = tree->visualItemRect(tree->topLevelItem(pRow)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    int page() { return part<QStackedWidget>(form.get(), "ntbkSetup")->currentIndex(); }

    void storeRecent(const QStringList& pPaths)
    {
        // recentdb0 is the top of the list, so the order of the paths is the order in the box.
        for (int k = 0; k < pPaths.size(); ++k)
            reg().setSettingKey(kRecent, QStringLiteral("recentdb%1").arg(k), pPaths[k]);
    }
    QStringList storedRecent()
    {
        // Reads the ten places there are. One never written gives kNone, one written without a
        // path gives an empty string; that difference shows whether OK has written the list.
        QStringList values;
        for (int k = 0; k < 10; ++k)
            values.append(setting(kRecent, QStringLiteral("recentdb%1").arg(k)));
        return values;
    }
    // Files db0.sqb ... in the test's folder.
    QStringList databaseFiles(int pCount)
    {
        // The files really exist, which matters because an entry naming no file cannot become the
        // active database.
        QStringList paths;
        for (int i = 0; i < pCount; ++i)
            paths.append(existingFile(QStringLiteral("db%1.sqb").arg(i)));
        return paths;
    }

    std::unique_ptr<TfrmORGSetup> form;
};

// Goes through the tree and checks that node, page and section number agree: row 0 shows page 0
// and is section 1, and so on up to section 3.
TEST_F(SetupDialog, ThreeSectionsEachWithItsPage)
{
    open();
    auto* tree = part<QTreeWidget>(form.get(), "tvSetup");
    QStringList nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        nodes.append(tree->topLevelItem(i)->text(0));
    EXPECT_EQ(nodes, (QStringList{"Common", "Dealer", "Sales person"}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Settings"));
    EXPECT_GE(form->width(), 528);
    EXPECT_GE(form->height(), 425);
    EXPECT_EQ(page(), 0) << "the dialog opens on the common page";
    // On opening, the section number does not match the visible common page yet; it follows the
    // tree from the first click on.
    EXPECT_EQ(form->Section(), int(TfrmORGSetup::secDealer));
    EXPECT_FALSE(part<QRadioButton>(form.get(), "rbtnApplyAutomatically")->isVisible());
    EXPECT_FALSE(part<QLabel>(form.get(), "lblDiscounts")->isVisible());
    EXPECT_EQ(part<QLabel>(form->consultantFrame(), "lblCustNum")->text(), QStringLiteral("Sales Person ID"));
    EXPECT_NE(part<QLabel>(form->dealerFrame(), "lblCustNum")->text(), QStringLiteral("Sales Person ID"));
    testenv::saveScreenshot(form.get(), QStringLiteral("setup-common"));

    // The common page comes last and without a picture: it was taken above, and this step checks
    // the way back to it.
    const std::pair<int, const char*> pages[] = {{1, "setup-dealer"}, {2, "setup-consultant"}, {0, nullptr}};
    for (const auto& [row, picture] : pages) {
        clickNode(row);
        EXPECT_EQ(page(), row);
        EXPECT_EQ(form->Section(), row + 1);
        if (picture)
            testenv::saveScreenshot(form.get(), QString::fromLatin1(picture));
    }
    // Each section is loaded once per dialog: loading again leaves what the user typed.
    clickNode(1);
    type(field(form->dealerFrame(), K::city), QStringLiteral("Basel"));
    // A second load must not read the dealer again, as that would replace "Basel" with the stored
    // value.
    form->loadSettings(false);
    EXPECT_EQ(field(form->dealerFrame(), K::city)->text(), QStringLiteral("Basel"));
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
}

// Goes through the ways the program itself opens the dialog. Section 0 means none given, so the
// remembered page is used. The first start shows the dealer section alone, and later starts show
// nothing.
TEST_F(SetupDialog, ShowSetupRemembersTheLastPageAndTheFirstStartShowsTheDealerAlone)
{
    // Works on the dialog handed to the steps, because showSetup() and runSetup() make their own
    // and the fixture's form stays empty.
    const auto pageOf = [](TfrmORGSetup& pDialog) {
        return pDialog.findChild<QStackedWidget*>(QStringLiteral("ntbkSetup"))->currentIndex();
    };
    {
        // Set up before the call, which returns only once the dialog has ended. The block ends the
        // driver before the next one starts, so two timers do not wait for the same kind of
        // window.
        frametest::WhenModal<TfrmORGSetup> dialog([&](TfrmORGSetup& pDialog) {
            EXPECT_EQ(pageOf(pDialog), 0);
            auto* tree = pDialog.findChild<QTreeWidget*>(QStringLiteral("tvSetup"));
            const QPoint at = tree->visualItemRect(tree->topLevelItem(2)).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            pDialog.reject();
        });
        TfrmORGSetup::showSetup(0, false);
        EXPECT_TRUE(dialog.ran());
    }
    // Row 2 is stored as section number 3, and that although the dialog was rejected: the last
    // page is remembered on Cancel too.
    EXPECT_EQ(setting("setup", "LastPage"), QStringLiteral("3"));
    {
        frametest::WhenModal<TfrmORGSetup> dialog([&](TfrmORGSetup& pDialog) {
            EXPECT_EQ(pageOf(pDialog), 2);
            pDialog.reject();
        });
        TfrmORGSetup::showSetup(0, false);
    }
    {
        frametest::WhenModal<TfrmORGSetup> dialog([&](TfrmORGSetup& pDialog) {
            // The first start shows a single node, yet the page keeps its index: the dealer is
            // still page 1.
            EXPECT_EQ(pDialog.findChild<QTreeWidget*>(QStringLiteral("tvSetup"))->topLevelItemCount(), 1);
            EXPECT_EQ(pageOf(pDialog), 1);
            pDialog.reject();
        });
        TfrmORGSetup::runSetup();
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(setting("setup", "LastPage"), QStringLiteral("3")) << "a given section is not remembered";
    EXPECT_EQ(setting("setup", "autoApplyDiscounts"), QStringLiteral("0")) << "the settings were stored first";
    // Marks the first start as done. Until now the setting was missing and its default counted.
    reg().setBooleanKey(QStringLiteral("init"), QStringLiteral("FirstStart"), false);
    const int windows = QApplication::topLevelWidgets().size();
    // No driver is waiting here, so a dialog that opened by mistake would block the test instead
    // of passing unseen.
    TfrmORGSetup::runSetup();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows) << "later starts show nothing";
}

// One list of recent databases and one active database, with the selection expected on opening and
// the ten values expected after OK.
struct RecentCase {
    const char* name;
    int stored;     // db0.sqb ... stored as recent databases
    int active;     // the active database: -1 none, otherwise db<active>.sqb
    int selected;   // the combo box's selection
    QStringList written; // what OK leaves in recentdb0..9, by file number ("" empty)
};

class RecentDatabases : public SetupDialog, public ::testing::WithParamInterface<RecentCase> {};

TEST_P(RecentDatabases, OkWritesTenValuesFromTheList)
{
    const RecentCase& c = GetParam();
    // One more than the ten places, so that the active database can be a real file outside a full
    // list.
    const QStringList files = databaseFiles(11);
    storeRecent(files.mid(0, c.stored));
    global().Rolvane()->setDatabase(c.active < 0 ? QString() : files[c.active]);
    open();
    QStringList expected;
    for (const QString& n : c.written)
        expected.append(n.isEmpty() ? QString() : files[n.toInt()]);
    // The box shows the written list without its empty places, so the expectation is taken from
    // there.
    QStringList shown = expected;
    shown.removeAll(QString());
    // Ten stored and a new one on top make eleven entries. The box shows all of them, while db9,
    // now last, finds no place among the ten values.
    if (c.active == 10)
        shown.append(files[c.stored - 1]); // the eleventh entry, which only the list holds
    EXPECT_EQ(items(databases()), shown);
    EXPECT_EQ(databases()->currentIndex(), c.selected);

    clickOK();
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_EQ(storedRecent(), expected);
    // Without an active database OK leaves the setting unwritten; it does not store an empty path.
    EXPECT_EQ(setting("contact", "DBFile"), c.active < 0 ? kNone : files[c.active]);
    EXPECT_EQ(setting("setup", "autoApplyDiscounts"), QStringLiteral("0"));
}

// An active database already in the list keeps its place: db2 among four stays third and is
// selected there. One outside the list goes on top: db7 before db0, db1 and db2. Without one,
// nothing is selected and the ten stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Lists, RecentDatabases,
    ::testing::Values(
        // An active database not in the list goes first; the tenth recent one then drops out.
        RecentCase{"elevenEntries", 10, 10, 0, {"10", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        RecentCase{"fourEntries", 4, 2, 2, {"0", "1", "2", "3", "", "", "", "", "", ""}},
        RecentCase{"activeOutsideTheList", 3, 7, 0, {"7", "0", "1", "2", "", "", "", "", "", ""}},
        // No active database (none set, or one missing at load) is no entry: the list stays whole.
        RecentCase{"noActiveDatabase", 10, -1, -1, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Picking from the list takes effect at once and Cancel does not undo it. What Cancel holds back
// are the registry values.
TEST_F(SetupDialog, CancelKeepsAPickedDatabaseActiveButWritesNothing)
{
    const QStringList files = databaseFiles(2);
    const QString missing = QString::fromStdString(dir.file("gone.sqb"));
    // The third entry is a path without a file, as after a database has been moved.
    storeRecent({files[0], files[1], missing});
    global().Rolvane()->setDatabase(files[0]);
    open();

    pick(databases(), 1);
    EXPECT_EQ(global().Rolvane()->Database(), files[1]) << "active at once";
    pick(databases(), 2);
    EXPECT_EQ(global().Rolvane()->Database(), files[1]) << "an entry naming no file changes nothing";

    clickCancel();
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    EXPECT_EQ(global().Rolvane()->Database(), files[1]);
    EXPECT_EQ(setting("contact", "DBFile"), kNone);
    EXPECT_EQ(setting("setup", "autoApplyDiscounts"), kNone);
    // The fourth place still reads as never written; OK would have filled it with an empty string.
    EXPECT_EQ(storedRecent().mid(0, 4), (QStringList{files[0], files[1], missing, kNone}));
}

// The selected entry cannot be opened, so OK keeps the database in use and leaves its setting
// unwritten. The list itself is stored all the same.
TEST_F(SetupDialog, OkWithAnEntryNamingNoFileKeepsTheDatabase)
{
    const QStringList files = databaseFiles(1);
    const QString missing = QString::fromStdString(dir.file("gone.sqb"));
    storeRecent({missing, files[0]});
    global().Rolvane()->setDatabase(files[0]);
    open();
    pick(databases(), 0);
    clickOK();
    EXPECT_EQ(global().Rolvane()->Database(), files[0]);
    EXPECT_EQ(setting("contact", "DBFile"), kNone);
    // The missing file stays in the list, and the empty third place shows that OK has written all
    // the places.
    EXPECT_EQ(storedRecent().mid(0, 3), (QStringList{missing, files[0], QString()}));
}

// A file chosen through the button is handled differently from a pick in the list: it moves to the
// top and is selected, but becomes the active database only on OK.
TEST_F(SetupDialog, TheFileDialogPutsAChosenDatabaseFirstAndOkMakesItActive)
{
    const QStringList files = databaseFiles(2);
    storeRecent({files[0]});
    global().Rolvane()->setDatabase(files[0]);
    const QString chosen = existingFile(QStringLiteral("chosen.sqb"));
    open();
    {
        // In place before the click, which does not return until the file dialog has ended. The
        // name given here is confirmed without typing.
        frametest::FileDialogDriver driver(chosen);
        QTest::mouseClick(part<QToolButton>(form.get(), "btnOpenDB"), Qt::LeftButton);
        EXPECT_EQ(driver.count(), 1);
    }
    EXPECT_EQ(items(databases()), (QStringList{chosen, files[0]}));
    EXPECT_EQ(databases()->currentIndex(), 0);
    EXPECT_EQ(global().Rolvane()->Database(), files[0]) << "the choice counts on OK";
    {
        // Anything but a contact database is no choice.
        const QString text = existingFile(QStringLiteral("notes.txt"));
        frametest::FileDialogDriver driver(text);
        QTest::mouseClick(part<QToolButton>(form.get(), "btnOpenDB"), Qt::LeftButton);
    }
    EXPECT_EQ(items(databases()), (QStringList{chosen, files[0]}));
    clickOK();
    EXPECT_EQ(global().Rolvane()->Database(), chosen);
    EXPECT_EQ(setting("contact", "DBFile"), chosen);
    // The chosen file is first and the former database second, as the box showed them.
    EXPECT_EQ(storedRecent().mid(0, 3), (QStringList{chosen, files[0], QString()}));
}

// One edit in one of the two address frames, and whether it should bring up the question about the
// project.
struct QuestionCase {
    const char* name;
    int page; // 1 dealer, 2 sales person
    QString key;
    QString text;
    bool asks;
};

class SalesPersonQuestion : public SetupDialog, public ::testing::WithParamInterface<QuestionCase> {};

// Compares the sales person before and after the edit. The registry takes each of these edits; the
// question comes only for a sales person who differs in more than letter case.
TEST_P(SalesPersonQuestion, OnlyARealChangeOfTheSalesPersonAsks)
{
    const QuestionCase& c = GetParam();
    storeContact(ContactKeys::dealer, {{K::lastname, "Handel AG"}, {K::street, "Marktplatz 3"}});
    storeContact(ContactKeys::consultant, {{K::firstname, "Anna"}, {K::lastname, "Muster"}, {K::street, "Hauptstr. 1"},
                                           {K::city, "Bern"}});
    // A mark that is neither contact's name, so a copy made without a Yes would show.
    project().settings.personInCharge = QStringLiteral("before");
    open();
    clickNode(c.page);
    TfrmAddress* frame = c.page == 1 ? form->dealerFrame() : form->consultantFrame();
    // An empty text has no keys to type, so the field is emptied directly.
    if (c.text.isEmpty())
        field(frame, c.key)->clear();
    else
        type(field(frame, c.key), c.text);
    clickOK();

    EXPECT_EQ(boxTexts(), c.asks ? QStringList{kQuestion} : QStringList{});
    // Checked for each case, including the one without a question: the new spelling "HAUPTSTR. 1"
    // is stored although it does not count as a change.
    const QString value = stored(c.page == 1 ? ContactKeys::dealer : ContactKeys::consultant, c.key);
    EXPECT_EQ(value, c.text) << "the registry has the edit";
    // The test's boxes answer OK, which is no Yes: the project keeps its person in charge.
    EXPECT_EQ(project().settings.personInCharge, QStringLiteral("before"));
}

// The dealer's street changes without a question, because the question concerns the sales person
// alone. Emptying the city counts as a change just as a new street does.
INSTANTIATE_TEST_SUITE_P(
    Edits, SalesPersonQuestion,
    ::testing::Values(QuestionCase{"dealerOnly", 1, K::street, "Marktplatz 4", false},
                      QuestionCase{"street", 2, K::street, "Nebenweg 2", true},
                      QuestionCase{"clearedField", 2, K::city, "", true},
                      QuestionCase{"letterCaseOnly", 2, K::street, "HAUPTSTR. 1", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Yes takes the whole sales person along, not just the edited street: name, number and address
// reach the host's settings and the project's own nodes.
TEST_F(SetupDialog, YesCopiesTheChangedSalesPersonIntoTheProject)
{
    // Answers in place of the fixture's own box helper, whose OK would not count as a Yes, and
    // keeps its own count.
    testenv::MsgBoxAnswer yes(IDYES);
    storeContact(ContactKeys::consultant, {{K::customerID, "S-7"}, {K::firstname, "Anna"}, {K::lastname, "Muster"}});
    open();
    clickNode(2);
    type(field(form->consultantFrame(), K::street), QStringLiteral("Nebenweg 2"));
    clickOK();
    EXPECT_EQ(yes.count(), 1);
    EXPECT_EQ(project().settings.personInCharge, QStringLiteral("Anna Muster"));
    // The contact's customerID becomes the customer number of the project.
    EXPECT_EQ(project().settings.customerNumber, QStringLiteral("S-7"));
    EXPECT_EQ(project().settings.address.street, QStringLiteral("Nebenweg 2"));
    EXPECT_EQ(node("/addresses/consultant/street"), QStringLiteral("Nebenweg 2"));
}

// A pick has two stages: the project has the contact at once, the registry only after OK.
TEST_F(SetupDialog, APickedDealerGoesIntoTheProjectAtOnceAndIntoTheRegistryOnOk)
{
    const QString customer = QStringLiteral("{C0FFEE00-0000-0000-0000-00000000C001}");
    // The project's customer, set beforehand to show that choosing a dealer does not replace it.
    global().Rolvane()->setActiveContactUID(customer);
    // Prepared before opening: the fake's search ends with a contact other than the customer, and
    // its data are those set on the next line.
    fake->setSearch(0, true, QStringLiteral("{C0FFEE00-0000-0000-0000-00000000D001}"));
    fake->setContact({{K::organization, "Handel AG"}, {K::city, "Basel"}});
    open();
    clickNode(1);
    clearBus();
    QTest::mouseClick(form->dealerFrame()->chooseContactButton(), Qt::LeftButton);

    EXPECT_EQ(field(form->dealerFrame(), K::organization)->text(), QStringLiteral("Handel AG"));
    EXPECT_EQ(node("/addresses/dealer/city"), QStringLiteral("Basel"));
    // Two fields are filled, but the pick announces one edit.
    EXPECT_EQ(editedCount(), 1);
    EXPECT_EQ(global().Rolvane()->ActiveContactUID(), customer) << "the dealer is not the project's customer";
    // Still empty before OK, so a Cancel at this point would leave the registry as it was.
    EXPECT_EQ(stored(ContactKeys::dealer, K::city), QString());
    clickOK();
    EXPECT_EQ(stored(ContactKeys::dealer, K::city), QStringLiteral("Basel"));
    // A changed dealer brings up no question, so no box at all is expected.
    EXPECT_EQ(boxes.count(), 0) << boxTexts().join(u'|').toStdString();
}

// A failing call in the contact manager ends in a single message. The frame keeps its contact, and
// nothing is written into the project.
TEST_F(SetupDialog, AFailedSearchSaysSoAndChangesNothing)
{
    fake->setFailing({QStringLiteral("selectActiveDB")});
    storeContact(ContactKeys::consultant, {{K::lastname, "Muster"}});
    open();
    clickNode(2);
    QTest::mouseClick(form->consultantFrame()->chooseContactButton(), Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Could not get address data from contact server.")});
    EXPECT_EQ(field(form->consultantFrame(), K::lastname)->text(), QStringLiteral("Muster"));
    // No value here means that the node does not exist, which is more than being empty.
    EXPECT_EQ(node("/addresses/consultant/lastname"), std::nullopt);
}

// Values are stored first so that both directions can be checked: the dialog does not show them,
// and OK does not replace them with its empty fields.
TEST_F(SetupDialog, WithoutAHostTheDialogShowsItsDesignAndStoresNothing)
{
    storeRecent(databaseFiles(2));
    storeContact(ContactKeys::dealer, {{K::lastname, "Handel AG"}});
    // Has to come before opening, since the dialog fills itself from the globals at that moment.
    detach();
    open();
    EXPECT_EQ(databases()->count(), 0);
    EXPECT_EQ(field(form->dealerFrame(), K::lastname)->text(), QString());
    clickOK();
    // OK still closes the dialog normally, although there is nothing it could store.
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_EQ(setting("setup", "autoApplyDiscounts"), kNone);
    EXPECT_EQ(stored(ContactKeys::dealer, K::lastname), QStringLiteral("Handel AG"));
}

// Dealer and sales person live in the registry, so both can be edited and stored while no project
// is open.
TEST_F(SetupDialog, WithoutAProjectTheRegistryIsStillEdited)
{
    // Yes is the harder answer here, because it asks for a copy into a project that is not there.
    testenv::MsgBoxAnswer yes(IDYES);
    storeContact(ContactKeys::consultant, {{K::lastname, "Muster"}});
    ASSERT_TRUE(host->app.closeProject());
    open();
    clickNode(1);
    type(field(form->dealerFrame(), K::lastname), QStringLiteral("Handel AG"));
    clickNode(2);
    type(field(form->consultantFrame(), K::lastname), QStringLiteral("Beispiel"));
    clickOK();
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_EQ(stored(ContactKeys::dealer, K::lastname), QStringLiteral("Handel AG"));
    EXPECT_EQ(stored(ContactKeys::consultant, K::lastname), QStringLiteral("Beispiel"));
    EXPECT_EQ(yes.count(), 1) << "only the question; the missing project is skipped";
}

// Keyboard handling of the dialog. Esc rejects it here, whereas the Organizer dialog takes Esc as
// accepting.
TEST_F(SetupDialog, EnterMovesOnEscAndTheCloseBoxCancel)
{
    open();
    clickNode(1);
    QLineEdit* first = field(form->dealerFrame(), K::firstname);
    first->setFocus();
    type(first, QStringLiteral("Max"));
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), field(form->dealerFrame(), K::lastname));
    QTest::keyClick(form->focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(form->focusWidget(), first);
    EXPECT_TRUE(form->isVisible()) << "Enter pressed no button";

    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
    // "Max" was typed but not stored, so Esc dropped the edit.
    EXPECT_EQ(stored(ContactKeys::dealer, K::firstname), QString());

    open();
    form->close();
    EXPECT_EQ(form->result(), int(QDialog::Rejected));
}

// Shows one section without the tree, as for a first start. The tree's nodes decide which sections
// exist: a section whose node went can be neither shown nor stored.
TEST_F(SetupDialog, ASectionAloneWithoutTheTree)
{
    storeRecent(databaseFiles(1));
    form = std::make_unique<TfrmORGSetup>();
    // There is no section 7, so the call refuses. The width is measured after it, with the tree
    // still in place.
    EXPECT_FALSE(form->hideTree(7));
    const int width = form->width();
    EXPECT_TRUE(form->hideTree(TfrmORGSetup::secConsultant));
    EXPECT_FALSE(form->showSection(TfrmORGSetup::secCommon)) << "its node went";
    EXPECT_TRUE(form->showSection(TfrmORGSetup::secConsultant));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_FALSE(part<QTreeWidget>(form.get(), "tvSetup")->isVisible());
    // Hiding the tree must not make the window wider than it was with the tree.
    EXPECT_LE(form->width(), width);
    EXPECT_EQ(page(), 2);
    testenv::saveScreenshot(form.get(), QStringLiteral("setup-consultant-alone"));
    clickOK();
    // Only sections with a node are stored.
    EXPECT_EQ(setting("setup", "autoApplyDiscounts"), kNone);
    // Only one recent file was stored, so a written list would have left an empty string in the
    // second place.
    EXPECT_EQ(setting(kRecent, "recentdb1"), kNone);
}

// ---- the sales person into the project ----

struct NameCase {
    QString first;
    QString last;
    QString id;
    QString name;
};

// First and last name are joined with a blank. Without a first name the last name stands alone,
// without both the customer number is used, and with nothing at all the result is empty. A first
// name alone keeps the blank, giving "Anna ".
TEST_F(SetupDialog, TheSalesPersonsNameFallsBackToTheLastNameThenTheId)
{
    const NameCase cases[] = {
        {"Anna", "Muster", "S-1", "Anna Muster"},
        {"", "Muster", "S-1", "Muster"},
        {"", "", "S-1", "S-1"},
        {"Anna", "", "S-1", "Anna "},
        {"", "", "", ""},
    };
    for (const NameCase& c : cases) {
        storeContact(ContactKeys::consultant, {{K::firstname, c.first}, {K::lastname, c.last}, {K::customerID, c.id}});
        // False asks for the name alone; the project is left as it is, which the check after the
        // loop confirms.
        EXPECT_EQ(TfrmORGSetup::updateOIC(false), c.name) << c.first.toStdString() << "|" << c.last.toStdString();
    }
    EXPECT_EQ(project().settings.personInCharge, QString()) << "without saving nothing goes into the project";
}

// Compares each field with the project and calls the host just for those that differ, so an
// unchanged person causes no writing. The expected list holds the calls in their order, so a
// changed order fails too.
TEST_F(SetupDialog, TheSalesPersonIsWrittenWhereTheProjectDiffersAndTheMobileOnce)
{
    storeContact(ContactKeys::consultant,
                 {{K::customerID, "S-1"},   {K::firstname, "Anna"},  {K::lastname, "Muster"},
                  {K::email, "a@example.org"}, {K::phone, "031 1"},  {K::mobile, "079 2"},
                  {K::privatephone, "031 9"}, {K::street, "Hauptstr. 1"}, {K::postcode, "3000"},
                  {K::salutation, "Frau"},  {K::city, "Bern"}});
    host::ProjectSettingsData& settings = project().settings;
    // Name and e-mail already match, so neither may appear among the calls.
    settings.personInCharge = QStringLiteral("Anna Muster");
    settings.address.email = QStringLiteral("a@example.org");
    // Differs from "Bern" in letter case only and is still written: this comparison is exact,
    // unlike the one that decides about the question.
    settings.address.city = QStringLiteral("bern");
    settings.address.postCode = QStringLiteral("9999");
    // Leaves out the calls made so far, so the list holds those of the update alone.
    host->clearCalls();

    EXPECT_EQ(TfrmORGSetup::updateOIC(true), QStringLiteral("Anna Muster"));
    QStringList puts;
    // Keeps the writing calls; the reads needed for comparing are of no interest here.
    for (const QString& line : host->calls())
        if (line.contains(QStringLiteral(".put_")))
            puts.append(line);
    EXPECT_EQ(puts, (QStringList{"ProjectSettingsCustomer.put_CustomerNumber(S-1)",
                                 "ProjectSettingsAddress.put_Phone(031 1)",
                                 "ProjectSettingsAddress.put_Mobile(079 2)",
                                 "ProjectSettingsAddress.put_Salutation(Frau)",
                                 "ProjectSettingsAddress.put_FirstName(Anna)",
                                 "ProjectSettingsAddress.put_LastName(Muster)",
                                 "ProjectSettingsAddress.put_Street(Hauptstr. 1)",
                                 "ProjectSettingsAddress.put_City(Bern)"}));
    EXPECT_EQ(settings.address.mobile, QStringLiteral("079 2"));
    EXPECT_EQ(settings.address.postCode, QStringLiteral("9999")) << "the postcode is not written";
    EXPECT_EQ(node("/addresses/consultant/mobile"), QStringLiteral("079 2"));

    // A second run finds equal values and writes nothing. The postcode still differs, but it is
    // not among the fields written.
    host->clearCalls();
    TfrmORGSetup::updateOIC(true);
    EXPECT_TRUE(hostCallsOf(QStringLiteral("ProjectSettingsAddress.put_")).isEmpty());
    EXPECT_TRUE(hostCallsOf(QStringLiteral("ProjectSettings.put_")).isEmpty());
}

// updatePrj() handles the two contacts differently: the dealer is copied into the project's nodes,
// while the sales person is just read again into the contact object.
TEST_F(SetupDialog, TheDealerGoesIntoTheProjectWithoutAWindow)
{
    storeContact(ContactKeys::dealer, {{K::organization, "Handel AG"}});
    storeContact(ContactKeys::consultant, {{K::lastname, "Muster"}});
    // Counted before the call, so that a hidden dialog made for the purpose and left behind would
    // show as one window more.
    const int windows = QApplication::topLevelWidgets().size();
    TfrmORGSetup::updatePrj();
    EXPECT_EQ(node("/addresses/dealer/organization"), QStringLiteral("Handel AG"));
    EXPECT_EQ(node("/addresses/dealer/deviantContact"), QStringLiteral("1"));
    EXPECT_EQ(node("/addresses/consultant/lastname"), std::nullopt) << "the sales person is only refreshed";
    EXPECT_EQ(global().Rolvane()->getContact(ContactKeys::consultant)->getData(K::lastname), QStringLiteral("Muster"));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
