// The parallel-port kit: port enumeration, exclusive claims and byte I/O at port addresses.
// Every argument and result is 32 bits. PLATFORM_HARDWARE selects the backend: "simulated"
// (default: the simulated machine's ports) or "host" (Linux ppdev, /dev/parport*). On the host,
// each reason a port cannot be used (no ports, no permission, held by another) is written once
// per run as one line on stderr.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The record exchanged with GetParallelPortInfo; the caller sets size to 12.
typedef struct ParallelPortInfo {
    uint32_t size;        // must be 12
    int32_t baseAddress;  // I/O base address of the port (data register)
    int32_t extent;       // number of I/O addresses of the port
} ParallelPortInfo;

// Number of parallel ports (0 when there is none).
int32_t GetParallelPortCount(void);
// Port numbers run from 1 to the count. Nonzero on success; fails for a port number out of
// range or a record whose size field is not 12.
int32_t GetParallelPortInfo(int32_t port, ParallelPortInfo* info);
// Exclusive use of a port; nonzero when the calling process now holds it. Never blocks: the
// wait argument is accepted and not used.
int32_t ClaimParallelPort(int32_t port, int32_t wait);
// Gives up a claim; nonzero when the port was held.
int32_t ReleaseParallelPort(int32_t port);
// Byte output and input at an I/O address (only the low 16 bits of the address count). An
// address that is no register of a port is ignored on output and reads 0xFF.
void OutByte(int32_t address, int32_t value);
int32_t InByte(int32_t address);

typedef int32_t (*GetParallelPortCountFn)(void);
typedef int32_t (*GetParallelPortInfoFn)(int32_t, ParallelPortInfo*);
typedef int32_t (*ClaimParallelPortFn)(int32_t, int32_t);
typedef int32_t (*ReleaseParallelPortFn)(int32_t);
typedef void (*OutByteFn)(int32_t, int32_t);
typedef int32_t (*InByteFn)(int32_t);

#ifdef __cplusplus
}
#endif
