#pragma once
// org_dialog: TfrmOrganizerDialog, the "Organizer" dialog of a project. "Overview": the host's header fields
// (name, number, external references, description), the Organizer's project date, state and target dates, the
// basket currency; "Information": the project file, its dates and the person in charge; "Contact": the project's
// contacts; "Text items": the front and end texts. The bottom line names the active contact database.
// OK and Esc keep the edits (the controller writes them back); the close box drops the header data, but texts,
// recent states, dealer and window placement are stored whenever the dialog is released.
// Made per use by the controller, which makes it the globals' MainForm while it is shown (the text composer and
// the project-number dialog open owned by it). UI unit: Qt Widgets; laid out in org_dialog.ui; the rules without
// widgets are organizer/control/OrganizerDialogData.
//
// Host errors while filling or writing back raise to the caller. User edits of name, number, dates, state and
// person in charge send process message 300; filling the dialog sends nothing.

#include "foundation/cControlsOrg.h"

#include <memory>

class TAppEvents;
struct TOrgPrjSettings;
namespace Ui {
class TfrmOrganizerDialog;
}

class TfrmOrganizerDialog : public TParentedForm {
    Q_OBJECT

public:
    // pParent owns the dialog's window unless pOwner is given (TParentedForm).
    explicit TfrmOrganizerDialog(HWND pParent = nullptr, QWidget* pOwner = nullptr);
    ~TfrmOrganizerDialog() override;

    // Fills the dialog from the host's project and pPrjS, before it is shown.
    void setPrjSettings(const TOrgPrjSettings* pPrjS);
    // Writes the dialog back into the host's project settings, pPrjS and the contacts; after OK only.
    void updatePrjSettings(TOrgPrjSettings* pPrjS);

protected:
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void cbPrjStateExit();
    void doSettingsEdited();
    void doTargetDatesEditValueChanged();
    void pcMainChange(int pIndex);
    void tshtTextResize();
    void btnSetupPrjNumClick();
    void btnUpdateOICClick();

    QStringList stateList() const;
    void setStateList(const QStringList& pStates);

    std::unique_ptr<Ui::TfrmOrganizerDialog> ui;
    TAppEvents* AppEvents;
    // The program fills controls: their change signals are no user edits.
    bool FFilling = false;
    bool FShown = false;
};
