// The root of the object tree: holds an SMBus, a USB and a PrinterPort.
#pragma once

#include "ObjectModel.h"

#include <com/dispatch.h>

namespace bus {

class ZunarComPort final : public com::DispatchObject<ZunarComPort, _ZunarComPort, IID__ZunarComPort> {
public:
    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    // Creates the children in the order SMBus, USB, PrinterPort; the first failure is returned.
    static HRESULT Create(_ZunarComPort** out);

    HRESULT get_PrinterPort(_PrinterPort** value) override;
    HRESULT putref_PrinterPort(_PrinterPort* value) override;
    HRESULT get_USB(_USB** value) override;
    HRESULT putref_USB(_USB* value) override;
    HRESULT get_SMBus(_SMBus** value) override;
    HRESULT putref_SMBus(_SMBus* value) override;
    HRESULT put_PortType(SHORT value) override;
    HRESULT get_PortType(SHORT* value) override;

private:
    friend class com::DispatchObject<ZunarComPort, _ZunarComPort, IID__ZunarComPort>;
    ZunarComPort() = default;
    ~ZunarComPort();

    LiveObject live_;
    com::Ptr<_SMBus> smbus_;
    com::Ptr<_USB> usb_;
    com::Ptr<_PrinterPort> printerPort_;
    SHORT portType_ = 0;
};

}  // namespace bus
