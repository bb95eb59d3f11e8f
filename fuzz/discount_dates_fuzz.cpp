// The validity dates of stored discounts ("dd.mm.yyyy"): any text is a day or no date (0), a day reads back from its
// own text, and the validity test takes any pair of bounds.
#include "contacts/data/DiscountMatch.h"
#include "fuzz/FuzzSupport.h"

#include <QDate>

using namespace discount;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzing::textOf(data, size);
    const DayNumber day = parseDiscountDate(text);
    if (day != 0) {
        const QDate date = QDate(1899, 12, 30).addDays(day);
        FUZZ_CHECK(date.isValid(), "a day read is a calendar day");
        FUZZ_CHECK(dayNumberOf(date.year(), date.month(), date.day()) == day, "a day and its date agree");
        FUZZ_CHECK(parseDiscountDate(date.toString(QStringLiteral("dd.MM.yyyy"))) == day, "a day reads back");
    }
    DiscountRow row;
    const qsizetype half = text.size() / 2;
    row.validFrom = text.left(half);
    row.validUntil = text.mid(half);
    for (DayNumber today : {DayNumber(0), DayNumber(45000), day})
        isValidOn(row, today);
    return 0;
}
