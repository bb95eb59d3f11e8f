#pragma once
// rvlnimport: TRvln_ImportForm, the modal dialog "Import VCard". It shows what one vCard file gives for two
// addresses and one person, lets the user correct the values and choose what to add, and checks the choice on OK;
// it stores nothing. The main window creates it once and, for each import, calls setImportMode, loadVCard, shows
// it modally and after OK reads the check boxes and the fields. The values and rules come from
// contacts/io/VCardImportFields; this class binds them to the controls.
// User-interface unit: Qt Widgets.

#include "contacts/io/VCardImportFields.h"

#include <QDialog>

#include <cstdint>
#include <memory>

namespace Ui {
class TRvln_ImportForm;
}

namespace rvln {

class TRvln_ImportForm : public QDialog {
    Q_OBJECT

public:
    explicit TRvln_ImportForm(QWidget* AOwner = nullptr);
    ~TRvln_ImportForm() override;

    std::uint8_t ImportMode() const { return FImportMode; }
    // Person import (vimPerson) disables the addresses and enables the person; any other mode enables both.
    // Every check box and edit takes the state of its group.
    void setImportMode(std::uint8_t pMode);
    // Reads the card and shows its values; ticks each address that has a street and the person when it has a
    // name, then applies the address boxes' rule. A file that cannot be opened (a missing one too) raises
    // EFOpenError and changes nothing.
    void loadVCard(const QString& AFileName);

    // What the user chose, as the main window reads it after OK (the texts as they stand in the edits).
    bool addAddress1() const;
    bool addAddress2() const;
    bool addPerson() const;
    TVCardImportValues fieldValues() const;

private:
    // A click of either address box: in an address import, no address to add unticks and disables "Add person".
    void cbAddressClicked();
    // The checks in order; the first failure says so and focuses its edit, and the dialog stays open.
    void btnOKClick();

    std::unique_ptr<Ui::TRvln_ImportForm> ui;
    std::uint8_t FImportMode = vimNone;
};

} // namespace rvln
