#pragma once
// The window mode of vanthost: the host's main window, titled as plug-ins expect the host's main window to be,
// with the basket of the open project in a table (selecting rows selects them in the view), a Project menu (new,
// open, save, save as, close), a Module menu (basket or another module, so plug-ins see the active module change)
// and one menu per plug-in with the actions its menu entries name, enabled and shown as the actions' state events
// say. Plug-in dialogs are owned by this window. Thin: the work is done by the session's model and plug-in host.

#include "host/model/HostEvents.h"

#include <QMainWindow>

#include <functional>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QTableWidget;

namespace host::app {

class HostSession;

class MainWindow final : public QMainWindow, private HostEvents {
public:
    MainWindow();
    ~MainWindow() override;

    // Builds the plug-in menus and follows the session's events until the session or the window ends.
    void attach(HostSession& session);
    void detach();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildMenus();
    void refreshTable();
    void refreshActions();
    void selectionEdited();
    void runAction(const QString& key);
    void run(const std::function<void()>& operation);

    void projectLoaded(Project&) override { refreshTable(); }
    void projectClosed(Project&) override {}
    void currentViewChanged(BasketView*) override { refreshTable(); }
    void tableItemAdded(BasketView&, const QString&, const QString&) override { refreshTable(); }
    void treeItemAdded(BasketView&, const QString&, const QString&, const QString&) override { refreshTable(); }
    void itemUpdated(BasketView&, const QString&, long) override { refreshTable(); }
    void selectionChanged(BasketView&) override;
    void projectNameChanged(Project&) override;

    HostSession* m_session = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
    std::map<QString, QAction*> m_actions; // action key -> menu entry
    bool m_filling = false;          // the table is being filled: its selection signals mean nothing
    bool m_editingSelection = false; // the user's selection is being passed to the view
};

} // namespace host::app
