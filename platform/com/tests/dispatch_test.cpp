/*
 * Drives a dual interface through Invoke and GetIDsOfNames to check what com::DispatchObject makes
 * of a member table. The fixture builds a Thing, and its call() packs arguments into DISPPARAMS
 * the way a scripting client would, runs Invoke and keeps the outcome in result and argErr. Tests
 * then compare those two, the returned HRESULT and the fields of the Thing itself. Ownership
 * matters throughout: call() clears the arguments it is given and the previous result.
 */
#include <com/bstr.h>
#include <com/dispatch.h>
#include <com/ptr.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// {3C1B0E10-77A2-4F0B-8C61-5A4D3E2F1B00}
constexpr IID IID_IThing = {0x3C1B0E10, 0x77A2, 0x4F0B, {0x8C, 0x61, 0x5A, 0x4D, 0x3E, 0x2F, 0x1B, 0x00}};

// The members cover different argument kinds: small integers, floats, strings, by-reference
// values, whole variants and objects, plus two that fail.
struct IThing : IDispatch {
    virtual HRESULT get_Level(SHORT* v) = 0;
    virtual HRESULT put_Level(SHORT v) = 0;
    virtual HRESULT get_On(VARIANT_BOOL* v) = 0;
    virtual HRESULT Scale(float f, double* r) = 0;
    virtual HRESULT Join(BSTR a, BSTR b, BSTR* r) = 0;
    virtual HRESULT Bump(BYTE* b) = 0;
    virtual HRESULT Fill(VARIANT* v) = 0;
    virtual HRESULT Echo(VARIANT v, VARIANT* r) = 0;
    virtual HRESULT putref_Peer(IDispatch* p) = 0;
    virtual HRESULT get_Peer(IDispatch** p) = 0;
    virtual HRESULT Throw() = 0;
    virtual HRESULT Refuse() = 0;
};

// Implements the members with as little logic as possible, so a wrong outcome points at the
// dispatch layer. level and peer are public for tests to inspect directly.
class Thing final : public com::DispatchObject<Thing, IThing, IID_IThing> {
public:
    HRESULT get_Level(SHORT* v) override {
        *v = level;
        return S_OK;
    }
    HRESULT put_Level(SHORT v) override {
        level = v;
        return S_OK;
    }
    HRESULT get_On(VARIANT_BOOL* v) override {
        *v = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT Scale(float f, double* r) override {
        *r = level * f;
        return S_OK;
    }
    // The order of a and b shows in the result, which reveals arguments passed in the wrong order.
    // The caller owns the new string.
    HRESULT Join(BSTR a, BSTR b, BSTR* r) override {
        *r = com::BstrFromUtf8(com::Utf8FromBstr(a) + com::Utf8FromBstr(b));
        return S_OK;
    }
    HRESULT Bump(BYTE* b) override {
        ++*b;
        return S_OK;
    }
    // The target may already own a string or object, so it is cleared before being overwritten.
    HRESULT Fill(VARIANT* v) override {
        VariantClear(v);
        v->vt = VT_BSTR;
        v->bstrVal = com::BstrFromUtf8("filled");
        return S_OK;
    }
    // VariantCopy clears its destination first, so r must be initialised or it would try to free
    // garbage.
    HRESULT Echo(VARIANT v, VARIANT* r) override {
        VariantInit(r);
        return VariantCopy(r, &v);
    }
    HRESULT putref_Peer(IDispatch* p) override {
        peer = p;
        return S_OK;
    }
    // The returned pointer carries a reference of its own, which the receiver releases, here by
    // clearing the result variant.
    HRESULT get_Peer(IDispatch** p) override {
        *p = peer;
        if (peer) peer->AddRef();
        return S_OK;
    }
    HRESULT Throw() override { throw std::runtime_error("escaped"); }
    HRESULT Refuse() override { return E_ACCESSDENIED; }

    static const com::DispMember kDispTable[];
    static const size_t kDispCount;
    SHORT level = 3;
    IDispatch* peer = nullptr;  // not held
};

// The values count up from 1, so kRefuse is 10 and an id such as 99 matches no row.
enum : DISPID { kLevel = 1, kOn, kScale, kJoin, kBump, kFill, kEcho, kPeer, kThrow, kRefuse };

// For methods the template arguments after the member give the parameter types, and the last
// argument gives the result type, VT_EMPTY when there is none. On has no put row and Peer has a
// putref row but no plain put row; tests rely on the missing put for On.
const com::DispMember Thing::kDispTable[] = {
    com::Get<&IThing::get_Level>("Level", kLevel, VT_I2),
    com::Put<&IThing::put_Level>("Level", kLevel, VT_I2),
    com::Get<&IThing::get_On>("On", kOn, VT_BOOL),
    com::Method<&IThing::Scale, VT_R4>("Scale", kScale, VT_R8),
    com::Method<&IThing::Join, VT_BSTR, VT_BSTR>("Join", kJoin, VT_BSTR),
    com::Method<&IThing::Bump, VT_BYREF | VT_UI1>("Bump", kBump, VT_EMPTY),
    com::Method<&IThing::Fill, VT_BYREF | VT_VARIANT>("Fill", kFill, VT_EMPTY),
    com::Method<&IThing::Echo, VT_VARIANT>("Echo", kEcho, VT_VARIANT),
    com::PutRef<&IThing::putref_Peer>("Peer", kPeer),
    com::Get<&IThing::get_Peer>("Peer", kPeer, VT_DISPATCH),
    com::Method<&IThing::Throw>("Throw", kThrow, VT_EMPTY),
    com::Method<&IThing::Refuse>("Refuse", kRefuse, VT_EMPTY),
};
const size_t Thing::kDispCount = sizeof kDispTable / sizeof kDispTable[0];

VARIANT i4(LONG x) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = x;
    return v;
}
// The variant owns the new string, so it has to be cleared once; call() does so for its arguments.
VARIANT text(const char* s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = com::BstrFromUtf8(s);
    return v;
}

