#pragma once
// rvlnpagepersons: the Persons page of the main window: one contact person of the current address (names, title,
// salutation, job, department, gender, birthday, language, phones, fax, e-mail), the list of the address's persons
// (sgPersons), the details memo, and the commands New, Delete, Search, the move to another address, the vCard
// import and the additional fields. Records are read and written by contacts/data/rvlnPersonStore. In the server
// mode the person comes from the server and the page writes nothing. UI unit: Qt Widgets.

#include "contacts/io/VCardImportFields.h"
#include "contacts/ui/rvlnRecordPage.h"

#include <QtGlobal>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

class TRvln_PersonsPage : public TRvln_RecordPage {
public:
    TRvln_PersonsPage(TRvln_MainForm& pMain, QWidget* pTab);

    // The language list, filled once while the window is made.
    virtual void fillLanguageList();
    // The address's first person, or an empty page for the address.
    virtual bool showAddressPersons(qint32 pAddressID);
    virtual bool loadPerson(qint32 pPersonID);
    // False only when the write failed (the message shown, the edits kept).
    virtual bool savePerson();
    virtual void clearPerson();

    // A new person of the page's address with the imported values, stored.
    void importPerson(const rvln::TVCardImportPerson& pPerson);

    void btnNewPersonClick();
    void btnDeletePersonClick();
    void btnChoosePersonIDClick();
    void btnAssignPersonToAddressClick();
    void btnImportPersonClick();
    void btnPersonMoreClick();
    void sgPersonsClick();
    void chkbxBirthdayClick();
    void setPersonChangedFlag();

private:
    bool writable() const;
    void emptyEditors();
    QList<QLineEdit*> edits() const;

    QLineEdit* edtPersonForename;
    QLineEdit* edtPersonName;
    QLineEdit* edtTitle;
    QLineEdit* edtSalutation1;
    QLineEdit* edtJob;
    QLineEdit* edtDepartment;
    QComboBox* cbGender;
    QCheckBox* chkbxBirthday;
    QDateEdit* pickerBirthday;
    QComboBox* cbLanguage;
    QLineEdit* edtPhone1;
    QLineEdit* edtPhone2;
    QLineEdit* edtPhone3;
    QLineEdit* edtFax;
    QLineEdit* edtEMail1;
    QLineEdit* edtEMail2;
    bool FFilling = false;
};
