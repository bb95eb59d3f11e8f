#pragma once
// CurrencyChoice: what the currency frame offers and what a pick does, without widgets. The entries are the
// currencies the current basket can be priced in, narrowed to those the host application also knows when its
// locale says so, plus the basket's current currency; a pick sets the basket's currency at once. Used by the
// currency frame; depends on the basket manager and the host's basket and locale interfaces.

#include <QString>
#include <QStringList>

class TPluginBasketManager;

struct TCurrencyChoice {
    QStringList Codes;     // sorted ignoring case
    int CurrentIndex = -1; // the entry equal to the basket's currency (ignoring case)
};

namespace currencychoice {

// Basket codes: the basket's CurrencyList when it offers Basket2, else none. With the application locale's
// currency options: restricted, the locale's currencies (in their order) that are among the basket codes;
// unrestricted, the basket codes. Without the options: none. The current currency is added when missing, then
// the list is sorted. Host errors raise.
TCurrencyChoice readCurrencyChoice(const TPluginBasketManager& pManager);

// BasketConfig.Currency := pCode. Host errors raise.
void setBasketCurrency(const TPluginBasketManager& pManager, const QString& pCode);

} // namespace currencychoice
