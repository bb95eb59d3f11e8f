#pragma once
// Helpers shared by the two sources of the VARIANT functions (variant.cpp: lifetime; variantchange.cpp:
// conversion). Private to platform/com.

#include "platform/com/variant.h"

namespace com::detail {

bool isScalarType(VARTYPE base);
// Type codes a VARIANT may carry here.
bool isValidVariantType(VARTYPE vt);
// Builds a copy of in into out, which holds nothing yet; in is unchanged. Arrays, strings and interface
// references are duplicated; VT_BYREF copies the pointer.
HRESULT copyVariantValue(VARIANT* out, const VARIANT* in);

} // namespace com::detail
