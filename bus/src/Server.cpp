// The in-process server: its classes and entry points.
#include "Factories.h"
#include "ObjectModel.h"

#include <com/inproc.h>

#include <iterator>

namespace bus {

namespace {

// Creation and interface lookup are separate steps: the object is first made through its typed
// factory and held by a local pointer, then queried for riid. The caller ends up with the
// reference QueryInterface added, and a failed query leaves the object to be freed by the pointer.
template <class I, HRESULT (*Create)(I**)>
HRESULT CreateAs(REFIID riid, void** ppv) {
    com::Ptr<I> object;
    HRESULT hr = CreateChild(Create, object);
    if (FAILED(hr)) return hr;
    return object->QueryInterface(riid, ppv);
}

// ProgID "ZunarCOMPort01.<class>", description "ZunarCom.<class>", interface "_<class>".
#define BUS_CLASS(name)                                                                     \
    {                                                                                       \
        &CLSID_##name, &IID__##name, "_" #name, "ZunarCOMPort01." #name, "ZunarCom." #name, \
            &CreateAs<_##name, Create##name>                                                \
    }

// The macro pastes each name into CLSID_, IID__ and Create symbols, so a new row compiles once all
// three exist under that exact name.
const com::ServerClass kClasses[] = {
    BUS_CLASS(ZunarComPort), BUS_CLASS(PrinterPort), BUS_CLASS(SMBusProtocall), BUS_CLASS(SMBus), BUS_CLASS(EEPROM),
    BUS_CLASS(DataPort),     BUS_CLASS(StatusPort),  BUS_CLASS(ControlPort),    BUS_CLASS(USB),
};

#undef BUS_CLASS

}  // namespace

}  // namespace bus

com::Server& com::ThisServer() {
    // Built on the first call, so it is ready whichever entry point asks first.
    static com::Server server{bus::kClasses,         std::size(bus::kClasses), LIBID_ZunarCom,
                              ZunarCom_MajorVersion, ZunarCom_MinorVersion,    "ZunarCom"};
    return server;
}

COM_SERVER_ENTRY_POINTS()
