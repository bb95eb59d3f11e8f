/*
 * Creates, reads, writes, copies and frees multi-dimensional arrays whose elements may own
 * strings, interface references or variants. allocate stores the element type ahead of the
 * descriptor, and later calls read it back to decide how an element is copied or cleared. Access
 * by index goes through elementAt, which checks the indices and computes the address. Because the
 * type lies before the SAFEARRAY pointer, these functions need arrays that allocate made. The lock
 * count only holds off SafeArrayDestroy; element access and copying do not look at it.
 */
#include "platform/com/safearray.h"

#include "platform/com/variant_p.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// Memory: [16-byte prefix][SAFEARRAY with cDims bounds]; the element type sits in the prefix's last 4 bytes, where
// Windows keeps it (FADF_HAVEVARTYPE). The data block is separate and zero-filled, so a new VT_BSTR, VT_UNKNOWN or
// VT_VARIANT array holds null strings, null pointers and VT_EMPTY variants.

namespace {

// A multiple of 16 keeps the descriptor as well aligned as the block from calloc.
constexpr std::size_t kPrefix = 16;
// Also sizes the bounds array on SafeArrayCopy's stack.
constexpr UINT kMaxDims = 64;
// Arrays larger than this are refused rather than half-allocated.
constexpr unsigned long long kMaxDataBytes = 1ULL << 40;

// These flags describe the array to its users; clearing and copying here go by the stored type
// instead.
USHORT featuresOf(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN: return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH: return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT: return FADF_HAVEVARTYPE | FADF_VARIANT;
    default: return FADF_HAVEVARTYPE;
    }
}

// The address calloc returned. This, not psa, is what must be freed.
char* blockOf(SAFEARRAY* psa)
{
    return reinterpret_cast<char*>(psa) - kPrefix;
}

VARTYPE storedType(SAFEARRAY* psa)
{
    DWORD vt;
    std::memcpy(&vt, blockOf(psa) + kPrefix - sizeof(DWORD), sizeof vt);
    return static_cast<VARTYPE>(vt);
}

// Bound of dimension k (0 = the first dimension given to SafeArrayCreate); stored in reverse order.
SAFEARRAYBOUND& bound(SAFEARRAY* psa, UINT k)
{
    // With three dimensions, k = 0 is rgsabound[2] and k = 2 is rgsabound[0].
    return psa->rgsabound[psa->cDims - 1 - k];
}

// One end of dimension dim (1 = the first dimension given to SafeArrayCreate), as edge takes it from the bound.
template <class Edge>
HRESULT boundOf(SAFEARRAY* psa, UINT dim, LONG* out, Edge edge)
{
    if (!psa || !out)
        return E_INVALIDARG;
    // Dimensions count from 1 here and from 0 in bound; refusing 0 keeps dim - 1 from wrapping.
    if (dim < 1 || dim > psa->cDims)
        return DISP_E_BADINDEX;
    *out = edge(bound(psa, dim - 1));
    return S_OK;
}

// One dimension without elements makes the product 0. It cannot overflow, as allocate checked the
// same product in the same order.
unsigned long long elementCount(SAFEARRAY* psa)
{
    unsigned long long n = 1;
    for (UINT k = 0; k < psa->cDims; ++k)
        n *= bound(psa, k).cElements;
    return n;
}

SAFEARRAY* allocate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds)
{
    const std::size_t size = com::detail::valueSize(vt);
    if (size == 0 || dims == 0 || dims > kMaxDims || !bounds)
        return nullptr;
    unsigned long long total = 1;
    for (UINT k = 0; k < dims; ++k) {
        // Dividing the limit, not multiplying the total, keeps the test itself from overflowing.
        // With 8-byte elements and a first dimension of 2^20, a second of 2^17 just fits and one
        // more is refused. A zero count skips the division.
        if (bounds[k].cElements && total > kMaxDataBytes / size / bounds[k].cElements)
            return nullptr;
        total *= bounds[k].cElements;
    }
    // SAFEARRAY already holds one bound, so dims - 1 more are added; dims is at least 1 by now.
    const std::size_t header = kPrefix + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<char*>(std::calloc(1, header));
    if (!block)
        return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    const DWORD storedVt = vt;
    std::memcpy(block + kPrefix - sizeof(DWORD), &storedVt, sizeof storedVt);
    // Must be set before the bounds are stored, since bound finds its slot from cDims.
    psa->cDims = static_cast<USHORT>(dims);
    psa->fFeatures = featuresOf(vt);
    psa->cbElements = static_cast<ULONG>(size);
    for (UINT k = 0; k < dims; ++k)
        bound(psa, k) = bounds[k];
    // An empty array keeps pvData null. calloc for zero elements may return null, which would look
    // like a failure.
    if (total > 0) {
        psa->pvData = std::calloc(static_cast<std::size_t>(total), size);
        if (!psa->pvData) {
            std::free(block);
            return nullptr;
        }
    }
    return psa;
}