// Fixture with one Thing seen two ways: thing reaches its fields and ptr makes the interface
// calls. attach() takes over the creation reference, so ptr alone keeps the object alive. thing
// must stay declared before ptr, whose initialiser reads it.
class Dispatch : public testing::Test {
protected:
    Thing* thing = new Thing;
    com::Ptr<IThing> ptr = com::Ptr<IThing>::attach(thing);
    VARIANT result;
    // Starts at a value no test expects, so a reported index of 0 is known to have been written.
    UINT argErr = 99;
    Dispatch() { VariantInit(&result); }
    ~Dispatch() override { VariantClear(&result); }

    // Arguments in declared order; reversed into rgvarg as callers do.
    HRESULT call(DISPID id, WORD flags, std::vector<VARIANT> args, bool put = false) {
        // Only this reversed bitwise copy is cleared below, never args as well, so each string is
        // freed once.
        std::vector<VARIANT> rev(args.rbegin(), args.rend());
        // A property put marks its new value with this one named argument; other calls pass none.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS p{rev.data(), put ? &named : nullptr, static_cast<UINT>(rev.size()), put ? 1u : 0u};
        // Frees what the previous call returned, so one test can call repeatedly without leaking.
        VariantClear(&result);
        HRESULT hr = ptr->Invoke(id, GUID_NULL, 0, flags, &p, &result, nullptr, &argErr);
        // Arguments are cleared whether or not Invoke succeeded, so a test must not use an owned
        // argument afterwards. By-reference variants leave the data they point to alone.
        for (VARIANT& v : rev) VariantClear(&v);
        return hr;
    }
    DISPID id(const char16_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        // A start value that is no member's id, so an id left unwritten fails the comparison in
        // the test.
        DISPID d = 12345;
        EXPECT_EQ(ptr->GetIDsOfNames(GUID_NULL, names, 1, 0, &d), S_OK);
        return d;
    }
};

