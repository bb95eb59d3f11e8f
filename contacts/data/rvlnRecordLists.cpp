/*
 * Computes sorting, column widths and details texts for the three record lists from plain values
 * and small queries. A header click goes through clickedSortSetting; the magnitude of the new
 * setting names the column whose texts recordListOrder then sorts, and its sign gives the
 * direction. The widths depend on the margin in the list's layout. The details functions each put
 * contactSummaryLine first and add what belongs to their own list.
 */
#include "contacts/data/rvlnRecordLists.h"

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvln_util.h"
#include "foundation/qzvGetText.h"

#include <QCollator>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace rvln {

namespace {

// The first row's first column of a one-id query; none when there is no row.
std::optional<QString> firstText(SqliteDatabase& pDb, const QString& pSql, qint64 pID)
{
    // Keeps two cases apart: no row gives nullopt, a NULL column gives an empty text. A caller's
    // value_or therefore replaces only the missing row; an ExternalIDs row holding NULL shows as
    // empty, not as "-".
    SqliteStatement query(pDb, pSql);
    query.bindInt(1, pID);
    if (!query.next())
        return std::nullopt;
    return query.isNull(0) ? QString() : query.text(0);
}

QString withoutTrailingStar(QString pText)
{
    // Takes off one star at most: "1010**" becomes "1010*".
    if (pText.endsWith(u'*'))
        pText.chop(1);
    return pText;
}

} // namespace

const TRecordListLayout& recordListLayout(TRecordList pList)
{
    // The layouts are built once, on first use, and live until the program ends, so the returned
    // reference may be kept.
    static const TRecordListLayout addresses{
        "sgAddresses",
        {QStringLiteral("ID"), QStringLiteral("Organization"), QStringLiteral("Street"), QStringLiteral("City")},
        1, true, 30};
    static const TRecordListLayout persons{"sgPersons",
                                           {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Forename"),
                                            QStringLiteral("Job"), QStringLiteral("Department")},
                                           1, true, 30};
    static const TRecordListLayout discounts{
        "sgDiscountsList", {QStringLiteral("ID"), QStringLiteral("Amount %"), QStringLiteral("Name")}, 0, false, 5};
    switch (pList) {
    case TRecordList::Addresses:
        return addresses;
    case TRecordList::Persons:
        return persons;
    case TRecordList::Discounts:
        return discounts;
    }
    return addresses;
}

int clickedSortSetting(int pSetting, int pColumn, int pColumnCount)
{
    // Column 0 cannot take part because 0 has no sign to hold a direction. With setting 1, a click
    // on column 1 gives -1 and the next one 1 again; a click on column 3 gives 3.
    if (pColumn <= 0 || pColumn >= pColumnCount)
        return pSetting;
    if (std::abs(pSetting) == pColumn)
        return -pSetting;
    return pColumn;
}

// Entry i of the result is the index of the source row to show at position i; the texts themselves
// are not moved.
QList<int> recordListOrder(const QStringList& pTexts, bool pAscending)
{
    QList<int> order(pTexts.size());
    std::iota(order.begin(), order.end(), 0);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const bool blankA = pTexts[a].trimmed().isEmpty();
        const bool blankB = pTexts[b].trimmed().isEmpty();
        // Two blank texts must compare as equal, hence false both ways; std::stable_sort needs a
        // consistent order.
        if (blankA || blankB)
            return !blankA && blankB;
        return collator.compare(pTexts[a], pTexts[b]) < 0;
    });
    // Reversing the finished order also puts blank texts first and turns around rows with equal
    // texts. For "b", "", "A" ascending gives 2, 0, 1 and descending 1, 0, 2.
    if (!pAscending)
        std::reverse(order.begin(), order.end());
    return order;
}

