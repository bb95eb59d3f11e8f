// The read-only array view: what every kind of value means to a reader that expects an array (an array also
// through references, nothing for empty and null values, "no array" for scalars and objects), and that reading
// shows the caller's own array element by element without copying the array or changing its owner's counts.

#include "tests/platform/com/CountingObject.h"

#include "platform/com/Holders.h"
#include "platform/com/SafeArrayView.h"

#include <gtest/gtest.h>

using comtest::Counted;
using Content = com::SafeArrayView::Content;

namespace {

// Checks how SafeArrayView classifies a VARIANT and what it then lets a reader see. Values are
// built by hand or through com::Variant, passed to SafeArrayView::of, and judged first by
// content() and then by bounds and elements. The view works on the caller's SAFEARRAY, so the
// array has to stay alive while the view is used, whereas elements read from it are copies with
// references of their own. One test constructs the view straight from a SAFEARRAY pointer to cover
// two dimensions.
com::SafeArrayHolder textVector(std::initializer_list<const char16_t*> texts)
{
    auto array = com::SafeArrayHolder::vector(VT_VARIANT, 0, static_cast<ULONG>(texts.size()));
    LONG i = 0;
    for (const char16_t* text : texts)
        array.put({i++}, com::Variant(text));
    return array;
}

TEST(SafeArrayView, TellsArraysNothingAndOtherValuesApart)
{
    com::SafeArrayHolder array = textVector({u"a", u"b"});
    SAFEARRAY* psa = array.get();
    SAFEARRAY* nullArray = nullptr;

    // The hand-built VARIANTs below only borrow psa and are deliberately not cleared: clearing
    // direct would destroy the array that the holder still owns.
    VARIANT direct{};
    direct.vt = VT_ARRAY | VT_VARIANT;
    direct.parray = psa;
    VARIANT byRef{};
    byRef.vt = VT_ARRAY | VT_VARIANT | VT_BYREF;
    // A by-reference array stores the address of the SAFEARRAY pointer, one level more than parray
    // above.
    byRef.pparray = &psa;
    VARIANT inner{};
    inner.vt = VT_BYREF | VT_VARIANT;
    inner.pvarVal = &byRef;
    VARIANT outer{};
    // The chain is outer to inner to byRef to psa, so the view has to follow two variant
    // references and then the array reference.
    outer.vt = VT_BYREF | VT_VARIANT;
    outer.pvarVal = &inner;
    // This value and the next three are null at different depths: the array pointer, the pointer
    // that a reference leads to, the array reference itself, and the variant reference. Their type
    // codes promise something, yet all of them count as Nothing.
    VARIANT nullDirect{};
    nullDirect.vt = VT_ARRAY | VT_BSTR;
    nullDirect.parray = nullptr;
    VARIANT nullByRef{};
    nullByRef.vt = VT_ARRAY | VT_VARIANT | VT_BYREF;
    nullByRef.pparray = &nullArray;
    VARIANT nullRefSlot{};
    nullRefSlot.vt = VT_ARRAY | VT_VARIANT | VT_BYREF;
    nullRefSlot.pparray = nullptr;
    VARIANT danglingVariantRef{};
    danglingVariantRef.vt = VT_BYREF | VT_VARIANT;
    danglingVariantRef.pvarVal = nullptr;
    const com::Variant empty;
    const com::Variant null = com::Variant::null();
    const com::Variant number(LONG(7));
    const com::Variant text(u"V1");
    auto object = com::make<Counted>();
    const com::Variant dispatch(static_cast<IDispatch*>(object.get()));

    struct Case {
        const char* name;
        const VARIANT* value;
        Content content;
    };
    const Case cases[] = {
        {"array", &direct, Content::Array},
        {"array by reference", &byRef, Content::Array},
        {"array behind two variant references", &outer, Content::Array},
        {"VT_EMPTY", empty.get(), Content::Nothing},
        {"VT_NULL", null.get(), Content::Nothing},
        {"array type without array", &nullDirect, Content::Nothing},
        {"reference to a null array", &nullByRef, Content::Nothing},
        {"null array reference", &nullRefSlot, Content::Nothing},
        {"null variant reference", &danglingVariantRef, Content::Nothing},
        {"number", number.get(), Content::NotAnArray},
        {"text", text.get(), Content::NotAnArray},
        {"object", dispatch.get(), Content::NotAnArray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const com::SafeArrayView view = com::SafeArrayView::of(*c.value);
        EXPECT_EQ(view.content(), c.content);
        if (c.content == Content::Array) {
            EXPECT_EQ(view.get(), psa) << "the caller's own array, not a copy";
            EXPECT_EQ(view.dims(), 1u);
            // The vector runs from 0 to 1, so index 1 is the second text.
            EXPECT_EQ(view.text({1}), u"b");
            ASSERT_EQ(view.elements().size(), 2u);
            EXPECT_EQ(view.elements()[0].toU16(), u"a");
        } else {
            // Without an array, dims() and elements() still answer, with zero and an empty list,
            // while bounds and single elements throw. This is the same for Nothing and NotAnArray,
            // so content() is what tells the two apart.
            EXPECT_EQ(view.dims(), 0u);
            EXPECT_TRUE(view.elements().empty());
            EXPECT_THROW(view.lowerBound(1), com::EOleException);
            EXPECT_THROW(view.element({0}), com::EOleException);
        }
    }
}

TEST(SafeArrayView, ReadsElementsAsCopiesAndLeavesTheArrayAsItWas)
{
    auto object = com::make<Counted>();
    com::SafeArrayHolder array = com::SafeArrayHolder::vector(VT_VARIANT, 0, 2);
    array.put({0}, com::Variant(object->unknown()));
    array.put({1}, com::Variant(12.5));
    // The array moves into the variant, which becomes its owner; the holder must not be used for
    // it afterwards.
    const com::Variant value(std::move(array));
    // One reference is the local object's and one belongs to element 0. The temporary variant
    // given to put() has released its own.
    EXPECT_EQ(object->refs(), 2u);

    const com::SafeArrayView view = com::SafeArrayView::of(value);
    EXPECT_EQ(view.lowerBound(1), 0);
    EXPECT_EQ(view.upperBound(1), 1);
    EXPECT_EQ(view.elementType(), VT_VARIANT);
    {
        // The block ends the life of this copy, so that the count can be seen to return to 2
        // afterwards.
        const com::Variant element = view.element({0});
        EXPECT_EQ(element.get()->punkVal, object->unknown());
        EXPECT_EQ(object->refs(), 3u) << "an element read holds its own reference";
    }
    EXPECT_EQ(object->refs(), 2u);
    EXPECT_DOUBLE_EQ(view.element({1}).toDouble(), 12.5);
    // The valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(view.element({2}), com::EOleException) << "outside the bounds";
    EXPECT_THROW(view.element({0, 0}), com::EOleException) << "wrong number of indices";
}

TEST(SafeArrayView, AnEmptyVectorIsAnArrayWithoutElements)
{
    const com::Variant value(com::SafeArrayHolder::vector(VT_VARIANT, 0, 0));
    const com::SafeArrayView view = com::SafeArrayView::of(value);
    // Here elements() is empty just as it is for Nothing, but the value still has a dimension and
    // bounds. A reader that needs the difference has to ask content().
    EXPECT_EQ(view.content(), Content::Array);
    EXPECT_EQ(view.dims(), 1u);
    EXPECT_EQ(view.lowerBound(1), 0);
    EXPECT_EQ(view.upperBound(1), -1);
    EXPECT_TRUE(view.elements().empty());
}

TEST(SafeArrayView, ShowsEveryDimensionOfATextTable)
{
    com::SafeArrayHolder table(VT_BSTR, {{2, 1}, {2, 1}});
    table.putBStr({1, 1}, u"key");
    table.putBStr({1, 2}, u"value");
    table.putBStr({2, 1}, u"key2");
    // Built from the raw pointer, the view does not take the table over: the holder still owns it
    // and must outlive the view.
    const com::SafeArrayView view(table.get());
    EXPECT_EQ(view.dims(), 2u);
    EXPECT_EQ(view.upperBound(2), 2);
    EXPECT_EQ(view.text({1, 2}), u"value");
    // Slot {2, 2} was not filled above.
    EXPECT_EQ(view.text({2, 2}), u"") << "an unset BSTR element reads as empty text";
    EXPECT_THROW(view.upperBound(3), com::EOleException);
    EXPECT_TRUE(view.elements().empty()) << "elements() lists one-dimensional arrays only";
}

} // namespace
