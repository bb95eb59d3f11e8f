#pragma once
// HostApplication: the stand-in host's application state and its project manager: name and executable, free-form
// properties, the active module, the locale's currencies, the current project, the vetoable actions, the call log,
// and the operations new/open/save/close with their events (order in HostEvents.h). The host's COM objects and the
// vanthost program drive it; plug-ins reach it only through COM. Plain model: no COM, no files (a ProjectStore
// reads and writes them); QtCore only. One thread (the GUI thread).

#include "host/model/CallLog.h"
#include "host/model/HostEvents.h"
#include "host/model/Project.h"
#include "host/model/ProjectStore.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace host {

enum class Module { Basket, Other };

class HostApplication {
public:
    explicit HostApplication(ProjectStore& store);
    HostApplication(const HostApplication&) = delete;
    HostApplication& operator=(const HostApplication&) = delete;
    ~HostApplication();

    QString name = QStringLiteral("tKal.basket"); // also the main window's title
    QString exeName;                              // the host executable's path
    std::uintptr_t mainWindow = 0;                // the main window's handle, 0 when there is none

    // The locale.
    QString language = QStringLiteral("en");
    QString country = QStringLiteral("US");
    QStringList currencies{QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("CHF"),
                           QStringLiteral("GBP")};
    bool restrictCurrencies = true;

    void setProperty(const QString& key, const QString& value) { m_properties[key] = value; }
    QString property(const QString& key) const;
    const std::map<QString, QString>& properties() const noexcept { return m_properties; }

    Module activeModule() const noexcept { return m_module; }
    void setActiveModule(Module module);

    void addObserver(HostEvents* observer);
    void removeObserver(HostEvents* observer);

    CallLog& callLog() noexcept { return m_calls; }

    // The open project, or null. The host's objects share it, so a plug-in may hold parts of a closed project.
    Project* currentProject() const noexcept { return m_project.get(); }
    const std::shared_ptr<Project>& sharedProject() const noexcept { return m_project; }

    // Each returns false when a handler vetoed the action; errors (file, busy) throw and leave the current
    // project as it was. Saving without a file name, and saving or closing without a project, throw ModelError.
    bool newProject();
    bool openProject(const QString& path);
    bool saveProject(const QString& path = {});
    bool closeProject();

    // Asks the handlers; returns the result they left.
    long vetoable(const QString& key, const QString& oldValue, const QString& newValue);
    // Every vetoable action asked so far, with its result.
    const std::vector<VetoableAction>& vetoableLog() const noexcept { return m_vetoables; }

    // Basket operations that the host's views report. Each throws ModelError without a project.
    void setSelection(const QStringList& viewIds);
    void addItem(ItemRecord item, ViewRow row, const QString& beforeId = {});
    // Reports an item change (flags as IBasketViewEvents::ItemUpdated gives them) for each row showing it.
    void itemUpdated(const QString& itemKey, long flags);
    // Marks the current project modified (after a change made through the host's objects).
    void projectChanged();

private:
    template <class F>
    void notify(F&& f);
    Project& requireProject() const;
    void install(std::shared_ptr<Project> project);
    void closeSequence();

    ProjectStore& m_store;
    std::map<QString, QString> m_properties;
    Module m_module = Module::Basket;
    std::vector<HostEvents*> m_observers;
    CallLog m_calls;
    std::shared_ptr<Project> m_project;
    std::vector<VetoableAction> m_vetoables;
    bool m_busy = false;
};

} // namespace host
