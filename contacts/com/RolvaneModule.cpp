// The contact manager's module: its type library and the start-up of the module's units, ending with the
// registration of the class factory of TRolvane. Compiled only into rolvane.so (the entry points come from the
// platform's server kit).

#include "contacts/com/Rolvane_IMPL.h"
#include "foundation/ModuleProfile.h"
#include "foundation/ExceptDlg.h"
#include "foundation/fDialogsUI.h"
#include "foundation/qzvGetTextEx.h"
#include "contacts/runtime/rvlnTextDomains.h"
#include "platform/com/ServerKit.h"
#include "typelibs/Rolvane_TLB.h"

com::TypeLibDescription com::serverTypeLibrary()
{
    TypeLibDescription library;
    library.name = Rolvane::kLibName;
    library.libid = Rolvane::LIBID_Rolvane;
    library.majorVersion = Rolvane::kLibMajorVersion;
    library.minorVersion = Rolvane::kLibMinorVersion;
    library.lcid = Rolvane::kLibLocale;
    library.helpString = Rolvane::kLibHelpString;

    CoClassDescription coclass;
    coclass.name = u"Rolvane";
    coclass.clsid = Rolvane::CLSID_Rolvane;
    coclass.majorVersion = 1;
    coclass.minorVersion = 0;
    coclass.flags = TYPEFLAG_FCANCREATE;
    coclass.docString = Rolvane::kRolvaneClassDoc;
    coclass.defaultInterface = Rolvane::IID_IRolvane;
    library.coclasses.push_back(coclass);
    return library;
}

namespace {

// The module's unit initialisations in their fixed order: the foundation's per-module settings ("INT_DEBUG_PARAM",
// "." as the decimal separator) and the text domains first, then the automatic translation of the module's forms;
// the class factory (below) comes last. The translation layer removes its hook itself when the module unloads.
class RolvaneStartup {
public:
    RolvaneStartup()
    {
        setModuleProfile(TModuleProfile::contactManager());
        installMessageBoxScreen();
        installExceptionHook();
        rvln::initTextDomains();
        TQZVGetTextInstance::Init(true);
    }
    RolvaneStartup(const RolvaneStartup&) = delete;
    RolvaneStartup& operator=(const RolvaneStartup&) = delete;
};

RolvaneStartup g_startup;

com::ClassRegistration g_rolvaneClass(Rolvane::CLSID_Rolvane, [](REFIID riid, void** object) {
    return com::make<TRolvane>()->QueryInterface(riid, object);
});

} // namespace
