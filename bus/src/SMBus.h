// The motherboard SMBus path: register transfers handed to the host-controller library "smbus".
#pragma once

#include "ObjectModel.h"

#include <com/dispatch.h>

namespace bus {

// Operations of the host-controller library, each bound by name at its first call (the library
// is loaded then). A library or operation that cannot be found fails the call.
HRESULT SmbGetSMBBA(LONG* result);
HRESULT SmbReadSMB(LONG base, LONG device, LONG reg, LONG* result);
HRESULT SmbWriteSMB(LONG base, LONG device, LONG reg, LONG value);

// Test seam: operations called in place of the library's; all nullptr forgets the library and
// binds by name again at the next call.
struct SmbusOperations {
    LONG (*GetSMBBA)();
    LONG (*ReadSMB)(LONG base, LONG device, LONG reg);
    LONG (*WriteSMB)(LONG base, LONG device, LONG reg, LONG value);
};
void SmbSetOperations(const SmbusOperations& operations);

class SMBus final : public com::DispatchObject<SMBus, _SMBus, IID__SMBus> {
public:
    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

    // Decides from the version code whether the path is on and asks for the base address.
    static HRESULT Create(_SMBus** out);

    HRESULT PortWrite(BYTE DeviceAddress, BYTE AddressPointer, BYTE Value) override;
    HRESULT PortRead(BYTE DeviceAddress, BYTE AddressPointer, BYTE* result) override;
    HRESULT put_SMBusBaseAddress(LONG value) override;
    HRESULT get_SMBusBaseAddress(LONG* value) override;
    HRESULT put_DeviceAddress(BYTE value) override;
    HRESULT get_DeviceAddress(BYTE* value) override;
    HRESULT put_FrameDelay(float value) override;
    HRESULT get_FrameDelay(float* value) override;

    // Waits s seconds on the time-of-day clock, yielding on every check; 0 or less: no wait.
    static void WaitSeconds(float s);

private:
    friend class com::DispatchObject<SMBus, _SMBus, IID__SMBus>;
    SMBus() = default;
    ~SMBus() = default;

    LiveObject live_;
    BYTE DeviceAddress_ = 0;
    LONG SMBusBaseAddress_ = 0;
    VARIANT_BOOL SMBusDisabled_ = VARIANT_FALSE;
    float FrameDelay_ = 0;
};

}  // namespace bus
