#pragma once
// rvlnRecordPage: the base of the main window's four record pages (Identification, Addresses, Persons,
// Discounts). A page object builds its controls into its tab when the window is made and carries the page's
// operations (load, save, clear and the page's commands), which the window calls from its editing model: on a
// tab change, on Commit, before menu commands, when asked to close, when a database is opened. The record state
// lives in the window (TRvln_MainForm::state()), so that the pages see each other's records; a page reaches the
// window's connection, lists, dialogs and enable states through the window's public interface.
// The window makes its pages through a factory (TRvln_MainForm's options), so tests can put recording pages in.
// UI unit: Qt Widgets.

#include <QObject>

class QWidget;
class TRvln_MainForm;

class TRvln_RecordPage : public QObject {
public:
    TRvln_RecordPage(TRvln_MainForm& pMain, QWidget* pTab);

    QWidget* tab() const { return FTab; }

protected:
    // Lays out the controls the window itself works with: the page's record list and details memo (null: none)
    // above its Commit button.
    void addWindowControls(const char* pList, const char* pMemo, const char* pCommit);

    TRvln_MainForm& FMain;
    QWidget* FTab;
};
