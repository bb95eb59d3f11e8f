/*
 * Stands in for the contact manager's COM interface and builds the discount objects and variant
 * arrays it answers with. Interface methods pass their name, and mostly their arguments, to
 * record(), and a prepared answer is filled in only if no failure was set for that name. The
 * factory hands the same object to the code under test, so a test sets answers and failures before
 * a call and reads the log after it.
 */
#include "tests/organizer/contacts/client_fakerolvane.h"

#include "tests/organizer/contacts/client_fixture.h"

#include "platform/com/Safecall.h"
#include "platform/com/safearray.h"

namespace clienttest {

namespace {

// Getters and setters work on the object's own FData, so a change made through the interface is
// seen by every holder of this object but not in the list the test passed in.
class TFakeDiscount final : public com::ComObject<TFakeDiscount, Rolvane::IDiscount> {
public:
    explicit TFakeDiscount(TDiscountData pData) : FData(std::move(pData)) {}
    // Detaching passes ownership of the string to the caller, who frees it as with any COM string
    // result.
    HRESULT get_Caption(BSTR* Value) override
    {
        *Value = bstr(FData.caption).detach();
        return S_OK;
    }
    HRESULT put_Caption(BSTR Value) override
    {
        FData.caption = qstring(Value);
        return S_OK;
    }
    HRESULT get_Value(double* Value) override
    {
        *Value = FData.value;
        return S_OK;
    }
    HRESULT put_Value(double Value) override
    {
        FData.value = Value;
        return S_OK;
    }
    HRESULT get_Visible(VARIANT_BOOL* Value) override
    {
        *Value = FData.visible ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_Visible(VARIANT_BOOL Value) override
    {
        // VARIANT_TRUE is -1, but any non-zero value counts as visible, so putting 1 reads back as
        // -1.
        FData.visible = Value != VARIANT_FALSE;
        return S_OK;
    }

private:
    TDiscountData FData;
};

class TFakeTextManager final : public com::ComObject<TFakeTextManager, Rolvane::ITextManager> {
public:
    HRESULT getTextKeys(BSTR, VARIANT* Result) override
    {
        // The out-parameter may hold uninitialised memory, so it is initialised and not cleared;
        // the caller gets VT_EMPTY with a success code.
        VariantInit(Result);
        return S_OK;
    }
    HRESULT getTextBlock(BSTR, BSTR, BSTR* Result) override
    {
        *Result = nullptr;
        return S_OK;
    }
};

QString text(BSTR pText)
{
    return qstring(pText);
}

} // namespace

com::Variant makeDiscounts(const std::vector<TDiscountData>& pLines)
{
    auto array = com::SafeArrayHolder::vector(VT_VARIANT, 0, static_cast<ULONG>(pLines.size()));
    for (std::size_t i = 0; i < pLines.size(); ++i) {
        // The local pointer drops its reference at the end of each pass, so the object lives on
        // through the one held by the array element.
        const auto discount = com::make<TFakeDiscount>(pLines[i]);
        array.put({static_cast<LONG>(i)}, com::Variant(static_cast<IUnknown*>(discount.get())));
    }
    return com::Variant(std::move(array));
}

com::Variant makeContactData(const QList<QPair<QString, QString>>& pPairs)
{
    // Each bound is a count and a lower index: three pairs give rows 1..3 and columns 1..2, with
    // the key in column 1 and the value in column 2. A key that occurs twice gets two rows.
    com::SafeArrayHolder array(VT_BSTR, {{static_cast<ULONG>(pPairs.size()), 1}, {2, 1}});
    LONG row = 1;
    for (const auto& [key, value] : pPairs) {
        array.putBStr({row, 1}, key.toStdU16String());
        array.putBStr({row, 2}, value.toStdU16String());
        ++row;
    }
    return com::Variant(std::move(array));
}

TBasketRolvane::TRolvaneFactory TFakeRolvane::factory()
{
    // The lambda holds a reference, so the fake lives at least as long as the factory, and each
    // call hands out this one object with its log.
    return [self = com::ComPtr<TFakeRolvane>(this)](Rolvane::IRolvane** pCM) {
        ++self->creations;
        *pCM = self.get();
        // The raw pointer carries no reference of its own. Without this the caller's Release would
        // use up the one the lambda holds.
        self->AddRef();
        return S_OK;
    };
}

HRESULT TFakeRolvane::record(const QString& pMethod, const QStringList& pArgs)
{
    // Logging comes before the failure lookup, so failed calls are in the log too. A call without
    // arguments is logged as the bare name, one with a single empty argument as the name followed
    // by "()".
    calls.append(pArgs.isEmpty() ? pMethod : pMethod + u'(' + pArgs.join(QStringLiteral(", ")) + u')');
    const auto failure = failures.find(pMethod);
    if (failure == failures.end())
        return S_OK;
    // The description has to be set before the failure code is returned, because a COM caller
    // fetches it after seeing the code.
    com::setErrorInfo({Rolvane::IID_IRolvane, u"Rolvane.Rolvane"}, u"the fake was told to fail");
    return failure->second;
}

std::int32_t TFakeRolvane::showManagerGUI(VARIANT_BOOL)
{
    // The result is a plain number and not an HRESULT, so a failure set for this method shows only
    // as -1.
    return FAILED(record(QStringLiteral("showManagerGUI"))) ? -1 : 1;
}

std::int32_t TFakeRolvane::showSearchGUI(std::uint32_t, BSTR* pContactUID, VARIANT_BOOL* pResult)
{
    *pContactUID = nullptr;
    *pResult = VARIANT_FALSE;
    // On failure the caller gets -1 with the null UID and false set above. Otherwise the UID is
    // handed out whatever searchFound and searchResult say.
    if (FAILED(record(QStringLiteral("showSearchGUI"))))
        return -1;
    *pContactUID = bstr(searchUID).detach();
    *pResult = searchFound ? VARIANT_TRUE : VARIANT_FALSE;
    return searchResult;
}

HRESULT TFakeRolvane::readDiscounts(BSTR pContactUID, BSTR pArticleManufacturerID, BSTR pArticleSeriesID,
                                    BSTR pBaseArticleNumber, BSTR pArticleVariantCode, VARIANT* pDiscount)
{
    if (const HRESULT hr = record(QStringLiteral("readDiscounts"),
                                  {text(pContactUID), text(pArticleManufacturerID), text(pArticleSeriesID),
                                   text(pBaseArticleNumber), text(pArticleVariantCode)});
        FAILED(hr))
        return hr;
    // A temporary copy is detached, so the member keeps its value and a repeated call gets the
    // same answer. On failure pDiscount is left untouched.
    com::Variant(customerDiscounts).detach(pDiscount);
    return S_OK;
}

HRESULT TFakeRolvane::readVendorDiscounts(BSTR pArticleManufacturerID, BSTR pArticleSeriesID,
                                          BSTR pBaseArticleNumber, BSTR pArticleVariantCode, VARIANT* pDiscount)
{
    if (const HRESULT hr = record(QStringLiteral("readVendorDiscounts"),
                                  {text(pArticleManufacturerID), text(pArticleSeriesID), text(pBaseArticleNumber),
                                   text(pArticleVariantCode)});
        FAILED(hr))
        return hr;
    com::Variant(vendorDiscounts).detach(pDiscount);
    return S_OK;
}

HRESULT TFakeRolvane::selectActiveDB(BSTR pDBName)
{
    return record(QStringLiteral("selectActiveDB"), {text(pDBName)});
}

HRESULT TFakeRolvane::getActiveDB(BSTR* Result)
{
    *Result = nullptr;
    // Success still leaves the null string set above, which COM callers read as an empty name.
    return record(QStringLiteral("getActiveDB"));
}

HRESULT TFakeRolvane::getTextManager(Rolvane::ITextManager** Result)
{
    *Result = nullptr;
    if (const HRESULT hr = record(QStringLiteral("getTextManager")); FAILED(hr))
        return hr;
    *Result = com::make<TFakeTextManager>().detach();
    return S_OK;
}

HRESULT TFakeRolvane::setGUILanguage(BSTR pLang)
{
    return record(QStringLiteral("setGUILanguage"), {text(pLang)});
}

HRESULT TFakeRolvane::readContactData(VARIANT* pData, VARIANT_BOOL* Result)
{
    *Result = VARIANT_FALSE;
    if (const HRESULT hr = record(QStringLiteral("readContactData")); FAILED(hr))
        return hr;
    if (contactFound) {
        // The caller may pass a filled variant. It is released here because detach would otherwise
        // overwrite it and leak its content; when no contact is found it stays as it was.
        VariantClear(pData);
        com::Variant(contactData).detach(pData);
        *Result = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT TFakeRolvane::readTypedContactData(Rolvane::AddressType pType, VARIANT* pData, VARIANT_BOOL* Result)
{
    *Result = VARIANT_FALSE;
    // The address type is logged as a decimal number, so type 2 gives "readTypedContactData(2)".
    if (const HRESULT hr = record(QStringLiteral("readTypedContactData"), {QString::number(pType)}); FAILED(hr))
        return hr;
    if (typedFound) {
        VariantClear(pData);
        com::Variant(typedData).detach(pData);
        *Result = VARIANT_TRUE;
    }
    return S_OK;
}

} // namespace clienttest
