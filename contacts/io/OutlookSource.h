#pragma once
// OutlookSource: the desktop mail program's contacts as the import reads them, reduced to exactly the members it
// calls, in calling order: create the application, its name space "MAPI", log on, the default folder 10 (the
// contacts), its items with their count and each item by 1-based index, an item's property by name as text,
// number or date, and log off. Two implementations: MemoryOutlookSource (records held in memory, for tests and
// for callers that have the data already) and ComOutlookSource (the mail program's automation object, bound by
// name). Every call that fails throws; a property that is missing or of another type reads as empty, 0 or no
// date. Used by the import's reading passes (rvlnOutlookRows). QtCore only.

#include <QDate>
#include <QString>

#include <memory>
#include <stdexcept>

namespace rvln {

// A failed call on the contact source; the message says which call and why.
class EOutlookError : public std::runtime_error {
public:
    explicit EOutlookError(const QString& pMessage)
        : std::runtime_error(pMessage.toStdString()), FMessage(pMessage) {}
    const QString& message() const { return FMessage; }

private:
    QString FMessage;
};

// The folder number of the contacts folder.
inline constexpr int kOutlookContactsFolder = 10;

class IOutlookItem {
public:
    virtual ~IOutlookItem() = default;
    virtual QString textProperty(const QString& pName) = 0;
    virtual qint64 numberProperty(const QString& pName) = 0;
    // A null date when the property holds none.
    virtual QDate dateProperty(const QString& pName) = 0;
};

class IOutlookItems {
public:
    virtual ~IOutlookItems() = default;
    virtual int Count() = 0;
    // pIndex from 1 to Count().
    virtual std::unique_ptr<IOutlookItem> Item(int pIndex) = 0;
};

class IOutlookFolder {
public:
    virtual ~IOutlookFolder() = default;
    virtual std::unique_ptr<IOutlookItems> Items() = 0;
};

class IOutlookNameSpace {
public:
    virtual ~IOutlookNameSpace() = default;
    virtual void Logon(const QString& pProfile, const QString& pPassword, bool pShowDialog, bool pNewSession) = 0;
    virtual std::unique_ptr<IOutlookFolder> GetDefaultFolder(int pFolder) = 0;
    virtual void Logoff() = 0;
};

class IOutlookApplication {
public:
    virtual ~IOutlookApplication() = default;
    virtual std::unique_ptr<IOutlookNameSpace> GetNamespace(const QString& pType) = 0;
};

// Where the application comes from. createApplication throws EOutlookError when the program cannot be reached.
class IOutlookSource {
public:
    virtual ~IOutlookSource() = default;
    virtual std::unique_ptr<IOutlookApplication> createApplication() = 0;
};

} // namespace rvln
