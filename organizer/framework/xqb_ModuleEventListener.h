#pragma once
// xqb_ModuleEventListener: TXQBModuleEventListener, the sink that the plug-in object connects to the host basket
// module's IBasketModuleEvents (coclass XQBModuleEventListener). It holds no logic: a change of the current view
// goes to the plug-in's currentViewChanged. Once detached from its plug-in (the plug-in is going or gone) it
// answers events with a failure and calls nothing.
//
// Used by TXQBPlugin only. Depends on xqb_baseplugin and the COM helpers. Host user-interface thread only.

#include "organizer/framework/xqb_baseplugin.h"

class TXQBModuleEventListener final
    : public com::NoDispatch<com::ComObject<TXQBModuleEventListener, XQBServer::IBasketModuleEvents>> {
public:
    TXQBModuleEventListener();
    ~TXQBModuleEventListener() override;

    HRESULT CurrentViewChanged(WYICOM::_BasketView* view) override;

    // Not counted: the plug-in owns this sink and detaches it (null) before releasing it.
    void setPlugin(TXQBBasePlugin* pPlugin) { FPlugin = pPlugin; }
    TXQBBasePlugin* plugin() const noexcept { return FPlugin; }

private:
    TXQBBasePlugin* FPlugin = nullptr;
};
