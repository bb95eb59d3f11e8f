#pragma once
// VARIANT, COM's tagged value, with Windows' type codes, layout (24 bytes on x86-64) and rules: VariantClear frees
// what the variant owns (BSTR, interface reference, SAFEARRAY) unless it is VT_BYREF; VariantCopy makes a deep copy;
// VariantChangeType converts as Windows does, with one deliberate difference: numbers and dates are written and
// read in a fixed, locale-independent form ("." as decimal point, dates as "yyyy-mm-dd hh:nn:ss"), because this
// process lives inside a host whose locale is not ours to rely on.
// Used by IDispatch callers, safe arrays of VARIANT and every interface that passes VARIANTs; the RAII holder is
// Variant in Holders.h. Depends on bstr.h and unknwn.h.

#include "platform/com/bstr.h"
#include "platform/com/unknwn.h"

struct IDispatch;
struct SAFEARRAY;
struct IRecordInfo;

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
using DATE = double;  // days since 1899-12-30; the fraction is the time of day, also for negative days
using DISPID = LONG;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency: a 64-bit integer scaled by 10000.
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};

struct DECIMAL {
    USHORT wReserved;
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONGLONG Lo64;
};
static_assert(sizeof(DECIMAL) == 16);

// Type codes: Windows' values, they cross every COM boundary.
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_RECORD = 36,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                float fltVal;
                double dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                float* pfltVal;
                double* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                void* byref;
                char cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                char* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                struct {
                    void* pvRecord;
                    IRecordInfo* pRecInfo;
                };
            };
        };
        DECIMAL decVal;
    };
};
static_assert(sizeof(VARIANT) == 24, "VARIANT layout is part of the binary interface");
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) ((V_VT(v) & VT_BYREF) != 0)
#define V_ISARRAY(v) ((V_VT(v) & VT_ARRAY) != 0)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_I8(v) ((v)->llVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_CY(v) ((v)->cyVal)
#define V_DATE(v) ((v)->date)
#define V_BSTR(v) ((v)->bstrVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_ERROR(v) ((v)->scode)
#define V_BOOL(v) ((v)->boolVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ARRAY(v) ((v)->parray)
#define V_VARIANTREF(v) ((v)->pvarVal)
#define V_BYREF(v) ((v)->byref)

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;  // an IDispatch source is not asked for its value property
constexpr USHORT VARIANT_ALPHABOOL = 0x02;    // VT_BOOL becomes "True"/"False" instead of "-1"/"0"
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

extern "C" {

void VariantInit(VARIANT* v);
// Frees what v owns and leaves VT_EMPTY. DISP_E_BADVARTYPE for a type code this runtime does not know (v is
// left as it was), DISP_E_ARRAYISLOCKED for an array that is still locked.
HRESULT VariantClear(VARIANT* v);
// dest is cleared first; arrays, strings and interface references are duplicated (AddRef); VT_BYREF copies the
// pointer. dest == source is a no-op.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// As VariantCopy, but a VT_BYREF source is copied as the value it points to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source);
// dest may be source. On failure dest is left unchanged. Results: DISP_E_TYPEMISMATCH (no conversion: VT_NULL to a
// value, text that is no number, an interface to a value), DISP_E_OVERFLOW (out of the target's range),
// DISP_E_BADVARTYPE (unknown type code). Numbers round half to even (2.5 -> 2), as Windows does.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt);
// The locale is accepted and ignored: conversions are locale-independent (see above).
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID lcid, USHORT flags, VARTYPE vt);

} // extern "C"
