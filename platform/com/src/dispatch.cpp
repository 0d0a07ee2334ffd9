// GetIDsOfNames and Invoke served from a member table.
#include <com/dispatch.h>

#include <cstring>

namespace com {

namespace {

char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Matches without regard to ASCII case; other characters must be equal as they are. Both strings
// have to end together, since a zero against a character is a mismatch.
bool sameName(const OLECHAR* a, const char* b) {
    for (;; ++a, ++b) {
        char16_t x = fold(*a);
        // Through unsigned char, so that a byte of 0x80 or more is not sign-extended into a 0xFFxx
        // character.
        char16_t y = fold(static_cast<char16_t>(static_cast<unsigned char>(*b)));
        if (x != y) return false;
        if (!x) return true;
    }
}

VARIANT zeroed() {
    VARIANT v;
    std::memset(&v, 0, sizeof v);
    return v;
}

// Owned temporaries of one call, cleared at the end.
struct Temps {
    // One temporary per argument is enough: prepare adds at most one, and DispInvoke refuses a
    // member with more than kMaxDispArgs parameters before it prepares the first.
    VARIANT values[kMaxDispArgs];
    UINT count = 0;
    VARIANT* add() {
        values[count] = zeroed();
        return &values[count++];
    }
    ~Temps() {
        for (UINT i = 0; i < count; ++i) VariantClear(&values[i]);
    }
};

// An id may stand in several rows, such as a property's get and put, so a row must match the id
// and also share a bit with flags; the first such row wins.
const DispMember* findMember(const DispMember* table, size_t count, DISPID id, WORD flags, bool* idKnown) {
    *idKnown = false;
    for (size_t i = 0; i < count; ++i) {
        if (table[i].id != id) continue;
        *idKnown = true;
        if (table[i].kind & flags) return &table[i];
    }
    return nullptr;
}

// Prepares one argument in `slot` (declared type `type`) from the caller's `src`.
HRESULT prepare(VARTYPE type, VARIANT& src, VARIANT& slot, Temps& temps) {
    if (type == VT_VARIANT) {
        // A shallow copy: the slot borrows what the caller's variant owns, so slots are not
        // cleared after the call.
        slot = (src.vt == (VT_BYREF | VT_VARIANT) && src.pvarVal) ? *src.pvarVal : src;
        return S_OK;
    }
    if (type == (VT_BYREF | VT_VARIANT)) {
        if (src.vt == (VT_BYREF | VT_VARIANT) && src.pvarVal) {
            slot = src;
        } else {
            slot = zeroed();
            slot.vt = VT_BYREF | VT_VARIANT;
            slot.pvarVal = &src;
        }
        return S_OK;
    }
    if (type & VT_BYREF) {
        if (src.vt == type && src.byref) {
            slot = src;
            return S_OK;
        }
        VARTYPE base = static_cast<VARTYPE>(type & ~VT_BYREF);
        if (src.vt == (VT_BYREF | VT_VARIANT) && src.pvarVal && src.pvarVal->vt == base) {
            // The caller's variant holds the declared type: pass a reference to its value.
            slot = zeroed();
            slot.vt = type;
            slot.byref = &src.pvarVal->llVal;
            return S_OK;
        }
        // The member gets the address of a converted temporary, so what it stores there ends with
        // the call and does not reach the caller's variant.
        VARIANT* temp = temps.add();
        HRESULT hr = VariantChangeType(temp, &src, 0, base);
        if (FAILED(hr)) return hr;
        slot = zeroed();
        slot.vt = type;
        slot.byref = &temp->llVal;
        return S_OK;
    }
    if (src.vt == type) {
        slot = src;
        return S_OK;
    }
    VARIANT* temp = temps.add();
    HRESULT hr = VariantChangeType(temp, &src, 0, type);
    if (FAILED(hr)) return hr;
    // Temps still owns the converted value; the slot shares it until the call is over.
    slot = *temp;
    return S_OK;
}

}  // namespace

HRESULT DispGetIDsOfNames(const DispMember* table, size_t count, LPOLESTR* names, UINT cNames, DISPID* ids) {
    if (!names || !ids) return E_INVALIDARG;
    if (cNames == 0) return S_OK;
    HRESULT hr = S_OK;
    ids[0] = DISPID_UNKNOWN;
    if (names[0]) {
        for (size_t i = 0; i < count; ++i)
            if (sameName(names[0], table[i].name)) {
                ids[0] = table[i].id;
                break;
            }
    }
    if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    // The tables carry no parameter names.
    for (UINT i = 1; i < cNames; ++i) {
        // An extra name fails the call even when the member is known: asking for a member and one
        // parameter fills ids[0] yet returns DISP_E_UNKNOWNNAME.
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DispInvoke(void* self, const DispMember* table, size_t count, DISPID id, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
    bool idKnown = false;
    const DispMember* m = findMember(table, count, id, flags, &idKnown);
    if (!m) return DISP_E_MEMBERNOTFOUND;

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
    bool put = m->kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (params->cNamedArgs) {
        if (!params->rgdispidNamedArgs) return E_INVALIDARG;
        // The one named argument accepted is the new value of a property put, marked
        // DISPID_PROPERTYPUT. It comes as rgvarg[0] and so ends up last in args.
        if (!put || params->cNamedArgs != 1) return DISP_E_NONAMEDARGS;
        if (params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTFOUND;
    }
    if (params->cArgs != m->argc || m->argc > kMaxDispArgs) return DISP_E_BADPARAMCOUNT;

    Temps temps;
    VARIANT args[kMaxDispArgs];
    for (UINT i = 0; i < m->argc; ++i) {
        // With 3 arguments, args[0] comes from rgvarg[2] and args[2] from rgvarg[0]. On failure
        // argErr gets this rgvarg index, not the declared position.
        UINT pos = params->cArgs - 1 - i;  // rgvarg holds the arguments last first
        HRESULT hr = prepare(m->args[i], params->rgvarg[pos], args[i], temps);
        if (FAILED(hr)) {
            if (argErr) *argErr = pos;
            return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
        }
    }

    VARIANT local = zeroed();
    VARIANT* out = result ? result : &local;
    if (result) *result = zeroed();
    // The declared type is in place before the thunk runs. A VT_VARIANT result starts as VT_EMPTY
    // instead, because VT_VARIANT without VT_BYREF is not a type that a single VARIANT can hold.
    out->vt = m->result == VT_VARIANT ? VARTYPE(VT_EMPTY) : m->result;

    HRESULT hr;
    try {
        hr = m->thunk(self, args, m->result == VT_EMPTY ? nullptr : out);
    } catch (...) {
        hr = DISP_E_EXCEPTION;
    }
    if (FAILED(hr)) {
        *out = zeroed();
        if (excepInfo) {
            std::memset(excepInfo, 0, sizeof *excepInfo);
            excepInfo->scode = hr;
        }
        return hr;
    }
    // The caller did not ask for the result, so whatever it owns, such as a string, is released
    // here.
    if (!result) VariantClear(&local);
    return hr;
}

}  // namespace com
