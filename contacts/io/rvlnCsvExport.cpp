/*
 * Runs one joined query over the contact tables and streams its rows as text lines into a
 * QSaveFile. forEachColumn walks the chosen column tables both for the header names and for the
 * SELECT list, which keeps the two in the same order. writeCsvExport gathers the rows in a buffer,
 * brings each value to UTF-8 on the way and flushes in chunks. An exception before the final
 * commit destroys the QSaveFile uncommitted, which discards what was written so far.
 */
#include "contacts/io/rvlnCsvExport.h"

#include "contacts/db/dbTextCodec.h"
#include "platform/sys/filesave.h"

#include <QSaveFile>

#include <stdexcept>

namespace rvln {

namespace {

// Name goes into the header line, Expression into the SELECT list; a new entry needs an alias that
// csvExportQuery joins under the same option.
struct TCsvColumn {
    const char* Name;
    const char* Expression; // over the aliases c, e, s, a, p, d
};

constexpr TCsvColumn kContactColumns[] = {
    {"ShortName", "c.ShortName"}, {"UStID", "c.UStID"}, {"ExternalID", "e.ExternalID"},
    {"SectorName", "s.SectorName"}, {"SectorComment", "s.Comment"},
};
constexpr TCsvColumn kAddressColumns[] = {
    {"AName", "a.Name"},       {"Street", "a.Street"}, {"Postcode", "a.Postcode"},
    {"Postbox", "a.Postbox"},  {"City", "a.City"},     {"Country", "a.Country"},
};
constexpr TCsvColumn kPersonColumns[] = {
    {"PName", "p.Name"},       {"PForename", "p.Forename"}, {"Title", "p.Title"},     {"Salutation1", "p.Salutation1"},
    {"Job", "p.Job"},          {"Department", "p.Department"}, {"Gender", "p.Gender"}, {"Birthdate", "p.Birthdate"},
    {"Language", "p.Language"}, {"Phone1", "p.Phone1"},    {"Phone2", "p.Phone2"},    {"Phone3", "p.Phone3"},
    {"Fax", "p.Fax"},          {"EMail1", "p.EMail1"},     {"EMail2", "p.EMail2"},
};
constexpr TCsvColumn kDiscountColumns[] = {
    {"DName", "d.Name"},
    {"DiscountType", "d.DiscountType"},
    {"ArticleManufacturer", "d.ArticleManufacturer"},
    {"ArticleProgram", "d.ArticleProgram"},
    {"ArticleSpec", "d.ArticleSpec"},
    {"ArticleFeatures", "d.ArticleFeatures"},
    {"DiscountRel", "d.DiscountRel"},
    {"IsHidden", "d.IsHidden"},
    {"ValidFrom", "d.ValidFrom"},
    {"ValidUntil", "d.ValidUntil"},
    {"DComment", "d.Comment"},
};

// Persons is tested inside Addresses because the alias p is joined through a. csvExportQuery nests
// its joins the same way; a column visited here without its join would make the SELECT fail.
template <class Visit>
void forEachColumn(const TCsvExportOptions& pOptions, Visit pVisit)
{
    for (const TCsvColumn& c : kContactColumns)
        pVisit(c);
    if (pOptions.Addresses) {
        for (const TCsvColumn& c : kAddressColumns)
            pVisit(c);
        if (pOptions.Persons)
            for (const TCsvColumn& c : kPersonColumns)
                pVisit(c);
    }
    if (pOptions.Discounts)
        for (const TCsvColumn& c : kDiscountColumns)
            pVisit(c);
}

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isUtf8(QByteArrayView pBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pBytes.data());
    const auto* end = p + pBytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned min = 0;
        unsigned code = 0;
        // The lead byte gives the sequence length, the smallest code point that needs this length,
        // and the first payload bits. Example: C3 A9 starts with code 3, then (3 << 6) | 0x29
        // gives 0xE9, which is at least 0x80 and so accepted.
        if ((c & 0xE0) == 0xC0) {
            length = 2, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = c & 0x07;
        } else {
            // A continuation byte in lead position (0x80 to 0xBF) or a byte from 0xF8 upwards
            // cannot start a sequence.
            return false;
        }
        // A sequence cut off by the end of the value is refused before its bytes are read, so the
        // loop below stays in bounds.
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

// The value as UTF-8: stored UTF-8 as it is, a text of an old Windows file from its code page.
void appendValue(QByteArray& pOut, QByteArrayView pBytes)
{
    // Pure ASCII and empty values pass as UTF-8 and are copied unchanged. A lone byte E9 fails the
    // test, is read as Windows-1252 and comes out as C3 A9.
    if (isUtf8(pBytes))
        pOut.append(pBytes);
    else
        pOut.append(decodeWindows1252(pBytes.data(), pBytes.size()).toUtf8());
}

void writeAll(QSaveFile& pFile, QByteArray& pBuffer)
{
    // A short write counts as a failure too, not just the -1 of an error.
    if (pFile.write(pBuffer) != pBuffer.size())
        throw std::runtime_error(pFile.errorString().toStdString());
    pBuffer.clear();
}

} // namespace

QStringList csvColumnNames(const TCsvExportOptions& pOptions)
{
    QStringList names;
    forEachColumn(pOptions, [&](const TCsvColumn& c) { names.append(QString::fromLatin1(c.Name)); });
    return names;
}

QString csvExportQuery(SqliteDatabase& pDb, const TCsvExportOptions& pOptions)
{
    // An empty field name means the column does not exist. NULL then takes its place in the SELECT
    // list, so the later fields stay under their header names.
    const bool hasUStID = !pDb.fieldName(QStringLiteral("Contacts"), QStringLiteral("UStID")).isEmpty();
    QStringList columns;
    forEachColumn(pOptions, [&](const TCsvColumn& c) {
        const QString expression = QString::fromLatin1(c.Expression);
        columns.append(expression == QLatin1String("c.UStID") && !hasUStID ? QStringLiteral("NULL") : expression);
    });
    // The outer joins keep a contact that has no address or discount. Addresses and discounts are
    // joined independently, so they multiply: 2 addresses and 3 discounts give up to 6 lines, of
    // which DISTINCT merges equal ones.
    QString sql = QStringLiteral("SELECT DISTINCT ") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM Contacts c"
                                 " LEFT OUTER JOIN ExternalIDs e ON e.ContactID = c.ContactID"
                                 " LEFT OUTER JOIN Sectors s ON s.SectorID = c.SectorID");
    if (pOptions.Addresses) {
        sql += QStringLiteral(" LEFT OUTER JOIN Addresses a ON a.ContactID = c.ContactID");
        if (pOptions.Persons)
            sql += QStringLiteral(" LEFT OUTER JOIN Persons p ON p.AddressID = a.AddressID");
    }
    if (pOptions.Discounts)
        sql += QStringLiteral(" LEFT OUTER JOIN Discounts d ON d.ContactID = c.ContactID");
    return sql;
}

