#pragma once
// frmAdress: TfrmAddress, the address form of one contact, embedded in the contact frame and twice in the
// settings dialog (dealer, sales person): fifteen single-line fields and a memo, one per field key, and the "..."
// button, whose click the hosting form wires. While the program fills the fields (FNotEditing) and until the host
// allows it (FAllowEditing, set by activate of the contact frame), edits send nothing; afterwards every change
// sends the process message 300 (project data edited) synchronously through the module message bus.
// UI unit: Qt Widgets; the form is laid out in frmAdress.ui.

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
class TBaseContactItem;
namespace Ui {
class TfrmAddress;
}

class TfrmAddress : public QWidget {
    Q_OBJECT

public:
    explicit TfrmAddress(QWidget* pOwner = nullptr);
    ~TfrmAddress() override;

    // Every field shows the item's value for its key (missing keys show empty); sends nothing.
    void showContact(const TBaseContactItem& pItem);
    // Every key of the form := its field's text (an empty field stores an empty value).
    void saveToContact(TBaseContactItem& pItem) const;
    // Empties every field; sends nothing.
    void clear();
    // The sixteen fields, not the button.
    void setEnabledState(bool pEnabled);
    void changeLblCustNumText(const QString& pNew);

    bool NotEditing() const { return FNotEditing; }
    bool AllowEditing() const { return FAllowEditing; }
    void setAllowEditing(bool pValue) { FAllowEditing = pValue; }

    QToolButton* chooseContactButton() const;
    // The field of a field key, for the hosting forms and tests; null for a key the form does not show.
    QWidget* fieldOf(const QString& pKey) const;

private:
    void doContactChanged();

    std::unique_ptr<Ui::TfrmAddress> ui;
    bool FNotEditing = true;
    bool FAllowEditing = false;
};
