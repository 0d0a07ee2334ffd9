// The parallel-port side of the tree: port detection and selection, and the objects that work on
// the selected port.
#pragma once

#include "ObjectModel.h"

#include <com/dispatch.h>

namespace bus {

// Owns the five child objects but not the port selection, which lives in CommonGlobals; two
// PrinterPort instances therefore share one selected port. Instances come from Create, since the
// constructor is private and leaves the child slots empty.
class PrinterPort final : public com::DispatchObject<PrinterPort, _PrinterPort, IID__PrinterPort> {
public:
    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    // Detects the ports, then creates SMBusProtocall, DataPort, StatusPort, ControlPort, EEPROM.
    static HRESULT Create(_PrinterPort** out);

    HRESULT get_EEPROM(_EEPROM** value) override;
    HRESULT putref_EEPROM(_EEPROM* value) override;
    HRESULT put_DeviceAddress(BYTE value) override;
    HRESULT get_DeviceAddress(BYTE* value) override;
    HRESULT put_DataInverted(VARIANT_BOOL value) override;
    HRESULT get_DataInverted(VARIANT_BOOL* value) override;
    // Takes an address, whereas put_PortAddressIndex takes a position counted from 0 in the
    // detected list.
    HRESULT put_PortAddress(SHORT value) override;
    HRESULT get_PortAddress(SHORT* value) override;
    HRESULT get_SMBusProtocall(_SMBusProtocall** value) override;
    HRESULT putref_SMBusProtocall(_SMBusProtocall* value) override;
    HRESULT get_DataPort(_DataPort** value) override;
    HRESULT putref_DataPort(_DataPort* value) override;
    HRESULT get_StatusPort(_StatusPort** value) override;
    HRESULT putref_StatusPort(_StatusPort* value) override;
    HRESULT get_ControlPort(_ControlPort** value) override;
    HRESULT putref_ControlPort(_ControlPort* value) override;
    HRESULT get_PrinterPortsDetected(BYTE* value) override;
    HRESULT put_PortAddressIndex(BYTE value) override;
    HRESULT get_PortAddressIndex(BYTE* value) override;

private:
    // Gives the base access to the private constructor and destructor, which outside code cannot
    // use to place or delete an object directly.
    friend class com::DispatchObject<PrinterPort, _PrinterPort, IID__PrinterPort>;
    PrinterPort() = default;
    ~PrinterPort();

    // Declared first, so it is constructed before the child pointers and destroyed after them.
    LiveObject live_;
    com::Ptr<_SMBusProtocall> smbusProtocall_;
    com::Ptr<_DataPort> dataPort_;
    com::Ptr<_StatusPort> statusPort_;
    com::Ptr<_ControlPort> controlPort_;
    // The one child that get_EEPROM creates again when its slot is empty.
    com::Ptr<_EEPROM> eeprom_;
};

}  // namespace bus
