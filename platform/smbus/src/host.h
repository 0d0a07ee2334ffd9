// The host backend: Linux i2c-dev adapters whose name carries an I/O base ("... at 5000").
#pragma once

#include <cstdint>

namespace smbus::host {

uint32_t Base();  // base of the first such adapter; 0 when there is none
int32_t Read(uint32_t base, int device, int reg);  // 0xFF when the transfer fails
bool Write(uint32_t base, int device, int reg, int value);

}  // namespace smbus::host
