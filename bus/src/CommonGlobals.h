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
    uint32_t size;  // 12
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

// The one copy per process (zero at load).
extern CommonGlobalsState g_commonGlobals;
inline CommonGlobalsState& CommonGlobals() { return g_commonGlobals; }

SHORT GetWindowsVersionCode();
const std::string& GetOSBuildNumber();

// Kit operations, bound by name at their first call. A kit or operation that cannot be found
// makes the call fail (E_FAIL-family HRESULT); `result` is then left untouched.
HRESULT KitGetParallelPortCount(LONG* result);
HRESULT KitGetParallelPortInfo(LONG port, ParallelPortInfo* info, LONG* result);
HRESULT KitClaimParallelPort(LONG port, LONG wait, LONG* result);
HRESULT KitReleaseParallelPort(LONG port);
// The two byte operations sit on the per-bit path: bound once, then called straight through.
namespace kit {
using OutByteFn = void (*)(int32_t, int32_t);
using InByteFn = int32_t (*)(int32_t);
extern OutByteFn g_outByte;
extern InByteFn g_inByte;
HRESULT BindOutByte();
HRESULT BindInByte();
}  // namespace kit

inline HRESULT KitOutByte(LONG address, LONG value) {
    if (!kit::g_outByte) [[unlikely]] {
        HRESULT hr = kit::BindOutByte();
        if (FAILED(hr)) return hr;
    }
    kit::g_outByte(address, value);
    return S_OK;
}

inline HRESULT KitInByte(LONG address, LONG* result) {
    if (!kit::g_inByte) [[unlikely]] {
        HRESULT hr = kit::BindInByte();
        if (FAILED(hr)) return hr;
    }
    *result = kit::g_inByte(address);
    return S_OK;
}
// Forgets the kit and every bound operation; the next call loads and binds afresh.
void KitUnbind();

// A register of the selected port: base + offset in 16 bits (bases of 0x8000 and above are
// carried as unsigned; the kit gets the 16 bits sign-extended, as a SHORT converts to LONG).
inline SHORT PortRegister(SHORT base, int offset) {
    return static_cast<SHORT>(static_cast<uint16_t>(static_cast<uint16_t>(base) + offset));
}

// Port detection, the first step of every PrinterPort creation.
HRESULT DetectPorts();

SHORT ClaimPort(const BYTE& port);
bool AcquirePort();
void ReleasePort();
// Selects the first detected port whose base equals `address` (16 bits compared unsigned).
// Fails only when the kit cannot be called.
HRESULT SelectPortByAddress(const SHORT& address);

}  // namespace bus
