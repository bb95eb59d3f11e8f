#pragma once
// Global memory blocks, as Windows hands them between a program and the printing services: a handle to a block that
// is locked to reach its bytes and unlocked again. The printer object keeps its device mode and its selection
// names in such blocks. Handles are checked: a freed or unknown handle locks to null, and a handle is never
// reused, so a stale one cannot reach a newer block. Process-wide, safe from any thread. Needs the base types only.

#include "platform/wintypes.h"

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

// Flags: Windows' values. Every block here is movable (locked to be used); GMEM_ZEROINIT fills it with zeros.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

extern "C" {

// Null (ERROR_NOT_ENOUGH_MEMORY) when the block cannot be had. A block of 0 bytes has a handle but locks to null.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// The block's bytes, and one more lock; null (ERROR_INVALID_HANDLE) for an unknown handle or an empty block.
LPVOID GlobalLock(HGLOBAL hMem);
// One lock less; FALSE once no lock remains (last error NO_ERROR then, as on Windows), also for unknown handles.
BOOL GlobalUnlock(HGLOBAL hMem);
// Null on success; the handle itself (ERROR_INVALID_HANDLE) when it is unknown.
HGLOBAL GlobalFree(HGLOBAL hMem);
// 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL hMem);

} // extern "C"
