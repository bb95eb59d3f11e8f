#pragma once
// setup: TfrmORGSetup, the Organizer's "Settings" dialog. A tree of three sections beside one page each: "Common"
// (the active contact database, picked from the recent list or a file dialog), "Dealer" and "Sales person" (their
// addresses, kept in the registry; "..." picks one in the contact manager). OK stores every page; Cancel stores
// nothing, though a database picked in the list stays active for the session. A changed sales person may be copied
// into the current project at once (the user is asked).
// The class also carries the two operations that work without showing it: updatePrj (dealer into the project) and
// updateOIC (sales person into the project's person in charge and the host's project settings).
// UI unit: Qt Widgets; laid out in setup.ui; what it reads and writes is organizer/control/SetupSettings.
//
// Each section is loaded once per dialog object, and only while a host application is attached (without one the
// dialog shows its design values and stores nothing).

#include "foundation/cControlsOrg.h"

#include <QString>

#include <memory>

class QTreeWidgetItem;
class TAppEvents;
class TfrmAddress;
namespace Ui {
class TfrmORGSetup;
}

class TfrmORGSetup : public TParentedForm {
    Q_OBJECT

public:
    // The section ids of the tree's nodes; the notebook shows page id - 1 for a section.
    enum TSection { secCommon = 1, secDealer = 2, secConsultant = 3 };

    // pParent owns the dialog's window unless pOwner is given (TParentedForm).
    explicit TfrmORGSetup(QWidget* pOwner = nullptr, HWND pParent = nullptr);
    ~TfrmORGSetup() override;

    // A dialog made to be used without being shown; pHidden is recorded only.
    static std::unique_ptr<TfrmORGSetup> CreateHidden(QWidget* pOwner, bool pHidden);

    // pUpdatePrj: the silent mode of updatePrj (nothing of the common section, no frames, no question).
    void loadSettings(bool pUpdatePrj);
    void saveSettings(bool pUpdatePrj);

    // The dealer (and, refreshed, the sales person) from the registry into the current project.
    static void updatePrj();
    // The sales person from the registry; with pSaveToPrj into the project and its settings. The display name.
    static QString updateOIC(bool pSaveToPrj);

    // Shows the dialog on pSection (0: the last page shown), with only that section when pNoTree.
    static void showSetup(int pSection, bool pNoTree);
    // On the first start the dealer page alone; otherwise the settings are loaded and stored without a window.
    static void runSetup();
    // False when no node has that id; otherwise its node is selected and its page shown.
    bool showSection(int pSecID);
    // False when no node has that id; otherwise the other sections' nodes go, and tree and splitter are hidden.
    bool hideTree(int pSecID);

    int Section() const { return FSection; }
    bool HiddenMode() const { return FHiddenMode; }
    TfrmAddress* dealerFrame() const;
    TfrmAddress* consultantFrame() const;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void tvSetupChange(QTreeWidgetItem* pNode);
    void cbOpenDBChange();
    void btnOpenDBClick();
    void btnChooseCntctClick(const QString& pContactKey, TfrmAddress* pFrame);
    void tbtnApplyClick();
    void doProjChanged();

    void loadSection(int pSection, bool pSilent);
    void saveSection(int pSection, bool pSilent);
    QTreeWidgetItem* nodeOf(int pSecID) const;
    static int sectionOf(const QTreeWidgetItem* pNode);
    void fillDatabases(const QStringList& pList, int pSelected);
    QStringList databaseList() const;

    std::unique_ptr<Ui::TfrmORGSetup> ui;
    TAppEvents* AppEvents;
    int FSection = secDealer;
    bool FHiddenMode = false;
    bool FShown = false;
    // A section chosen before the dialog was shown (showSection); else it opens on the first page.
    bool FSectionChosen = false;
};
