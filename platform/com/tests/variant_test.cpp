/*
 * Exercises the Automation VARIANT and SAFEARRAY calls with small hand-built values and checks
 * results, error codes and ownership. The conversion table builds a source VARIANT with the
 * helpers, converts it, and compares the short text that describe makes of the outcome, so values
 * and failure codes are checked the same way. The array tests cover vectors the library allocates
 * and descriptors the caller lays out, whose feature flags decide how elements are typed, copied
 * and released. The tests share no state, so their order does not matter.
 */
#include <com/bstr.h>
#include <com/com.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

// Sets the tag but no payload. For a type that carries data the caller must fill the matching
// union member before the value is read, copied or cleared.
VARIANT make(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}
VARIANT i2(SHORT x) {
    VARIANT v = make(VT_I2);
    v.iVal = x;
    return v;
}
VARIANT i4(LONG x) {
    VARIANT v = make(VT_I4);
    v.lVal = x;
    return v;
}
VARIANT r4(float x) {
    VARIANT v = make(VT_R4);
    v.fltVal = x;
    return v;
}
VARIANT r8(double x) {
    VARIANT v = make(VT_R8);
    v.dblVal = x;
    return v;
}
VARIANT boolean(bool x) {
    VARIANT v = make(VT_BOOL);
    v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
// The returned VARIANT owns a newly allocated BSTR, so whoever receives it must release it with
// VariantClear.
VARIANT text(const char* s) {
    VARIANT v = make(VT_BSTR);
    v.bstrVal = com::BstrFromUtf8(s);
    return v;
}

// "TYPE:value" or the failure code in hex.
std::string describe(HRESULT hr, const VARIANT& v) {
    // A failed hr is reported without looking at v, whose content then has no bearing on the
    // result. The buffer is ample for the hex code and for %g output.
    char buf[64];
    if (FAILED(hr)) {
        // HRESULT is signed, and the cast makes it match %X. DISP_E_OVERFLOW prints as 0x8002000A
        // and DISP_E_TYPEMISMATCH as 0x80020005, the two codes the table expects.
        std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
        return buf;
    }
    switch (v.vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_UI1: return "UI1:" + std::to_string(v.bVal);
    case VT_I2: return "I2:" + std::to_string(v.iVal);
    case VT_I4: return "I4:" + std::to_string(v.lVal);
    // Prints the raw 16-bit value, so VARIANT_TRUE shows as -1, and a conversion that stored 1 for
    // true would be noticed.
    case VT_BOOL: return "BOOL:" + std::to_string(v.boolVal);
    case VT_R4: std::snprintf(buf, sizeof buf, "R4:%g", v.fltVal); return buf;
    case VT_R8: std::snprintf(buf, sizeof buf, "R8:%g", v.dblVal); return buf;
    case VT_BSTR: return "BSTR:" + com::Utf8FromBstr(v.bstrVal);
    default: return "vt " + std::to_string(v.vt);
    }
}

struct ChangeCase {
    // A function rather than a ready VARIANT: the source is built when its case runs, so a BSTR is
    // allocated and cleared within the same test body and not held in the static table.
    // Captureless lambdas convert to this pointer type.
    VARIANT (*src)();
    VARTYPE to;
    USHORT flags;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChangeCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << "to vt " << c.to << " gives " << c.expected; }

class ChangeType : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeType, Converts) {
    const ChangeCase& c = GetParam();
    VARIANT src = c.src();
    VARIANT dst;
    // VariantChangeType releases what the destination holds before storing the result, so dst
    // needs a valid tag first.
    VariantInit(&dst);
    HRESULT hr = VariantChangeType(&dst, &src, c.flags, c.to);
    EXPECT_EQ(describe(hr, dst), c.expected);
    VariantClear(&dst);
    VariantClear(&src);
}

// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and the string 4.5 gives 4. The
// range check follows the rounding, so 254.6 becomes 255 and still fits a byte, while 256 and -1
// overflow. VT_EMPTY converts to zero but VT_NULL is a type mismatch. A float turns into text with
// single-precision digits; widened to double first, 1.1f would show trailing digits. A boolean
// becomes -1 as text unless VARIANT_ALPHABOOL asks for the word.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeType,
    testing::Values(
        ChangeCase{[] { return i4(255); }, VT_UI1, 0, "UI1:255"},
        ChangeCase{[] { return i4(256); }, VT_UI1, 0, "0x8002000A"},
        ChangeCase{[] { return i2(-1); }, VT_UI1, 0, "0x8002000A"},
        ChangeCase{[] { return i4(40000); }, VT_I2, 0, "0x8002000A"},
        ChangeCase{[] { return r8(2.5); }, VT_I2, 0, "I2:2"}, ChangeCase{[] { return r8(3.5); }, VT_I2, 0, "I2:4"},
        ChangeCase{[] { return r8(-2.5); }, VT_I4, 0, "I4:-2"},
        ChangeCase{[] { return r4(254.6f); }, VT_UI1, 0, "UI1:255"},
        ChangeCase{[] { return r8(1e40); }, VT_R4, 0, "0x8002000A"}, ChangeCase{[] { return i4(7); }, VT_R8, 0, "R8:7"},
        ChangeCase{[] { return text(" 42 "); }, VT_I4, 0, "I4:42"},
        ChangeCase{[] { return text("4.5"); }, VT_I2, 0, "I2:4"},
        ChangeCase{[] { return text("&H1F"); }, VT_I2, 0, "I2:31"},
        ChangeCase{[] { return text("abc"); }, VT_I4, 0, "0x80020005"},
        ChangeCase{[] { return text(""); }, VT_I4, 0, "0x80020005"},
        ChangeCase{[] { return text("true"); }, VT_BOOL, 0, "BOOL:-1"},
        ChangeCase{[] { return boolean(true); }, VT_I2, 0, "I2:-1"},
        ChangeCase{[] { return i4(7); }, VT_BOOL, 0, "BOOL:-1"}, ChangeCase{[] { return i2(0); }, VT_BOOL, 0, "BOOL:0"},
        ChangeCase{[] { return make(VT_EMPTY); }, VT_I4, 0, "I4:0"},
        ChangeCase{[] { return make(VT_EMPTY); }, VT_BSTR, 0, "BSTR:"},
        ChangeCase{[] { return make(VT_NULL); }, VT_I4, 0, "0x80020005"},
        ChangeCase{[] { return i4(-5); }, VT_BSTR, 0, "BSTR:-5"},
        ChangeCase{[] { return r8(0.1); }, VT_BSTR, 0, "BSTR:0.1"},
        ChangeCase{[] { return r4(1.1f); }, VT_BSTR, 0, "BSTR:1.1"},
        ChangeCase{[] { return r8(1e20); }, VT_BSTR, 0, "BSTR:1E+20"},
        ChangeCase{[] { return boolean(true); }, VT_BSTR, 0, "BSTR:-1"},
        ChangeCase{[] { return boolean(false); }, VT_BSTR, VARIANT_ALPHABOOL, "BSTR:False"},
        ChangeCase{[] { return i4(1); }, VT_ARRAY | VT_UI1, 0, "0x80020005"},
        ChangeCase{[] { return i4(1); }, VT_EMPTY, 0, "EMPTY"}),
    [](const testing::TestParamInfo<ChangeCase>& paramInfo) { return "case_" + std::to_string(paramInfo.index); });

TEST(Variant, ByReferenceSourceIsReadThrough) {
    SHORT value = 300;
    VARIANT ref = make(VT_BYREF | VT_I2);
    // The VARIANT borrows the address of value, which must outlive it. There is nothing to clear.
    ref.piVal = &value;
    VARIANT dst;
    VariantInit(&dst);
    // dst is bound by reference and read inside describe, after the conversion has returned, so
    // the order in which the arguments are evaluated is harmless.
    EXPECT_EQ(describe(VariantChangeType(&dst, &ref, 0, VT_I4), dst), "I4:300");
    EXPECT_EQ(describe(VariantChangeType(&dst, &ref, 0, VT_UI1), dst), "0x8002000A");

    VARIANT inner = text("17");
    VARIANT refVar = make(VT_BYREF | VT_VARIANT);
    // Two steps are needed here: follow the pointer to the inner VARIANT, then parse its string.
    // The string still belongs to inner, so inner is cleared and refVar is not.
    refVar.pvarVal = &inner;
    EXPECT_EQ(describe(VariantChangeType(&dst, &refVar, 0, VT_I2), dst), "I2:17");
    VariantClear(&inner);
}

