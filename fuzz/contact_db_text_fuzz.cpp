// Texts as the contact database stores them: any bytes decode (UTF-8, else Windows-1252, so old files keep their
// umlauts) and valid UTF-8 encodes back to the same bytes; dates and percents in text columns read as values or
// not at all, and a value written reads back (a percent never turns into no number).
#include "contacts/db/dbTextCodec.h"
#include "contacts/db/rvln_util.h"
#include "fuzz/FuzzSupport.h"

#include <QDate>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    const QString text = rvln::decodeDbText(bytes);
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        FUZZ_CHECK(rvln::encodeDbText(text) == bytes, "valid UTF-8 encodes back to the same bytes");
    else
        FUZZ_CHECK(text.size() == bytes.size(), "Windows-1252 gives one character a byte");
    rvln::decodeWindows1252(bytes.constData(), bytes.size());
    rvln::trimBlanks(text);

    const QDate date = rvln::dbTextToDate(text);
    if (date.isValid())
        FUZZ_CHECK(rvln::dbTextToDate(rvln::dateToDbText(date)) == date, "a date reads back");
    double percent = 0;
    if (rvln::dbTextToPercent(text, percent) && std::isfinite(percent)) {
        double back = 0;
        FUZZ_CHECK(rvln::dbTextToPercent(rvln::percentToDbText(percent), back), "a percent written reads back");
        FUZZ_CHECK(std::abs(back - percent) <= std::abs(percent) * 1e-14, "to its 15 digits");
    }
    return 0;
}
