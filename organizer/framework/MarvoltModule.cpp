// The plug-in module marvolt.so: its type library and the unit initialisations of the module, in their fixed
// order (declaration order below; they are undone in reverse at unload). Compiled only into the module; the four
// entry points come from the platform's server kit.

#include "foundation/ComInit.h"
#include "foundation/ExceptDlg.h"
#include "foundation/fDialogsUI.h"
#include "foundation/qzvGetTextEx.h"
#include "organizer/framework/xqb_actions.h"
#include "organizer/framework/xqb_baseaction.h"
#include "organizer/framework/xqb_ModuleEventListener.h"
#include "organizer/framework/xqb_plugin.h"
#include "organizer/framework/xqb_ViewEventListener.h"
#include "platform/com/ServerKit.h"
#include "typelibs/xqbplugin_TLB.h"

com::TypeLibDescription com::serverTypeLibrary()
{
    return xqbplugin::typeLibrary();
}

namespace {

template <class T>
HRESULT createObject(REFIID riid, void** object)
{
    return com::make<T>()->QueryInterface(riid, object);
}

HRESULT createAction(REFIID riid, void** object)
{
    return com::make<TXQBBaseAction>(QString())->QueryInterface(riid, object);
}

// A factory whose class needs the host's interfaces: the check runs before the registration.
class HostBoundRegistration {
public:
    HostBoundRegistration(REFCLSID clsid, com::ServerModule::Creator create)
        : m_registration((requireHostInterfaces(), clsid), std::move(create))
    {
    }

private:
    com::ClassRegistration m_registration;
};

// First: COM for the thread that loads the module, undone last at unload.
TModuleComInit g_comInit;

// Then the message-box screen, so the host-interface check below can show its box, and the bug report as the
// handler of unhandled errors.
struct MessageBoxScreen {
    MessageBoxScreen()
    {
        installMessageBoxScreen();
        installExceptionHook();
    }
    ~MessageBoxScreen() { removeExceptionHook(); }
} g_messageBoxScreen;

// Then the translation layer: the module's text domains, the host installation's language and the automatic
// translation of the module's forms, so that every text from here on is shown in that language.
struct Translation {
    Translation() { initModuleTranslation(); }
} g_translation;

com::ClassRegistration g_actionClass(xqbplugin::CLSID_XQBAction, &createAction);
com::ClassRegistration g_actionsClass(xqbplugin::CLSID_XQBActions, &createObject<TXQBActions>);
HostBoundRegistration g_moduleListenerClass(xqbplugin::CLSID_XQBModuleEventListener,
                                            &createObject<TXQBModuleEventListener>);
HostBoundRegistration g_viewListenerClass(xqbplugin::CLSID_XQBViewEventListener,
                                          &createObject<TXQBViewEventListener>);

// The later units (the plug-in globals, the default font of the forms, the controller that stores the
// class-level handlers of TXQBBasePlugin) initialise in their own module files, which the build links after this
// one; nothing of theirs is needed before the host creates its first object.

// Last: the class the host creates.
com::ClassRegistration g_organizerClass(xqbplugin::CLSID_Organizer, &createObject<TXQBPlugin>);

} // namespace
