// The host backend: Linux i2c-dev adapters whose name carries an I/O base ("... at 5000").
#pragma once

#include <cstdint>

namespace smbus::host {

// Lists the adapters anew (devices opened before are closed); the base of the first one, 0 when
// there is none. Transfers use the adapters of the last listing.
uint32_t Base();
int32_t Read(uint32_t base, int device, int reg);  // 0xFF when the transfer fails
bool Write(uint32_t base, int device, int reg, int value);

}  // namespace smbus::host
