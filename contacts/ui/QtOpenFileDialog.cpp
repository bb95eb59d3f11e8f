#include "contacts/ui/QtOpenFileDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace rvln {

QString TQtOpenFileDialog::qtFilter(const QString& pFilter)
{
    const QStringList parts = pFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        const QString& description = parts[i];
        // Qt reads the patterns from the description's parentheses; one that names them already stays as it is.
        if (description.endsWith(u')') && description.contains(u'('))
            filters.append(description.left(description.lastIndexOf(u'(')) + u'(' + patterns + u')');
        else
            filters.append(description + QStringLiteral(" (") + patterns + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

bool TQtOpenFileDialog::execute(const TOpenFileRequest& pRequest, QString& pFileName)
{
    QFileDialog dialog(FParent, pRequest.Title, pRequest.InitialDir, qtFilter(pRequest.Filter));
    // The same dialog on every desktop, and one that tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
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
