/*
 * Carries marked rows into the database inside a single transaction and reports through one
 * outcome record. importOutlookRows opens the transaction and hands each usable row to RowWriter,
 * which writes contact, external ID, address and person in that order, as the later steps need the
 * IDs of the earlier ones. RowWriter::step catches database errors, so a failed step costs its own
 * data and what hangs below it, while the row loop goes on if the transaction is still open. The
 * log is returned as lines; writeOutlookImportLog puts them on disk as a separate call.
 */
#include "contacts/io/rvlnOutlookImport.h"

#include "contacts/db/rvln_util.h"
#include "contacts/io/rvlnFormat.h"
#include "foundation/fFileUtils.h"
#include "foundation/qzvGetText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <stdexcept>

namespace rvln {

namespace {

// The offer type, the one address type an import sets.
constexpr int kOfferTypeIndex = 0;

// The pattern is translated before it is filled, so the lookup sees the constant text and not the
// user's data.
QString logLine(const char* pPattern, const QString& pArg)
{
    return formatMessage(translateText(QString::fromLatin1(pPattern)), {pArg});
}

// The Persons page knows only "f" and "m"; other texts are written as the user left them.
QString storedGender(const QString& pText)
{
    // An "F" is stored as "f"; a text such as "female" equals neither letter and is stored
    // unchanged.
    if (pText.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("f");
    if (pText.compare(QLatin1String("m"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("m");
    return pText;
}

// Writes one row at a time. It keeps references only, so the database, options and outcome must
// outlive it. An ID of -1 stands for a step that failed, and the steps that depend on it are
// passed over.
class RowWriter {
public:
    RowWriter(SqliteDatabase& pDb, const TOutlookImportOptions& pOptions, TOutlookImportOutcome& pOutcome)
        : FDb(pDb), FOptions(pOptions), FOutcome(pOutcome) {}

    // False when the engine ended the transaction: the import must stop.
    bool write(const TOutlookRow& pRow)
    {
        const auto cell = [&pRow](int pColumn) { return pRow.Cells[pColumn].trimmed(); };
        qint64 contactId = -1;
        // The lambda assigns contactId only when contact() returns; after a logged failure it is
        // still -1, and the external ID, address and person of this row are left out.
        if (!step([&] { contactId = contact(cell(ocShortName)); }, "SKIPPED: Contact %s", cell(ocShortName)))
            return false;

        const QString externalId = cell(ocCustomerID);
        if (!externalId.isEmpty() && contactId >= 0) {
            if (!step([&] { storeExternalId(contactId, externalId); }, "SKIPPED: External ID %s", externalId))
                return false;
        }

        qint64 addressId = -1;
        if (contactId >= 0 && FOptions.Addresses) {
            if (!step([&] { addressId = address(contactId, pRow); }, "SKIPPED: Address %s", cell(ocAddressName)))
                return false;
        }

        if (addressId >= 0 && FOptions.Addresses && FOptions.Persons) {
            // The log names a person as "Name, Forename", with the comma present even when one of
            // the two is empty.
            if (!step([&] { person(addressId, pRow); }, "SKIPPED: Person %s",
                      cell(ocPersonName) + QStringLiteral(", ") + cell(ocForename)))
                return false;
        }
        return true;
    }

private:
    // Runs one step; a failure is logged. False when the failure took the whole transaction with it.
    template <class Step>
    bool step(Step pStep, const char* pLogPattern, const QString& pLogArg)
    {
        try {
            pStep();
            return true;
        } catch (const SkippedStep&) {
            // An intended skip gets the same log line as a failure, but needs no look at the
            // transaction because no statement has failed.
            FOutcome.Log.append(logLine(pLogPattern, pLogArg));
            return true;
        } catch (const SqliteError& error) {
            FOutcome.Log.append(logLine(pLogPattern, pLogArg));
            // SQLite undoes just the failed statement for errors such as a broken constraint and
            // keeps the transaction open, so the import can go on. After graver errors it may roll
            // back by itself; continuing then would write the remaining rows outside any
            // transaction.
            if (FDb.inTransaction())
                return true;
            FOutcome.Error = error.message();
            return false;
        }
    }

    // A step that writes nothing on purpose (an external ID is already there).
    struct SkippedStep {};

    qint64 contact(const QString& pShortName)
    {
        // With several contacts of the same short name the lowest ContactID wins. The query also
        // sees contacts inserted earlier in this transaction, so two rows with one new short name
        // share one contact.
        SqliteStatement find(FDb, QStringLiteral("SELECT ContactID FROM Contacts WHERE ShortName = ?1 "
                                                 "ORDER BY ContactID LIMIT 1"));
        find.bindText(1, pShortName);
        if (find.next())
            return find.int64(0);
        SqliteStatement insert(FDb, QStringLiteral("INSERT INTO Contacts (ShortName, ContactType, SectorID, ContactUID) "
                                                   "VALUES (?1, 1, 1, ?2)"));
        insert.bindText(1, pShortName).bindText(2, newContactUID()).run();
        // Must be read before the next INSERT on this connection, which would replace the value.
        return FDb.lastInsertRowId();
    }

    void storeExternalId(qint64 pContactId, const QString& pExternalId)
    {
        // Looks for any external ID of the contact, without comparing it: an existing one is kept
        // even when the row brings a different one.
        SqliteStatement find(FDb, QStringLiteral("SELECT 1 FROM ExternalIDs WHERE ContactID = ?1 LIMIT 1"));
        find.bindInt(1, pContactId);
        if (find.next())
            throw SkippedStep();
        SqliteStatement insert(FDb, QStringLiteral("INSERT INTO ExternalIDs (ContactID, ExternalID) VALUES (?1, ?2)"));
        insert.bindInt(1, pContactId).bindText(2, pExternalId).run();
    }

    qint64 address(qint64 pContactId, const TOutlookRow& pRow)
    {
        const auto cell = [&pRow](int pColumn) { return pRow.Cells[pColumn].trimmed(); };
        // Only name and street decide. A found address is reused as it stands; a differing
        // postcode or city in the row does not update it.
        SqliteStatement find(FDb, QStringLiteral("SELECT AddressID FROM Addresses WHERE ContactID = ?1 AND Name = ?2 "
                                                 "AND Street = ?3 ORDER BY AddressID LIMIT 1"));
        find.bindInt(1, pContactId).bindText(2, cell(ocAddressName)).bindText(3, cell(ocStreet));
        if (find.next())
            return find.int64(0);
        // Each address type is held by at most one address of a contact.
        const int type = addressTypeTaken(FDb, pContactId, kOfferTypeIndex, -1) ? 0 : addressTypeBit(kOfferTypeIndex);
        SqliteStatement insert(FDb, QStringLiteral("INSERT INTO Addresses (ContactID, Name, Street, Postcode, Postbox, "
                                                   "City, Country, AddressType) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
        insert.bindInt(1, pContactId);
        // The column index doubles as the parameter number, so ocAddressName must be 2 and
        // ocCountry 7 to meet ?2 to ?7. Reordering the row's columns or this statement breaks the
        // match.
        for (int column = ocAddressName; column <= ocCountry; ++column)
            insert.bindText(column, cell(column));
        insert.bindInt(8, type).run();
        return FDb.lastInsertRowId();
    }

    // Nothing is looked up first, unlike for contacts and addresses: every call inserts a new
    // person, also when an equal one is already under the address.
    void person(qint64 pAddressId, const TOutlookRow& pRow)
    {
        const auto cell = [&pRow](int pColumn) { return pRow.Cells[pColumn].trimmed(); };
        SqliteStatement insert(
            FDb, QStringLiteral("INSERT INTO Persons (AddressID, Name, Forename, Title, Job, Department, Gender, "
                                "Birthdate, Language, Phone1, Phone2, Phone3, Fax, EMail1, EMail2) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)"));
        insert.bindInt(1, pAddressId);
        // Parameter 1 is the address, so the cells start at 2. The columns from ocPersonName to
        // ocEMail2 must be 14 and stand in the order of the INSERT list, ending at ?15.
        int parameter = 2;
        for (int column = ocPersonName; column <= ocEMail2; ++column) {
            const QString value = column == ocGender ? storedGender(cell(column)) : cell(column);
            insert.bindText(parameter++, value);
        }
        insert.run();
    }

    SqliteDatabase& FDb;
    const TOutlookImportOptions& FOptions;
    TOutlookImportOutcome& FOutcome;
};

} // namespace

TOutlookImportOutcome importOutlookRows(SqliteDatabase* pDb, const TOutlookRows& pRows,
                                        const TOutlookImportOptions& pOptions, const TOutlookImportEvents& pEvents)
{
    TOutlookImportOutcome outcome;
    if (!pDb || !pDb->connected()) {
        outcome.Log.append(translateText(QStringLiteral("ERROR: No database open.")));
        return outcome;
    }
    try {
        // Leaving the block without a commit, by return or exception, drops the whole import
        // through this object's destructor.
        SqliteTransaction transaction(*pDb);
        const int total = pRows.markedCount();
        if (pEvents.Started)
            pEvents.Started(total);
        RowWriter writer(*pDb, pOptions, outcome);
        int counter = 0;
        for (int i = 0; i < pRows.count(); ++i) {
            const TOutlookRow& row = pRows.row(i);
            // Contacts are found by short name, so a marked row without one is passed over,
            // neither counted nor logged.
            if (!row.Marked || row.Cells[ocShortName].trimmed().isEmpty())
                continue;
            ++counter;
            if (pEvents.Progress)
                pEvents.Progress(counter, total);
            if (!writer.write(row))
                return outcome; // the engine rolled everything back already
        }
        transaction.commit(); // a failed commit is rolled back when the transaction goes out of scope
        // Reached only when commit() did not throw, so Committed and a filled Error exclude each
        // other.
        outcome.Committed = true;
    } catch (const SqliteError& error) {
        // Catches what happens outside a step, such as a failed begin or commit; errors inside the
        // steps have been handled by RowWriter. Other exception types go on to the caller.
        outcome.Error = error.message();
    }
    return outcome;
}

QString outlookImportLogPath()
{
    // The name is appended without a separator, so the folder text has to end in one.
    return getTempDir(true) + QStringLiteral("importoutlook.log");
}

void writeOutlookImportLog(const QString& pPath, const QStringList& pLines)
{
    const QFileInfo target(pPath);
    // The temporary file lies in the target's own folder because rename() cannot move a file
    // across file systems.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.importoutlook-XXXXXX"));
    if (!file.open())
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray bytes;
    for (const QString& line : pLines)
        bytes += line.toUtf8() + '\n';
    // write() may only fill a buffer, so a full disk can show up as late as flush(); both must
    // succeed before the old log is replaced.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(file.errorString().toStdString());
    file.close();
    // rename() replaces the directory entry itself: a link standing at the name is never followed.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(pPath).constData()) != 0)
        throw std::runtime_error(std::string("cannot replace ") + QFile::encodeName(pPath).toStdString());
    // Up to here automatic removal stays on, so a throw above also deletes the temporary file.
    // After the rename the file belongs at pPath and must survive the destructor.
    file.setAutoRemove(false);
}

} // namespace rvln
