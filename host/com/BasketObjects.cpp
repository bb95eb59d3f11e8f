// The basket module with its view event, the basket with its configuration and currencies, and the basket
// calculation with the header calculation.
#include "host/com/HostObjects_p.h"

#include <cmath>

using namespace XQBServer;
using namespace WYICOM;

namespace host::com_objects {

namespace {

// Fails with E_FAIL when no project is open. The shared pointer is returned by value, so the
// caller's project stays alive even if the host closes it while the call is still running.
std::shared_ptr<host::Project> currentProject(const ContextPtr& context)
{
    const auto& project = context->requireApp().sharedProject();
    if (!project)
        fail(E_FAIL, QStringLiteral("No project is open."));
    return project;
}

// Checks the form only, not whether the currency exists: "EUR", "eur" and "XXX" pass, while "EU",
// "EURO" and "E1R" do not. The ranges are plain A to Z, so accented letters are refused too.
bool isCurrencyCode(const QString& code)
{
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) {
               return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
           });
}

// A deep copy of the values a calculation reads.
std::shared_ptr<Basket> snapshot(const Basket& basket)
{
    // The fields are copied one by one. A new Basket field that the totals depend on has to be
    // added here as well, or a copied calculation would work with its default value.
    auto copy = std::make_shared<Basket>();
    copy->currency = basket.currency;
    copy->vat = basket.vat;
    copy->currencies = basket.currencies;
    copy->header = basket.header;
    // Items are handed over by value of the pointee, not by sharing the project's pointer, in the
    // order of the original basket.
    for (const auto& item : basket.items())
        copy->addItem(*item);
    return copy;
}

} // namespace

// ---- basket module ----

BasketModuleObject::BasketModuleObject(ContextPtr context) : m_context(std::move(context)), m_points(unknown())
{
    // The only outgoing interface of the module; fireCurrentViewChanged finds its sinks under the
    // same id.
    m_points.add(com::iidOf<IBasketModuleEvents>());
}

HRESULT BasketModuleObject::get_Basket(_Basket** basket)
{
    return hostCall<_BasketModule>(m_context, "_BasketModule.get_Basket", {}, [&] {
        requirePointer(basket);
        const auto project = currentProject(m_context);
        // The address of the project's basket identifies the object, together with an empty sub
        // key and the object's type. The project is passed along because the object keeps a share
        // of it: the basket, and with it the address used as key, stays valid for as long as the
        // object lives.
        auto object = cachedObject<BasketObject>(m_context, &project->basket, {}, project);
        handOut<Basket2>(object, basket);
    });
}

HRESULT BasketModuleObject::get_CurrentView(_BasketView** view)
{
    return hostCall<_BasketModule>(m_context, "_BasketModule.get_CurrentView", {}, [&] {
        requirePointer(view);
        *view = nullptr;
        // Having no project is an ordinary answer here: the caller gets a null view and success,
        // whereas get_Basket fails in the same situation.
        if (const auto& project = m_context->app->sharedProject()) {
            const auto object = viewObject(m_context, project);
            *view = object->asView();
            (*view)->AddRef();
        }
    });
}

HRESULT BasketModuleObject::get_Name(BSTR* name)
{
    return hostCall<XQSModule>(m_context, "XQSModule.get_Name", {}, [&] {
        requirePointer(name);
        *name = com::newBstr(QStringLiteral("Basket"));
    });
}

HRESULT BasketModuleObject::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return m_points.EnumConnectionPoints(points);
}

HRESULT BasketModuleObject::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    return m_points.FindConnectionPoint(riid, point);
}

// An empty view is a valid argument and reaches the sinks as null, which tells them that no view
// is current. The pointer passed to them is borrowed from the caller's ComPtr, so the caller has
// to hold that reference until all sinks have returned.
void BasketModuleObject::fireCurrentViewChanged(const com::ComPtr<ViewObject>& view)
{
    _BasketView* argument = view ? view->asView() : nullptr;
    if (auto* point = m_points.find(com::iidOf<IBasketModuleEvents>()))
        point->forEachSink<IBasketModuleEvents>([&](IBasketModuleEvents* sink) {
            m_context->sinkResult("CurrentViewChanged", sink->CurrentViewChanged(argument));
        });
}

// ---- basket ----

BasketObject::BasketObject(ContextPtr context, const void* entity, const QString& subKey,
                           std::shared_ptr<host::Project> project)
    : m_context(context), m_entry(context, {entity, subKey, std::type_index(typeid(BasketObject))}, unknown()),
      m_project(std::move(project))
{
}

HRESULT BasketObject::get_ItemCount(LONG* count)
{
    return hostCall<_Basket>(m_context, "_Basket.get_ItemCount", {}, [&] {
        requirePointer(count);
        *count = static_cast<LONG>(m_project->basket.items().size());
    });
}

