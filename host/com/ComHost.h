#pragma once
// ComHost: the stand-in host's COM face. It makes the application object that plug-ins receive in Initialize,
// with the basket module, project manager and every object below them, over a HostApplication; it registers as
// the application's observer and passes each model event to the sinks connected at the matching connection point
// (project events, view changes, selection and item events, vetoable actions). Failures that sinks answer are
// collected so that the caller can report them. Used by vanthost and the host tests. GUI thread only.

#include "host/model/HostApplication.h"

#include "platform/com/ComPtr.h"
#include "typelibs/XQBServer_TLB.h"

#include <QString>

#include <memory>
#include <vector>

namespace host {

namespace com_objects {
struct HostContext;
class ApplicationObject;
class BasketModuleObject;
class ProjectManagerObject;
class ViewObject;
} // namespace com_objects

struct SinkFailure {
    QString event;       // "ProjectLoaded", "VetoableAction", ...
    HRESULT hr;
    QString description; // the error info the sink left, or empty
};

// The description a failing callee left in this thread's error info, as OleCheck reads it; empty when none.
QString errorDescription(HRESULT hr);

class ComHost final : public HostEvents {
public:
    explicit ComHost(HostApplication& app);
    ~ComHost() override;
    ComHost(const ComHost&) = delete;
    ComHost& operator=(const ComHost&) = delete;

    // The object to hand to XQBPlugin::Initialize (it also offers XQSApplication2).
    com::ComPtr<XQBServer::XQSApplication> application() const;

    const std::vector<SinkFailure>& sinkFailures() const noexcept { return m_failures; }
    void clearSinkFailures() { m_failures.clear(); }

    // The application events of the main window.
    void fireShown();
    void fireHidden();
    void fireMinimized();
    void fireMaximized();
    void fireNormalized();

    void projectLoaded(Project& project) override;
    void projectClosed(Project& project) override;
    void projectStateChanged(Project& project) override;
    void projectNameChanged(Project& project) override;
    void projectSaved(Project& project) override;
    void projectAboutToBeSaved(Project& project) override;
    void currentViewChanged(BasketView* view) override;
    void selectionChanged(BasketView& view) override;
    void tableItemAdded(BasketView& view, const QString& viewId, const QString& beforeId) override;
    void treeItemAdded(BasketView& view, const QString& viewId, const QString& fatherId,
                       const QString& beforeId) override;
    void itemUpdated(BasketView& view, const QString& viewId, long flags) override;
    void vetoableAction(VetoableAction& action) override;

private:
    // The view object of the open project when view is its view, else null.
    com::ComPtr<com_objects::ViewObject> viewFor(const BasketView& view) const;

    HostApplication& m_app;
    std::shared_ptr<com_objects::HostContext> m_context;
    com::ComPtr<com_objects::ApplicationObject> m_application;
    com::ComPtr<com_objects::BasketModuleObject> m_basketModule;
    com::ComPtr<com_objects::ProjectManagerObject> m_projectManager;
    com::ComPtr<com_objects::ViewObject> m_currentView; // kept while the module shows it
    std::vector<SinkFailure> m_failures;
};

} // namespace host
