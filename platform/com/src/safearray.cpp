// One-dimensional safe arrays.
#include <com/com.h>

#include <cstdlib>
#include <cstring>

namespace {

// The element type is kept in front of the descriptor.
constexpr size_t kPrefix = 16;

VARTYPE& vartypeOf(SAFEARRAY* psa) { return *reinterpret_cast<VARTYPE*>(reinterpret_cast<char*>(psa) - kPrefix); }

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

void* elementAt(SAFEARRAY* psa, ULONG i) { return static_cast<char*>(psa->pvData) + size_t(i) * psa->cbElements; }

// Index of an element, or false when out of bounds.
bool indexOf(SAFEARRAY* psa, const LONG* rgIndices, ULONG* out) {
    if (!rgIndices) return false;
    long long i = static_cast<long long>(rgIndices[0]) - psa->rgsabound[0].lLbound;
    if (i < 0 || i >= static_cast<long long>(psa->rgsabound[0].cElements)) return false;
    *out = static_cast<ULONG>(i);
    return true;
}

void clearElement(VARTYPE vt, void* p) {
    switch (vt) {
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
HRESULT copyElement(VARTYPE vt, void* dst, const void* src, ULONG size) {
    switch (vt) {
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

}  // namespace

extern "C" {

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
    ULONG size = elementSize(vt);
    if (!size) return nullptr;
    if (cElements > 0x7FFFFFFFu / size) return nullptr;
    auto* block = static_cast<char*>(std::calloc(1, kPrefix + sizeof(SAFEARRAY)));
    if (!block) return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    vartypeOf(psa) = vt;
    psa->cDims = 1;
    psa->fFeatures = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR) psa->fFeatures |= FADF_BSTR;
    if (vt == VT_UNKNOWN) psa->fFeatures |= FADF_UNKNOWN;
    if (vt == VT_DISPATCH) psa->fFeatures |= FADF_DISPATCH;
    if (vt == VT_VARIANT) psa->fFeatures |= FADF_VARIANT;
    psa->cbElements = size;
    psa->rgsabound[0].cElements = cElements;
    psa->rgsabound[0].lLbound = lLbound;
    if (cElements) {
        psa->pvData = std::calloc(cElements, size);
        if (!psa->pvData) {
            std::free(block);
            return nullptr;
        }
        // All-zero bytes are a valid empty value of every element type (VT_EMPTY for variants).
    }
    return psa;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    VARTYPE vt = vartypeOf(psa);
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) clearElement(vt, elementAt(psa, i));
    std::free(psa->pvData);
    std::free(reinterpret_cast<char*>(psa) - kPrefix);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    VARTYPE vt = vartypeOf(psa);
    SAFEARRAY* copy = SafeArrayCreateVector(vt, psa->rgsabound[0].lLbound, psa->rgsabound[0].cElements);
    if (!copy) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) {
        HRESULT hr = copyElement(vt, elementAt(copy, i), elementAt(psa, i), psa->cbElements);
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
    *pvt = vartypeOf(psa);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (!psa || !plLbound) return E_INVALIDARG;
    if (nDim != 1) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim != 1) return DISP_E_BADINDEX;
    *plUbound = static_cast<LONG>(psa->rgsabound[0].lLbound + static_cast<long long>(psa->rgsabound[0].cElements) - 1);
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
    if (!psa || !pv) return E_INVALIDARG;
    ULONG i;
    if (!indexOf(psa, rgIndices, &i)) return DISP_E_BADINDEX;
    return copyElement(vartypeOf(psa), pv, elementAt(psa, i), psa->cbElements);
}

// pv is the BSTR itself for VT_BSTR, the interface pointer for VT_UNKNOWN/VT_DISPATCH, and points at
// the value for every other type.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    if (!psa) return E_INVALIDARG;
    ULONG i;
    if (!indexOf(psa, rgIndices, &i)) return DISP_E_BADINDEX;
    VARTYPE vt = vartypeOf(psa);
    void* slot = elementAt(psa, i);
    if (vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        char tmp[sizeof(void*)];
        HRESULT hr = copyElement(vt, tmp, &pv, sizeof(void*));
        if (FAILED(hr)) return hr;
        clearElement(vt, slot);
        std::memcpy(slot, tmp, sizeof(void*));
        return S_OK;
    }
    if (!pv) return E_INVALIDARG;
    if (vt == VT_VARIANT) {
        VARIANT tmp;
        HRESULT hr = copyElement(vt, &tmp, pv, sizeof(VARIANT));
        if (FAILED(hr)) return hr;
        clearElement(vt, slot);
        std::memcpy(slot, &tmp, sizeof(VARIANT));
        return S_OK;
    }
    std::memcpy(slot, pv, psa->cbElements);
    return S_OK;
}

}  // extern "C"
