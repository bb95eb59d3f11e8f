#include "organizer/control/organizercontrol.h"

#include "organizer/contacts/cBKDiscounts.h"
#include "organizer/contacts/cBasketRolvane.h"
#include "organizer/contacts/rvln_discounts.h"
#include "organizer/framework/cPluginBskManager.h"
#include "organizer/framework/cVANTBasketDOM.h"
#include "organizer/framework/xqb_baseaction.h"
#include "organizer/framework/xqb_plugin.h"
#include "organizer/framework/xqb_pluginmessager.h"
#include "organizer/framework/global.h"
#include "organizer/control/frmDM.h"
#include "organizer/export/frmDMExport.h"
#include "organizer/ui/org_dialog.h"
#include "organizer/ui/setup.h"

#include "foundation/ActivationContext.h"
#include "foundation/fAppLogInt.h"
#include "foundation/fCursors.h"
#include "foundation/fDialogs.h"
#include "foundation/fFileUtils.h"
#include "foundation/fSystem.h"
#include "foundation/qzvGetText.h"
#include "platform/com/Holders.h"
#include "platform/qtcom/QStringBstr.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>

#include <stdexcept>

using namespace XQBServer;

namespace {

// The unit's state: the controller of the initialised plug-in, the data module, and the running mark of a
// discount request (module-wide: a nested request of any controller must see it).
TORGPluginController* g_controller = nullptr;
bool g_discountRequestRunning = false;

// Made by the first controller and kept for the module's life. A function-local static: it goes before the
// statics of the units it uses (the module message bus).
TDM& dataModule()
{
    static const std::unique_ptr<TDM> module = std::make_unique<TDM>();
    return *module;
}

const QString kLogFacility = QStringLiteral("organizercontrol");
const QString kHideModuleProperty = QStringLiteral("qzv.mobix.dralto.HideModule");

// Bit of IBasketViewEvents::ItemUpdated's flags that asks for the item's discounts.
constexpr int kItemUpdateDiscounts = 0x10;
// Below this debug level the Organizer hides a host module.
constexpr int kHideModuleDebugLevel = 50;

const QString kActionKeys[] = {OrgActions::ShowDialog, OrgActions::UpdateDiscountsSelected,
                               OrgActions::ShowRolvane, OrgActions::ShowOrganizerSettings,
                               OrgActions::ExportSOX, OrgActions::SendPrjMail};

TORGGlobal& globals()
{
    TORGGlobal* global = ORGGlobal();
    if (!global)
        throw std::logic_error("The Organizer's globals are not there.");
    return *global;
}

// The running mark of a discount request; removed on every way out.
class TDiscountRequestMark {
public:
    TDiscountRequestMark() { g_discountRequestRunning = true; }
    ~TDiscountRequestMark() { g_discountRequestRunning = false; }
    TDiscountRequestMark(const TDiscountRequestMark&) = delete;
    TDiscountRequestMark& operator=(const TDiscountRequestMark&) = delete;
};

void processPendingMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void onPluginMessage(void* pObject, const PPMDispatchData& pData, bool& pHandled)
{
    static_cast<TORGPluginController*>(pObject)->doPluginMessage(pData, pHandled);
}

TPMDispatcher::TDPProc pluginMessageListener(TORGPluginController* pController)
{
    return TPMDispatcher::proc(&onPluginMessage, pController);
}

} // namespace

TORGPluginController::TORGPluginController(TXQBPlugin* pPlugin) : FPlugin(pPlugin)
{
    if (!pPlugin || !pPlugin->Actions())
        throw std::invalid_argument("The Organizer needs an initialised plug-in object.");
    for (const QString& key : kActionKeys)
        pPlugin->Actions()->addAction(com::make<TXQBBaseAction>(key).get());
    dataModule();
}

TORGPluginController::~TORGPluginController()
{
    if (FListening) {
        if (TPMDispatcher* dispatcher = getPluginMessageDispatcher())
            dispatcher->delListener(pluginMessageListener(this));
    }
    if (FPlugin) {
        FPlugin->OnAddTableItem = nullptr;
        FPlugin->OnUpdateItem = nullptr;
    }
    // The relays and the vetoable-action handler point into this controller.
    if (TORGGlobal* global = ORGGlobal())
        global->BskMan()->destroyBasket();
}

