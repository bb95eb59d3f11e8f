/*
 * Shows the current project as a table and offers the host's commands and the plug-ins' actions as
 * menus. The window owns no project data: it observes the attached session and rebuilds the table
 * from the model when told of a change. Selection travels both ways between table and model, and
 * the flags m_filling and m_editingSelection keep one direction from setting off the other.
 * Commands that can fail go through run, which turns exceptions into a message box. attach must
 * come before any command is used.
 */
#include "host/app/MainWindow.h"

#include "host/app/HostSession.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableWidget>

namespace host::app {

namespace {

// Writes the lines as one cell text: "Promo" with 10 and "Extra" with 5 become "Promo 10%; Extra
// 5%".
QString discountSummary(const std::vector<DiscountLine>& lines)
{
    QStringList parts;
    for (const auto& line : lines)
        parts << QStringLiteral("%1 %2%").arg(line.text).arg(line.value);
    return parts.join(QStringLiteral("; "));
}

// The order must match that of the cells built in refreshTable, which are placed by position only.
const QStringList kColumns = {QStringLiteral("Position"), QStringLiteral("Type"), QStringLiteral("Text"),
                              QStringLiteral("Manufacturer"), QStringLiteral("Article"), QStringLiteral("Quantity"),
                              QStringLiteral("List price"), QStringLiteral("Customer discounts"),
                              QStringLiteral("Vendor discounts")};

} // namespace

MainWindow::MainWindow()
{
    m_table = new QTableWidget(this);
    m_table->setColumnCount(static_cast<int>(kColumns.size()));
    m_table->setHorizontalHeaderLabels(kColumns);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    setCentralWidget(m_table);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &MainWindow::selectionEdited);
    resize(1000, 600);
}

// The session may outlive the window, and its observer entry and callbacks hold this pointer, so
// they are removed first.
MainWindow::~MainWindow()
{
    detach();
}

// Undoes what attach registered. It is called from attach, from the destructor and at the
// session's end; once m_session is null, a further call does nothing.
void MainWindow::detach()
{
    if (!m_session)
        return;
    m_session->app().removeObserver(this);
    m_session->plugins().onStateChanged = {};
    m_session->beforeShutdown = {};
    m_session = nullptr;
}

// The plug-ins should be loaded by now: buildMenus goes through their list only this once, so a
// plug-in loaded later gets no menu. m_session is set first because buildMenus and refreshTable
// read it.
void MainWindow::attach(HostSession& session)
{
    detach();
    m_session = &session;
    session.app().addObserver(this);
    session.plugins().onStateChanged = [this] { refreshActions(); };
    session.beforeShutdown = [this] { detach(); };
    // The window text plug-ins look for stays the application's name; "[*]" only shows a changed project.
    setWindowTitle(session.app().name + QStringLiteral("[*]"));
    buildMenus();
    refreshTable();
}

// The result only tells whether the operation ended without an exception. An operation that can
// decline in another way, such as a save, has to report that through a variable of its own.
bool MainWindow::run(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        QMessageBox::warning(this, m_session->app().name, QString::fromStdString(e.what()));
        return false;
    }
}

// True only when the file was written: a cancelled file dialog, an exception and a saveProject
// that returns false all give false.
bool MainWindow::saveAs()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save project"), {},
                                                      QStringLiteral("Projects (*.xqb)"));
    if (file.isEmpty())
        return false;
    bool saved = false;
    return run([&] { saved = m_session->app().saveProject(file); }) && saved;
}

