#pragma once
// The maintenance window as the COM object's showManagerGUI runs it: made for one call (the application title
// becomes its caption, the active database is opened when it is a usable file), then either shown modal, giving
// the window's modal result, or shown stand-alone with a loop of its own until the window is closed. The window
// is released when the call ends. The COM side needs no widget to use it. UI unit (its source); the calls throw
// std::runtime_error when the process has no user interface or a window is already open.

#include <QString>

#include <memory>

class TRvln_MainForm;

namespace rvln {

class TManagerGUI {
public:
    TManagerGUI();
    ~TManagerGUI();
    TManagerGUI(const TManagerGUI&) = delete;
    TManagerGUI& operator=(const TManagerGUI&) = delete;

    // The window of a call that has not ended (a stand-alone run, or a call made while one runs).
    bool isOpen() const { return FOpen; }
    // Modal: the window's modal result (1 OK, 2 Cancel: every way of closing it).
    int runModal(const QString& pActiveDB);
    // Stand-alone: returns once the window was closed.
    void runStandAlone(const QString& pActiveDB);

private:
    std::unique_ptr<TRvln_MainForm> create(const QString& pActiveDB);

    bool FOpen = false;
};

} // namespace rvln
