#pragma once
// rvlnmain: TRvln_MainForm, the contact manager's maintenance window. One dialog (so a caller gets a modal result
// and a host's dialog answerer sees it) with a menu, a status panel and five pages: the Overview of every contact
// and address, and the record pages Identification, Addresses, Persons and Discounts, whose operations live in
// page objects (rvlnRecordPage) the window makes through a factory.
//
// The window's life: made (invisible) by the COM object for one showManagerGUI call, shown modal or stand-alone,
// closed by the user, "Quit", the title bar or reject(), released when the call ends. Every way of closing asks
// FormCloseQuery (the pages store their edits; a refusal keeps the window open) and then runs FormClose (the
// recent list into the registry); Escape does nothing.
//
// Databases: openDatabase checks and opens a file (structure upgrade, read-only mode, the server mode through
// the ODBC reader); New, Open and Save as are the File menu's; the tool windows open through one launcher. A
// database that is refused is closed again, so no tool window works on it. Every handler ends in the slot guard:
// a failure is shown in the plain box and the window goes on.
//
// Editing model: the page changes a user makes go through pagectrlContactsChanging (the left page stores its
// edits, a refusal keeps it) and pagectrlContactsChange (the entered page loads); the Edit actions and the
// program switch pages without them. Tab and Enter move the focus, except in multi-line edits and the quick
// search. No button is default.
//
// Settings: "rolvane.ini" beside the module (or the file the options name), read once; the registry store of the
// fixed identity for the recent list and the two file dialogs' state. The module's decimal separator becomes the
// user's when the window is made, for the module's life. UI unit: Qt Widgets.

#include "contacts/data/rvlnEditorStates.h"
#include "contacts/data/rvlnMainSettings.h"
#include "contacts/data/rvlnMainState.h"
#include "contacts/data/rvlnOverview.h"
#include "contacts/data/rvlnRecordLists.h"
#include "contacts/db/SqliteDatabase.h"
#include "foundation/AppRegistry.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class TRvln_AddressesPage;
class TRvln_ArtDepForm;
class TRvln_DiscountsPage;
class TRvln_IdentificationPage;
class TRvln_OverviewGrid;
class TRvln_PersonsPage;
class TRvln_RecordList;
class TRvln_SearchForm;
namespace Ui {
class TRvln_MainForm;
}
namespace odbc {
class OdbcConnection;
}
namespace rvln {
class TRvln_ImportForm;
}

// The window's record pages; the window owns them.
struct TRvln_Pages {
    std::unique_ptr<TRvln_IdentificationPage> Identification;
    std::unique_ptr<TRvln_AddressesPage> Addresses;
    std::unique_ptr<TRvln_PersonsPage> Persons;
    std::unique_ptr<TRvln_DiscountsPage> Discounts;
};

class TRvln_MainForm : public QDialog {
    Q_OBJECT
public:
    // Pages of pagectrlContacts, in tab order.
    enum TPage { pgOverview = 0, pgIdentification = 1, pgAddresses = 2, pgPersons = 3, pgDiscounts = 4 };
    // The windows of the File, Edit and View menus.
    enum class TToolWindow { Export, ImportOutlook, Tables, Statistics, Textblocks };
    // The class library's modal results the window ends with.
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // Makes the pages into the window's tabs; called once while the window is made, after its own controls.
    using TPageFactory = std::function<TRvln_Pages(TRvln_MainForm& pMain)>;
    struct TOptions {
        QString IniPath;    // empty: "rolvane.ini" beside the module
        TPageFactory Pages; // empty: the window's own pages
    };
    static TRvln_Pages defaultPages(TRvln_MainForm& pMain);

    explicit TRvln_MainForm(QWidget* pParent = nullptr, TOptions pOptions = {});
    ~TRvln_MainForm() override;

    // ---- databases ----
    // Opens and checks the file; true when the database is open for work. A refused file is not kept open.
    // Engine errors (a file that is no database) are thrown after the window went back to "no database".
    bool openDatabase(const QString& pPath);
    // openDatabase; then the contact whose ContactUID is pContactUID (when not empty) is loaded.
    void openDatabaseAndSelect(const QString& pPath, const QString& pContactUID);
    // "Rolvane - " + the path (translated "Rolvane").
    void setWindowCaption(const QString& pPath);
    void enableEditors(rvln::TEditorState pState);
    bool hasDatabase() const { return ASQLiteDB.connected(); }
    bool serverMode() const;
    rvln::SqliteDatabase& database() { return ASQLiteDB; }
    // The server connection in server mode, else null.
    odbc::OdbcConnection* serverConnection() const { return ADOConnection.get(); }
    const QStringList& recentFiles() const { return FRecentFiles.files(); }
    const rvln::TRvln_Layout& settings() const { return FLayout; }

