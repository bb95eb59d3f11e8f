/*
 * Asks for a file name to save under through a modal Qt dialog, reusing the open dialog's filter
 * conversion; pFileName is written just when a name was accepted.
 */
#include "contacts/ui/QtSaveFileDialog.h"

#include "contacts/ui/QtOpenFileDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace rvln {

bool TQtSaveFileDialog::execute(const TSaveFileRequest& pRequest, QString& pFileName)
{
    QFileDialog dialog(FParent, pRequest.Title, pRequest.InitialDir, TQtOpenFileDialog::qtFilter(pRequest.Filter));
    // The same dialog on every desktop, and one that tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Qt asks nothing about an existing file here, so true does not mean that the name is free.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    pFileName = files.front();
    return true;
}

} // namespace rvln