// Asked before the current project is replaced or closed. True means it may be dropped: there is
// none, it is unchanged, the user does not want to keep the changes, or they have just been saved.
// A failed or declined save gives false, so the changes are not lost.
bool MainWindow::projectMayGo()
{
    const Project* project = m_session ? m_session->app().currentProject() : nullptr;
    if (!project || !project->isModified())
        return true;
    const QString name = project->fileName.isEmpty() ? QStringLiteral("the new project")
                                                     : QStringLiteral("\"%1\"").arg(QFileInfo(project->fileName).fileName());
    const auto answer = QMessageBox::question(this, m_session->app().name,
                                              QStringLiteral("Save changes to %1?").arg(name),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                              QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return true;
    // Cancel and closing the box both end here and keep the project.
    if (answer != QMessageBox::Yes)
        return false;
    // A project that was never saved has no file to write to, so the user is asked for one.
    if (project->fileName.isEmpty())
        return saveAs();
    bool saved = false;
    return run([&] { saved = m_session->app().saveProject(); }) && saved;
}

void MainWindow::buildMenus()
{
    HostApplication& app = m_session->app();
    QMenu* project = menuBar()->addMenu(QStringLiteral("&Project"));
    project->addAction(QStringLiteral("&New"), this, [this] {
        if (projectMayGo())
            run([this] { m_session->app().newProject(); });
    });
    project->addAction(QStringLiteral("&Open..."), this, [this] {
        if (!projectMayGo())
            return;
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open project"), {},
                                                          QStringLiteral("Projects (*.xqb *.xml);;All files (*)"));
        if (!file.isEmpty())
            run([&] { m_session->app().openProject(file); });
    });
    project->addAction(QStringLiteral("&Save"), this, [this] {
        const Project* current = m_session->app().currentProject();
        if (current && current->fileName.isEmpty())
            saveAs();
        else
            run([this] { m_session->app().saveProject(); });
    });
    project->addAction(QStringLiteral("Save &as..."), this, [this] { saveAs(); });
    project->addAction(QStringLiteral("&Close"), this, [this] {
        if (projectMayGo())
            run([this] { m_session->app().closeProject(); });
    });
    project->addSeparator();
    project->addAction(QStringLiteral("&Quit"), this, &QWidget::close);

    QMenu* module = menuBar()->addMenu(QStringLiteral("&Module"));
    auto* group = new QActionGroup(this);
    QAction* basket = module->addAction(QStringLiteral("&Basket"));
    QAction* other = module->addAction(QStringLiteral("&Catalog"));
    // An action group is exclusive by default, so checking one module unchecks the other.
    for (QAction* a : {basket, other}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    // setChecked does not emit triggered, so showing the current module here does not switch to
    // it.
    basket->setChecked(app.activeModule() == Module::Basket);
    other->setChecked(app.activeModule() == Module::Other);
    // A local lambda, copied into the connections below because it is gone by the time a menu
    // entry is used. The plug-ins' states are updated after the switch, so that they are worked
    // out for the new module.
    const auto switchTo = [this](Module m) {
        run([&] {
            m_session->app().setActiveModule(m);
            m_session->plugins().updateStates();
        });
    };
    connect(basket, &QAction::triggered, this, [switchTo] { switchTo(Module::Basket); });
    connect(other, &QAction::triggered, this, [switchTo] { switchTo(Module::Other); });

    for (const auto& plugin : m_session->plugins().plugins()) {
        QMenu* menu = menuBar()->addMenu(plugin->name);
        for (const auto& action : plugin->actions) {
            QAction* entry = menu->addAction(action->caption);
            // The entry keeps a copy of the key, not a pointer to the action, and activate looks
            // the action up by it.
            const QString key = action->key;
            connect(entry, &QAction::triggered, this, [this, key] { runAction(key); });
            m_actions[key] = entry;
        }
    }
    refreshActions();
}

// The table is rebuilt even when the action failed, since it may have changed the project before
// the error.
void MainWindow::runAction(const QString& key)
{
    run([&] { m_session->plugins().activate(key); });
    refreshTable();
}

// Carries the states held by the plug-in host over to the menu entries. It runs after a state
// change, a selection change and each rebuild of the table.
void MainWindow::refreshActions()
{
    if (!m_session)
        return;
    const Project* project = m_session->app().currentProject();
    const bool selected = project && !project->view.selection().isEmpty();
    for (const auto& plugin : m_session->plugins().plugins()) {
        for (const auto& action : plugin->actions) {
            const auto it = m_actions.find(action->key);
            if (it == m_actions.end())
                continue;
            // The plug-in's own state comes first; an action that needs a selection is also greyed
            // out while no row is selected or no project is open. With enabled true,
            // needsSelection true and an empty selection, the entry is disabled but stays visible.
            it->second->setEnabled(action->enabled && (selected || !action->needsSelection));
            it->second->setVisible(action->visible);
        }
    }
}

// Qt shows the changed state as a "*" at the place of "[*]" in the title; without a project the
// mark is off.
void MainWindow::refreshModified()
{
    const Project* project = m_session ? m_session->app().currentProject() : nullptr;
    setWindowModified(project && project->isModified());
}

// Rebuilds all rows from the model, including the selection, so the table can be brought up to
// date from any state.
void MainWindow::refreshTable()
{
    if (!m_session)
        return;
    // Clearing the table and selecting rows emit itemSelectionChanged. Without the flag,
    // selectionEdited would write these passing states back as the user's selection.
    m_filling = true;
    m_table->clearContents();
    m_table->setRowCount(0);
    const Project* project = m_session->app().currentProject();
    m_status->setText(project ? (project->name().isEmpty() ? QStringLiteral("(new project)") : project->fileName)
                              : QStringLiteral("No project"));
    QItemSelection selected;
    if (project) {
        const auto& rows = project->view.rows();
        m_table->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const auto item = project->basket.item(rows[static_cast<std::size_t>(r)].itemKey);
            if (!item)
                continue;
            const QStringList cells = {
                item->position,
                QString::number(item->type),
                item->text,
                item->article ? item->article->manufacturerId : QString(),
                item->article ? item->article->baseArticleNumber : QString(),
                QString::number(item->quantity),
                QString::number(item->calculation.listPrice, 'f', 2),
                discountSummary(item->calculation.customerDiscounts),
                discountSummary(item->calculation.vendorDiscounts),
            };
            for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
                auto* cell = new QTableWidgetItem(cells[c]);
                // The view id ties the row to the model; selectionEdited reads it back from the
                // first column.
                cell->setData(Qt::UserRole, rows[static_cast<std::size_t>(r)].viewId);
                m_table->setItem(r, c, cell);
            }
            // The range spans the whole row, columns 0 to 8 for the nine cells, and is only
            // collected here.
            if (project->view.selection().contains(rows[static_cast<std::size_t>(r)].viewId))
                selected.select(m_table->model()->index(r, 0),
                                m_table->model()->index(r, static_cast<int>(cells.size()) - 1));
        }
    }
    // All selected rows at once: selecting them one by one would leave only the last.
    m_table->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->resizeColumnsToContents();
    m_filling = false;
    refreshModified();
    refreshActions();
}

