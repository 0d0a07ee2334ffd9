// Entry points of the in-process server: registration, class factories, unloading.
#include "Factories.h"
#include "ObjectModel.h"

#include <com/server.h>

#include <atomic>
#include <string>

namespace bus {

std::atomic<long>& LiveObjects() {
    static std::atomic<long> count{0};
    return count;
}

namespace {

std::atomic<long> g_locks{0};

template <class I, HRESULT (*Create)(I**)>
HRESULT CreateAs(REFIID riid, void** ppv) {
    com::Ptr<I> object;
    HRESULT hr = CreateChild(Create, object);
    if (FAILED(hr)) return hr;
    return object->QueryInterface(riid, ppv);
}

struct ClassEntry {
    const CLSID* clsid;
    const IID* iid;
    const char* name;  // class name; the interface is "_" + name
    com::CreateFn create;
};

const ClassEntry kClasses[] = {
    {&CLSID_ZunarComPort, &IID__ZunarComPort, "ZunarComPort", &CreateAs<_ZunarComPort, CreateZunarComPort>},
    {&CLSID_PrinterPort, &IID__PrinterPort, "PrinterPort", &CreateAs<_PrinterPort, CreatePrinterPort>},
    {&CLSID_SMBusProtocall, &IID__SMBusProtocall, "SMBusProtocall",
     &CreateAs<_SMBusProtocall, CreateSMBusProtocall>},
    {&CLSID_SMBus, &IID__SMBus, "SMBus", &CreateAs<_SMBus, CreateSMBus>},
    {&CLSID_EEPROM, &IID__EEPROM, "EEPROM", &CreateAs<_EEPROM, CreateEEPROM>},
    {&CLSID_DataPort, &IID__DataPort, "DataPort", &CreateAs<_DataPort, CreateDataPort>},
    {&CLSID_StatusPort, &IID__StatusPort, "StatusPort", &CreateAs<_StatusPort, CreateStatusPort>},
    {&CLSID_ControlPort, &IID__ControlPort, "ControlPort", &CreateAs<_ControlPort, CreateControlPort>},
    {&CLSID_USB, &IID__USB, "USB", &CreateAs<_USB, CreateUSB>},
};

constexpr const char* kLibraryName = "ZunarCom";
constexpr const char* kProgIdPrefix = "ZunarCOMPort01.";

std::string OwnPath() { return com::ModulePath(reinterpret_cast<const void*>(&LiveObjects)); }

}  // namespace

}  // namespace bus

extern "C" {

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    using namespace bus;
    const std::string path = OwnPath();
    if (path.empty()) return SELFREG_E_CLASS;
    HRESULT hr = com::RegisterTypeLibrary(LIBID_ZunarCom, ZunarCom_MajorVersion, ZunarCom_MinorVersion, kLibraryName,
                                          path);
    if (FAILED(hr)) return hr;
    for (const auto& c : kClasses) {
        const std::string progId = std::string(kProgIdPrefix) + c.name;
        const std::string description = std::string(kLibraryName) + "." + c.name;
        hr = com::RegisterClass(*c.clsid, description.c_str(), progId.c_str(), path, LIBID_ZunarCom);
        if (FAILED(hr)) return hr;
        hr = com::RegisterInterface(*c.iid, (std::string("_") + c.name).c_str(), LIBID_ZunarCom);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    using namespace bus;
    HRESULT result = S_OK;
    for (const auto& c : kClasses) {
        const std::string progId = std::string(kProgIdPrefix) + c.name;
        if (FAILED(com::UnregisterClass(*c.clsid, progId.c_str()))) result = SELFREG_E_CLASS;
        if (FAILED(com::UnregisterInterface(*c.iid))) result = SELFREG_E_CLASS;
    }
    if (FAILED(com::UnregisterTypeLibrary(LIBID_ZunarCom, ZunarCom_MajorVersion, ZunarCom_MinorVersion)))
        result = SELFREG_E_TYPELIB;
    return result;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    using namespace bus;
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const auto& c : kClasses) {
        if (*c.clsid != rclsid) continue;
        auto* factory = new com::ClassFactory(c.create, &g_locks, &LiveObjects());
        HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    using namespace bus;
    return (LiveObjects() == 0 && g_locks == 0) ? S_OK : S_FALSE;
}

}  // extern "C"