    // ---- the record state and the pages' operations ----
    rvln::TRvln_MainState& state() { return FState; }
    const rvln::TRvln_MainState& state() const { return FState; }
    TRvln_Pages& pages() { return FPages; }
    bool loadContact(qint32 pContactID);
    bool saveContact();
    void clearContact();
    void loadSectors();
    bool showContactAddresses(qint32 pContactID);
    bool loadAddress(qint32 pAddressID);
    bool saveAddress();
    void clearAddress();
    bool showAddressPersons(qint32 pAddressID);
    bool loadPerson(qint32 pPersonID);
    bool savePerson();
    void clearPerson();
    bool showContactDiscounts(qint32 pContactID);
    bool loadDiscount(qint32 pDiscountID);
    bool saveDiscount();
    void clearDiscount();

    // ---- record lists and details memos ----
    // The list's driver; null when its page has no such grid.
    TRvln_RecordList* recordList(rvln::TRecordList pList) const;
    void writeAddressDetails(qint32 pContactID, qint32 pAddressID);
    void writePersonDetails(qint32 pAddressID);
    void writeDiscountDetails(qint32 pContactID);

    // ---- what the pages share ----
    TRvln_SearchForm* searchForm() const { return FSearchForm; }
    TRvln_ArtDepForm* artDepForm() const { return FArtDepForm; }
    rvln::TRvln_ImportForm* importForm() const { return FImportForm; }
    // dlgOpenDB with a filter ("description|pattern" pairs) and a title (empty: none); false when cancelled.
    bool runOpenDialog(const QString& pFilter, const QString& pTitle, QString& pFileName);
    void setStatusText(const QString& pText);
    QString statusText() const;
    // The program's page change (no loads, no saves).
    void setActivePage(TPage pPage);
    TPage activePage() const;

    // ---- the overview ----
    void refreshOverview();
    const rvln::TOverviewModel& overview() const { return *FOverviewModel; }
    // The row the overview has current; -1 without one.
    int currentOverviewRow() const;

    // ---- commands ----
    void acNewDBExecute();
    void acOpenDBExecute();
    void acSaveAsExecute();
    void acQuitExecute();
    // saveContact, saveAddress, savePerson, saveDiscount, each on its own; results not used.
    void acCommitAllExecute();
    void launchToolWindow(TToolWindow pWindow);
    QAction* action(const QString& pName) const;

    // The window's modal result for a Qt dialog code.
    static int modalResultOf(int pDialogCode);

protected:
    void done(int pResult) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void FormCreate();
    void createActions();
    void createLetterLinks();
    void applySettings();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();

    void closeConnections();
    // The window without a database: caption, enable states, connections closed.
    void refuseDatabase();
    void clearPages();

    bool pagectrlContactsChanging();
    void pagectrlContactsChange();
    void showPageByAction(TPage pPage);

    void btnOverviewQuickSearchClick(const QString& pLetter);
    void edtQuickSearchAcceptValue();
    void btnClearQuickSearchClick();
    void cbLimitOverviewClick();
    void dbGridOverviewTitleClick(int pColumn);
    void dbGridOverviewTitleDblClick(int pColumn);
    void dbGridOverviewDblClick();
    void btnCOverviewNewClick();
    void btnCOverviewDeleteClick();
    // The CID1 of the overview's current row; 0 without one.
    qint32 currentOverviewContact() const;

    void bindCommitButtons();
    void writeDetails(const char* pMemo, const QStringList& pLines);
    // A guarded handler of a control: what it throws is shown and goes no further.
    template <class Body>
    void handle(Body&& pBody);

    struct TDialogState {
        QString Dir;
        int FilterIndex = 0; // from 1; 0 when none was stored
    };
    bool runFileDialog(const char* pName, TDialogState& pState, bool pSave, const QString& pTitle,
                       const QString& pFilter, QString& pFileName);

    std::unique_ptr<Ui::TRvln_MainForm> ui;
    TOptions FOptions;
    rvln::TRvln_MainState FState;
    rvln::TRvln_Layout FLayout;
    TAppRegistry FRegistry;
    rvln::TRecentFiles FRecentFiles;
    rvln::SqliteDatabase ASQLiteDB;
    std::unique_ptr<odbc::OdbcConnection> ADOConnection;
    QString FConnString;
    TRvln_Pages FPages;
    TRvln_SearchForm* FSearchForm = nullptr;
    TRvln_ArtDepForm* FArtDepForm = nullptr;
    rvln::TRvln_ImportForm* FImportForm = nullptr;
    std::array<TRvln_RecordList*, 3> FRecordLists{};
    rvln::TOverviewModel* FOverviewModel = nullptr;
    TRvln_OverviewGrid* FOverviewGrid = nullptr;
    QMenuBar* mainMenuManager = nullptr;
    QObject* ActionManager = nullptr;
    QHash<QString, QAction*> FActions;
    QMenu* FViewMenu = nullptr;
    QLabel* FStatusPanel = nullptr;
    TDialogState FOpenDialogState;
    TDialogState FSaveDialogState;
    int FSizeColumn = -1;
    int FSizeWidth = -1;
    bool FClosing = false;
};
