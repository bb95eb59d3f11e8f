/*
 * Runs the main window: it opens, creates and copies SQLite contact databases, lists contacts in
 * an overview and leaves editing to four page objects. FState holds what window and pages share,
 * such as the current ids, the sort field and the read-only flag. openDatabase first clears the
 * pages and closes what was open, and its failures end in the no-database state. Edits are stored
 * on leaving a page, before a tool window opens, on commit and on closing. The overview is reread
 * by refreshOverview when FOverviewStale is set, through ADOConnection if the file names a server,
 * otherwise from ASQLiteDB.
 */
#include "contacts/ui/rvlnmain.h"

#include "ui_rvlnmain.h"

#include "contacts/data/OdbcConnection.h"
#include "contacts/data/ServerFragment.h"
#include "contacts/data/rvlnSlotGuard.h"
#include "contacts/db/rvlnDatabaseCopy.h"
#include "contacts/db/rvlnNewDatabase.h"
#include "contacts/db/rvlnUpgrade.h"
#include "contacts/db/rvln_util.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/runtime/rvlnFormat.h"
#include "contacts/ui/HEdit.h"
#include "contacts/ui/QtOpenFileDialog.h"
#include "contacts/ui/rvlnOverviewGrid.h"
#include "contacts/ui/rvlnRecordList.h"
#include "contacts/ui/rvlnartdep.h"
#include "contacts/ui/rvlnexport.h"
#include "contacts/ui/rvlnimport.h"
#include "contacts/ui/rvlnimportoutlook.h"
#include "contacts/ui/rvlnpageaddresses.h"
#include "contacts/ui/rvlnpagediscounts.h"
#include "contacts/ui/rvlnpageident.h"
#include "contacts/ui/rvlnpagepersons.h"
#include "contacts/ui/rvlnsearch.h"
#include "contacts/ui/rvlnstats.h"
#include "contacts/ui/rvlntables.h"
#include "contacts/ui/rvlntextblocks.h"
#include "foundation/ExceptGuard.h"
#include "foundation/FormatSettings.h"
#include "foundation/fCursors.h"
#include "foundation/fDialogs.h"
#include "foundation/qzvGetText.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

using namespace rvln;

namespace {

// The eight tables a contact database has.
constexpr const char* kContactTables[] = {"Contacts", "ExternalIDs", "Sectors",  "Addresses",
                                          "Discounts", "IntSettings", "Textblocks", "Persons"};

// The menu entries: object name, menu, caption, shortcut, hint (the menu item's own hint where it has one).
struct TActionDef {
    // Becomes the action's object name and its key in FActions; enableEditors, applySettings and
    // the handler table in createActions find the action by it.
    const char* Name;
    const char* Menu; // null: no menu entry (buttons and the shortcut only)
    const char* Caption;
    QKeySequence Shortcut;
    const char* Hint;
    // Used for the status tip in place of Hint, which still supplies the tool tip; null means that
    // both show Hint.
    const char* MenuHint = nullptr;
};

// The order of the rows is the order of the entries within each menu. The list is built at the
// first call and kept.
const QList<TActionDef>& actionDefs()
{
    static const QList<TActionDef> defs = {
        {"acNewDB", "mmFile", "New", QKeySequence(Qt::CTRL | Qt::Key_N), "Creates an empty database"},
        {"acOpenDB", "mmFile", "Open", QKeySequence(Qt::CTRL | Qt::Key_O), "Opens an existing database"},
        {"acSaveAs", "mmFile", "Save as", QKeySequence(Qt::CTRL | Qt::Key_A),
         "Saves the open database under a different name"},
        {"acImportOL", "mmFile", "Import MS Outlook", QKeySequence(),
         "Imports one or many contacts from local MS Outlook installation"},
        {"acExport", "mmFile", "Export", QKeySequence(Qt::CTRL | Qt::Key_E), "Export data in external formats",
         "Writes data in external formats"},
        {"acQuit", "mmFile", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), "Exit program"},
        {"acCIdentification", "mmEdit", "Identification", QKeySequence(Qt::Key_F2), "Primary contact identification"},
        {"acCAddresses", "mmEdit", "Addresses", QKeySequence(Qt::Key_F3), "Addresses of contact"},
        {"acCPersons", "mmEdit", "Persons", QKeySequence(Qt::Key_F4), "Persons of address"},
        {"acCDiscounts", "mmEdit", "Discounts", QKeySequence(Qt::Key_F5), "Discounts of contact"},
        {"acTextblocks", "mmEdit", "Textblocks", QKeySequence(Qt::Key_F6), "Edit textblocks"},
        {"acStatistics", "mmView", "Statistics", QKeySequence(), "View statistics"},
        {"acViewTables", "mmView", "Tables", QKeySequence(Qt::CTRL | Qt::Key_T), "View raw tables"},
        {"acCommitAll", nullptr, "Commit", QKeySequence(Qt::CTRL | Qt::Key_S), "Commit changes to database"},
    };
    return defs;
}

bool isEnterKey(const QKeyEvent* pKey)
{
    // Qt has two codes: Key_Return for the main keyboard and Key_Enter for the keypad.
    return pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter;
}

QString tr_(const char* pText)
{
    return translateText(QString::fromUtf8(pText));
}

QString sqliteFilter()
{
    // A caption and its pattern separated by a bar, the form that TQtOpenFileDialog::qtFilter
    // turns into Qt's filter text in runFileDialog.
    return tr_("SQLite files") + QStringLiteral(" (*.sqb)|*.SQB");
}

// The translation of an upgrade message key; the English text where no catalogue has the key.
QString upgradeMessage(int pResult)
{
    struct Key {
        int Result;
        const char* Key;
        const char* English;
    };
    static constexpr Key keys[] = {
        {urWriteProtected, "crDBWriteProtected",
         "The database has an older structure and cannot be updated because it is write-protected."},
        {urFailed, "crFSError", "The database structure could not be updated. The database was not changed."},
        {urNotConnected, "crOtherError", "The database could not be opened."},
    };
    for (const Key& key : keys) {
        if (key.Result != pResult)
            continue;
        const QString text = tr_(key.Key);
        return text == QLatin1String(key.Key) ? QString::fromUtf8(key.English) : text;
    }
    // Reached for results outside the table, such as urCurrent; openDatabase asks only from
    // urWriteProtected upwards.
    return QString();
}

} // namespace

