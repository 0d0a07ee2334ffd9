// Calls through IDispatch as a script makes them, and the arguments it passes.
#pragma once

#include <com/com.h>

#include <vector>

namespace bustest {

// Calls a member by name through IDispatch. `args` in declared order.
inline HRESULT CallByName(IDispatch* object, const char16_t* name, WORD flags, std::vector<VARIANT> args,
                          VARIANT* result) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    if (result) VariantInit(result);
    return object->Invoke(id, GUID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

inline VARIANT Byte(BYTE v) {
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_UI1;
    r.bVal = v;
    return r;
}
inline VARIANT Short(SHORT v) {
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_I2;
    r.iVal = v;
    return r;
}
inline VARIANT Object(IDispatch* v) {
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_DISPATCH;
    r.pdispVal = v;
    return r;
}

}  // namespace bustest
