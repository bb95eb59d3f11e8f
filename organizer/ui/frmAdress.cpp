/*
 * Moves one contact's data between a contact item and the form's input fields, and reports user
 * edits as an application message. One table pairs each single-line field with its key, and
 * filling, saving, clearing, enabling and lookup all walk it; the memo is handled beside it each
 * time. Two flags decide whether a change signal counts as an edit.
 */
#include "organizer/ui/frmAdress.h"

#include "ui_frmAdress.h"

#include "foundation/AppEvent.h"
#include "foundation/ExceptGuard.h"
#include "organizer/contacts/cBskContactItem.h"
#include "organizer/control/frmDM.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>

namespace {

namespace K = ContactFieldKeys;

// The single-line fields in tab order with their field keys; the memo ("description") follows them.
struct TAddressField {
    // A pointer to member, not to a widget, so one static table serves every instance; it is
    // resolved against that form's own ui object.
    QLineEdit* Ui::TfrmAddress::*Edit;
    // Holds only the key's address, so building the table does not depend on the key strings being
    // initialised first.
    const QString* Key;
};
const TAddressField kFields[] = {
    {&Ui::TfrmAddress::edtCustNum, &K::customerID},  {&Ui::TfrmAddress::edtCompany, &K::organization},
    {&Ui::TfrmAddress::edtDepartment, &K::department}, {&Ui::TfrmAddress::edtTitle, &K::title},
    {&Ui::TfrmAddress::edtFirstName, &K::firstname},  {&Ui::TfrmAddress::edtLastName, &K::lastname},
    {&Ui::TfrmAddress::edtEMail, &K::email},          {&Ui::TfrmAddress::edtStreet, &K::street},
    {&Ui::TfrmAddress::edtCity, &K::city},            {&Ui::TfrmAddress::edtZip, &K::postcode},
    {&Ui::TfrmAddress::edtCounty, &K::country},       {&Ui::TfrmAddress::edtPOBox, &K::pobox},
    {&Ui::TfrmAddress::edtPhone, &K::phone},          {&Ui::TfrmAddress::edtFax, &K::fax},
    {&Ui::TfrmAddress::edtMobile, &K::mobile},
};

} // namespace

TfrmAddress::TfrmAddress(QWidget* pOwner) : QWidget(pOwner), ui(std::make_unique<Ui::TfrmAddress>())
{
    ui->setupUi(this);
    // setupUi must have run, because it creates the widgets these connections read. FNotEditing is
    // still true here, so nothing is sent before the first showContact or clear.
    for (const TAddressField& field : kFields)
        connectGuarded(ui.get()->*field.Edit, &QLineEdit::textChanged, this, [this](const QString&) {
                    doContactChanged();
                });
    connectGuarded(ui->mmMemo, &QPlainTextEdit::textChanged, this, [this] { doContactChanged(); });
}

// Defined here because unique_ptr needs the complete Ui::TfrmAddress to delete it.
TfrmAddress::~TfrmAddress() = default;

void TfrmAddress::showContact(const TBaseContactItem& pItem)
{
    FNotEditing = true;
    // Resets the flag even if getData throws halfway; otherwise later user edits would stay
    // silent.
    const auto filled = qScopeGuard([this] { FNotEditing = false; });
    for (const TAddressField& field : kFields)
        (ui.get()->*field.Edit)->setText(pItem.getData(*field.Key));
    ui->mmMemo->setPlainText(pItem.getData(K::description));
}

void TfrmAddress::saveToContact(TBaseContactItem& pItem) const
{
    for (const TAddressField& field : kFields)
        pItem.setData(*field.Key, (ui.get()->*field.Edit)->text());
    pItem.setData(K::description, ui->mmMemo->toPlainText());
}

void TfrmAddress::clear()
{
    FNotEditing = true;
    const auto filled = qScopeGuard([this] { FNotEditing = false; });
    for (const TAddressField& field : kFields)
        (ui.get()->*field.Edit)->clear();
    ui->mmMemo->clear();
}

void TfrmAddress::setEnabledState(bool pEnabled)
{
    for (const TAddressField& field : kFields)
        (ui.get()->*field.Edit)->setEnabled(pEnabled);
    ui->mmMemo->setEnabled(pEnabled);
}

void TfrmAddress::changeLblCustNumText(const QString& pNew)
{
    ui->lblCustNum->setText(pNew);
}

QToolButton* TfrmAddress::chooseContactButton() const
{
    return ui->btnChooseCntct;
}

QWidget* TfrmAddress::fieldOf(const QString& pKey) const
{
    // Compares key text, not addresses, so a caller may pass its own copy of a key.
    for (const TAddressField& field : kFields)
        if (*field.Key == pKey)
            return ui.get()->*field.Edit;
    return pKey == K::description ? ui->mmMemo : nullptr;
}

void TfrmAddress::doContactChanged()
{
    if (!FNotEditing && FAllowEditing)
        getAppEventMng()->sendAppMessage(APPMSG_SETTINGS_EDITED);
}
