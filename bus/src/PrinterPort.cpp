/*
 * Offers COM clients one object for choosing a parallel port and reaching the objects that work
 * through it. Create detects the ports, builds five children and stores them; the property pairs
 * then hand them out or replace them. The port address, port index, device address and inversion
 * flag are not kept per object but in CommonGlobals, so a value set here is also what
 * SMBusProtocall and the register ports read. Failures of the port-count and port-info calls go
 * back to the caller as they are.
 */
#include "PrinterPort.h"

#include "CommonGlobals.h"
#include "Factories.h"

namespace bus {

// A getter and its setter share one dispatch id, because COM tells them apart by the invoke flags.
// Object properties use PutRef, plain values use Put. Clients may hold on to the numbers, so an id
// has to keep its meaning.
const com::DispMember PrinterPort::kDispTable[] = {
    com::Get<&_PrinterPort::get_EEPROM>("EEPROM", 1, VT_DISPATCH),
    com::PutRef<&_PrinterPort::putref_EEPROM>("EEPROM", 1),
    com::Put<&_PrinterPort::put_DeviceAddress>("DeviceAddress", 2, VT_UI1),
    com::Get<&_PrinterPort::get_DeviceAddress>("DeviceAddress", 2, VT_UI1),
    com::Put<&_PrinterPort::put_DataInverted>("DataInverted", 3, VT_BOOL),
    com::Get<&_PrinterPort::get_DataInverted>("DataInverted", 3, VT_BOOL),
    com::Put<&_PrinterPort::put_PortAddress>("PortAddress", 4, VT_I2),
    com::Get<&_PrinterPort::get_PortAddress>("PortAddress", 4, VT_I2),
    com::Get<&_PrinterPort::get_SMBusProtocall>("SMBusProtocall", 5, VT_DISPATCH),
    com::PutRef<&_PrinterPort::putref_SMBusProtocall>("SMBusProtocall", 5),
    com::Get<&_PrinterPort::get_DataPort>("DataPort", 6, VT_DISPATCH),
    com::PutRef<&_PrinterPort::putref_DataPort>("DataPort", 6),
    com::Get<&_PrinterPort::get_StatusPort>("StatusPort", 7, VT_DISPATCH),
    com::PutRef<&_PrinterPort::putref_StatusPort>("StatusPort", 7),
    com::Get<&_PrinterPort::get_ControlPort>("ControlPort", 8, VT_DISPATCH),
    com::PutRef<&_PrinterPort::putref_ControlPort>("ControlPort", 8),
    com::Get<&_PrinterPort::get_PrinterPortsDetected>("PrinterPortsDetected", 9, VT_UI1),
    com::Put<&_PrinterPort::put_PortAddressIndex>("PortAddressIndex", 10, VT_UI1),
    com::Get<&_PrinterPort::get_PortAddressIndex>("PortAddressIndex", 10, VT_UI1),
};
// The header declares the table without a bound, so its length can be taken only after the
// definition above.
const size_t PrinterPort::kDispCount = std::size(kDispTable);

HRESULT PrinterPort::Create(_PrinterPort** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    HRESULT hr = DetectPorts();
    if (FAILED(hr)) return hr;
    com::Ptr<_SMBusProtocall> smbusProtocall;
    com::Ptr<_DataPort> dataPort;
    com::Ptr<_StatusPort> statusPort;
    com::Ptr<_ControlPort> controlPort;
    com::Ptr<_EEPROM> eeprom;
    hr = CreateChild(CreateSMBusProtocall, smbusProtocall);
    if (SUCCEEDED(hr)) hr = CreateChild(CreateDataPort, dataPort);
    if (SUCCEEDED(hr)) hr = CreateChild(CreateStatusPort, statusPort);
    if (SUCCEEDED(hr)) hr = CreateChild(CreateControlPort, controlPort);
    if (SUCCEEDED(hr)) hr = CreateChild(CreateEEPROM, eeprom);
    if (FAILED(hr)) return hr;
    // Built only after all five children exist, so a failure above returns with *out still null
    // and no half-filled PrinterPort.
    auto* port = new PrinterPort();
    port->smbusProtocall_ = std::move(smbusProtocall);
    port->dataPort_ = std::move(dataPort);
    port->statusPort_ = std::move(statusPort);
    port->controlPort_ = std::move(controlPort);
    port->eeprom_ = std::move(eeprom);
    *out = port;
    return S_OK;
}

// Fixes the release order: EEPROM first, ControlPort last. Left to the language, the members would
// go in reverse declaration order, which puts SMBusProtocall last instead.
PrinterPort::~PrinterPort() {
    eeprom_.reset();
    smbusProtocall_.reset();
    dataPort_.reset();
    statusPort_.reset();
    controlPort_.reset();
}

HRESULT PrinterPort::get_EEPROM(_EEPROM** value) {
    if (!value) return E_POINTER;
    // Create fills eeprom_, so this branch runs only when the slot has since become empty; the new
    // EEPROM is kept for later calls.
    if (!eeprom_) {
        HRESULT hr = CreateChild(CreateEEPROM, eeprom_);
        if (FAILED(hr)) {
            *value = nullptr;
            return hr;
        }
    }
    return GetChild(eeprom_, value);
}
HRESULT PrinterPort::putref_EEPROM(_EEPROM* value) { return PutRefChild<_EEPROM, IID__EEPROM>(eeprom_, value); }

HRESULT PrinterPort::put_DeviceAddress(BYTE value) {
    CommonGlobals().DeviceAddress = value;
    return S_OK;
}
HRESULT PrinterPort::get_DeviceAddress(BYTE* value) { return ReturnValue(value, CommonGlobals().DeviceAddress); }

HRESULT PrinterPort::put_DataInverted(VARIANT_BOOL value) {
    // VARIANT_TRUE is -1, so the mask stores 255; the getter turns every nonzero byte back into
    // VARIANT_TRUE.
    CommonGlobals().DataInverted = static_cast<BYTE>(value & 0xFF);
    return S_OK;
}
HRESULT PrinterPort::get_DataInverted(VARIANT_BOOL* value) {
    return ReturnValue(value, CommonGlobals().DataInverted != 0 ? VARIANT_TRUE : VARIANT_FALSE);
}

// Refreshes PortCount and the address of the currently indexed port before SelectPortByAddress
// gets the requested value. With no ports the info query is skipped, but the selection still runs.
// If the info query fails, the new PortCount stays stored.
HRESULT PrinterPort::put_PortAddress(SHORT value) {
    auto& g = CommonGlobals();
    LONG count = 0;
    HRESULT hr = KitGetParallelPortCount(&count);
    if (FAILED(hr)) return hr;
    g.PortCount = static_cast<BYTE>(count & 0xFF);
    if (g.PortCount != 0) {
        ParallelPortInfo info{12, 0, 0};
        LONG ok = 0;
        // PortAddressIndex counts from 0 and the call from 1, so index 0 asks for port 1.
        hr = KitGetParallelPortInfo(static_cast<LONG>(g.PortAddressIndex) + 1, &info, &ok);
        if (FAILED(hr)) return hr;
        // The address is kept as a signed 16-bit value: 0x0378 stays 888, while 0xD010 becomes
        // -12272 with the same bits.
        if ((ok & 0xFFFF) != 0) g.PortAddress = static_cast<SHORT>(info.baseAddress & 0xFFFF);
    }
    return SelectPortByAddress(value);
}
HRESULT PrinterPort::get_PortAddress(SHORT* value) { return ReturnValue(value, CommonGlobals().PortAddress); }

HRESULT PrinterPort::get_SMBusProtocall(_SMBusProtocall** value) { return GetChild(smbusProtocall_, value); }
HRESULT PrinterPort::putref_SMBusProtocall(_SMBusProtocall* value) {
    return PutRefChild<_SMBusProtocall, IID__SMBusProtocall>(smbusProtocall_, value);
}
HRESULT PrinterPort::get_DataPort(_DataPort** value) { return GetChild(dataPort_, value); }
HRESULT PrinterPort::putref_DataPort(_DataPort* value) {
    return PutRefChild<_DataPort, IID__DataPort>(dataPort_, value);
}
HRESULT PrinterPort::get_StatusPort(_StatusPort** value) { return GetChild(statusPort_, value); }
HRESULT PrinterPort::putref_StatusPort(_StatusPort* value) {
    return PutRefChild<_StatusPort, IID__StatusPort>(statusPort_, value);
}
HRESULT PrinterPort::get_ControlPort(_ControlPort** value) { return GetChild(controlPort_, value); }
HRESULT PrinterPort::putref_ControlPort(_ControlPort* value) {
    return PutRefChild<_ControlPort, IID__ControlPort>(controlPort_, value);
}

// Asks for the count afresh and leaves the shared PortCount alone; on failure *value is not
// written.
HRESULT PrinterPort::get_PrinterPortsDetected(BYTE* value) {
    if (!value) return E_POINTER;
    LONG count = 0;
    HRESULT hr = KitGetParallelPortCount(&count);
    if (FAILED(hr)) return hr;
    *value = static_cast<BYTE>(count & 0xFF);
    return S_OK;
}

HRESULT PrinterPort::put_PortAddressIndex(BYTE value) {
    auto& g = CommonGlobals();
    g.PortAddressIndex = value;
    // The index is stored even when it is out of range; the address follows only for a known port.
    // With PortCount 2, index 1 selects PortAddresses[1], while index 5 leaves PortAddress as it
    // was.
    if (value < g.PortCount && value < g.PortAddresses.size()) g.PortAddress = g.PortAddresses[value];
    return S_OK;
}
HRESULT PrinterPort::get_PortAddressIndex(BYTE* value) { return ReturnValue(value, CommonGlobals().PortAddressIndex); }

HRESULT CreatePrinterPort(_PrinterPort** out) { return PrinterPort::Create(out); }

}  // namespace bus
