/*
 * Supplies the Organizer dialog with data and decisions. Header fields and project information go
 * straight to and from the host through the basket manager, with a missing project turned into an
 * exception before any field is touched. The recent states are a list the caller holds: it is read
 * from the registry, changed in memory by enterState and kept only once writeRecentStates is
 * called. The remaining functions compute a result from their arguments, the module's formats and
 * the file system.
 */
#include "organizer/control/OrganizerDialogData.h"

#include "organizer/control/RecentList.h"

#include "foundation/AppRegistry.h"
#include "foundation/FormatSettings.h"
#include "foundation/qzvGetText.h"
#include "organizer/framework/cPluginBskManager.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"
#include "typelibs/WYICOM_TLB.h"

#include <QFileInfo>
#include <QTime>

#include <cmath>
#include <stdexcept>

namespace orgdialog {

namespace {

using WYICOM::ProjectSettings;
using WYICOM::ProjectSettings2;

const QString kRecentSection = QStringLiteral("Recent");
const QString kStateValue = QStringLiteral("PrjState");

// The current project's settings; without a project the host's answer to the basket request is the error.
com::ComPtr<ProjectSettings2> requireSettings(const TPluginBasketManager& pManager)
{
    com::ComPtr<ProjectSettings2> settings = pManager.getProjectSettings();
    if (settings)
        return settings;
    // Called for the exception it may raise; its result is dropped. If it returns normally, the
    // general error below is thrown, so callers can dereference the returned pointer without a
    // check.
    pManager.getBasket();
    throw EBasketManagerError(translateText(QStringLiteral("Get current basket project settings failed.")));
}

com::ComPtr<WYICOM::Project> requireProject(const TPluginBasketManager& pManager)
{
    com::ComPtr<WYICOM::Project> project;
    // Both the wrapper and its interface may be null. The project then stays null and takes the
    // same error path as a host without a current project.
    if (const TProjectManagerWrapper* pm = pManager.BskPM(); pm && pm->DefaultInterface())
        com::OleCheck(pm->DefaultInterface()->get_CurrentProject(project.put()));
    if (project)
        return project;
    pManager.getBasket();
    throw EBasketManagerError(translateText(QStringLiteral("Get current basket project settings failed.")));
}

QString readText(ProjectSettings& pSettings, HRESULT (ProjectSettings::*pGetter)(BSTR*))
{
    // The holder receives the string the getter hands out and releases it on leaving, also when
    // OleCheck throws.
    com::BStr value;
    com::OleCheck((pSettings.*pGetter)(value.put()));
    return com::toQString(value);
}

// Days since 1899-12-30; the fraction is the time of day, also before that day.
QDateTime fromOleDate(DATE pValue)
{
    // NaN and infinity cannot be converted to an integer day count, so they give an invalid
    // QDateTime.
    if (!std::isfinite(pValue))
        return QDateTime();
    // The day part is cut towards zero and the fraction taken without its sign, because the time
    // of day counts forward even for negative values. -1.25 gives day -1 and fraction 0.25, which
    // is 1899-12-29 06:00; rounding down would give day -2 and the wrong time.
    const double days = std::trunc(pValue);
    const double fraction = std::fabs(pValue - days);
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    const int msecs = static_cast<int>(std::llround(fraction * 86400000.0)) % 86400000;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs));
}

} // namespace

TProjectHeader readHeader(const TPluginBasketManager& pManager)
{
    const com::ComPtr<ProjectSettings2> settings = requireSettings(pManager);
    TProjectHeader header;
    header.ProjectName = readText(*settings, &ProjectSettings::get_ProjectName);
    header.ProjectNumber = readText(*settings, &ProjectSettings::get_ProjectNumber);
    header.PersonInCharge = readText(*settings, &ProjectSettings::get_PersonInCharge);
    header.ExternalRefNumber = readText(*settings, &ProjectSettings::get_ExternalRefNumber);
    header.ExternalRefText = readText(*settings, &ProjectSettings::get_ExternalRefText);
    header.Description = readText(*settings, &ProjectSettings::get_Description);
    return header;
}