TEST(Variant, ChangeInPlaceReplacesTheValue) {
    VARIANT v = text("12");
    // Source and destination are the same object, so the string must be parsed before it is
    // released. Afterwards v holds a plain integer and needs no clearing.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I2), S_OK);
    EXPECT_EQ(describe(S_OK, v), "I2:12");
    VARIANT w = text("x");
    EXPECT_EQ(VariantChangeType(&w, &w, 0, VT_I2), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(describe(S_OK, w), "BSTR:x") << "a failed change leaves the value";
    VariantClear(&w);
}

// Counts its references; its default member gives 5.
struct Counted : IDispatch {
    // Starts at 1 for the reference the test itself holds. Release does not delete at zero, so the
    // object can live on the stack and its count can still be read.
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = this;
            // A pointer handed out by QueryInterface carries a reference that the caller must
            // release.
            ++refs;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Name lookup is not available, so a conversion has to ask Invoke for DISPID_VALUE directly.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
        *result = i4(5);
        return S_OK;
    }
};

TEST(Variant, ObjectsAreCountedByCopyAndClear) {
    Counted obj;
    VARIANT v = make(VT_DISPATCH);
    // Stored without AddRef: v borrows the test's own reference, and is therefore not cleared at
    // the end. Clearing it would take the count to 0.
    v.pdispVal = &obj;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_EQ(obj.refs, 2u);
    VARIANT n;
    VariantInit(&n);
    EXPECT_EQ(describe(VariantChangeType(&n, &v, 0, VT_I2), n), "I2:5") << "the default member's value";
    // The flag forbids reading the default member, which leaves an object with no route to a
    // number.
    EXPECT_EQ(VariantChangeType(&n, &v, VARIANT_NOVALUEPROP, VT_I2), DISP_E_TYPEMISMATCH);
    VariantClear(&copy);
    // Back at 1 means the copy gave up its reference and also that neither conversion above kept
    // one.
    EXPECT_EQ(obj.refs, 1u);
    EXPECT_EQ(copy.vt, VT_EMPTY);
}

