#pragma once
// rvlnMainSettings: the main window's two settings stores. "rolvane.ini" beside the module, read once when the
// window is made and never written (a missing file or key gives the default; a boolean is an integer, 0 false,
// any other number true, anything else counts as missing); and the recent-database list in the registry store of
// the fixed identity (section "QZVContactBase", values "recentdb0" to "recentdb9", most recent first), which the
// Organizer's settings dialog reads as well. Depends on the foundation's INI file and registry store and the
// new-file presets; no widgets.

#include "contacts/db/rvlnNewDatabase.h"

#include <QString>
#include <QStringList>

class TAppRegistry;

namespace rvln {

struct TRvln_Layout {
    bool Statistics = false; // View > Statistics
    bool TableView = false;  // View > Tables
    bool Exports = false;    // File > Export
    bool Textblocks = false; // Edit > Textblocks
    bool Discounts = true;   // Edit > Discounts and the Discounts page
    bool AddFields = false;  // the "More >>" buttons (only the text "1" shows them)
    TNewDatabasePresets Presets;
};

// "rolvane.ini" in the module's folder.
QString defaultMainIniPath();
// The settings of the file; defaults for what it lacks, all defaults when it is missing or cannot be read.
TRvln_Layout readMainSettings(const QString& pIniPath);

// The identity of the contact manager's registry store.
void setContactManagerIdentity(TAppRegistry& pRegistry);

// The recent-database list. Paths compare exactly: Linux file names are case-sensitive.
class TRecentFiles {
public:
    static constexpr int kKept = 10;

    // The non-empty texts of recentdb0 to recentdb9, in that order.
    void load(TAppRegistry& pRegistry);
    // recentdb0 to recentdb9 := the first ten entries, the empty text for the rest.
    void save(TAppRegistry& pRegistry) const;

    // To the front; an equal entry goes first.
    void moveToFront(const QString& pPath);
    void remove(const QString& pPath);
    const QStringList& files() const { return FFiles; }

private:
    QStringList FFiles;
};

} // namespace rvln
