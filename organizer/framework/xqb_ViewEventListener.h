#pragma once
// xqb_ViewEventListener: TXQBViewEventListener, the sink that the plug-in object connects to the current basket
// view's IBasketViewEvents (coclass XQBViewEventListener). Selection changes, item updates and added table and
// tree items go to the plug-in's virtual operations with their arguments unchanged; the other seven events are
// acknowledged and dropped. Once detached from its plug-in it answers forwarded events with a failure and calls
// nothing.
//
// Used by TXQBPlugin only. Depends on xqb_baseplugin and the COM helpers. Host user-interface thread only.

#include "organizer/framework/xqb_baseplugin.h"

class TXQBViewEventListener final
    : public com::NoDispatch<com::ComObject<TXQBViewEventListener, WYICOM::IBasketViewEvents>> {
public:
    TXQBViewEventListener();
    ~TXQBViewEventListener() override;

    HRESULT ViewActivated() override;
    HRESULT SelectionChanged() override;
    HRESULT ViewRefreshed() override;
    HRESULT ItemUpdated(BSTR itemId, LONG flags) override;
    HRESULT ItemsRemoved(VARIANT itemIds) override;
    HRESULT TreeItemAdded(BSTR itemId, BSTR fatherId, BSTR beforeId) override;
    HRESULT ColumnChanged(LONG column) override;
    HRESULT CellChanged(LONG row, LONG column, LONG flags) override;
    HRESULT TableItemAdded(BSTR itemId, BSTR beforeId) override;
    HRESULT SortChanged(LONG column) override;
    HRESULT ItemsMoved(VARIANT itemIds, LONG target) override;

    // Not counted: the plug-in owns this sink and detaches it (null) before releasing it.
    void setPlugin(TXQBBasePlugin* pPlugin) { FPlugin = pPlugin; }
    TXQBBasePlugin* plugin() const noexcept { return FPlugin; }

private:
    template <class Body>
    HRESULT forward(Body&& body) noexcept;

    TXQBBasePlugin* FPlugin = nullptr;
};
