// Process-wide port state shared by every object of the library, the two operating-system
// checks, the parallel-port kit binding, port detection, claiming and selection.
#pragma once

#include <com/com.h>
#include <winapi/winapi.h>

#include <string>
#include <vector>

namespace bus {

// The 12-byte record exchanged with the kit.
struct ParallelPortInfo {
    uint32_t size;     // 12
    int32_t baseAddress;
    int32_t reserved;
};
static_assert(sizeof(ParallelPortInfo) == 12);

struct CommonGlobalsState {
    BYTE PortAddressIndex = 0;
    BYTE PortCount = 0;
    VARIANT_BOOL PortClaimed = VARIANT_FALSE;
    std::vector<SHORT> PortAddresses;  // I/O bases, the 16 bits read as unsigned where compared
    BYTE DeviceAddress = 0;
    SHORT PortAddress = 0;
    BYTE DataInverted = 0;
    BYTE BitsToStayHigh = 0;
    VARIANT_BOOL SkipPortClaim = VARIANT_FALSE;
    OSVERSIONINFOA VersionRecord{};
    std::string BuildNumberText;
};

// The one copy per process.
CommonGlobalsState& CommonGlobals();

SHORT GetWindowsVersionCode();
const std::string& GetOSBuildNumber();

// Kit operations, bound by name at their first call. A kit or operation that cannot be found
// makes the call fail (E_FAIL-family HRESULT); `result` is then left untouched.
HRESULT KitGetParallelPortCount(LONG* result);
HRESULT KitGetParallelPortInfo(LONG port, ParallelPortInfo* info, LONG* result);
HRESULT KitClaimParallelPort(LONG port, LONG wait, LONG* result);
HRESULT KitReleaseParallelPort(LONG port);
HRESULT KitOutByte(LONG address, LONG value);
HRESULT KitInByte(LONG address, LONG* result);

// Port detection, the first step of every PrinterPort creation.
HRESULT DetectPorts();

SHORT ClaimPort(const BYTE& port);
bool AcquirePort();
void ReleasePort();
void SelectPortByAddress(const SHORT& address);

}  // namespace bus
