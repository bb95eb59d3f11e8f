#pragma once
// SetupSettings: what the Organizer's settings dialog reads and writes, without widgets. The recent contact
// databases (shared with the contact manager's own list when both use one registry identity) and the active
// database; the dealer and the sales person, kept in the registry and copied into the project's document; and
// the sales person copied into the host's project settings (person in charge, customer number, address block).
// Used by the settings dialog (organizer/ui/setup), the Organizer dialog and the controller's new project.
// Depends on the plug-in globals (registry store, contact list, basket manager), the contact record and the host's
// project-settings interfaces; no widgets.
//
// Writing into the project needs a current project: without one the document writes are skipped (the contact list
// says so) and the host's settings are left alone. Host errors raise.

#include <QString>
#include <QStringList>

class TAppRegistry;
class TBaseContactItem;
class TBasketRolvane;
class TORGGlobal;
namespace WYICOM {
struct ProjectSettings2;
}

namespace orgsetup {

// Registry sections and values of the settings dialog; other programs read them as they are.
inline const QString kRecentSection = QStringLiteral("QZVContactBase");
inline const QString kRecentValue = QStringLiteral("recentdb");
inline const QString kContactSection = QStringLiteral("contact");
inline const QString kDBFileValue = QStringLiteral("DBFile");
inline const QString kSetupSection = QStringLiteral("setup");
inline const QString kAutoApplyDiscountsValue = QStringLiteral("autoApplyDiscounts");
inline const QString kLastPageValue = QStringLiteral("LastPage");
inline const QString kInitSection = QStringLiteral("init");
inline const QString kFirstStartValue = QStringLiteral("FirstStart");

inline constexpr int kRecentDatabaseCount = 10;

// ---- the common section ----

// The values "recentdb0" to "recentdb9" that are not empty, most recent first.
QStringList readRecentDatabases(TAppRegistry& pReg);
// All ten values: the first ten entries of pList, empty values where the list is shorter.
void writeRecentDatabases(TAppRegistry& pReg, const QStringList& pList);
// The position of pPath in pList, where a path not in the list is inserted at the top. An empty path (no database
// set, or one missing at load) is no database: -1, and the list stays as it is.
int placeDatabase(QStringList& pList, const QString& pPath);
// When pText names an existing file it becomes the contact list's active database (true); otherwise nothing
// changes (false).
bool activateDatabase(TBasketRolvane& pContacts, const QString& pText);
// OK on the common page: the recent list; when pText names an existing file the active database and
// "contact"/"DBFile" := pText; then "setup"/"autoApplyDiscounts" := False.
void saveCommon(TAppRegistry& pReg, TBasketRolvane& pContacts, const QStringList& pList, const QString& pText);

// ---- the dealer and the sales person ----

// The list's contact pKey ("dealer" or "consultant"; added when missing), deviant, with the registry's data added.
TBaseContactItem& loadFixedContact(TBasketRolvane& pContacts, const QString& pKey);
// The dealer into the registry (when pToRegistry), then, deviant, into the project's document.
void storeDealer(TBasketRolvane& pContacts, TBaseContactItem& pDealer, bool pToRegistry);
// The sales person into the registry; true when an entry of pSalesPerson differs from what was stored before
// (letter case aside; a field cleared that was stored non-empty differs).
bool storeSalesPerson(TBasketRolvane& pContacts, TBaseContactItem& pSalesPerson);

// The project's copy of the two fixed contacts as a new project and a closed Organizer dialog need it: both read
// from the registry, the dealer written into the document (the sales person only refreshed). Nothing while no
// host application is attached.
void updateProject(TORGGlobal& pGlobal);

// The sales person's display name: first and last name, the last name alone without a first name, the sales
// person's ID when both are empty.
QString salesPersonName(const TBaseContactItem& pSalesPerson);

// The sales person from the registry (the list's "consultant", deviant); with pSaveToPrj also into the project's
// document and the host's project settings (writeSalesPersonToProject). Returns salesPersonName.
QString updateOIC(TORGGlobal& pGlobal, bool pSaveToPrj);

// pName as person in charge, the sales person's ID as customer number (when ProjectSettingsCustomer is offered) and
// the address block (when ProjectSettingsAddress is offered; the postcode is not written, the mobile number comes
// from "mobile"). Each property is written only when its current value differs, case-sensitively. Nothing
// without settings.
void writeSalesPersonToProject(const TBaseContactItem& pSalesPerson, const QString& pName,
                               WYICOM::ProjectSettings2* pSettings);

} // namespace orgsetup
