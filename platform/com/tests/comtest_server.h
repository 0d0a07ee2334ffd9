// The test server: one class with a dual interface, used to prove registration and creation.
#pragma once

#include <com/com.h>

// {6F1C2A40-5B3D-4E21-9A7C-3D2E1F0A9B01}
constexpr CLSID CLSID_ComTestCalc = {0x6F1C2A40, 0x5B3D, 0x4E21, {0x9A, 0x7C, 0x3D, 0x2E, 0x1F, 0x0A, 0x9B, 0x01}};
// {6F1C2A41-5B3D-4E21-9A7C-3D2E1F0A9B01}
constexpr IID IID_ICalc = {0x6F1C2A41, 0x5B3D, 0x4E21, {0x9A, 0x7C, 0x3D, 0x2E, 0x1F, 0x0A, 0x9B, 0x01}};
// {6F1C2A42-5B3D-4E21-9A7C-3D2E1F0A9B01}
constexpr GUID LIBID_ComTest = {0x6F1C2A42, 0x5B3D, 0x4E21, {0x9A, 0x7C, 0x3D, 0x2E, 0x1F, 0x0A, 0x9B, 0x01}};
constexpr const char* kComTestProgId = "ComTest.Calc";

struct ICalc : IDispatch {
    virtual HRESULT get_Total(LONG* value) = 0;
    virtual HRESULT put_Total(LONG value) = 0;
    virtual HRESULT Add(LONG amount, LONG* total) = 0;  // Total += amount
    virtual HRESULT get_Name(BSTR* value) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    virtual HRESULT Twice(SHORT* value) = 0;  // doubles the referenced value
    virtual HRESULT Fail() = 0;               // always E_ABORT
};

enum : DISPID {
    DISPID_Calc_Total = 1,
    DISPID_Calc_Add = 2,
    DISPID_Calc_Name = 3,
    DISPID_Calc_Twice = 4,
    DISPID_Calc_Fail = 5,
};
