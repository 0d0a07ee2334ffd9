// VariantChangeType on variants built from the input: every source type by value, by reference
// and in one-dimensional arrays, converted to any type at all (also in place). A conversion that
// succeeds gives the type asked for; nothing leaks or is read out of bounds.
#include <com/com.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const VARTYPE kValueTypes[] = {VT_EMPTY, VT_NULL, VT_I2,    VT_I4,   VT_R4,   VT_R8,       VT_CY,
                               VT_DATE,  VT_BSTR, VT_ERROR, VT_BOOL, VT_I1,   VT_UI1,      VT_UI2,
                               VT_UI4,   VT_I8,   VT_UI8,   VT_INT,  VT_UINT, VT_DISPATCH, VT_UNKNOWN};

struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    uint8_t shape = in.byte();
    VARTYPE base = kValueTypes[in.byte() % (sizeof kValueTypes / sizeof kValueTypes[0])];
    VARTYPE target = in.word();
    USHORT flags = in.byte() & 0x3;
    bool inPlace = shape & 0x10;
    uint8_t value[8] = {};
    for (uint8_t& b : value) b = in.byte();

    // The value itself; a string takes the rest of the input.
    VARIANT plain;
    VariantInit(&plain);
    plain.vt = base;
    if (base == VT_BSTR) {
        plain.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(in.p), static_cast<UINT>(in.n));
    } else if (base != VT_DISPATCH && base != VT_UNKNOWN) {
        std::memcpy(&plain.llVal, value, sizeof value);
    }

    VARIANT src;
    VariantInit(&src);
    VARIANT inner;
    VariantInit(&inner);
    SAFEARRAY* array = nullptr;
    switch (shape % 4) {
    case 0:  // by value: src owns the string
        src = plain;
        VariantInit(&plain);
        break;
    case 1:  // by reference to the value
        if (base == VT_EMPTY || base == VT_NULL) {
            src = plain;
            VariantInit(&plain);
            break;
        }
        src.vt = static_cast<VARTYPE>(base | VT_BYREF);
        src.byref = &plain.llVal;
        break;
    case 2:  // by reference to a variant holding it
        src.vt = VT_BYREF | VT_VARIANT;
        src.pvarVal = &plain;
        break;
    case 3:  // an array of the type
        if (base == VT_EMPTY || base == VT_NULL) break;
        array = SafeArrayCreateVector(base, static_cast<LONG>(value[0]) - 128, value[1] % 5);
        if (array) {
            src.vt = static_cast<VARTYPE>(base | VT_ARRAY);
            src.parray = array;
        }
        break;
    }

    VARIANT dst;
    VariantInit(&dst);
    VARIANT* out = inPlace ? &src : &dst;
    HRESULT hr = VariantChangeType(out, &src, flags, target);
    if (SUCCEEDED(hr) && out->vt != target) std::abort();
    VariantClear(&dst);
    VariantClear(&src);  // owns what it holds by value (or the result, in place)
    VariantClear(&plain);
    return 0;
}
