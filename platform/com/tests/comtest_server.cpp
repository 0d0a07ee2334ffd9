// The test server's class, factory and entry points.
#include "comtest_server.h"

#include <com/bstr.h>
#include <com/dispatch.h>
#include <com/inproc.h>

#include <iterator>
#include <new>

namespace {

// An object with a running total and a name, reachable through the ICalc slots and, by way of
// kDispTable, through Invoke. It owns name_ and shares no state with other instances.
class Calc final : public com::DispatchObject<Calc, ICalc, IID_ICalc> {
public:
    ~Calc() { SysFreeString(name_); }

    HRESULT get_Total(LONG* value) override {
        if (!value) return E_POINTER;
        *value = total_;
        return S_OK;
    }
    HRESULT put_Total(LONG value) override {
        total_ = value;
        return S_OK;
    }
    // The null check comes before the addition, so a refused call leaves total_ unchanged.
    HRESULT Add(LONG amount, LONG* total) override {
        if (!total) return E_POINTER;
        total_ += amount;
        *total = total_;
        return S_OK;
    }
    // Hands out a fresh copy that the caller must free. Passing the length keeps embedded zeros.
    HRESULT get_Name(BSTR* value) override {
        if (!value) return E_POINTER;
        *value = SysAllocStringLen(name_, SysStringLen(name_));
        return S_OK;
    }
    // The object keeps its own copy, so value stays the caller's to free.
    HRESULT put_Name(BSTR value) override {
        SysFreeString(name_);
        name_ = SysAllocStringLen(value, SysStringLen(value));
        return S_OK;
    }
    // The argument is both input and output: a SHORT of 21 comes back as 42 in the same place.
    HRESULT Twice(SHORT* value) override {
        if (!value) return E_POINTER;
        *value = static_cast<SHORT>(*value * 2);
        return S_OK;
    }
    HRESULT Fail() override { return E_ABORT; }

    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

private:
    com::LiveObject live_;
    LONG total_ = 0;
    BSTR name_ = nullptr;
};

// A property that can be read and written has two rows with one name and DISPID, which the invoke
// flags tell apart.
const com::DispMember Calc::kDispTable[] = {
    com::Get<&ICalc::get_Total>("Total", DISPID_Calc_Total, VT_I4),
    com::Put<&ICalc::put_Total>("Total", DISPID_Calc_Total, VT_I4),
    com::Method<&ICalc::Add, VT_I4>("Add", DISPID_Calc_Add, VT_I4),
    com::Get<&ICalc::get_Name>("Name", DISPID_Calc_Name, VT_BSTR),
    com::Put<&ICalc::put_Name>("Name", DISPID_Calc_Name, VT_BSTR),
    com::Method<&ICalc::Twice, VT_BYREF | VT_I2>("Twice", DISPID_Calc_Twice, VT_EMPTY),
    com::Method<&ICalc::Fail>("Fail", DISPID_Calc_Fail, VT_EMPTY),
};
// Must follow the table's definition, because sizeof needs the complete array.
const size_t Calc::kDispCount = sizeof kDispTable / sizeof kDispTable[0];

// QueryInterface adds the caller's reference and Release drops the one from creation. If the
// interface is refused, that Release is the last one and destroys the object.
HRESULT createCalc(REFIID riid, void** ppv) {
    auto* calc = new (std::nothrow) Calc;
    if (!calc) return E_OUTOFMEMORY;
    HRESULT hr = calc->QueryInterface(riid, ppv);
    calc->Release();
    return hr;
}

const com::ServerClass kClasses[] = {
    {&CLSID_ComTestCalc, &IID_ICalc, "ICalc", kComTestProgId, "ComTest Calc", &createCalc},
};

}  // namespace

com::Server& com::ThisServer() {
    static com::Server server{kClasses, std::size(kClasses), LIBID_ComTest, 1, 0, "ComTest"};
    return server;
}

COM_SERVER_ENTRY_POINTS()
