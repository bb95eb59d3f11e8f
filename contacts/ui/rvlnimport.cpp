/*
 * Shows the addresses and the person read from a vCard in editable fields and lets the user tick
 * which of them to import. loadVCard fills the fields and proposes the ticks, cbAddressClicked
 * keeps the person's box in line with the import mode and the address boxes, and btnOKClick closes
 * the dialog only when the choice passes its check. Nothing is stored here: the caller reads the
 * ticks and fieldValues after acceptance. setImportMode belongs before loadVCard, because it does
 * not work out the person's box again itself.
 */
#include "contacts/ui/rvlnimport.h"

#include "foundation/ExceptGuard.h"
#include "ui_rvlnimport.h"

#include "contacts/io/Msvcard.h"
#include "contacts/runtime/rvlnDialogs.h"
#include "contacts/ui/rvlnControls.h"
#include "foundation/qzvGetText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace rvln {

namespace {

void enableGroup(QGroupBox* pGroup, bool pEnabled)
{
    pGroup->setEnabled(pEnabled);
    // findChildren also looks into nested widgets. Enabling the group alone would not bring back a
    // control that was disabled in its own right, as cbAddressClicked does with the person's box,
    // so each one is set explicitly.
    for (QWidget* control : pGroup->findChildren<QWidget*>())
        if (qobject_cast<QCheckBox*>(control) || qobject_cast<QLineEdit*>(control))
            control->setEnabled(pEnabled);
}

} // namespace

