// An item's data object (identity, properties, article) and its calculation with the discount lines.
#include "host/com/HostObjects_p.h"

#include <cmath>

using namespace WYICOM;

namespace host::com_objects {

namespace {

// Ordinals of the calculation line types the arrays carry.
constexpr int kLineDiscount = 1;
// PurchasePrice tags its line with this type or the gross one below, depending on its gross
// argument.
constexpr int kLinePurchasePrice = 11;
constexpr int kLineGrossPurchasePrice = 13;
// State of a single entry: read-only marks the purchase amounts and read-write the percentages of
// condition lines. Entries that only fill a place in a line are built with state 0.
constexpr int kEntryReadOnly = 1;
constexpr int kEntryReadWrite = 2;

// For the call log only. Callers compare a VARIANT_BOOL with VARIANT_FALSE first, so any non-zero
// value is logged as true.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

com::ComPtr<ItemDataObject> itemDataObject(const ContextPtr& context, const std::shared_ptr<host::Project>& project,
                                           const std::shared_ptr<ItemRecord>& item)
{
    // The key is the record's address, an empty sub-key and the object type. Project and item are
    // used only when a new object has to be made; on a hit they are ignored and the existing
    // object keeps its own.
    return cachedObject<ItemDataObject>(context, item.get(), {}, project, item);
}

// ---- data object ----

ItemDataObject::ItemDataObject(ContextPtr context, const void* entity, const QString& subKey,
                               std::shared_ptr<host::Project> project, std::shared_ptr<ItemRecord> item)
    : BasketItemObject(context, std::move(item)),
      m_entry(context, {entity, subKey, std::type_index(typeid(ItemDataObject))}, unknown()),
      m_project(std::move(project))
{
}

// Hides interfaces the item cannot serve. An item with an article but no feature list answers
// BasketArticle and refuses BasketArticleFeatures; an item without an article refuses both. COM
// clients expect the same answer for the whole life of an object, so an item should not gain or
// lose its article while its data object is held.
HRESULT ItemDataObject::QueryInterface(REFIID riid, void** object)
{
    const bool article = m_item->article.has_value();
    if ((IsEqualGUID(riid, com::iidOf<BasketArticle>()) && !article) ||
        (IsEqualGUID(riid, com::iidOf<BasketArticleFeatures>()) && !(article && m_item->article->hasFeatureList))) {
        // COM requires a null result when an interface is refused, as clients may test the pointer
        // and not the HRESULT.
        if (object)
            *object = nullptr;
        // Returned directly: this method does not go through hostCall, so a refused query makes no
        // log entry here and does not depend on the host still running.
        return E_NOINTERFACE;
    }
    // Everything else, IUnknown included, takes the normal path, so the object's identity is the
    // same with or without an article.
    return Base::QueryInterface(riid, object);
}

// Backs up the filter in QueryInterface: the article is optional in the record, and reading an
// absent one would be undefined behaviour. The exception becomes the method's HRESULT in hostCall.
const Article& ItemDataObject::article() const
{
    if (!m_item->article)
        fail(E_NOINTERFACE, QStringLiteral("The item is no article."));
    return *m_item->article;
}

HRESULT ItemDataObject::get_Id(BSTR* key)
{
    return hostCall<WYICOM::BasketItemData>(m_context, "BasketItemData.get_Id", {}, [&] {
        requirePointer(key);
        *key = com::newBstr(m_item->key);
    });
}

// The flag is logged but has no influence on the answer.
HRESULT ItemDataObject::GetProperty(BSTR key, VARIANT_BOOL flag, VARIANT* value)
{
    return hostCall<WYICOM::BasketItemData>(
        m_context, "BasketItemData.GetProperty", {com::toQString(key), boolText(flag != VARIANT_FALSE)}, [&] {
            requirePointer(value);
            // The caller's VARIANT may be uninitialised, so it is set to empty and not cleared;
            // clearing could free a garbage pointer. It also leaves a valid empty value behind if
            // a later step fails.
            VariantInit(value);
            // A null pointer means that the property does not exist, which is an error; a property
            // with an empty text is found and answered as such.
            const QString* found = m_item->property(com::toQString(key));
            if (!found)
                fail(E_INVALIDARG, QStringLiteral("The item has no property \"%1\".").arg(com::toQString(key)));
            // detach moves the content to the caller's VARIANT, so the temporary no longer frees
            // the string when it is destroyed.
            com::toVariant(*found).detach(value);
        });
}

// Defines one text getter of BasketArticle. HOST_ARTICLE_TEXT(ShortText, shortText) gives
// get_ShortText, logged as "BasketArticle.get_ShortText", which reads article().shortText and so
// fails with E_NOINTERFACE for an item without an article.
#define HOST_ARTICLE_TEXT(Name, field)                                                                            \
    HRESULT ItemDataObject::get_##Name(BSTR* value)                                                              \
    {                                                                                                             \
        return hostCall<BasketArticle>(m_context, "BasketArticle.get_" #Name, {}, [&] {                          \
            requirePointer(value);                                                                                \
            *value = com::newBstr(article().field);                                                                     \
        });                                                                                                       \
    }
HOST_ARTICLE_TEXT(BaseArticleNumber, baseArticleNumber)
HOST_ARTICLE_TEXT(VariantCode, variantCode)
HOST_ARTICLE_TEXT(ManufacturerId, manufacturerId)
HOST_ARTICLE_TEXT(SeriesId, seriesId)
HOST_ARTICLE_TEXT(ShortText, shortText)
HOST_ARTICLE_TEXT(LongText, longText)
HOST_ARTICLE_TEXT(VariantText, variantText)
#undef HOST_ARTICLE_TEXT

HRESULT ItemDataObject::get_ArticleNumber(LONG kind, BSTR* value)
{
    return hostCall<BasketArticle>(m_context, "BasketArticle.get_ArticleNumber", {QString::number(kind)}, [&] {
        requirePointer(value);
        // Kinds count from 1 and the array from 0, so kind 3 reads element 2. The check has to
        // come before the cast, where kind 0 would turn into a huge unsigned index.
        if (kind < 1 || kind > 3)
            fail(E_INVALIDARG, QStringLiteral("Article number kinds are 1 to 3, not %1.").arg(kind));
        *value = com::newBstr(article().numberTexts[static_cast<std::size_t>(kind - 1)]);
    });
}

// The flags are only logged: while one calculation object is alive, callers get that same one
// whatever flags they pass.
HRESULT ItemDataObject::ItemCalculation(LONG flags, WYICOM::ItemCalculation** calculation)
{
    return hostCall<BasketArticle>(m_context, "BasketArticle.ItemCalculation", {QString::number(flags)}, [&] {
        // Called only for its exception: an item without an article gets an error here and no
        // calculation object.
        article();
        // The temporary ComPtr lives until the end of this statement. By then handOut has added
        // the caller's reference, so the object survives when the temporary lets go.
        handOut<WYICOM::ItemCalculation>(
            cachedObject<ItemCalculationObject>(m_context, m_item.get(), {}, m_project, m_item), calculation);
    });
}

// Answers an array with one inner array per feature, each holding name key, name, value key, value
// and flags in that order. Clients read the elements by position, so the order must stay as it is.
HRESULT ItemDataObject::get_Features(VARIANT* features)
{
    return hostCall<BasketArticleFeatures>(m_context, "BasketArticleFeatures.get_Features", {}, [&] {
        requirePointer(features);
        VariantInit(features);
        // The list is complete before the out parameter is filled, so a failure halfway leaves the
        // caller with an empty value and not with part of the features.
        std::vector<com::Variant> list;
        for (const auto& f : article().features) {
            const auto text = [](const QString& s) { return com::toVariant(s); };
            list.push_back(variantArray({text(f.nameKey), text(f.name), text(f.valueKey), text(f.value),
                                         com::Variant(static_cast<LONG>(f.flags))}));
        }
        variantArray(std::move(list)).detach(features);
    });
}

// ---- calculation ----

ItemCalculationObject::ItemCalculationObject(ContextPtr context, const void* entity, const QString& subKey,
                                             std::shared_ptr<host::Project> project,
                                             std::shared_ptr<ItemRecord> item)
    : m_context(context),
      m_entry(context, {entity, subKey, std::type_index(typeid(ItemCalculationObject))}, unknown()),
      m_project(std::move(project)), m_item(std::move(item))
{
}

// Returns the record's own vector, so an edit through it changes the item at once and shows in
// every object that shares the record.
std::vector<DiscountLine>& ItemCalculationObject::lines(bool customer) const
{
    return customer ? m_item->calculation.customerDiscounts : m_item->calculation.vendorDiscounts;
}

// The checked access to a line, with zero-based indexes: a list of two lines accepts 0 and 1. The
// reference holds only until a line is added to or removed from the same list.
DiscountLine& ItemCalculationObject::line(bool customer, LONG index) const
{
    auto& list = lines(customer);
    // The size is cast to the signed type; in an unsigned comparison a negative index would count
    // as a very large one.
    if (index < 0 || index >= static_cast<LONG>(list.size()))
        fail(E_INVALIDARG, QStringLiteral("The item has no %1 discount line %2.")
                               .arg(customer ? QStringLiteral("customer") : QStringLiteral("vendor"))
                               .arg(index));
    return list[static_cast<std::size_t>(index)];
}

// Tells the project that its data changed. The edit methods call it last, so an edit refused with
// an exception does not reach it.
void ItemCalculationObject::changed() const
{
    m_project->touch();
}

HRESULT ItemCalculationObject::get_ListPrice(VARIANT* price)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.get_ListPrice", {}, [&] {
        requirePointer(price);
        VariantInit(price);
        // The symbol is the basket's currency at the time of the call. The stored amount goes out
        // beside it as it is, with no conversion here.
        currencyArray(m_item->calculation.listPrice, m_project->basket.currency).detach(price);
    });
}

