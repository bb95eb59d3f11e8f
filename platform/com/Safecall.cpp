/*
 * Carries error details across the COM boundary through the thread's error object. On the way out,
 * errorFromCaughtException sorts the current exception by type, stores its text with setErrorInfo
 * and returns a failure code. On the way in, OleCheck fetches that object and throws its contents
 * as an EOleException.
 */
#include "platform/com/Safecall.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Holders.h"

namespace com {

HRESULT setErrorInfo(const ErrorSource& from, std::u16string_view description, std::u16string_view helpFile,
                     DWORD helpContext) noexcept
{
    try {
        ComPtr<ICreateErrorInfo> create;
        HRESULT hr = CreateErrorInfo(create.put());
        if (FAILED(hr))
            return hr;
        // The setters take mutable, null-terminated text, which a string_view does not promise,
        // hence the copies.
        std::u16string source(from.source);
        std::u16string text(description);
        std::u16string help(helpFile);
        create->SetGUID(from.iid);
        create->SetSource(source.data());
        create->SetDescription(text.data());
        create->SetHelpFile(help.data());
        create->SetHelpContext(helpContext);
        ComPtr<IErrorInfo> info;
        hr = create.query_to(info.put());
        if (FAILED(hr))
            return hr;
        return SetErrorInfo(0, info.get());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void clearErrorInfo() noexcept
{
    SetErrorInfo(0, nullptr);
}

HRESULT errorFromCaughtException(const ErrorSource& from) noexcept
{
    try {
        // Rethrows the current exception so that the handlers below can tell its type; with none
        // in flight this would end the process.
        throw;
    } catch (const EOleException& e) {
        // Keep the source the failing callee named, when it named one.
        const ErrorSource named{from.iid, e.source().empty() ? from.source : std::u16string_view(e.source())};
        setErrorInfo(named, e.description(), e.helpFile(), e.helpContext());
        // An exception built with a success code must not reach the caller as success, so S_OK
        // becomes E_UNEXPECTED.
        return FAILED(e.code()) ? e.code() : E_UNEXPECTED;
    } catch (const std::bad_alloc&) {
        setErrorInfo(from, hresultMessage(E_OUTOFMEMORY));
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        // Converting the message may itself throw, and this function is noexcept; the fallback
        // stores an empty description.
        try {
            setErrorInfo(from, utf8ToUtf16(e.what()));
        } catch (...) {
            setErrorInfo(from, {});
        }
        return E_UNEXPECTED;
    }
}

void OleCheck(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return;
    ComPtr<IErrorInfo> info;
    // An empty slot yields S_FALSE, which is a success code, so the test is against S_OK and not
    // FAILED.
    if (GetErrorInfo(0, info.put()) != S_OK || !info)
        throw EOleException(hr);
    BStr description, source, helpFile;
    DWORD helpContext = 0;
    info->GetDescription(description.put());
    info->GetSource(source.put());
    info->GetHelpFile(helpFile.put());
    info->GetHelpContext(&helpContext);
    throw EOleException(hr, description.toU16(), source.toU16(), helpFile.toU16(), helpContext);
}

} // namespace com
