#pragma once
// frmCurSelect: TframeCurSelect, the "Currency" field of the Organizer dialog's overview: a pick-only list of the
// currencies the current basket can be priced in, the basket's currency selected. A user's pick switches the
// basket's currency at once, before the dialog closes and whatever its result; filling the list never does.
// UI unit: Qt Widgets; what the list holds is worked out by organizer/control/CurrencyChoice.

#include <QWidget>

class QComboBox;

class TframeCurSelect : public QWidget {
    Q_OBJECT

public:
    explicit TframeCurSelect(QWidget* pOwner = nullptr);

    // Fills the list and selects the basket's currency. Host errors raise.
    void showCurrency();

    QComboBox* cbxCurrenecies;

private:
    void cbxCurreneciesChange(int pIndex);
};
