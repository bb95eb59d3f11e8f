/*
 * Sorts the view's events into those the plug-in handles and those that are merely acknowledged.
 * The handled ones go through forward, which tests the plug-in and turns exceptions into a failed
 * HRESULT; the rest return success without looking at the plug-in, so they succeed even after it
 * is detached.
 */
#include "organizer/framework/xqb_ViewEventListener.h"

#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

namespace {

const com::ErrorSource kErrorSource{com::iidOf<WYICOM::IBasketViewEvents>(), u"xqbplugin.XQBViewEventListener"};


} // namespace

TXQBViewEventListener::TXQBViewEventListener() = default;

TXQBViewEventListener::~TXQBViewEventListener()
{
    FPlugin = nullptr;
}

// The one place that tests the plug-in: a body receives it by reference and needs no null test of
// its own.
template <class Body>
HRESULT TXQBViewEventListener::forward(Body&& body) noexcept
{
    return com::comGuard(kErrorSource, [&] {
        if (!FPlugin)
            throw com::EOleException(E_UNEXPECTED, u"The basket view listener has no plug-in.");
        body(*FPlugin);
    });
}

HRESULT TXQBViewEventListener::ViewActivated()
{
    return S_OK;
}

HRESULT TXQBViewEventListener::SelectionChanged()
{
    return forward([](TXQBBasePlugin& plugin) { plugin.selectionChanged(); });
}

HRESULT TXQBViewEventListener::ViewRefreshed()
{
    return S_OK;
}

HRESULT TXQBViewEventListener::ItemUpdated(BSTR itemId, LONG flags)
{
    // The BSTR is converted inside the body, not before the call, so that a failing conversion is
    // also caught by the guard.
    return forward([&](TXQBBasePlugin& plugin) { plugin.updateItem(com::toQString(itemId), static_cast<int>(flags)); });
}

HRESULT TXQBViewEventListener::ItemsRemoved(VARIANT)
{
    return S_OK;
}

HRESULT TXQBViewEventListener::TreeItemAdded(BSTR itemId, BSTR fatherId, BSTR beforeId)
{
    return forward(
        [&](TXQBBasePlugin& plugin) { plugin.addTreeItem(com::toQString(itemId), com::toQString(fatherId), com::toQString(beforeId)); });
}

HRESULT TXQBViewEventListener::ColumnChanged(LONG)
{
    return S_OK;
}

HRESULT TXQBViewEventListener::CellChanged(LONG, LONG, LONG)
{
    return S_OK;
}

HRESULT TXQBViewEventListener::TableItemAdded(BSTR itemId, BSTR beforeId)
{
    return forward([&](TXQBBasePlugin& plugin) { plugin.addTableItem(com::toQString(itemId), com::toQString(beforeId)); });
}

HRESULT TXQBViewEventListener::SortChanged(LONG)
{
    return S_OK;
}

HRESULT TXQBViewEventListener::ItemsMoved(VARIANT, LONG)
{
    return S_OK;
}
