// A contact database file as the contact manager's readers open it: the customer and vendor discounts of an
// article and the data of a picked contact. Any file is read or refused with an error; none ends the process. The
// file may name an outside server: the run's ODBC configuration has no driver, so nothing is ever connected.
#include "contacts/data/ContactDataReader.h"
#include "contacts/data/DiscountReader.h"
#include "fuzz/FuzzSupport.h"

#include <QFile>

#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::isolateProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzzing::workFolder() + QStringLiteral("/contacts.sqb");
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    const discount::ArticleIdentity article{QStringLiteral("NORDWERK"), QStringLiteral("ND"), QStringLiteral("ND-1400"),
                                            QStringLiteral("OAK")};
    const discount::DayNumber today = discount::dayNumberOf(2024, 3, 15);
    try {
        discount::readVendorDiscounts(path, article, today);
    } catch (const std::runtime_error&) {
    }
    try {
        discount::readCustomerDiscounts(path, QStringLiteral("{6A1F3C2E-8B4D-4E59-9C71-2D5E8F0A3B17}"), article, today);
    } catch (const std::runtime_error&) {
    }
    for (const Rolvane::AddressType type : {Rolvane::atNone, Rolvane::atOffer}) {
        try {
            contactdata::readTypedContactData(path, contactdata::SearchIds{1, 1, 1}, type);
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
