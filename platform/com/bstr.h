#pragma once
// BSTR, the length-prefixed UTF-16 string of COM interfaces: a 32-bit byte count stored just before the first
// character, the characters, and a terminating zero that the count does not include. A null BSTR is the empty
// string everywhere (SysStringLen(nullptr) == 0). Allocated and freed only here, so every module of the process
// shares one allocator. Used by every COM interface that passes text; the RAII holder is BStr in Holders.h.
// Depends on wintypes.h only.

#include "platform/com/guid.h"
#include "platform/wintypes.h"

using BSTR = OLECHAR*;
using LPBSTR = BSTR*;

extern "C" {

BSTR SysAllocString(LPCOLESTR text);
// Copies length characters (which may include zeros); a null text leaves them uninitialised but terminated.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// byteLength bytes, not characters; an odd count keeps its extra byte.
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
// Replaces *target with a copy of text (the old string is freed); FALSE when out of memory, *target unchanged.
INT SysReAllocString(BSTR* target, LPCOLESTR text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);

} // extern "C"