// Passes the user's selection on to the model. It returns early while the table is being filled
// and when there is no session or project to select in.
void MainWindow::selectionEdited()
{
    if (m_filling || !m_session || !m_session->app().currentProject())
        return;
    QStringList ids;
    for (const auto& index : m_table->selectionModel()->selectedRows())
        ids << m_table->item(index.row(), 0)->data(Qt::UserRole).toString();
    // While the flag is set, selectionChanged leaves the table alone, so it is not rebuilt under
    // the user's hand. run catches what setSelection throws as a std::exception, so the flag is
    // cleared after an error too.
    m_editingSelection = true;
    run([&] { m_session->app().setSelection(ids); });
    m_editingSelection = false;
}

// A change from elsewhere, such as a plug-in, rebuilds the table; a change that began in the table
// only needs the menu entries updated, because the rows already show it.
void MainWindow::selectionChanged(BasketView&)
{
    if (!m_filling && !m_editingSelection)
        refreshTable();
    else
        refreshActions();
}

void MainWindow::projectNameChanged(Project&)
{
    refreshTable();
}

// The base class handles the event before the COM side is told. The window can also be shown with
// no session attached, and then nothing is fired.
void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_session)
        m_session->com().fireShown();
}

// Quit in the menu also closes the window and so comes through here; ignoring the event keeps the
// window open.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (projectMayGo())
        event->accept();
    else
        event->ignore();
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (m_session)
        m_session->com().fireHidden();
}

} // namespace host::app
