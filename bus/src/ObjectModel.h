// Helpers shared by the classes of the object tree: held children, the count of live objects.
#pragma once

#include <ZunarCom/ZunarCom.h>
#include <com/dispatch.h>
#include <com/ptr.h>

#include <atomic>
#include <utility>

namespace bus {

// A property read: the value through its out-pointer.
template <class T, class V>
HRESULT ReturnValue(T* out, const V& value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// Objects of the tree and class factories alive in the process; DllCanUnloadNow reads it.
std::atomic<long>& LiveObjects();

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
    return S_OK;
}

}  // namespace bus
