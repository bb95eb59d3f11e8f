/*
 * Turns a contacts folder into rows of text cells, one row per address a contact has, by going
 * through the items twice. readOutlookContacts drives both passes: the first only counts, so the
 * rows can be laid out and announced, and the second fills them through helpers that write with
 * TOutlookRows::setCell. While filling, rows are found by position, so trimming and sorting wait
 * until the last item is done. TOutlookRows keeps at least one row at all times and carries its
 * sort state across a reset.
 */
#include "contacts/io/rvlnOutlookRows.h"

#include "contacts/db/rvln_util.h"

#include <algorithm>

namespace rvln {

namespace {

// The properties of one kind of address: whether it is there, then street, postal code, post-office box, city
// and country (columns 3 to 7).
struct TAddressProperties {
    const char* Present;
    // The order must follow the columns from ocStreet to ocCountry, because fillAddress adds the
    // index here to ocStreet.
    std::array<const char*, 5> Parts;
};

// Both passes walk this table, so they agree on the number of rows per contact. Its order is also
// the order of a contact's rows before sorting.
constexpr TAddressProperties kAddresses[] = {
    {"HomeAddress",
     {"HomeAddressStreet", "HomeAddressPostalCode", "HomeAddressPostOfficeBox", "HomeAddressCity",
      "HomeAddressCountry"}},
    {"BusinessAddress",
     {"BusinessAddressStreet", "BusinessAddressPostalCode", "BusinessAddressPostOfficeBox", "BusinessAddressCity",
      "BusinessAddressCountry"}},
    {"OtherAddress",
     {"OtherAddressStreet", "OtherAddressPostalCode", "OtherAddressPostOfficeBox", "OtherAddressCity",
      "OtherAddressCountry"}},
};

// The order decides which numbers land in the first two phone columns; the later ones share the
// third.
constexpr const char* kPhoneProperties[] = {
    "PrimaryTelephoneNumber",   "HomeTelephoneNumber",        "Home2TelephoneNumber",
    "BusinessTelephoneNumber",  "Business2TelephoneNumber",   "MobileTelephoneNumber",
    "AssistantTelephoneNumber", "CarTelephoneNumber",         "CompanyMainTelephoneNumber",
    "CallbackTelephoneNumber",  "OtherTelephoneNumber",       "RadioTelephoneNumber",
    "TTYTDDTelephoneNumber",
};

// Columns 8 to 15, 19 to 22 straight from text properties.
struct TTextColumn {
    int Column;
    const char* Property;
};
constexpr TTextColumn kTextColumns[] = {
    {ocPersonName, "LastName"},      {ocForename, "FirstName"},         {ocTitle, "Title"},
    {ocJob, "JobTitle"},             {ocDepartment, "Department"},      {ocLanguage, "Language"},
    {ocFax, "BusinessFaxNumber"},    {ocEMail1, "Email1Address"},       {ocEMail2, "Email2Address"},
    {ocCustomerID, "CustomerID"},
};

// Outlook's gender numbers.
constexpr qint64 kFemale = 1;
constexpr qint64 kMale = 2;

QString text(IOutlookItem& pItem, const char* pProperty)
{
    return pItem.textProperty(QString::fromLatin1(pProperty));
}

bool present(IOutlookItem& pItem, const TAddressProperties& pAddress)
{
    return !text(pItem, pAddress.Present).trimmed().isEmpty();
}

// Counts by the same presence test as the second pass. A contact with home and business addresses
// gives 2; one with no address still gives 1, as its name and phones need a row.
int rowsOf(IOutlookItem& pItem)
{
    int rows = 0;
    for (const TAddressProperties& address : kAddresses)
        rows += present(pItem, address) ? 1 : 0;
    return std::max(rows, 1);
}

// Columns 1, 2 and 8 to 22 of the item's first row; pRowNumber names a contact without company and last name.
void fillContact(TOutlookRows& pRows, int pRow, IOutlookItem& pItem, int pRowNumber, const QDate& pToday)
{
    const QString company = text(pItem, "CompanyName");
    const QString lastName = text(pItem, "LastName");
    QString shortName;
    QString addressName;
    // Blanks alone count as no company. The test trims but the address name keeps the text as
    // read, while the short name takes its first word: "Nord Handel" gives "Nord".
    if (!company.trimmed().isEmpty()) {
        shortName = firstWord(company);
        addressName = company;
    } else if (!lastName.trimmed().isEmpty()) {
        shortName = firstWord(lastName);
        addressName = lastName;
    } else {
        // The row number is the position before sorting, so two nameless contacts of one read get
        // different numbers. A contact whose first row is the third becomes "OHNE3", and its
        // further address rows copy that name.
        shortName = addressName = QStringLiteral("OHNE") + QString::number(pRowNumber);
    }
    pRows.setCell(pRow, ocShortName, shortName);
    pRows.setCell(pRow, ocAddressName, addressName);

    for (const TTextColumn& column : kTextColumns)
        pRows.setCell(pRow, column.Column, text(pItem, column.Property));

    // Numbers other than the two known ones leave the cell empty.
    const qint64 gender = pItem.numberProperty(QStringLiteral("Gender"));
    pRows.setCell(pRow, ocGender,
                  gender == kFemale ? QStringLiteral("F") : gender == kMale ? QStringLiteral("M") : QString());

    // The program's "no birthday" is a date far in the future.
    const QDate birthday = pItem.dateProperty(QStringLiteral("Birthday"));
    // A birthday equal to pToday is still kept; a missing or later one becomes an empty cell.
    pRows.setCell(pRow, ocBirthdate, birthday.isValid() && birthday <= pToday ? dateToDbText(birthday) : QString());

    // value() answers an index past the end with an empty string, so fewer than two numbers need
    // no special case. With four numbers, the third and fourth are joined by a comma in the last
    // phone column.
    const QStringList phones = collectPhoneNumbers(pItem);
    pRows.setCell(pRow, ocPhone1, phones.value(0));
    pRows.setCell(pRow, ocPhone2, phones.value(1));
    pRows.setCell(pRow, ocPhone3, phones.mid(2).join(QStringLiteral(", ")));
}

void fillAddress(TOutlookRows& pRows, int pRow, IOutlookItem& pItem, const TAddressProperties& pAddress)
{
    for (int i = 0; i < 5; ++i)
        pRows.setCell(pRow, ocStreet + i, text(pItem, pAddress.Parts[i]));
}

// Row pRow exists: a folder that grew since the count gets rows at the end.
void ensureRow(TOutlookRows& pRows, int pRow, bool pCopyLast)
{
    // setCell does not check the row index, so this has to run before a row that may lie past the
    // counted ones is written.
    while (pRows.count() <= pRow)
        pRows.append(pCopyLast);
}

} // namespace

const QStringList& outlookColumnHeaders()
{
    // Built on the first call and shared afterwards. The position of each text must match its
    // TOutlookColumn value.
    static const QStringList headers = {
        QStringLiteral("All"),        QStringLiteral("Short Name"), QStringLiteral("Address Name"),
        QStringLiteral("Street"),     QStringLiteral("Postcode"),   QStringLiteral("Postbox"),
        QStringLiteral("City"),       QStringLiteral("Country"),    QStringLiteral("Person Name"),
        QStringLiteral("Forename"),   QStringLiteral("Title"),      QStringLiteral("Job"),
        QStringLiteral("Department"), QStringLiteral("Gender"),     QStringLiteral("Birthdate"),
        QStringLiteral("Language"),   QStringLiteral("Phone 1"),    QStringLiteral("Phone 2"),
        QStringLiteral("Phone 3"),    QStringLiteral("Fax"),        QStringLiteral("E-mail 1"),
        QStringLiteral("E-mail 2"),   QStringLiteral("CustomerID"),
    };
    return headers;
}

// ---- TOutlookRows ----

TOutlookRows::TOutlookRows()
{
    // Establishes the rule that the list holds at least one row, which reset and truncate keep.
    reset(1);
}

void TOutlookRows::setCell(int pRow, int pColumn, const QString& pText)
{
    // The mark column and columns out of range are ignored without notice; pRow must be an
    // existing row.
    if (pColumn > ocMark && pColumn < kOutlookColumnCount)
        FRows[pRow].Cells[pColumn] = pText;
}

void TOutlookRows::reset(int pCount)
{
    FRows.clear();
    FRows.resize(std::max(pCount, 1));
    // The header mark is cleared with the rows, but the sort column and direction stay, so a new
    // read is sorted as the user last chose.
    FHeaderMarked = false;
}

void TOutlookRows::truncate(int pCount)
{
    // std::clamp needs its lower bound not to exceed the upper one, which holds because the list
    // has at least one row. A pCount above the current size changes nothing, so this cannot add
    // rows.
    FRows.resize(std::clamp<qsizetype>(pCount, 1, FRows.size()));
}

void TOutlookRows::append(bool pCopyLast)
{
    TOutlookRow row;
    if (pCopyLast && !FRows.isEmpty())
        row.Cells = FRows.back().Cells;
    // The mark comes from the header even when the cells are copied from the last row.
    row.Marked = FHeaderMarked;
    FRows.append(row);
}

void TOutlookRows::markAll(bool pMarked)
{
    // Remembered apart from the rows so that rows appended later take the same mark.
    FHeaderMarked = pMarked;
    for (TOutlookRow& row : FRows)
        row.Marked = pMarked;
}

int TOutlookRows::markedCount() const
{
    return static_cast<int>(std::count_if(FRows.begin(), FRows.end(), [](const TOutlookRow& r) { return r.Marked; }));
}

void TOutlookRows::setSort(int pColumn, bool pDescending)
{
    // An invalid column leaves both column and direction as they were. The rows are not reordered
    // until sort() runs.
    if (pColumn > ocMark && pColumn < kOutlookColumnCount) {
        FSortColumn = pColumn;
        FDescending = pDescending;
    }
}

void TOutlookRows::clickHeader(int pColumn)
{
    if (pColumn <= ocMark || pColumn >= kOutlookColumnCount)
        return;
    if (pColumn == FSortColumn)
        FDescending = !FDescending;
    else
        setSort(pColumn, false);
    sort();
}

void TOutlookRows::sort()
{
    const int column = FSortColumn;
    // Descending has its own comparison instead of reversing an ascending result, which would also
    // reverse rows of equal text. Cells compare as text, so "10" comes before "9" when ascending.
    if (FDescending)
        std::stable_sort(FRows.begin(), FRows.end(), [column](const TOutlookRow& a, const TOutlookRow& b) {
            return QString::compare(a.Cells[column], b.Cells[column], Qt::CaseSensitive) > 0;
        });
    else
        std::stable_sort(FRows.begin(), FRows.end(), [column](const TOutlookRow& a, const TOutlookRow& b) {
            return QString::compare(a.Cells[column], b.Cells[column], Qt::CaseSensitive) < 0;
        });
}

// ---- Reading ----

QString firstWord(const QString& pText)
{
    const QString trimmed = pText.trimmed();
    const qsizetype space = trimmed.indexOf(u' ');
    // After trimming, a space cannot be the first character, so the result is empty only for blank
    // input. Other white space, such as a tab, does not end the word.
    return space < 0 ? trimmed : trimmed.left(space);
}

QStringList collectPhoneNumbers(IOutlookItem& pItem)
{
    QStringList numbers;
    for (const char* property : kPhoneProperties) {
        const QString number = text(pItem, property);
        // The first spelling met is the one kept, at its place in the property order.
        if (number.isEmpty() || numbers.contains(number, Qt::CaseInsensitive))
            continue;
        numbers.append(number);
    }
    return numbers;
}

TOutlookReadOutcome readOutlookContacts(IOutlookSource& pSource, TOutlookRows& pRows, const QDate& pToday,
                                        const TOutlookReadEvents& pEvents)
{
    TOutlookReadOutcome outcome;
    std::unique_ptr<IOutlookApplication> application;
    try {
        application = pSource.createApplication();
    } catch (const std::exception& error) {
        // pRows has not been touched yet, so the grid keeps what it showed before.
        outcome.Result = TOutlookReadResult::CreateFailed;
        outcome.Error = QString::fromStdString(error.what());
        return outcome;
    }

    // Declared outside the try block so that the handler can still log off; loggedOn tells it
    // whether there is a session to end.
    std::unique_ptr<IOutlookNameSpace> nameSpace;
    bool loggedOn = false;
    try {
        nameSpace = application->GetNamespace(QStringLiteral("MAPI"));
        nameSpace->Logon(QString(), QString(), false, false);
        loggedOn = true;
        const std::unique_ptr<IOutlookFolder> folder = nameSpace->GetDefaultFolder(kOutlookContactsFolder);

        // First pass: one grid row per address (the header counted as in the grid).
        int count = 1;
        {
            const std::unique_ptr<IOutlookItems> items = folder->Items();
            const int itemCount = items->Count();
            // Items are numbered from 1, so the loop includes itemCount.
            for (int i = 1; i <= itemCount; ++i)
                count += rowsOf(*items->Item(i));
        }

        // Each contact adds at least 1 to the starting 1, so a count below 2 means there were no
        // items.
        if (count < 2) {
            pRows.reset(1);
            outcome.Result = TOutlookReadResult::NoContacts;
        } else {
            // Two contacts, one of them with two addresses, give a count of 4 with the header and
            // so 3 rows.
            pRows.reset(count - 1);
            // Must follow reset, which clears the marks. It also sets the header mark, so rows
            // added for a grown folder come out marked too.
            pRows.markAll(true);
            outcome.Prepared = true;
            if (pEvents.Started)
                pEvents.Started(count);

            // Second pass. Grid rows are numbered from 1 (0 is the header); pRows index = grid row - 1.
            const std::unique_ptr<IOutlookItems> items = folder->Items();
            const int itemCount = items->Count();
            int gridRow = 0;
            for (int i = 1; i <= itemCount; ++i) {
                if (pEvents.Progress)
                    pEvents.Progress(i);
                const std::unique_ptr<IOutlookItem> item = items->Item(i);
                ++gridRow;
                ensureRow(pRows, gridRow - 1, false);
                // Fills the shared columns before the address loop, because further rows of this
                // contact are copied from this one.
                fillContact(pRows, gridRow - 1, *item, gridRow, pToday);
                for (int a = 0; a < 5; ++a)
                    pRows.setCell(gridRow - 1, ocStreet + a, QString());
                bool written = false;
                for (const TAddressProperties& address : kAddresses) {
                    if (!present(*item, address))
                        continue;
                    // The first address goes into the contact's own row; only further ones open a
                    // new row.
                    if (written) {
                        ++gridRow;
                        // The new row starts as a copy of the row above (columns 1 to 22).
                        ensureRow(pRows, gridRow - 1, false);
                        // The row may exist already from the layout, so the cells are copied here
                        // instead of relying on append. The row above is held by value,
                        // independent of writes to the list, and fillAddress then replaces the
                        // copied address cells.
                        const TOutlookRow above = pRows.row(gridRow - 2);
                        for (int c = ocShortName; c < kOutlookColumnCount; ++c)
                            pRows.setCell(gridRow - 1, c, above.Cells[c]);
                    }
                    fillAddress(pRows, gridRow - 1, *item, address);
                    written = true;
                }
            }
            // A folder that shrank since the count leaves no empty rows behind.
            pRows.truncate(gridRow);
            // Runs after truncate, since sorting would mix leftover empty rows in among the filled
            // ones.
            pRows.sort();
        }
        // Cleared before the call so that a Logoff that throws is not tried a second time in the
        // handler.
        loggedOn = false;
        nameSpace->Logoff();
    } catch (const std::exception& error) {
        outcome.Result = TOutlookReadResult::ReadFailed;
        outcome.Error = QString::fromStdString(error.what());
        // Ends the session when reading failed after a successful logon; rows filled so far
        // remain, unsorted if the failure came during the second pass.
        if (loggedOn) {
            try {
                nameSpace->Logoff();
            } catch (const std::exception&) {
                // The first failure is the one to report.
            }
        }
    }
    return outcome;
}

} // namespace rvln
