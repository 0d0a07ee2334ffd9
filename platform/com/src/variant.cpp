// Strings, variants and one-dimensional safe arrays.
#include <com/bstr.h>
#include <com/com.h>

#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// ---- BSTR ---------------------------------------------------------------------------------------

namespace {

// [uint32 byte length][characters][two zero bytes]
BSTR allocBytes(const void* src, UINT bytes) {
    if (bytes > 0x7FFFFFF0u) return nullptr;
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + 2));
    if (!block) return nullptr;
    uint32_t len = bytes;
    std::memcpy(block, &len, sizeof len);
    if (src)
        std::memcpy(block + sizeof len, src, bytes);
    else
        std::memset(block + sizeof len, 0, bytes);
    block[sizeof len + bytes] = 0;
    block[sizeof len + bytes + 1] = 0;
    return reinterpret_cast<BSTR>(block + sizeof len);
}

char* blockOf(BSTR b) { return reinterpret_cast<char*>(b) - sizeof(uint32_t); }

}  // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz) return nullptr;
    UINT n = 0;
    while (psz[n]) ++n;
    return SysAllocStringLen(psz, n);
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch) {
    if (cch > 0x3FFFFFF0u) return nullptr;
    return allocBytes(pch, cch * static_cast<UINT>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(const char* psz, UINT len) { return allocBytes(psz, len); }

int SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    if (!pbstr) return 0;
    BSTR n = SysAllocString(psz);
    if (psz && !n) return 0;
    SysFreeString(*pbstr);
    *pbstr = n;
    return 1;
}

void SysFreeString(BSTR bstr) {
    if (bstr) std::free(blockOf(bstr));
}

UINT SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    uint32_t len;
    std::memcpy(&len, blockOf(bstr), sizeof len);
    return len;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / static_cast<UINT>(sizeof(OLECHAR)); }

}  // extern "C"

namespace com {

std::u16string OleFromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < text.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < text.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            n = 3;
        } else if ((c >> 3) == 30 && i + 3 < text.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            n = 4;
        }
        i += n;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp);
        }
    }
    return out;
}

