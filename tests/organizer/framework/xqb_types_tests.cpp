// The host value wrappers: named positions read from arrays of VARIANT and of typed elements, nested arrays, the
// deep copy, positions outside the array and values that are no array, conversion errors; then once more on the
// arrays the stand-in host hands out through COM.
#include "organizer/framework/xqb_types.h"

#include "platform/com/OleException.h"
#include "tests/organizer/host_fixture.h"
#include "typelibs/WYICOM_TLB.h"
#include "typelibs/XQBServer_TLB.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <vector>

using com::Variant;

namespace {

// Builds a one-dimensional array of VARIANT that starts at 0. Nested arrays are made by passing
// the result of another call as an element, and an empty list gives an array without positions.
Variant array(std::vector<Variant> pElements)
{
    auto a = com::SafeArrayHolder::vector(VT_VARIANT, 0, static_cast<ULONG>(pElements.size()));
    for (std::size_t i = 0; i < pElements.size(); ++i)
        a.put({static_cast<LONG>(i)}, pElements[i]);
    // The array moves into the variant, which owns it from here on.
    return Variant(std::move(a));
}

// A typed text array, as the host hands lists of texts.
Variant textArray(const std::vector<std::u16string>& pTexts)
{
    // The elements are BSTR and not VARIANT, so a wrapper has to read them by the array's element
    // type.
    auto a = com::SafeArrayHolder::vector(VT_BSTR, 0, static_cast<ULONG>(pTexts.size()));
    for (std::size_t i = 0; i < pTexts.size(); ++i)
        a.putBStr({static_cast<LONG>(i)}, pTexts[i]);
    return Variant(std::move(a));
}

Variant text(const char16_t* pText)
{
    return Variant(std::u16string_view(pText));
}

// Amount at position 0 and symbol at position 1. A wrapper made without a source has a third
// position as well, this one does not.
Variant currency(double pAmount, const char16_t* pSymbol)
{
    return array({Variant(pAmount), text(pSymbol)});
}

// State at position 0 and a whole currency array at position 1.
Variant entry(LONG pState, double pAmount, const char16_t* pSymbol)
{
    return array({Variant(pState), currency(pAmount, pSymbol)});
}

// The overloads build on each other: a currency gives "534 EUR", an entry puts its state in front
// as "1:534 EUR", and an item joins three entries. An empty symbol leaves a space at the end, as
// in "0 ".
QString describe(const TXQBCurreny& pCur)
{
    return QStringLiteral("%1 %2").arg(pCur.Value()).arg(pCur.Symbol());
}

QString describe(const TXQBCalcEntry& pEntry)
{
    return QStringLiteral("%1:").arg(pEntry.State()) + describe(pEntry.Currency());
}

// The order is relative, single, sum, the same as positions 2 to 4 of the array, so entries read
// from the wrong position change the text.
QString describe(const TXQBCalcItem& pItem)
{
    return QStringLiteral("type %1 show %2 | ").arg(pItem.ItemType()).arg(pItem.Show()) + describe(pItem.RelDisTax()) +
           QStringLiteral(" | ") + describe(pItem.Single()) + QStringLiteral(" | ") + describe(pItem.Sum());
}

QString describe(const TXQBArticleFeature2& pFeature)
{
    return QStringList{pFeature.NameKey(), pFeature.NameStr(), pFeature.ValueKey(), pFeature.ValueStr(),
                       QString::number(pFeature.Flags())}
        .join(u'/');
}

// A variant that refers to another one, as a host may pass an out value on.
struct ByReference {
    Variant target;
    // Points into target and owns nothing, so it must not be cleared as a value of its own. Do not
    // copy the struct: the copy's ref would still point into the original.
    VARIANT ref{};
    explicit ByReference(Variant pTarget) : target(std::move(pTarget))
    {
        ref.vt = VT_BYREF | VT_VARIANT;
        ref.pvarVal = target.get();
    }
};

} // namespace

