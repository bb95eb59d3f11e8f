/*
 * Runs the project operations and tells the observers about each step. New, open, save and close
 * take the busy flag, ask for a veto and only then change state, so a refusal leaves the current
 * project in place. Closing and installing are shared steps: new and open run one after the other,
 * close runs only the first. Changes to a project come back through the modified handler that
 * installing sets and closing removes.
 */
#include "host/model/HostApplication.h"

#include <QFileInfo>

#include <algorithm>

namespace host {

namespace {

// Project-manager operations do not nest: a handler that starts one while another runs gets an error.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : m_busy(busy)
    {
        // Throwing here means the destructor does not run, so the flag stays set for the operation
        // that owns it.
        if (m_busy)
            throw ModelError("the project manager is busy with another operation");
        m_busy = true;
    }
    // Frees the flag on each way out, including a veto's early return and an exception.
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_busy;
};

} // namespace

HostApplication::HostApplication(ProjectStore& store) : m_store(store) {}

HostApplication::~HostApplication()
{
    // Others may share the project and outlive this object, and the handler captures this.
    if (m_project)
        m_project->setModifiedHandler({});
}

QString HostApplication::property(const QString& key) const
{
    const auto it = m_properties.find(key);
    return it == m_properties.end() ? QString() : it->second;
}

void HostApplication::setActiveModule(Module module)
{
    if (module == m_module)
        return;
    m_module = module;
    notify([](HostEvents& e) { e.activeModuleChanged(); });
}

