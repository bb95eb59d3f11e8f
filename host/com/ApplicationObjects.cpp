// The application object with its events, the other module, the locale and the vetoable-action info.
#include "host/com/HostObjects_p.h"

using namespace XQBServer;
using namespace WYICOM;

namespace host::com_objects {

// Offers XQSApplicationEvents as outgoing interface; fire looks the point up by the same id. The
// locale and the other module are made once here, so get_Locale and GetActiveModule hand out the
// same objects for as long as this one lives.
ApplicationObject::ApplicationObject(ContextPtr context)
    : m_context(std::move(context)), m_points(unknown()),
      m_locale(com::make<LocaleObject>(m_context)), m_otherModule(com::make<OtherModuleObject>(m_context))
{
    m_points.add(com::iidOf<XQSApplicationEvents>());
}

ApplicationObject::~ApplicationObject() = default;

HRESULT ApplicationObject::get_ApplicationName(BSTR* name)
{
    // The pattern of the methods here: the body runs as a lambda inside hostCall, which gets the
    // interface the method belongs to, the context, the call's name and its arguments as text. The
    // body returns nothing; a refusal leaves it through fail with an HRESULT and a message.
    return hostCall<XQSApplication>(m_context, "XQSApplication.get_ApplicationName", {}, [&] {
        requirePointer(name);
        *name = com::newBstr(m_context->app->name);
    });
}

HRESULT ApplicationObject::get_ExeName(BSTR* path)
{
    return hostCall<XQSApplication>(m_context, "XQSApplication.get_ExeName", {}, [&] {
        requirePointer(path);
        *path = com::newBstr(m_context->app->exeName);
    });
}

HRESULT ApplicationObject::get_BasketModule(_BasketModule** module)
{
    return hostCall<XQSApplication>(m_context, "XQSApplication.get_BasketModule", {}, [&] {
        handOut<_BasketModule>(com::ComPtr<BasketModuleObject>(m_context->basketModule), module);
    });
}

HRESULT ApplicationObject::get_ProjectManager(_ProjectManager** manager)
{
    return hostCall<XQSApplication>(m_context, "XQSApplication.get_ProjectManager", {}, [&] {
        handOut<_ProjectManager>(com::ComPtr<ProjectManagerObject>(m_context->projectManager), manager);
    });
}

HRESULT ApplicationObject::GetActiveModule(IDispatch** module)
{
    return hostCall<XQSApplication>(m_context, "XQSApplication.GetActiveModule", {}, [&] {
        requirePointer(module);
        // Each cast names one interface of the object, whose IDispatch base then goes to the
        // caller. Neither source pointer carries a reference for the caller, so one is added by
        // hand afterwards.
        if (m_context->app->activeModule() == Module::Basket)
            *module = static_cast<_BasketModule*>(m_context->basketModule);
        else
            *module = static_cast<XQSModule*>(m_otherModule.get());
        (*module)->AddRef();
    });
}

HRESULT ApplicationObject::get_MainWindow(LONG* hwnd)
{
    return hostCall<XQSApplication>(m_context, "XQSApplication.get_MainWindow", {}, [&] {
        requirePointer(hwnd);
        *hwnd = static_cast<LONG>(m_context->app->mainWindow);
    });
}

HRESULT ApplicationObject::SetProperty(BSTR key, BSTR value)
{
    return hostCall<XQSApplication2>(m_context, "XQSApplication2.SetProperty", {com::toQString(key), com::toQString(value)}, [&] {
        // Only the key is checked; an empty value is passed on like any other.
        if (com::toQString(key).isEmpty())
            fail(E_INVALIDARG, QStringLiteral("A property needs a key."));
        m_context->app->setProperty(com::toQString(key), com::toQString(value));
    });
}

HRESULT ApplicationObject::GetProperty(BSTR key, BSTR* value)
{
    return hostCall<XQSApplication2>(m_context, "XQSApplication2.GetProperty", {com::toQString(key)}, [&] {
        requirePointer(value);
        *value = com::newBstr(m_context->app->property(com::toQString(key)));
    });
}

HRESULT ApplicationObject::get_Locale(WYICOM::Locale** locale)
{
    return hostCall<XQSApplication2>(m_context, "XQSApplication2.get_Locale", {},
                                     [&] { handOut<WYICOM::Locale>(m_locale, locale); });
}

HRESULT ApplicationObject::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return m_points.EnumConnectionPoints(points);
}

HRESULT ApplicationObject::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    return m_points.FindConnectionPoint(riid, point);
}