TEST(HostValueWrappers, NamedPositionsOfEveryKindOfSource)
{
    const ByReference byRef(currency(3.5, u"CHF"));
    // Three by two elements, both dimensions starting at 0. One index does not name an element
    // here, so the wrapper has to treat it like a value without positions.
    auto twoDims = com::SafeArrayHolder(VT_VARIANT, {{3, 0}, {2, 0}});
    const Variant twoDimensional(std::move(twoDims));

    struct Case {
        const char* name;
        // The wrapper is built inside the function, so each case runs in the loop below and
        // reports under its own name.
        std::function<QString()> read;
        const char* expected;
    };
    const Case cases[] = {
        {"calculation item from nested arrays: relative, single, sum in that order",
         [] {
             // Each entry shows its own path: state 2 with 10 and % becomes "2:10 %", while 534
             // and 1068 tell single from sum. The source is a temporary that lasts until the end
             // of the full expression, long enough to be read.
             return describe(TXQBCalcItem(*array({Variant(LONG(citPurchasePrice)), Variant(true), entry(2, 10, u"%"),
                                                  entry(1, 534, u"EUR"), entry(1, 1068, u"EUR")})
                                               .get()));
         },
         "type 11 show 1 | 2:10 % | 1:534 EUR | 1:1068 EUR"},
        {"calculation item with two positions: the entries have none",
         [] { return describe(TXQBCalcItem(*array({Variant(LONG(citDiscount)), Variant(false)}).get())); },
         "type 1 show 0 | 0:0  | 0:0  | 0:0 "},
        {"numbers given as texts convert",
         [] { return describe(TXQBCalcEntry(*array({text(u"3"), array({text(u"7.25"), text(u"USD")})}).get())); },
         "3:7.25 USD"},
        {"feature from a typed text array, flags as text",
         [] { return describe(TXQBArticleFeature2(*textArray({u"COL", u"Colour", u"RED", u"Red", u"4"}).get())); },
         "COL/Colour/RED/Red/4"},
        {"feature from a variant array with integer flags",
         [] {
             // The texts are variants here and the flags a number, where the case before has text
             // for all five. Both have to give the same kind of result.
             return describe(TXQBArticleFeature2(
                 *array({text(u"W"), text(u"Width"), text(u"80"), text(u"80 cm"), Variant(LONG(1))}).get()));
         },
         "W/Width/80/80 cm/1"},
        {"feature of four positions: no flags",
         [] { return describe(TXQBArticleFeature2(*textArray({u"A", u"B", u"C", u"D"}).get())); }, "A/B/C/D/0"},
        {"a value by reference reads as the value", [&] { return describe(TXQBCurreny(byRef.ref)); }, "3.5 CHF"},
        {"a number is no array", [] { return describe(TXQBCurreny(*Variant(12.0).get())); }, "0 "},
        {"empty is no array", [] { return describe(TXQBCalcEntry(*Variant().get())); }, "0:0 "},
        {"two dimensions have no positions", [&] { return describe(TXQBCalcEntry(*twoDimensional.get())); }, "0:0 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(), QString::fromUtf8(c.expected)) << c.name;
}

TEST(HostValueWrappers, ANewWrapperHasThreeEmptyPositionsAndTheAmountIsADouble)
{
    TXQBCurreny cur;
    ASSERT_EQ(cur.Variant().vt(), VT_ARRAY | VT_VARIANT);
    SAFEARRAY* psa = cur.Variant().get()->parray;
    // Both start at -1, which neither bound is expected to be, so a failed call cannot pass for a
    // correct one.
    LONG low = -1, high = -1;
    SafeArrayGetLBound(psa, 1, &low);
    SafeArrayGetUBound(psa, 1, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 2);
    EXPECT_TRUE(cur.getVarElem(0).isEmpty());

    // The amount goes to position 0 as a double and the symbol to position 1 as text. Position 2
    // has no setter here and stays empty.
    cur.setValue(12.5);
    cur.setSymbol(QStringLiteral("EUR"));
    EXPECT_EQ(cur.getVarElem(0).vt(), VT_R8);
    EXPECT_EQ(cur.getVarElem(0).get()->dblVal, 12.5);
    EXPECT_EQ(cur.getVarElem(1).vt(), VT_BSTR);
    EXPECT_TRUE(cur.getVarElem(2).isEmpty());
    EXPECT_EQ(cur.Value(), 12.5);
    EXPECT_EQ(cur.ValueText(), QStringLiteral("12.5"));
    EXPECT_EQ(cur.Symbol(), QStringLiteral("EUR"));

    // A typed array keeps its element type: the double is stored as text and reads back as the number.
    TXQBCurreny typed(*textArray({u"1", u"GBP"}).get());
    typed.setValue(2.25);
    // An array of BSTR cannot hold a double, so 2.25 is converted on writing and again on reading.
    // Code that looks at the element type must not expect VT_R8 in such an array.
    EXPECT_EQ(typed.getVarElem(0).vt(), VT_BSTR);
    EXPECT_EQ(typed.Value(), 2.25);
}

TEST(HostValueWrappers, TheWrapperHoldsItsOwnCopy)
{
    Variant inner = currency(5, u"EUR");
    Variant source = array({Variant(LONG(1)), inner});
    // Must take a deep copy: the host may change or free its array while the wrapper is still in
    // use.
    TXQBCalcEntry held(*source.get());

    // Change the caller's outer array and the nested one it still holds.
    LONG zero = 0;
    Variant changed(LONG(3));
    // SafeArrayPutElement is used on the raw array to go around the wrappers, as a change made by
    // the caller would.
    ASSERT_EQ(SafeArrayPutElement(source.get()->parray, &zero, changed.get()), S_OK);
    Variant amount(99.0);
    ASSERT_EQ(SafeArrayPutElement(inner.get()->parray, &zero, amount.get()), S_OK);
    EXPECT_EQ(held.State(), cesRdOnly);
    // Still 1 although position 0 of the source now holds 3.
    EXPECT_EQ(held.getVarElem(0).toInt(), 1);
    EXPECT_EQ(held.Currency().Value(), 5);

    // Writing the copy leaves the source alone; Assign copies too.
    TXQBCurreny cur(*inner.get());
    TXQBCurreny other;
    other.Assign(cur);
    // After this write cur holds 1, while inner and other still have to read 99. A shared array
    // would show the 1 in one of them.
    cur.setValue(1);
    EXPECT_EQ(com::SafeArrayHolder::copyOf(inner.get()->parray).getVariant({0}).toDouble(), 99);
    EXPECT_EQ(other.Value(), 99);
}

TEST(HostValueWrappers, PositionsOutsideTheArrayReadEmptyAndIgnoreWrites)
{
    TXQBCurreny cur(*currency(4, u"EUR").get());
    // The array has the positions 0 and 1, so 2 is the first one past the end. Reading there gives
    // an empty value and raises no error.
    for (LONG index : {-1, 2, 3, 1000})
        EXPECT_TRUE(cur.getVarElem(index).isEmpty()) << index;
    // Writing past the end is dropped and does not make the array longer, so the upper bound stays
    // at 1.
    cur.setVarElem(2, Variant(7.0));
    cur.setVarElem(-1, Variant(7.0));
    EXPECT_EQ(com::SafeArrayHolder::copyOf(cur.Variant().get()->parray).upperBound(), 1);
    EXPECT_EQ(describe(cur), QStringLiteral("4 EUR"));
    EXPECT_EQ(cur.LowBound(), 0);
    EXPECT_EQ(cur.HighBound(), 1);
    // An empty list has no positions to walk.
    const TXQBOleVarWrapper empty(*array({}).get());
    // A lower bound above the upper one lets a loop from LowBound to HighBound run zero times
    // without a special check for empty lists.
    EXPECT_GT(empty.LowBound(), empty.HighBound());

    // No array at all: nothing to write into, nothing to read.
    TXQBCurreny none(*Variant(1.0).get());
    // The wrapped value is a plain double. The setters do not turn it into an array, so both
    // writes are lost and Value() gives 0, not the 1.0 held or the 8 written.
    none.setValue(8);
    none.setSymbol(QStringLiteral("EUR"));
    EXPECT_EQ(none.Value(), 0);
    EXPECT_EQ(none.Symbol(), QString());
    EXPECT_EQ(none.Variant().vt(), VT_R8);
    EXPECT_EQ(none.LowBound(), 0);
    // The bounds 0 and -1 describe an empty range, so loops over a value that is no array also end
    // at once.
    EXPECT_EQ(none.HighBound(), -1);
}

// A position that is absent reads as empty, but one that is present with the wrong type is an
// error. The state, the shown flag and the feature's flags convert while the object is built, so
// constructing it is enough to raise.
TEST(HostValueWrappers, AMistypedElementRaisesThePlatformsConversionError)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        HRESULT code;
    };
    const Case cases[] = {
        {"state given as a word", [] { (void)TXQBCalcEntry(*array({text(u"ready"), currency(1, u"EUR")}).get()); },
         DISP_E_TYPEMISMATCH},
        {"shown flag given as an array",
         [] { (void)TXQBCalcItem(*array({Variant(LONG(1)), currency(1, u"EUR")}).get()); }, DISP_E_TYPEMISMATCH},
        {"amount that is no number", [] { (void)TXQBCurreny(*textArray({u"n/a", u"EUR"}).get()).Value(); },
         DISP_E_TYPEMISMATCH},
        {"flags beyond 32 bits",
         [] { (void)TXQBArticleFeature2(*textArray({u"a", u"b", u"c", u"d", u"99999999999"}).get()); },
         DISP_E_OVERFLOW},
        {"text written into an array of numbers",
         [] {
             // The elements are doubles, so storing "EUR" would need a number. The error comes
             // from the write and is not put off until the next read.
             auto numbers = com::SafeArrayHolder::vector(VT_R8, 0, 2);
             TXQBCurreny cur(*Variant(std::move(numbers)).get());
             cur.setSymbol(QStringLiteral("EUR"));
         },
         DISP_E_TYPEMISMATCH},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            // Reached when nothing was thrown. Without it a case that stopped raising would pass
            // unnoticed.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const com::EOleException& e) {
            EXPECT_EQ(e.code(), c.code) << c.name;
            // The description has to be the platform's own message for the code, not a text made
            // up by the wrapper.
            EXPECT_EQ(e.description(), com::hresultMessage(c.code)) << c.name;
        }
    }
}

