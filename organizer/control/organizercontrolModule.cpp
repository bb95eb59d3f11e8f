// The controller unit's part of the module's load and unload: the three class-level handlers of the plug-in
// base class are stored when marvolt.so is loaded and removed when it unloads. Compiled only into the module.
//
// The module's globals must exist before the first controller. Nothing else in the module starts them, and a
// static started at load would run before the statics of the library units it uses (the library is linked after
// the module's own files), so they are started by the first plug-in start, when every static of the module
// exists; a function-local static frees them at unload, before those statics go. A globals unit started
// elsewhere first is used as it is.

#include "organizer/control/organizercontrol.h"

#include "organizer/framework/global.h"
#include "organizer/framework/xqb_baseplugin.h"

#include <memory>

namespace {

void initializedWithGlobals(TXQBBasePlugin* pPlugin)
{
    if (!ORGGlobal()) {
        static std::unique_ptr<TORGGlobalUnit> globals;
        globals = std::make_unique<TORGGlobalUnit>();
    }
    TORGPluginController::doPluginInitialized(pPlugin);
}

struct TControllerUnit {
    TControllerUnit()
    {
        installOrganizerController();
        ClassOnPluginInitialized = &initializedWithGlobals;
    }
    ~TControllerUnit() { uninstallOrganizerController(); }
};

const TControllerUnit g_controllerUnit;

} // namespace
