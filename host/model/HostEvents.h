#pragma once
// HostEvents: what the host application reports while it works, for whoever passes it on (the host's COM layer
// fires the connection points; tests record the order). Every member has an empty default. QtCore only.
//
// Order of the project events (the host's documented order):
// - new:   [vetoable "project::New"] [close sequence of the open project] currentViewChanged(view) projectLoaded
//          projectNameChanged (the name of a new project is empty)
// - open:  [vetoable "project::Open"] the file is read (an error stops here, nothing changed) [close sequence]
//          currentViewChanged(view) projectLoaded projectNameChanged
// - save:  [vetoable "project::Save", or "project::SaveAs" for another file] projectAboutToBeSaved (the file is
//          written) [projectNameChanged when the file name changed] projectSaved [projectStateChanged when it
//          was modified]
// - close: [vetoable "project::Close"] projectClosed currentViewChanged(null)
// - the first change after a load or save: projectStateChanged.

#include <QString>

namespace host {

class Project;
class BasketView;

struct VetoableAction {
    QString key;
    QString oldValue;
    QString newValue;
    long result = 1; // 1: nobody answered; a negative answer stops the action
};

class HostEvents {
public:
    virtual ~HostEvents() = default;

    virtual void projectLoaded(Project&) {}
    virtual void projectClosed(Project&) {}
    virtual void projectStateChanged(Project&) {}
    virtual void projectNameChanged(Project&) {}
    virtual void projectSaved(Project&) {}
    virtual void projectAboutToBeSaved(Project&) {}

    // view is null when the module shows no view.
    virtual void currentViewChanged(BasketView*) {}
    virtual void selectionChanged(BasketView&) {}
    virtual void tableItemAdded(BasketView&, const QString& /*viewId*/, const QString& /*beforeId*/) {}
    virtual void treeItemAdded(BasketView&, const QString& /*viewId*/, const QString& /*fatherId*/,
                               const QString& /*beforeId*/)
    {
    }
    virtual void itemUpdated(BasketView&, const QString& /*viewId*/, long /*flags*/) {}

    virtual void vetoableAction(VetoableAction&) {}
    virtual void activeModuleChanged() {}
};

} // namespace host