namespace {

std::string utf8(const OLECHAR* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
            ++i;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace

BSTR BstrFromUtf8(std::string_view text) {
    std::u16string w = OleFromUtf8(text);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string Utf8FromBstr(BSTR b) { return b ? utf8(b, SysStringLen(b)) : std::string(); }

std::string Utf8FromOle(const OLECHAR* s) {
    if (!s) return {};
    size_t n = 0;
    while (s[n]) ++n;
    return utf8(s, n);
}

}  // namespace com

// ---- SAFEARRAY ----------------------------------------------------------------------------------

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

// ---- VARIANT ------------------------------------------------------------------------------------

namespace {

VARIANT emptyVariant() {
    VARIANT v;
    std::memset(&v, 0, sizeof v);
    return v;
}

// A by-value view of a by-reference variant (not owning anything).
bool dereference(const VARIANT& src, VARIANT* out) {
    *out = emptyVariant();
    if (!(src.vt & VT_BYREF)) {
        *out = src;
        return true;
    }
    if (!src.byref) return false;
    VARTYPE base = static_cast<VARTYPE>(src.vt & ~VT_BYREF);
    if (base == VT_VARIANT) {
        const VARIANT& inner = *src.pvarVal;
        if (inner.vt == (VT_BYREF | VT_VARIANT)) return false;
        return dereference(inner, out);
    }
    out->vt = base;
    if (base & VT_ARRAY) {
        out->parray = *src.pparray;
        return true;
    }
    switch (base) {
    case VT_UI1:
    case VT_I1: out->bVal = *src.pbVal; break;
    case VT_I2:
    case VT_UI2: out->iVal = *src.piVal; break;
    case VT_BOOL: out->boolVal = *src.pboolVal; break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: out->lVal = *src.plVal; break;
    case VT_R4: out->fltVal = *src.pfltVal; break;
    case VT_R8:
    case VT_DATE: out->dblVal = *src.pdblVal; break;
    case VT_I8:
    case VT_UI8:
    case VT_CY: std::memcpy(&out->llVal, src.byref, 8); break;
    case VT_BSTR: out->bstrVal = *src.pbstrVal; break;
    case VT_DISPATCH: out->pdispVal = *src.ppdispVal; break;
    case VT_UNKNOWN: out->punkVal = *src.ppunkVal; break;
    default: return false;
    }
    return true;
}

bool isInteger(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_BOOL: return true;
    default: return false;
    }
}

bool isNumeric(VARTYPE vt) { return isInteger(vt) || vt == VT_R4 || vt == VT_R8; }

// A numeric value: exact integer when `isInt`, else a double.
struct Number {
    bool isInt = true;
    long long i = 0;
    double d = 0;
};

Number numberOf(const VARIANT& v) {
    Number n;
    switch (v.vt) {
    case VT_I1: n.i = static_cast<int8_t>(v.bVal); break;
    case VT_UI1: n.i = v.bVal; break;
    case VT_I2: n.i = v.iVal; break;
    case VT_BOOL: n.i = v.boolVal ? -1 : 0; break;
    case VT_UI2: n.i = static_cast<uint16_t>(v.iVal); break;
    case VT_I4:
    case VT_INT: n.i = v.lVal; break;
    case VT_UI4:
    case VT_UINT: n.i = static_cast<uint32_t>(v.lVal); break;
    case VT_I8: n.i = v.llVal; break;
    case VT_UI8:
        if (static_cast<unsigned long long>(v.llVal) > LLONG_MAX) {
            n.isInt = false;
            n.d = static_cast<double>(static_cast<unsigned long long>(v.llVal));
        } else {
            n.i = v.llVal;
        }
        break;
    case VT_R4:
        n.isInt = false;
        n.d = v.fltVal;
        break;
    case VT_R8:
        n.isInt = false;
        n.d = v.dblVal;
        break;
    default: break;
    }
    return n;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool iequals(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        char d = b[i];
        if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
        if (c != d) return false;
    }
    return true;
}

HRESULT parseNumber(BSTR b, Number* out) {
    std::string s = trim(com::Utf8FromBstr(b));
    if (iequals(s, "true")) {
        out->i = -1;
        return S_OK;
    }
    if (iequals(s, "false")) {
        out->i = 0;
        return S_OK;
    }
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
        char* end = nullptr;
        errno = 0;
        unsigned long long v = std::strtoull(s.c_str() + 2, &end, 16);
        if (*end || errno) return DISP_E_TYPEMISMATCH;
        out->i = static_cast<long long>(v);
        return S_OK;
    }
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(s.c_str(), &end);
    if (*end || end == s.c_str()) return DISP_E_TYPEMISMATCH;
    if (errno == ERANGE && std::fabs(d) > 1) return DISP_E_OVERFLOW;
    out->isInt = false;
    out->d = d;
    return S_OK;
}

// Converts a number into an integer target of the given range (half to even for reals).
HRESULT toInteger(const Number& n, long long lo, long long hi, long long* out) {
    long long v;
    if (n.isInt) {
        v = n.i;
    } else {
        if (std::isnan(n.d)) return DISP_E_OVERFLOW;
        double r = std::nearbyint(n.d);
        if (r < static_cast<double>(lo) - 0.5 || r > static_cast<double>(hi) + 0.5) return DISP_E_OVERFLOW;
        if (r >= 9.2233720368547758e18 || r < -9.2233720368547758e18) return DISP_E_OVERFLOW;
        v = static_cast<long long>(r);
    }
    if (v < lo || v > hi) return DISP_E_OVERFLOW;
    *out = v;
    return S_OK;
}

std::string formatReal(double d, int digits) {
    if (d == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, d);
    return buf;
}

HRESULT toText(const VARIANT& v, USHORT flags, std::string* out) {
    switch (v.vt) {
    case VT_EMPTY: out->clear(); return S_OK;
    case VT_BOOL:
        *out = (flags & VARIANT_ALPHABOOL) ? (v.boolVal ? "True" : "False") : (v.boolVal ? "-1" : "0");
        return S_OK;
    case VT_R4: *out = formatReal(v.fltVal, 7); return S_OK;
    case VT_R8: *out = formatReal(v.dblVal, 15); return S_OK;
    default:
        if (isInteger(v.vt)) {
            Number n = numberOf(v);
            *out = n.isInt ? std::to_string(n.i) : formatReal(n.d, 15);
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out, int depth);

// The value of an object's default member (DISPID_VALUE), converted.
HRESULT defaultValue(IUnknown* unk, USHORT flags, VARTYPE vt, VARIANT* out, int depth) {
    if (!unk || (flags & VARIANT_NOVALUEPROP) || depth > 4) return DISP_E_TYPEMISMATCH;
    IDispatch* disp = nullptr;
    if (FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || !disp)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value = emptyVariant();
    HRESULT hr = disp->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    disp->Release();
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    hr = convert(value, flags, vt, out, depth + 1);
    VariantClear(&value);
    return hr;
}

// Converts a by-value `src` into a fresh `out`.
HRESULT convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out, int depth) {
    *out = emptyVariant();
    if (src.vt == vt) return VariantCopy(out, &src);
    if (vt == VT_EMPTY) return S_OK;
    if ((src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) && vt != VT_DISPATCH && vt != VT_UNKNOWN)
        return defaultValue(src.punkVal, flags, vt, out, depth);

    if (isNumeric(vt)) {
        Number n;
        if (src.vt == VT_EMPTY) {
            n.i = 0;
        } else if (isNumeric(src.vt)) {
            n = numberOf(src);
        } else if (src.vt == VT_BSTR) {
            if (HRESULT hr = parseNumber(src.bstrVal, &n); FAILED(hr)) return hr;
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        long long iv = 0;
        HRESULT hr = S_OK;
        switch (vt) {
        case VT_UI1:
            hr = toInteger(n, 0, 255, &iv);
            out->bVal = static_cast<BYTE>(iv);
            break;
        case VT_I1:
            hr = toInteger(n, -128, 127, &iv);
            out->bVal = static_cast<BYTE>(static_cast<int8_t>(iv));
            break;
        case VT_I2:
            hr = toInteger(n, SHRT_MIN, SHRT_MAX, &iv);
            out->iVal = static_cast<SHORT>(iv);
            break;
        case VT_UI2:
            hr = toInteger(n, 0, 0xFFFF, &iv);
            out->iVal = static_cast<SHORT>(static_cast<uint16_t>(iv));
            break;
        case VT_I4:
        case VT_INT:
            hr = toInteger(n, INT32_MIN, INT32_MAX, &iv);
            out->lVal = static_cast<LONG>(iv);
            break;
        case VT_UI4:
        case VT_UINT:
            hr = toInteger(n, 0, 0xFFFFFFFFll, &iv);
            out->lVal = static_cast<LONG>(static_cast<uint32_t>(iv));
            break;
        case VT_I8:
        case VT_UI8:
            hr = toInteger(n, vt == VT_UI8 ? 0 : LLONG_MIN, LLONG_MAX, &iv);
            out->llVal = iv;
            break;
        case VT_BOOL:
            out->boolVal = (n.isInt ? n.i != 0 : n.d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_R4: {
            double d = n.isInt ? static_cast<double>(n.i) : n.d;
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
            out->fltVal = static_cast<float>(d);
            break;
        }
        case VT_R8: out->dblVal = n.isInt ? static_cast<double>(n.i) : n.d; break;
        default: return DISP_E_BADVARTYPE;
        }
        if (FAILED(hr)) return hr;
        out->vt = vt;
        return S_OK;
    }

    switch (vt) {
    case VT_BSTR: {
        std::string text;
        if (HRESULT hr = toText(src, flags, &text); FAILED(hr)) return hr;
        out->bstrVal = com::BstrFromUtf8(text);
        if (!out->bstrVal) return E_OUTOFMEMORY;
        out->vt = VT_BSTR;
        return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        if (src.vt != VT_DISPATCH && src.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
        IUnknown* unk = src.punkVal;
        out->vt = vt;
        if (!unk) return S_OK;
        void* p = nullptr;
        if (FAILED(unk->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p))) {
            out->vt = VT_EMPTY;
            return DISP_E_TYPEMISMATCH;
        }
        out->punkVal = static_cast<IUnknown*>(p);
        return S_OK;
    }
    case VT_NULL: return DISP_E_TYPEMISMATCH;
    default:
        if (vt & VT_ARRAY) return DISP_E_TYPEMISMATCH;  // only the same array type converts
        return DISP_E_BADVARTYPE;
    }
}

}  // namespace

extern "C" {

void VariantInit(VARIANTARG* pvarg) {
    if (!pvarg) return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
    pvarg->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    if (!(pvarg->vt & VT_BYREF)) {
        if (pvarg->vt & VT_ARRAY) {
            if (HRESULT hr = SafeArrayDestroy(pvarg->parray); FAILED(hr)) return hr;
        } else if (pvarg->vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (pvarg->vt == VT_DISPATCH || pvarg->vt == VT_UNKNOWN) {
            if (pvarg->punkVal) pvarg->punkVal->Release();
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    if (pvargDest == pvargSrc) return S_OK;
    VARIANT copy = *pvargSrc;
    if (!(copy.vt & VT_BYREF)) {
        if (copy.vt & VT_ARRAY) {
            if (HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray); FAILED(hr)) return hr;
        } else if (copy.vt == VT_BSTR) {
            BSTR s = pvargSrc->bstrVal;
            copy.bstrVal = s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
            if (s && !copy.bstrVal) return E_OUTOFMEMORY;
        } else if (copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) {
            if (copy.punkVal) copy.punkVal->AddRef();
        }
    }
    VariantClear(pvargDest);
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    VARIANT out;
    HRESULT hr;
    if (pvarSrc->vt == vt) {
        out = emptyVariant();
        hr = VariantCopy(&out, pvarSrc);
    } else if (vt & VT_BYREF) {
        return DISP_E_TYPEMISMATCH;
    } else {
        VARIANT value;
        if (!dereference(*pvarSrc, &value)) return DISP_E_BADVARTYPE;
        hr = convert(value, wFlags, vt, &out, 0);
    }
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    VariantClear(pvargDest);
    *pvargDest = out;
    return S_OK;
}

}  // extern "C"
