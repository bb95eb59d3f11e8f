/*
 * Routes page changes by click or key through selectByUser, where OnChanging can stop them before
 * the index moves and OnChange follows afterwards. The custom tab bar catches clicks and arrow
 * keys before QTabBar could switch by itself, and the control catches the Ctrl combinations; for
 * keys, both find the target with neighbourPage. setActivePage goes straight to Qt and skips the
 * handlers.
 */
#include "contacts/ui/rvlnPageControl.h"

#include "foundation/ExceptGuard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// The tab bar hands every change the user asks for to its page control.
class TVetoTabBar : public QTabBar {
public:
    explicit TVetoTabBar(TRvln_PageControl* pControl) : QTabBar(pControl), FControl(pControl) {}

protected:
    void mousePressEvent(QMouseEvent* pEvent) override
    {
        guarded([&] {
            const int index = tabAt(pEvent->position().toPoint());
            // The base class is bypassed here because it would change the page without asking.
            // Presses on the active tab, on empty space (index -1) or with other buttons still
            // reach it.
            if (pEvent->button() == Qt::LeftButton && index >= 0 && index != currentIndex()) {
                FControl->selectByUser(index);
                pEvent->accept();
                return;
            }
            QTabBar::mousePressEvent(pEvent);
        });
    }
    void keyPressEvent(QKeyEvent* pEvent) override
    {
        guarded([&] {
            const bool forward = pEvent->key() == Qt::Key_Right || pEvent->key() == Qt::Key_Down;
            const bool backward = pEvent->key() == Qt::Key_Left || pEvent->key() == Qt::Key_Up;
            if (pEvent->modifiers() == Qt::NoModifier && (forward || backward)) {
                const int index = FControl->neighbourPage(forward ? 1 : -1, false);
                if (index >= 0)
                    FControl->selectByUser(index);
                // Accepted even at the last page or after a veto, so the key does not travel on to
                // the parent.
                pEvent->accept();
                return;
            }
            QTabBar::keyPressEvent(pEvent);
        });
    }
    void wheelEvent(QWheelEvent* pEvent) override { pEvent->ignore(); }

private:
    TRvln_PageControl* FControl;
};

} // namespace

TRvln_PageControl::TRvln_PageControl(QWidget* pParent) : QTabWidget(pParent)
{
    // Qt wants the tab bar replaced before the first page is added, so this belongs in the
    // constructor.
    setTabBar(new TVetoTabBar(this));
}

void TRvln_PageControl::setActivePage(int pIndex)
{
    setCurrentIndex(pIndex);
}

bool TRvln_PageControl::selectable(int pIndex) const
{
    return pIndex >= 0 && pIndex < count() && isTabEnabled(pIndex) && isTabVisible(pIndex);
}

bool TRvln_PageControl::selectByUser(int pIndex)
{
    if (pIndex == currentIndex() || !selectable(pIndex) || !isEnabled())
        return true;
    if (OnChanging && !OnChanging())
        return false;
    setCurrentIndex(pIndex);
    if (OnChange)
        OnChange();
    return true;
}

int TRvln_PageControl::neighbourPage(int pStep, bool pWrap) const
{
    const int n = count();
    int index = currentIndex();
    for (int i = 0; i < n; ++i) {
        index += pStep;
        if (index < 0 || index >= n) {
            if (!pWrap)
                return -1;
            // Adding n keeps the remainder non-negative: with 4 pages, -1 becomes 3 and 4 becomes
            // 0.
            index = (index + n) % n;
        }
        // Back at the start after a full round: no other page can be selected.
        if (index == currentIndex())
            return -1;
        if (selectable(index))
            return index;
    }
    return -1;
}

void TRvln_PageControl::keyPressEvent(QKeyEvent* pEvent)
{
    // An error in a handler goes to the module's guard, never into Qt's event loop.
    guarded([&] { pageKeys(pEvent); });
}

void TRvln_PageControl::pageKeys(QKeyEvent* pEvent)
{
    const bool ctrl = pEvent->modifiers() & Qt::ControlModifier;
    // Ctrl+Shift+Tab can arrive as Key_Backtab, or as Key_Tab with Shift; both step back.
    int step = 0;
    if (ctrl && pEvent->key() == Qt::Key_Tab)
        step = (pEvent->modifiers() & Qt::ShiftModifier) ? -1 : 1;
    else if (ctrl && pEvent->key() == Qt::Key_Backtab)
        step = -1;
    else if (ctrl && pEvent->key() == Qt::Key_PageDown)
        step = 1;
    else if (ctrl && pEvent->key() == Qt::Key_PageUp)
        step = -1;
    if (step == 0) {
        QTabWidget::keyPressEvent(pEvent);
        return;
    }
    const int index = neighbourPage(step, true);
    if (index >= 0)
        selectByUser(index);
    pEvent->accept();
}
