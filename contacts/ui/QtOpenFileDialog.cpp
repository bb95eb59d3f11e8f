/*
 * Runs a modal Qt file dialog for one open request and hands back the first chosen file.
 * Cancelling or an empty selection gives false and leaves the caller's pFileName untouched.
 */
#include "contacts/ui/QtOpenFileDialog.h"

#include "foundation/FileDialogFilter.h"

#include <QFileDialog>
#include <QStringList>

namespace rvln {

QString TQtOpenFileDialog::qtFilter(const QString& pFilter)
{
    return qtFileDialogFilter(pFilter);
}

bool TQtOpenFileDialog::execute(const TOpenFileRequest& pRequest, QString& pFileName)
{
    QFileDialog dialog(FParent, pRequest.Title, pRequest.InitialDir, qtFilter(pRequest.Filter));
    // The same dialog on every desktop, and one that tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a typed name that does not exist yet; ExistingFile refuses it.
    dialog.setFileMode(pRequest.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(pRequest.DefaultExt);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    pFileName = files.front();
    return true;
}

} // namespace rvln
