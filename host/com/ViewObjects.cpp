// The basket view with its events, and the view's rows.
#include "host/com/HostObjects_p.h"

using namespace WYICOM;

namespace host::com_objects {

// The view is a member of the project, so its address serves as identity and the project's shared
// pointer keeps it alive. A ViewObject thus holds its whole project.
com::ComPtr<ViewObject> viewObject(const ContextPtr& context, const std::shared_ptr<host::Project>& project)
{
    return cachedObject<ViewObject>(context, &project->view, {}, project);
}

ViewObject::ViewObject(ContextPtr context, const void* entity, const QString& subKey,
                       std::shared_ptr<host::Project> project)
    : m_context(context), m_entry(context, {entity, subKey, std::type_index(typeid(ViewObject))}, unknown()),
      m_project(std::move(project)), m_points(unknown())
{
    m_points.add(com::iidOf<IBasketViewEvents>());
}

// Like the other read methods, it uses the held project and does not need it to be the open one.
HRESULT ViewObject::get_Name(BSTR* name)
{
    return hostCall<_BasketView>(m_context, "_BasketView.get_Name", {}, [&] {
        requirePointer(name);
        *name = com::newBstr(m_project->view.name);
    });
}

HRESULT ViewObject::get_ItemCount(LONG* count)
{
    return hostCall<_BasketView>(m_context, "_BasketView.get_ItemCount", {}, [&] {
        requirePointer(count);
        *count = static_cast<LONG>(m_project->view.rows().size());
    });
}

HRESULT ViewObject::get_ItemIds(VARIANT* ids)
{
    return hostCall<_BasketView>(m_context, "_BasketView.get_ItemIds", {}, [&] {
        requirePointer(ids);
        // VariantInit marks the VARIANT as empty without freeing what it held, since an output
        // argument may be uninitialised memory. Doing it first leaves a valid empty value if
        // building the array fails.
        VariantInit(ids);
        // detach moves the array into the caller's VARIANT, so the caller has to clear it.
        textArray(m_project->view.rowIds()).detach(ids);
    });
}

HRESULT ViewObject::get_Selection(VARIANT* ids)
{
    return hostCall<_BasketView>(m_context, "_BasketView.get_Selection", {}, [&] {
        requirePointer(ids);
        VariantInit(ids);
        textArray(m_project->view.selection()).detach(ids);
    });
}

HRESULT ViewObject::put_Selection(VARIANT ids)
{
    return hostCall<_BasketView>(m_context, "_BasketView.put_Selection", {describe(ids)}, [&] {
        const QStringList list = textsOf(ids);
        // setSelection works on the application's open project; without this test, a view kept
        // from a closed project would change the selection of another one.
        if (m_context->app->currentProject() != m_project.get())
            fail(E_UNEXPECTED, QStringLiteral("The view is no longer shown."));
        // A list the model refuses is the caller's mistake, so it becomes E_INVALIDARG here and
        // not the E_FAIL used for project operations.
        try {
            m_context->app->setSelection(list);
        } catch (const ModelError& e) {
            fail(E_INVALIDARG, QString::fromStdString(e.what()));
        }
    });
}

HRESULT ViewObject::Item(BSTR viewId, BasketViewItem** item)
{
    return hostCall<_BasketView>(m_context, "_BasketView.Item", {com::toQString(viewId)}, [&] {
        requirePointer(item);
        *item = nullptr;
        const QString id = com::toQString(viewId);
        // Two lookups: the view id leads to a row, and the row's key to the basket item. An
        // unknown id is a wrong argument, while a row without an item is an unexpected state,
        // hence the different codes.
        const ViewRow* row = m_project->view.row(id);
        if (!row)
            fail(E_INVALIDARG, QStringLiteral("The view has no item \"%1\".").arg(id));
        const auto data = m_project->basket.item(row->itemKey);
        if (!data)
            fail(E_UNEXPECTED, QStringLiteral("The view's item \"%1\" shows no basket item.").arg(id));
        // Rows share the view's address, so the id as sub key tells them apart; it also becomes
        // the object's m_viewId.
        handOut<BasketViewItem>(cachedObject<ViewItemObject>(m_context, &m_project->view, id, m_project, data), item);
    });
}

HRESULT ViewObject::SelectAll()
{
    return hostCall<BasketView2>(m_context, "BasketView2.SelectAll", {}, [&] {
        if (m_context->app->currentProject() != m_project.get())
            fail(E_UNEXPECTED, QStringLiteral("The view is no longer shown."));
        // The ids come from the view itself, so the selection is the complete row list; for a view
        // without rows it is an empty list.
        m_context->app->setSelection(m_project->view.rowIds());
    });
}

HRESULT ViewObject::get_SelectionCount(LONG* count)
{
    return hostCall<BasketView2>(m_context, "BasketView2.get_SelectionCount", {}, [&] {
        requirePointer(count);
        *count = static_cast<LONG>(m_project->view.selection().size());
    });
}

HRESULT ViewObject::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return m_points.EnumConnectionPoints(points);
}

HRESULT ViewObject::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    return m_points.FindConnectionPoint(riid, point);
}

// Unlike the project manager's fire, it compares no project, because the points belong to this one
// view. Without a registered point nothing is sent.
void ViewObject::fire(const char* event, const SinkCall& call)
{
    if (auto* point = m_points.find(com::iidOf<IBasketViewEvents>()))
        point->forEachSink<IBasketViewEvents>(
            [&](IBasketViewEvents* sink) { m_context->sinkResult(event, call(sink)); });
}

// ---- rows ----

ViewItemObject::ViewItemObject(ContextPtr context, const void* entity, const QString& subKey,
                               std::shared_ptr<host::Project> project, std::shared_ptr<ItemRecord> item)
    : BasketItemObject(context, std::move(item)),
      m_entry(context, {entity, subKey, std::type_index(typeid(ViewItemObject))}, unknown()), m_viewId(subKey),
      m_project(std::move(project))
{
}

// Returns the id stored at creation without a lookup, so it still answers when the row has left
// the view.
HRESULT ViewItemObject::get_Id(BSTR* viewId)
{
    return hostCall<BasketViewItem>(m_context, "BasketViewItem.get_Id", {}, [&] {
        requirePointer(viewId);
        *viewId = com::newBstr(m_viewId);
    });
}

HRESULT ViewItemObject::get_ParentId(BSTR* viewId)
{
    return hostCall<BasketViewItem>(m_context, "BasketViewItem.get_ParentId", {}, [&] {
        requirePointer(viewId);
        // The row is looked up on each call instead of being kept, as a stored pointer could
        // outlive a change of the rows. A row that is gone gives an empty parent id.
        const ViewRow* row = m_project->view.row(m_viewId);
        *viewId = com::newBstr(row ? row->parentId : QString());
    });
}

HRESULT ViewItemObject::get_ItemData(IDispatch** data)
{
    return hostCall<BasketViewItem>(m_context, "BasketViewItem.get_ItemData", {}, [&] {
        requirePointer(data);
        // The local smart pointer drops its reference at the end of the block, so the caller needs
        // one of its own, taken by the AddRef below.
        const auto object = itemDataObject(m_context, m_project, m_item);
        *data = object->asDispatch();
        (*data)->AddRef();
    });
}

} // namespace host::com_objects