// Builds one line with a unit price and the price for the whole quantity: a net price of 120 and a
// quantity of 3 give 120 as the single entry and 360 as the sum. No rounding is done here.
HRESULT ItemCalculationObject::PurchasePrice(VARIANT_BOOL gross, VARIANT* lineOut)
{
    return hostCall<WYICOM::ItemCalculation>(
        m_context, "ItemCalculation.PurchasePrice", {boolText(gross != VARIANT_FALSE)}, [&] {
            requirePointer(lineOut);
            VariantInit(lineOut);
            const auto& calc = m_item->calculation;
            // gross is a VARIANT_BOOL used as a condition, so any non-zero value selects the gross
            // price.
            const double single = gross ? calc.purchaseGross : calc.purchaseNet;
            const QString& currency = m_project->basket.currency;
            // A purchase price has no percentage, but the line format has a place for one, so a
            // zero "%" entry with state 0 fills it.
            calculationLine(gross ? kLineGrossPurchasePrice : kLinePurchasePrice, true,
                            calculationEntry(0, 0, QStringLiteral("%")),
                            calculationEntry(kEntryReadOnly, single, currency),
                            calculationEntry(kEntryReadOnly, single * m_item->quantity, currency))
                .detach(lineOut);
        });
}

namespace {
// Turns each percentage into a discount line of its own: the values 10 and 5 give two lines with
// 10 % and 5 % as the relative entry and zero amounts in the given currency. The order of the
// values is kept.
com::Variant conditionLines(const std::vector<double>& values, const QString& currency)
{
    std::vector<com::Variant> out;
    for (double value : values)
        out.push_back(calculationLine(kLineDiscount, true, calculationEntry(kEntryReadWrite, value, QStringLiteral("%")),
                                      calculationEntry(0, 0, currency), calculationEntry(0, 0, currency)));
    return variantArray(std::move(out));
}
} // namespace

