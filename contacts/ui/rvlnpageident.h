#pragma once
// rvlnpageident: the Identification page of the main window: one contact (short name, external id, sales-tax id,
// contact types, sector) and the database's sector list. The window calls these operations; the page's editors
// and their logic fill this class. UI unit: Qt Widgets.

#include "contacts/ui/rvlnRecordPage.h"

#include <QtGlobal>

class TRvln_IdentificationPage : public TRvln_RecordPage {
public:
    TRvln_IdentificationPage(TRvln_MainForm& pMain, QWidget* pTab);

    // Fills the page from the contact; false (the page left as it was) when it is not found.
    virtual bool loadContact(qint32 pContactID);
    // Stores pending edits; false after a validation message (the caller stays).
    virtual bool saveContact();
    // No contact: ids -1 and empty, no unsaved edit, the window in its no-contact state.
    virtual void clearContact();
    // The sector list of the open database.
    virtual void loadSectors();
    // New and Delete of the page (the Overview's New and Delete run them too).
    virtual void btnNewContactClick();
    virtual void btnDeleteContactClick();
};