TEST(SafeArray, VectorOfStrings) {
    // The arguments are the lower bound and the element count, so the valid indexes run from 1 to
    // 1 + 3 - 1 = 3.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(sa), 1u);
    LONG lb = 0, ub = 0;
    EXPECT_EQ(SafeArrayGetLBound(sa, 1, &lb), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(sa, 1, &ub), S_OK);
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 3);
    // Dimensions are numbered from 1, and a vector has just one.
    EXPECT_EQ(SafeArrayGetUBound(sa, 2, &ub), DISP_E_BADINDEX);
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(sa, &vt), S_OK);
    EXPECT_EQ(vt, VT_BSTR);

    BSTR s = com::BstrFromUtf8("two");
    LONG i = 2;
    // For a BSTR array the string pointer itself is passed, not its address, unlike the VARIANT
    // element further down.
    EXPECT_EQ(SafeArrayPutElement(sa, &i, s), S_OK);
    SysFreeString(s);  // the array keeps its own copy
    // These are the indexes just outside 1..3 at either end.
    for (LONG bad : {0, 4}) EXPECT_EQ(SafeArrayPutElement(sa, &bad, nullptr), DISP_E_BADINDEX);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(sa, &copy), S_OK);
    BSTR replaced = com::BstrFromUtf8("changed");
    // Changing the original after the copy shows that the copy is deep: its element 2 must still
    // read "two".
    EXPECT_EQ(SafeArrayPutElement(sa, &i, replaced), S_OK);
    SysFreeString(replaced);
    BSTR got = nullptr;
    EXPECT_EQ(SafeArrayGetElement(copy, &i, &got), S_OK);
    EXPECT_EQ(com::Utf8FromBstr(got), "two");
    // SafeArrayGetElement hands out a new BSTR, which the caller frees.
    SysFreeString(got);

    void* data = nullptr;
    // Access locks the array, and a locked array cannot be destroyed. One unaccess balances the
    // lock, a second has nothing to undo and fails, and then the destroy goes through.
    EXPECT_EQ(SafeArrayAccessData(sa, &data), S_OK);
    EXPECT_EQ(SafeArrayDestroy(sa), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(sa), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(sa), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(sa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArray, InVariantsOfBytesAndVariants) {
    VARIANT bytes = make(VT_ARRAY | VT_UI1);
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    BYTE* p = nullptr;
    ASSERT_EQ(SafeArrayAccessData(bytes.parray, reinterpret_cast<void**>(&p)), S_OK);
    // Fills 0, 10, 20, 30, so index 3 of the copy must read 30.
    for (int k = 0; k < 4; ++k) p[k] = static_cast<BYTE>(k * 10);
    SafeArrayUnaccessData(bytes.parray);

    VARIANT list = make(VT_ARRAY | VT_VARIANT);
    list.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG i = 1;
    VARIANT item = text("item");
    EXPECT_EQ(SafeArrayPutElement(list.parray, &i, &item), S_OK);
    // The array took its own copy of the VARIANT and its string, so this one is released
    // separately.
    VariantClear(&item);

    VARIANT c1, c2;
    VariantInit(&c1);
    VariantInit(&c2);
    ASSERT_EQ(VariantCopy(&c1, &bytes), S_OK);
    ASSERT_EQ(VariantCopy(&c2, &list), S_OK);
    EXPECT_NE(c1.parray, bytes.parray);
    LONG k = 3;
    BYTE b = 0;
    EXPECT_EQ(SafeArrayGetElement(c1.parray, &k, &b), S_OK);
    EXPECT_EQ(b, 30);
    VARIANT out;
    EXPECT_EQ(SafeArrayGetElement(c2.parray, &i, &out), S_OK);
    EXPECT_EQ(describe(S_OK, out), "BSTR:item");
    VariantClear(&out);
    // The originals are cleared before their copies. Had a copy shared an array or a string with
    // its original, the later clear would release it twice.
    for (VARIANT* v : {&bytes, &list, &c1, &c2}) EXPECT_EQ(VariantClear(v), S_OK);
}

// A descriptor the caller built, with the four bytes in front of it that FADF_HAVEVARTYPE names.
struct CallerArray {
    // Where SAFEARRAY needs 8-byte alignment, pad moves vartype to offset 4, right against sa at
    // offset 8. Without it the compiler would leave a gap between the two.
    uint32_t pad = 0;
    DWORD vartype = 0;
    SAFEARRAY sa{};
};
static_assert(offsetof(CallerArray, sa) - offsetof(CallerArray, vartype) == sizeof(DWORD));

TEST(SafeArray, CallerBuiltDescriptorsAreReadByTheirFeatures) {
    struct Case {
        const char* what;
        USHORT features;
        DWORD hidden;
        HRESULT hr;
        VARTYPE vt;
    };
    const Case cases[] = {
        {"auto with its type in front", FADF_AUTO | FADF_HAVEVARTYPE, VT_I2, S_OK, VT_I2},
        {"static strings", FADF_STATIC | FADF_BSTR, 0, S_OK, VT_BSTR},
        {"embedded variants", FADF_EMBEDDED | FADF_VARIANT, 0, S_OK, VT_VARIANT},
        {"objects with an interface", FADF_AUTO | FADF_HAVEIID | FADF_DISPATCH, 0, S_OK, VT_DISPATCH},
        {"unknowns", FADF_STATIC | FADF_UNKNOWN, 0, S_OK, VT_UNKNOWN},
        {"plain bytes, no type", FADF_STATIC, 0, E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        // Alone on the heap, so that a read further in front is caught under the sanitizer.
        auto* a = new CallerArray;
        a->vartype = c.hidden;
        a->sa.cDims = 1;
        a->sa.fFeatures = c.features;
        // A value that is no expected type, so a call that succeeds without writing vt is caught.
        VARTYPE vt = 0xFFFF;
        EXPECT_EQ(SafeArrayGetVartype(&a->sa, &vt), c.hr) << c.what;
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(vt, c.vt) << c.what;
        }
        delete a;
    }
    SAFEARRAY alone{};
    alone.cDims = 1;
    // No flag announces a type in front of the descriptor and none names an element kind, so the
    // call must fail without reading ahead of alone.
    alone.fFeatures = FADF_AUTO;
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(&alone, &vt), E_INVALIDARG);
}

