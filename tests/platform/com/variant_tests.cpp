// VARIANT lifetime (copy and clear own exactly what they should) and VariantChangeType's rules, as a table.

#include "tests/platform/com/CountingObject.h"

#include "platform/com/Holders.h"
#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

using comtest::Counted;

namespace {

// Checks who owns what when VARIANTs are copied, cleared and converted. The lifetime tests count
// references on a Counted object after each step, so that a missing or an extra release shows at
// once. The conversion tests run a table: changeCases() supplies source, target type, flags and
// expected outcome, VariantChangeType does the work, and matches() compares the result with the
// expectation. A last test covers conversion in place, through a reference and between interfaces.
// Several tests end by checking that the objects or references they created are gone.
TEST(VariantLifetime, CopyAndClearBalanceEveryReference)
{
    {
        // The object lives in an inner block so that it is already destroyed when the live
        // instances are counted at the end.
        auto object = com::make<Counted>();
        VARIANT a;
        VariantInit(&a);
        a.vt = VT_DISPATCH;
        a.pdispVal = object.get();
        object->AddRef();  // a owns one reference

        VARIANT b;
        VariantInit(&b);
        ASSERT_EQ(VariantCopy(&b, &a), S_OK);
        // The three references are the local object's, a's and b's.
        EXPECT_EQ(object->refs(), 3u);

        // Copying over a variant that holds a string frees the string (the sanitizer build sees a leak otherwise).
        VARIANT c;
        VariantInit(&c);
        c.vt = VT_BSTR;
        c.bstrVal = SysAllocString(u"replaced");
        ASSERT_EQ(VariantCopy(&c, &b), S_OK);
        EXPECT_EQ(object->refs(), 4u);

        // If the target were cleared before the source was read, copying a variant to itself would
        // release the very reference it needs.
        EXPECT_EQ(VariantCopy(&c, &c), S_OK) << "self-copy is a no-op";
        EXPECT_EQ(object->refs(), 4u);

        EXPECT_EQ(VariantClear(&a), S_OK);
        EXPECT_EQ(a.vt, VT_EMPTY);
        EXPECT_EQ(VariantClear(&b), S_OK);
        EXPECT_EQ(VariantClear(&c), S_OK);
        EXPECT_EQ(object->refs(), 1u);

        // VT_BYREF owns nothing: clearing it leaves the referenced value alone.
        BSTR text = SysAllocString(u"kept");
        VARIANT ref;
        VariantInit(&ref);
        ref.vt = VT_BSTR | VT_BYREF;
        // The variant stores the address of the local variable, not the string, so text remains
        // the owner.
        ref.pbstrVal = &text;
        VARIANT deref;
        VariantInit(&deref);
        ASSERT_EQ(VariantCopyInd(&deref, &ref), S_OK);
        EXPECT_EQ(deref.vt, VT_BSTR);
        // VariantCopyInd follows the reference and allocates a new string. That is why deref and
        // text are released separately below.
        EXPECT_NE(deref.bstrVal, text);
        EXPECT_EQ(VariantClear(&ref), S_OK);
        EXPECT_EQ(com::BStr::view(text), u"kept");
        VariantClear(&deref);
        SysFreeString(text);
    }
    // The reference counts above cover the steps one by one; this shows that the last release
    // really destroyed the object.
    EXPECT_EQ(Counted::liveInstances(), 0);
}

TEST(VariantLifetime, ArraysAreDeepCopiedAndUnknownTypesRefused)
{
    auto object = com::make<Counted>();
    {
        com::SafeArrayHolder array = com::SafeArrayHolder::vector(VT_VARIANT, 0, 2);
        array.put({0}, com::Variant(object.get()));
        array.put({1}, com::Variant(u"text"));
        // The variant takes over the array together with the reference in slot 0, without adding
        // another.
        com::Variant a(std::move(array));
        EXPECT_EQ(a.vt(), VT_ARRAY | VT_VARIANT);
        com::Variant b = a;
        EXPECT_NE(b.get()->parray, a.get()->parray);
        // The other reference is the local object's; the temporary variant used to fill slot 0 has
        // already released its own.
        EXPECT_EQ(object->refs(), 3u) << "each array holds its own reference";
    }
    EXPECT_EQ(object->refs(), 1u);

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x0FFE;
    // A type code the library does not know is refused by both calls. It could not tell what such
    // a variant owns, and here nothing is owned, so nothing needs freeing.
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    VARIANT target;
    VariantInit(&target);
    EXPECT_EQ(VariantCopy(&target, &bad), DISP_E_BADVARTYPE);
}

// ---- VariantChangeType ----------------------------------------------------------------------------------------

struct Fails {
    // Wrapped in a type of its own so that an expected failure code cannot be confused with an
    // expected LONG result.
    HRESULT hr;
};
using Expected = std::variant<Fails, LONG, double, bool, std::u16string>;

struct ChangeCase {
    std::string label;
    com::Variant source;
    VARTYPE target;
    Expected expected;
    // Stands last with a default so that only the cases that need VARIANT_NOVALUEPROP or
    // VARIANT_ALPHABOOL have to name flags.
    USHORT flags = 0;
};

com::Variant text(const char16_t* s)
{
    return com::Variant(s);
}

// Currency sources are given in ten-thousandths: 25000 is 2.5 and rounds to the even 2, and -15000
// prints as -1.5. True is stored as -1, which explains both LONG(-1) and the text "-1" when
// VARIANT_ALPHABOOL is not set. The text 2147483648 is one more than a LONG can hold. The Counted
// sources are owned only by their variants, so they disappear with the returned vector.
std::vector<ChangeCase> changeCases()
{
    // Dates count days from 1899-12-30, with the time of day as the fraction: 45000.5 is noon on
    // 2023-03-15, and 45000.75 becomes 45001 as an integer. Before that day the fraction still
    // runs forward, so -1.25 means one day back and then a quarter of a day on, 1899-12-29 06:00.
    // The last valid day, 9999-12-31, is 2958465, which makes 2958466 the first value to overflow.
    return {
        // to VT_I4: round half to even, ranges, texts
        {"R8 2.5 rounds to even", com::Variant(2.5), VT_I4, LONG(2)},
        {"R8 3.5 rounds to even", com::Variant(3.5), VT_I4, LONG(4)},
        {"R8 -2.5 rounds to even", com::Variant(-2.5), VT_I4, LONG(-2)},
        {"R8 2.51 rounds up", com::Variant(2.51), VT_I4, LONG(3)},
        {"R8 too large", com::Variant(3e9), VT_I4, Fails{DISP_E_OVERFLOW}},
        {"text integer with blanks", text(u"  -42 "), VT_I4, LONG(-42)},
        {"text decimal rounds", text(u"1.5"), VT_I4, LONG(2)},
        {"text exponent", text(u"1e3"), VT_I4, LONG(1000)},
        {"text hex", text(u"&H1F"), VT_I4, LONG(31)},
        {"text too large", text(u"2147483648"), VT_I4, Fails{DISP_E_OVERFLOW}},
        {"text not a number", text(u"12a"), VT_I4, Fails{DISP_E_TYPEMISMATCH}},
        {"empty text", text(u""), VT_I4, Fails{DISP_E_TYPEMISMATCH}},
        {"text with thousands comma", text(u"1,000"), VT_I4, Fails{DISP_E_TYPEMISMATCH}},
        {"bool true", com::Variant(true), VT_I4, LONG(-1)},
        {"empty", com::Variant(), VT_I4, LONG(0)},
        {"null", com::Variant::null(), VT_I4, Fails{DISP_E_TYPEMISMATCH}},
        {"error", com::Variant::error(E_FAIL), VT_I4, Fails{DISP_E_TYPEMISMATCH}},
        {"currency 2.5 rounds to even", com::Variant::currency(25000), VT_I4, LONG(2)},
        {"date", com::Variant::date(45000.75), VT_I4, LONG(45001)},
        {"dispatch value property", com::Variant(static_cast<IDispatch*>(com::make<Counted>().get())), VT_I4, LONG(42)},
        {"dispatch without value property", com::Variant(static_cast<IDispatch*>(com::make<Counted>().get())), VT_I4,
         Fails{DISP_E_TYPEMISMATCH}, VARIANT_NOVALUEPROP},
        // to VT_R8
        {"I4", com::Variant(LONG(7)), VT_R8, 7.0},
        {"text with point", text(u"0.1"), VT_R8, 0.1},
        {"text negative exponent", text(u"-2.5E-3"), VT_R8, -0.0025},
        {"text with comma is no number here", text(u"1,5"), VT_R8, Fails{DISP_E_TYPEMISMATCH}},
        {"currency", com::Variant::currency(12345), VT_R8, 1.2345},
        {"date", com::Variant::date(1.25), VT_R8, 1.25},
        {"bool false", com::Variant(false), VT_R8, 0.0},
        {"I8 large", com::Variant(LONGLONG(1) << 53), VT_R8, 9007199254740992.0},
        // to VT_BOOL
        {"I4 nonzero", com::Variant(LONG(5)), VT_BOOL, true},
        {"R8 zero", com::Variant(0.0), VT_BOOL, false},
        {"text True any case", text(u" tRUE "), VT_BOOL, true},
        {"text False", text(u"False"), VT_BOOL, false},
        {"text number", text(u"0"), VT_BOOL, false},
        {"text neither", text(u"yes"), VT_BOOL, Fails{DISP_E_TYPEMISMATCH}},
        {"empty", com::Variant(), VT_BOOL, false},
        // to VT_BSTR
        {"I4", com::Variant(LONG(-12)), VT_BSTR, std::u16string(u"-12")},
        {"R8 fraction", com::Variant(1.5), VT_BSTR, std::u16string(u"1.5")},
        {"R8 fifteen digits", com::Variant(1.0 / 3.0), VT_BSTR, std::u16string(u"0.333333333333333")},
        {"R8 large uses exponent", com::Variant(1e20), VT_BSTR, std::u16string(u"1E+20")},
        {"R8 small uses exponent", com::Variant(0.00001), VT_BSTR, std::u16string(u"1E-05")},
        {"R8 negative zero", com::Variant(-0.0), VT_BSTR, std::u16string(u"0")},
        {"bool numeric by default", com::Variant(true), VT_BSTR, std::u16string(u"-1")},
        {"bool as word", com::Variant(false), VT_BSTR, std::u16string(u"False"), VARIANT_ALPHABOOL},
        {"currency", com::Variant::currency(-15000), VT_BSTR, std::u16string(u"-1.5")},
        {"date only", com::Variant::date(45000.0), VT_BSTR, std::u16string(u"2023-03-15")},
        {"date and time", com::Variant::date(45000.5), VT_BSTR, std::u16string(u"2023-03-15 12:00:00")},
        {"time only", com::Variant::date(0.75), VT_BSTR, std::u16string(u"18:00:00")},
        {"date before the epoch keeps its time forward", com::Variant::date(-1.25), VT_BSTR,
         std::u16string(u"1899-12-29 06:00:00")},
        {"empty", com::Variant(), VT_BSTR, std::u16string(u"")},
        {"null", com::Variant::null(), VT_BSTR, Fails{DISP_E_TYPEMISMATCH}},
        {"unknown", com::Variant(static_cast<IUnknown*>(com::make<Counted>()->unknown())), VT_BSTR,
         Fails{DISP_E_TYPEMISMATCH}},
        // to VT_DATE
        {"R8", com::Variant(45000.5), VT_DATE, 45000.5},
        {"R8 beyond 9999", com::Variant(2958466.0), VT_DATE, Fails{DISP_E_OVERFLOW}},
        {"ISO text", text(u"2023-03-15"), VT_DATE, 45000.0},
        {"ISO text with time", text(u"2023-03-15 12:00"), VT_DATE, 45000.5},
        {"stored form dd.mm.yyyy", text(u"15.03.2023"), VT_DATE, 45000.0},
        {"time alone", text(u"18:00:00"), VT_DATE, 0.75},
        {"before the epoch", text(u"1899-12-29 06:00:00"), VT_DATE, -1.25},
        {"impossible day", text(u"2023-02-30"), VT_DATE, Fails{DISP_E_TYPEMISMATCH}},
        {"not a date", text(u"soon"), VT_DATE, Fails{DISP_E_TYPEMISMATCH}},
    };
}

::testing::AssertionResult matches(const VARIANT& v, VARTYPE vt, const Expected& expected)
{
    // The type has to be checked first, because the union members read below are only meaningful
    // for the matching vt.
    if (v.vt != vt)
        return ::testing::AssertionFailure() << "type " << v.vt << " instead of " << vt;
    // Only one of the following branches can apply, since expected holds a single alternative. A
    // Fails value would pass through all of them and count as a match, so the caller must handle
    // failures before calling this.
    if (auto i = std::get_if<LONG>(&expected); i && v.lVal != *i)
        return ::testing::AssertionFailure() << v.lVal << " instead of " << *i;
    if (auto d = std::get_if<double>(&expected)) {
        // Both targets use double as the expected type, but a date is kept in another union
        // member.
        const double got = vt == VT_DATE ? v.date : v.dblVal;
        // The small tolerance absorbs rounding in results such as -0.0025, which have no exact
        // binary form.
        if (std::fabs(got - *d) > 1e-9)
            return ::testing::AssertionFailure() << got << " instead of " << *d;
    }
    // Compares with the exact constants, so a true stored as 1 instead of VARIANT_TRUE, which is
    // -1, would fail.
    if (auto b = std::get_if<bool>(&expected); b && v.boolVal != (*b ? VARIANT_TRUE : VARIANT_FALSE))
        return ::testing::AssertionFailure() << "bool " << v.boolVal;
    if (auto s = std::get_if<std::u16string>(&expected); s && com::BStr::view(v.bstrVal) != *s)
        return ::testing::AssertionFailure() << '"' << com::utf16ToUtf8(com::BStr::view(v.bstrVal)) << "\" instead of \""
                                             << com::utf16ToUtf8(*s) << '"';
    return ::testing::AssertionSuccess();
}

TEST(VariantChangeType, FollowsTheConversionTable)
{
    // The loop keeps the returned vector alive until it ends. The sources and their Counted
    // objects are then gone before the instance count below.
    for (const auto& c : changeCases()) {
        SCOPED_TRACE(c.label + " -> vt " + std::to_string(c.target));
        // A recognisable starting value serves both outcomes: after a failure it must still be
        // there, and after a success it must have been replaced.
        com::Variant dest(u"untouched");
        const HRESULT hr = VariantChangeType(dest.get(), c.source.get(), c.flags, c.target);
        if (auto fails = std::get_if<Fails>(&c.expected)) {
            // The cases expect different codes: DISP_E_OVERFLOW for values that are readable but
            // out of range, and DISP_E_TYPEMISMATCH for those that have no meaning in the target
            // type.
            EXPECT_EQ(hr, fails->hr);
            EXPECT_EQ(dest.vt(), VT_BSTR) << "a failed conversion leaves the target alone";
            EXPECT_EQ(com::BStr::view(dest.get()->bstrVal), u"untouched");
        } else {
            // Stops at the first unexpected failure, since dest would then still hold the old text
            // and comparing it would say nothing.
            ASSERT_EQ(hr, S_OK);
            EXPECT_TRUE(matches(*dest.get(), c.target, c.expected));
        }
    }
    EXPECT_EQ(Counted::liveInstances(), 0) << "conversions released every interface they touched";
}

TEST(VariantChangeType, ConvertsInPlaceAndThroughReferences)
{
    com::Variant v(u"17");
    // Source and target are the same variant, so the text must be read before the target is
    // cleared.
    ASSERT_EQ(VariantChangeType(v.get(), v.get(), 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt(), VT_I4);
    EXPECT_EQ(v.get()->lVal, 17);

    double value = 2.75;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_R8 | VT_BYREF;
    // The reference only points to the local double, so ref owns nothing and is not cleared at the
    // end.
    ref.pdblVal = &value;
    com::Variant out;
    ASSERT_EQ(VariantChangeType(out.get(), &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(out.toU16(), u"2.75");

    // Interfaces convert to interfaces by QueryInterface; the holder helpers throw the failure code.
    auto object = com::make<Counted>();
    com::Variant unknown(static_cast<IUnknown*>(object->unknown()));
    com::Variant dispatch = unknown.changedTo(VT_DISPATCH);
    // The pointer must be the object's own IDispatch, which shows that the conversion asked the
    // object for the interface and made no new one.
    EXPECT_EQ(dispatch.get()->pdispVal, static_cast<IDispatch*>(object.get()));
    try {
        (void)com::Variant(u"x").toInt();
        // Reached only if toInt() returns, which would mean the failed conversion went unreported.
        ADD_FAILURE() << "no exception";
    } catch (const com::EOleException& e) {
        // The exception carries the HRESULT of the conversion, the same code the table expects for
        // text that is not a number.
        EXPECT_EQ(e.code(), DISP_E_TYPEMISMATCH);
    }
}

} // namespace
