#pragma once
// rvlnSearchQuery: what the contact search turns its criteria into. The nine searchable fields and their result
// aliases, the four kinds of comparison and the LIKE pattern each makes of a term, the column modes, the contact-
// type mask, and the statement of either mode (the contact file itself, or the server's stored search fragment)
// with its values. Every term reaches the statement as a bound value, never as text of the statement; "%" and "_"
// typed by the user keep their LIKE meaning, "*" becomes "%", "?" is an ordinary character.
// Used by the search model and the search dialog. Pure logic on QtCore texts: no database, no widgets.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace rvlnsearch {

// One criterion row as the user set it up: field index 0 to 8, kind index 0 to 3, the term as typed.
struct TSearchRow {
    int Field = 0;
    int Kind = 1;
    QString Term;
    bool operator==(const TSearchRow&) const = default;
};

inline constexpr int kFieldCount = 9;
inline constexpr int kKindCount = 4;
inline constexpr int kContactTypeCount = 5;
// Every contact type checked.
inline constexpr int kAllContactTypes = 31;

// The result alias of a field index (CName, ExtID, AName, AStreet, ACity, AZIP, ACountry, PName, PFName); empty
// outside 0 to 8.
QString fieldAlias(int pField);
// The field index of a result alias (exact name), -1 for any other column.
int fieldOfAlias(const QString& pAlias);
// The labels of the nine fields in index order (the column labels of the database routines, translated).
QStringList fieldLabels();
// The translated labels "is", "contains", "begins with", "ends with" in index order.
QStringList kindLabels();
// The label of one kind; "???" outside 0 to 3.
QString kindLabel(int pKind);

// The LIKE pattern of a term: trimmed, every "*" made "%", then shaped by the kind (is: t, contains: %t%,
// begins with: t%, ends with: %t). An empty text for a term that is empty once trimmed.
QString searchPattern(int pKind, const QString& pTerm);

// The fields a column mode shows, a bit per field index: 0 all (511), 1 contact (23), 2 address (127), 3 person
// (413); any other mode shows all.
int columnModeMask(int pMode);
// The sum of 2^i over the checked contact-type indexes.
int contactTypeMask(const QList<bool>& pChecked);

// A statement and the values bound to its "?" markers, in marker order.
struct TSearchStatement {
    QString Sql;
    QVariantList Values;
    bool operator==(const TSearchStatement&) const = default;
};

// The contact file's statement: one row per contact, address and person (empty address or person columns where
// there is none) of the contacts carrying a bit of pTypeMask, filtered by the criteria joined by AND (pMatchAll)
// or OR. Columns CID1, CName, CType, CUID, ExtID, AID1, AName, AStreet, AZIP, ACity, ACountry, PID, PName, PFName.
TSearchStatement buildFileSearch(const QList<TSearchRow>& pRows, bool pMatchAll, int pTypeMask);
// The server's statement over its stored fragment (run as stored, as a derived table), filtered by the criteria;
// no contact-type condition. The caller caps the rows. Columns as above without CType.
TSearchStatement buildServerSearch(const QList<TSearchRow>& pRows, bool pMatchAll, const QString& pFragment);

// How many rows a server search reads at most, and the details line that reports them.
inline constexpr int kServerRowCap = 100;
QString serverResultText(int pRowCount);

} // namespace rvlnsearch
