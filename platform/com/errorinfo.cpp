/*
 * Carries error details from a failing call to its caller through a slot that each thread has to
 * itself. A producer takes an empty object from CreateErrorInfo, fills it through ICreateErrorInfo
 * and stores its IErrorInfo side with SetErrorInfo. GetErrorInfo moves that reference out, so a
 * second read without a new set finds nothing. Texts are held as std::u16string, and each text
 * getter allocates a fresh BSTR.
 */
#include "platform/com/errorinfo.h"

#include "platform/com/ComObject.h"

#include <string>

namespace {

class ErrorInfo final : public com::ComObject<ErrorInfo, IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return hand(m_source, source); }
    HRESULT GetDescription(BSTR* description) override { return hand(m_description, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return hand(m_helpFile, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override
    {
        if (!helpContext)
            return E_INVALIDARG;
        *helpContext = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override
    {
        m_guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return keep(source, m_source); }
    HRESULT SetDescription(LPOLESTR description) override { return keep(description, m_description); }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return keep(helpFile, m_helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override
    {
        m_helpContext = helpContext;
        return S_OK;
    }

private:
    // The caller gets its own BSTR, so later setters cannot change it. Null from the allocation
    // counts as out of memory, even for an empty text.
    static HRESULT hand(const std::u16string& text, BSTR* out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // Null clears the field; building a std::u16string from a null pointer would be undefined.
    static HRESULT keep(LPOLESTR text, std::u16string& field)
    {
        field = text ? std::u16string(text) : std::u16string();
        return S_OK;
    }

    GUID m_guid = GUID_NULL;
    std::u16string m_source;
    std::u16string m_description;
    std::u16string m_helpFile;
    DWORD m_helpContext = 0;
};

// The thread's error object. Emptied by GetErrorInfo and by the thread's last CoUninitialize.
thread_local com::ComPtr<IErrorInfo> t_errorInfo;

} // namespace

extern "C" {

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* errorInfo)
{
    if (reserved != 0)
        return E_INVALIDARG;
    t_errorInfo = com::ComPtr<IErrorInfo>(errorInfo);
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** errorInfo)
{
    if (!errorInfo)
        return E_INVALIDARG;
    *errorInfo = nullptr;
    // Comes after the output is nulled, so a wrong reserved value still yields a null pointer, and
    // the slot keeps its object.
    if (reserved != 0)
        return E_INVALIDARG;
    // S_FALSE passes SUCCEEDED, so callers must test the pointer or compare with S_OK.
    if (!t_errorInfo)
        return S_FALSE;
    *errorInfo = t_errorInfo.detach();
    return S_OK;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo)
{
    if (!errorInfo)
        return E_INVALIDARG;
    // A failed allocation throws; callers of this function expect an HRESULT, so it is translated
    // here. detach passes the new object's reference to the caller.
    try {
        *errorInfo = com::make<ErrorInfo>().detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        *errorInfo = nullptr;
        return E_OUTOFMEMORY;
    }
}

} // extern "C"