// ---- creation ----

TRvln_Pages TRvln_MainForm::defaultPages(TRvln_MainForm& pMain)
{
    // The pages are given the window and tabs from ui, so setupUi must have run before.
    // FOptions.Pages can supply another set in the constructor.
    TRvln_Pages pages;
    pages.Identification = std::make_unique<TRvln_IdentificationPage>(pMain, pMain.ui->tabCIdentification);
    pages.Addresses = std::make_unique<TRvln_AddressesPage>(pMain, pMain.ui->tabCAddresses);
    pages.Persons = std::make_unique<TRvln_PersonsPage>(pMain, pMain.ui->tabCPersons);
    pages.Discounts = std::make_unique<TRvln_DiscountsPage>(pMain, pMain.ui->tabCDiscounts);
    return pages;
}

TRvln_MainForm::TRvln_MainForm(QWidget* pParent, TOptions pOptions)
    : QDialog(pParent), ui(std::make_unique<Ui::TRvln_MainForm>()), FOptions(std::move(pOptions))
{
    ui->setupUi(this);
    // A system menu and a maximize box, no minimize box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Has to come before FormCreate, because applySettings and enableEditors look the actions up
    // in FActions.
    createActions();
    createLetterLinks();
    FStatusPanel = new QLabel(ui->statusBarManager);
    FStatusPanel->setObjectName(QStringLiteral("statusPanel"));
    ui->statusBarManager->addWidget(FStatusPanel, 1);
    FOverviewModel = new TOverviewModel(this);
    ui->dbGridOverview->setModel(FOverviewModel);
    FOverviewGrid = new TRvln_OverviewGrid(ui->dbGridOverview);

    // The pages exist before FormCreate, which fills the language list of the Persons page and
    // calls enableEditors.
    FPages = FOptions.Pages ? FOptions.Pages(*this) : defaultPages(*this);
    // Runs before OnChanging and OnChange are set, so selecting the Overview in there neither
    // stores a page nor reads a list.
    FormCreate();

    auto* pageControl = ui->pagectrlContacts;
    pageControl->OnChanging = [this] {
        // Stays false when the check throws, so a page whose saving failed is not left.
        bool allow = false;
        guardSlot([&] { allow = pagectrlContactsChanging(); });
        return allow;
    };
    pageControl->OnChange = [this] { handle([this] { pagectrlContactsChange(); }); };

    connectGuarded(ui->btnClearQuickSearch, &QPushButton::clicked, this,
                   [this] { handle([this] { btnClearQuickSearchClick(); }); });
    connectGuarded(ui->cbLimitOverview, &QCheckBox::clicked, this,
                   [this] { handle([this] { cbLimitOverviewClick(); }); });
    connectGuarded(ui->btnCOverviewNew, &QPushButton::clicked, this,
                   [this] { handle([this] { btnCOverviewNewClick(); }); });
    connectGuarded(ui->btnCOverviewDelete, &QPushButton::clicked, this,
                   [this] { handle([this] { btnCOverviewDeleteClick(); }); });
    QHeaderView* titles = ui->dbGridOverview->horizontalHeader();
    // The first click of a double click arrives here too, so fitting a column's width also sorts
    // by it.
    connectGuarded(titles, &QHeaderView::sectionClicked, this,
                   [this](int pColumn) { handle([&] { dbGridOverviewTitleClick(pColumn); }); });
    connectGuarded(titles, &QHeaderView::sectionDoubleClicked, this,
                   [this](int pColumn) { handle([&] { dbGridOverviewTitleDblClick(pColumn); }); });
    connectGuarded(ui->dbGridOverview, &QTableView::doubleClicked, this,
                   [this] { handle([this] { dbGridOverviewDblClick(); }); });
    // The quick search runs on Enter only; leaving the edit runs nothing.
    ui->edtQuickSearch->setAcceptOnExit(false);
    ui->edtQuickSearch->OnAcceptValue = [this](THEdit*) { handle([this] { edtQuickSearchAcceptValue(); }); };
    bindCommitButtons();

    // No button is default: Enter moves the focus.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // A push button in a QDialog is an automatic default button unless told otherwise, and
        // would take Enter before keyPressEvent sees it.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

TRvln_MainForm::~TRvln_MainForm()
{
    // The folders of the file dialogs are stored here, on destruction; the recent list is stored
    // in FormClose, when a close is accepted.
    FormDestroy();
    // The pages' objects are the tabs' children; the pages go before the widgets they point into.
    FPages = TRvln_Pages();
}

void TRvln_MainForm::FormCreate()
{
    // 1. No window icon: the module has no icon resources here.
    // 2. The module's decimal separator is the user's from now on, for the module's life.
    moduleFormatSettings().DecimalSeparator = userDefaultFormatSettings().DecimalSeparator;
    // 3.-4. The window stays invisible until its caller shows it; Qt always paints double-buffered.
    // 5. Read-only until a database says otherwise.
    FState.FReadOnly = true;
    // 6. The registry store and the two file dialogs' state.
    setContactManagerIdentity(FRegistry);
    // The names are registry keys and must match those FormDestroy writes. Without a valid entry
    // the state keeps its defaults.
    for (auto [name, state] : {std::pair{"dlgSaveDBrw", &FSaveDialogState}, std::pair{"dlgOpenDB", &FOpenDialogState}}) {
        const TOSDialogKey key = FRegistry.getOSDialogKey(QString::fromLatin1(name));
        if (key.Valid)
            *state = {key.InitialDir, key.FilterIndex};
    }
    // 7. The Persons page's language list.
    if (FPages.Persons)
        FPages.Persons->fillLanguageList();
    // 8. "rolvane.ini".
    FLayout = readMainSettings(FOptions.IniPath.isEmpty() ? defaultMainIniPath() : FOptions.IniPath);
    // Works from FLayout, so the settings must have been read.
    applySettings();
    // 9. The recent list.
    FRecentFiles.load(FRegistry);
    // 10. No records.
    FState.clearRecords();
    // Column 0 belongs together with the bold column 0 set further down. The sort field stays
    // empty until a title is clicked, and overviewSortField turns it into the field for the query.
    FState.FSortColumn = 0;
    FState.FSortField.clear();
    // 11. The dialogs the pages use, owned by the window.
    FSearchForm = new TRvln_SearchForm(static_cast<QWidget*>(this));
    FArtDepForm = new TRvln_ArtDepForm(this);
    FImportForm = new TRvln_ImportForm(this);
    // 12. The Overview first; the overview's columns and the record lists' sort settings.
    setActivePage(pgOverview);
    FState.FSectorIDs.clear();
    FOverviewGrid->applyInitialWidths();
    FOverviewGrid->setBoldColumn(0);
    // A list whose grid is not in the form gets no TRvln_RecordList.
    for (TRecordList list : kRecordLists) {
        if (auto* grid = findChild<QTableWidget*>(QString::fromLatin1(recordListLayout(list).Name)))
            FRecordLists[size_t(list)] = new TRvln_RecordList(grid, list);
    }
    // 13. No database yet.
    FState.FOverviewStale = true;
    ui->cbLimitOverview->hide();
    enableEditors(esNoDatabase);
    setStatusText(tr_("No open database"));
}

void TRvln_MainForm::createActions()
{
    ActionManager = new QObject(this);
    ActionManager->setObjectName(QStringLiteral("ActionManager"));
    mainMenuManager = new QMenuBar(this);
    mainMenuManager->setObjectName(QStringLiteral("mainMenuManager"));
    // A QDialog has no menu bar of its own; the layout places this one above the content.
    ui->layoutMain->setMenuBar(mainMenuManager);

    // Maps the names used in TActionDef::Menu to the menus.
    QHash<QString, QMenu*> menus;
    for (auto [name, caption] : {std::pair{"mmFile", "File"}, std::pair{"mmEdit", "Edit"}, std::pair{"mmView", "View"}}) {
        QMenu* menu = mainMenuManager->addMenu(QString::fromLatin1(caption));
        menu->setObjectName(QString::fromLatin1(name));
        menus.insert(QString::fromLatin1(name), menu);
    }
    FViewMenu = menus.value(QStringLiteral("mmView"));

    for (const TActionDef& def : actionDefs()) {
        auto* action = new QAction(QString::fromUtf8(def.Caption), ActionManager);
        action->setObjectName(QString::fromLatin1(def.Name));
        action->setShortcut(def.Shortcut);
        action->setToolTip(QString::fromUtf8(def.Hint));
        action->setStatusTip(QString::fromUtf8(def.MenuHint ? def.MenuHint : def.Hint));
        // The window itself carries every action, so each shortcut works wherever the focus is in it.
        addAction(action);
        FActions.insert(action->objectName(), action);
        // acCommitAll stops here: it is registered and its shortcut works, but it has no menu
        // entry.
        if (!def.Menu)
            continue;
        QMenu* menu = menus.value(QString::fromLatin1(def.Menu));
        // The separator goes in before the entry, so Import MS Outlook and Quit each begin a new
        // block.
        if (action->objectName() == u"acImportOL" || action->objectName() == u"acQuit")
            menu->addSeparator();
        menu->addAction(action);
        if (action->objectName() == u"acOpenDB") {
            // The recent list lives in the registry; the menu entry stays hidden and empty.
            QMenu* recent = menu->addMenu(QStringLiteral("Open recent"));
            recent->setObjectName(QStringLiteral("mmFileOpenRecent"));
            recent->menuAction()->setVisible(false);
        }
    }

    // The body receives the window as an argument, so the lambdas below need no captures; a copy
    // of it is stored in the connection. pName has to be a name from actionDefs, since
    // FActions.value returns null for an unknown one.
    const auto on = [this](const char* pName, auto pBody) {
        connectGuarded(FActions.value(QString::fromLatin1(pName)), &QAction::triggered, this,
                       [this, pBody] { handle([this, &pBody] { pBody(this); }); });
    };
    on("acNewDB", [](TRvln_MainForm* f) { f->acNewDBExecute(); });
    on("acOpenDB", [](TRvln_MainForm* f) { f->acOpenDBExecute(); });
    on("acSaveAs", [](TRvln_MainForm* f) { f->acSaveAsExecute(); });
    on("acQuit", [](TRvln_MainForm* f) { f->acQuitExecute(); });
    on("acCommitAll", [](TRvln_MainForm* f) { f->acCommitAllExecute(); });
    on("acCIdentification", [](TRvln_MainForm* f) { f->showPageByAction(pgIdentification); });
    on("acCAddresses", [](TRvln_MainForm* f) { f->showPageByAction(pgAddresses); });
    on("acCPersons", [](TRvln_MainForm* f) { f->showPageByAction(pgPersons); });
    on("acCDiscounts", [](TRvln_MainForm* f) { f->showPageByAction(pgDiscounts); });
    on("acExport", [](TRvln_MainForm* f) { f->launchToolWindow(TToolWindow::Export); });
    on("acImportOL", [](TRvln_MainForm* f) { f->launchToolWindow(TToolWindow::ImportOutlook); });
    on("acViewTables", [](TRvln_MainForm* f) { f->launchToolWindow(TToolWindow::Tables); });
    on("acStatistics", [](TRvln_MainForm* f) { f->launchToolWindow(TToolWindow::Statistics); });
    on("acTextblocks", [](TRvln_MainForm* f) { f->launchToolWindow(TToolWindow::Textblocks); });
}

void TRvln_MainForm::createLetterLinks()
{
    // Gives 26 links, btnOverviewSortA to btnOverviewSortZ.
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const QString text(letter);
        auto* link = new QPushButton(text, ui->tabCOverview);
        link->setObjectName(QStringLiteral("btnOverviewSort") + text);
        link->setFlat(true);
        // A link never takes the focus, so a click leaves it where it was and the links are no
        // stops for Tab or Enter.
        link->setFocusPolicy(Qt::NoFocus);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 3px; text-decoration: underline; }"
                                           "QPushButton:hover { color: palette(highlight); }"));
        ui->layoutOverviewLetters->addWidget(link);
        // Despite the object name the click does not sort: it puts the letter into the quick
        // search. The letter is captured by value because the loop variable is gone when the click
        // comes.
        connectGuarded(link, &QPushButton::clicked, this,
                       [this, text] { handle([&] { btnOverviewQuickSearchClick(text); }); });
    }
    // Takes up the spare width, so the letters stay together at the left.
    ui->layoutOverviewLetters->addStretch();
}

