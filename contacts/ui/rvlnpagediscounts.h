#pragma once
// rvlnpagediscounts: the Discounts page of the main window: one discount of the current contact, the list of the
// contact's discounts (sgDiscountsList) and the details memo. The window calls these operations; the page's
// editors and their logic fill this class. UI unit: Qt Widgets.

#include "contacts/ui/rvlnRecordPage.h"

#include <QtGlobal>

class TRvln_DiscountsPage : public TRvln_RecordPage {
public:
    TRvln_DiscountsPage(TRvln_MainForm& pMain, QWidget* pTab);

    // The contact's first discount, or an empty page for the contact.
    virtual bool showContactDiscounts(qint32 pContactID);
    virtual bool loadDiscount(qint32 pDiscountID);
    // Stores pending edits; false after a validation message (the caller stays).
    virtual bool saveDiscount();
    virtual void clearDiscount();
};
