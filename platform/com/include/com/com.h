// A small COM runtime: the types, interfaces and functions that in-process servers and their
// clients use. Layouts follow the Windows ABI of these types on 64-bit systems.
#pragma once

#include <cstddef>
#include <cstdint>

// Defines the binary contract shared by servers and clients: fixed-width scalar types, status
// codes, the tagged VARIANT with its strings and arrays, the base interfaces, and the C functions
// that work on them. A client asks CoCreateInstance for a class, gets an interface pointer back,
// and calls it by vtable slot or, through IDispatch, by name with arguments packed as VARIANTs.
// Widths are spelled out because a plain long is 64 bits on many 64-bit systems, whereas LONG must
// stay 32. Field order, member order and numeric values are all part of the contract, so changing
// one breaks binaries built against it.
typedef int32_t HRESULT;
typedef int32_t SCODE;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint16_t WORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t BOOL;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// The same C++ type as SHORT, so overloads and templates can't tell them apart; only the VARIANT
// tag (VT_BOOL or VT_I2) does. BOOL is a separate 32-bit type.
typedef int16_t VARIANT_BOOL;
typedef uint16_t VARTYPE;
typedef char16_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
// To the compiler this is just an OLECHAR pointer, so a literal or ordinary buffer is accepted
// silently. It lacks the length prefix, though, and must not reach SysFreeString or SysStringLen.
typedef OLECHAR* BSTR;
typedef int32_t DISPID;
typedef DISPID MEMBERID;
typedef uint32_t LCID;
typedef double DATE;

// All 16 bits set. Test a flag against VARIANT_FALSE, because another nonzero value such as 1 does
// not equal VARIANT_TRUE.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// Being inline, the constant is one object with external linkage across the program, as with the
// IIDs below; that lets a header use such a constant as a reference template argument.
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// HRESULT codes (values as on Windows).
constexpr HRESULT S_OK = 0;
// A success code: SUCCEEDED(S_FALSE) is true, so a caller that cares must compare with S_OK.
constexpr HRESULT S_FALSE = 1;
// The cast turns the set top bit into a negative number, here -2147467263, which is what FAILED
// tests for.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
// The 0x8007 codes carry a Win32 error number in their low 16 bits: 5 here, then 6, 14 and 87.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802B);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// VARIANT types.
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    // A flag added to an element type: an array of VT_I4 is 0x2003, and a reference to such an
    // array is 0x6003. The OR yields an integer, so storing it in a vt may need a cast to VARTYPE.
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    // Strips both flags: 0x6003 & 0x0FFF leaves 3, VT_I4.
    VT_TYPEMASK = 0x0FFF,
};

struct IUnknown;
struct IDispatch;
struct ITypeInfo;

// The last valid index is lLbound + cElements - 1: four elements from -128 end at -125. With no
// elements it is one below the lower bound.
struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    // Declared with one entry but sized by cDims: a descriptor with more dimensions is allocated
    // larger, so sizeof(SAFEARRAY) covers just the one-dimensional case.
    SAFEARRAYBOUND rgsabound[1];
};

// Features of a descriptor. With FADF_HAVEVARTYPE the element type is the 32-bit value just in
// front of the descriptor, with FADF_HAVEIID the interface's IID the 16 bytes in front of it.
// FADF_AUTO, FADF_STATIC and FADF_EMBEDDED: the caller owns the descriptor and the data.
constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_RECORD = 0x0020;
constexpr USHORT FADF_HAVEIID = 0x0040;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

// vt says which union member is valid; reading another one reinterprets the bits. Plain assignment
// copies pointers without duplicating what they own, so after a bitwise move the source must be
// reset with VariantInit, or the same string or array would be freed twice.
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
        // Two pointers make this the widest member: 8 bytes of header plus 16 give the 24 asserted
        // below.
        struct {
            void* pvRecord;
            void* pRecInfo;
        } brecVal;
    };
};
typedef VARIANT VARIANTARG;
static_assert(sizeof(VARIANT) == 24, "VARIANT keeps its Windows layout");

struct DISPPARAMS {
    // A call f(a, b, c) puts c in rgvarg[0] and a in rgvarg[2].
    VARIANTARG* rgvarg;  // arguments in reverse order
    // A property put names its new value with DISPID_PROPERTYPUT. Named arguments come first in
    // rgvarg, so that value is at index 0.
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    // The three strings are allocated by the callee and freed by the caller with SysFreeString.
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

// These are bits, and a caller may combine them: a method call and a property get look alike in
// some scripting languages, which then pass 0x3.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
// 0x1 | 0x2 | 0x4 | 0x10; the last bit has no constant of its own here.
constexpr DWORD CLSCTX_ALL = 0x17;

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Interfaces: pure virtual members in slot order, no destructors (they would shift slots).
struct IUnknown {
    // On success the returned pointer carries a reference that the caller must release; when the
    // interface is not supported, *ppv is set to null.
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    // The object may be gone once this returns, so the pointer must not be used again unless the
    // caller holds another reference.
    virtual ULONG Release() = 0;
};

// Takes slots 3 to 6 after the three of IUnknown, so a dual interface's own members start at slot
// 7.
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

struct IClassFactory : IUnknown {
    // A non-null pUnkOuter asks for aggregation; a class without support for it answers
    // CLASS_E_NOAGGREGATION.
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};

// Entry points of an in-process server.
typedef HRESULT (*PFN_DllGetClassObject)(REFCLSID rclsid, REFIID riid, void** ppv);
// S_OK means the library may be unloaded and S_FALSE that it is still in use. Both are success
// codes, so SUCCEEDED can't tell them apart.
typedef HRESULT (*PFN_DllCanUnloadNow)();
typedef HRESULT (*PFN_DllRegisterServer)();
typedef HRESULT (*PFN_DllUnregisterServer)();

extern "C" {

// Strings: UTF-16, with the 32-bit byte length stored just before the characters and a zero after them.
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch);
// The length is in bytes and may be odd: a 5-byte string has SysStringByteLen 5 and SysStringLen
// 2.
BSTR SysAllocStringByteLen(const char* psz, UINT len);
int SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);  // 0 for a null BSTR
UINT SysStringByteLen(BSTR bstr);

// Variants.
constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
constexpr USHORT VARIANT_ALPHABOOL = 0x2;
// Sets the variant to VT_EMPTY without freeing its old content, so use it on fresh storage or
// after ownership has moved; VariantClear is the one that releases.
void VariantInit(VARIANTARG* pvarg);
HRESULT VariantClear(VARIANTARG* pvarg);
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Converts to `vt` (a by-reference source is read through); pvargDest may be pvarSrc. Numbers round
// half to even; out-of-range values give DISP_E_OVERFLOW, impossible conversions DISP_E_TYPEMISMATCH.
// VARIANT_ALPHABOOL makes a Boolean read as "True"/"False" instead of "-1"/"0".
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);

// One-dimensional safe arrays (of VT_UI1, VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL, VT_BSTR, VT_VARIANT, ...).
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
UINT SafeArrayGetDim(SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
// Locks the array while the pointer is in use; pair each successful call with
// SafeArrayUnaccessData.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// Indices count from the array's lower bound, not from 0. The element is copied out, so a BSTR
// obtained this way is the caller's to free.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);

// Class creation through the registry (HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32).
HRESULT CoInitialize(void* pvReserved);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, void** ppv);
void CoFreeUnusedLibraries();
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
// cchMax counts characters including the final zero: 38 for the braced text plus 1, so 39 is the
// smallest buffer that works.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"

}  // extern "C"