void TRvln_MainForm::applySettings()
{
    // Qt keeps an invisible action disabled, so hiding one switches off its shortcut as well, for
    // example Ctrl+T for acViewTables.
    const auto show = [this](const char* pAction, bool pVisible) {
        FActions.value(QString::fromLatin1(pAction))->setVisible(pVisible);
    };
    show("acStatistics", FLayout.Statistics);
    show("acViewTables", FLayout.TableView);
    show("acExport", FLayout.Exports);
    show("acTextblocks", FLayout.Textblocks);
    show("acCDiscounts", FLayout.Discounts);
    // Statistics and Tables are the entries of this menu; with both hidden it would open empty.
    FViewMenu->menuAction()->setVisible(FLayout.Statistics || FLayout.TableView);
    // A TPage value is used directly as a tab index, here as in activePage, so the constants must
    // follow the order of the tabs.
    ui->pagectrlContacts->setTabVisible(pgDiscounts, FLayout.Discounts);
    for (const char* more : {"btnContactMore", "btnAddressMore", "btnPersonMore"})
        if (auto* button = findChild<QWidget*>(QString::fromLatin1(more)))
            button->setVisible(FLayout.AddFields);
}

void TRvln_MainForm::bindCommitButtons()
{
    for (const char* name : {"btnCommitAll01", "btnCommitAll02", "btnCommitAll03", "btnCommitAll04"}) {
        if (auto* button = findChild<QAbstractButton*>(QString::fromLatin1(name))) {
            // The action must exist already. The buttons trigger it instead of calling the save
            // methods, so they do nothing while the action is disabled.
            button->setToolTip(FActions.value(QStringLiteral("acCommitAll"))->toolTip());
            connectGuarded(button, &QAbstractButton::clicked, FActions.value(QStringLiteral("acCommitAll")),
                           &QAction::trigger);
        }
    }
}

