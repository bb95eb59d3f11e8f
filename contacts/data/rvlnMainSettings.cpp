/*
 * Reads the main window's layout switches and new-file presets from an INI file, and keeps the
 * list of recent databases in the registry store. The settings start from the struct's defaults
 * and are replaced key by key. The recent list is changed in memory only and reaches the store
 * when save is called.
 */
#include "contacts/data/rvlnMainSettings.h"

#include "foundation/AppRegistry.h"
#include "foundation/IniFiles32.h"
#include "foundation/fFileUtils.h"

#include <QFileInfo>

namespace rvln {

namespace {

const QString kRecentSection = QStringLiteral("QZVContactBase");

QString recentKey(int pIndex)
{
    return QStringLiteral("recentdb") + QString::number(pIndex);
}

} // namespace

QString defaultMainIniPath()
{
    return getModulePath(false) + QStringLiteral("rolvane.ini");
}

TRvln_Layout readMainSettings(const QString& pIniPath)
{
    TRvln_Layout layout;
    // isFile is also false for a folder of that name, which gives the defaults too.
    if (!QFileInfo(pIniPath).isFile())
        return layout;
    try {
        // Cached: the file is only read, never written back.
        const std::unique_ptr<TIniFile32> ini = TIniFile32::CreateCached(pIniPath, false, false);
        const QString section = QStringLiteral("layout");
        layout.Statistics = ini->ReadBool(section, QStringLiteral("statistics"), layout.Statistics);
        layout.TableView = ini->ReadBool(section, QStringLiteral("tableview"), layout.TableView);
        layout.Exports = ini->ReadBool(section, QStringLiteral("exports"), layout.Exports);
        layout.Textblocks = ini->ReadBool(section, QStringLiteral("textblocks"), layout.Textblocks);
        layout.Discounts = ini->ReadBool(section, QStringLiteral("discounts"), layout.Discounts);
        // Compared as text, so a 2, which turns the switches above on, leaves this one off.
        layout.AddFields = ini->ReadString(section, QStringLiteral("addfields"), QStringLiteral("0")) == u"1";
        const QString presets = QStringLiteral("presets");
        // Mind the key names: "defaultsector" holds the sector's name, while "defaultsectorname"
        // fills its comment.
        layout.Presets.SectorName =
            ini->ReadString(presets, QStringLiteral("defaultsector"), layout.Presets.SectorName);
        layout.Presets.SectorComment =
            ini->ReadString(presets, QStringLiteral("defaultsectorname"), layout.Presets.SectorComment);
    } catch (const std::exception&) {
        // A fresh object, because layout may already hold values read before the exception.
        return TRvln_Layout();
    }
    return layout;
}

void setContactManagerIdentity(TAppRegistry& pRegistry)
{
    pRegistry.setCompany(QStringLiteral("Corvath"));
    pRegistry.setApplication(QStringLiteral("tKal.Organizer"));
    pRegistry.setVersion(QStringLiteral("1.0"));
}

void TRecentFiles::load(TAppRegistry& pRegistry)
{
    FFiles.clear();
    for (int i = 0; i < kKept; ++i) {
        // Gaps close up: if only recentdb0 and recentdb2 hold paths, they become entries 0 and 1.
        const QString path = pRegistry.getSettingKey(kRecentSection, recentKey(i));
        if (!path.isEmpty())
            FFiles.append(path);
    }
}

void TRecentFiles::save(TAppRegistry& pRegistry) const
{
    // Writes all ten values even for a short list, so that entries of an earlier, longer one are
    // blanked.
    for (int i = 0; i < kKept; ++i)
        pRegistry.setSettingKey(kRecentSection, recentKey(i), i < FFiles.size() ? FFiles[i] : QString());
}

void TRecentFiles::moveToFront(const QString& pPath)
{
    // Removing first keeps a path from appearing twice: moving C in A, B, C gives C, A, B. The
    // list is not cut here; save drops what lies past kKept.
    remove(pPath);
    FFiles.prepend(pPath);
}

void TRecentFiles::remove(const QString& pPath)
{
    FFiles.removeAll(pPath);
}

} // namespace rvln
