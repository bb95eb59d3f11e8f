#pragma once
// RecordSet: TRecordSet, the small record interface through which the Organizer appends contacts to a table-like
// store (the place of the class library's data sets): open, append a record, set fields by name, post. Used by the
// contact record and the contact list; TMemRecordSet (MemRecordSet.h) is the in-memory implementation. Field
// values are text; the store decides what a field holds. Depends on QtCore only.

#include <QString>

#include <stdexcept>

// A field name the record set does not have, or an operation out of order.
class ERecordSetError : public std::runtime_error {
public:
    explicit ERecordSetError(const QString& pMessage) : std::runtime_error(pMessage.toStdString()) {}
};

class TRecordSet {
public:
    virtual ~TRecordSet() = default;

    virtual void open() = 0;
    virtual bool isOpen() const = 0;
    // Starts a new record at the end; it becomes the current record and is in edit state until post or cancel.
    virtual void append() = 0;
    virtual void post() = 0;
    // Discards the record being appended.
    virtual void cancel() = 0;

    virtual bool hasField(const QString& pName) const = 0;
    // Both throw ERecordSetError for a field the record set does not have (or without a current record).
    virtual QString fieldText(const QString& pName) const = 0;
    virtual void setFieldText(const QString& pName, const QString& pValue) = 0;
};
