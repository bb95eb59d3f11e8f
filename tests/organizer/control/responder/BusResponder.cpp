// A second plug-in for the controller's black-box tests: another module on the plug-in message bus (its own copy
// of the bus unit, opened RTLD_LOCAL like every plug-in), built on the same plug-in framework as the Organizer.
// It answers "VANT-Discounts:checkDiscountsResponsibility" with the number in BUS_RESPONDER_ANSWER (no answer when
// unset), writes every bus text it receives to the file BUS_RESPONDER_LOG ("bus:<text>" per line), and offers two
// actions that play the host's report module and project manager: "responder::makePersistent" sends
// "RMEvent::MakePersistent", "responder::newProject" asks the host's project manager for a new project.
// In-process COM server, ProgID "busresponder.Plugin".

#include "organizer/framework/xqb_baseaction.h"
#include "organizer/framework/xqb_plugin.h"
#include "organizer/framework/xqb_pluginmessager.h"
#include "platform/com/com.h"
#include "tests/support/TestPlugin.h"

#include <cstdlib>
#include <string>

using namespace XQBServer;

namespace {

constexpr CLSID CLSID_BusResponder = com::guidLiteral("{5E0B7C1A-94D2-4F63-8A1B-3C7D2E9F0A46}");
constexpr GUID LIBID_BusResponder = com::guidLiteral("{A7C3E2B1-6D4F-4A58-9E0C-1B2D3F4A5C67}");

void journal(const std::string& pLine)
{
    testplugin::appendLine("BUS_RESPONDER_LOG", pLine);
}

void onBusMessage(void*, const PPMDispatchData& pData, bool&)
{
    const std::string text(pluginMessageText(*pData));
    journal("bus:" + text);
    const char* answer = std::getenv("BUS_RESPONDER_ANSWER");
    if (answer && text == "VANT-Discounts:checkDiscountsResponsibility")
        pData->Result = std::atoi(answer);
}

HWND findHostWindow(XQSApplication* pApp)
{
    com::BStr title;
    com::OleCheck(pApp->get_ApplicationName(title.put()));
    return testplugin::findHostWindow(title.toU16());
}

HRESULT createResponder(REFIID riid, void** object)
{
    auto plugin = com::make<TXQBPlugin>();
    plugin->OnPluginInitialized = [](TXQBBasePlugin* pPlugin) {
        auto* self = static_cast<TXQBPlugin*>(pPlugin);
        for (const char16_t* key : {u"responder::makePersistent", u"responder::newProject"})
            self->Actions()->addAction(com::make<TXQBBaseAction>(QString::fromUtf16(key)).get());
        initPluginMessager(findHostWindow(self->App()), TPMDispatcher::proc(&onBusMessage));
    };
    TXQBPlugin* raw = plugin.get();
    plugin->OnActionExecute = [raw](const QString& pKey) {
        journal("action:" + pKey.toStdString());
        if (pKey == QLatin1String("responder::makePersistent")) {
            sendPluginMessage("RMEvent::MakePersistent");
            return true;
        }
        if (pKey == QLatin1String("responder::newProject")) {
            com::ComPtr<WYICOM::_ProjectManager> manager;
            com::OleCheck(raw->App()->get_ProjectManager(manager.put()));
            com::OleCheck(manager->NewProject());
            return true;
        }
        return false;
    };
    plugin->OnPluginFinalize = [](TXQBBasePlugin*) { donePluginMessager(); };
    return plugin->QueryInterface(riid, object);
}

com::ClassRegistration g_responderClass(CLSID_BusResponder, &createResponder);

} // namespace

com::TypeLibDescription com::serverTypeLibrary()
{
    return testplugin::pluginTypeLibrary(
        u"busresponder", LIBID_BusResponder, u"Bus responder test plug-in", CLSID_BusResponder);
}
