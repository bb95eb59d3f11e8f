#pragma once
// rvlnOutlookRows: what the mail-program import holds before it writes anything: one row per contact address in
// 23 columns (column 0 is the row's mark), the header's "all" mark, the sort state, and the two passes that read
// the contacts folder of an IOutlookSource into the rows. The import window shows these rows and edits them; the
// writing of the marked rows is rvlnOutlookImport. QtCore only.

#include "contacts/io/OutlookSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace rvln {

// Grid columns (0 is the mark).
enum TOutlookColumn : int {
    ocMark = 0,
    ocShortName = 1,
    ocAddressName = 2,
    ocStreet = 3,
    ocPostcode = 4,
    ocPostbox = 5,
    ocCity = 6,
    ocCountry = 7,
    ocPersonName = 8,
    ocForename = 9,
    ocTitle = 10,
    ocJob = 11,
    ocDepartment = 12,
    ocGender = 13,
    ocBirthdate = 14,
    ocLanguage = 15,
    ocPhone1 = 16,
    ocPhone2 = 17,
    ocPhone3 = 18,
    ocFax = 19,
    ocEMail1 = 20,
    ocEMail2 = 21,
    ocCustomerID = 22,
};
inline constexpr int kOutlookColumnCount = 23;

// Header texts, untranslated, by column ("All" first).
const QStringList& outlookColumnHeaders();

struct TOutlookRow {
    bool Marked = false;
    std::array<QString, kOutlookColumnCount> Cells; // Cells[0] is unused
};

class TOutlookRows {
public:
    // One empty, unmarked row: the grid before anything was read.
    TOutlookRows();

    int count() const { return static_cast<int>(FRows.size()); }
    const TOutlookRow& row(int pRow) const { return FRows[pRow]; }
    const QString& cell(int pRow, int pColumn) const { return FRows[pRow].Cells[pColumn]; }
    void setCell(int pRow, int pColumn, const QString& pText);

    // pCount rows, every cell empty and unmarked (at least one row).
    void reset(int pCount);
    // Drops the rows from pCount on (at least one row stays).
    void truncate(int pCount);
    // A row at the end: a copy of the last row's columns 1 to 22 when pCopyLast, else empty; marked like the
    // header.
    void append(bool pCopyLast);

    bool headerMarked() const { return FHeaderMarked; }
    bool marked(int pRow) const { return FRows[pRow].Marked; }
    void toggleMark(int pRow) { FRows[pRow].Marked = !FRows[pRow].Marked; }
    // Every row and the header.
    void markAll(bool pMarked);
    int markedCount() const;

    // The sort column (1 to 22) and direction. A header click on the sort column reverses the direction; on
    // another column it makes that column the sort column, ascending. Then the rows are sorted.
    int sortColumn() const { return FSortColumn; }
    bool sortDescending() const { return FDescending; }
    void setSort(int pColumn, bool pDescending);
    void clickHeader(int pColumn);
    // Sorts by the sort column's text, letter case counting; rows of equal text keep their order, marks travel
    // with their rows.
    void sort();

private:
    QList<TOutlookRow> FRows;
    bool FHeaderMarked = false;
    int FSortColumn = ocShortName;
    bool FDescending = false;
};

// ---- Reading the contacts folder ----

enum class TOutlookReadResult {
    Read,          // the rows hold the folder's contacts
    NoContacts,    // the folder is empty; the rows are one empty row
    CreateFailed,  // the program could not be reached; the rows are unchanged
    ReadFailed,    // a later call failed; rows filled before it stay
};

struct TOutlookReadOutcome {
    TOutlookReadResult Result = TOutlookReadResult::Read;
    // The rows were laid out for the folder (the grid can be enabled), also when a later call failed.
    bool Prepared = false;
    QString Error; // the failed call's message
};

struct TOutlookReadEvents {
    // The rows were laid out; the progress runs from 0 to pMaximum.
    std::function<void(int pMaximum)> Started;
    std::function<void(int pPosition)> Progress;
};

// The two passes over the default contacts folder: the first counts one row per address (home, business, other;
// one row for a contact without any), the second fills them; then the rows are sorted by the current sort state
// and the name space logged off. A folder that grows between the passes adds rows at the end. pToday decides
// which birthdays lie in the future.
TOutlookReadOutcome readOutlookContacts(IOutlookSource& pSource, TOutlookRows& pRows, const QDate& pToday,
                                        const TOutlookReadEvents& pEvents = {});

// ---- Values of one item (exposed for their tests) ----

// The trimmed text up to, not including, its first space.
QString firstWord(const QString& pText);
// The non-empty phone numbers in their fixed order, each once (compared without regard to letter case).
QStringList collectPhoneNumbers(IOutlookItem& pItem);

} // namespace rvln
