#pragma once
// xqb_baseaction: TXQBBaseAction, one host action of the plug-in (coclass XQBAction). The host reads its key,
// listens to its state through the IActionEvents connection point and calls Activated when the user triggers
// it; the action hands that to its plug-in's doActionExecute and knows nothing of what the key does. The Is*
// properties always answer true: the state the host shows reaches it only through StateChanged events.
//
// Used by the action list (TXQBActions) and the controller, which creates the actions. Depends on
// xqb_baseplugin and the COM helpers; no Qt Widgets. Host user-interface thread only.

#include "organizer/framework/xqb_baseplugin.h"

#include "platform/com/ConnectionPoint.h"

#include <memory>

// The action's connection-point container and its one point.
using TXQBConnectionPoints = com::ConnectionPoints;
using TXQBConnectionPoint = com::ConnectionPoint;

class TXQBBaseAction final
    : public com::NoDispatch<com::ComObject<TXQBBaseAction, XQBServer::IAction, IConnectionPointContainer>> {
public:
    explicit TXQBBaseAction(const QString& pActionKey);
    ~TXQBBaseAction() override;

    // IAction
    HRESULT get_Key(BSTR* key) override;
    HRESULT get_IsEnabled(VARIANT_BOOL* value) override;
    HRESULT get_IsVisible(VARIANT_BOOL* value) override;
    HRESULT get_IsOn(VARIANT_BOOL* value) override;
    // Fails (E_UNEXPECTED) when the action belongs to no plug-in, or no longer does.
    HRESULT Activated() override;
    HRESULT Toggled() override;

    // IConnectionPointContainer, served by FConnectionPoints.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    void setActionKey(const QString& pKey) { FActionKey = pKey; }
    // Not counted: the plug-in outlives its actions' use, and clears this when it goes.
    void setPlugin(TXQBBasePlugin* pPlugin) { FPlugin = pPlugin; }
    // Each sends a StateChanged event, also when the value does not change.
    void setEnabled(bool pEnabled);
    void setVisible(bool pVisible);
    // Enabled (the stored flag masked by the module test) and visible (the module test) to every sink.
    void updateState();

    const QString& actionKey() const noexcept { return FActionKey; }
    TXQBBasePlugin* plugin() const noexcept { return FPlugin; }
    bool enabled() const noexcept { return FEnabled; }
    bool visible() const noexcept { return FVisible; }

private:
    // Sends StateChanged(key, kind, old, new) to every connected sink; a failing sink is skipped, never reported.
    void fireStateChanged(LONG pKind, bool pOld, bool pNew) noexcept;
    void eventSinkChanged(IUnknown* pSink, bool pConnected);

    QString FActionKey;
    TXQBBasePlugin* FPlugin = nullptr;
    bool FEnabled = true;
    bool FVisible = false;
    std::unique_ptr<TXQBConnectionPoints> FConnectionPoints;
    TXQBConnectionPoint* FConnectionPoint = nullptr; // owned by FConnectionPoints
    com::ComPtr<XQBServer::IActionEvents> FEvents;
};
