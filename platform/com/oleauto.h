#pragma once
// Automation types in one include: BSTR, VARIANT, SAFEARRAY, IDispatch and the error objects. Each has its own
// header (bstr.h, variant.h, safearray.h, dispatch.h, errorinfo.h); this one only gathers them for callers that
// use several, as Windows code includes one automation header.

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/errorinfo.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
