#pragma once
// One run of the contact search dialog for the COM object's showSearchGUI: a fresh dialog owned by the caller's
// window, prepared on the active database file with all result columns, shown modal and released in every case.
// The COM side needs no widget to call it. UI unit (its source); throws std::runtime_error when the process has
// no user interface to show the dialog in.

#include "platform/win/winuser.h"

#include <QString>

namespace rvln {

struct TSearchPick {
    bool Confirmed = false;
    // The current row's values when confirmed; -1 and empty without a row.
    qint32 ContactID = -1;
    qint32 AddressID = -1;
    qint32 PersonID = -1;
    QString ContactUID;
};

TSearchPick runSearchGUI(HWND pParentWindow, const QString& pDatabase);

} // namespace rvln
