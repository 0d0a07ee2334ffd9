// The server: creation by ProgID, late binding by name, registration, unloading.
#include "sysinfo_support.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sysinfotest;

namespace {

// The default (or named) value of HKCR\key; "<missing>" when absent.
std::string ClassesValue(const std::string& key, const char* name = nullptr) {
    HKEY h = nullptr;
    // A key that cannot be opened and a value that cannot be read give the same marker, so the
    // tests for removed entries need no separate error path.
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, key.c_str(), &h) != ERROR_SUCCESS) return "<missing>";
    // The buffer starts zeroed because the text is later taken up to its first NUL.
    char buf[1024] = {};
    DWORD size = sizeof buf;
    DWORD type = 0;
    LONG rc = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    // The key is closed before the result is judged, so it is released on failure as well.
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::string(buf) : "<missing>";
}

// Resolves symbolic links and relative parts, so two spellings of one file compare equal. A path
// that cannot be resolved comes back unchanged, which keeps the "<missing>" marker readable in a
// failure message.
std::string RealPath(const std::string& path) {
    char* p = realpath(path.c_str(), nullptr);
    std::string r = p ? p : path;
    // realpath allocated the buffer with malloc, and free accepts the null of a failed call.
    free(p);
    return r;
}

struct ClassCase {
    const char16_t* progId;
    CLSID clsid;
    IID iid;
};

// The tests for creation, unregistration and the program folder's registry all loop over this
// table. Each row pairs a class with its own interface.
const ClassCase kClasses[] = {{u"ZunarSystemINFO.OS", CLSID_OS, IID__OS},
                              {u"ZunarSystemINFO.CPU", CLSID_CPU, IID__CPU}};

TEST_F(SysInfo, ClassesAreCreatedByProgID) {
    for (const auto& c : kClasses) {
        // Starting from the null GUID keeps the comparison below from passing on leftover data.
        CLSID clsid = GUID_NULL;
        ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK) << com::Utf8FromOle(c.progId);
        EXPECT_EQ(clsid, c.clsid);
        // Both class interfaces derive from IDispatch, so one pointer type can hold either of
        // them.
        com::Ptr<IDispatch> object;
        ASSERT_EQ(Create(clsid, c.iid, object), S_OK);
        com::Ptr<IUnknown> unknown;
        EXPECT_EQ(object->QueryInterface(IID_IUnknown, unknown.putVoid()), S_OK);
    }
    // The class exists here but lacks the requested interface, so the error is E_NOINTERFACE and
    // not one about an unknown class.
    com::Ptr<IDispatch> wrong;
    EXPECT_EQ(Create(CLSID_OS, IID__CPU, wrong), E_NOINTERFACE);
}

// Calls a member without arguments by name, as a late-bound client does.
HRESULT CallByName(IDispatch* object, const char16_t* name, VARIANT* result) {
    // Late binding takes two steps: the name is turned into a DISPID, then Invoke calls that
    // DISPID with an empty argument list.
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
    // On this path the result has not been initialised yet, so callers must check the return value
    // before they read or clear it.
    if (FAILED(hr)) return hr;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VariantInit(result);
    return object->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &none, result, nullptr, nullptr);
}

TEST_F(SysInfo, MembersAnswerByName) {
    auto os = NewOS();
    struct Row {
        const char16_t* name;
        std::string text;
    };
    // The texts are those of Windows 98, which the fixture sets. The last one is a space and 127
    // NULs, the full 128 characters, so embedded NULs must survive the way through a VARIANT.
    const Row rows[] = {{u"OSPlatformID", "Win32"},
                        {u"OSMajorRev", " 4"},
                        {u"OSMinorRev", " 10"},
                        {u"OSBuildNumber", " 1998"},
                        {u"OSCSDVersion", " " + std::string(127, '\0')}};
    for (const Row& r : rows) {
        VARIANT v;
        ASSERT_EQ(CallByName(os.get(), r.name, &v), S_OK) << com::Utf8FromOle(r.name);
        ASSERT_EQ(v.vt, VT_BSTR);
        EXPECT_EQ(com::Utf8FromBstr(v.bstrVal), r.text);
        // Frees the string that the call handed over in the VARIANT.
        VariantClear(&v);
    }
    VARIANT line;
    // The name is written in lower case on purpose: lookup by name ignores case.
    ASSERT_EQ(CallByName(os.get(), u"osstringvalue", &line), S_OK);
    EXPECT_EQ(line.vt, VT_BSTR);
    VariantClear(&line);

    auto cpu = NewCPU();
    VARIANT usage, average;
    ASSERT_EQ(CallByName(cpu.get(), u"CPUGetCPUUsage", &usage), S_OK);
    // The VARIANT type follows the member's result type: LONG arrives as VT_I4 and BYTE as VT_UI1.
    EXPECT_EQ(usage.vt, VT_I4);
    ASSERT_EQ(CallByName(cpu.get(), u"CPUGetCPUUsageAverage", &average), S_OK);
    EXPECT_EQ(average.vt, VT_UI1);
    // Only one usage has been read by now, so no block of four is complete and the average is
    // still 0.
    EXPECT_EQ(average.bVal, 0);
}

