/*
 * Connects the host's model to the COM objects that plug-ins see: it observes HostApplication and
 * passes its notifications on as COM events. Project events leave through the project manager,
 * item and selection events through the open project's view object, window and vetoable events
 * through the application object. They share one HostContext, which the constructor fills before
 * it starts observing and the destructor empties. What sinks report as failures comes back through
 * the context's callback and gathers in m_failures.
 */
#include "host/com/ComHost.h"

#include "host/com/HostObjects_p.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"

using namespace XQBServer;
using namespace WYICOM;

namespace host {

using namespace com_objects;

// Lets OleCheck raise its exception just to take the description from it. A code that raises none,
// such as S_OK, gives an empty text.
QString errorDescription(HRESULT hr)
{
    try {
        com::OleCheck(hr);
    } catch (const com::EOleException& e) {
        return com::toQString(e.description());
    }
    return {};
}

ComHost::ComHost(HostApplication& app) : m_app(app), m_context(std::make_shared<HostContext>())
{
    m_context->app = &app;
    m_context->onSinkFailure = [this](const QString& event, HRESULT hr, const QString& description) {
        m_failures.push_back({event, hr, description});
    };
    m_application = com::make<ApplicationObject>(m_context);
    m_basketModule = com::make<BasketModuleObject>(m_context);
    m_projectManager = com::make<ProjectManagerObject>(m_context);
    // The context gets plain pointers, while the members here own the objects. Each object holds
    // the context, so owning pointers in it would form a cycle that is never freed.
    m_context->application = m_application.get();
    m_context->basketModule = m_basketModule.get();
    m_context->projectManager = m_projectManager.get();
    m_app.addObserver(this);
    // A project that was already open sends no notification to an observer added now, so its view
    // is fetched here.
    if (const auto& project = m_app.sharedProject())
        m_currentView = viewObject(m_context, project);
}

ComHost::~ComHost()
{
    // Comes first, so that no notification arrives while the context is being emptied.
    m_app.removeObserver(this);
    // Objects that plug-ins still hold answer E_UNEXPECTED from now on.
    m_context->app = nullptr;
    // The callback captures this, and objects held by plug-ins can keep the context alive longer
    // than this host.
    m_context->onSinkFailure = {};
    m_context->application = nullptr;
    m_context->basketModule = nullptr;
    m_context->projectManager = nullptr;
}

com::ComPtr<XQSApplication> ComHost::application() const
{
    return com::ComPtr<XQSApplication>(static_cast<XQSApplication2*>(m_application.get()));
}

void ComHost::fireShown()
{
    m_application->fire("Shown", [](XQSApplicationEvents* sink) { return sink->Shown(); });
}

void ComHost::fireHidden()
{
    m_application->fire("Hidden", [](XQSApplicationEvents* sink) { return sink->Hidden(); });
}

void ComHost::fireMinimized()
{
    m_application->fire("Minimized", [](XQSApplicationEvents* sink) { return sink->Minimized(); });
}

void ComHost::fireMaximized()
{
    m_application->fire("Maximized", [](XQSApplicationEvents* sink) { return sink->Maximized(); });
}

void ComHost::fireNormalized()
{
    m_application->fire("Normalized", [](XQSApplicationEvents* sink) { return sink->Normalized(); });
}

void ComHost::projectLoaded(Project& project)
{
    // The second lambda parameter is the COM interface WYICOM::Project, not the model's Project of
    // this namespace; hence the qualified name here and in the events below.
    m_projectManager->fire("ProjectLoaded", project,
                           [](IProjectManagerEvents* sink, WYICOM::Project* p) { return sink->ProjectLoaded(p); });
}

void ComHost::projectClosed(Project& project)
{
    m_projectManager->fire("ProjectClosed", project,
                           [](IProjectManagerEvents* sink, WYICOM::Project* p) { return sink->ProjectClosed(p); });
}

void ComHost::projectStateChanged(Project& project)
{
    m_projectManager->fire("ProjectStateChanged", project, [](IProjectManagerEvents* sink, WYICOM::Project* p) {
        return sink->ProjectStateChanged(p);
    });
}

void ComHost::projectNameChanged(Project& project)
{
    m_projectManager->fire("ProjectNameChanged", project, [](IProjectManagerEvents* sink, WYICOM::Project* p) {
        return sink->ProjectNameChanged(p);
    });
}

void ComHost::projectSaved(Project& project)
{
    m_projectManager->fire("ProjectSaved", project,
                           [](IProjectManagerEvents* sink, WYICOM::Project* p) { return sink->ProjectSaved(p); });
}

void ComHost::projectAboutToBeSaved(Project& project)
{
    m_projectManager->fire("ProjectAboutToBeSaved", project, [](IProjectManagerEvents* sink, WYICOM::Project* p) {
        return sink->ProjectAboutToBeSaved(p);
    });
}

void ComHost::currentViewChanged(BasketView* view)
{
    const auto& project = m_app.sharedProject();
    // A null view, no open project or a view of another project all end as null, which the sinks
    // are told as well.
    m_currentView = view && project && view == &project->view ? viewObject(m_context, project) : nullptr;
    // A sink may cause another view change that replaces m_currentView while the event is still
    // running. This local reference keeps the announced object alive until the last sink has
    // returned.
    const auto shown = m_currentView;
    m_basketModule->fireCurrentViewChanged(shown);
}

// Compares addresses: only the open project's own view gets an object. For any other view the
// callers drop the event.
com::ComPtr<ViewObject> ComHost::viewFor(const BasketView& view) const
{
    const auto& project = m_app.sharedProject();
    if (!project || &project->view != &view)
        return nullptr;
    return viewObject(m_context, project);
}

void ComHost::selectionChanged(BasketView& view)
{
    if (const auto object = viewFor(view))
        object->fire("SelectionChanged", [](IBasketViewEvents* sink) { return sink->SelectionChanged(); });
}

void ComHost::tableItemAdded(BasketView& view, const QString& viewId, const QString& beforeId)
{
    if (const auto object = viewFor(view)) {
        // Made once for all sinks and freed after the event, so a sink that wants to keep a text
        // must copy it.
        const com::BStr id = com::toBStr(viewId);
        const com::BStr before = com::toBStr(beforeId);
        object->fire("TableItemAdded",
                     [&](IBasketViewEvents* sink) { return sink->TableItemAdded(id.get(), before.get()); });
    }
}

void ComHost::treeItemAdded(BasketView& view, const QString& viewId, const QString& fatherId,
                            const QString& beforeId)
{
    if (const auto object = viewFor(view)) {
        const com::BStr id = com::toBStr(viewId);
        const com::BStr father = com::toBStr(fatherId);
        const com::BStr before = com::toBStr(beforeId);
        object->fire("TreeItemAdded", [&](IBasketViewEvents* sink) {
            return sink->TreeItemAdded(id.get(), father.get(), before.get());
        });
    }
}

void ComHost::itemUpdated(BasketView& view, const QString& viewId, long flags)
{
    if (const auto object = viewFor(view)) {
        const com::BStr id = com::toBStr(viewId);
        object->fire("ItemUpdated", [&](IBasketViewEvents* sink) {
            return sink->ItemUpdated(id.get(), static_cast<LONG>(flags));
        });
    }
}

// Returns after the sinks have been called, with the result they left in action.
void ComHost::vetoableAction(VetoableAction& action)
{
    m_application->fireVetoable(action);
}

} // namespace host
