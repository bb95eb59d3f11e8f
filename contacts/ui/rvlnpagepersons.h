#pragma once
// rvlnpagepersons: the Persons page of the main window: one contact person of the current address, the list of
// the address's persons (sgPersons) and the details memo. The window calls these operations; the page's editors
// and their logic fill this class. UI unit: Qt Widgets.

#include "contacts/ui/rvlnRecordPage.h"

#include <QtGlobal>

class TRvln_PersonsPage : public TRvln_RecordPage {
public:
    TRvln_PersonsPage(TRvln_MainForm& pMain, QWidget* pTab);

    // The language list, filled once while the window is made.
    virtual void fillLanguageList();
    // The address's first person, or an empty page for the address.
    virtual bool showAddressPersons(qint32 pAddressID);
    virtual bool loadPerson(qint32 pPersonID);
    // Always true.
    virtual bool savePerson();
    virtual void clearPerson();
};
