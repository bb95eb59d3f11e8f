#pragma once
// A basket view the host did not make, for the organizer tests that hand one to the code under test: every
// member answers E_NOTIMPL and it offers no connection points. Depends on the COM stand-in and the host's type
// library only.

#include "platform/com/ComObject.h"
#include "typelibs/WYICOM_TLB.h"

namespace orgtest {

class TBareView final : public com::NoDispatch<com::ComObject<TBareView, WYICOM::_BasketView>> {
public:
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ItemCount(LONG*) override { return E_NOTIMPL; }
    HRESULT get_ItemIds(VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_Selection(VARIANT*) override { return E_NOTIMPL; }
    HRESULT put_Selection(VARIANT) override { return E_NOTIMPL; }
    HRESULT Item(BSTR, WYICOM::BasketViewItem**) override { return E_NOTIMPL; }
};

} // namespace orgtest
