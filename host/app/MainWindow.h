#pragma once
// The window mode of vanthost: the host's main window, titled as plug-ins expect the host's main window to be
// (a changed project adds "*" to the title shown, not to the window text plug-ins look for), with the basket of the
// open project in a table (selecting rows selects them in the view; the selection stays on its rows when they are
// updated), a Project menu (new, open, save, save as, close, quit), a Module menu (basket or another module, so
// plug-ins see the active module change) and one menu per plug-in, titled with its registered name, with the
// actions its menu entries name, enabled and shown as the actions' state events say (an entry that works on the
// selection is greyed out while nothing is selected). Before a changed project is closed (quit, the close box,
// new, open, close) the window asks whether to save it. Plug-in dialogs are owned by this window. Thin: the work
// is done by the session's model and plug-in host.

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
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void refreshTable();
    void refreshActions();
    void refreshModified();
    void selectionEdited();
    void runAction(const QString& key);
    // Runs operation; an exception is shown in a box. False when it threw.
    bool run(const std::function<void()>& operation);
    // Before the open project goes: asks whether to save a changed one (Yes saves, under a name the user picks
    // when it has none). False when the user cancels or the save fails or is refused.
    bool projectMayGo();
    bool saveAs();

    void projectLoaded(Project&) override { refreshTable(); }
    void projectClosed(Project&) override { refreshModified(); }
    void projectStateChanged(Project&) override { refreshModified(); }
    void projectSaved(Project&) override { refreshModified(); }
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
