// SAFEARRAY bounds, element ownership and the shapes the servers exchange (rows 1..n by columns 1..2 of BSTR,
// zero-based VARIANT vectors that may be empty as 0..-1).

#include "tests/platform/com/CountingObject.h"

#include "platform/com/Holders.h"
#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

using comtest::Counted;

namespace {

// Checks how SAFEARRAYs are created, bounded, filled and copied, mixing the raw SafeArray calls
// with com::SafeArrayHolder so that both must agree about the same array. The bounds test drives a
// table of shapes through one loop, while the other tests build their arrays directly, write
// elements and read them back. Ownership is made visible by the reference count of a Counted
// object: it stands at one for the local pointer, rises with each array slot that holds the
// object, and must be back at one when the arrays are gone.
struct BoundsCase {
    std::vector<SAFEARRAYBOUND> bounds;  // first dimension first
};

TEST(SafeArray, ReportsBoundsForEveryShape)
{
    const std::vector<BoundsCase> cases = {
        {{{3, 0}}},
        {{{3, 1}}},
        {{{2, -5}}},
        {{{0, 0}}},  // the empty vector: 0..-1
        {{{0, 1}}},  // empty from 1: 1..0
        {{{4, 1}, {2, 1}}},
        {{{2, 0}, {3, 10}}},
        {{{0, 1}, {2, 1}}},  // no rows, two columns
    };
    for (const auto& c : cases) {
        // A mutable copy is needed because c is const, so data() on its own vector would give a
        // pointer to const bounds.
        auto b = c.bounds;
        SAFEARRAY* psa = SafeArrayCreate(VT_I4, static_cast<UINT>(b.size()), b.data());
        ASSERT_NE(psa, nullptr);
        com::SafeArrayHolder array = com::SafeArrayHolder::attached(psa);
        ASSERT_EQ(array.dims(), b.size());
        for (UINT d = 1; d <= b.size(); ++d) {
            SCOPED_TRACE("dimension " + std::to_string(d));
            EXPECT_EQ(array.lowerBound(d), b[d - 1].lLbound);
            // The upper bound is inclusive: lower bound plus count minus one. Two elements from -5
            // end at -4, and none from 1 end at 0, one below the lower bound. The cast keeps the
            // sum signed, so an empty vector from 0 gives -1 instead of wrapping.
            EXPECT_EQ(array.upperBound(d), b[d - 1].lLbound + static_cast<LONG>(b[d - 1].cElements) - 1);
        }
        LONG bound = 0;
        // Dimensions are numbered from 1, so 0 and the dimension count plus one are the nearest
        // invalid values on either side.
        EXPECT_EQ(SafeArrayGetLBound(psa, 0, &bound), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetUBound(psa, static_cast<UINT>(b.size()) + 1, &bound), DISP_E_BADINDEX);
    }
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, nullptr), nullptr);
    SAFEARRAYBOUND one = {1, 0};
    EXPECT_EQ(SafeArrayCreate(VT_NULL, 1, &one), nullptr) << "no such element type";
}

TEST(SafeArray, EmptyVectorHasNoElements)
{
    com::SafeArrayHolder empty = com::SafeArrayHolder::vector(VT_VARIANT, 0, 0);
    EXPECT_EQ(empty.lowerBound(), 0);
    EXPECT_EQ(empty.upperBound(), -1);
    LONG index = 0;
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(SafeArrayGetElement(empty.get(), &index, &v), DISP_E_BADINDEX);
    // Starts as a non-null pointer so that the null seen afterwards must have been written by the
    // call.
    void* data = reinterpret_cast<void*>(1);
    ASSERT_EQ(SafeArrayAccessData(empty.get(), &data), S_OK);
    EXPECT_EQ(data, nullptr);
    SafeArrayUnaccessData(empty.get());
}

TEST(SafeArray, TwoDimensionsOfTextLikeContactData)
{
    // rows 1..3, columns 1..2: (key, value)
    com::SafeArrayHolder data(VT_BSTR, {{3, 1}, {2, 1}});
    // This table is zero-based while the array's rows and columns start at 1, hence the r - 1 and
    // c - 1 below.
    const char16_t* pairs[3][2] = {{u"city", u"Ulm"}, {u"street", u""}, {u"email", u"a@b.c"}};
    for (LONG r = 1; r <= 3; ++r)
        for (LONG c = 1; c <= 2; ++c)
            data.putBStr({r, c}, pairs[r - 1][c - 1]);
    for (LONG r = 1; r <= 3; ++r)
        for (LONG c = 1; c <= 2; ++c)
            EXPECT_EQ(data.getU16({r, c}), pairs[r - 1][c - 1]);

    // The first dimension varies fastest in memory, and the structure keeps its bounds in reverse order.
    EXPECT_EQ(data.get()->rgsabound[0].cElements, 2u);
    EXPECT_EQ(data.get()->rgsabound[1].cElements, 3u);
    BSTR* raw = nullptr;
    ASSERT_EQ(SafeArrayAccessData(data.get(), reinterpret_cast<void**>(&raw)), S_OK);
    // The flat position is (row - 1) + (column - 1) * 3. Position 1 is therefore row 2, column 1,
    // and position 3 is row 1, column 2.
    EXPECT_EQ(com::BStr::view(raw[1]), u"street");
    EXPECT_EQ(com::BStr::view(raw[3]), u"Ulm");
    // The lock taken by SafeArrayAccessData is still held here. The refusal matters to the rest of
    // the test, because the holder keeps owning the array and the lines below go on using it.
    EXPECT_EQ(SafeArrayDestroy(data.get()), DISP_E_ARRAYISLOCKED) << "a locked array is not destroyed";
    SafeArrayUnaccessData(data.get());

    // Row 4 is one past the last row; the second pair uses column 0, one below the first column.
    LONG outside[2] = {4, 1};
    BSTR text = nullptr;
    EXPECT_EQ(SafeArrayGetElement(data.get(), outside, &text), DISP_E_BADINDEX);
    LONG below[2] = {1, 0};
    EXPECT_EQ(SafeArrayPutElement(data.get(), below, text), DISP_E_BADINDEX);
}

