/*
 * Builds the sorted list of currency codes to choose from, together with the position of the
 * current one, and writes a chosen code back. The basket supplies the codes, and the host's locale
 * options may narrow them to those found on both lists. The current code comes from the basket
 * configuration and is added when absent, so the index points at a real entry.
 */
#include "organizer/control/CurrencyChoice.h"

#include "organizer/framework/cPluginBskManager.h"
#include "platform/com/Holders.h"
#include "platform/com/SafeArrayView.h"
#include "platform/com/Safecall.h"
#include "platform/qtcom/QStringBstr.h"
#include "typelibs/WYICOM_TLB.h"
#include "typelibs/XQBServer_TLB.h"

#include <vector>

namespace currencychoice {

namespace {

using com::ComPtr;
using com::OleCheck;

// The basket's codes; empty when the basket does not offer Basket2 (a host without currency lists).
std::vector<com::Variant> basketCodes(const TPluginBasketManager& pManager)
{
    const auto basket2 = pManager.getBasket().try_query<WYICOM::Basket2>();
    if (!basket2)
        return {};
    ComPtr<WYICOM::CurrencyList> list;
    OleCheck(basket2->get_CurrencyList(list.put()));
    if (!list)
        return {};
    com::Variant codes;
    OleCheck(list->get_Codes(codes.put()));
    return com::SafeArrayView::of(codes).elements();
}

// Variant type and text must both match, case included, so a number does not equal the same digits
// held as text.
bool containsValue(const std::vector<com::Variant>& pValues, const com::Variant& pValue)
{
    for (const com::Variant& value : pValues)
        if (value.vt() == pValue.vt() && value.toU16() == pValue.toU16())
            return true;
    return false;
}

} // namespace

TCurrencyChoice readCurrencyChoice(const TPluginBasketManager& pManager)
{
    const std::vector<com::Variant> basket = basketCodes(pManager);
    QStringList codes;
    ComPtr<WYICOM::Locale> locale;
    XQBServer::XQSApplication2* app = pManager.BasketAppInt();
    if (!app) // reading the basket has required the application already
        throw com::EOleException(E_UNEXPECTED);
    OleCheck(app->get_Locale(locale.put()));
    // When the locale lacks this interface, neither branch runs and the list ends up with the
    // current code alone.
    if (const auto options = locale.try_query<WYICOM::LocaleCurrencyOptions>()) {
        VARIANT_BOOL restrict = VARIANT_FALSE;
        OleCheck(options->get_RestrictCurrencies(&restrict));
        if (restrict != VARIANT_FALSE) {
            com::Variant known;
            OleCheck(options->get_Currencies(known.put()));
            // Keeps what both lists hold: known USD and GBP against a basket with EUR and USD
            // leaves USD.
            for (const com::Variant& code : com::SafeArrayView::of(known).elements())
                if (containsValue(basket, code))
                    codes.append(com::textOfVariant(code));
        } else {
            for (const com::Variant& code : basket)
                codes.append(com::textOfVariant(code));
        }
    }

    com::BStr current;
    OleCheck(pManager.getBasketConfig()->get_Currency(current.put()));
    const QString currentCode = com::toQString(current);
    // Case is ignored here as in the search below, so a current "usd" counts as present beside
    // "USD" and is not added twice.
    if (!codes.contains(currentCode, Qt::CaseInsensitive))
        codes.append(currentCode);
    // Sorting has to come before the index is taken: USD and CHF with a current EUR become CHF,
    // EUR, USD, and the index is 1.
    codes.sort(Qt::CaseInsensitive);
    TCurrencyChoice choice;
    choice.Codes = codes;
    for (int i = 0; i < codes.size(); ++i)
        if (codes[i].compare(currentCode, Qt::CaseInsensitive) == 0) {
            choice.CurrentIndex = i;
            break;
        }
    return choice;
}

void setBasketCurrency(const TPluginBasketManager& pManager, const QString& pCode)
{
    // The code is handed over as given, and a refusal by the host raises an exception.
    const com::BStr code = com::toBStr(pCode);
    OleCheck(pManager.getBasketConfig()->put_Currency(code.get()));
}

} // namespace currencychoice