// Puts the body of an event handler under guardSlot, so the connections need no error handling of
// their own. It is used in this source file, where the definition can be seen.
template <class Body>
void TRvln_MainForm::handle(Body&& pBody)
{
    guardSlot(std::forward<Body>(pBody));
}

// ---- closing ----

void TRvln_MainForm::done(int pResult)
{
    // Quit, the title bar, reject() and a host's answerer all end here.
    if (FClosing)
        return;
    // Storing a page may show a message box, and its event loop could deliver another close
    // request; the flag turns that one away.
    FClosing = true;
    // Stays false when a save throws, so the window does not close over unsaved data.
    bool mayClose = false;
    guardSlot([&] { mayClose = FormCloseQuery(); });
    // Has a guard of its own, separate from the saves: once they have agreed, FormClose has no say
    // in whether the window closes.
    if (mayClose)
        guardSlot([&] { FormClose(); });
    // Cleared on a refusal too, otherwise the window could not be closed later.
    FClosing = false;
    if (mayClose)
        guarded([&] { QDialog::done(pResult); });
}

bool TRvln_MainForm::FormCloseQuery()
{
    // The first refusal stops: later pages are not stored and the window stays open.
    return saveContact() && saveAddress() && savePerson() && saveDiscount();
}

void TRvln_MainForm::FormClose()
{
    FRecentFiles.save(FRegistry);
}

void TRvln_MainForm::FormDestroy()
{
    // These names are read back in FormCreate.
    FRegistry.setOSDialogKey(QStringLiteral("dlgSaveDBrw"), FSaveDialogState.Dir, FSaveDialogState.FilterIndex);
    FRegistry.setOSDialogKey(QStringLiteral("dlgOpenDB"), FOpenDialogState.Dir, FOpenDialogState.FilterIndex);
}

int TRvln_MainForm::modalResultOf(int pDialogCode)
{
    // Codes other than Accepted count as a cancel.
    return pDialogCode == QDialog::Accepted ? mrOk : mrCancel;
}

// ---- keys ----

void TRvln_MainForm::keyPressEvent(QKeyEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        // QDialog would answer Escape by rejecting, which closes the window; the key is taken and
        // dropped instead.
        if (pEvent->key() == Qt::Key_Escape) {
            pEvent->accept();
            return;
        }
        // What reaches the window is a key no control kept for itself: multi-line edits keep Enter.
        const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
        // The keypad's Enter carries KeypadModifier, so that is masked out before the comparison.
        // Enter gives true and moves forward, Shift+Enter gives false and moves back; Ctrl+Enter
        // matches neither and goes on to QDialog.
        if (isEnterKey(pEvent) && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
            focusNextPrevChild(modifiers != Qt::ShiftModifier);
            pEvent->accept();
            return;
        }
        QDialog::keyPressEvent(pEvent);
    });
}

// ---- caption, status, enable states ----

void TRvln_MainForm::setWindowCaption(const QString& pPath)
{
    // An empty path, as refuseDatabase passes it, leaves the program name and the dash.
    setWindowTitle(tr_("Rolvane") + QStringLiteral(" - ") + pPath);
}

void TRvln_MainForm::setStatusText(const QString& pText)
{
    FStatusPanel->setText(pText);
}

QString TRvln_MainForm::statusText() const
{
    return FStatusPanel->text();
}

QAction* TRvln_MainForm::action(const QString& pName) const
{
    // Null for an unknown name.
    return FActions.value(pName);
}

