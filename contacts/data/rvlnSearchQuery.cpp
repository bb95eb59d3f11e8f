/*
 * Builds both search statements the same way: a fixed column list over a source, then the shared
 * criteria() part, which turns the usable rows into LIKE conditions and appends their patterns to
 * the statement's values. Position links the pieces: a field index picks an alias, a label and a
 * bit of the column masks, while a kind index picks a label and a pattern shape. The functions
 * keep no state of their own. Values must be appended in the order in which their "?" markers
 * appear in the text.
 */
#include "contacts/data/rvlnSearchQuery.h"

#include "contacts/db/rvln_util.h"
#include "foundation/qzvGetText.h"

namespace rvlnsearch {

namespace {

// Index order, not select order: ACity is 4 and AZIP is 5 here, while the SELECT lists name AZIP
// first. Reordering this table would change the meaning of stored field indexes and of the numbers
// in columnModeMask.
constexpr const char16_t* kAliases[kFieldCount] = {u"CName",  u"ExtID",    u"AName",  u"AStreet", u"ACity",
                                                   u"AZIP",   u"ACountry", u"PName",  u"PFName"};
// Same order as the cases in searchPattern, so a label and its pattern shape stay together.
constexpr const char* kKinds[kKindCount] = {"is", "contains", "begins with", "ends with"};

// The result columns in the order both modes select them; the contact file adds CType after CName.
const char* const kServerColumns = "CID1, CName, CUID, ExtID, AID1, AName, AStreet, AZIP, ACity, ACountry, PID, "
                                   "PName, PFName";
const char* const kFileColumns = "CID1, CName, CType, CUID, ExtID, AID1, AName, AStreet, AZIP, ACity, ACountry, "
                                 "PID, PName, PFName";

// Contacts with their external id, contacts with their addresses, addresses with their persons: one row per
// contact, address and person once joined.
const char* const kFileSources =
    "(SELECT Contacts.ContactID AS CID1, Contacts.ShortName AS CName, Contacts.ContactType AS CType, "
    "Contacts.ContactUID AS CUID, ExternalIDs.ExternalID AS ExtID "
    "FROM Contacts LEFT JOIN ExternalIDs ON Contacts.ContactID = ExternalIDs.ContactID) AS rvln_c "
    "INNER JOIN (SELECT Contacts.ContactID AS CID2, Addresses.AddressID AS AID1, Addresses.Name AS AName, "
    "Addresses.Street AS AStreet, Addresses.Postcode AS AZIP, Addresses.City AS ACity, Addresses.Country AS ACountry "
    "FROM Contacts LEFT JOIN Addresses ON Contacts.ContactID = Addresses.ContactID) AS rvln_a ON CID1 = CID2 "
    "LEFT JOIN (SELECT Persons.AddressID AS AID2, Persons.PersonID AS PID, Persons.Name AS PName, "
    "Persons.Forename AS PFName "
    "FROM Addresses LEFT JOIN Persons ON Addresses.AddressID = Persons.AddressID) AS rvln_p ON AID1 = AID2";

// "(alias LIKE ? OR alias LIKE ? ...)" with the patterns appended to pValues; empty when no row has a term.
QString criteria(const QList<TSearchRow>& pRows, bool pMatchAll, QVariantList& pValues)
{
    QStringList conditions;
    for (const TSearchRow& row : pRows) {
        const QString pattern = searchPattern(row.Kind, row.Term);
        const QString alias = fieldAlias(row.Field);
        // A row without a term or with a field index outside the table adds neither a marker nor a
        // value, which keeps the two in step.
        if (pattern.isEmpty() || alias.isEmpty())
            continue;
        // The alias comes from the fixed table above, never from the user.
        conditions << alias + QStringLiteral(" LIKE ?");
        pValues << pattern;
    }
    // The callers add their AND or WHERE only for a non-empty text, so no empty pair of
    // parentheses reaches the statement.
    if (conditions.isEmpty())
        return QString();
    // The parentheses hold an OR group together. Without them the file statement would read "type
    // AND a OR b", and a match on b would bypass the contact-type condition.
    return u'(' + conditions.join(pMatchAll ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + u')';
}

} // namespace

QString fieldAlias(int pField)
{
    return pField >= 0 && pField < kFieldCount ? QString::fromUtf16(kAliases[pField]) : QString();
}

int fieldOfAlias(const QString& pAlias)
{
    // The comparison is exact, including case; result columns that are not searchable, such as
    // CID1 or CType, give -1.
    for (int i = 0; i < kFieldCount; ++i)
        if (pAlias == QStringView(kAliases[i]))
            return i;
    return -1;
}

QStringList fieldLabels()
{
    QStringList labels;
    for (int i = 0; i < kFieldCount; ++i)
        labels << rvln::getFieldCaption(fieldAlias(i));
    return labels;
}

QStringList kindLabels()
{
    QStringList labels;
    for (int i = 0; i < kKindCount; ++i)
        labels << kindLabel(i);
    return labels;
}

QString kindLabel(int pKind)
{
    if (pKind < 0 || pKind >= kKindCount)
        return QStringLiteral("???");
    return translateText(QString::fromLatin1(kKinds[pKind]));
}

QString searchPattern(int pKind, const QString& pTerm)
{
    QString term = pTerm.trimmed();
    if (term.isEmpty())
        return QString();
    // Runs after the trim and before the shaping: " Me*er " with kind 1 becomes "Me%er" and then
    // "%Me%er%".
    term.replace(u'*', u'%');
    switch (pKind) {
    case 0:
        return term;
    case 1:
        return u'%' + term + u'%';
    case 2:
        return term + u'%';
    case 3:
        return u'%' + term;
    }
    // A kind outside 0 to 3 compares like "is", with no added wildcards.
    return term;
}

int columnModeMask(int pMode)
{
    // Bits follow the alias table. 23 = 1+2+4+16 shows CName, ExtID, AName and ACity; 127 shows
    // all but the two person fields; 413 = 1+4+8+16+128+256 shows CName, AName, AStreet, ACity,
    // PName and PFName.
    switch (pMode) {
    case 1:
        return 23;
    case 2:
        return 127;
    case 3:
        return 413;
    }
    return 511;
}

int contactTypeMask(const QList<bool>& pChecked)
{
    int mask = 0;
    // The limit of 31 keeps the shift inside the positive range of int. Entries 0 and 2 checked
    // give 1 + 4 = 5.
    for (int i = 0; i < pChecked.size() && i < 31; ++i)
        if (pChecked[i])
            mask |= 1 << i;
    return mask;
}

TSearchStatement buildFileSearch(const QList<TSearchRow>& pRows, bool pMatchAll, int pTypeMask)
{
    TSearchStatement statement;
    // Bound first because the type marker stands before those of the criteria.
    statement.Values << pTypeMask;
    // A contact passes when it shares a bit with the mask: mask 5 keeps type 4 and drops type 2.
    // Mask 0 or a NULL type matches nothing.
    statement.Sql = QStringLiteral("SELECT %1 FROM %2 WHERE CID1 = CID2 AND (CType & ?) <> 0")
                        .arg(QLatin1String(kFileColumns), QLatin1String(kFileSources));
    const QString conditions = criteria(pRows, pMatchAll, statement.Values);
    if (!conditions.isEmpty())
        statement.Sql += QStringLiteral(" AND ") + conditions;
    return statement;
}

TSearchStatement buildServerSearch(const QList<TSearchRow>& pRows, bool pMatchAll, const QString& pFragment)
{
    TSearchStatement statement;
    // The stored fragment runs as it is stored: it is the database owner's text, not the user's.
    statement.Sql = QStringLiteral("SELECT %1 FROM (%2) AS txxx").arg(QLatin1String(kServerColumns), pFragment);
    // The statement has no condition yet, so the criteria start with WHERE here instead of AND,
    // and the patterns are its only values.
    const QString conditions = criteria(pRows, pMatchAll, statement.Values);
    if (!conditions.isEmpty())
        statement.Sql += QStringLiteral(" WHERE ") + conditions;
    return statement;
}

QString serverResultText(int pRowCount)
{
    // A count equal to the cap selects the text about the first results; 99 rows get the plain
    // one.
    const QString format = pRowCount == kServerRowCap ? translateText(QStringLiteral("Only the first %d results shown"))
                                                      : translateText(QStringLiteral("%d results"));
    QString text = format;
    const qsizetype at = text.indexOf(QStringLiteral("%d"));
    // Replaces the first marker only; a translation without "%d" is returned unchanged.
    if (at >= 0)
        text.replace(at, 2, QString::number(pRowCount));
    return text;
}

} // namespace rvlnsearch
