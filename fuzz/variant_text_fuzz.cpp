// VARIANT conversion from text, as the host's and the plug-in's IDispatch callers convert arguments: any text
// converts to each type or fails with a COM error, and a converted value written back as text converts to itself
// (floating values as far as their own digits go).
#include "fuzz/FuzzSupport.h"
#include "platform/com/Holders.h"
#include "platform/com/variant.h"

#include <cmath>
#include <limits>

namespace {

bool convert(com::Variant& out, const com::Variant& in, VARTYPE type)
{
    return SUCCEEDED(VariantChangeType(out.put(), in.get(), 0, type));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzing::textOf(data, size);
    const com::Variant source(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                  static_cast<std::size_t>(text.size())));
    for (const VARTYPE type : {VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT, VT_R4,
                               VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_DECIMAL, VT_ERROR}) {
        com::Variant value;
        if (!convert(value, source, type))
            continue;
        com::Variant written, again, rewritten;
        FUZZ_CHECK(convert(written, value, VT_BSTR), "a converted value is written as text");
        FUZZ_CHECK(convert(again, written, type), "a written value converts back");
        FUZZ_CHECK(convert(rewritten, again, VT_BSTR), "and is written again");
        // Floating values are written with Windows' 7 (single) and 15 (double) significant digits; a subnormal
        // value has fewer digits of its own than that, so its text need not read back to the same value.
        const bool subnormal = (type == VT_R4 && again.get()->fltVal != 0 &&
                                std::fabs(again.get()->fltVal) < std::numeric_limits<float>::min()) ||
                               (type == VT_R8 && again.get()->dblVal != 0 &&
                                std::fabs(again.get()->dblVal) < std::numeric_limits<double>::min());
        if (!subnormal)
            FUZZ_CHECK(rewritten.toU16() == written.toU16(), "a written value converts to itself");
    }
    return 0;
}
