// Entry points of the in-process server: registration, class factories, unloading.
#include "CPU.h"
#include "OS.h"
#include "Server.h"

#include <com/server.h>

#include <atomic>
#include <new>
#include <string>

namespace sysinfo {

std::atomic<long>& LiveObjects() {
    static std::atomic<long> count{0};
    return count;
}

namespace {

std::atomic<long> g_locks{0};

template <class T>
HRESULT Create(REFIID riid, void** ppv) {
    T* object = new (std::nothrow) T;  // the creator's reference
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

template <class T>
HRESULT CreateGuarded(REFIID riid, void** ppv) {
    try {
        return Create<T>(riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

struct ClassEntry {
    const CLSID* clsid;
    const IID* iid;
    const char* progId;     // also the class's description
    const char* interface;  // the default interface's name
    com::CreateFn create;
};

const ClassEntry kClasses[] = {
    {&CLSID_OS, &IID__OS, "ZunarSystemINFO.OS", "_OS", &CreateGuarded<OS>},
    {&CLSID_CPU, &IID__CPU, "ZunarSystemINFO.CPU", "_CPU", &CreateGuarded<CPU>},
};

constexpr const char* kLibraryName = "ZunarSystemINFO";

std::string OwnPath() { return com::ModulePath(reinterpret_cast<const void*>(&LiveObjects)); }

}  // namespace

}  // namespace sysinfo

extern "C" {

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    using namespace sysinfo;
    try {
        const std::string path = OwnPath();
        if (path.empty()) return SELFREG_E_CLASS;
        HRESULT hr = com::RegisterTypeLibrary(LIBID_ZunarSystemINFO, ZunarSystemINFO_MajorVersion,
                                              ZunarSystemINFO_MinorVersion, kLibraryName, path);
        if (FAILED(hr)) return hr;
        for (const auto& c : kClasses) {
            hr = com::RegisterClass(*c.clsid, c.progId, c.progId, path, LIBID_ZunarSystemINFO, "Apartment");
            if (FAILED(hr)) return hr;
            hr = com::RegisterInterface(*c.iid, c.interface, LIBID_ZunarSystemINFO);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    using namespace sysinfo;
    try {
        HRESULT result = S_OK;
        for (const auto& c : kClasses) {
            if (FAILED(com::UnregisterClass(*c.clsid, c.progId))) result = SELFREG_E_CLASS;
            if (FAILED(com::UnregisterInterface(*c.iid))) result = SELFREG_E_CLASS;
        }
        if (FAILED(com::UnregisterTypeLibrary(LIBID_ZunarSystemINFO, ZunarSystemINFO_MajorVersion,
                                              ZunarSystemINFO_MinorVersion)))
            result = SELFREG_E_TYPELIB;
        return result;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    using namespace sysinfo;
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const auto& c : kClasses) {
        if (*c.clsid != rclsid) continue;
        auto* factory = new (std::nothrow) com::ClassFactory(c.create, &g_locks);
        if (!factory) return E_OUTOFMEMORY;
        HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    using namespace sysinfo;
    return (LiveObjects() == 0 && g_locks == 0) ? S_OK : S_FALSE;
}

}  // extern "C"
