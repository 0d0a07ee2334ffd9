// Each test registers the built server into a registry file of its own and creates the classes
// through the COM runtime, as a client does.
#pragma once

#include <ZunarSystemINFO/ZunarSystemINFO.h>
#include <com/bstr.h>
#include <com/com.h>
#include <com/ptr.h>
#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace sysinfotest {

inline std::string ServerPath() { return std::string(winapi_ProgramFolder()) + "/libZunarSystemINFO.so"; }

inline void UseWindows(const char* version) {
    setenv("PLATFORM_WINVER", version, 1);
    winapi_ReloadSettings();
}

// Takes over a BSTR and gives its whole text, embedded NULs kept.
inline std::string Take(BSTR b) {
    std::string text = com::Utf8FromBstr(b);
    SysFreeString(b);
    return text;
}

template <class I>
HRESULT Create(REFCLSID clsid, REFIID iid, com::Ptr<I>& object) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object.putVoid());
}

class SysInfo : public ::testing::Test {
protected:
    void SetUp() override {
        registry_ = ::testing::TempDir() + "sysinfo_registry_XXXXXX";
        int fd = mkstemp(registry_.data());
        ASSERT_GE(fd, 0);
        close(fd);
        setenv("COM_REGISTRY", registry_.c_str(), 1);
        UseWindows("98");
        server_ = dlopen(ServerPath().c_str(), RTLD_NOW);
        ASSERT_NE(server_, nullptr) << dlerror();
        ASSERT_EQ(Entry<PFN_DllRegisterServer>("DllRegisterServer")(), S_OK);
    }
    void TearDown() override {
        if (server_) dlclose(server_);
        unlink(registry_.c_str());
    }
    template <class F>
    F Entry(const char* name) {
        auto f = reinterpret_cast<F>(dlsym(server_, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    com::Ptr<_OS> NewOS() {
        com::Ptr<_OS> os;
        EXPECT_EQ(Create(CLSID_OS, IID__OS, os), S_OK);
        return os;
    }
    com::Ptr<_CPU> NewCPU() {
        com::Ptr<_CPU> cpu;
        EXPECT_EQ(Create(CLSID_CPU, IID__CPU, cpu), S_OK);
        return cpu;
    }

    std::string registry_;
    void* server_ = nullptr;
};

}  // namespace sysinfotest
