// Helpers shared by the classes of the object tree: held children, the count of live objects.
#pragma once

#include <ZunarCom/ZunarCom.h>
#include <com/dispatch.h>
#include <com/ptr.h>

#include <atomic>
#include <type_traits>
#include <utility>

namespace bus {

// The interface identifiers with external linkage, as template arguments of com::DispatchObject.
inline constexpr IID kIID_ZunarComPort = IID__ZunarComPort;
inline constexpr IID kIID_PrinterPort = IID__PrinterPort;
inline constexpr IID kIID_SMBus = IID__SMBus;
inline constexpr IID kIID_DataPort = IID__DataPort;
inline constexpr IID kIID_StatusPort = IID__StatusPort;
inline constexpr IID kIID_ControlPort = IID__ControlPort;
inline constexpr IID kIID_USB = IID__USB;

// A dispatch row of a method without a result.
template <auto M, VARTYPE... ArgTypes>
constexpr com::DispMember VoidMethod(const char* name, DISPID id) {
    return {name, id, DISPATCH_METHOD, VT_EMPTY, sizeof...(ArgTypes), {ArgTypes...}, &com::thunk<M, false>};
}

// Objects of the tree and class factories alive in the process; DllCanUnloadNow reads it.
std::atomic<long>& LiveObjects();

// Set once an object whose lifetime is not counted (SMBusProtocall, EEPROM) has been created: the
// module then stays loaded.
void PinModule();

// A member of each tree class: counts the object while it lives.
struct LiveObject {
    LiveObject() { ++LiveObjects(); }
    ~LiveObject() { --LiveObjects(); }
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};

// A property read of a held child: a further reference to the same object (nothing when none).
template <class I>
HRESULT GetChild(const com::Ptr<I>& held, I** out) {
    if (!out) return E_POINTER;
    *out = held.get();
    if (*out) (*out)->AddRef();
    return S_OK;
}

// A set by reference: holds the new object (asked for its interface) and releases the old one.
template <class I, const IID& Iid>
HRESULT PutRefChild(com::Ptr<I>& held, I* value) {
    com::Ptr<I> next;
    if (value) {
        HRESULT hr = value->QueryInterface(Iid, next.putVoid());
        if (FAILED(hr)) return hr;
    }
    held = std::move(next);
    return S_OK;
}

// Takes over the reference returned by a Create* function.
template <class I, class Fn>
HRESULT CreateChild(Fn create, com::Ptr<I>& into) {
    I* p = nullptr;
    HRESULT hr = create(&p);
    if (FAILED(hr)) return hr;
    if (!p) return E_UNEXPECTED;
    into = com::Ptr<I>::attach(p);
    if constexpr (std::is_same_v<I, _EEPROM> || std::is_same_v<I, _SMBusProtocall>) PinModule();
    return S_OK;
}

}  // namespace bus