// Releases what the element owns and leaves it empty, so the slot can be overwritten or cleared
// again.
void clearElement(VARTYPE vt, void* element)
{
    switch (vt) {
    case VT_BSTR: {
        auto* slot = static_cast<BSTR*>(element);
        SysFreeString(*slot);
        *slot = nullptr;
        break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        // Serves VT_DISPATCH too: IDispatch derives from IUnknown, so Release is in the same
        // vtable slot.
        auto* slot = static_cast<IUnknown**>(element);
        if (*slot)
            (*slot)->Release();
        *slot = nullptr;
        break;
    }
    case VT_VARIANT:
        VariantClear(static_cast<VARIANT*>(element));
        break;
    default:
        break;
    }
}

// Copies one element from source into target, which holds nothing that needs freeing.
HRESULT copyElement(VARTYPE vt, const void* source, void* target, std::size_t size)
{
    switch (vt) {
    case VT_BSTR: {
        BSTR copy = nullptr;
        const HRESULT hr = com::detail::copyBstr(*static_cast<const BSTR*>(source), &copy);
        if (SUCCEEDED(hr))
            *static_cast<BSTR*>(target) = copy;
        return hr;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* unknown = *static_cast<IUnknown* const*>(source);
        if (unknown)
            unknown->AddRef();
        *static_cast<IUnknown**>(target) = unknown;
        return S_OK;
    }
    case VT_VARIANT:
        // The target may be a caller's uninitialised memory. VariantCopy first clears its target,
        // so without this it could free garbage.
        VariantInit(static_cast<VARIANT*>(target));
        return VariantCopy(static_cast<VARIANT*>(target), static_cast<const VARIANT*>(source));
    default:
        std::memcpy(target, source, size);
        return S_OK;
    }
}

// The first dimension varies fastest. With 3 elements from 1 and 4 elements from 0, indices {2, 3}
// become 1 and 3, the strides are 1 and 3, and the offset is 1 + 9 = 10.
HRESULT elementAt(SAFEARRAY* psa, const LONG* indices, void** element)
{
    if (!psa || !indices || !element)
        return E_INVALIDARG;
    unsigned long long offset = 0;
    unsigned long long stride = 1;
    for (UINT k = 0; k < psa->cDims; ++k) {
        const SAFEARRAYBOUND& b = bound(psa, k);
        // Widened because the difference can leave LONG's range, as with index 2147483647 and
        // lower bound -1.
        const long long rel = static_cast<long long>(indices[k]) - b.lLbound;
        // An empty dimension rejects every index, so a null pvData never gets as far as the
        // address computation.
        if (rel < 0 || static_cast<unsigned long long>(rel) >= b.cElements)
            return DISP_E_BADINDEX;
        offset += static_cast<unsigned long long>(rel) * stride;
        stride *= b.cElements;
    }
    *element = static_cast<char*>(psa->pvData) + offset * psa->cbElements;
    return S_OK;
}

} // namespace

