/*
 * Relays the host's view change to the attached plug-in.
 */
#include "organizer/framework/xqb_ModuleEventListener.h"

#include "platform/com/Safecall.h"

namespace {

const com::ErrorSource kErrorSource{com::iidOf<XQBServer::IBasketModuleEvents>(), u"xqbplugin.XQBModuleEventListener"};

} // namespace

TXQBModuleEventListener::TXQBModuleEventListener() = default;

TXQBModuleEventListener::~TXQBModuleEventListener()
{
    FPlugin = nullptr;
}

HRESULT TXQBModuleEventListener::CurrentViewChanged(WYICOM::_BasketView* view)
{
    return com::comGuard(kErrorSource, [&] {
        // Thrown inside the guard, so the host receives a failed HRESULT with this text and no
        // exception crosses the COM boundary.
        if (!FPlugin)
            throw com::EOleException(E_UNEXPECTED, u"The basket module listener has no plug-in.");
        FPlugin->currentViewChanged(view);
    });
}
