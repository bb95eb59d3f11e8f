#pragma once
// QtSaveFileDialog: the file-save dialog of the contact manager on screen, the production form of ISaveFileDialog.
// Patterns match without regard to letter case, as they do on the system the filters were written for ("*.CSV"
// lists contacts.csv). User-interface unit: Qt Widgets in the source only.

#include "contacts/db/rvln_util.h"

class QWidget;

namespace rvln {

class TQtSaveFileDialog : public ISaveFileDialog {
public:
    explicit TQtSaveFileDialog(QWidget* pParent = nullptr) : FParent(pParent) {}
    bool execute(const TSaveFileRequest& pRequest, QString& pFileName) override;

private:
    QWidget* FParent;
};

} // namespace rvln
