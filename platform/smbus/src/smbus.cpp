// The SMBus host-controller library over the simulated machine's controller or the host's
// i2c-dev adapters.
#include <smbus/smbus.h>

#include "host.h"

#include <hwsim/hwsim.h>

#include <cstdlib>
#include <cstring>

namespace {

// Passes each library call to the i2c-dev backend or to the simulated controller. The choice is
// read from the environment on every call, so a change takes effect at the next one. Only the
// exact text "host" selects i2c-dev; unset or different text means the simulation.
bool Host() {
    const char* v = std::getenv("PLATFORM_HARDWARE");
    return v && std::strcmp(v, "host") == 0;
}

}  // namespace

extern "C" {

int32_t GetSMBBA(void) {
    if (Host()) return static_cast<int32_t>(smbus::host::Base());
    return static_cast<int32_t>(hwsim::machine().smbus().queryBase());
}

int32_t ReadSMB(int32_t base, int32_t device, int32_t reg) {
    // The device keeps 7 bits and the register 8, so device 0xAD addresses 0x2D.
    if (Host()) return smbus::host::Read(static_cast<uint32_t>(base), device & 0x7F, reg & 0xFF);
    return hwsim::machine().smbus().readByte(static_cast<uint32_t>(base), static_cast<uint8_t>(device & 0x7F),
                                             static_cast<uint8_t>(reg));
}

int32_t WriteSMB(int32_t base, int32_t device, int32_t reg, int32_t value) {
    // The value is cut to a byte: 0x1A5 is written as 0xA5.
    if (Host()) return smbus::host::Write(static_cast<uint32_t>(base), device & 0x7F, reg & 0xFF, value & 0xFF) ? 1 : 0;
    return hwsim::machine().smbus().writeByte(static_cast<uint32_t>(base), static_cast<uint8_t>(device & 0x7F),
                                              static_cast<uint8_t>(reg), static_cast<uint8_t>(value))
               ? 1
               : 0;
}

}  // extern "C"
