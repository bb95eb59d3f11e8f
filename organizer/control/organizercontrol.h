#pragma once
// organizercontrol: TORGPluginController, the Organizer on top of the plug-in framework. It registers the
// Organizer's six host actions and dispatches them, attaches the plug-in to the host when the plug-in object is
// initialised (basket manager, document access, discount applier, project and item handlers, plug-in message bus),
// keeps the project's dates and state (TOrgPrjSettings, with their document storage and the project numbers),
// moves the header discounts of older projects into the host's header calculation, coordinates discount requests
// with other plug-ins over the bus and configures the host's report module.
//
// One controller at a time, for the initialised plug-in object that created it; it is made and freed by the three
// class-level handlers of TXQBBasePlugin, which installOrganizerController() stores (the module does so at load).
// Used by the module entry and, through PluginController(), by the tests. Depends on the framework, the globals,
// the contact list, the discount applier, the legacy header discounts, the data module, the Organizer and settings
// dialogs it opens (organizer/ui), the export and the dialog layer.
// Host user-interface thread only.

#include "organizer/control/OrgPrjSettings.h"
#include "organizer/framework/xqb_pluginmessage.h"

#include <QString>

#include <memory>

class TXQBBasePlugin;
class TXQBPlugin;
class TRolvaneDiscounts;
namespace WYICOM {
struct Project;
}
namespace XQBServer {
struct VetoableActionInfo;
}

// Action keys, in registration order.
namespace OrgActions {
inline const QString ShowDialog = QStringLiteral("plugin::organizer::ShowDialog");
inline const QString UpdateDiscountsSelected = QStringLiteral("plugin::organizer::updateDiscountsSelected");
inline const QString ShowRolvane = QStringLiteral("plugin::organizer::ShowRolvane");
inline const QString ShowOrganizerSettings = QStringLiteral("plugin::organizer::ShowOrganizerSettings");
inline const QString ExportSOX = QStringLiteral("plugin::organizer::exportSOX");
inline const QString SendPrjMail = QStringLiteral("plugin::organizer::sendPrjMail");
} // namespace OrgActions

// Texts on the plug-in message bus; other plug-ins and the host's report module rely on them as they are.
namespace OrgBusTexts {
inline constexpr const char* CheckDiscountsResponsibility = "VANT-Discounts:checkDiscountsResponsibility";
inline constexpr const char* HandleDiscountsSelected = "VANT-Discounts:handleDiscountsSelected";
inline constexpr const char* HandleDiscountsSpecific = "VANT-Discounts:handleDiscountsSpecific";
inline constexpr const char* ConfigureHideTextTab = "VANT-RM:configure -hideTextTab";
inline constexpr const char* ConfigureAppKey = "VANT-RM:configure -appKey T-ORG";
inline constexpr const char* MakePersistent = "RMEvent::MakePersistent";
} // namespace OrgBusTexts

class TORGPluginController {
public:
    // Registers the six actions in the plug-in's action list and makes sure the data module exists.
    explicit TORGPluginController(TXQBPlugin* pPlugin);
    ~TORGPluginController();
    TORGPluginController(const TORGPluginController&) = delete;
    TORGPluginController& operator=(const TORGPluginController&) = delete;

    // Attaches to the host. Throws when the basket manager cannot attach (the plug-in's Initialize then fails).
    void init();

    // The operations of the actions; True when they did their work.
    bool showOrganizerDialog();
    bool showOrganizerSettings();
    bool showRolvane();
    bool exportSOXFile();
    bool sendPrjMail();
    bool applyDiscountsSelected();
    bool applyDiscountsSpecific(const QString& pItemID);

    // Writes the dates and state into the project document (nothing while the basket manager is detached).
    void updateOrganizerSettings();
    // The next number from the "setup" settings, advancing the counter; empty when numbering is off.
    QString nextProjectNumber();
    void initNewProject();

    // Handlers of the host's events and of the bus.
    void doProjectLoaded(WYICOM::Project* pProject);
    void doProjectAboutToBeSaved(WYICOM::Project* pProject);
    void doProjectNameChanged(WYICOM::Project* pProject);
    void doProjectClosed(WYICOM::Project* pProject);
    void doVetoableAction(XQBServer::VetoableActionInfo* pInfo);
    void doAddTableItem(const QString& pItemId, const QString& pBeforeId);
    void doUpdateItem(const QString& pItemId, int pFlags);
    void doPluginMessage(const PPMDispatchData& pData, bool& pHandled);

    TOrgPrjSettings& OrgPrjSettings() { return FOrgPrjSettings; }
    bool AutoApplyDiscounts() const { return FAutoApplyDiscounts; }
    TXQBPlugin* Plugin() const { return FPlugin; }

    // The class-level handlers.
    static bool doActionExecute(const QString& pActionKey);
    static void doPluginInitialized(TXQBBasePlugin* pPlugin);
    static void doPluginFinalize(TXQBBasePlugin* pPlugin);

private:
    // The discount request's frame: the running mark, the responsibility question, the handle message.
    template <typename Apply>
    bool runDiscountRequest(const char* pHandleText, void* pHandleData, Apply&& pApply);
    void configureReportModule();
    // Moves the header discounts older versions kept in the document into the current basket's header calculation.
    void transferLegacyHeaderDiscounts();

    TXQBPlugin* FPlugin;
    std::unique_ptr<TRolvaneDiscounts> FRvlnDscnts;
    TOrgPrjSettings FOrgPrjSettings;
    bool FAutoApplyDiscounts = false;
    bool FListening = false;
};

// The controller of the initialised plug-in object, or null.
TORGPluginController* PluginController();

// Stores the three class-level handlers in TXQBBasePlugin; the module does this at load, and removes them at
// unload. Tests that create plug-in objects in their own process call it themselves.
void installOrganizerController();
void uninstallOrganizerController();
