#pragma once
// rvlnSchema: the structure of a contact database file as this version writes it: the eight tables with their
// column declarations exactly as a new file declares them (SQLite derives each column's affinity from the declared
// type, so the texts are part of the file format), the standard columns of the three tables that carry user
// columns, the indexes, the settings keys and the structure version. Used by the new-file routine, the column
// routines, the upgrade and every reader that names a table. Depends on QtCore only.

#include <QList>
#include <QString>
#include <QStringList>

namespace rvln {

// Declared column lists, in declaration order.
inline constexpr const char* kContactsDeclaration =
    "ContactID INTEGER PRIMARY KEY,ShortName VARCHAR,ContactType INTEGER DEFAULT 0,SectorID INTEGER DEFAULT 1,"
    "ContactUID NUMERIC,UStID VARCHAR";
inline constexpr const char* kExternalIDsDeclaration = "ContactID INTEGER PRIMARY KEY,ExternalID VARCHAR";
inline constexpr const char* kSectorsDeclaration = "SectorID INTEGER PRIMARY KEY,SectorName VARCHAR,Comment VARCHAR";
inline constexpr const char* kDiscountsDeclaration =
    "DiscountID INTEGER PRIMARY KEY,Name VARCHAR,ContactID INTEGER,DiscountType INTEGER DEFAULT 1,"
    "ArticleManufacturer VARCHAR,ArticleProgram VARCHAR,ArticleSpec VARCHAR,ArticleFeatures VARCHAR,"
    "DiscountRel NUMERIC DEFAULT 0,IsHidden INTEGER,ValidFrom NUMERIC,ValidUntil NUMERIC,Comment VARCHAR";
inline constexpr const char* kAddressesDeclaration =
    "AddressID INTEGER PRIMARY KEY,ContactID INTEGER,Name VARCHAR,Street VARCHAR,Postcode VARCHAR,Postbox VARCHAR,"
    "City VARCHAR,Country VARCHAR,AddressType INTEGER";
inline constexpr const char* kPersonsDeclaration =
    "PersonID INTEGER PRIMARY KEY,AddressID INTEGER,Name VARCHAR,Forename VARCHAR,Title VARCHAR,Salutation1 VARCHAR,"
    "Job VARCHAR,Department VARCHAR,Gender VARCHAR,Birthdate NUMERIC,Language VARCHAR,Phone1 VARCHAR,"
    "Phone2 VARCHAR,Phone3 VARCHAR,Fax VARCHAR,EMail1 VARCHAR,EMail2 VARCHAR";
inline constexpr const char* kIntSettingsDeclaration = "Key STRING,Value LONGTEXT";
inline constexpr const char* kTextblocksDeclaration =
    "TextID INTEGER PRIMARY KEY,ContactID INTEGER DEFAULT 0,Language VARCHAR,ShortName VARCHAR,Textblock TEXT";

struct TTableDeclaration {
    const char* Name;
    const char* Columns;
};

// The eight tables in the order a new file creates them.
const QList<TTableDeclaration>& standardTables();

// The declared column list of a standard table (exact name), empty for any other name.
QString tableDeclaration(const QString& pTable);
// The column names of a declaration, in order.
QStringList declaredColumns(const QString& pTable);

// The columns of Contacts, Addresses and Persons that a rebuild replaces by the standard declaration; they include
// the columns older versions had (Addresses.Name2, Persons.Salutation2). Empty for every other table.
QStringList standardColumns(const QString& pTable);
// The tables that may carry user columns.
bool isUserColumnTable(const QString& pTable);

// The indexes a file carries on the columns the discount reads filter by. An index changes no table and no column,
// so every reader of the file, also an older one, reads it as before; the engine keeps the indexes up to date on
// every write.
struct TIndexDeclaration {
    const char* Name;
    const char* Table;
    const char* Columns;
};
const QList<TIndexDeclaration>& standardIndexes();

// Settings keys of IntSettings.
inline constexpr const char* kKeyWriteEnabled = "WriteEnabled";
inline constexpr const char* kKeyDefaultSector = "DefaultSector";
inline constexpr const char* kKeyMajorVersion = "MajorVersion";
inline constexpr const char* kKeyMinorVersion = "MinorVersion";
inline constexpr const char* kKeyLastChange = "LastChange";
inline constexpr const char* kKeyConnString = "ConnString";

// The structure version this module writes and expects.
inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 2;

// What a missing settings key reads as.
inline constexpr const char* kNoValue = "-1";

} // namespace rvln
