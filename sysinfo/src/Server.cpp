// The in-process server: its classes and entry points.
#include "CPU.h"
#include "OS.h"
#include "Server.h"

#include <iterator>
#include <new>

namespace sysinfo {

namespace {

template <class T>
HRESULT Create(REFIID riid, void** ppv) {
    T* object = new (std::nothrow) T;  // the creator's reference
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

// The ProgID is also the class's description.
const com::ServerClass kClasses[] = {
    {&CLSID_OS, &IID__OS, "_OS", "ZunarSystemINFO.OS", "ZunarSystemINFO.OS", &Create<OS>},
    {&CLSID_CPU, &IID__CPU, "_CPU", "ZunarSystemINFO.CPU", "ZunarSystemINFO.CPU", &Create<CPU>},
};

}  // namespace

}  // namespace sysinfo

com::Server& com::ThisServer() {
    static com::Server server{sysinfo::kClasses,
                              std::size(sysinfo::kClasses),
                              LIBID_ZunarSystemINFO,
                              ZunarSystemINFO_MajorVersion,
                              ZunarSystemINFO_MinorVersion,
                              "ZunarSystemINFO"};
    return server;
}

COM_SERVER_ENTRY_POINTS()