TEST(SafeArray, CallerStorageIsClearedButNeverFreed) {
    for (USHORT owner : {FADF_AUTO, FADF_STATIC, FADF_EMBEDDED}) {
        BSTR strings[2] = {com::BstrFromUtf8("a"), com::BstrFromUtf8("b")};
        SAFEARRAY sa{};
        sa.cDims = 1;
        sa.fFeatures = static_cast<USHORT>(owner | FADF_BSTR);
        sa.cbElements = sizeof(BSTR);
        sa.pvData = strings;
        // The bound is the element count followed by the lower bound: two strings at indexes 0 and
        // 1.
        sa.rgsabound[0] = {2, 0};

        LONG i = 1;
        BSTR got = nullptr;
        ASSERT_EQ(SafeArrayGetElement(&sa, &i, &got), S_OK) << owner;
        EXPECT_EQ(com::Utf8FromBstr(got), "b");
        SysFreeString(got);
        SAFEARRAY* copy = nullptr;
        ASSERT_EQ(SafeArrayCopy(&sa, &copy), S_OK) << owner;
        VARTYPE vt = 0;
        EXPECT_EQ(SafeArrayGetVartype(copy, &vt), S_OK);
        EXPECT_EQ(vt, VT_BSTR);
        // The copy is a heap array of its own whatever the owner flag of the source, so destroying
        // it leaves strings untouched for the checks below.
        EXPECT_EQ(SafeArrayDestroy(copy), S_OK);

        EXPECT_EQ(SafeArrayDestroy(&sa), S_OK) << owner;  // would free the stack under the old rule
        EXPECT_EQ(strings[0], nullptr) << "elements are the array's own";
        EXPECT_EQ(strings[1], nullptr);
        // The descriptor still points at the caller's array: its strings are released and nulled,
        // but the storage stays in place.
        EXPECT_EQ(sa.pvData, static_cast<void*>(strings));
    }
}

TEST(SafeArray, PlainCallerDataCopiesAsBytes) {
    uint16_t words[3] = {7, 8, 9};
    SAFEARRAY sa{};
    sa.cDims = 1;
    sa.fFeatures = FADF_STATIC;
    sa.cbElements = sizeof words[0];
    sa.pvData = words;
    // Three elements from index 1, so index 3 is words[2], which holds 9.
    sa.rgsabound[0] = {3, 1};
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(&sa, &copy), S_OK);
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(copy, &vt), E_INVALIDARG) << "no type to keep";
    LONG i = 3;
    uint16_t w = 0;
    EXPECT_EQ(SafeArrayGetElement(copy, &i, &w), S_OK);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);

    // A size that does not fit what the elements own is refused.
    sa.fFeatures = FADF_STATIC | FADF_VARIANT;
    // cbElements is still 2, far less than a VARIANT. Taking the flag at its word would read well
    // beyond the six bytes of words.
    EXPECT_EQ(SafeArrayGetElement(&sa, &i, &w), E_INVALIDARG);
    EXPECT_EQ(SafeArrayCopy(&sa, &copy), E_INVALIDARG);
    // Destroy succeeds but must not clear the data as VARIANTs, which would write over words and
    // past its end.
    EXPECT_EQ(SafeArrayDestroy(&sa), S_OK);
    EXPECT_EQ(words[2], 9);
}

}  // namespace
