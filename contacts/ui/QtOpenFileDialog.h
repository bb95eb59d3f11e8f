#pragma once
// QtOpenFileDialog: the file-open dialog of the contact manager and of the Organizer's settings dialog on screen,
// the production form of IOpenFileDialog (tests and callers without a screen pass their own). User-interface
// unit: Qt Widgets in the source only.

#include "contacts/db/rvlnDatabaseFile.h"

class QWidget;

namespace rvln {

class TQtOpenFileDialog : public IOpenFileDialog {
public:
    explicit TQtOpenFileDialog(QWidget* pParent = nullptr) : FParent(pParent) {}
    bool execute(const TOpenFileRequest& pRequest, QString& pFileName) override;

    // A filter of "description|pattern" pairs in the form the Qt dialog reads ("description (pattern)" joined by
    // ";;").
    static QString qtFilter(const QString& pFilter);

private:
    QWidget* FParent;
};

} // namespace rvln