void writeHeader(const TPluginBasketManager& pManager, const TProjectHeader& pHeader)
{
    // The table pairs a setter with a pointer into pHeader, so no text is copied until its turn
    // comes. The order of the rows is the order in which the host sees the writes.
    const std::pair<HRESULT (ProjectSettings::*)(BSTR), const QString*> fields[] = {
        {&ProjectSettings::put_ProjectName, &pHeader.ProjectName},
        {&ProjectSettings::put_ProjectNumber, &pHeader.ProjectNumber},
        {&ProjectSettings::put_PersonInCharge, &pHeader.PersonInCharge},
        {&ProjectSettings::put_ExternalRefNumber, &pHeader.ExternalRefNumber},
        {&ProjectSettings::put_ExternalRefText, &pHeader.ExternalRefText},
        {&ProjectSettings::put_Description, &pHeader.Description},
    };
    for (const auto& [setter, value] : fields) {
        const com::ComPtr<ProjectSettings2> settings = requireSettings(pManager);
        const com::BStr bstr(value->toStdU16String());
        // A failure throws here and ends the loop: the fields before it are already in the host,
        // the later ones keep their old text.
        com::OleCheck(((*settings).*setter)(bstr.get()));
    }
}

TProjectInfo readProjectInfo(const TPluginBasketManager& pManager)
{
    const com::ComPtr<WYICOM::Project> project = requireProject(pManager);
    TProjectInfo info;
    com::BStr fileName;
    com::OleCheck(project->get_FileName(fileName.put()));
    info.FileName = com::toQString(fileName);
    DATE created = 0;
    DATE modified = 0;
    com::OleCheck(project->get_CreationDate(&created));
    com::OleCheck(project->get_ModificationDate(&modified));
    info.CreationDate = fromOleDate(created);
    info.ModificationDate = fromOleDate(modified);
    return info;
}

QString dateTimeText(const QDateTime& pValue)
{
    const TFormatSettings& format = moduleFormatSettings();
    return pValue.toString(format.ShortDateFormat + u' ' + format.LongTimeFormat);
}

QStringList readRecentStates(TAppRegistry& pReg)
{
    QStringList states;
    // The first spelling met wins, which is the more recent one: stored values "Open", "Sent",
    // "open" give "Open", "Sent".
    for (const QString& state : recentlist::read(pReg, kRecentSection, kStateValue, kRecentStateCount))
        if (!states.contains(state, Qt::CaseInsensitive))
            states.append(state);
    return states;
}

void writeRecentStates(TAppRegistry& pReg, const QStringList& pStates)
{
    recentlist::write(pReg, kRecentSection, kStateValue, kRecentStateCount, pStates);
}

QString enterState(QStringList& pStates, const QString& pText)
{
    const QString state = pText.trimmed();
    if (state.isEmpty())
        return state;
    // The index distinguishes three cases: -1 for a new state, 0 for one already first, above 0
    // for one to be moved up.
    qsizetype found = -1;
    for (qsizetype i = 0; i < pStates.size() && found < 0; ++i)
        if (pStates[i].compare(state, Qt::CaseInsensitive) == 0)
            found = i;
    // The old entry is removed before the new one is inserted, since inserting first would shift
    // its index. With "Open", "Closed", "Won" and the input " closed ", index 1 is removed and the
    // list becomes "closed", "Open", "Won", so the newly typed spelling replaces the old one.
    if (found > 0)
        pStates.removeAt(found);
    if (found != 0)
        pStates.prepend(state);
    // This is the text as typed, which can differ in case from the list: with "Open" already
    // first, "open" is returned while the list keeps "Open".
    return state;
}

bool deliveryPriorToOrder(const QDate& pOrder, const QDate& pDelivery)
{
    // Only calendar days are compared, so a time of day cannot trigger the warning.
    return pDelivery < pOrder;
}

TDatabaseInfo databaseInfo(const QString& pPath)
{
    TDatabaseInfo info;
    info.Caption = translateText(QStringLiteral("Active contact database")) + QStringLiteral(": ");
    const QFileInfo file(pPath);
    // A directory fails this test just as a missing file does. The file is not opened, so its
    // content plays no part in the text shown.
    if (pPath.isEmpty() || !file.isFile()) {
        info.Hint = translateText(QStringLiteral("Check Organizer settings dialog"));
        info.Caption += translateText(QStringLiteral("no database specified")).toUpper() + u'!';
    } else {
        info.Hint = pPath;
        info.Caption += file.fileName();
    }
    return info;
}

} // namespace orgdialog