HRESULT BasketObject::get_IsModified(VARIANT_BOOL* value)
{
    return hostCall<_Basket>(m_context, "_Basket.get_IsModified", {}, [&] {
        requirePointer(value);
        *value = m_project->isModified() ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

// The keys come in the order of the basket's items, and each can be passed to Item. The array is
// built at the time of the call and does not follow later changes to the basket.
HRESULT BasketObject::get_ItemKeys(VARIANT* keys)
{
    return hostCall<_Basket>(m_context, "_Basket.get_ItemKeys", {}, [&] {
        requirePointer(keys);
        QStringList list;
        for (const auto& item : m_project->basket.items())
            list << item->key;
        VariantInit(keys);
        textArray(list).detach(keys);
    });
}

// Looks an item up by its key, not by its position. The result is set to null before the lookup,
// so a caller with an unknown key gets E_INVALIDARG and no stale pointer.
HRESULT BasketObject::Item(BSTR key, IDispatch** item)
{
    return hostCall<_Basket>(m_context, "_Basket.Item", {com::toQString(key)}, [&] {
        requirePointer(item);
        *item = nullptr;
        const auto data = m_project->basket.item(com::toQString(key));
        if (!data)
            fail(E_INVALIDARG, QStringLiteral("The basket has no item \"%1\".").arg(com::toQString(key)));
        const auto object = itemDataObject(m_context, m_project, data);
        *item = object->asDispatch();
        (*item)->AddRef();
    });
}

// With copy set, the calculation gets a snapshot and no project; otherwise it gets the project and
// no snapshot. Exactly one of the two is therefore non-null, which BasketCalculationObject::basket
// relies on. Changing an amount through a copy leaves the project's basket as it was, while the
// same call on the live calculation edits the project itself.
HRESULT BasketObject::Calculation(VARIANT_BOOL copy, BasketCalculation** calculation)
{
    return hostCall<_Basket>(m_context, "_Basket.Calculation",
                             {copy ? QStringLiteral("true") : QStringLiteral("false")}, [&] {
                                 requirePointer(calculation);
                                 auto object = copy ? com::make<BasketCalculationObject>(
                                                          m_context, nullptr, snapshot(m_project->basket))
                                                    : com::make<BasketCalculationObject>(m_context, m_project, nullptr);
                                 handOut<BasketCalculation>(object, calculation);
                             });
}

HRESULT BasketObject::get_CurrencyList(CurrencyList** list)
{
    return hostCall<Basket2>(m_context, "Basket2.get_CurrencyList", {}, [&] {
        handOut<CurrencyList>(com::make<CurrencyListObject>(m_context, m_project->basket.currencies), list);
    });
}

HRESULT BasketObject::get_Currency(BSTR* code)
{
    return hostCall<BasketConfig>(m_context, "BasketConfig.get_Currency", {}, [&] {
        requirePointer(code);
        *code = com::newBstr(m_project->basket.currency);
    });
}

// Changes the code only; no amount is converted. The code is stored in the case it was given.
HRESULT BasketObject::put_Currency(BSTR code)
{
    return hostCall<BasketConfig>(m_context, "BasketConfig.put_Currency", {com::toQString(code)}, [&] {
        const QString value = com::toQString(code);
        if (!isCurrencyCode(value))
            fail(E_INVALIDARG, QStringLiteral("\"%1\" is no currency code (three letters).").arg(value));
        // Writing the current code again does not mark the project as modified. The comparison is
        // case-sensitive, so "eur" over "EUR" counts as a change.
        if (value != m_project->basket.currency) {
            m_project->basket.currency = value;
            m_project->touch();
        }
    });
}

HRESULT BasketObject::get_VAT(VARIANT* value)
{
    return hostCall<BasketConfig>(m_context, "BasketConfig.get_VAT", {}, [&] {
        requirePointer(value);
        VariantInit(value);
        // The rate is handed out with "%" as its text, where amounts of money carry a currency
        // code.
        currencyArray(m_project->basket.vat, QStringLiteral("%")).detach(value);
    });
}

// Counts the same list that get_Codes hands out, so the two agree for one CurrencyList object.
HRESULT CurrencyListObject::get_Count(LONG* count)
{
    return hostCall<CurrencyList>(m_context, "CurrencyList.get_Count", {}, [&] {
        requirePointer(count);
        *count = static_cast<LONG>(m_codes.size());
    });
}

HRESULT CurrencyListObject::get_Codes(VARIANT* codes)
{
    return hostCall<CurrencyList>(m_context, "CurrencyList.get_Codes", {}, [&] {
        requirePointer(codes);
        VariantInit(codes);
        textArray(m_codes).detach(codes);
    });
}

// ---- calculation ----

BasketCalculationObject::BasketCalculationObject(ContextPtr context, std::shared_ptr<host::Project> live,
                                                 std::shared_ptr<Basket> copy)
    : m_context(std::move(context)), m_live(std::move(live)), m_copy(std::move(copy))
{
}

// The live project wins; the copy is dereferenced only without one, so one of the two must have
// been given to the constructor. The reference is writable although the method is const, and the
// setters below change the basket through it.
Basket& BasketCalculationObject::basket() const
{
    return m_live ? m_live->basket : *m_copy;
}

// Both limits are valid group numbers. The check has to come before the access, since the number
// is used as the index into header unchanged. The result refers to the basket's own lines, not to
// a copy of them.
std::vector<HeaderLine>& BasketCalculationObject::group(LONG number) const
{
    if (number < Basket::kFirstHeaderGroup || number > Basket::kLastHeaderGroup)
        fail(E_INVALIDARG, QStringLiteral("There is no header calculation group %1.").arg(number));
    return basket().header[number];
}

// Lines count from 0: a group of three accepts 0, 1 and 2. Negative numbers are refused before the
// cast, which would turn them into huge unsigned ones. The reference lasts only until a line is
// added to or removed from the group, because that moves the vector's elements.
HeaderLine& BasketCalculationObject::line(LONG groupNumber, LONG index) const
{
    auto& lines = group(groupNumber);
    if (index < 0 || index >= static_cast<LONG>(lines.size()))
        fail(E_INVALIDARG, QStringLiteral("The header calculation group %1 has no line %2.").arg(groupNumber).arg(index));
    return lines[static_cast<std::size_t>(index)];
}

// Called by the setters after a successful change. Only a live calculation marks its project as
// modified; a copy belongs to no project, so there is nothing to mark.
void BasketCalculationObject::changed() const
{
    if (m_live)
        m_live->touch();
}

// The total is asked of the basket on every call and not kept in this object. A live calculation
// therefore answers for the project's present basket, while a copy answers for the snapshot with
// the edits made through this object.
HRESULT BasketCalculationObject::get_NetTotal(VARIANT* entry)
{
    return hostCall<BasketCalculation>(m_context, "BasketCalculation.get_NetTotal", {}, [&] {
        requirePointer(entry);
        VariantInit(entry);
        calculationEntry(1, basket().totals().net, basket().currency).detach(entry);
    });
}

HRESULT BasketCalculationObject::get_GrossTotal(VARIANT* entry)
{
    return hostCall<BasketCalculation>(m_context, "BasketCalculation.get_GrossTotal", {}, [&] {
        requirePointer(entry);
        VariantInit(entry);
        calculationEntry(1, basket().totals().gross, basket().currency).detach(entry);
    });
}

// A valid group without lines gives 0; a number outside the valid groups is an error, not an empty
// group.
HRESULT BasketCalculationObject::GetLineCount(LONG groupNumber, LONG* count)
{
    return hostCall<HeaderCalculation>(m_context, "HeaderCalculation.GetLineCount", {QString::number(groupNumber)},
                                       [&] {
                                           requirePointer(count);
                                           *count = static_cast<LONG>(group(groupNumber).size());
                                       });
}

HRESULT BasketCalculationObject::GetLineKind(LONG groupNumber, LONG index, LONG* kind)
{
    return hostCall<HeaderCalculation>(m_context, "HeaderCalculation.GetLineKind",
                                       {QString::number(groupNumber), QString::number(index)}, [&] {
                                           requirePointer(kind);
                                           *kind = line(groupNumber, index).kind;
                                       });
}

HRESULT BasketCalculationObject::GetLineLabel(LONG groupNumber, LONG index, BSTR* label)
{
    return hostCall<HeaderCalculation>(m_context, "HeaderCalculation.GetLineLabel",
                                       {QString::number(groupNumber), QString::number(index)}, [&] {
                                           requirePointer(label);
                                           *label = com::newBstr(line(groupNumber, index).label);
                                       });
}

HRESULT BasketCalculationObject::SetLineLabel(LONG groupNumber, LONG index, BSTR label)
{
    return hostCall<HeaderCalculation>(m_context, "HeaderCalculation.SetLineLabel",
                                       {QString::number(groupNumber), QString::number(index), com::toQString(label)}, [&] {
                                           const QString text = com::toQString(label);
                                           // A label has to fit into the project file, so it is
                                           // checked before anything is written. The check also
                                           // precedes the line lookup: with a bad label and a bad
                                           // index, the caller hears about the label.
                                           if (!TreeNode::isXmlText(text))
                                               fail(E_INVALIDARG, QStringLiteral("The label holds a character a "
                                                                                 "project file cannot hold."));
                                           line(groupNumber, index).label = text;
                                           changed();
                                       });
}

HRESULT BasketCalculationObject::SetLineKind(LONG groupNumber, LONG index, LONG kind)
{
    return hostCall<HeaderCalculation>(
        m_context, "HeaderCalculation.SetLineKind",
        {QString::number(groupNumber), QString::number(index), QString::number(kind)}, [&] {
            // The kind is stored unchecked. A wrong group or index leaves through fail inside
            // line, before changed is reached, so a refused call does not mark the project. A
            // successful one marks it even when the kind is the same as before.
            line(groupNumber, index).kind = kind;
            changed();
        });
}

HRESULT BasketCalculationObject::GetLineAmount(LONG groupNumber, LONG index, VARIANT* amount)
{
    return hostCall<HeaderCalculation>(m_context, "HeaderCalculation.GetLineAmount",
                                       {QString::number(groupNumber), QString::number(index)}, [&] {
                                           requirePointer(amount);
                                           // Emptied before the line is looked up, so a wrong
                                           // index leaves the caller with an empty VARIANT and not
                                           // with uninitialised memory.
                                           VariantInit(amount);
                                           com::Variant(line(groupNumber, index).amount).detach(amount);
                                       });
}

HRESULT BasketCalculationObject::GetLineTotal(LONG groupNumber, LONG index, VARIANT* total)
{
    return hostCall<HeaderCalculation>(m_context, "HeaderCalculation.GetLineTotal",
                                       {QString::number(groupNumber), QString::number(index)}, [&] {
                                           requirePointer(total);
                                           VariantInit(total);
                                           com::Variant(line(groupNumber, index).total).detach(total);
                                       });
}

HRESULT BasketCalculationObject::SetLineAmount(LONG groupNumber, LONG index, VARIANT amount)
{
    return hostCall<HeaderCalculation>(
        m_context, "HeaderCalculation.SetLineAmount",
        {QString::number(groupNumber), QString::number(index), describe(amount)}, [&] {
            const double value = variantDouble(amount);
            // NaN and the infinities convert to double without trouble, so they need a check of
            // their own before they reach the basket.
            if (!std::isfinite(value))
                fail(E_INVALIDARG, QStringLiteral("The amount is no finite number."));
            // Sets the amount alone: the line's total is a separate field and keeps its value
            // until SetLineTotal is called.
            line(groupNumber, index).amount = value;
            changed();
        });
}

HRESULT BasketCalculationObject::SetLineTotal(LONG groupNumber, LONG index, VARIANT total)
{
    return hostCall<HeaderCalculation>(
        m_context, "HeaderCalculation.SetLineTotal",
        {QString::number(groupNumber), QString::number(index), describe(total)}, [&] {
            const double value = variantDouble(total);
            if (!std::isfinite(value))
                fail(E_INVALIDARG, QStringLiteral("The total is no finite number."));
            // The counterpart of SetLineAmount: the amount of the line is not adjusted to the new
            // total.
            line(groupNumber, index).total = value;
            changed();
        });
}

HRESULT BasketCalculationObject::AddLine(LONG groupNumber, LONG index)
{
    return hostCall<HeaderCalculation>(m_context, "HeaderCalculation.AddLine",
                                       {QString::number(groupNumber), QString::number(index)}, [&] {
                                           auto& lines = group(groupNumber);
                                           if (index < 0 || index > static_cast<LONG>(lines.size()))
                                               fail(E_INVALIDARG,
                                                    QStringLiteral("A line can be added at 0 to %1, not at %2.")
                                                        .arg(lines.size())
                                                        .arg(index));
                                           // The new line holds default values; the caller fills
                                           // it through the setters, using the same index. Indexes
                                           // a client remembers for this place and beyond are now
                                           // one too low.
                                           lines.insert(lines.begin() + index, HeaderLine{});
                                           changed();
                                       });
}

HRESULT BasketCalculationObject::RemoveLine(LONG groupNumber, LONG index)
{
    return hostCall<HeaderCalculation>(m_context, "HeaderCalculation.RemoveLine",
                                       {QString::number(groupNumber), QString::number(index)}, [&] {
                                           // Called for its checks alone, and the result is
                                           // dropped. It must come before the erase, which is
                                           // undefined for an index outside the vector.
                                           line(groupNumber, index);
                                           auto& lines = group(groupNumber);
                                           // Later lines move down by one: after removing 0 of
                                           // three lines, the old 1 and 2 are 0 and 1. A client
                                           // that removes several lines by index should start with
                                           // the highest.
                                           lines.erase(lines.begin() + index);
                                           changed();
                                       });
}

} // namespace host::com_objects
