#pragma once
// MemRecordSet: TMemRecordSet, a TRecordSet held in memory with a fixed list of field names. Serves tests and any
// caller that needs the contacts as plain rows. Depends on QtCore only.

#include "organizer/contacts/RecordSet.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

class TMemRecordSet : public TRecordSet {
public:
    explicit TMemRecordSet(QStringList pFieldNames);

    void open() override { FOpen = true; }
    bool isOpen() const override { return FOpen; }
    void append() override;
    void post() override;
    void cancel() override { FPending.reset(); }

    bool hasField(const QString& pName) const override { return FFieldNames.contains(pName); }
    QString fieldText(const QString& pName) const override;
    void setFieldText(const QString& pName, const QString& pValue) override;

    const QStringList& fieldNames() const { return FFieldNames; }
    int recordCount() const { return static_cast<int>(FRecords.size()); }
    // A posted record's field; empty for a field never set.
    QString value(int pRecord, const QString& pName) const;
    bool isEditing() const { return FPending.has_value(); }

private:
    void checkField(const QString& pName) const;

    QStringList FFieldNames;
    bool FOpen = false;
    QList<QHash<QString, QString>> FRecords;
    std::optional<QHash<QString, QString>> FPending;
};
