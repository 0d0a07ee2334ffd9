// Late binding for dual interfaces: a server class lists its members in a table and gets
// GetIDsOfNames/Invoke served from it, so every member works by name as well as by slot.
#pragma once

#include <com/com.h>

#include <atomic>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace com {

// Calls one member on `self` (the interface pointer). `args` are in declared order, already
// coerced: a by-value argument holds the declared type, a by-reference one is VT_BYREF|type.
// `result` has its vt preset to the declared result type (or VT_EMPTY).
using DispThunk = HRESULT (*)(void* self, VARIANT* args, VARIANT* result);

constexpr UINT kMaxDispArgs = 8;

struct DispMember {
    const char* name;  // matched case-insensitively
    DISPID id;
    WORD kind;       // one of DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT, _PROPERTYPUTREF
    VARTYPE result;  // VT_EMPTY when the member returns nothing
    UINT argc;
    VARTYPE args[kMaxDispArgs];  // VT_BYREF|type for by-reference arguments; VT_VARIANT for any value
    DispThunk thunk;
};

// Implemented in libcomrt.
HRESULT DispGetIDsOfNames(const DispMember* table, size_t count, LPOLESTR* names, UINT cNames, DISPID* ids);
HRESULT DispInvoke(void* self, const DispMember* table, size_t count, DISPID id, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

namespace detail {

template <class T>
T fromVariant(VARIANT& v);
template <>
inline BYTE fromVariant<BYTE>(VARIANT& v) {
    return v.bVal;
}
template <>
inline SHORT fromVariant<SHORT>(VARIANT& v) {
    return v.iVal;
}  // VT_I2 and VT_BOOL
template <>
inline LONG fromVariant<LONG>(VARIANT& v) {
    return v.lVal;
}
template <>
inline float fromVariant<float>(VARIANT& v) {
    return v.fltVal;
}
template <>
inline double fromVariant<double>(VARIANT& v) {
    return v.dblVal;
}
template <>
inline BSTR fromVariant<BSTR>(VARIANT& v) {
    return v.bstrVal;
}
template <>
inline VARIANT fromVariant<VARIANT>(VARIANT& v) {
    return v;
}

template <class T>
struct Arg {
    static T get(VARIANT& v) {
        if constexpr (std::is_pointer_v<T>) {
            using P = std::remove_pointer_t<T>;
            if constexpr (std::is_base_of_v<IUnknown, P>)
                return static_cast<T>(static_cast<void*>(v.pdispVal));  // object by value
            else if constexpr (std::is_same_v<P, VARIANT>)
                return (v.vt & VT_BYREF) ? v.pvarVal : &v;
            else
                return static_cast<T>(v.byref);  // by reference
        } else {
            return fromVariant<T>(v);
        }
    }
};

template <class T>
void toVariant(VARIANT& r, const T& value) {
    if constexpr (std::is_same_v<T, BYTE>)
        r.bVal = value;
    else if constexpr (std::is_same_v<T, SHORT>)
        r.iVal = value;
    else if constexpr (std::is_same_v<T, LONG>)
        r.lVal = value;
    else if constexpr (std::is_same_v<T, float>)
        r.fltVal = value;
    else if constexpr (std::is_same_v<T, double>)
        r.dblVal = value;
    else if constexpr (std::is_same_v<T, BSTR>)
        r.bstrVal = value;
    else if constexpr (std::is_same_v<T, VARIANT>)
        r = value;
    else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>)
        r.pdispVal = reinterpret_cast<IDispatch*>(value);
    else
        static_assert(sizeof(T) == 0, "unsupported result type");
}

template <class F>
struct MemberTraits;
template <class C, class... A>
struct MemberTraits<HRESULT (C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr size_t arity = sizeof...(A);
};

template <class T>
constexpr bool LastIsPointer() {
    if constexpr (T::arity == 0)
        return false;
    else
        return std::is_pointer_v<std::tuple_element_t<T::arity - 1, typename T::Args>>;
}

template <auto M, bool Retval, size_t... I>
HRESULT call(void* self, VARIANT* args, VARIANT* result, std::index_sequence<I...>) {
    using T = MemberTraits<decltype(M)>;
    auto* obj = static_cast<typename T::Class*>(self);
    if constexpr (Retval) {
        using Out = std::remove_pointer_t<std::tuple_element_t<T::arity - 1, typename T::Args>>;
        Out out{};
        HRESULT hr = (obj->*M)(Arg<std::tuple_element_t<I, typename T::Args>>::get(args[I])..., &out);
        if (SUCCEEDED(hr) && result) toVariant(*result, out);
        return hr;
    } else {
        (void)result;
        return (obj->*M)(Arg<std::tuple_element_t<I, typename T::Args>>::get(args[I])...);
    }
}

}  // namespace detail

// A thunk for member M. With Retval the last parameter is the result's out-pointer.
template <auto M, bool Retval>
HRESULT thunk(void* self, VARIANT* args, VARIANT* result) {
    using T = detail::MemberTraits<decltype(M)>;
    if constexpr (Retval && !detail::LastIsPointer<T>()) {
        // No out-pointer to return through; Method() never picks this thunk for such a member.
        (void)self, (void)args, (void)result;
        return E_UNEXPECTED;
    } else {
        constexpr size_t n = T::arity - (Retval ? 1 : 0);
        return detail::call<M, Retval>(self, args, result, std::make_index_sequence<n>{});
    }
}

// Table rows. Property gets always return through their last parameter.
template <auto M>
constexpr DispMember Get(const char* name, DISPID id, VARTYPE type) {
    return {name, id, DISPATCH_PROPERTYGET, type, 0, {}, &thunk<M, true>};
}
template <auto M>
constexpr DispMember Put(const char* name, DISPID id, VARTYPE type) {
    return {name, id, DISPATCH_PROPERTYPUT, VT_EMPTY, 1, {type}, &thunk<M, false>};
}
template <auto M>
constexpr DispMember PutRef(const char* name, DISPID id) {
    return {name, id, DISPATCH_PROPERTYPUTREF, VT_EMPTY, 1, {VT_DISPATCH}, &thunk<M, false>};
}
// A method; `result` VT_EMPTY means no out-pointer result.
template <auto M, VARTYPE... ArgTypes>
constexpr DispMember Method(const char* name, DISPID id, VARTYPE result) {
    return {name,
            id,
            DISPATCH_METHOD,
            result,
            sizeof...(ArgTypes),
            {ArgTypes...},
            result == VT_EMPTY ? &thunk<M, false> : &thunk<M, true>};
}

// Reference counting, QueryInterface and the four IDispatch members for a class implementing one
// dual interface. Derived provides:
//   static const com::DispMember kDispTable[];  static const size_t kDispCount;
// Declare Derived `final` (Release deletes through Derived, which has no virtual destructor) and
// give it no other base before this one (the thunks cast the interface pointer to the class).
// The runtime serves no type information: GetTypeInfoCount answers 0.
template <class Derived, class Interface, const IID& Iid>
class DispatchObject : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == Iid) {
            *ppv = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete static_cast<Derived*>(this);
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT cNames, LCID, DISPID* ids) override {
        return DispGetIDsOfNames(Derived::kDispTable, Derived::kDispCount, names, cNames, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                   UINT* argErr) override {
        return DispInvoke(static_cast<Interface*>(this), Derived::kDispTable, Derived::kDispCount, id, flags, params,
                          result, excepInfo, argErr);
    }

protected:
    DispatchObject() = default;
    ~DispatchObject() = default;

private:
    std::atomic<ULONG> refs_{1};  // the creator holds the first reference
};

}  // namespace com
