/*
 * Implements a USB object whose open and close calls report success and touch no hardware, with a
 * dispatch table that makes both reachable by name as well.
 */
#include "USB.h"

#include "Factories.h"

namespace bus {

const com::DispMember USB::kDispTable[] = {
    com::Method<&_USB::OpenUSBPort>("OpenUSBPort", 1, VT_EMPTY),
    com::Method<&_USB::CloseUSBPort>("CloseUSBPort", 2, VT_EMPTY),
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