// CustomizeWindowHint with only the title hint leaves out the close button, so the dialog is left
// through OK, Cancel or the Escape key.
TRvln_ImportForm::TRvln_ImportForm(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::TRvln_ImportForm)
{
    ui->setupUi(this);
    connectGuarded(ui->cbAddAddress1, &QCheckBox::clicked, this, &TRvln_ImportForm::cbAddressClicked);
    connectGuarded(ui->cbAddAddress2, &QCheckBox::clicked, this, &TRvln_ImportForm::cbAddressClicked);
    connectGuarded(ui->btnOK, &QPushButton::clicked, this, &TRvln_ImportForm::btnOKClick);
    connectGuarded(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TRvln_ImportForm::~TRvln_ImportForm() = default;

void TRvln_ImportForm::setImportMode(std::uint8_t pMode)
{
    FImportMode = pMode;
    // Only person mode locks the addresses. The person group is opened in each mode, and
    // cbAddressClicked then decides whether its check box can be used.
    enableGroup(ui->gbAddresses, pMode != vimPerson);
    enableGroup(ui->gbPerson, true);
}

void TRvln_ImportForm::loadVCard(const QString& AFileName)
{
    TmsVCard card(this);
    card.ReadFromFile(AFileName); // raises before anything is shown
    const TVCardImportValues values = vcardImportValues(card);

    // The loop below addresses these edits by index, so both arrays must keep the order name,
    // street, ZIP, city, country.
    const std::array<QLineEdit*, 5> address1 = {
        ui->edtA1Name1, ui->edtA1Street, ui->edtA1ZIP, ui->edtA1City, ui->edtA1Country};
    const std::array<QLineEdit*, 5> address2 = {
        ui->edtA2Name1, ui->edtA2Street, ui->edtA2ZIP, ui->edtA2City, ui->edtA2Country};
    for (int i = 0; i < 2; ++i) {
        const TVCardImportAddress& address = values.Address[i];
        const std::array<QLineEdit*, 5>& edits = i == 0 ? address1 : address2;
        edits[0]->setText(address.Name);
        edits[1]->setText(address.Street);
        edits[2]->setText(address.ZIP);
        edits[3]->setText(address.City);
        edits[4]->setText(address.Country);
    }
    const TVCardImportPerson& person = values.Person;
    ui->edtPName->setText(person.Name);
    ui->edtPForename->setText(person.Forename);
    ui->edtPTitle->setText(person.Title);
    ui->edtPJob->setText(person.Job);
    ui->edtPPhone1->setText(person.Phone[0]);
    ui->edtPPhone2->setText(person.Phone[1]);
    ui->edtPPhone3->setText(person.Phone[2]);
    ui->edtPEMail1->setText(person.EMail[0]);
    ui->edtPEMail2->setText(person.EMail[1]);

    // An address is proposed when it has a street, the person when it has a name. An address with
    // only a city still fills its edit, but its box stays unticked.
    ui->cbAddAddress1->setChecked(!values.Address[0].Street.isEmpty());
    ui->cbAddAddress2->setChecked(!values.Address[1].Street.isEmpty());
    ui->cbAddPerson->setChecked(!person.Name.isEmpty());
    // setChecked emits no clicked signal, so the rule is applied by hand. It has to come after the
    // three ticks, since it reads the address boxes and may take the person's tick back.
    cbAddressClicked();
}

void TRvln_ImportForm::cbAddressClicked()
{
    const bool choosable =
        vcardPersonChoosable(FImportMode, ui->cbAddAddress1->isChecked(), ui->cbAddAddress2->isChecked());
    // The tick is removed as well as the box disabled; a disabled but ticked box would still make
    // addPerson return true.
    if (!choosable)
        ui->cbAddPerson->setChecked(false);
    ui->cbAddPerson->setEnabled(choosable);
}

void TRvln_ImportForm::btnOKClick()
{
    TVCardImportChoice choice;
    choice.Mode = FImportMode;
    choice.AddAddress1 = ui->cbAddAddress1->isChecked();
    choice.Address1Name = ui->edtA1Name1->text();
    choice.AddAddress2 = ui->cbAddAddress2->isChecked();
    choice.Address2Name = ui->edtA2Name1->text();
    choice.AddPerson = ui->cbAddPerson->isChecked();
    choice.PersonName = ui->edtPName->text();
    // The check gets only the mode, the ticks and the three names; the other fields are passed on
    // to the caller without a test.
    const TVCardImportProblem problem = checkVCardImportChoice(choice);
    if (problem == TVCardImportProblem::None) {
        accept();
        return;
    }
    showMessage(translateText(vcardImportProblemText(problem)));
    // The person's name is the default target; only the two address problems send the focus
    // elsewhere.
    QLineEdit* edit = ui->edtPName;
    if (problem == TVCardImportProblem::Address1WithoutName)
        edit = ui->edtA1Name1;
    else if (problem == TVCardImportProblem::Address2WithoutName)
        edit = ui->edtA2Name1;
    setFocusSafe(edit);
}

bool TRvln_ImportForm::addAddress1() const
{
    return ui->cbAddAddress1->isChecked();
}

bool TRvln_ImportForm::addAddress2() const
{
    return ui->cbAddAddress2->isChecked();
}

bool TRvln_ImportForm::addPerson() const
{
    return ui->cbAddPerson->isChecked();
}

// Returns the texts as they now stand in the edits, untrimmed and for unticked parts too; the
// caller has to combine them with addAddress1, addAddress2 and addPerson.
TVCardImportValues TRvln_ImportForm::fieldValues() const
{
    TVCardImportValues values;
    const auto address = [](QLineEdit* pName, QLineEdit* pStreet, QLineEdit* pZIP, QLineEdit* pCity,
                             QLineEdit* pCountry) {
        // The values are assigned by position, so this order must match the member order of
        // TVCardImportAddress.
        return TVCardImportAddress{pName->text(), pStreet->text(), pZIP->text(), pCity->text(), pCountry->text()};
    };
    values.Address[0] = address(ui->edtA1Name1, ui->edtA1Street, ui->edtA1ZIP, ui->edtA1City, ui->edtA1Country);
    values.Address[1] = address(ui->edtA2Name1, ui->edtA2Street, ui->edtA2ZIP, ui->edtA2City, ui->edtA2Country);
    TVCardImportPerson& person = values.Person;
    person.Name = ui->edtPName->text();
    person.Forename = ui->edtPForename->text();
    person.Title = ui->edtPTitle->text();
    person.Job = ui->edtPJob->text();
    person.Phone = {ui->edtPPhone1->text(), ui->edtPPhone2->text(), ui->edtPPhone3->text()};
    person.EMail = {ui->edtPEMail1->text(), ui->edtPEMail2->text()};
    return values;
}

} // namespace rvln