// The arrays as the stand-in host returns them through its COM objects.
TEST(HostValueWrappers, ReadTheArraysOfTheStandInHost)
{
    orgtest::THostSession host;
    host.project().basket.currency = QStringLiteral("EUR");
    host.project().basket.vat = 19;
    host::ItemRecord item;
    item.key = QStringLiteral("A");
    item.type = 1;
    // With two pieces the sums differ from the single values: 2 × 534 = 1068 for the purchase
    // price and 2 × 890 = 1780 for the net total.
    item.quantity = 2;
    host::Article article;
    article.manufacturerId = QStringLiteral("NORDWERK");
    article.hasFeatureList = true;
    article.features = {
        {QStringLiteral("COL"), QStringLiteral("Colour"), QStringLiteral("OAK"), QStringLiteral("Oak"), 2}};
    item.article = article;
    item.calculation.listPrice = 890;
    item.calculation.purchaseNet = 534;
    // Matches the VAT of 19 set above: 534 × 1.19 = 635.46.
    item.calculation.purchaseGross = 635.46;
    item.calculation.purchaseConditions = {40, 5};
    // The item is moved into the host and must not be used afterwards. From here on it is reached
    // by its key A.
    host.app.addItem(std::move(item), {QStringLiteral("v1"), QStringLiteral("A"), {}});

    com::ComPtr<XQBServer::_BasketModule> module;
    ASSERT_EQ(host.comHost.application()->get_BasketModule(module.put()), S_OK);
    com::ComPtr<WYICOM::_Basket> basket;
    ASSERT_EQ(module->get_Basket(basket.put()), S_OK);
    com::ComPtr<IDispatch> data;
    ASSERT_EQ(basket->Item(com::BStr(u"A").get(), data.put()), S_OK);
    // The basket hands out a plain IDispatch. The article and the feature list are two interfaces
    // of that same object, each asked for with query.
    const auto articleView = data.query<WYICOM::BasketArticle>();
    com::ComPtr<WYICOM::ItemCalculation> calc;
    ASSERT_EQ(articleView->ItemCalculation(0, calc.put()), S_OK);

    Variant value;
    ASSERT_EQ(calc->get_ListPrice(value.put()), S_OK);
    EXPECT_EQ(describe(TXQBCurreny(*value.get())), QStringLiteral("890 EUR"));

    ASSERT_EQ(calc->PurchasePrice(VARIANT_FALSE, value.put()), S_OK);
    // The conditions are absolute, so the relative entry is 0 % here. Single and sum follow as 534
    // and 1068.
    EXPECT_EQ(describe(TXQBCalcItem(*value.get())), QStringLiteral("type 11 show 1 | 0:0 % | 1:534 EUR | 1:1068 EUR"));
    // The argument chooses between net and gross: false gave 534 above, and true gives the gross
    // type with 635.46.
    ASSERT_EQ(calc->PurchasePrice(VARIANT_TRUE, value.put()), S_OK);
    EXPECT_EQ(TXQBCalcItem(*value.get()).ItemType(), citGrossPurchasePrice);
    EXPECT_EQ(TXQBCalcItem(*value.get()).Single().Currency().Value(), 635.46);

    ASSERT_EQ(calc->get_PurchaseConditions(value.put()), S_OK);
    const TXQBOleVarWrapper lines(*value.get());
    QStringList conditions;
    // Goes one position further than the two conditions on purpose, to show that an empty element
    // still makes a usable item with zeros in it.
    for (LONG i = 0; i < 3; ++i) {
        const TXQBCalcItem line(*lines.getVarElem(i).get());
        conditions << QStringLiteral("%1:%2").arg(line.ItemType()).arg(line.RelDisTax().Currency().Value());
    }
    EXPECT_EQ(conditions, QStringList({"1:40", "1:5", "0:0"})); // the third position is outside: empty

    const auto features = data.query<WYICOM::BasketArticleFeatures>();
    ASSERT_EQ(features->get_Features(value.put()), S_OK);
    // The feature list is an array of arrays: position 0 of the outer one is the first feature,
    // itself an array of five positions.
    EXPECT_EQ(describe(TXQBArticleFeature2(*TXQBOleVarWrapper(*value.get()).getVarElem(0).get())),
              QStringLiteral("COL/Colour/OAK/Oak/2"));

    const auto config = basket.query<WYICOM::BasketConfig>();
    ASSERT_EQ(config->get_VAT(value.put()), S_OK);
    // The tax rate uses the same layout of amount and symbol as a price, with % in place of the
    // currency.
    EXPECT_EQ(describe(TXQBCurreny(*value.get())), QStringLiteral("19 %"));

    com::ComPtr<WYICOM::BasketCalculation> total;
    ASSERT_EQ(basket->Calculation(VARIANT_FALSE, total.put()), S_OK);
    ASSERT_EQ(total->get_NetTotal(value.put()), S_OK);
    // State 1, then 2 × 890 from the list price and not from the purchase price.
    EXPECT_EQ(describe(TXQBCalcEntry(*value.get())), QStringLiteral("1:1780 EUR"));
}