TEST_F(Dispatch, NamesMatchCaseInsensitively) {
    EXPECT_EQ(id(u"Level"), kLevel);
    EXPECT_EQ(id(u"SCALE"), kScale);
    EXPECT_EQ(id(u"peer"), kPeer);
    // One letter more than Level: names must match in full, not by prefix.
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Levels")};
    DISPID d = 0;
    EXPECT_EQ(ptr->GetIDsOfNames(GUID_NULL, unknown, 1, 0, &d), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(d, DISPID_UNKNOWN);
    // Names after the first stand for parameters. The table holds no parameter names, so the
    // second is unknown, yet the member's own id is still delivered.
    LPOLESTR withArg[] = {const_cast<LPOLESTR>(u"Join"), const_cast<LPOLESTR>(u"a")};
    DISPID two[2];
    EXPECT_EQ(ptr->GetIDsOfNames(GUID_NULL, withArg, 2, 0, two), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(two[0], kJoin);
    EXPECT_EQ(two[1], DISPID_UNKNOWN);
}

TEST_F(Dispatch, GetsAnswerMethodAndPropertyGetFlags) {
    // Clients that cannot tell a property read from a call without arguments send both flags, and
    // a getter has to answer.
    ASSERT_EQ(call(kLevel, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 3);
    ASSERT_EQ(call(kOn, DISPATCH_PROPERTYGET, {}), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    // The text is converted to a float first, then 3 * 1.5 gives 4.5.
    ASSERT_EQ(call(kScale, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {text("1.5")}), S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_DOUBLE_EQ(result.dblVal, 4.5);
}

TEST_F(Dispatch, PutCoercesTheValue) {
    EXPECT_EQ(call(kLevel, DISPATCH_PROPERTYPUT, {text("12")}, true), S_OK);
    EXPECT_EQ(thing->level, 12);
    VARIANT half;
    VariantInit(&half);
    half.vt = VT_R8;
    // 2.5 lies midway between 2 and 3 and goes to the even neighbour, 2; rounding half up would
    // give 3.
    half.dblVal = 2.5;
    EXPECT_EQ(call(kLevel, DISPATCH_PROPERTYPUT, {half}, true), S_OK);
    EXPECT_EQ(thing->level, 2) << "half to even";
    // 70000 is above the SHORT limit of 32767. The conversion fails before the setter runs, so
    // level keeps its 2.
    EXPECT_EQ(call(kLevel, DISPATCH_PROPERTYPUT, {i4(70000)}, true), DISP_E_OVERFLOW);
    EXPECT_EQ(argErr, 0u);
    EXPECT_EQ(thing->level, 2);
}

TEST_F(Dispatch, ArgumentsArriveInDeclaredOrder) {
    ASSERT_EQ(call(kJoin, DISPATCH_METHOD, {text("ab"), text("cd")}), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(com::Utf8FromBstr(result.bstrVal), "abcd");
    // Numbers are turned into text for BSTR parameters, so 1 and -2 join to "1-2".
    ASSERT_EQ(call(kJoin, DISPATCH_METHOD, {i4(1), i4(-2)}), S_OK);
    EXPECT_EQ(com::Utf8FromBstr(result.bstrVal), "1-2");
}

TEST_F(Dispatch, WrongCountOrTypeIsRefused) {
    EXPECT_EQ(call(kJoin, DISPATCH_METHOD, {text("a")}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(kLevel, DISPATCH_PROPERTYGET, {i4(1)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(kScale, DISPATCH_METHOD, {text("abc")}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    VARIANT obj;
    VariantInit(&obj);
    obj.vt = VT_DISPATCH;
    obj.pdispVal = nullptr;
    // An object, here a null one, does not convert to a string. With two arguments reversed, the
    // first declared one sits at rgvarg[1], hence the expected argErr of 1.
    EXPECT_EQ(call(kJoin, DISPATCH_METHOD, {obj, text("x")}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 1u) << "rgvarg index of the first argument";
    EXPECT_EQ(result.vt, VT_EMPTY);
}

// An id alone does not select a member; the flags must also fit a row of that kind. On is
// read-only, Join is not a property, and Level does not answer a plain method call.
TEST_F(Dispatch, UnknownMembersAndKinds) {
    EXPECT_EQ(call(99, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(call(kOn, DISPATCH_PROPERTYPUT, {i4(1)}, true), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(call(kJoin, DISPATCH_PROPERTYGET, {text("a"), text("b")}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(call(kLevel, DISPATCH_METHOD, {i4(1)}, true), DISP_E_MEMBERNOTFOUND);
}

TEST_F(Dispatch, ByReferenceArguments) {
    BYTE b = 41;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_UI1;
    ref.pbVal = &b;
    ASSERT_EQ(call(kBump, DISPATCH_METHOD, {ref}), S_OK);
    EXPECT_EQ(b, 42) << "the caller's byte itself";
    // The temporary goes from 5 to 6 and is dropped, so the caller sees only success.
    EXPECT_EQ(call(kBump, DISPATCH_METHOD, {i4(5)}), S_OK) << "a value goes through a temporary";
    // 500 does not fit a BYTE, whose limit is 255.
    EXPECT_EQ(call(kBump, DISPATCH_METHOD, {i4(500)}), DISP_E_OVERFLOW);

    // Fill replaces this integer with a string through the reference. call() clears refVar but not
    // what it points to, so target is still readable and the test must clear it.
    VARIANT target = i4(1);
    VARIANT refVar;
    VariantInit(&refVar);
    refVar.vt = VT_BYREF | VT_VARIANT;
    refVar.pvarVal = &target;
    ASSERT_EQ(call(kFill, DISPATCH_METHOD, {refVar}), S_OK);
    EXPECT_EQ(target.vt, VT_BSTR);
    EXPECT_EQ(com::Utf8FromBstr(target.bstrVal), "filled");
    VariantClear(&target);
}

TEST_F(Dispatch, VariantArgumentsTakeAnyValue) {
    ASSERT_EQ(call(kEcho, DISPATCH_METHOD, {text("same")}), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(com::Utf8FromBstr(result.bstrVal), "same");
    ASSERT_EQ(call(kEcho, DISPATCH_METHOD, {i4(9)}), S_OK);
    // The value arrives with its own type, not converted to some common one.
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 9);
}

TEST_F(Dispatch, ObjectPropertiesByReference) {
    Thing* other = new Thing;
    VARIANT obj;
    VariantInit(&obj);
    obj.vt = VT_DISPATCH;
    obj.pdispVal = other;
    // One reference for the argument that call() clears, besides the creation reference released
    // at the end.
    other->AddRef();  // call() clears its arguments
    EXPECT_EQ(call(kPeer, DISPATCH_PROPERTYPUTREF, {obj}, true), S_OK);
    EXPECT_EQ(thing->peer, other);
    ASSERT_EQ(call(kPeer, DISPATCH_PROPERTYGET, {}), S_OK);
    EXPECT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(result.pdispVal, static_cast<IDispatch*>(other));
    // Drops the reference that get_Peer added, so the Release below is the last one.
    VariantClear(&result);
    // peer holds no reference, so it is reset before the object it points to goes away.
    thing->peer = nullptr;
    other->Release();
}

TEST_F(Dispatch, FailuresComeBackAsTheirCodes) {
    EXCEPINFO info;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Invoke is called directly because call() passes no EXCEPINFO.
    EXPECT_EQ(ptr->Invoke(kRefuse, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, &info, nullptr), E_ACCESSDENIED);
    EXPECT_EQ(info.scode, E_ACCESSDENIED);
    EXPECT_EQ(call(kThrow, DISPATCH_METHOD, {}), DISP_E_EXCEPTION) << "nothing throws across the boundary";
    // An id other than DISPID_PROPERTYPUT, so it counts as a true named argument, which is
    // refused.
    DISPID named = 5;
    VARIANT v = i4(1);
    DISPPARAMS withName{&v, &named, 1, 1};
    EXPECT_EQ(ptr->Invoke(kBump, GUID_NULL, 0, DISPATCH_METHOD, &withName, &result, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    EXPECT_EQ(ptr->Invoke(kLevel, GUID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr), S_OK)
        << "no params and no result are allowed";
}

TEST_F(Dispatch, QueryInterfaceAndTypeInfo) {
    com::Ptr<IDispatch> d;
    EXPECT_EQ(ptr->QueryInterface(IID_IDispatch, d.putVoid()), S_OK);
    // Both interfaces must be the same pointer, as IThing derives singly from IDispatch.
    EXPECT_EQ(static_cast<void*>(d.get()), static_cast<void*>(ptr.get()));
    com::Ptr<IUnknown> none;
    EXPECT_EQ(ptr->QueryInterface(IID_IClassFactory, none.putVoid()), E_NOINTERFACE);
    EXPECT_FALSE(none);
    UINT n = 9;
    // Zero tells clients that no type information is offered; n starts at 9 to show that it is
    // written.
    EXPECT_EQ(ptr->GetTypeInfoCount(&n), S_OK);
    EXPECT_EQ(n, 0u);
}

}  // namespace
