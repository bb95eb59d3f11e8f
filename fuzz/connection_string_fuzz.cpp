// Connection strings of the contact manager's server mode, as stored in a contact database: the check before the
// driver manager refuses any string without a driver or data source name and never quotes the string.
#include "contacts/data/OdbcConnection.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzing::textOf(data, size);
    try {
        odbc::checkConnectionString(text);
    } catch (const odbc::OdbcError& e) {
        const QString message = QString::fromUtf8(e.what());
        FUZZ_CHECK(text.size() < 8 || !message.contains(text), "the string is never quoted");
        return 0;
    }
    const QString upper = text.toUpper();
    FUZZ_CHECK(upper.contains(QStringLiteral("DRIVER")) || upper.contains(QStringLiteral("DSN")),
               "an accepted string names a driver or a data source");
    FUZZ_CHECK(!text.contains(QChar(u'\0')), "an accepted string holds no NUL");
    return 0;
}