void TORGPluginController::init()
{
    XQSApplication* app = FPlugin->App();
    if (const auto app2 = com::try_query<XQSApplication2>(app)) {
        if (getDebugLevel() < kHideModuleDebugLevel)
            com::OleCheck(app2->SetProperty(com::toBStr(kHideModuleProperty).get(),
                                            com::BStr(u"true").get()));
    }
    TORGGlobal& global = globals();
    TPluginBasketManager& manager = *global.BskMan();
    const bool attached = manager.initBasket(app);
    global.BskDOM()->setBasket(app);
    if (!attached || !manager.BskApp())
        throw std::runtime_error(translateText(QStringLiteral("XQB server could not be initialized.")).toStdString());
    manager.BskApp()->OnVetoableAction = [this](VetoableActionInfo* pInfo) { doVetoableAction(pInfo); };
    // A detach of an earlier plug-in object cleared the data module's notification.
    dataModule().connectBasketManager();

    FRvlnDscnts = std::make_unique<TRolvaneDiscounts>();
    FRvlnDscnts->setXQSApp(app);
    FRvlnDscnts->setRolvane(global.Rolvane());

    manager.setOnProjectLoaded([this](WYICOM::Project* pProject) { doProjectLoaded(pProject); });
    manager.setOnProjectAboutToBeSaved([this](WYICOM::Project* pProject) { doProjectAboutToBeSaved(pProject); });
    manager.setOnProjectClosed([this](WYICOM::Project* pProject) { doProjectClosed(pProject); });
    manager.setOnProjectNameChanged([this](WYICOM::Project* pProject) { doProjectNameChanged(pProject); });

    FPlugin->OnAddTableItem = [this](const QString& pItemId, const QString& pBeforeId) {
        doAddTableItem(pItemId, pBeforeId);
    };
    FPlugin->OnUpdateItem = [this](const QString& pItemId, int pFlags) { doUpdateItem(pItemId, pFlags); };

    initPluginMessager(global.getXQBWindow(), pluginMessageListener(this));
    FListening = true;
}

// ---- actions ----

bool TORGPluginController::showOrganizerDialog()
{
    TORGGlobal& global = globals();
    const TActivationContext context;
    // Declared before the dialog, so the dialog is released first (its release stores into the project with the
    // dialog as owner of what it opens) and the mark goes on every way out, also when filling raises.
    const auto clearMainForm = qScopeGuard([&global] { global.setMainForm(nullptr); });
    const auto dialog = std::make_unique<TfrmOrganizerDialog>(global.getXQBWindow());
    global.setMainForm(dialog.get());
    dialog->setPrjSettings(&FOrgPrjSettings);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    dialog->updatePrjSettings(&FOrgPrjSettings);
    updateOrganizerSettings();
    return true;
}

bool TORGPluginController::showOrganizerSettings()
{
    const TActivationContext context;
    {
        TfrmORGSetup dialog(nullptr, globals().getXQBWindow());
        dialog.exec();
    }
    FAutoApplyDiscounts = false;
    return true;
}

bool TORGPluginController::showRolvane()
{
    TBasketRolvane& contacts = *globals().Rolvane();
    // Qt has one override cursor per process: the hourglass ends before the window shows, or it would cover it.
    IAutoCursor wait = autoWaitCursor();
    com::ComPtr<Rolvane::IRolvane> manager;
    if (!contacts.createRolvane(manager, contacts.Language()))
        return false;
    const TActivationContext context;
    com::OleCheck(manager->selectActiveDB(com::toBStr(contacts.Database()).get()));
    if (!fileTimeValid(contacts.Database())) {
        com::BStr chosen;
        com::OleCheck(manager->getActiveDB(chosen.put()));
        contacts.setDatabase(com::toQString(chosen));
    }
    wait.reset();
    // The window's modal result tells nothing here.
    manager->showManagerGUI(VARIANT_FALSE);
    return true;
}

bool TORGPluginController::exportSOXFile()
{
    return TdmExport::exportSOXFile();
}

bool TORGPluginController::sendPrjMail()
{
    return TdmExport::sendPrjMail();
}

template <typename Apply>
bool TORGPluginController::runDiscountRequest(const char* pHandleText, void* pHandleData, Apply&& pApply)
{
    if (g_discountRequestRunning) {
        appLog(QStringLiteral("A discount request is already running; the new one does nothing."), omtInfo,
               kLogFacility);
        return false;
    }
    TDiscountRequestMark mark;
    const INT rc = sendPluginMessage(OrgBusTexts::CheckDiscountsResponsibility);
    bool result = false;
    if (rc < 0) {
        appLog(QStringLiteral("Another plug-in refused the discount request (answer %1).").arg(rc), omtInfo,
               kLogFacility);
        return false;
    }
    if (rc > 1) {
        appLog(QStringLiteral("Another plug-in handles the discounts (answer %1).").arg(rc), omtInfo, kLogFacility);
        result = true;
    } else {
        if (globals().Rolvane()->Database().isEmpty())
            appLog(QStringLiteral("No contact database is set; no discounts are applied."), omtInfo, kLogFacility);
        result = pApply();
    }
    if (rc > 0)
        sendPluginMessage(pHandleText, pHandleData);
    processPendingMessages();
    return result;
}