QString withExtension(const QString& pName, const QString& pExtension)
{
    // A name shorter than the extension is compared whole, differs and gets the extension.
    // "list.csv" with ".CSV" is returned as it is.
    if (pName.right(pExtension.size()).toUpper() == pExtension.toUpper())
        return pName;
    return pName + pExtension;
}

qint64 writeCsvExport(SqliteDatabase& pDb, const TCsvExportOptions& pOptions, const QString& pPath)
{
    SqliteStatement query(pDb, csvExportQuery(pDb, pOptions));
    QSaveFile file(pPath);
    if (!file.open(QIODevice::WriteOnly))
        throw ECsvFileNotSaved(file.errorString().toStdString());

    // One chunk is 1 MiB. The size is checked only after a complete row, so the buffer can pass
    // the chunk by that row; the extra 4096 bytes leave room for it.
    constexpr qsizetype kChunk = 1 << 20;
    QByteArray buffer;
    buffer.reserve(kChunk + 4096);
    qint64 lines = 0;
    if (pOptions.FieldNames) {
        buffer += csvColumnNames(pOptions).join(u';').toUtf8() + "\r\n";
        ++lines;
    }
    const int columns = query.columnCount();
    while (query.next()) {
        for (int i = 0; i < columns; ++i) {
            if (i > 0)
                buffer += ';';
            appendValue(buffer, query.textBytes(i));
        }
        buffer += "\r\n";
        ++lines;
        if (buffer.size() >= kChunk)
            writeAll(file, buffer);
    }
    // Writes the rest below one chunk. An empty buffer passes as well, since writing 0 bytes
    // returns 0.
    writeAll(file, buffer);
    QString why;
    if (!platform::sys::commitSaveFile(file, why))
        throw std::runtime_error(why.toStdString());
    return lines;
}

} // namespace rvln
