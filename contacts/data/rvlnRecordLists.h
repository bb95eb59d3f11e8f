#pragma once
// rvlnRecordLists: what the main window's three record lists (the addresses of a contact, the persons of an
// address, the discounts of a contact) and their details memos share, without widgets: the columns and sort
// settings, the row order of a header click, the column widths after filling, and the details lines read from
// the file. A sort setting is a signed column number: its magnitude the sorted column, its sign the direction
// (positive ascending, negative descending); 0 is the ID column ascending. Depends on the SQLite wrapper and
// rvln_util; no widgets.

#include <QList>
#include <QString>
#include <QStringList>

namespace rvln {

class SqliteDatabase;

enum class TRecordList { Addresses, Persons, Discounts };

struct TRecordListLayout {
    const char* Name;        // the grid's object name
    QStringList Headers;     // untranslated; column 0 is the id
    int InitialSort;         // the sort setting at creation
    bool HeaderSorts;        // a header click sorts
    int LastColumnMargin;    // what the last column leaves free besides the scroll bar
};

const TRecordListLayout& recordListLayout(TRecordList pList);
inline constexpr TRecordList kRecordLists[] = {TRecordList::Addresses, TRecordList::Persons, TRecordList::Discounts};

// The setting after a header click on pColumn: the sorted column reverses, another column sorts ascending; the
// ID column (0) and columns outside the list change nothing.
int clickedSortSetting(int pSetting, int pColumn, int pColumnCount);

// The row order for the texts of the sorted column: case-insensitive in the user's locale, blank texts (empty
// after trimming) after all others; descending is the exact reverse of ascending.
QList<int> recordListOrder(const QStringList& pTexts, bool pAscending);

// Column widths after filling. pWidest holds, per column, the widest text measured (0 when all are empty; only
// the middle columns are measured, the others are ignored). -1 keeps a column's width. Middle columns get
// widest + 5 (the discount list's amount column is at least 50 + 5); the last column takes the list width less
// the middle columns' texts, the scroll bar and the list's margin, at least 30. Column 0 is left alone (-1).
QList<int> recordListWidths(TRecordList pList, const QList<int>& pWidest, int pListWidth, int pScrollBarWidth);

// ---- details lines ----

// "Contact: <ShortName> (<SectorName>) External ID: <ExternalID or ->" (labels translated); a missing contact or
// sector gives empty texts in their places.
QString contactSummaryLine(SqliteDatabase& pDb, qint64 pContactID);
// Empty unless both ids are above 0: the summary and "Persons at this address: <count>".
QStringList addressDetailsLines(SqliteDatabase& pDb, qint64 pContactID, qint64 pAddressID);
// The summary of the address's contact, "Address: <Name>", and "<Street> <Postcode> <City>" (a postcode ending
// in "*" without it).
QStringList personDetailsLines(SqliteDatabase& pDb, qint64 pAddressID);
QStringList discountDetailsLines(SqliteDatabase& pDb, qint64 pContactID);

} // namespace rvln
