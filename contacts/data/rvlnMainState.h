#pragma once
// rvlnMainState: what the contact manager's main window knows about the records its pages show, shared by the
// window and its page objects. A page holds a record when its id text is not empty; the integer ids are -1 when
// no record is loaded. The changed flags mark unsaved edits of a page; loading a record clears its flag. Plain
// data, no widgets, no database.

#include <QString>
#include <QStringList>

namespace rvln {

struct TRvln_MainState {
    bool FReadOnly = true;           // the open database is write-protected
    qint32 FContactID = -1;          // the contact in the Identification page
    QString FContactIDText;
    QString FAddressIDText;          // the address in the Addresses page
    qint32 FAddressContactID = -1;   // the contact that address belongs to
    QString FPersonIDText;           // the person in the Persons page
    qint32 FPersonAddressID = -1;    // the address that person belongs to
    QString FDiscountIDText;         // the discount in the Discounts page
    qint32 FDiscountContactID = -1;  // the contact whose discounts the Discounts page shows
    bool FContactChanged = false;
    bool FAddressChanged = false;
    bool FPersonChanged = false;
    bool FDiscountChanged = false;
    bool FOverviewStale = true;      // the overview must be queried again
    QString FSortField;              // the overview's sort and search column; empty: "CName"
    int FSortColumn = 0;             // the overview's bold title
    QStringList FSectorIDs;          // SectorID texts parallel to the sector list

    // No record in any page and no unsaved edit.
    void clearRecords()
    {
        FContactID = -1;
        FContactIDText.clear();
        FAddressIDText.clear();
        FAddressContactID = -1;
        FPersonIDText.clear();
        FPersonAddressID = -1;
        FDiscountIDText.clear();
        FDiscountContactID = -1;
        FContactChanged = FAddressChanged = FPersonChanged = FDiscountChanged = false;
    }
};

} // namespace rvln
