// The whole road of an in-process server: register, create, call by slot and by name, release,
// unregister.
#include "comtest_server.h"

#include <com/bstr.h>
#include <com/com.h>
#include <com/guid.h>
#include <com/ptr.h>
#include <com/server.h>
#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Fixture that gives the process a registry file of its own, named by process id, and points
// COM_REGISTRY at it. The regsvr child inherits the variable, so both processes work on the same
// file.
class Road : public testing::Test {
protected:
    void SetUp() override {
        registry_ = testing::TempDir() + "com_road_" + std::to_string(getpid()) + ".registry";
        // A file left behind under the same process id would otherwise supply old registrations.
        std::remove(registry_.c_str());
        // Set before the reload below, so that the settings read there already name the new file.
        setenv("COM_REGISTRY", registry_.c_str(), 1);
        winapi_ReloadSettings();
    }
    void TearDown() override { std::remove(registry_.c_str()); }

    static std::string bin(const char* name) { return std::string(winapi_ProgramFolder()) + "/" + name; }
    static std::string server() { return bin("libcomtest_server.so"); }

    // Runs regsvr; returns its exit code and keeps its output.
    int regsvr(const std::string& args) {
        // The quotes keep a program path with spaces in one piece, and 2>&1 is needed because
        // popen captures standard output only.
        std::string cmd = "'" + bin("regsvr") + "' " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        output_.clear();
        char buf[256];
        while (p && fgets(buf, sizeof buf, p)) output_ += buf;
        // If popen fails, -1 does not read as a normal exit, so the method returns -1 as well.
        int status = p ? pclose(p) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string fileText() const {
        std::ifstream in(registry_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Registers CLSID_ComTestCalc with the given server path, without the server's help.
    static void registerPath(const std::string& path) {
        // ASSERT leaves only this helper, not the calling test, which goes on after a failure
        // here.
        ASSERT_EQ(com::RegisterClass(CLSID_ComTestCalc, "ComTest Calc", "", path, GUID_NULL), S_OK);
    }

    std::string registry_, output_;
};

TEST_F(Road, RegisterCreateCallUnregister) {
    ASSERT_EQ(regsvr("'" + server() + "'"), 0) << output_;
    EXPECT_NE(fileText().find("[HKEY_CLASSES_ROOT\\ComTest.Calc\\CLSID]"), std::string::npos) << fileText();

    // By class identifier.
    com::Ptr<ICalc> calc;
    ASSERT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_ICalc, calc.putVoid()), S_OK);
    ASSERT_TRUE(calc);
    LONG total = 0;
    // The slot calls share one total: 5 set here, plus 3 from Add, gives 8.
    EXPECT_EQ(calc->put_Total(5), S_OK);
    EXPECT_EQ(calc->Add(3, &total), S_OK);  // by slot
    EXPECT_EQ(total, 8);

    // The same member by name.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"add")};
    DISPID add = 0;
    ASSERT_EQ(calc->GetIDsOfNames(GUID_NULL, names, 1, 0, &add), S_OK);
    EXPECT_EQ(add, DISPID_Calc_Add);
    VARIANT arg, result;
    VariantInit(&arg);
    VariantInit(&result);
    arg.vt = VT_BSTR;
    // Text for a LONG parameter: Invoke converts it to 4, and the total goes from 8 to 12.
    arg.bstrVal = com::BstrFromUtf8("4");
    DISPPARAMS params{&arg, nullptr, 1, 0};
    ASSERT_EQ(calc->Invoke(add, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 12);
    // Invoke leaves the arguments to the caller, so the string is freed here.
    VariantClear(&arg);
    EXPECT_EQ(calc->get_Total(&total), S_OK);
    EXPECT_EQ(total, 12);

    // By ProgID: a second, separate object.
    CLSID byName{};
    ASSERT_EQ(CLSIDFromProgID(u"ComTest.Calc", &byName), S_OK);
    EXPECT_EQ(byName, CLSID_ComTestCalc);
    com::Ptr<IDispatch> other;
    ASSERT_EQ(CoCreateInstance(byName, nullptr, CLSCTX_ALL, IID_IDispatch, other.putVoid()), S_OK);
    ASSERT_EQ(other->Invoke(DISPID_Calc_Total, GUID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, nullptr, &result,
                            nullptr, nullptr),
              S_OK);
    // The first object stands at 12, so 0 proves that this one has state of its own.
    EXPECT_EQ(result.lVal, 0);

    // Released objects let the server go.
    CoFreeUnusedLibraries();
    // RTLD_NOLOAD returns a handle only if the library is already loaded. That handle counts as a
    // use, so it must be closed or the unload check below would fail.
    void* inUse = dlopen(server().c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(inUse, nullptr) << "still in use";
    if (inUse) dlclose(inUse);
    // Both objects have to go before the second sweep; either one would keep the library in use.
    calc.reset();
    other.reset();
    CoFreeUnusedLibraries();
    void* still = dlopen(server().c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "unloaded once unused";
    if (still) dlclose(still);

    ASSERT_EQ(regsvr("-u '" + server() + "'"), 0) << output_;
    // Unregistering happened in another process, and this one must see the changed file.
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_ICalc, calc.putVoid()),
              REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(calc);
    EXPECT_EQ(CLSIDFromProgID(u"ComTest.Calc", &byName), CO_E_CLASSSTRING);
    // Neither the names nor the type library's identifier may remain in the file.
    std::string left = fileText();
    EXPECT_EQ(left.find("ComTest"), std::string::npos) << left;
    EXPECT_EQ(left.find(com::GuidToString(LIBID_ComTest)), std::string::npos) << left;
}

// Walks one class through successive registrations and checks that each obstacle gives its own
// kind of code: not registered, file missing, file unusable as a server, interface unknown.
TEST_F(Road, CreationFailuresAreDistinct) {
    com::Ptr<IUnknown> p;
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.putVoid()),
              REGDB_E_CLASSNOTREG);

    registerPath(bin("libnosuchserver.so"));
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.putVoid()),
              CO_E_DLLNOTFOUND);

    // The file loads but does not offer what a server must, which is a different error from a
    // missing file.
    registerPath(bin("libwinapi.so"));  // a library, but no server
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.putVoid()),
              CO_E_ERRORINDLL);

    registerPath(registry_);  // not a library at all
    // Keeps output about the failed load out of the test log; the captured text is dropped.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.putVoid()),
              CO_E_ERRORINDLL);
    testing::internal::GetCapturedStderr();

    registerPath(server());
    // {6F1C2A4F-...}: an interface the class does not have.
    constexpr IID kOther = {0x6F1C2A4F, 0x5B3D, 0x4E21, {0x9A, 0x7C, 0x3D, 0x2E, 0x1F, 0x0A, 0x9B, 0x01}};
    // Starts non-null, so the check below shows that a failed creation clears the pointer.
    void* raw = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_INPROC_SERVER, kOther, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);
    // The same class, asked for as a separate process, counts as not registered.
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, p.putVoid()),
              REGDB_E_CLASSNOTREG);
    // Aggregation is not offered.
    com::Ptr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_ComTestCalc, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.putVoid()),
              S_OK);
    // Any non-null outer object asks for aggregation, so the factory itself serves as one.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.get()), IID_IUnknown, p.putVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CLSIDFromProgID(u"No.Such.Thing", nullptr), E_INVALIDARG);
}

