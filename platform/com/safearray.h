#pragma once
// SAFEARRAY, COM's self-describing array, with Windows' layout and rules. Dimensions are numbered from 1 in the
// functions (SafeArrayGetLBound(psa, 1) is the first dimension given to SafeArrayCreate) and each has any lower
// bound; an empty dimension has cElements 0, so its bounds read lBound..lBound-1 (the "0 to -1" form). As on
// Windows, rgsabound inside the structure is stored in reverse order (rgsabound[0] is the last dimension) and the
// first dimension varies fastest in memory; rgIndices of Get/PutElement lists the first dimension first.
// Element types VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH own their contents: PutElement copies (BSTR
// duplicated, VARIANT deep-copied, interface AddRef'd), GetElement hands out a copy, Destroy frees them.
// Used by Rolvane's contact-data and discount arrays and by the host's value arrays; the RAII holder is
// SafeArrayHolder in Holders.h. Depends on variant.h.

#include "platform/com/variant.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

// fFeatures bits: Windows' values.
constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_RECORD = 0x0020;
constexpr USHORT FADF_HAVEIID = 0x0040;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

extern "C" {

// Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8, VT_R4, VT_R8, VT_CY,
// VT_DATE, VT_BOOL, VT_ERROR, VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH, VT_DECIMAL. Null for any other type,
// for 0 or more than 64 dimensions, or when the element count overflows.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// Frees the contents and the array; S_OK for null. DISP_E_ARRAYISLOCKED while locked (nothing freed).
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt);
// DISP_E_BADINDEX for a dimension outside 1..cDims.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lowerBound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* upperBound);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
// Locks the array and hands out its data (null for an empty array); pair each with SafeArrayUnaccessData.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* indices, void** element);
// DISP_E_BADINDEX for an index outside its dimension's bounds.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* value);
// value points to the element (for VT_BSTR the BSTR itself, for VT_UNKNOWN the interface pointer itself).
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* value);
// A deep copy with the same bounds and element type; *copy is null when psa is null.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** copy);

} // extern "C"
