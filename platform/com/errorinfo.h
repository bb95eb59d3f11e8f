#pragma once
// COM error objects: IErrorInfo (read), ICreateErrorInfo (fill), ISupportErrorInfo (an object says which of its
// interfaces set error info), and the per-thread slot of SetErrorInfo/GetErrorInfo. The slot lives once per thread
// in libplatform.so, so an error set inside a server is read by its caller in the host or the other server.
// GetErrorInfo hands the object over and empties the slot, as on Windows. Used by the safecall guard and OleCheck
// (Safecall.h); plain callers rarely touch these directly. Depends on bstr.h and unknwn.h.

#include "platform/com/bstr.h"
#include "platform/com/unknwn.h"

struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

struct ISupportErrorInfo : IUnknown {
    // S_OK when methods of riid set the thread's error info on failure, S_FALSE otherwise.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

inline constexpr IID IID_IErrorInfo = com::guidLiteral("{1CF2B120-547D-101B-8E65-08002B2BD119}");
inline constexpr IID IID_ICreateErrorInfo = com::guidLiteral("{22F03340-547D-101B-8E65-08002B2BD119}");
inline constexpr IID IID_ISupportErrorInfo = com::guidLiteral("{DF0B3D60-548F-101B-8E65-08002B2BD119}");

COM_INTERFACE(IErrorInfo, IUnknown, "{1CF2B120-547D-101B-8E65-08002B2BD119}");
COM_INTERFACE(ICreateErrorInfo, IUnknown, "{22F03340-547D-101B-8E65-08002B2BD119}");
COM_INTERFACE(ISupportErrorInfo, IUnknown, "{DF0B3D60-548F-101B-8E65-08002B2BD119}");

extern "C" {

// Replaces the calling thread's error object (null empties the slot). reserved must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* errorInfo);
// Hands over the thread's error object and empties the slot; S_FALSE with *errorInfo null when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** errorInfo);
// A new, empty error object (it implements both interfaces).
HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo);

} // extern "C"