extern "C" {

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds)
{
    return allocate(vt, dims, bounds);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    // The structure takes the count first, the reverse of the parameter order.
    SAFEARRAYBOUND b = {elements, lowerBound};
    return allocate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    // Nothing has been freed yet, so the caller can unlock and try again.
    if (psa->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    const VARTYPE vt = storedType(psa);
    // Elements are cleared before their block is freed, as they hold the only pointers to what
    // they own.
    if (psa->pvData) {
        const unsigned long long n = elementCount(psa);
        auto* data = static_cast<char*>(psa->pvData);
        for (unsigned long long i = 0; i < n; ++i)
            clearElement(vt, data + i * psa->cbElements);
        std::free(psa->pvData);
    }
    std::free(blockOf(psa));
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt)
{
    if (!psa || !vt)
        return E_INVALIDARG;
    *vt = storedType(psa);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lowerBound)
{
    return boundOf(psa, dim, lowerBound, [](const SAFEARRAYBOUND& b) { return b.lLbound; });
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* upperBound)
{
    return boundOf(psa, dim, upperBound, [](const SAFEARRAYBOUND& b) {
        // Lower bound 1 with 5 elements gives 5; with none it gives 0, one below the lower bound.
        return static_cast<LONG>(static_cast<long long>(b.lLbound) + static_cast<long long>(b.cElements) - 1);
    });
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks >= 65535)
        return E_UNEXPECTED;
    // Locks nest: each successful lock needs its own unlock before the array can be destroyed.
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data)
{
    if (!psa || !data)
        return E_INVALIDARG;
    // The lock comes first, so the pointer is given out only while SafeArrayDestroy is held off.
    // It is null for an empty array.
    const HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr))
        return hr;
    *data = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    return SafeArrayUnlock(psa);
}

// Takes no lock; the pointer leads into the array's own data and dies with it.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* indices, void** element)
{
    return elementAt(psa, indices, element);
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* indices, void* value)
{
    if (!value)
        return E_INVALIDARG;
    void* element = nullptr;
    const HRESULT hr = elementAt(psa, indices, &element);
    if (FAILED(hr))
        return hr;
    // The caller owns the copy and must free, release or clear it. Whatever value held before is
    // overwritten without being released.
    return copyElement(storedType(psa), element, value, psa->cbElements);
}

// For interface types value is the interface pointer itself, and null empties the slot. For
// variants and plain types it is the address to copy from, so null is refused.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* indices, void* value)
{
    void* element = nullptr;
    HRESULT hr = elementAt(psa, indices, &element);
    if (FAILED(hr))
        return hr;
    const VARTYPE vt = storedType(psa);
    switch (vt) {
    case VT_BSTR: {
        // The BSTR itself, not a pointer to it.
        BSTR copy = nullptr;
        hr = com::detail::copyBstr(static_cast<BSTR>(value), &copy);
        if (FAILED(hr))
            return hr;
        // The copy already exists, so a failure leaves the old string in place, and value may even
        // be the string in this slot.
        clearElement(vt, element);
        *static_cast<BSTR*>(element) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        auto* unknown = static_cast<IUnknown*>(value);
        if (unknown)
            unknown->AddRef();
        // AddRef has to come first: if the slot holds the last reference to this same object,
        // clearing it earlier would destroy the object.
        clearElement(vt, element);
        *static_cast<IUnknown**>(element) = unknown;
        return S_OK;
    }
    case VT_VARIANT:
        if (!value)
            return E_INVALIDARG;
        // The slot is a valid variant from creation on, so VariantCopy can release the old content
        // without a VariantInit.
        return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
    default:
        if (!value)
            return E_INVALIDARG;
        std::memcpy(element, value, psa->cbElements);
        return S_OK;
    }
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    if (!psa)
        return S_OK;
    const VARTYPE vt = storedType(psa);
    SAFEARRAYBOUND bounds[kMaxDims] = {};
    for (UINT k = 0; k < psa->cDims; ++k)
        bounds[k] = bound(psa, k);
    // The copy starts with no locks, whatever the source's count.
    SAFEARRAY* result = allocate(vt, psa->cDims, bounds);
    if (!result)
        return E_OUTOFMEMORY;
    const unsigned long long n = elementCount(psa);
    const auto* from = static_cast<const char*>(psa->pvData);
    auto* to = static_cast<char*>(result->pvData);
    for (unsigned long long i = 0; i < n; ++i) {
        const HRESULT hr = copyElement(vt, from + i * psa->cbElements, to + i * psa->cbElements, psa->cbElements);
        if (FAILED(hr)) {
            // Elements not yet reached are still zero, so this releases the finished copies and
            // finds nothing to free in the rest.
            SafeArrayDestroy(result);
            return hr;
        }
    }
    *copy = result;
    return S_OK;
}

} // extern "C"