TEST_F(SysInfo, RegistrationWritesClassesInterfacesAndTypeLibrary) {
    // Both sides of the path comparisons are resolved, because the registered path may be spelled
    // differently from the one used for loading.
    const std::string path = RealPath(ServerPath());
    const std::string libid = com::Utf8FromOle(u"{07077C7C-9F6C-11D4-AB6C-00C04F7E5BFB}");
    struct Row {
        const char* clsid;
        const char* iid;
        const char* progId;
        const char* interface;
    };
    // The GUIDs are written out as text, so the registry is checked against fixed strings and not
    // against the constants the server itself is built with.
    const Row rows[] = {{"{07077C80-9F6C-11D4-AB6C-00C04F7E5BFB}", "{07077C7F-9F6C-11D4-AB6C-00C04F7E5BFB}",
                         "ZunarSystemINFO.OS", "_OS"},
                        {"{07077C82-9F6C-11D4-AB6C-00C04F7E5BFB}", "{07077C81-9F6C-11D4-AB6C-00C04F7E5BFB}",
                         "ZunarSystemINFO.CPU", "_CPU"}};
    for (const Row& r : rows) {
        const std::string clsid = std::string("CLSID\\") + r.clsid;
        EXPECT_EQ(RealPath(ClassesValue(clsid + "\\InprocServer32")), path);
        EXPECT_EQ(ClassesValue(clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(ClassesValue(clsid + "\\ProgID"), r.progId);
        EXPECT_EQ(ClassesValue(std::string(r.progId) + "\\CLSID"), r.clsid);
        EXPECT_EQ(ClassesValue(std::string("Interface\\") + r.iid), r.interface);
        EXPECT_EQ(ClassesValue(std::string("Interface\\") + r.iid + "\\TypeLib"), libid);
    }
    EXPECT_EQ(ClassesValue("TypeLib\\" + libid + "\\1.0"), "ZunarSystemINFO");
    // Below the version, 0 is the language-neutral locale and win32 the platform under which the
    // library's path is stored.
    EXPECT_EQ(RealPath(ClassesValue("TypeLib\\" + libid + "\\1.0\\0\\win32")), path);
}

// The fixture has just registered the server into this test's own registry file, so there is
// something to remove and no other test is affected.
TEST_F(SysInfo, UnregistrationRemovesEverything) {
    ASSERT_EQ(Entry<PFN_DllUnregisterServer>("DllUnregisterServer")(), S_OK);
    for (const auto& c : kClasses) {
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), CO_E_CLASSSTRING);
        com::Ptr<IDispatch> object;
        // The CLSID comes from the table because the ProgID no longer leads to one. Creation must
        // fail at the class entry too.
        EXPECT_EQ(Create(c.clsid, c.iid, object), REGDB_E_CLASSNOTREG);
    }
    EXPECT_EQ(ClassesValue("TypeLib\\{07077C7C-9F6C-11D4-AB6C-00C04F7E5BFB}\\1.0"), "<missing>");
    EXPECT_EQ(ClassesValue("Interface\\{07077C7F-9F6C-11D4-AB6C-00C04F7E5BFB}"), "<missing>");
}

