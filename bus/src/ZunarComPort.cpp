/*
 * Builds the root object with its three children and serves them as replaceable properties. Create
 * makes the children first and moves them into the root only when all exist, so no half-filled
 * root is ever handed out. The child getters and reference setters then work on those held
 * pointers, while PortType is stored and returned without affecting anything here.
 */
#include "ZunarComPort.h"

#include "Factories.h"

namespace bus {

// A property's getter and setter share one name and one number; the kind of call selects between
// them.
const com::DispMember ZunarComPort::kDispTable[] = {
    com::Get<&_ZunarComPort::get_PrinterPort>("PrinterPort", 1, VT_DISPATCH),
    com::PutRef<&_ZunarComPort::putref_PrinterPort>("PrinterPort", 1),
    com::Get<&_ZunarComPort::get_USB>("USB", 2, VT_DISPATCH),
    com::PutRef<&_ZunarComPort::putref_USB>("USB", 2),
    com::Get<&_ZunarComPort::get_SMBus>("SMBus", 3, VT_DISPATCH),
    com::PutRef<&_ZunarComPort::putref_SMBus>("SMBus", 3),
    com::Put<&_ZunarComPort::put_PortType>("PortType", 4, VT_I2),
    com::Get<&_ZunarComPort::get_PortType>("PortType", 4, VT_I2),
};
const size_t ZunarComPort::kDispCount = std::size(kDispTable);

HRESULT ZunarComPort::Create(_ZunarComPort** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    com::Ptr<_SMBus> smbus;
    com::Ptr<_USB> usb;
    com::Ptr<_PrinterPort> printerPort;
    HRESULT hr = CreateChild(CreateSMBus, smbus);
    if (SUCCEEDED(hr)) hr = CreateChild(CreateUSB, usb);
    if (SUCCEEDED(hr)) hr = CreateChild(CreatePrinterPort, printerPort);
    // Children already made are released by the local pointers on this return, and the out pointer
    // stays null.
    if (FAILED(hr)) return hr;
    auto* root = new ZunarComPort();
    root->smbus_ = std::move(smbus);
    root->usb_ = std::move(usb);
    root->printerPort_ = std::move(printerPort);
    *out = root;
    return S_OK;
}

// The explicit resets fix the release order as USB, SMBus, PrinterPort. Left to the members,
// destruction would run in reverse declaration order and start with the PrinterPort.
ZunarComPort::~ZunarComPort() {
    usb_.reset();
    smbus_.reset();
    printerPort_.reset();
}

HRESULT ZunarComPort::get_PrinterPort(_PrinterPort** value) { return GetChild(printerPort_, value); }
HRESULT ZunarComPort::putref_PrinterPort(_PrinterPort* value) {
    return PutRefChild<_PrinterPort, IID__PrinterPort>(printerPort_, value);
}
HRESULT ZunarComPort::get_USB(_USB** value) { return GetChild(usb_, value); }
HRESULT ZunarComPort::putref_USB(_USB* value) { return PutRefChild<_USB, IID__USB>(usb_, value); }
HRESULT ZunarComPort::get_SMBus(_SMBus** value) { return GetChild(smbus_, value); }
HRESULT ZunarComPort::putref_SMBus(_SMBus* value) { return PutRefChild<_SMBus, IID__SMBus>(smbus_, value); }

HRESULT ZunarComPort::put_PortType(SHORT value) {
    portType_ = value;
    return S_OK;
}
HRESULT ZunarComPort::get_PortType(SHORT* value) { return ReturnValue(value, portType_); }

HRESULT CreateZunarComPort(_ZunarComPort** out) { return ZunarComPort::Create(out); }

}  // namespace bus
