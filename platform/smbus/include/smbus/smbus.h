// The SMBus host-controller library: the controller's base address and byte-data register
// transfers. Every argument and result is 32 bits; device addresses are 7-bit. PLATFORM_HARDWARE
// selects the backend: "simulated" (default: the simulated machine's controller) or "host"
// (Linux i2c-dev). On the host, each reason the controller cannot be used (no adapter with an I/O
// base, no permission, an address held by a kernel driver) is written once per run as one line
// on stderr.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The host controller's I/O base address (0 when there is none).
int32_t GetSMBBA(void);
// Reads a register; 0xFF when the transfer fails (no controller at that base, no device).
int32_t ReadSMB(int32_t base, int32_t device, int32_t reg);
// Writes a register; nonzero when the transfer went through.
int32_t WriteSMB(int32_t base, int32_t device, int32_t reg, int32_t value);

typedef int32_t (*GetSMBBAFn)(void);
typedef int32_t (*ReadSMBFn)(int32_t, int32_t, int32_t);
typedef int32_t (*WriteSMBFn)(int32_t, int32_t, int32_t, int32_t);

#ifdef __cplusplus
}
#endif
