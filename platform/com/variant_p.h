#pragma once
// Helpers shared by the sources of the VARIANT functions (variant.cpp: lifetime; variantchange.cpp: conversion)
// and of the SAFEARRAY functions (safearray.cpp), so that both copy and size values by one set of rules. Private
// to platform/com.

#include "platform/com/variant.h"

#include <cstddef>

namespace com::detail {

bool isScalarType(VARTYPE base);
// Type codes a VARIANT may carry here.
bool isValidVariantType(VARTYPE vt);
// Builds a copy of in into out, which holds nothing yet; in is unchanged. Arrays, strings and interface
// references are duplicated; VT_BYREF copies the pointer.
HRESULT copyVariantValue(VARIANT* out, const VARIANT* in);
// Clears dest and hands it value's contents. When dest cannot be cleared, value is cleared instead and dest is
// left as it was.
HRESULT replaceVariant(VARIANT* dest, VARIANT* value);
// Bytes one value of a base type takes as an array element or behind VT_BYREF; 0 for a type neither may hold.
std::size_t valueSize(VARTYPE vt);
// A new BSTR with the same bytes (embedded zeros and odd byte lengths included); a null one stays null.
HRESULT copyBstr(BSTR text, BSTR* copy);

} // namespace com::detail
