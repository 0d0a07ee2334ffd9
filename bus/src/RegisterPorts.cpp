/*
 * Reads and writes single registers of the selected parallel port on behalf of DataPort,
 * StatusPort and ControlPort. Each access claims the port, works out the register address from the
 * shared PortAddress, transfers one byte and releases the port. Since the address is looked up per
 * access, existing port objects follow a later change of the selection.
 */
#include "RegisterPorts.h"

#include "CommonGlobals.h"
#include "Factories.h"

namespace bus {

namespace {

LONG RegisterAddress(int offset) { return PortRegister(CommonGlobals().PortAddress, offset); }

}  // namespace

// Returns S_OK when the port cannot be acquired, so success does not prove that the byte was sent.
HRESULT RegisterWrite(int offset, BYTE value) {
    HRESULT hr = S_OK;
    if (AcquirePort()) hr = KitOutByte(RegisterAddress(offset), value);
    ReleasePort();
    return hr;
}

HRESULT RegisterRead(int offset, BYTE* value) {
    if (!value) return E_POINTER;
    *value = 0;
    HRESULT hr = S_OK;
    if (AcquirePort()) {
        LONG in = 0;
        hr = KitInByte(RegisterAddress(offset), &in);
        // Only the low byte counts: 0x1A5 gives 0xA5. On failure the 0 set earlier stays.
        if (SUCCEEDED(hr)) *value = static_cast<BYTE>(in & 0xFF);
    }
    ReleasePort();
    return hr;
}

// ---- DataPort ----------------------------------------------------------------------------------

const com::DispMember DataPort::kDispTable[] = {
    com::Get<&_DataPort::get_EEPROM>("EEPROM", 1, VT_DISPATCH),
    com::PutRef<&_DataPort::putref_EEPROM>("EEPROM", 1),
    com::Put<&_DataPort::put_Value>("Value", 2, VT_UI1),
    com::Get<&_DataPort::get_Value>("Value", 2, VT_UI1),
};
const size_t DataPort::kDispCount = std::size(kDispTable);

HRESULT DataPort::Create(_DataPort** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    com::Ptr<_EEPROM> eeprom;
    HRESULT hr = CreateChild(CreateEEPROM, eeprom);
    if (FAILED(hr)) return hr;
    auto* port = new DataPort();
    port->eeprom_ = std::move(eeprom);
    *out = port;
    return S_OK;
}

HRESULT DataPort::get_EEPROM(_EEPROM** value) { return GetChild(eeprom_, value); }
HRESULT DataPort::putref_EEPROM(_EEPROM* value) { return PutRefChild<_EEPROM, IID__EEPROM>(eeprom_, value); }
HRESULT DataPort::put_Value(BYTE value) { return RegisterWrite(0, value); }
HRESULT DataPort::get_Value(BYTE* value) { return RegisterRead(0, value); }

HRESULT CreateDataPort(_DataPort** out) { return DataPort::Create(out); }
HRESULT CreateStatusPort(_StatusPort** out) { return StatusPort::Create(out); }
// StatusPort and ControlPort are one template with offsets 1 and 2, so base 0x378 gives registers
// 0x379 and 0x37A.
HRESULT CreateControlPort(_ControlPort** out) { return ControlPort::Create(out); }

}  // namespace bus