void TRvln_MainForm::enableEditors(TEditorState pState)
{
    // Each table row holds one rule per editor state for a group of controls. The rule is worked
    // out from the read-only flag and, where the row names one, a check box, so FState.FReadOnly
    // must be up to date before the call.
    for (const TEditorRow& row : editorStateTable()) {
        // A row that names no check box, or one that is not found, counts as unchecked.
        bool checked = false;
        if (!row.CheckBox.isEmpty())
            if (auto* box = findChild<QAbstractButton*>(row.CheckBox))
                checked = box->isChecked();
        const std::optional<bool> enabled = ruleEnabled(row.Rules[size_t(pState)], FState.FReadOnly, checked);
        // No value means that this state leaves the controls as they are.
        if (!enabled)
            continue;
        for (const QString& name : row.Controls) {
            // Actions and widgets share one list of names. Actions are tried first, and a name
            // that is neither is passed over.
            if (QAction* action = FActions.value(name))
                action->setEnabled(*enabled);
            else if (auto* control = findChild<QWidget*>(name))
                control->setEnabled(*enabled);
        }
    }
}

void TRvln_MainForm::setActivePage(TPage pPage)
{
    ui->pagectrlContacts->setActivePage(pPage);
}

TRvln_MainForm::TPage TRvln_MainForm::activePage() const
{
    return TPage(ui->pagectrlContacts->currentIndex());
}

// ---- databases ----

bool TRvln_MainForm::serverMode() const
{
    // openDatabase creates the connection when the file names a server; closeConnections drops it.
    return ADOConnection != nullptr;
}

void TRvln_MainForm::closeConnections()
{
    // The search form was given a pointer to ASQLiteDB, so it lets go before the database closes.
    if (FSearchForm)
        FSearchForm->setSearchConnection(nullptr);
    ADOConnection.reset();
    ASQLiteDB.close();
    FConnString.clear();
    // The rows belong to the database that was open.
    FOverviewModel->setRows({});
    // The emptied list no longer matches a database, so the next refreshOverview has to read.
    FState.FOverviewStale = true;
}

void TRvln_MainForm::refuseDatabase()
{
    // The common way out for a file that is turned down: no connection, no path in the caption,
    // editors in their no-database state. acNewDBExecute uses it too, to release the open file
    // before it may be replaced.
    closeConnections();
    setWindowCaption(QString());
    enableEditors(esNoDatabase);
}

void TRvln_MainForm::clearPages()
{
    // Nothing is saved here; a caller that wants to keep pending edits has to store them first.
    clearContact();
    clearAddress();
    clearPerson();
    clearDiscount();
    FState.clearRecords();
}

// Returns true once the file is open, has the eight tables, its structure is usable and a server
// it names is connected. A failure leaves the window without a database; the one open before is
// not brought back.
bool TRvln_MainForm::openDatabase(const QString& pPath)
{
    ui->cbLimitOverview->hide();
    setWindowCaption(QString());
    const bool exists = QFileInfo(pPath).isFile();
    if (!exists) {
        showMessage(tr_("File seems to be removed or renamed since last use."));
        FRecentFiles.remove(pPath);
    }
    // The window shows no database from here until this one is open; the one open before is closed.
    setActivePage(pgOverview);
    clearPages();
    FState.FOverviewStale = true;
    enableEditors(esNoDatabase);
    closeConnections();
    // The test was made at the top but takes effect here, so choosing a missing file also closes
    // the database that was open.
    if (!exists)
        return false;

    // Remains urCurrent for a file that names a server, since the upgrade is skipped then; that
    // value passes the check below.
    int upgrade = urCurrent;
    try {
        // MustExist stops SQLite from creating an empty file if this one disappears after the
        // check above.
        ASQLiteDB.open(pPath, TOpenMode::MustExist);
        if (!ASQLiteDB.connected()) {
            refuseDatabase();
            return false;
        }
        // One missing table is enough to refuse the file as something other than a contact
        // database. This happens without a message; acOpenDBExecute simply offers its dialog
        // again.
        for (const char* table : kContactTables) {
            if (ASQLiteDB.tableName(QString::fromLatin1(table)).isEmpty()) {
                refuseDatabase();
                return false;
            }
        }
        FConnString = readConnString(ASQLiteDB);
        // kNoValue means that no server is named. The contacts are then read from this file
        // itself, and its structure has to be current.
        if (FConnString == QLatin1String(kNoValue))
            upgrade = upgradeDatabaseSchema(ASQLiteDB);
    } catch (...) {
        // The window is put in order first, then the exception goes on to the caller's guard.
        refuseDatabase();
        throw;
    }
    // Depends on the order of the codes: urCurrent and urUpgraded lie below urWriteProtected, the
    // failures from there upwards.
    if (upgrade >= urWriteProtected) {
        showMessage(upgradeMessage(upgrade));
        refuseDatabase();
        return false;
    }
    // A file the user may not write is read-only whatever it says.
    FState.FReadOnly = isReadOnlyDatabase(ASQLiteDB) || ASQLiteDB.isReadOnly();
    setWindowCaption(pPath);
    // Reads FReadOnly, so it comes after the flag is set.
    enableEditors(esNoContact);

    if (FConnString != QLatin1String(kNoValue)) {
        try {
            ADOConnection = std::make_unique<odbc::OdbcConnection>(FConnString);
        } catch (const std::exception&) {
            // The driver's text may quote the connection string, which can hold a password: not shown.
            showMessage(tr_("Error connecting MSSQL Server."));
            refuseDatabase();
            return false;
        }
        // The limit is passed to the server query alone, so the box is shown in server mode and
        // hidden at the start of each opening.
        ui->cbLimitOverview->show();
    }

    FRecentFiles.moveToFront(pPath);
    loadSectors();
    // Does read, because FOverviewStale was set when the previous database was closed.
    refreshOverview();
    FSearchForm->setSearchConnection(&ASQLiteDB);
    // Follows refreshOverview, which writes the number of entries into the same panel.
    setStatusText(upgrade == urUpgraded ? tr_("Database structure updated and opened successfully.")
                                        : tr_("Database opened successfully."));
    return true;
}

