#pragma once
// rvln_util: the database routines the contact manager's windows, its COM object and the Organizer's settings
// dialog share: the settings table IntSettings, the value forms stored in text columns (dates, the last-change
// stamp, percent values), the contact-type and address-type bit sets, column labels, the SQL Server connection
// text, field texts of a record and the interface of the file-save dialog; the choice of a database file
// (rvlnDatabaseFile) comes with it. Column changes, the structure upgrade and the new-file routine are units of
// their own beside this one. Depends on the SQLite wrapper, the foundation's translation facade and QtCore; the
// file dialogs are reached only through interfaces, so no Qt Widgets.

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/SqliteRecord.h"
#include "contacts/db/rvlnDatabaseFile.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <bitset>

namespace rvln {

// ---- IntSettings (a missing key reads as "-1"; a closed connection is opened again first) ----

void writeIntSetting(SqliteDatabase& pDb, const QString& pKey, const QString& pValue);
QString readIntSetting(SqliteDatabase& pDb, const QString& pKey);
void deleteIntSetting(SqliteDatabase& pDb, const QString& pKey);

// True unless WriteEnabled reads exactly "1".
bool isReadOnlyDatabase(SqliteDatabase& pDb);
QString readDefaultSector(SqliteDatabase& pDb);
void writeDefaultSector(SqliteDatabase& pDb, const QString& pSectorID);

// Blanks and control characters cut at both ends, as stored field texts have always been trimmed.
QString trimBlanks(const QString& pText);

// LastChange := now, when pDb is given and connected; otherwise nothing.
void stampLastChange(SqliteDatabase* pDb);

// A new globally unique id for Contacts.ContactUID: its 38-character braced text form, upper-case hex.
QString newContactUID();

// The computer's name as the system reports it, at most 15 characters.
QString localComputerName();
// ConnString with every "$COMPUTERNAME" (exact letters) replaced by localComputerName(); "-1" when missing.
QString readConnString(SqliteDatabase& pDb);

// ---- Value forms of text columns (fixed whatever the user's locale) ----

// "dd.mm.yyyy"; empty for a null date.
QString dateToDbText(const QDate& pDate);
// Day, month and year separated by "."; a null date when the text is no valid date.
QDate dbTextToDate(const QString& pText);
// The form of LastChange: "dd.mm.yyyy.hh.mm.ss", 24-hour clock.
QString lastChangeText(const QDateTime& pTime);
// Percent values (DiscountRel): general floating form with at most 15 significant digits and "." as decimal
// separator, no grouping.
QString percentToDbText(double pValue);
// False and pValue unchanged when the text (blanks around it allowed) is no number with ".".
bool dbTextToPercent(const QString& pText, double& pValue);

// ---- Bit sets ----

// Items of the ContactType bit set (item i has the bit 2^i), untranslated, in check-list order.
const QStringList& contactTypeItems();
// Items of the AddressType bit set, untranslated, in check-list order.
const QStringList& addressTypeItems();
inline constexpr int kAddressTypeCount = 6;
using TAddressTypeSet = std::bitset<kAddressTypeCount>;

// 2^pIndex for the type indexes 0 to 5, 0 for any other index.
int addressTypeBit(int pIndex);
// The type indexes of the value's low six bits.
TAddressTypeSet addressTypeSet(qint64 pValue);
// True when an address of the contact other than pLeaveOutAddressID (negative: none) carries the type's bit.
bool addressTypeTaken(SqliteDatabase& pDb, qint64 pContactID, int pTypeIndex, qint64 pLeaveOutAddressID);

// ---- Labels and field texts ----

// The user-visible label of a column or alias name (exact names); "XXX" + the name for any other.
QString getFieldCaption(const QString& pName);

void writeFieldText(SqliteRecord& pRecord, const QString& pField, const QString& pText);
// The field's value as text without leading and trailing blanks and control characters.
QString readFieldText(const SqliteRecord& pRecord, const QString& pField);

// ---- Saving to a file (opening a database file: rvlnDatabaseFile) ----

struct TSaveFileRequest {
    QString InitialDir; // empty: the dialog's own choice
    QString Title;
    QString Filter; // "description|pattern" pairs joined by "|"
};

// The file-save dialog, behind an interface like the open dialog. It never asks about replacing a file: the
// callers ask that themselves, in their own words.
class ISaveFileDialog {
public:
    virtual ~ISaveFileDialog() = default;
    // True and the chosen name, as typed, when the user confirmed.
    virtual bool execute(const TSaveFileRequest& pRequest, QString& pFileName) = 0;
};

} // namespace rvln
