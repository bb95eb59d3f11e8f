/*
 * Gives top-level widgets an entry in the window table, so that code working with window handles
 * can find them. handleOf makes the entry once, on the GUI thread, and later calls from any thread
 * only look it up. From then on the tracker's event filter copies title and parent changes into
 * the entry, and the widget's destroyed signal takes it out again. The enumeration, active-window
 * and focus functions all go through handleOf, so a widget keeps one handle while it lives. The
 * table mutex guards the tracker's map as well as the table.
 */
#include "platform/win/WidgetWindows.h"

#include "platform/win/WindowTable_p.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <map>

using namespace win::detail;

namespace {

// A widget's window text: its title without Qt's "[*]" placeholder for the modified mark ("[*][*]" stands for a
// literal "[*]"), so that a window keeps its text while its document changes.
std::u16string windowTextOf(const QWidget* widget)
{
    QString title = widget->windowTitle();
    const QLatin1String mark("[*]");
    // For "a[*][*]b[*]" the first mark is removed at 1; another mark now stands there, so the
    // search moves on to 4, finds the last mark at 5 and removes it, leaving "a[*]b". Without the
    // step forward the literal mark would be removed too.
    for (qsizetype at = title.indexOf(mark); at >= 0; at = title.indexOf(mark, at)) {
        title.remove(at, mark.size());
        if (title.mid(at, mark.size()) == mark)
            at += mark.size(); // the literal "[*]" stays
    }
    return title.toStdU16String();
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Keeps the table's copy of each widget's title and top-level state, so that other threads read them safely.
class WidgetTracker : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ParentChange) {
            // The cast holds because handleOf installs this filter on widgets only.
            auto* widget = static_cast<QWidget*>(watched);
            auto& table = WindowTable::instance();
            std::lock_guard lock(table.mutex);
            const auto it = m_handles.find(widget);
            if (it != m_handles.end()) {
                if (const auto window = table.findLocked(it->second)) {
                    window->text = windowTextOf(widget);
                    window->topLevel = widget->isWindow();
                }
            }
        }
        // The event is only observed; returning true would keep it from the widget.
        return false;
    }

    std::map<QWidget*, HWND> m_handles; // guarded by the table mutex
};

WidgetTracker* tracker()
{
    // Lives on the GUI thread for the rest of the process, like the window table.
    static WidgetTracker* instance = new WidgetTracker;
    return instance;
}

bool eligible(const QWidget* widget)
{
    // Limits the enumeration only: handleOf itself asks just for isWindow, so a popup can still
    // get a handle when one is requested directly.
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        return widget->isWindow();
    }
}

} // namespace

HWND win::handleOf(QWidget* widget)
{
    if (!widget)
        return nullptr;
    auto& table = WindowTable::instance();
    {
        std::lock_guard lock(table.mutex);
        const auto it = tracker()->m_handles.find(widget);
        if (it != tracker()->m_handles.end())
            return it->second;
    }
    if (!onGuiThread() || !widget->isWindow())
        return nullptr;

    const auto state = currentThread();
    // Done before the entry becomes visible in the table, because postToThread refuses a message
    // while the thread has no receiver.
    ensureReceiver(*state);
    auto window = std::make_shared<Window>();
    window->className = u"QWidget";
    window->text = windowTextOf(widget);
    window->thread = state;
    window->isWidget = true;
    window->widget = widget;
    HWND hWnd = nullptr;
    {
        // The lock was released since the lookup, yet no second entry can appear in between:
        // entries are added only on the GUI thread, which is busy here.
        std::lock_guard lock(table.mutex);
        hWnd = table.newHandle();
        window->handle = hWnd;
        table.windows.emplace(reinterpret_cast<std::uintptr_t>(hWnd), window);
        tracker()->m_handles.emplace(widget, hWnd);
    }
    widget->installEventFilter(tracker());
    // The direct connection runs the cleanup inside the widget's destruction, before its address
    // can be reused for another widget that would then inherit the old handle. remove takes the
    // table mutex itself and must therefore finish before the lock below; the mutex is not
    // recursive. The widget pointer serves only as a map key here.
    QObject::connect(
        widget, &QObject::destroyed, tracker(),
        [hWnd, widget] {
            WindowTable::instance().remove(hWnd);
            std::lock_guard lock(WindowTable::instance().mutex);
            tracker()->m_handles.erase(widget);
        },
        Qt::DirectConnection);
    return hWnd;
}

QWidget* win::widgetOf(HWND hWnd)
{
    if (!onGuiThread())
        return nullptr;
    const auto window = WindowTable::instance().find(hWnd);
    // The QPointer turns null once the widget is destroyed, so an entry found late yields nullptr
    // and not a dangling pointer.
    return window && window->isWidget ? window->widget.data() : nullptr;
}

void win::detail::syncWidgetWindows()
{
    if (!onGuiThread() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (eligible(widget))
            win::handleOf(widget);
    }
}

void win::detail::closeWidget(const std::shared_ptr<Window>& window)
{
    if (onGuiThread() && window->widget)
        window->widget->close();
}

bool win::detail::setWidgetTitle(const std::shared_ptr<Window>& window, const std::u16string& text)
{
    if (!onGuiThread() || !window->widget)
        return false;
    // The table's text is not written here: the title change reaches the tracker's filter, which
    // stores it. That filter locks the table mutex, so the caller must not hold it.
    window->widget->setWindowTitle(QString::fromStdU16String(text));
    return true;
}

extern "C" HWND GetActiveWindow()
{
    if (!onGuiThread() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QWidget* active = QApplication::activeWindow();
    return active ? win::handleOf(active) : nullptr;
}

extern "C" HWND GetFocus()
{
    if (!onGuiThread() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    // Child widgets have no handles, so the focus is reported as the top-level window around the
    // focused widget.
    return focus ? win::handleOf(focus->window()) : nullptr;
}
