#pragma once
// A spy in front of the stand-in host's application object for the discount-application, legacy-discount and
// controller tests: it passes every call on to the real host objects and, where a test asks for it, answers what a
// real host may answer but the stand-in never does (a selection that is VT_EMPTY, no array, an array of texts or
// of two dimensions; a selected id without view item; a view item without data object; a basket calculation
// without header calculation; a header-calculation call that fails; a basket without currency list, no Basket2).
// It also records the variant type of every discount value the plug-in writes, which the host's own call log shows
// only as text. The application and the basket module hand out the real objects' connection points, so a plug-in
// can be initialised on the spy.

#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"
#include "typelibs/XQBServer_TLB.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace clienttest {

struct TSpyState {
    std::optional<com::Variant> selection; // answered by the view in place of the real selection
    QStringList idsWithoutItem;            // the view answers S_OK and no item
    QStringList idsWithoutData;            // the view item answers S_OK and no data object
    QStringList valueTypes;                // "customer 0 VT 5", one per discount value written
    bool refuseHeaderCalculation = false;  // the basket's calculations do not offer HeaderCalculation
    QString failingHeaderCall;             // this HeaderCalculation member ("SetLineLabel") answers E_FAIL
    bool refuseBasket2 = false;            // the basket answers E_NOINTERFACE for Basket2
};

// The description the failing header-calculation call leaves in the error info.
inline const QString kSpyHeaderFailure = QStringLiteral("The header calculation refused the call.");

// The application object to hand to the plug-in; pState must outlive it.
com::ComPtr<XQBServer::XQSApplication> makeHostSpy(XQBServer::XQSApplication* pReal, TSpyState& pState);

} // namespace clienttest
