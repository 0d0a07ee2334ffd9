// Variants: initialisation, copies, clearing and conversions.
#include <com/bstr.h>
#include <com/com.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Implements the life cycle of variants and their conversion between types. VariantChangeType
// first takes a non-owning by-value view of the source, then builds the result in a separate
// variant, and replaces the destination only once that has succeeded. Numeric conversions pass
// through Number, which keeps integers exact and carries reals as doubles until the target's range
// is checked. Objects are converted through their default member, which leads back into the same
// conversion with a depth limit. Copies own their strings, arrays and references, whereas
// by-reference variants own nothing.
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
        // This is a bitwise copy that takes no reference and duplicates no string, so the view
        // must not be cleared.
        return true;
    }
    if (!src.byref) return false;
    VARTYPE base = static_cast<VARTYPE>(src.vt & ~VT_BYREF);
    if (base == VT_VARIANT) {
        const VARIANT& inner = *src.pvarVal;
        // A reference to a variant is followed, and that variant may itself refer to a plain
        // value, but not to yet another variant. This bounds the recursion.
        if (inner.vt == (VT_BYREF | VT_VARIANT)) return false;
        return dereference(inner, out);
    }
    out->vt = base;
    // Arrays are handled before the switch because base still carries VT_ARRAY and would match
    // none of its cases.
    if (base & VT_ARRAY) {
        out->parray = *src.pparray;
        return true;
    }
    // Signed and unsigned types of one width share a read; the vt stored above later tells
    // numberOf how to interpret the bits.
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

// VT_BOOL counts as an integer here. VT_ERROR, VT_CY and VT_DATE do not, so convert refuses them
// as numeric sources.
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
    // Integer is the default, so code that sets only i yields a valid value; code that sets d must
    // also turn this off.
    bool isInt = true;
    long long i = 0;
    double d = 0;
};

// Callers check isNumeric first, because an unsupported type would come out as integer 0.
Number numberOf(const VARIANT& v) {
    Number n;
    switch (v.vt) {
    // The cast restores the sign: byte 0xFF is -1 as VT_I1 but 255 as VT_UI1.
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
        // Values above LLONG_MAX do not fit i and are carried as a double instead.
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

// Strips spaces and tabs only. Text made up of blanks gives an empty string.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Folds only A to Z, so the result does not depend on the locale.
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
        // True is -1, the same value numberOf gives a true VT_BOOL.
        out->i = -1;
        return S_OK;
    }
    if (iequals(s, "false")) {
        out->i = 0;
        return S_OK;
    }
    // Blank text is a mismatch, unlike a VT_EMPTY source, which convert treats as zero.
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    // "&HFF" gives 255. All 64 bits are accepted, so sixteen F digits come out as -1 after the
    // cast.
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
    // Trailing characters such as those in "12abc" are refused. The second test catches text that
    // begins with a NUL, where nothing was parsed yet *end is zero.
    if (*end || end == s.c_str()) return DISP_E_TYPEMISMATCH;
    // ERANGE is also reported for underflow. The magnitude separates the two: "1e999" overflows,
    // while a result too small for a double is kept as zero or nearly zero.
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
        // NaN compares false with every bound, so without this test it would reach the integer
        // cast.
        if (std::isnan(n.d)) return DISP_E_OVERFLOW;
        // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. For a limit of 255,
        // 255.4 passes as 255, but 255.5 rounds to 256 and overflows.
        double r = std::nearbyint(n.d);
        if (r < static_cast<double>(lo) - 0.5 || r > static_cast<double>(hi) + 0.5) return DISP_E_OVERFLOW;
        // LLONG_MAX as a double rounds up to 2^63, so the check above would let 2^63 through, and
        // casting it to long long is undefined. -2^63 itself fits.
        if (r >= 9.2233720368547758e18 || r < -9.2233720368547758e18) return DISP_E_OVERFLOW;
        v = static_cast<long long>(r);
    }
    if (v < lo || v > hi) return DISP_E_OVERFLOW;
    *out = v;
    return S_OK;
}

std::string formatReal(double d, int digits) {
    // Negative zero also compares equal to 0, which keeps "-0" out of the text.
    if (d == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, d);
    return buf;
}

