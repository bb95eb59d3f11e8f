#pragma once
// xqb_actions: TXQBActions, the plug-in's action list (coclass XQBActions) that the host reads through
// XQBPlugin.Actions: count, lookup by key, and UpdateState, which makes every action send its state. The list
// holds one counted reference per action, so an action the host still holds after the list is gone stays valid
// (and, its plug-in cleared, refuses Activated). Keys are compared exactly; a second action with a key already in
// the list is refused. The list is not enumerable by the host.
//
// Used by TXQBPlugin (creates it in Initialize) and the controller (adds the actions). Depends on xqb_baseaction
// and the COM helpers; no Qt Widgets. Host user-interface thread only.

#include "organizer/framework/xqb_baseaction.h"

#include <vector>

class TXQBActions final : public com::NoDispatch<com::ComObject<TXQBActions, XQBServer::IActions>> {
public:
    TXQBActions();
    ~TXQBActions() override;

    // IActions
    HRESULT get__NewEnum(IUnknown** enumerator) override; // always null
    HRESULT get_Count(LONG* count) override;
    // The action whose key equals the key converted to text; null (and success) when there is none.
    HRESULT Item(VARIANT key, XQBServer::IAction** action) override;
    HRESULT UpdateState() override;

    // Also sets the plug-in of every action already in the list (null detaches them all).
    void setPlugin(TXQBBasePlugin* pPlugin);
    // Gives the action this list's plug-in and keeps a reference to it under its key. Throws
    // std::invalid_argument for a null action or a key the list already has (the list is then unchanged).
    void addAction(TXQBBaseAction* pAction);

    TXQBBasePlugin* plugin() const noexcept { return FPlugin; }

private:
    TXQBBaseAction* find(const QString& pKey) const noexcept;

    // In the order of addition.
    std::vector<com::ComPtr<TXQBBaseAction>> FActionMap;
    TXQBBasePlugin* FPlugin = nullptr;
};
