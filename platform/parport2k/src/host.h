// The host backend: Linux ppdev.
#pragma once

#include <parport2k/parport2k.h>

#include <cstdint>

namespace parport2k::host {

// Scans /dev/parport* again (ports and claims of an earlier scan are given up).
int32_t Count();
int32_t Info(int32_t port, ParallelPortInfo* info);
int32_t Claim(int32_t port);
int32_t Release(int32_t port);
void Out(uint32_t address, uint8_t value);
int32_t In(uint32_t address);

}  // namespace parport2k::host
