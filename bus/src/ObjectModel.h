// Helpers shared by the classes of the object tree: held children, the count of live objects.
#pragma once

#include <ZunarCom/ZunarCom.h>
#include <com/dispatch.h>
#include <com/inproc.h>
#include <com/ptr.h>

#include <utility>

namespace bus {

// A property read: the value through its out-pointer.
template <class T, class V>
HRESULT ReturnValue(T* out, const V& value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// A member of each tree class: counts the object while it lives.
using com::LiveObject;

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
