/*
 * Edits the settings for automatic project numbers and keeps them in the registry object of the
 * globals. The first show loads the values into the controls; OK writes them back and closes,
 * while Cancel closes without writing. The check box decides whether the other three fields can be
 * edited. The window size is restored at construction and stored at destruction.
 */
#include "organizer/ui/setprjnum.h"

#include "ui_setprjnum.h"

#include "foundation/AppRegistry.h"
#include "foundation/ExceptGuard.h"
#include "organizer/control/ProjectNumbering.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/global.h"
#include "organizer/ui/OrgDefaultFont.h"
#include "organizer/ui/OrgFormPlacement.h"

#include <QKeyEvent>

#include <limits>

namespace {

bool canStore(bool pUpdatePrj)
{
    // A true argument gives false at once, without asking for the basket; both calls in this
    // dialog pass false. Without a valid basket, loading and saving quietly do nothing.
    return !pUpdatePrj && requireORGGlobal().BskMan()->checkBasket();
}

} // namespace

TfrmSetPrjNum::TfrmSetPrjNum(QWidget* pOwner) : TParentedForm(pOwner), ui(std::make_unique<Ui::TfrmSetPrjNum>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    applyModuleDefaultFont(this);
    // A spin box covers 0 to 99 by default and clamps what it is given, so a stored counter of
    // 1500 would show as 99 and be saved that way. The full int range also admits negative values.
    for (QSpinBox* edit : {ui->edtNICounter, ui->edtNIIncrement})
        edit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    connectGuarded(ui->cbxAutoPrjNum, &QCheckBox::toggled, this, [this](bool) { cbxAutoPrjNumClick(); });
    connectGuarded(ui->tbtnOK, &QPushButton::clicked, this, [this](bool) { tbtnOKClick(); });
    connectGuarded(ui->tbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    guarded([this] { FormCreate(); });
}

TfrmSetPrjNum::~TfrmSetPrjNum()
{
    guarded([this] { FormDestroy(); });
}

void TfrmSetPrjNum::FormCreate()
{
    // Gives a size that fits the contents first; a stored size, if there is one, then replaces it.
    adjustSize();
    applyStoredSize(*requireORGGlobal().Reg(), this);
}

void TfrmSetPrjNum::FormDestroy()
{
    // The globals may already be gone when the dialog is destroyed, and the size is then not
    // stored.
    if (ORGGlobal())
        ORGGlobal()->Reg()->setFormKey(this);
}

void TfrmSetPrjNum::showEvent(QShowEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!FShown) {
            // Set first, so that showing the dialog again does not load the stored values over
            // what the user has typed.
            FShown = true;
            guarded([this] { FormShow(); });
        }
        TParentedForm::showEvent(pEvent);
    });
}

void TfrmSetPrjNum::FormShow()
{
    loadSettings(false);
}

void TfrmSetPrjNum::keyPressEvent(QKeyEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] {
        if (!handleDialogKey(this, pEvent, false))
            TParentedForm::keyPressEvent(pEvent);
    });
}

void TfrmSetPrjNum::loadSettings(bool pUpdatePrj)
{
    // On this way out the controls keep the state they have from the form layout.
    if (!canStore(pUpdatePrj))
        return;
    const TProjectNumbering values = projectnumbering::read(*requireORGGlobal().Reg());
    ui->cbxAutoPrjNum->setChecked(values.AutoPrjNum);
    ui->edtNIFormat->setText(values.NIFormat);
    ui->edtNICounter->setValue(values.NICounter);
    ui->edtNIIncrement->setValue(values.NIIncrement);
    // Called directly because toggled is emitted only on a change. If the box starts unchecked and
    // the stored value is off too, no signal comes and the fields would keep their old enabled
    // state.
    cbxAutoPrjNumClick();
}

void TfrmSetPrjNum::saveSettings(bool pUpdatePrj)
{
    if (!canStore(pUpdatePrj))
        return;
    TProjectNumbering values;
    // All four values are written even when numbering is off, so format, counter and increment are
    // still there when it is switched on again.
    values.AutoPrjNum = ui->cbxAutoPrjNum->isChecked();
    values.NIFormat = ui->edtNIFormat->text();
    values.NICounter = ui->edtNICounter->value();
    values.NIIncrement = ui->edtNIIncrement->value();
    projectnumbering::write(*requireORGGlobal().Reg(), values);
}

void TfrmSetPrjNum::tbtnOKClick()
{
    // A value typed into a number field counts once the field gives it up.
    for (QSpinBox* edit : {ui->edtNICounter, ui->edtNIIncrement})
        edit->interpretText();
    // Saving comes before accept, so an error while writing leaves the dialog open with the input
    // intact.
    saveSettings(false);
    accept();
}

void TfrmSetPrjNum::cbxAutoPrjNumClick()
{
    const bool enabled = ui->cbxAutoPrjNum->isChecked();
    // The casts give the list one common element type, which the differing widget classes would
    // not allow. Disabling a field keeps its value.
    for (QWidget* edit : {static_cast<QWidget*>(ui->edtNIFormat), static_cast<QWidget*>(ui->edtNICounter),
                          static_cast<QWidget*>(ui->edtNIIncrement)})
        edit->setEnabled(enabled);
}
