#pragma once
// rvlnPageControl: TRvln_PageControl, the main window's page control. A page change the user makes (a tab click,
// the arrow keys on the tabs, Ctrl+Tab, Ctrl+PageUp/PageDown) first asks OnChanging, which may veto it, and
// then reports OnChange; a change the program makes (setActivePage) asks and reports nothing. The mouse wheel
// does not change pages. UI unit: Qt Widgets.

#include <QTabBar>
#include <QTabWidget>

#include <functional>

class TRvln_PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TRvln_PageControl(QWidget* pParent = nullptr);

    // Called before a user's change leaves the active page; false keeps it.
    std::function<bool()> OnChanging;
    // Called after a user's change, with the new page active.
    std::function<void()> OnChange;

    // The program's change: no OnChanging, no OnChange.
    void setActivePage(int pIndex);
    // The user's change to pIndex (nothing when it is the active page or cannot be selected); false when vetoed.
    bool selectByUser(int pIndex);
    // The next selectable page after (pStep 1) or before (-1) the active one; wrapping around when pWrap; -1 when
    // there is none.
    int neighbourPage(int pStep, bool pWrap) const;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    bool selectable(int pIndex) const;
    void pageKeys(QKeyEvent* pEvent);
};
