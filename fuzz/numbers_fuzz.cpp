// The locale-independent number texts of the settings stores, the currency factors and the stored discount
// values: any text reads as a number or not at all, and every number written reads back (the general form
// exactly as far as its 15 digits go, never as no number).
#include "foundation/FormatSettings.h"
#include "foundation/fParse.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>

namespace {

void writtenReadsBack(double value)
{
    if (!std::isfinite(value))
        return;
    const TFormatSettings point = pointFormatSettings();
    double back = 0;
    FUZZ_CHECK(tryStrToFloat(floatToGeneralPointStr(value), back, point), "the general form reads back");
    FUZZ_CHECK(std::isfinite(back), "a finite number reads back finite");
    FUZZ_CHECK(back == value || std::abs(back - value) <= std::abs(value) * 1e-14, "to its 15 digits");
    if (std::abs(value) < 1e15) {
        FUZZ_CHECK(tryStrToFloat(floatToPointStr(value, 4), back, point), "the fixed form reads back");
        FUZZ_CHECK(std::abs(back - value) <= 0.00005 + std::abs(value) * 1e-15, "to its digits");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzing::textOf(data, size);
    double value = 0;
    TFormatSettings comma = pointFormatSettings();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    if (tryStrToFloat(text, value, pointFormatSettings()))
        writtenReadsBack(value);
    if (tryStrToFloat(text, value, comma))
        writtenReadsBack(value);
    tryStrToFloatTolerant(text, value, comma);
    pointStrToFloat(text);
    // The raw bytes as a double, so that every bit pattern is written once.
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        writtenReadsBack(raw);
        floatToGeneralPointStr(raw);
    }
    return 0;
}