// Calls the given function for each connected sink and hands its HRESULT to sinkResult under the
// event's name. The name only labels the result; which sink method runs is decided by the call.
// Nothing is returned to the code that fires.
void ApplicationObject::fire(const char* event, const SinkCall& call)
{
    if (auto* point = m_points.find(com::iidOf<XQSApplicationEvents>()))
        point->forEachSink<XQSApplicationEvents>(
            [&](XQSApplicationEvents* sink) { m_context->sinkResult(event, call(sink)); });
}

// The info object points at the caller's action instead of copying it, so put_Result writes
// straight into it and the caller finds the answer in action.result afterwards. The sinks share
// one info object: if the first puts 1 and the second puts 0, the result is 0, and the second
// could read the 1 before.
void ApplicationObject::fireVetoable(VetoableAction& action)
{
    auto info = com::make<VetoableInfoObject>(m_context, &action);
    fire("VetoableAction", [&](XQSApplicationEvents* sink) { return sink->VetoableAction(info.get()); });
    // A sink may keep its reference to info after the event, but the action belongs to the caller
    // and may be gone by then. Without this step a late call would follow a dangling pointer.
    info->expire();
}

// The name is fixed: GetActiveModule answers with this object for any module but the basket, so
// they all report the same name.
HRESULT OtherModuleObject::get_Name(BSTR* name)
{
    return hostCall<XQSModule>(m_context, "XQSModule.get_Name", {}, [&] {
        requirePointer(name);
        *name = com::newBstr(QStringLiteral("Catalog"));
    });
}

HRESULT LocaleObject::get_Language(BSTR* code)
{
    return hostCall<WYICOM::Locale>(m_context, "Locale.get_Language", {}, [&] {
        requirePointer(code);
        *code = com::newBstr(m_context->app->language);
    });
}

HRESULT LocaleObject::get_Country(BSTR* code)
{
    return hostCall<WYICOM::Locale>(m_context, "Locale.get_Country", {}, [&] {
        requirePointer(code);
        *code = com::newBstr(m_context->app->country);
    });
}

HRESULT LocaleObject::get_Currencies(VARIANT* codes)
{
    return hostCall<WYICOM::Locale>(m_context, "Locale.get_Currencies", {}, [&] {
        requirePointer(codes);
        // The caller's VARIANT may arrive uninitialised, so it is set to empty before the array is
        // moved in.
        VariantInit(codes);
        textArray(m_context->app->currencies).detach(codes);
    });
}

HRESULT LocaleObject::get_RestrictCurrencies(VARIANT_BOOL* value)
{
    return hostCall<LocaleCurrencyOptions>(m_context, "LocaleCurrencyOptions.get_RestrictCurrencies", {}, [&] {
        requirePointer(value);
        *value = m_context->app->restrictCurrencies ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

// The one way to the action for the getters and put_Result: once the event is over they fail with
// E_UNEXPECTED instead of touching it.
VetoableAction& VetoableInfoObject::action() const
{
    if (!m_action)
        fail(E_UNEXPECTED, QStringLiteral("The vetoable action is over."));
    return *m_action;
}

HRESULT VetoableInfoObject::get_Key(BSTR* key)
{
    return hostCall<VetoableActionInfo>(m_context, "VetoableActionInfo.get_Key", {}, [&] {
        requirePointer(key);
        *key = com::newBstr(action().key);
    });
}

HRESULT VetoableInfoObject::get_OldValue(BSTR* value)
{
    return hostCall<VetoableActionInfo>(m_context, "VetoableActionInfo.get_OldValue", {}, [&] {
        requirePointer(value);
        *value = com::newBstr(action().oldValue);
    });
}

HRESULT VetoableInfoObject::get_NewValue(BSTR* value)
{
    return hostCall<VetoableActionInfo>(m_context, "VetoableActionInfo.get_NewValue", {}, [&] {
        requirePointer(value);
        *value = com::newBstr(action().newValue);
    });
}

HRESULT VetoableInfoObject::get_Result(LONG* result)
{
    return hostCall<VetoableActionInfo>(m_context, "VetoableActionInfo.get_Result", {}, [&] {
        requirePointer(result);
        *result = static_cast<LONG>(action().result);
    });
}

HRESULT VetoableInfoObject::put_Result(LONG result)
{
    // Stores the number as given, with no range check; action() is evaluated first, so an expired
    // info object changes nothing.
    return hostCall<VetoableActionInfo>(m_context, "VetoableActionInfo.put_Result", {QString::number(result)},
                                        [&] { action().result = result; });
}

} // namespace host::com_objects
