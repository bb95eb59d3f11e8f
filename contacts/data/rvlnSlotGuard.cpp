/*
 * Turns a caught exception into the text shown to the user by testing its dynamic type, with the
 * general message as the fallback for types not recognised.
 */
#include "contacts/data/rvlnSlotGuard.h"

#include "contacts/data/OdbcConnection.h"
#include "contacts/data/rvlnSearchModel.h"
#include "contacts/runtime/rvlnFormat.h"
#include "foundation/qzvGetText.h"

namespace rvln {

// The message is kept twice: as UTF-8 for what() and as a QString, so that operationErrorText can
// read it without converting back.
EUpdateError::EUpdateError(const QString& pMessage, int pCode)
    : std::runtime_error(pMessage.toStdString()), FMessage(pMessage), FCode(pCode)
{
}

QString operationErrorText(const std::exception& pError)
{
    if (const auto* update = dynamic_cast<const EUpdateError*>(&pError))
        return formatText(QStringLiteral("EUpdateError (%s, Code %d)."),
                          QStringList{update->message(), QString::number(update->code())});
    if (const auto* engine = dynamic_cast<const SqliteError*>(&pError))
        return rvlnsearch::dataBaseErrorText(engine->message());
    if (dynamic_cast<const odbc::OdbcError*>(&pError))
        return rvlnsearch::dataBaseErrorText(QString::fromUtf8(pError.what()));
    return formatText(translateText(QStringLiteral("An error occured during operation (%s).")),
                      QString::fromUtf8(pError.what()));
}

} // namespace rvln