// The array is a copy. Its percentages are marked read-write, but changing them in the array does
// not change the item.
HRESULT ItemCalculationObject::get_PurchaseConditions(VARIANT* out)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.get_PurchaseConditions", {}, [&] {
        requirePointer(out);
        VariantInit(out);
        conditionLines(m_item->calculation.purchaseConditions, m_project->basket.currency).detach(out);
    });
}

// Works like get_PurchaseConditions, on the item's sales conditions.
HRESULT ItemCalculationObject::get_SalesConditions(VARIANT* out)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.get_SalesConditions", {}, [&] {
        requirePointer(out);
        VariantInit(out);
        conditionLines(m_item->calculation.salesConditions, m_project->basket.currency).detach(out);
    });
}

namespace {

// Checks the whole text before it assigns, so a refused text leaves the line as it was.
void setText(DiscountLine& line, BSTR text)
{
    const QString value = com::toQString(text);
    // XML 1.0 excludes characters such as U+0001 even in escaped form. Refusing them here reports
    // the error to the plug-in that set the text, and not later when the project is written.
    if (!TreeNode::isXmlText(value))
        fail(E_INVALIDARG, QStringLiteral("The text holds a character a project file cannot hold."));
    line.text = value;
}

// Converts and checks first and assigns last, so a value of the wrong kind leaves the old discount
// in place.
void setValue(DiscountLine& line, const VARIANT& value)
{
    const double number = variantDouble(value);
    // NaN and the infinities are valid doubles, but they would spoil every sum they enter.
    if (!std::isfinite(number))
        fail(E_INVALIDARG, QStringLiteral("The discount value is no finite number."));
    line.value = number;
}

} // namespace

