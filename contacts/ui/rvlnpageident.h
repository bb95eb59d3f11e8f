#pragma once
// rvlnpageident: the Identification page of the main window: one contact (short name, external id, sales-tax id,
// contact types, sector) and the database's sector list. The window calls these operations from its editing
// model; the page's buttons run its commands. The records are read and written by contacts/data/rvlnContactStore.
// In the server mode the contact comes from the server and the page writes nothing. UI unit: Qt Widgets.

#include "contacts/ui/rvlnRecordPage.h"

#include <QString>
#include <QtGlobal>

class QLineEdit;
class QListWidget;
class QPushButton;

class TRvln_IdentificationPage : public TRvln_RecordPage {
public:
    TRvln_IdentificationPage(TRvln_MainForm& pMain, QWidget* pTab);

    // Fills the page from the contact; false (the page left as it was) when it is not found.
    virtual bool loadContact(qint32 pContactID);
    // Stores pending edits; false after a validation message or a failed write (the caller stays).
    virtual bool saveContact();
    // No contact: ids -1 and empty, no unsaved edit, the window in its no-contact state.
    virtual void clearContact();
    // The sector list of the open database.
    virtual void loadSectors();
    // New and Delete of the page (the Overview's New and Delete run them too).
    virtual void btnNewContactClick();
    virtual void btnDeleteContactClick();

    void btnChooseContactIDClick();
    void btnContactMoreClick();
    void btnCAddSectorClick();
    void btnCEditSectorClick();
    void btnCDeleteSectorClick();
    void btnCSetDefaultSectorClick();
    void setContactsChangedFlag();

    // The text a sector item shows: its name, and " (Default)" after the default sector's name.
    QString sectorItemText(int pRow) const;

    // The object name of the input boxes the sector commands show (owned by the window).
    static constexpr const char* kInputBoxName = "inputSector";

private:
    // In the server mode the page shows the server's contact and writes nothing.
    bool writable() const;
    void fillTypes(int pBits);
    int checkedTypes() const;
    QString selectedSectorID() const;
    void selectSector(int pRow);
    bool askSectorName(const QString& pCaption, const QString& pValue, QString& pName);
    void refreshDefaultSector();

    QLineEdit* edtContactShortName;
    QLineEdit* edtExternalID;
    QLineEdit* edtUstID;
    QListWidget* clbContactType;
    QListWidget* lbSectors;
    QString FDefaultSectorName;
    bool FFilling = false;
};
