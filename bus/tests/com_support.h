// Black-box support: registers the built server into a registry file of the test's own, selects
// the emulated Windows version and creates the root through CoCreateInstance.
#pragma once

#include "dispatch_call.h"

#include <ZunarCom/ZunarCom.h>
#include <com/com.h>
#include <com/ptr.h>
#include <hwsim/hwsim.h>
#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bustest {

inline std::string ServerPath() { return std::string(winapi_ProgramFolder()) + "/libZunarCOMPort01.so"; }

inline void UseWindows(const char* version) {
    setenv("PLATFORM_WINVER", version, 1);
    winapi_ReloadSettings();
}

// The process's registry file, removed when the process that made it ends (not by a death
// test's child).
struct TempRegistry {
    std::string path;
    pid_t owner = 0;
    ~TempRegistry() {
        if (!path.empty() && getpid() == owner) unlink(path.c_str());
    }
};

// Once per process: a fresh registry file, then DllRegisterServer of the built library.
inline void RegisterServer() {
    static bool done = false;
    static TempRegistry registry;
    if (done) return;
    std::string path = ::testing::TempDir() + "bus_com_registry_XXXXXX";
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    close(fd);
    registry = {path, getpid()};
    setenv("COM_REGISTRY", path.c_str(), 1);
    winapi_ReloadSettings();
    void* server = dlopen(ServerPath().c_str(), RTLD_NOW);
    ASSERT_NE(server, nullptr) << dlerror();
    auto reg = reinterpret_cast<PFN_DllRegisterServer>(dlsym(server, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(reg(), S_OK);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    done = true;
}

inline HRESULT CreateRoot(com::Ptr<_ZunarComPort>& root) {
    return CoCreateInstance(CLSID_ZunarComPort, nullptr, CLSCTX_INPROC_SERVER, IID__ZunarComPort, root.putVoid());
}

// A child reached through a property read.
template <class Parent, class Child>
com::Ptr<Child> Get(Parent* parent, HRESULT (Parent::*getter)(Child**)) {
    com::Ptr<Child> child;
    EXPECT_EQ((parent->*getter)(child.put()), S_OK);
    return child;
}

// Each test starts on the default simulated machine and Windows 98, with the server registered.
class BusCom : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterServer();
        hwsim::machine().reset();
        UseWindows("98");
    }
    void TearDown() override {
        // The port state is process-wide: leave the first port selected for the next test.
        if (!root) return;
        com::Ptr<_PrinterPort> printer;
        if (root->get_PrinterPort(printer.put()) == S_OK && printer) printer->put_PortAddressIndex(0);
    }
    // Creates the root; fails the test when creation fails.
    void Create() { ASSERT_EQ(CreateRoot(root), S_OK); }
    com::Ptr<_PrinterPort> Printer() { return Get(root.get(), &_ZunarComPort::get_PrinterPort); }

    com::Ptr<_ZunarComPort> root;
};

}  // namespace bustest