// Both kinds of discount lines share one implementation; customer selects the list.
#define HOST_DISCOUNT_MEMBERS(Kind, customer)                                                                      \
    HRESULT ItemCalculationObject::Kind##DiscountCount(LONG* count)                                               \
    {                                                                                                              \
        return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation." #Kind "DiscountCount", {}, [&] {    \
            requirePointer(count);                                                                                 \
            *count = static_cast<LONG>(lines(customer).size());                                                    \
        });                                                                                                        \
    }

// The first argument is pasted into the method name and the second picks the list: this line
// defines customerDiscountCount, which counts lines(true).
HOST_DISCOUNT_MEMBERS(customer, true)
HOST_DISCOUNT_MEMBERS(vendor, false)
#undef HOST_DISCOUNT_MEMBERS

HRESULT ItemCalculationObject::getCustomerDiscountText(LONG index, BSTR* text)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.getCustomerDiscountText",
                                             {QString::number(index)}, [&] {
                                                 // The out parameter is checked before the index, so
                                                 // a call with both wrong reports the pointer.
                                                 requirePointer(text);
                                                 *text = com::newBstr(line(true, index).text);
                                             });
}

HRESULT ItemCalculationObject::getVendorDiscountText(LONG index, BSTR* text)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.getVendorDiscountText",
                                             {QString::number(index)}, [&] {
                                                 requirePointer(text);
                                                 *text = com::newBstr(line(false, index).text);
                                             });
}

// The steps are ordered so that a bad index or a refused text throws before changed() runs, and a
// failed call does not touch the project.
HRESULT ItemCalculationObject::setCustomerDiscountText(LONG index, BSTR text)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.setCustomerDiscountText",
                                             {QString::number(index), com::toQString(text)}, [&] {
                                                 setText(line(true, index), text);
                                                 changed();
                                             });
}

HRESULT ItemCalculationObject::setVendorDiscountText(LONG index, BSTR text)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.setVendorDiscountText",
                                             {QString::number(index), com::toQString(text)}, [&] {
                                                 // The vendor twin of the customer setter: false
                                                 // selects the vendor list and the text is checked in
                                                 // the same way.
                                                 setText(line(false, index), text);
                                                 changed();
                                             });
}

HRESULT ItemCalculationObject::getCustomerDiscountVisible(LONG index, VARIANT_BOOL* visible)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.getCustomerDiscountVisible",
                                             {QString::number(index)}, [&] {
                                                 // Translated explicitly, because a C++ true converts
                                                 // to 1 while COM's VARIANT_TRUE is -1.
                                                 requirePointer(visible);
                                                 *visible = line(true, index).visible ? VARIANT_TRUE : VARIANT_FALSE;
                                             });
}

HRESULT ItemCalculationObject::getVendorDiscountVisible(LONG index, VARIANT_BOOL* visible)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.getVendorDiscountVisible",
                                             {QString::number(index)}, [&] {
                                                 requirePointer(visible);
                                                 *visible = line(false, index).visible ? VARIANT_TRUE : VARIANT_FALSE;
                                             });
}

HRESULT ItemCalculationObject::setCustomerDiscountVisible(LONG index, VARIANT_BOOL visible)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.setCustomerDiscountVisible",
                                             {QString::number(index), boolText(visible != VARIANT_FALSE)}, [&] {
                                                 // Any non-zero value counts as visible, so a client
                                                 // that passes 1 and not -1 is understood too. The
                                                 // project is touched even when the line already had
                                                 // that state.
                                                 line(true, index).visible = visible != VARIANT_FALSE;
                                                 changed();
                                             });
}

HRESULT ItemCalculationObject::setVendorDiscountVisible(LONG index, VARIANT_BOOL visible)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.setVendorDiscountVisible",
                                             {QString::number(index), boolText(visible != VARIANT_FALSE)}, [&] {
                                                 line(false, index).visible = visible != VARIANT_FALSE;
                                                 changed();
                                             });
}

HRESULT ItemCalculationObject::setCustomerDiscountValue(LONG index, VARIANT value)
{
    // The value is logged through describe, which does not throw, so an array or object passed by
    // mistake is still named in the log before setValue refuses it.
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.setCustomerDiscountValue",
                                             {QString::number(index), describe(value)}, [&] {
                                                 setValue(line(true, index), value);
                                                 changed();
                                             });
}

