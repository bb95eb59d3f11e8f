/*
 * Keeps posted rows in a list and the row being appended in a separate optional buffer, FPending.
 * The order of calls is open, append, setFieldText, then post, which copies the buffer into the
 * list, or cancel, which drops it.
 */
#include "organizer/contacts/MemRecordSet.h"

TMemRecordSet::TMemRecordSet(QStringList pFieldNames) : FFieldNames(std::move(pFieldNames)) {}

void TMemRecordSet::append()
{
    if (!FOpen)
        throw ERecordSetError(QStringLiteral("Record set is not open"));
    // Starts with no field set; a record still pending from an earlier append is dropped.
    FPending.emplace();
}

void TMemRecordSet::post()
{
    if (!FPending)
        throw ERecordSetError(QStringLiteral("No record is being edited"));
    FRecords.append(*FPending);
    FPending.reset();
}

void TMemRecordSet::checkField(const QString& pName) const
{
    if (!FFieldNames.contains(pName))
        throw ERecordSetError(QStringLiteral("Field '%1' not found").arg(pName));
}

QString TMemRecordSet::fieldText(const QString& pName) const
{
    checkField(pName);
    // The pending record is the current one; without it, the last posted record is.
    if (FPending)
        return FPending->value(pName);
    if (FRecords.isEmpty())
        throw ERecordSetError(QStringLiteral("No current record"));
    return FRecords.last().value(pName);
}

void TMemRecordSet::setFieldText(const QString& pName, const QString& pValue)
{
    checkField(pName);
    if (!FPending)
        throw ERecordSetError(QStringLiteral("No record is being edited"));
    FPending->insert(pName, pValue);
}

// Unlike fieldText, this does not throw: a bad index or an unknown name gives an empty string.
QString TMemRecordSet::value(int pRecord, const QString& pName) const
{
    if (pRecord < 0 || pRecord >= FRecords.size())
        return QString();
    return FRecords[pRecord].value(pName);
}