void TRvln_MainForm::openDatabaseAndSelect(const QString& pPath, const QString& pContactUID)
{
    if (!openDatabase(pPath) || pContactUID.isEmpty())
        return;
    SqliteStatement query(ASQLiteDB, QStringLiteral("SELECT ContactID FROM Contacts WHERE ContactUID = ?1"));
    // Bound as a parameter, so quotes in the text cannot change the statement.
    query.bindText(1, pContactUID);
    // With an unknown ContactUID the database stays open and no contact is selected.
    if (!query.next())
        return;
    const qint32 id = qint32(query.int64(0));
    FState.FContactIDText = QString::number(id);
    saveContact();
    // A contact that cannot be loaded leaves a cleared page.
    if (!loadContact(id))
        clearContact();
}

// pState goes in and comes back: the start folder and the filter's number, counted from 1. The
// result is false on a cancel or when the user declines to overwrite, and pFileName is set only
// when it is true.
bool TRvln_MainForm::runFileDialog(const char* pName, TDialogState& pState, bool pSave, const QString& pTitle,
                                   const QString& pFilter, QString& pFileName)
{
    QFileDialog dialog(this, pTitle);
    dialog.setObjectName(QString::fromLatin1(pName));
    // The same dialog on every desktop, and one that tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(pSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(pSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Added when the user types a name without an extension: contacts becomes contacts.sqb.
    dialog.setDefaultSuffix(QStringLiteral("sqb"));
    // Patterns match without regard to letter case ("*.SQB" lists contacts.sqb); the question before replacing a
    // file is the module's own box.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = TQtOpenFileDialog::qtFilter(pFilter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    if (!pState.Dir.isEmpty())
        dialog.setDirectory(pState.Dir);
    // The stored number counts from 1 and the list from 0. With two filters, 2 selects filters[1],
    // while 0 or 3 is out of range and leaves the dialog's own choice.
    if (pState.FilterIndex >= 1 && pState.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[pState.FilterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().front();
    // Kept before the overwrite question, so the folder is remembered even if the user then
    // declines.
    pState.Dir = QFileInfo(chosen).absolutePath();
    // indexOf gives -1 for a filter it does not find, which becomes 0 here and is then corrected
    // to 1.
    pState.FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (pState.FilterIndex <= 0)
        pState.FilterIndex = 1;
    if (pSave && QFileInfo::exists(chosen) && !askOkCancel(tr_("File already exists. Overwrite?")))
        return false;
    pFileName = chosen;
    return true;
}

bool TRvln_MainForm::runOpenDialog(const QString& pFilter, const QString& pTitle, QString& pFileName)
{
    return runFileDialog("dlgOpenDB", FOpenDialogState, false, pTitle, pFilter, pFileName);
}

void TRvln_MainForm::acOpenDBExecute()
{
    const QString filter = tr_("SQLite files") + QStringLiteral(" (*.sqb)|*.SQB|") + tr_("All files") +
                           QStringLiteral(" (*.*)|*.*");
    // Pending edits of the database that was open are not stored: opening clears the pages.
    for (;;) {
        // The dialog comes back after a refused file, until one opens or the user cancels. The
        // first refused file has already closed the earlier database, so a cancel after that
        // leaves none open.
        QString file;
        if (!runOpenDialog(filter, tr_("Open database"), file))
            return;
        if (openDatabase(file))
            return;
    }
}

void TRvln_MainForm::acNewDBExecute()
{
    QString chosen;
    if (!runFileDialog("dlgSaveDBrw", FSaveDialogState, true, tr_("save database"), sqliteFilter(), chosen))
        return;
    setActivePage(pgOverview);
    const QString path = newDatabasePath(chosen);
    // The dialog confirmed replacing the chosen file only; another file of the new name stays.
    if (path != chosen && QFileInfo::exists(path)) {
        showMessage(tr_("Unable to create file."));
        return;
    }
    // The new file may replace the open one: no connection may stay on it.
    clearPages();
    refuseDatabase();
    setStatusText(tr_("No open database"));
    // The old database is closed by now, so a failure here leaves the window without one.
    const TNewDatabaseOutcome outcome = createDatabaseFile(path, FLayout.Presets);
    if (outcome.Result != TNewDatabaseResult::Created) {
        showMessage(outcome.Message);
        return;
    }
    // The new file passes the same checks as an existing one, and the overview and the sectors are
    // loaded from it.
    openDatabase(path);
}

void TRvln_MainForm::acSaveAsExecute()
{
    if (!ASQLiteDB.connected()) {
        showMessage(tr_("Please create or open a database first."));
        return;
    }
    const QString current = ASQLiteDB.path();
    // Stored first, so that the copy contains the pending edits.
    acCommitAllExecute();
    QString target;
    if (runFileDialog("dlgSaveDBrw", FSaveDialogState, true, tr_("save database"), sqliteFilter(), target)) {
        // The copy is made beside the target and replaces it only when complete; the open file is never a
        // target (replacing it would destroy the database the window works on).
        TDatabaseCopyResult copied = TDatabaseCopyResult::Failed;
        // An SQLite error gets the same message as a copy that reports failure; other exceptions
        // pass on to the handler's guard.
        try {
            copied = copyDatabase(ASQLiteDB, target, QStringLiteral("1"));
        } catch (const SqliteError&) {
            copied = TDatabaseCopyResult::Failed;
        }
        if (copied == TDatabaseCopyResult::Copied)
            FState.FOverviewStale = true;
        else
            showMessage(tr_("Unable to save file."));
    }
    // The window goes on with the database it had open.
    refreshOverview();
    setWindowCaption(current);
}

void TRvln_MainForm::acQuitExecute()
{
    acCommitAllExecute();
    // close() ends in done(), which asks the pages again through FormCloseQuery; a page that
    // cannot be stored therefore keeps the window open.
    close();
}

void TRvln_MainForm::acCommitAllExecute()
{
    // Unlike FormCloseQuery this goes on after a refusal: the results are ignored, and one page
    // that cannot be stored does not hold up the others.
    saveContact();
    saveAddress();
    savePerson();
    saveDiscount();
}

void TRvln_MainForm::launchToolWindow(TToolWindow pWindow)
{
    if (!ASQLiteDB.connected()) {
        showMessage(tr_("Please create or open a database first."));
        return;
    }
    // The tool windows work on the database itself, so edits still sitting in the pages would be
    // missing there.
    acCommitAllExecute();
    switch (pWindow) {
    case TToolWindow::Textblocks: {
        // Made for this one use; exec blocks, and the window is destroyed at the end of the block.
        TRvln_Textblocks window(this);
        window.setDatabase(&ASQLiteDB);
        window.exec();
        return;
    }
    case TToolWindow::Export:
        TRvln_Export::execute(ASQLiteDB, this);
        return;
    case TToolWindow::ImportOutlook:
        // True means that the import was carried out and not cancelled. The contact list may have
        // changed then, so the change is stamped and the overview read again.
        if (TRvln_ImportOutlook::execute(ASQLiteDB, FState.FReadOnly, this)) {
            stampLastChange(&ASQLiteDB);
            // Without the flag refreshOverview would return at once.
            FState.FOverviewStale = true;
            refreshOverview();
        }
        return;
    case TToolWindow::Tables:
        TRvln_Tables::execute(ASQLiteDB, FState.FReadOnly, this);
        return;
    case TToolWindow::Statistics:
        TRvln_Stats::execute(ASQLiteDB, this);
        return;
    }
}

// ---- pages ----

void TRvln_MainForm::showPageByAction(TPage pPage)
{
    acCommitAllExecute();
    setActivePage(pPage);
}

bool TRvln_MainForm::pagectrlContactsChanging()
{
    // The active page is still the one being left. A false result keeps the user on it, so an edit
    // page is not left until its save agrees; the Overview does not refuse.
    switch (activePage()) {
    case pgOverview:
        // rows() is indexed with the current row, so an empty list or a missing selection must be
        // ruled out first.
        if (FOverviewModel->rowCount() > 0 && currentOverviewRow() >= 0) {
            const QStringList& row = FOverviewModel->rows()[currentOverviewRow()];
            // The contact and address of the selected row are loaded on the way out, so the page
            // opened next shows them.
            loadContact(overviewId(row, ovCID1));
            loadAddress(overviewId(row, ovAID1));
        }
        return true;
    case pgIdentification:
        return saveContact();
    case pgAddresses:
        return saveAddress();
    case pgPersons:
        return savePerson();
    case pgDiscounts:
        return saveDiscount();
    }
    return true;
}

void TRvln_MainForm::pagectrlContactsChange()
{
    // The active page is now the one just entered, and its list is read again for the current
    // record.
    switch (activePage()) {
    case pgOverview:
        // Costs nothing when the list is up to date, because refreshOverview tests the stale flag
        // first.
        refreshOverview();
        return;
    case pgIdentification:
        return;
    case pgAddresses:
        showContactAddresses(FState.FContactID);
        return;
    case pgPersons: {
        bool ok = false;
        // The id is kept as text. When it is empty or not a number there is no address to list
        // persons for, and the list stays as it is.
        const qint32 address = FState.FAddressIDText.toInt(&ok);
        if (ok)
            showAddressPersons(address);
        return;
    }
    case pgDiscounts:
        showContactDiscounts(FState.FContactID);
        return;
    }
}

bool TRvln_MainForm::loadContact(qint32 pContactID)
{
    // This and the following methods only pass the call on to a page object without testing the
    // pointer, so a set from FOptions.Pages has to contain the page before it is used.
    return FPages.Identification->loadContact(pContactID);
}

bool TRvln_MainForm::saveContact()
{
    return FPages.Identification->saveContact();
}

void TRvln_MainForm::clearContact()
{
    FPages.Identification->clearContact();
}

void TRvln_MainForm::loadSectors()
{
    FPages.Identification->loadSectors();
}

bool TRvln_MainForm::showContactAddresses(qint32 pContactID)
{
    return FPages.Addresses->showContactAddresses(pContactID);
}

bool TRvln_MainForm::loadAddress(qint32 pAddressID)
{
    return FPages.Addresses->loadAddress(pAddressID);
}

bool TRvln_MainForm::saveAddress()
{
    return FPages.Addresses->saveAddress();
}

void TRvln_MainForm::clearAddress()
{
    FPages.Addresses->clearAddress();
}

bool TRvln_MainForm::showAddressPersons(qint32 pAddressID)
{
    return FPages.Persons->showAddressPersons(pAddressID);
}

bool TRvln_MainForm::loadPerson(qint32 pPersonID)
{
    return FPages.Persons->loadPerson(pPersonID);
}

bool TRvln_MainForm::savePerson()
{
    return FPages.Persons->savePerson();
}

void TRvln_MainForm::clearPerson()
{
    FPages.Persons->clearPerson();
}

bool TRvln_MainForm::showContactDiscounts(qint32 pContactID)
{
    return FPages.Discounts->showContactDiscounts(pContactID);
}

bool TRvln_MainForm::loadDiscount(qint32 pDiscountID)
{
    return FPages.Discounts->loadDiscount(pDiscountID);
}

bool TRvln_MainForm::saveDiscount()
{
    return FPages.Discounts->saveDiscount();
}

void TRvln_MainForm::clearDiscount()
{
    FPages.Discounts->clearDiscount();
}

// ---- record lists and details ----

TRvln_RecordList* TRvln_MainForm::recordList(TRecordList pList) const
{
    return FRecordLists[size_t(pList)];
}

void TRvln_MainForm::writeDetails(const char* pMemo, const QStringList& pLines)
{
    // A memo is found by its object name; a form without it is skipped.
    auto* memo = findChild<QPlainTextEdit*>(QString::fromLatin1(pMemo));
    if (!memo)
        return;
    memo->setPlainText(pLines.join(u'\n'));
    // Back to the top, so that long details begin with their first line.
    memo->moveCursor(QTextCursor::Start);
    memo->ensureCursorVisible();
}

void TRvln_MainForm::writeAddressDetails(qint32 pContactID, qint32 pAddressID)
{
    // Emptied before the read, so that without a database, or after an error in the query, the
    // memo does not show the previous address.
    writeDetails("memoAddressDetails", {});
    if (ASQLiteDB.connected())
        writeDetails("memoAddressDetails", addressDetailsLines(ASQLiteDB, pContactID, pAddressID));
}

void TRvln_MainForm::writePersonDetails(qint32 pAddressID)
{
    writeDetails("memoPersonDetails", {});
    if (ASQLiteDB.connected())
        writeDetails("memoPersonDetails", personDetailsLines(ASQLiteDB, pAddressID));
}

void TRvln_MainForm::writeDiscountDetails(qint32 pContactID)
{
    // Emptied first for the same reason as in writeAddressDetails.
    writeDetails("memoDiscountDetails", {});
    if (ASQLiteDB.connected())
        writeDetails("memoDiscountDetails", discountDetailsLines(ASQLiteDB, pContactID));
}

// ---- the overview ----

int TRvln_MainForm::currentOverviewRow() const
{
    const QModelIndex current = ui->dbGridOverview->currentIndex();
    // -1 stands for no current row; callers test for it before they index rows().
    return current.isValid() ? current.row() : -1;
}

qint32 TRvln_MainForm::currentOverviewContact() const
{
    const int row = currentOverviewRow();
    // Without a current row the result is 0, which serves as no contact.
    return row < 0 ? 0 : overviewId(FOverviewModel->rows()[row], ovCID1);
}

void TRvln_MainForm::refreshOverview()
{
    // Callers that know the list is out of date set the flag just before they call; the others can
    // call freely.
    if (!FState.FOverviewStale)
        return;
    // The flag stays set here, so the list is read as soon as a database is open.
    if (!ASQLiteDB.connected()) {
        FOverviewModel->setRows({});
        return;
    }
    const IAutoCursor wait = autoWaitCursor();
    bool ok = false;
    // The address now being edited, to be selected again after the reload. A failed conversion
    // yields 0, so it is replaced by -1 to tell it from a converted id.
    qint64 keep = FState.FAddressIDText.toLongLong(&ok);
    if (!ok)
        keep = -1;
    const QString field = overviewSortField(FState.FSortField);
    const std::optional<QString> pattern = quickSearchPattern(ui->edtQuickSearch->text());
    TOverviewRows rows;
    if (ADOConnection) {
        // The text of the query comes from the SQLite file although it runs on the server
        // connection, so both have to be open.
        const QString fragment = readServerFragment(ASQLiteDB, "SearchOverviewMode2");
        // The limit is 100 with the box ticked and 0 with it clear.
        rows = readServerOverview(*ADOConnection, fragment, field, pattern, ui->cbLimitOverview->isChecked() ? 100 : 0);
    } else {
        rows = readOverview(ASQLiteDB, field, pattern);
    }
    FOverviewModel->setRows(std::move(rows));
    const int current = overviewRowToSelect(FOverviewModel->rows(), keep);
    // A negative result means there is no row to select, and the grid is left as setRows made it.
    if (current >= 0) {
        ui->dbGridOverview->setCurrentIndex(FOverviewModel->index(current, 0));
        ui->dbGridOverview->selectRow(current);
    }
    setStatusText(formatText(tr_("%d entries found."), FOverviewModel->rowCount()));
    // Cleared last: if a query throws, the list still counts as out of date and the next call
    // tries again.
    FState.FOverviewStale = false;
}

void TRvln_MainForm::btnOverviewQuickSearchClick(const QString& pLetter)
{
    // Setting the text does not start a search, because the edit reports a value on Enter; the two
    // lines below do it.
    ui->edtQuickSearch->setText(pLetter);
    FState.FOverviewStale = true;
    refreshOverview();
}

void TRvln_MainForm::edtQuickSearchAcceptValue()
{
    FState.FOverviewStale = true;
    refreshOverview();
}

void TRvln_MainForm::btnClearQuickSearchClick()
{
    ui->edtQuickSearch->Clear();
    FState.FOverviewStale = true;
    refreshOverview();
}

void TRvln_MainForm::cbLimitOverviewClick()
{
    FState.FOverviewStale = true;
    refreshOverview();
}

void TRvln_MainForm::dbGridOverviewTitleClick(int pColumn)
{
    // Columns beyond overviewGridFields have no field to sort by.
    if (pColumn < 0 || pColumn >= overviewGridFields().size())
        return;
    FOverviewGrid->setBoldColumn(pColumn);
    FState.FSortColumn = pColumn;
    // Only the field is stored, no direction, so a second click on the same title reads the list
    // again in the same order.
    FState.FSortField = overviewGridFields()[pColumn];
    FState.FOverviewStale = true;
    refreshOverview();
}

void TRvln_MainForm::dbGridOverviewTitleDblClick(int pColumn)
{
    FSizeColumn = pColumn;
    // The measured width gets 4 pixels of room: a widest text of 120 makes the column 124 wide.
    FSizeWidth = FOverviewGrid->widestShownText(pColumn);
    // Nothing on the screen to measure: the column keeps its width.
    if (FSizeWidth >= 0)
        ui->dbGridOverview->setColumnWidth(pColumn, FSizeWidth + 4);
}

void TRvln_MainForm::dbGridOverviewDblClick()
{
    // With an empty list nothing is loaded, but the Identification page still opens.
    if (FOverviewModel->rowCount() > 0)
        loadContact(currentOverviewContact());
    setActivePage(pgIdentification);
}

void TRvln_MainForm::btnCOverviewNewClick()
{
    // The page is brought to the front before its own handler for a new contact runs, so the user
    // can type at once.
    setActivePage(pgIdentification);
    FPages.Identification->btnNewContactClick();
}

void TRvln_MainForm::btnCOverviewDeleteClick()
{
    // Only a contact the list shows is deleted: with no rows, or a row whose contact does not load, nothing.
    if (FOverviewModel->rowCount() == 0 || currentOverviewRow() < 0)
        return;
    // The page's delete handler works on the contact loaded there, so the selected one is loaded
    // first. If that fails nothing is deleted, which keeps the handler from acting on a contact
    // shown earlier.
    if (loadContact(currentOverviewContact()))
        FPages.Identification->btnDeleteContactClick();
}