bool TORGPluginController::applyDiscountsSelected()
{
    return runDiscountRequest(OrgBusTexts::HandleDiscountsSelected, nullptr,
                              [this] { return FRvlnDscnts->updateDiscountsSelected(); });
}

bool TORGPluginController::applyDiscountsSpecific(const QString& pItemID)
{
    // The receivers get the item id as zero-terminated wide text, valid while the message is delivered.
    std::u16string itemId = pItemID.toStdU16String();
    return runDiscountRequest(OrgBusTexts::HandleDiscountsSpecific, itemId.data(),
                              [this, &pItemID] { return FRvlnDscnts->updateDiscountsSpecific(pItemID); });
}

// ---- project settings ----

void TORGPluginController::updateOrganizerSettings()
{
    TORGGlobal& global = globals();
    if (global.BskMan()->checkBasket())
        FOrgPrjSettings.writeToDOM(*global.BskDOM());
}

void TORGPluginController::doProjectLoaded(WYICOM::Project* /*pProject*/)
{
    TORGGlobal& global = globals();
    if (!global.BskMan()->checkBasket())
        return;
    FOrgPrjSettings.readFromDOM(*global.BskDOM(), QDateTime::currentDateTime());
    global.Rolvane()->loadAllFromDOM();
    transferLegacyHeaderDiscounts();
    configureReportModule();
}

void TORGPluginController::transferLegacyHeaderDiscounts()
{
    TORGGlobal& global = globals();
    TBKDiscounts discounts;
    discounts.setBasketDOM(global.BskDOM());
    // The old nodes go only once the host holds the lines: a basket without header calculation, or a host call
    // failing half-way, must not lose them (the next load writes the same lines again, so nothing doubles).
    discounts.loadDiscounts(true, false);
    bool offered = false;
    const int transferred = discounts.transferToXQBCalculation(global.BskMan()->getBasket().get(), &offered);
    if (offered)
        discounts.removeDiscountsNodes();
    if (transferred > 0)
        showInfo(translateText(QStringLiteral(
                     "The Organizer calculation has been transferred to the tKal.basket header calculation.")) +
                 QStringLiteral("\r\n") +
                 translateText(
                     QStringLiteral("Please verify the discount and charges values in Header Calculation tab.")));
}

void TORGPluginController::doProjectAboutToBeSaved(WYICOM::Project* /*pProject*/)
{
    updateOrganizerSettings();
}

void TORGPluginController::doProjectNameChanged(WYICOM::Project* pProject)
{
    if (!pProject)
        return;
    com::BStr name;
    com::OleCheck(pProject->get_Name(name.put()));
    if (com::toQString(name).isEmpty())
        initNewProject();
}

void TORGPluginController::doProjectClosed(WYICOM::Project* /*pProject*/) {}

void TORGPluginController::configureReportModule()
{
    sendPluginMessage(OrgBusTexts::ConfigureHideTextTab);
    sendPluginMessage(OrgBusTexts::ConfigureAppKey);
}

void TORGPluginController::initNewProject()
{
    TORGGlobal& global = globals();
    configureReportModule();
    // The previous project's data goes first: a failing number must not leave its customer in the new project.
    FOrgPrjSettings.startNewProject(QDateTime::currentDateTime());
    global.Rolvane()->setActiveContactUID(QString());
    global.Rolvane()->resetContacts();
    FAutoApplyDiscounts = false;

    if (const auto settings = global.BskMan()->getProjectSettings()) {
        com::BStr number;
        com::OleCheck(settings->get_ProjectNumber(number.put()));
        if (com::toQString(number).isEmpty()) {
            const QString next = nextProjectNumber();
            com::OleCheck(settings->put_ProjectNumber(com::toBStr(next).get()));
        }
    }
    // The dealer and the sales person of the settings go into the new project, the sales person also as its
    // person in charge.
    TfrmORGSetup::updatePrj();
    TfrmORGSetup::updateOIC(true);
    global.BskMan()->setProjectChanged(false);
}

QString TORGPluginController::nextProjectNumber()
{
    return TOrgPrjSettings::nextProjectNumber(*globals().Reg());
}

// ---- host events ----

