/*
 * Links the message bus with the basket manager in both directions: incoming messages set or clear
 * the project-changed flag, and the manager's notification goes out as a bus message. Progress
 * reports drive the wait dialog on a separate path. The constructor sets the bus handlers first
 * and then connects the manager, which must be connected again after a detach.
 */
#include "organizer/control/frmDM.h"

#include "foundation/cLog.h"
#include "foundation/fAppLogInt.h"
#include "foundation/frmStandBy.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/global.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <algorithm>

namespace {

// Looked up on each use and not kept, so callers must expect null while the globals are absent.
TPluginBasketManager* basketManager()
{
    TORGGlobal* global = ORGGlobal();
    return global ? global->BskMan() : nullptr;
}

// The hint of the control under the mouse, as the class library's application keeps it.
QString applicationHint()
{
    // Starts at the innermost widget and climbs to its parents, so a control without a tooltip
    // takes the nearest ancestor's.
    for (QWidget* w = QApplication::widgetAt(QCursor::pos()); w; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty())
            return w->toolTip();
    }
    return QString();
}

} // namespace

TDM::TDM(QObject* pOwner) : QObject(pOwner), AppEvents(new TAppEvents(this))
{
    AppEvents->setObjectName(QStringLiteral("AppEvents"));
    AppEvents->setOnMessage([this](TAppEvents* pSender, TAppMessage& pMsg) { return AppEventsMessage(pSender, pMsg); });
    AppEvents->setOnProgress([this](TAppEvents* pSender, int pVal) { return AppEventsProgress(pSender, pVal); });
    DataModuleCreate();
}

TDM::~TDM()
{
    // The notification calls into this object; nobody else sets it.
    if (TPluginBasketManager* manager = basketManager())
        manager->setOnProjectChanged(nullptr);
}

void TDM::DataModuleCreate()
{
    // Checked once, at creation: logging enabled later does not add these exclusions.
    if (isAppLogEnabled()) {
        if (TLogger* logger = getAppLogger()) {
            logger->excludeSymbol(QStringLiteral("frmDM"));
            logger->excludeSymbol(QStringLiteral("fDialogs"));
        }
    }
    connectBasketManager();
}

void TDM::connectBasketManager()
{
    if (TPluginBasketManager* manager = basketManager())
        manager->setOnProjectChanged([this](WYICOM::Project* pProject) { ProjectChangedNotify(pProject); });
}

bool TDM::AppEventsMessage(TAppEvents*, TAppMessage& pMsg)
{
    TPluginBasketManager* manager = basketManager();
    if (!manager)
        return true;
    switch (pMsg.ID) {
    case APPMSG_SETTINGS_EDITED:
        manager->setProjectChanged(true);
        break;
    case APPMSG_PROJECT_SETTINGS_STORED:
    case APPMSG_LOAD_PROJECT_SETTINGS:
        manager->setProjectChanged(false);
        break;
    // APPMSG_PROJECT_CHANGED falls through here, so this object's own announcement never alters
    // the flag again.
    default:
        break;
    }
    // The other listeners of the bus see every message too.
    return true;
}

bool TDM::AppEventsProgress(TAppEvents*, int pVal)
{
    // Caps the upper end only: 130 becomes 100 and closes the dialog, while 99 leaves it open
    // until a later report.
    const int progress = std::min(pVal, 100);
    showStandby(applicationHint(), progress);
    if (progress == 100)
        hideStandby();
    return true;
}

void TDM::ProjectChangedNotify(WYICOM::Project*)
{
    AppEvents->postMessage(APPMSG_PROJECT_CHANGED);
}