TEST(SafeArray, ElementsOfEachTypeAreOwnedAndCopied)
{
    auto object = com::make<Counted>();
    {
        com::SafeArrayHolder unknowns = com::SafeArrayHolder::vector(VT_UNKNOWN, 0, 2);
        LONG i = 0;
        // For VT_UNKNOWN the interface pointer itself is passed, whereas the LONG and double
        // elements further down are passed by address.
        ASSERT_EQ(SafeArrayPutElement(unknowns.get(), &i, object->unknown()), S_OK);
        ASSERT_EQ(SafeArrayPutElement(unknowns.get(), &i, object->unknown()), S_OK) << "replacing releases the old";
        // One reference is the local object's and one the array slot's. Had the second put not
        // released the first, this would be 3.
        EXPECT_EQ(object->refs(), 2u);
        {
            com::ComPtr<IUnknown> got;
            ASSERT_EQ(SafeArrayGetElement(unknowns.get(), &i, got.put()), S_OK);
            EXPECT_EQ(object->refs(), 3u) << "GetElement hands out a reference";
        }

        com::SafeArrayHolder copy = unknowns;
        // The references are the local one, the slot in unknowns and the slot in copy. The one
        // held by got ended with its block.
        EXPECT_EQ(object->refs(), 3u);

        com::SafeArrayHolder variants = com::SafeArrayHolder::vector(VT_VARIANT, 0, 2);
        variants.put({0}, com::Variant(object->unknown()));
        variants.put({1}, com::Variant(2.5));
        EXPECT_EQ(variants.getVariant({0}).get()->punkVal, object->unknown());
        EXPECT_DOUBLE_EQ(variants.getVariant({1}).toDouble(), 2.5);
        // The fourth reference belongs to slot 0 of variants. The temporaries made for put() and
        // returned by getVariant() are already destroyed and no longer count.
        EXPECT_EQ(object->refs(), 4u);
    }
    EXPECT_EQ(object->refs(), 1u);

    com::SafeArrayHolder ints = com::SafeArrayHolder::vector(VT_I4, 5, 2);
    // Two elements from lower bound 5 have the indices 5 and 6, so this writes the last one and
    // leaves 5 at its initial value.
    LONG index = 6, value = -7;
    ASSERT_EQ(SafeArrayPutElement(ints.get(), &index, &value), S_OK);
    EXPECT_EQ(ints.getVariant({6}).toInt(), -7);
    EXPECT_EQ(ints.getVariant({5}).toInt(), 0) << "new elements are zero";

    com::SafeArrayHolder reals = com::SafeArrayHolder::vector(VT_R8, 0, 1);
    double d = 0.125;
    index = 0;
    ASSERT_EQ(SafeArrayPutElement(reals.get(), &index, &d), S_OK);
    EXPECT_EQ(reals.getVariant({0}).vt(), VT_R8);
    EXPECT_DOUBLE_EQ(reals.getVariant({0}).toDouble(), 0.125);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(reals.get(), &vt), S_OK);
    EXPECT_EQ(vt, VT_R8);
}

TEST(SafeArray, CopyIsDeepAndKeepsBounds)
{
    // The rows run from -1 to 0 and the single column is number 3, so a copy that reset its bounds
    // to zero would be noticed.
    com::SafeArrayHolder source(VT_BSTR, {{2, -1}, {1, 3}});
    source.putBStr({-1, 3}, u"first");
    source.putBStr({0, 3}, u"second");
    com::SafeArrayHolder copy = com::SafeArrayHolder::copyOf(source.get());
    EXPECT_EQ(copy.lowerBound(1), -1);
    EXPECT_EQ(copy.upperBound(2), 3);
    // Replacing the source's text after copying shows that the copy holds a string of its own and
    // not the same pointer.
    source.putBStr({0, 3}, u"changed");
    EXPECT_EQ(copy.getU16({0, 3}), u"second");
    SAFEARRAY* none = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(SafeArrayCopy(nullptr, &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

} // namespace
