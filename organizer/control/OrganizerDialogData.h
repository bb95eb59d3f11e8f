#pragma once
// OrganizerDialogData: the Organizer dialog's rules that need no widget. The project's header fields in the host's
// project settings and the read-only project information; the recent project states in the registry ("Recent",
// "PrjState0" to "PrjState4", most recent first) and how a state entered by the user joins them; when the date
// warning is due; the bottom line's text on the active contact database. Used by organizer/ui/org_dialog; depends
// on the basket manager, the registry store, the module's format settings and the translation facade; no widgets.
//
// Host failures raise. Without a current project the header fields cannot be read: the host's own answer to the
// basket request says why, and that error is raised.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TAppRegistry;
class TPluginBasketManager;

// The project header as the host keeps it in its project settings.
struct TProjectHeader {
    QString ProjectName;
    QString ProjectNumber;
    QString PersonInCharge;
    QString ExternalRefNumber;
    QString ExternalRefText;
    QString Description;
};

// What the dialog shows of the project itself.
struct TProjectInfo {
    QString FileName;
    QDateTime CreationDate;
    QDateTime ModificationDate;
};

// The bottom line on the active contact database.
struct TDatabaseInfo {
    QString Caption;
    QString Hint;
};

namespace orgdialog {

inline constexpr int kRecentStateCount = 5;

TProjectHeader readHeader(const TPluginBasketManager& pManager);
// The six fields in the order of TProjectHeader, each through the project settings asked anew.
void writeHeader(const TPluginBasketManager& pManager, const TProjectHeader& pHeader);
TProjectInfo readProjectInfo(const TPluginBasketManager& pManager);

// A date and time in the module's format (short date, then the long time).
QString dateTimeText(const QDateTime& pValue);

// The stored states that are not empty, each once (letter case aside), most recent first.
QStringList readRecentStates(TAppRegistry& pReg);
// All five values: the first five entries, empty values where the list is shorter.
void writeRecentStates(TAppRegistry& pReg, const QStringList& pStates);
// A state the user entered: trimmed; an empty one changes nothing and gives the empty text. Otherwise it stands
// first in pStates (an entry equal to it, letter case aside, is moved there; a new one is inserted there; an
// entry already first stays as it is) and the trimmed text is returned.
QString enterState(QStringList& pStates, const QString& pText);

// The warning is due when the delivery is earlier than the order; the same day is fine.
bool deliveryPriorToOrder(const QDate& pOrder, const QDate& pDelivery);

// "Active contact database: " and the file name, with the full path as hint; for an empty path or one naming no
// file the capitalised "no database specified" with "!", and the hint to check the settings dialog.
TDatabaseInfo databaseInfo(const QString& pPath);

} // namespace orgdialog
