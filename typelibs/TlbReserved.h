#pragma once
// Filler entries for the type-library headers: a host interface keeps members that no caller in this system uses,
// and those still occupy vtable slots, so each is declared as a reserved method that answers E_NOTIMPL. Only the
// type-library headers use this. Depends on hresult.h.

#include "platform/com/hresult.h"

// One vtable entry at the given slot number (the number is only part of the name; its position in the class
// makes the slot). Implementations need not override it.
#define TLB_RESERVED(slot)                                                                                        \
    virtual HRESULT Reserved##slot() { return E_NOTIMPL; }
