#pragma once
// setprjnum: TfrmSetPrjNum, the "Auto project number" dialog: whether new projects get a number, its format ("#"
// stands for the counter), the next counter value and the step. OK writes the four registry values the controller
// numbers new projects from; Cancel and the close box write nothing. Opened from the Organizer dialog.
// UI unit: Qt Widgets; laid out in setprjnum.ui; the values are organizer/control/ProjectNumbering.
//
// Loading and saving need an attached host application; without one the dialog shows its design values.
// Both number fields span the 32-bit range, so whatever is stored comes back unchanged on OK.

#include "foundation/cControlsOrg.h"

#include <memory>

namespace Ui {
class TfrmSetPrjNum;
}

class TfrmSetPrjNum : public TParentedForm {
    Q_OBJECT

public:
    explicit TfrmSetPrjNum(QWidget* pOwner = nullptr);
    ~TfrmSetPrjNum() override;

    // Only with an attached host, and only when pUpdatePrj is False.
    void loadSettings(bool pUpdatePrj);
    void saveSettings(bool pUpdatePrj);

protected:
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void tbtnOKClick();
    void cbxAutoPrjNumClick();

    std::unique_ptr<Ui::TfrmSetPrjNum> ui;
    bool FShown = false;
};