TEST_F(Road, RelativeServerPathsMeanTheProgramFolder) {
    // A copy of the server below the current directory, under a name the program folder lacks.
    std::string dir = testing::TempDir() + "com_road_cwd_XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs the string's own buffer.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    const std::string planted = dir + "/sub/libplanted.so";
    {
        std::ifstream from(server(), std::ios::binary);
        std::ofstream to(planted, std::ios::binary);
        to << from.rdbuf();
    }
    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);

    com::Ptr<IUnknown> p;
    // dlopen resolves a name with a slash against the current directory, so either spelling would
    // find the planted copy if it were passed on unchanged.
    for (const char* relative : {"sub/libplanted.so", "./sub/libplanted.so"}) {
        registerPath(relative);
        EXPECT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.putVoid()),
                  CO_E_DLLNOTFOUND)
            << relative;
    }
    // Confirms that the planted copy was not loaded at all, beyond the error codes above.
    void* loaded = dlopen(planted.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(loaded, nullptr) << "the current directory is never searched";
    if (loaded) dlclose(loaded);

    registerPath("libcomtest_server.so");  // in the program folder
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, p.putVoid()), S_OK);
    p.reset();

    ASSERT_EQ(chdir(cwd), 0);
    // rmdir removes only empty folders, so the file goes first, then sub, then its parent.
    std::remove(planted.c_str());
    rmdir((dir + "/sub").c_str());
    rmdir(dir.c_str());
}

TEST_F(Road, RegsvrReportsFailures) {
    EXPECT_NE(regsvr("'" + bin("libnosuchserver.so") + "'"), 0);
    EXPECT_NE(output_.find("cannot load"), std::string::npos) << output_;
    // This library loads, so the message has to name the missing entry point instead.
    EXPECT_NE(regsvr("'" + bin("libwinapi.so") + "'"), 0);
    EXPECT_NE(output_.find("DllRegisterServer"), std::string::npos) << output_;
    EXPECT_NE(regsvr(""), 0);

    // A registry that cannot be written makes the registration fail with the cause, not a
    // registration error: the file and the reason on one line, then the HRESULT.
    std::string unwritable = testing::TempDir() + "no_such_folder_" + std::to_string(getpid()) + "/x.registry";
    // No reload is needed, since only the regsvr child uses this path and it inherits the
    // variable. The next SetUp sets it anew.
    setenv("COM_REGISTRY", unwritable.c_str(), 1);
    EXPECT_EQ(regsvr("'" + server() + "'"), 1);
    EXPECT_NE(output_.find(unwritable + ": its folder"), std::string::npos) << output_;
    EXPECT_NE(output_.find("No such file or directory\n"), std::string::npos) << output_;
    // Win32 error 3, path not found, in HRESULT form.
    EXPECT_NE(output_.find("0x80070003"), std::string::npos) << output_;
}

}  // namespace
