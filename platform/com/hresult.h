/*
 * Packs success or failure, a facility and a code into one signed 32-bit number: bit 31 marks
 * failure, the facility starts at bit 16 and the code fills the low 16 bits. The tests look at the
 * sign alone, and the other helpers build a value or take it apart. Everything is constexpr, so
 * the codes can serve as case labels.
 */
#pragma once
// HRESULT codes with Windows' values, and the macros that test and build them. The values cross module
// boundaries and are stored in no file, but callers compare them with the documented numbers, so none of them may
// change. Used by every COM interface of the system. Depends on wintypes.h only.

#include "platform/wintypes.h"

using SCODE = LONG;

// S_FALSE is a success too; where it matters, compare with it directly.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Failure literals such as 0x80004005 exceed the signed range. The unsigned parameter takes them
// as written, and the cast keeps the bits, giving a negative value.
constexpr HRESULT makeHResult(std::uint32_t value) { return static_cast<HRESULT>(value); }

constexpr WORD FACILITY_NULL = 0;
constexpr WORD FACILITY_RPC = 1;
constexpr WORD FACILITY_DISPATCH = 2;
constexpr WORD FACILITY_ITF = 4;
constexpr WORD FACILITY_WIN32 = 7;

// Only code is masked: severity must be 0 or 1, and a facility too wide would spill into bit 31.
// For example, (1, 7, 5) gives 0x80000000 | 0x00070000 | 0x0005 = 0x80070005, which is
// E_ACCESSDENIED.
constexpr HRESULT MAKE_HRESULT(unsigned severity, unsigned facility, unsigned code)
{
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | (code & 0xFFFF));
}
constexpr unsigned HRESULT_CODE(HRESULT hr) { return static_cast<unsigned>(hr) & 0xFFFF; }
// The 13-bit mask drops the severity bit and the two below it: 0x80070057 shifts to 0x8007 and
// leaves 7.
constexpr unsigned HRESULT_FACILITY(HRESULT hr) { return (static_cast<unsigned>(hr) >> 16) & 0x1FFF; }
// A Win32 error code (registry functions, dlopen failures mapped to one) as an HRESULT.
constexpr HRESULT HRESULT_FROM_WIN32(LONG error)
{
    // Zero stays S_OK, and a negative value passes unchanged as an HRESULT already, so converting
    // twice does no harm. Error 5 becomes 0x80070005.
    return error <= 0 ? static_cast<HRESULT>(error) : MAKE_HRESULT(1, FACILITY_WIN32, static_cast<unsigned>(error));
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT NOERROR = 0;

constexpr HRESULT E_UNEXPECTED = makeHResult(0x8000FFFF);
constexpr HRESULT E_NOTIMPL = makeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = makeHResult(0x80004002);
constexpr HRESULT E_POINTER = makeHResult(0x80004003);
constexpr HRESULT E_ABORT = makeHResult(0x80004004);
constexpr HRESULT E_FAIL = makeHResult(0x80004005);
// From here to E_INVALIDARG the codes are Win32 errors under FACILITY_WIN32, so this one equals
// HRESULT_FROM_WIN32(5).
constexpr HRESULT E_ACCESSDENIED = makeHResult(0x80070005);
constexpr HRESULT E_HANDLE = makeHResult(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = makeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = makeHResult(0x80070057);

// The 0x8004 codes belong to FACILITY_ITF, where the meaning of a number can depend on the
// interface that returned it.
constexpr HRESULT CLASS_E_NOAGGREGATION = makeHResult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = makeHResult(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = makeHResult(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = makeHResult(0x80040151);
constexpr HRESULT REGDB_E_KEYMISSING = makeHResult(0x80040152);
constexpr HRESULT REGDB_E_INVALIDVALUE = makeHResult(0x80040153);
constexpr HRESULT REGDB_E_CLASSNOTREG = makeHResult(0x80040154);
constexpr HRESULT CONNECT_E_NOCONNECTION = makeHResult(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = makeHResult(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = makeHResult(0x80040202);
constexpr HRESULT CONNECT_E_OVERRIDDEN = makeHResult(0x80040203);

constexpr HRESULT CO_E_NOTINITIALIZED = makeHResult(0x800401F0);
constexpr HRESULT CO_E_ALREADYINITIALIZED = makeHResult(0x800401F1);
constexpr HRESULT CO_E_CLASSSTRING = makeHResult(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = makeHResult(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = makeHResult(0x800401F9);
// Facility 1 (FACILITY_RPC), unlike the CO_E codes above.
constexpr HRESULT RPC_E_CHANGED_MODE = makeHResult(0x80010106);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = makeHResult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = makeHResult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = makeHResult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = makeHResult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = makeHResult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = makeHResult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = makeHResult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = makeHResult(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = makeHResult(0x8002000A);
// The SafeArray functions return this for a wrong dimension number as well as for an index outside
// its bounds.
constexpr HRESULT DISP_E_BADINDEX = makeHResult(0x8002000B);
constexpr HRESULT DISP_E_ARRAYISLOCKED = makeHResult(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = makeHResult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = makeHResult(0x8002000F);

constexpr HRESULT TYPE_E_REGISTRYACCESS = makeHResult(0x8002801C);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = makeHResult(0x8002801D);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = makeHResult(0x8002802B);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = makeHResult(0x80029C4A);
