// One-dimensional safe arrays. Descriptors made elsewhere are read as their features describe them:
// nothing in front of a descriptor is read unless a feature says it is there.
#include <com/com.h>

#include <cstdlib>
#include <cstring>

namespace {

// Room in front of the descriptors made here; the element type is its last four bytes.
constexpr size_t kHidden = 16;
constexpr USHORT kCallerOwned = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;
constexpr USHORT kOwnedKinds = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT;
constexpr ULONG kMaxBytes = 0x7FFFFFFFu;

ULONG elementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_R8:
    case VT_I8:
    case VT_UI8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// What the elements own, by the features: VT_BSTR, VT_VARIANT, VT_DISPATCH, VT_UNKNOWN, or VT_EMPTY
// for plain bytes.
VARTYPE kindOf(const SAFEARRAY* psa) {
    if (psa->fFeatures & FADF_VARIANT) return VT_VARIANT;
    if (psa->fFeatures & FADF_BSTR) return VT_BSTR;
    if (psa->fFeatures & FADF_DISPATCH) return VT_DISPATCH;
    if (psa->fFeatures & FADF_UNKNOWN) return VT_UNKNOWN;
    return VT_EMPTY;
}

// An element size that does not fit what the elements own cannot be walked safely.
bool consistent(const SAFEARRAY* psa) {
    VARTYPE kind = kindOf(psa);
    return kind == VT_EMPTY || psa->cbElements == elementSize(kind);
}

// The element type, when the descriptor tells it.
bool vartypeOf(const SAFEARRAY* psa, VARTYPE* out) {
    const USHORT f = psa->fFeatures;
    if (f & FADF_HAVEIID) {
        *out = (f & FADF_DISPATCH) ? VT_DISPATCH : VT_UNKNOWN;
        return true;
    }
    if (f & FADF_HAVEVARTYPE) {
        DWORD vt;
        std::memcpy(&vt, reinterpret_cast<const char*>(psa) - sizeof vt, sizeof vt);
        *out = static_cast<VARTYPE>(vt);
        return true;
    }
    VARTYPE kind = kindOf(psa);
    if (kind == VT_EMPTY) return false;
    *out = kind;
    return true;
}

// Elements over all dimensions the descriptor declares.
unsigned long long cellCount(const SAFEARRAY* psa) {
    if (psa->cDims == 0) return 0;
    const SAFEARRAYBOUND* bounds = psa->rgsabound;
    unsigned long long n = 1;
    for (USHORT d = 0; d < psa->cDims && n; ++d) n *= bounds[d].cElements;
    return n;
}

void* elementAt(SAFEARRAY* psa, unsigned long long i) {
    return static_cast<char*>(psa->pvData) + static_cast<size_t>(i) * psa->cbElements;
}

// Index of an element, or false when out of bounds.
bool indexOf(SAFEARRAY* psa, const LONG* rgIndices, ULONG* out) {
    if (!rgIndices || psa->cDims != 1 || !psa->pvData) return false;
    long long i = static_cast<long long>(rgIndices[0]) - psa->rgsabound[0].lLbound;
    if (i < 0 || i >= static_cast<long long>(psa->rgsabound[0].cElements)) return false;
    *out = static_cast<ULONG>(i);
    return true;
}

void clearElement(VARTYPE kind, void* p) {
    switch (kind) {
    case VT_BSTR: {
        auto* b = static_cast<BSTR*>(p);
        SysFreeString(*b);
        *b = nullptr;
        break;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        auto* u = static_cast<IUnknown**>(p);
        if (*u) (*u)->Release();
        *u = nullptr;
        break;
    }
    case VT_VARIANT: VariantClear(static_cast<VARIANT*>(p)); break;
    default: break;
    }
}

// Copies one element from `src` (an element slot) into the uninitialised slot `dst`.
HRESULT copyElement(VARTYPE kind, void* dst, const void* src, ULONG size) {
    switch (kind) {
    case VT_BSTR: {
        BSTR s = *static_cast<BSTR const*>(src);
        BSTR c = s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
        if (s && !c) return E_OUTOFMEMORY;
        *static_cast<BSTR*>(dst) = c;
        return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IUnknown* u = *static_cast<IUnknown* const*>(src);
        if (u) u->AddRef();
        *static_cast<IUnknown**>(dst) = u;
        return S_OK;
    }
    case VT_VARIANT:
        VariantInit(static_cast<VARIANT*>(dst));
        return VariantCopy(static_cast<VARIANT*>(dst), static_cast<const VARIANT*>(src));
    default: std::memcpy(dst, src, size); return S_OK;
    }
}

// A vector with zeroed elements (all-zero bytes are an empty value of every element type); the
// element type is kept in front of the descriptor when `vt` is given.
SAFEARRAY* newVector(const VARTYPE* vt, USHORT kinds, ULONG size, LONG lLbound, ULONG cElements) {
    if (size && cElements > kMaxBytes / size) return nullptr;
    auto* block = static_cast<char*>(std::calloc(1, kHidden + sizeof(SAFEARRAY)));
    if (!block) return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kHidden);
    psa->cDims = 1;
    psa->fFeatures = kinds;
    if (vt) {
        const DWORD type = *vt;
        std::memcpy(block + kHidden - sizeof type, &type, sizeof type);
        psa->fFeatures |= FADF_HAVEVARTYPE;
    }
    psa->cbElements = size;
    psa->rgsabound[0].cElements = cElements;
    psa->rgsabound[0].lLbound = lLbound;
    if (cElements && size) {
        psa->pvData = std::calloc(cElements, size);
        if (!psa->pvData) {
            std::free(block);
            return nullptr;
        }
    }
    return psa;
}

