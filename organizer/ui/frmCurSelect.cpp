/*
 * Shows the basket's possible currencies in a combo box and writes the user's pick straight back
 * to the basket. Both directions fetch the basket manager anew through the globals, so no basket
 * state is kept here.
 */
#include "organizer/ui/frmCurSelect.h"

#include "foundation/ExceptGuard.h"
#include "organizer/control/CurrencyChoice.h"
#include "organizer/framework/global.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const TPluginBasketManager& basketManager()
{
    if (!ORGGlobal())
        throw std::logic_error("The currency frame needs the Organizer's globals.");
    return *ORGGlobal()->BskMan();
}

} // namespace

TframeCurSelect::TframeCurSelect(QWidget* pOwner) : QWidget(pOwner), cbxCurrenecies(new QComboBox(this))
{
    setObjectName(QStringLiteral("TframeCurSelect"));
    cbxCurrenecies->setObjectName(QStringLiteral("cbxCurrenecies"));
    cbxCurrenecies->setEditable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cbxCurrenecies);
    // activated is the user's pick only; filling and selecting from the program do not emit it.
    connectGuarded(cbxCurrenecies, &QComboBox::activated, this,
            [this](int pIndex) { cbxCurreneciesChange(pIndex); });
}

void TframeCurSelect::showCurrency()
{
    // Read before the list is touched, so an error leaves the previous entries in place.
    const TCurrencyChoice choice = currencychoice::readCurrencyChoice(basketManager());
    const QSignalBlocker blocker(cbxCurrenecies);
    cbxCurrenecies->clear();
    cbxCurrenecies->addItems(choice.Codes);
    // Adding items to an empty combo box selects the first one, so the real selection has to be
    // set afterwards; -1 would show none.
    cbxCurrenecies->setCurrentIndex(choice.CurrentIndex);
}

void TframeCurSelect::cbxCurreneciesChange(int pIndex)
{
    // An index below zero names no entry, and its empty text must not reach the basket as a
    // currency.
    if (pIndex < 0)
        return;
    currencychoice::setBasketCurrency(basketManager(), cbxCurrenecies->itemText(pIndex));
}