void HostApplication::addObserver(HostEvents* observer)
{
    // Null and repeated observers are ignored, so an observer gets an event once.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void HostApplication::removeObserver(HostEvents* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

template <class F>
void HostApplication::notify(F&& f)
{
    // Observers may come and go while being told.
    const auto observers = m_observers;
    // The loop runs over a copy and checks the live list before each call: an observer removed
    // meanwhile is skipped, one added meanwhile waits for the next event.
    for (HostEvents* observer : observers)
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            f(*observer);
}

Project& HostApplication::requireProject() const
{
    if (!m_project)
        throw ModelError("no project is open");
    return *m_project;
}

long HostApplication::vetoable(const QString& key, const QString& oldValue, const QString& newValue)
{
    VetoableAction action{key, oldValue, newValue};
    // The observers share one action, so a later one sees and may overwrite an earlier result. The
    // log entry is made after the last answer.
    notify([&](HostEvents& e) { e.vetoableAction(action); });
    m_vetoables.push_back(action);
    return action.result;
}

void HostApplication::closeSequence()
{
    if (!m_project)
        return;
    // Keeps the project alive through the close. It is still current during projectClosed and gone
    // by currentViewChanged.
    const auto project = m_project;
    notify([&](HostEvents& e) { e.projectClosed(*project); });
    m_project->setModifiedHandler({});
    m_project.reset();
    notify([](HostEvents& e) { e.currentViewChanged(nullptr); });
}

void HostApplication::install(std::shared_ptr<Project> project)
{
    Project* raw = project.get();
    project->clearModified();
    // The handler holds a raw pointer because a shared one would make the project own itself. The
    // comparison keeps it silent unless this project is the current one.
    project->setModifiedHandler([this, raw] {
        if (m_project.get() == raw)
            notify([raw](HostEvents& e) { e.projectStateChanged(*raw); });
    });
    m_project = std::move(project);
    const auto current = m_project;
    notify([&](HostEvents& e) { e.currentViewChanged(&current->view); });
    notify([&](HostEvents& e) { e.projectLoaded(*current); });
    notify([&](HostEvents& e) { e.projectNameChanged(*current); });
}

bool HostApplication::newProject()
{
    BusyScope busy(m_busy);
    const QString current = m_project ? m_project->fileName : QString();
    // Only a negative result stops the action; 0 and the default 1 let it go on.
    if (vetoable(QStringLiteral("project::New"), current, QString()) < 0)
        return false;
    closeSequence();
    install(std::make_shared<Project>());
    return true;
}

bool HostApplication::openProject(const QString& path)
{
    BusyScope busy(m_busy);
    const QString current = m_project ? m_project->fileName : QString();
    if (vetoable(QStringLiteral("project::Open"), current, path) < 0)
        return false;
    // Loading comes before closing, so a file error leaves the open project untouched.
    std::shared_ptr<Project> loaded = m_store.load(path);
    closeSequence();
    install(std::move(loaded));
    return true;
}

bool HostApplication::saveProject(const QString& path)
{
    BusyScope busy(m_busy);
    Project& project = requireProject();
    // An empty path means the current file. A relative path is made absolute first, so that naming
    // the current file this way can still count as a save, not a save under a new name.
    const QString target = path.isEmpty() ? project.fileName : QFileInfo(path).absoluteFilePath();
    if (target.isEmpty())
        throw ModelError("the project has no file name yet: save it under a name");
    const bool renamed = target != project.fileName;
    const QString key = renamed ? QStringLiteral("project::SaveAs") : QStringLiteral("project::Save");
    if (vetoable(key, project.fileName, target) < 0)
        return false;
    notify([&](HostEvents& e) { e.projectAboutToBeSaved(project); });
    const QDateTime previous = project.modified;
    // The new time is set before the store gets the project and is put back if saving throws.
    project.modified = QDateTime::currentDateTime();
    try {
        m_store.save(project, target);
    } catch (...) {
        project.modified = previous;
        throw;
    }
    if (renamed) {
        // The name changes only after the store succeeded, so a failed save keeps the old one.
        project.fileName = target;
        notify([&](HostEvents& e) { e.projectNameChanged(project); });
    }
    notify([&](HostEvents& e) { e.projectSaved(project); });
    if (project.clearModified())
        notify([&](HostEvents& e) { e.projectStateChanged(project); });
    return true;
}

bool HostApplication::closeProject()
{
    BusyScope busy(m_busy);
    Project& project = requireProject();
    if (vetoable(QStringLiteral("project::Close"), project.fileName, QString()) < 0)
        return false;
    closeSequence();
    return true;
}

void HostApplication::setSelection(const QStringList& viewIds)
{
    Project& project = requireProject();
    // A selection change does not mark the project modified, and an equal selection sends no
    // event.
    if (project.view.setSelection(viewIds))
        notify([&](HostEvents& e) { e.selectionChanged(project.view); });
}

void HostApplication::addItem(ItemRecord item, ViewRow row, const QString& beforeId)
{
    Project& project = requireProject();
    if (row.itemKey.isEmpty())
        row.itemKey = item.key;
    if (row.itemKey != item.key)
        throw ModelError("the row must show the added item");
    // Check the row first, so that a refused row leaves no item behind.
    project.view.checkRow(row, beforeId);
    // A duplicate key still throws here, before the row is added, so neither list changes.
    project.basket.addItem(std::move(item));
    // The row is copied because the events below still read its ids.
    project.view.addRow(row, beforeId);
    project.touch();
    if (row.parentId.isEmpty())
        notify([&](HostEvents& e) { e.tableItemAdded(project.view, row.viewId, beforeId); });
    else
        notify([&](HostEvents& e) { e.treeItemAdded(project.view, row.viewId, row.parentId, beforeId); });
}

void HostApplication::itemUpdated(const QString& itemKey, long flags)
{
    Project& project = requireProject();
    if (!project.basket.item(itemKey))
        throw ModelError("the basket has no item \"" + itemKey.toStdString() + "\"");
    project.touch();
    // An item shown by two rows gives two events; one without rows gives none, yet the project is
    // marked modified.
    for (const auto& viewId : project.view.idsOfItem(itemKey))
        notify([&](HostEvents& e) { e.itemUpdated(project.view, viewId, flags); });
}

void HostApplication::projectChanged()
{
    if (m_project)
        m_project->touch();
}

} // namespace host