void TORGPluginController::doVetoableAction(VetoableActionInfo* pInfo)
{
    com::BStr key;
    com::OleCheck(pInfo->get_Key(key.put()));
    const QString action = com::toQString(key);
    if (action == QLatin1String("project::SaveAs") && QApplication::activeModalWidget()) {
        com::OleCheck(pInfo->put_Result(-1));
        return;
    }
    static const QString priceActions[] = {QStringLiteral("basket::BasketCalculation::setNetPrice"),
                                           QStringLiteral("basket::BasketCalculation::setGrossPrice"),
                                           QStringLiteral("basket::BasketCalculation::setNetDiscount"),
                                           QStringLiteral("basket::BasketCalculation::setGrossDiscount")};
    for (const QString& price : priceActions) {
        if (action != price)
            continue;
        com::BStr oldValue;
        com::BStr newValue;
        com::OleCheck(pInfo->get_OldValue(oldValue.put()));
        com::OleCheck(pInfo->get_NewValue(newValue.put()));
        if (com::toQString(oldValue) != com::toQString(newValue))
            com::OleCheck(pInfo->put_Result(0));
        return;
    }
    static const QString projectActions[] = {QStringLiteral("project::New"), QStringLiteral("project::Open"),
                                             QStringLiteral("project::Close"), QStringLiteral("project::Save"),
                                             QStringLiteral("project::SaveAs")};
    for (const QString& project : projectActions) {
        if (action == project) {
            com::OleCheck(pInfo->put_Result(0));
            return;
        }
    }
}

void TORGPluginController::doAddTableItem(const QString& pItemId, const QString& /*pBeforeId*/)
{
    if (FAutoApplyDiscounts)
        applyDiscountsSpecific(pItemId);
}

void TORGPluginController::doUpdateItem(const QString& pItemId, int pFlags)
{
    if (FAutoApplyDiscounts && (pFlags & kItemUpdateDiscounts) != 0)
        applyDiscountsSpecific(pItemId);
}

void TORGPluginController::doPluginMessage(const PPMDispatchData& pData, bool& /*pHandled*/)
{
    if (pData && pluginMessageText(*pData) == OrgBusTexts::MakePersistent)
        updateOrganizerSettings();
}

// ---- class-level handlers ----

bool TORGPluginController::doActionExecute(const QString& pActionKey)
{
    TORGPluginController* controller = g_controller;
    if (!controller)
        return false;
    if (pActionKey == OrgActions::ShowDialog)
        return controller->showOrganizerDialog();
    if (pActionKey == OrgActions::ShowOrganizerSettings)
        return controller->showOrganizerSettings();
    if (pActionKey == OrgActions::ShowRolvane)
        return controller->showRolvane();
    if (pActionKey == OrgActions::UpdateDiscountsSelected)
        return controller->applyDiscountsSelected();
    if (pActionKey == OrgActions::ExportSOX)
        return controller->exportSOXFile();
    if (pActionKey == OrgActions::SendPrjMail)
        return controller->sendPrjMail();
    return false;
}

void TORGPluginController::doPluginInitialized(TXQBBasePlugin* pPlugin)
{
    auto* plugin = dynamic_cast<TXQBPlugin*>(pPlugin);
    if (!plugin)
        throw std::invalid_argument("The Organizer runs only in its own plug-in object.");
    // The basket manager, the bus listener and the unit state exist once per module.
    if (g_controller)
        throw std::runtime_error("The Organizer is already running for another plug-in object.");
    auto controller = std::make_unique<TORGPluginController>(plugin);
    g_controller = controller.get();
    try {
        controller->init();
    } catch (...) {
        g_controller = nullptr;
        throw;
    }
    controller.release();
}

void TORGPluginController::doPluginFinalize(TXQBBasePlugin* pPlugin)
{
    // Plug-in objects that never became the Organizer (released before Initialize, or a refused second one)
    // leave the running controller alone.
    if (!g_controller || g_controller->FPlugin != pPlugin)
        return;
    TORGPluginController* controller = g_controller;
    g_controller = nullptr;
    delete controller;
}

TORGPluginController* PluginController()
{
    return g_controller;
}

void installOrganizerController()
{
    ClassOnActionExecute = &TORGPluginController::doActionExecute;
    ClassOnPluginInitialized = &TORGPluginController::doPluginInitialized;
    ClassOnPluginFinalize = &TORGPluginController::doPluginFinalize;
}

void uninstallOrganizerController()
{
    ClassOnActionExecute = nullptr;
    ClassOnPluginInitialized = nullptr;
    ClassOnPluginFinalize = nullptr;
}