USHORT kindsOf(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR: return FADF_BSTR;
    case VT_UNKNOWN: return FADF_UNKNOWN;
    case VT_DISPATCH: return FADF_DISPATCH;
    case VT_VARIANT: return FADF_VARIANT;
    default: return 0;
    }
}

}  // namespace

extern "C" {

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    ULONG size = elementSize(vt);
    if (!size) return nullptr;
    return newVector(&vt, kindsOf(vt), size, lLbound, cElements);
}

// Clears the elements; frees the data and the descriptor only when they are not the caller's.
HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    const VARTYPE kind = kindOf(psa);
    if (kind != VT_EMPTY && psa->pvData && consistent(psa)) {
        const unsigned long long n = cellCount(psa);
        for (unsigned long long i = 0; i < n; ++i) clearElement(kind, elementAt(psa, i));
    }
    if (psa->fFeatures & kCallerOwned) return S_OK;
    std::free(psa->pvData);
    std::free(reinterpret_cast<char*>(psa) - kHidden);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    if (psa->cDims != 1 || !consistent(psa) || (psa->rgsabound[0].cElements && !psa->pvData)) return E_INVALIDARG;
    VARTYPE vt = VT_EMPTY;
    const bool typed = vartypeOf(psa, &vt);
    SAFEARRAY* copy = newVector(typed ? &vt : nullptr, psa->fFeatures & kOwnedKinds, psa->cbElements,
                                psa->rgsabound[0].lLbound, psa->rgsabound[0].cElements);
    if (!copy) return E_OUTOFMEMORY;
    const VARTYPE kind = kindOf(psa);
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) {
        HRESULT hr = copyElement(kind, elementAt(copy, i), elementAt(psa, i), psa->cbElements);
        if (FAILED(hr)) {
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
    if (!psa || !pvt) return E_INVALIDARG;
    return vartypeOf(psa, pvt) ? S_OK : E_INVALIDARG;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

// Bounds are kept in reverse order of the dimensions.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (!psa || !plLbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND* bounds = psa->rgsabound;
    *plLbound = bounds[psa->cDims - nDim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND* bounds = psa->rgsabound;
    const SAFEARRAYBOUND& b = bounds[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(b.lLbound + static_cast<long long>(b.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (!psa || !ppvData) return E_INVALIDARG;
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (!psa->cLocks) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!psa || !pv || !consistent(psa)) return E_INVALIDARG;
    ULONG i;
    if (!indexOf(psa, rgIndices, &i)) return DISP_E_BADINDEX;
    return copyElement(kindOf(psa), pv, elementAt(psa, i), psa->cbElements);
}

// pv is the BSTR itself for VT_BSTR, the interface pointer for VT_UNKNOWN/VT_DISPATCH, and points at
// the value for every other type.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!psa || !consistent(psa)) return E_INVALIDARG;
    ULONG i;
    if (!indexOf(psa, rgIndices, &i)) return DISP_E_BADINDEX;
    const VARTYPE kind = kindOf(psa);
    void* slot = elementAt(psa, i);
    if (kind == VT_BSTR || kind == VT_UNKNOWN || kind == VT_DISPATCH) {
        char tmp[sizeof(void*)];
        HRESULT hr = copyElement(kind, tmp, &pv, sizeof(void*));
        if (FAILED(hr)) return hr;
        clearElement(kind, slot);
        std::memcpy(slot, tmp, sizeof(void*));
        return S_OK;
    }
    if (!pv) return E_INVALIDARG;
    if (kind == VT_VARIANT) {
        VARIANT tmp;
        HRESULT hr = copyElement(kind, &tmp, pv, sizeof(VARIANT));
        if (FAILED(hr)) return hr;
        clearElement(kind, slot);
        std::memcpy(slot, &tmp, sizeof(VARIANT));
        return S_OK;
    }
    std::memcpy(slot, pv, psa->cbElements);
    return S_OK;
}

}  // extern "C"
