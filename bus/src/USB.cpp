#include "USB.h"

#include "Factories.h"

namespace bus {

const com::DispMember USB::kDispTable[] = {
    VoidMethod<&_USB::OpenUSBPort>("OpenUSBPort", 1),
    VoidMethod<&_USB::CloseUSBPort>("CloseUSBPort", 2),
};
const size_t USB::kDispCount = std::size(kDispTable);

HRESULT USB::Create(_USB** out) {
    if (!out) return E_POINTER;
    *out = new USB();
    return S_OK;
}

HRESULT USB::OpenUSBPort() { return S_OK; }
HRESULT USB::CloseUSBPort() { return S_OK; }

HRESULT CreateUSB(_USB** out) { return USB::Create(out); }

}  // namespace bus