HRESULT toText(const VARIANT& v, USHORT flags, std::string* out) {
    switch (v.vt) {
    case VT_EMPTY: out->clear(); return S_OK;
    // This must come before the isInteger test, which would accept a VT_BOOL and ignore
    // VARIANT_ALPHABOOL.
    case VT_BOOL:
        *out = (flags & VARIANT_ALPHABOOL) ? (v.boolVal ? "True" : "False") : (v.boolVal ? "-1" : "0");
        return S_OK;
    // Seven digits match a float's precision: 0.1f prints as "0.1" instead of showing the digits
    // that widening to double exposes.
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

// Declared ahead because convert and defaultValue call each other.
HRESULT convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out, int depth);

// The value of an object's default member (DISPID_VALUE), converted.
HRESULT defaultValue(IUnknown* unk, USHORT flags, VARTYPE vt, VARIANT* out, int depth) {
    // depth starts at 0 and grows with each default member followed, so at most five are read in a
    // row. This stops an object whose default value is itself.
    if (!unk || (flags & VARIANT_NOVALUEPROP) || depth > 4) return DISP_E_TYPEMISMATCH;
    IDispatch* disp = nullptr;
    if (FAILED(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || !disp)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT value = emptyVariant();
    HRESULT hr = disp->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    disp->Release();
    // Whatever error the object reports, the caller sees a type mismatch.
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    hr = convert(value, flags, vt, out, depth + 1);
    // The result holds its own copy or reference by now, so the fetched value can be released.
    VariantClear(&value);
    return hr;
}

// Converts a by-value `src` into a fresh `out`.
HRESULT convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out, int depth) {
    *out = emptyVariant();
    // Equal types need a full copy, because src is borrowed and out must own its contents. It also
    // means the branches below see only differing types.
    if (src.vt == vt) return VariantCopy(out, &src);
    if (vt == VT_EMPTY) return S_OK;
    // Conversion from one interface type to another goes to QueryInterface further down; all other
    // targets need the object's value.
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
        // Tests for nonzero without rounding, so 0.4 is true, although it would become 0 in an
        // integer type.
        case VT_BOOL: out->boolVal = (n.isInt ? n.i != 0 : n.d != 0) ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_R4: {
            double d = n.isInt ? static_cast<double>(n.i) : n.d;
            // Infinities and NaN pass through to float; only finite values beyond its range are
            // refused.
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
            out->fltVal = static_cast<float>(d);
            break;
        }
        case VT_R8: out->dblVal = n.isInt ? static_cast<double>(n.i) : n.d; break;
        default: return DISP_E_BADVARTYPE;
        }
        if (FAILED(hr)) return hr;
        // The type is set last. On a range error out is still VT_EMPTY, whatever was written to
        // its value field.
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
        // A null pointer converts to a null pointer of the requested interface type.
        if (!unk) return S_OK;
        void* p = nullptr;
        if (FAILED(unk->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p))) {
            out->vt = VT_EMPTY;
            return DISP_E_TYPEMISMATCH;
        }
        // The reference that QueryInterface added now belongs to out.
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

// Overwrites without releasing, so it suits fresh storage; a variant that holds something needs
// VariantClear.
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
            // A locked array makes the call fail with the variant unchanged, so it still refers to
            // the array.
            if (HRESULT hr = SafeArrayDestroy(pvarg->parray); FAILED(hr)) return hr;
        } else if (pvarg->vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if (pvarg->vt == VT_DISPATCH || pvarg->vt == VT_UNKNOWN) {
            if (pvarg->punkVal) pvarg->punkVal->Release();
        }
    }
    // With the type reset, a second clear finds nothing to release.
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    if (pvargDest == pvargSrc) return S_OK;
    // Starts as a bitwise copy, whose owned contents are then replaced by duplicates. A failure on
    // the way returns before the destination has been touched.
    VARIANT copy = *pvargSrc;
    if (!(copy.vt & VT_BYREF)) {
        if (copy.vt & VT_ARRAY) {
            if (HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray); FAILED(hr)) return hr;
        } else if (copy.vt == VT_BSTR) {
            BSTR s = pvargSrc->bstrVal;
            // Copying by byte length keeps embedded NULs and odd lengths. A null string stays
            // null, and so is not mistaken for a failed allocation.
            copy.bstrVal = s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
            if (s && !copy.bstrVal) return E_OUTOFMEMORY;
        } else if (copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) {
            if (copy.punkVal) copy.punkVal->AddRef();
        }
    }
    // The destination is released only after the new reference or copy exists, since it may hold
    // the last reference to the same object.
    VariantClear(pvargDest);
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    VARIANT out;
    HRESULT hr;
    // Here the full vt is compared, so a by-reference source with the identical type is copied as
    // a reference, not followed.
    if (pvarSrc->vt == vt) {
        out = emptyVariant();
        hr = VariantCopy(&out, pvarSrc);
    } else if (vt & VT_BYREF) {
        return DISP_E_TYPEMISMATCH;
    } else {
        VARIANT value;
        // value borrows from the source and is deliberately never cleared.
        if (!dereference(*pvarSrc, &value)) return DISP_E_BADVARTYPE;
        hr = convert(value, wFlags, vt, &out, 0);
    }
    if (FAILED(hr)) {
        VariantClear(&out);
        return hr;
    }
    // Clearing comes after the conversion, so source and destination may be the same variant. The
    // assignment then hands over ownership, and out must not be cleared.
    VariantClear(pvargDest);
    *pvargDest = out;
    return S_OK;
}

}  // extern "C"