QList<int> recordListWidths(TRecordList pList, const QList<int>& pWidest, int pListWidth, int pScrollBarWidth)
{
    const qsizetype count = pWidest.size();
    QList<int> widths(count, -1);
    if (count < 2)
        return widths;
    // Sums the text widths without the 5 pixels added to each column. For persons with middle
    // texts 80, 60 and 70, a list of 400 and a scroll bar of 17, the sum is 210 and the last
    // column gets 400 - 210 - 17 - 30 = 143; the result is -1, 85, 65, 75, 143.
    int middle = 0;
    for (qsizetype c = 1; c + 1 < count; ++c) {
        int w = pWidest[c];
        // A measured width below 30, also 0 for an empty list, counts as 50, so the amount column
        // becomes 55 wide.
        if (pList == TRecordList::Discounts && c == 1 && w < 30)
            w = 50;
        middle += w;
        // A middle column without any text keeps its present width and adds nothing to the sum.
        if (w > 0)
            widths[c] = w + 5;
    }
    const int last = pListWidth - middle - pScrollBarWidth - recordListLayout(pList).LastColumnMargin;
    widths[count - 1] = last <= 30 ? 30 : last;
    return widths;
}

QString contactSummaryLine(SqliteDatabase& pDb, qint64 pContactID)
{
    // An unknown contact is no error: the texts stay empty and the line reads "Contact:  ()
    // External ID: -". The sector is looked up only when the contact has one.
    QString shortName;
    QString sectorName;
    {
        SqliteStatement query(pDb, QStringLiteral("SELECT ShortName, SectorID FROM Contacts WHERE ContactID = ?1"));
        query.bindInt(1, pContactID);
        if (query.next()) {
            shortName = query.text(0);
            if (!query.isNull(1))
                sectorName = firstText(pDb, QStringLiteral("SELECT SectorName FROM Sectors WHERE SectorID = ?1"),
                                       query.int64(1))
                                 .value_or(QString());
        }
    }
    const std::optional<QString> externalID =
        firstText(pDb, QStringLiteral("SELECT ExternalID FROM ExternalIDs WHERE ContactID = ?1"), pContactID);
    return translateText(QStringLiteral("Contact")) + QStringLiteral(": ") + shortName + QStringLiteral(" (") +
           sectorName + QStringLiteral(") ") + translateText(QStringLiteral("External ID")) + QStringLiteral(": ") +
           externalID.value_or(QStringLiteral("-"));
}

QStringList addressDetailsLines(SqliteDatabase& pDb, qint64 pContactID, qint64 pAddressID)
{
    if (pContactID <= 0 || pAddressID <= 0)
        return {};
    const QString persons =
        firstText(pDb, QStringLiteral("SELECT COUNT(*) FROM Persons WHERE AddressID = ?1"), pAddressID).value_or(QStringLiteral("0"));
    return {contactSummaryLine(pDb, pContactID),
            translateText(QStringLiteral("Persons at this address")) + QStringLiteral(": ") + persons};
}

QStringList personDetailsLines(SqliteDatabase& pDb, qint64 pAddressID)
{
    // Stays -1 when the address is missing or has no contact; the summary then shows its empty
    // form and the three lines are still returned.
    qint64 contactID = -1;
    QString name, street, postcode, city;
    SqliteStatement query(pDb, QStringLiteral("SELECT ContactID, Name, Street, Postcode, City FROM Addresses "
                                              "WHERE AddressID = ?1"));
    query.bindInt(1, pAddressID);
    if (query.next()) {
        contactID = query.isNull(0) ? -1 : query.int64(0);
        name = query.text(1);
        street = query.text(2);
        postcode = withoutTrailingStar(query.text(3));
        city = query.text(4);
    }
    return {contactSummaryLine(pDb, contactID), translateText(QStringLiteral("Address")) + QStringLiteral(": ") + name,
            street + u' ' + postcode + u' ' + city};
}

QStringList discountDetailsLines(SqliteDatabase& pDb, qint64 pContactID)
{
    return {contactSummaryLine(pDb, pContactID)};
}

} // namespace rvln
