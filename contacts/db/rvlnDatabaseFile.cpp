/*
 * Fills in a request for the open dialog and passes the answer back through pPath once its
 * extension has been checked.
 */
#include "contacts/db/rvlnDatabaseFile.h"

#include "foundation/qzvGetText.h"

#include <QFileInfo>

namespace rvln {

bool chooseDatabaseFile(QString& pPath, IOpenFileDialog& pDialog)
{
    TOpenFileRequest request;
    if (!pPath.isEmpty())
        request.InitialDir = QFileInfo(pPath).absolutePath();
    request.DefaultExt = QStringLiteral("sqb");
    request.Title = translateText(QStringLiteral("Open database"));
    request.Filter = translateText(QStringLiteral("SQLite files")) + QStringLiteral(" (*.sqb)|*.sqb");
    request.MustExist = true;

    QString chosen;
    if (!pDialog.execute(request, chosen))
        return false;
    // The filter does not bind what the dialog returns, so "book.SQB" is accepted here and
    // "book.db" refused.
    if (!chosen.endsWith(QStringLiteral(".sqb"), Qt::CaseInsensitive))
        return false;
    pPath = chosen;
    return true;
}

} // namespace rvln
