/*
 * Plays a mail program's contacts folder from a list of property maps. Control goes down a chain:
 * createApplication gives an application, then come a name space, a folder, its item list and one
 * contact. Every object but the contact refers back to the one source and logs its calls there
 * before it can throw, so a failed call stands in the log too. A contact owns its map, so later
 * changes to the list do not reach it.
 */
#include "contacts/io/MemoryOutlookSource.h"

#include <QDateTime>

namespace rvln {

// The object model over one source; each object keeps a pointer to the source, which outlives the import.
class MemoryOutlookObjects {
public:
    class Item : public IOutlookItem {
    public:
        explicit Item(QVariantHash pValues) : FValues(std::move(pValues)) {}
        QString textProperty(const QString& pName) override
        {
            // An unknown name gives an invalid value, which fails the type test and reads as empty
            // text.
            const QVariant value = FValues.value(pName);
            return value.typeId() == QMetaType::QString ? value.toString() : QString();
        }
        qint64 numberProperty(const QString& pName) override
        {
            // Nothing is converted from text: a property stored as "12" reads as 0, like a missing
            // one.
            const QVariant value = FValues.value(pName);
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UInt:
                return value.toLongLong();
            default:
                return 0;
            }
        }
        QDate dateProperty(const QString& pName) override
        {
            const QVariant value = FValues.value(pName);
            if (value.typeId() == QMetaType::QDate)
                return value.toDate();
            // The time of day is dropped; any other type gives a null date.
            if (value.typeId() == QMetaType::QDateTime)
                return value.toDateTime().date();
            return QDate();
        }

    private:
        QVariantHash FValues;
    };

    // A live view, not a snapshot: Count and Item read the source's list at the moment of the
    // call.
    class Items : public IOutlookItems {
    public:
        explicit Items(MemoryOutlookSource& pSource) : FSource(pSource) {}
        int Count() override
        {
            FSource.Calls.append(QStringLiteral("Count"));
            return static_cast<int>(FSource.Contacts.size());
        }
        std::unique_ptr<IOutlookItem> Item(int pIndex) override
        {
            FSource.Calls.append(QStringLiteral("Item(%1)").arg(pIndex));
            // Tested before the range, so the planned failure wins even for an index outside the
            // list.
            if (pIndex == FSource.FailAtItem)
                throw EOutlookError(QStringLiteral("The item %1 cannot be read.").arg(pIndex));
            // Indexes start at 1: with three contacts 1 to 3 are valid, and Item(3) reads
            // Contacts[2].
            if (pIndex < 1 || pIndex > FSource.Contacts.size())
                throw EOutlookError(QStringLiteral("Array index out of bounds."));
            // The class needs its qualified name, because plain Item means this method here.
            return std::make_unique<MemoryOutlookObjects::Item>(FSource.Contacts[pIndex - 1]);
        }

    private:
        MemoryOutlookSource& FSource;
    };

    class Folder : public IOutlookFolder {
    public:
        explicit Folder(MemoryOutlookSource& pSource) : FSource(pSource) {}
        std::unique_ptr<IOutlookItems> Items() override
        {
            FSource.Calls.append(QStringLiteral("Items"));
            // The counter lives in the source, so it runs on when another folder object is asked.
            const int call = ++FSource.FItemsCalls;
            // Since the list is read live, a contact removed by the hook in call 2 is already
            // missing from the second pass's Count.
            if (FSource.OnItems)
                FSource.OnItems(call);
            return std::make_unique<MemoryOutlookObjects::Items>(FSource);
        }

    private:
        MemoryOutlookSource& FSource;
    };

    class NameSpace : public IOutlookNameSpace {
    public:
        explicit NameSpace(MemoryOutlookSource& pSource) : FSource(pSource) {}
        void Logon(const QString&, const QString&, bool, bool) override
        {
            FSource.Calls.append(QStringLiteral("Logon"));
        }
        std::unique_ptr<IOutlookFolder> GetDefaultFolder(int pFolder) override
        {
            FSource.Calls.append(QStringLiteral("GetDefaultFolder(%1)").arg(pFolder));
            if (pFolder != kOutlookContactsFolder)
                throw EOutlookError(QStringLiteral("No such folder."));
            return std::make_unique<Folder>(FSource);
        }
        void Logoff() override { FSource.Calls.append(QStringLiteral("Logoff")); }

    private:
        MemoryOutlookSource& FSource;
    };

    class Application : public IOutlookApplication {
    public:
        explicit Application(MemoryOutlookSource& pSource) : FSource(pSource) {}
        std::unique_ptr<IOutlookNameSpace> GetNamespace(const QString& pType) override
        {
            FSource.Calls.append(QStringLiteral("GetNamespace(%1)").arg(pType));
            // The comparison is case-sensitive: "mapi" throws.
            if (pType != QLatin1String("MAPI"))
                throw EOutlookError(QStringLiteral("No such name space."));
            return std::make_unique<NameSpace>(FSource);
        }

    private:
        MemoryOutlookSource& FSource;
    };
};

std::unique_ptr<IOutlookApplication> MemoryOutlookSource::createApplication()
{
    Calls.append(QStringLiteral("createApplication"));
    if (FailCreate)
        throw EOutlookError(QStringLiteral("Class not registered"));
    // Pass numbers start again at 1 for each application, while Calls keeps growing.
    FItemsCalls = 0;
    return std::make_unique<MemoryOutlookObjects::Application>(*this);
}

} // namespace rvln