HRESULT ItemCalculationObject::setVendorDiscountValue(LONG index, VARIANT value)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.setVendorDiscountValue",
                                             {QString::number(index), describe(value)}, [&] {
                                                 // The line is looked up before the value is
                                                 // converted, so a wrong index is reported first.
                                                 setValue(line(false, index), value);
                                                 changed();
                                             });
}

HRESULT ItemCalculationObject::getCustomerDiscountValue(LONG index, VARIANT* value)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.getCustomerDiscountValue",
                                             {QString::number(index)}, [&] {
                                                 requirePointer(value);
                                                 // Makes the result a valid empty VARIANT before
                                                 // line() can throw for a bad index.
                                                 VariantInit(value);
                                                 // The discount goes out as a plain number with no
                                                 // unit or currency, unlike the entries that the
                                                 // condition getters build.
                                                 com::Variant(line(true, index).value).detach(value);
                                             });
}

HRESULT ItemCalculationObject::getVendorDiscountValue(LONG index, VARIANT* value)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.getVendorDiscountValue",
                                             {QString::number(index)}, [&] {
                                                 requirePointer(value);
                                                 VariantInit(value);
                                                 com::Variant(line(false, index).value).detach(value);
                                             });
}

namespace {
// Accepts one index more than line() does, because an index equal to the size appends: a list of
// two lines takes 0, 1 and 2. The new line has default values, and the lines from that index on
// move up by one.
void insertLine(std::vector<DiscountLine>& list, LONG index)
{
    // The bound has to be tested before the iterator is formed, since moving past the end of a
    // vector is undefined behaviour.
    if (index < 0 || index > static_cast<LONG>(list.size()))
        fail(E_INVALIDARG, QStringLiteral("A discount line can be added at 0 to %1, not at %2.")
                               .arg(list.size())
                               .arg(index));
    list.insert(list.begin() + index, DiscountLine{});
}
} // namespace

HRESULT ItemCalculationObject::addCustomerDiscount(LONG index)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.addCustomerDiscount",
                                             {QString::number(index)}, [&] {
                                                 // The line is added with default values; a plug-in
                                                 // fills it with the setters, using the same index.
                                                 insertLine(lines(true), index);
                                                 changed();
                                             });
}

HRESULT ItemCalculationObject::addVendorDiscount(LONG index)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.addVendorDiscount",
                                             {QString::number(index)}, [&] {
                                                 // Adding at index 0 moves the existing first vendor
                                                 // line to index 1, so a plug-in that wants to keep
                                                 // that line in front has to add behind it.
                                                 insertLine(lines(false), index);
                                                 changed();
                                             });
}

HRESULT ItemCalculationObject::removeCustomerDiscount(LONG index)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.removeCustomerDiscount",
                                             {QString::number(index)}, [&] {
                                                 // Called only for its range check, as erase has
                                                 // undefined behaviour for an iterator outside the
                                                 // list.
                                                 line(true, index);
                                                 // Both calls of lines(true) return the same vector,
                                                 // so the iterator belongs to the list it is erased
                                                 // from. The lines behind it move down by one.
                                                 lines(true).erase(lines(true).begin() + index);
                                                 changed();
                                             });
}

HRESULT ItemCalculationObject::removeVendorDiscount(LONG index)
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.removeVendorDiscount",
                                             {QString::number(index)}, [&] {
                                                 line(false, index);
                                                 lines(false).erase(lines(false).begin() + index);
                                                 changed();
                                             });
}

// Drops all customer lines, so that a plug-in can build its own from index 0. Indexes it kept from
// before are no longer valid.
HRESULT ItemCalculationObject::prepareCustomerDiscounts()
{
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.prepareCustomerDiscounts", {}, [&] {
        // With no lines there is nothing to drop, and a repeated call does not touch the project.
        if (!lines(true).empty()) {
            lines(true).clear();
            changed();
        }
    });
}

// Unlike the customer version this does not remove anything: a list that already has lines stays
// as it is, whoever added them.
HRESULT ItemCalculationObject::prepareVendorDiscounts()
{
    // In the real host every item carries its base vendor line 0; an item read without one gets it here (empty,
    // value 0), so that a plug-in that keeps "the first vendor line" never keeps one of its own appended lines.
    return hostCall<WYICOM::ItemCalculation>(m_context, "ItemCalculation.prepareVendorDiscounts", {}, [&] {
        if (lines(false).empty()) {
            lines(false).push_back(DiscountLine{});
            // Inside the condition, so only the call that really adds the line touches the
            // project.
            changed();
        }
    });
}

} // namespace host::com_objects