// DllCanUnloadNow answers S_OK only when neither live objects nor locks remain. The fixture's own
// library handle keeps the two function pointers valid throughout, whatever the answer.
TEST_F(SysInfo, ServerStaysLoadedWhileObjectsOrLocksRemain) {
    auto canUnload = Entry<PFN_DllCanUnloadNow>("DllCanUnloadNow");
    auto getClass = Entry<PFN_DllGetClassObject>("DllGetClassObject");
    EXPECT_EQ(canUnload(), S_OK);
    {
        auto os = NewOS();
        auto cpu = NewCPU();
        EXPECT_EQ(canUnload(), S_FALSE);
        // Of the two objects the CPU is still alive, so releasing one is not enough.
        os.reset();
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    EXPECT_EQ(canUnload(), S_OK);

    // A class factory counts as a live object; a lock outlives it.
    com::Ptr<IClassFactory> factory;
    ASSERT_EQ(getClass(CLSID_CPU, IID_IClassFactory, factory.putVoid()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    ASSERT_EQ(factory->LockServer(1), S_OK);
    IClassFactory* raw = factory.get();
    // An additional reference keeps the factory usable through the raw pointer after the smart
    // pointer lets go. The unlocking calls below need it.
    raw->AddRef();
    factory.reset();
    EXPECT_EQ(canUnload(), S_FALSE);
    // Unlocks without locks do not drive the count below zero.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(raw->LockServer(0), S_OK);
    // This was the last reference to the factory, and the lock is already gone, so the server is
    // free to go.
    raw->Release();
    EXPECT_EQ(canUnload(), S_OK);
    ASSERT_EQ(getClass(CLSID_CPU, IID_IClassFactory, factory.putVoid()), S_OK);
    // One lock against the three unlocks above: it holds the server only if the count stopped at
    // zero.
    ASSERT_EQ(factory->LockServer(1), S_OK);
    factory.reset();
    EXPECT_EQ(canUnload(), S_FALSE) << "the one lock still holds";
    // Locks belong to the server and not to the factory that took them, so a new factory can
    // release the one left by its predecessor.
    ASSERT_EQ(getClass(CLSID_CPU, IID_IClassFactory, factory.putVoid()), S_OK);
    ASSERT_EQ(factory->LockServer(0), S_OK);
    factory.reset();
    EXPECT_EQ(canUnload(), S_OK);

    // An interface ID is passed where a class ID belongs, which stands for a class the server does
    // not have.
    com::Ptr<IClassFactory> none;
    EXPECT_EQ(getClass(IID__OS, IID_IClassFactory, none.putVoid()), CLASS_E_CLASSNOTAVAILABLE);
}

// Only the runtime holds the library here: a held class factory keeps it loaded through
// CoFreeUnusedLibraries, and the library goes once the factory is released.
TEST_F(SysInfo, AHeldClassFactoryKeepsTheLibraryLoaded) {
    // Gives up the fixture's own handle, since it would keep the library loaded regardless of the
    // runtime. The pointer is cleared so that TearDown does not close it a second time.
    dlclose(server_);
    server_ = nullptr;
    auto loaded = [] {
        // RTLD_NOLOAD gives a handle only if the library is already in memory. That handle counts
        // as a reference, so it is closed at once to leave the count as it was.
        void* h = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h) dlclose(h);
        return h != nullptr;
    };
    CoFreeUnusedLibraries();  // what earlier tests left loaded
    ASSERT_FALSE(loaded());
    com::Ptr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_OS, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.putVoid()), S_OK);
    CoFreeUnusedLibraries();
    ASSERT_TRUE(loaded());
    com::Ptr<_OS> os;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID__OS, os.putVoid()), S_OK);
    BSTR build = nullptr;
    ASSERT_EQ(os->OSBuildNumber(&build), S_OK);
    EXPECT_EQ(Take(build), " 1998");
    // The object and the factory both go before the library may be unloaded, because their code
    // lies in it.
    os.reset();
    factory.reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(loaded());
}

// The build registers the server into the program folder's registry.
TEST(SysInfoBuild, ProgramFolderRegistryKnowsTheClasses) {
    // The fixture's TearDown deletes its registry file but leaves this variable set. Without the
    // reset the lookup would go to a test's deleted file instead of the program folder's registry.
    unsetenv("COM_REGISTRY");
    UseWindows("98");
    for (const auto& c : kClasses) {
        CLSID clsid = GUID_NULL;
        ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK) << com::Utf8FromOle(c.progId);
        com::Ptr<IDispatch> object;
        EXPECT_EQ(Create(clsid, c.iid, object), S_OK);
    }
}

}  // namespace
