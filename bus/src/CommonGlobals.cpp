/*
 * Binds the parallel-port kit by name on demand and keeps the process-wide port state that the bus
 * masters read. DetectPorts decides from the system's build number whether claiming is skipped,
 * then fills in the port count and base addresses. SelectPortByAddress changes the selected port,
 * and AcquirePort and ReleasePort bracket a transfer by setting and clearing PortClaimed. The kit
 * wrappers return a failing status only when binding fails; what the kit itself answered travels
 * through the result pointer.
 */
#include "CommonGlobals.h"

#include <cstdio>

namespace bus {

namespace {

constexpr HRESULT kModuleNotFound = static_cast<HRESULT>(0x8007007E);  // the kit is missing
constexpr HRESULT kProcNotFound = static_cast<HRESULT>(0x8007007F);    // an operation is missing
constexpr LONG kWaitForever = -1;

// The kit's operations; every value travels as 32 bits.
using GetParallelPortCountFn = int32_t (*)();
using GetParallelPortInfoFn = int32_t (*)(int32_t, ParallelPortInfo*);
using ClaimParallelPortFn = int32_t (*)(int32_t, int32_t);
using ReleaseParallelPortFn = int32_t (*)(int32_t);

struct KitBinding {
    HMODULE module = nullptr;
    GetParallelPortCountFn getParallelPortCount = nullptr;
    GetParallelPortInfoFn getParallelPortInfo = nullptr;
    ClaimParallelPortFn claimParallelPort = nullptr;
    ReleaseParallelPortFn releaseParallelPort = nullptr;
};

// A null slot means not bound yet. The byte operations keep their slots in namespace kit but share
// this module handle.
KitBinding g_kit;

// Loads the kit if needed and looks the operation up by name.
template <class Fn>
HRESULT Bind(Fn& slot, const char* name) {
    if (!g_kit.module) {
        g_kit.module = LoadLibraryA("parport2k");
        if (!g_kit.module) return kModuleNotFound;
    }
    FARPROC proc = GetProcAddress(g_kit.module, name);
    if (!proc) return kProcNotFound;
    // The slot is written only on success, so after a failed lookup the next call tries again.
    slot = reinterpret_cast<Fn>(proc);
    return S_OK;
}

// Integer text with a leading blank for a non-negative number (" 1998").
std::string DecimalText(int32_t n) {
    // The longest text, "-2147483648", takes 11 characters plus the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, n >= 0 ? " %d" : "%d", n);
    return buffer;
}

// The build text as a 16-bit number; false when it is none.
bool ParseBuildNumber(const std::string& text, int32_t& value) {
    // Blanks are trimmed because DecimalText puts one before non-negative numbers.
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return false;
    size_t end = text.find_last_not_of(' ') + 1;
    size_t i = begin;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == end) return false;
    int32_t n = 0;
    for (; i < end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        // Stopping above 32768 keeps n from overflowing on long digit strings while still letting
        // -32768 through; a positive 32768 is refused by the range check below.
        if (n > 32768) return false;
    }
    if (negative) n = -n;
    if (n < -32768 || n > 32767) return false;
    value = n;
    return true;
}

bool IsNineXBuild(int32_t build) {
    return build == 950 || build == 1111 || build == 1998 || build == 2222 || build == 3000;
}

}  // namespace

constinit CommonGlobalsState g_commonGlobals{};

// A platform that is known but has an unlisted version gives 0, for example NT with major version
// 6. If the query fails, the zeroed record has platform id 0 and the result is -1.
SHORT GetWindowsVersionCode() {
    OSVERSIONINFOA record{};
    record.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    (void)GetVersionExA(&record);
    switch (record.dwPlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
        if (record.dwMinorVersion == 0) return 95;
        if (record.dwMinorVersion == 10) return 98;
        return 0;
    case VER_PLATFORM_WIN32_NT:
        if (record.dwMajorVersion == 3) return 351;
        if (record.dwMajorVersion == 4) return 400;
        if (record.dwMajorVersion == 5) return 2000;
        return 0;
    default: return -1;
    }
}

// Returns a reference to the shared text, which the next call may rewrite. A platform id outside
// the three branches leaves the earlier text in place.
const std::string& GetOSBuildNumber() {
    CommonGlobalsState& g = CommonGlobals();
    g.VersionRecord.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    (void)GetVersionExA(&g.VersionRecord);
    const auto build = static_cast<int32_t>(g.VersionRecord.dwBuildNumber);
    const DWORD platform = g.VersionRecord.dwPlatformId;
    // On this platform the high word of the build field carries version numbers, so only the low
    // bits are kept: 0x040A07CE & 0xFFF is 0x7CE, giving " 1998".
    if (platform == VER_PLATFORM_WIN32_WINDOWS)
        g.BuildNumberText = DecimalText(build & 0xFFF);
    else if (platform == VER_PLATFORM_WIN32_NT)
        g.BuildNumberText = DecimalText(build);
    else if (platform >= 3 && platform <= 10)
        g.BuildNumberText = "Unrecognised Build Number (" + DecimalText(build) + ")";
    return g.BuildNumberText;
}

HRESULT KitGetParallelPortCount(LONG* result) {
    if (!g_kit.getParallelPortCount) {
        HRESULT hr = Bind(g_kit.getParallelPortCount, "GetParallelPortCount");
        if (FAILED(hr)) return hr;
    }
    *result = g_kit.getParallelPortCount();
    return S_OK;
}

HRESULT KitGetParallelPortInfo(LONG port, ParallelPortInfo* info, LONG* result) {
    if (!g_kit.getParallelPortInfo) {
        HRESULT hr = Bind(g_kit.getParallelPortInfo, "GetParallelPortInfo");
        if (FAILED(hr)) return hr;
    }
    *result = g_kit.getParallelPortInfo(port, info);
    return S_OK;
}

HRESULT KitClaimParallelPort(LONG port, LONG wait, LONG* result) {
    if (!g_kit.claimParallelPort) {
        HRESULT hr = Bind(g_kit.claimParallelPort, "ClaimParallelPort");
        if (FAILED(hr)) return hr;
    }
    *result = g_kit.claimParallelPort(port, wait);
    return S_OK;
}

HRESULT KitReleaseParallelPort(LONG port) {
    if (!g_kit.releaseParallelPort) {
        HRESULT hr = Bind(g_kit.releaseParallelPort, "ReleaseParallelPort");
        if (FAILED(hr)) return hr;
    }
    (void)g_kit.releaseParallelPort(port);
    return S_OK;
}

namespace kit {

// BitEngine copies this pointer when it opens a line; a null copy sends the write through
// KitOutByte, which binds it.
OutByteFn g_outByte = nullptr;
InByteFn g_inByte = nullptr;

HRESULT BindOutByte() { return Bind(g_outByte, "OutByte"); }
HRESULT BindInByte() { return Bind(g_inByte, "InByte"); }

}  // namespace kit

// Every slot points into the module, so all are cleared with it; a leftover pointer would call
// into an unloaded library.
void KitUnbind() {
    if (g_kit.module) FreeLibrary(g_kit.module);
    g_kit = KitBinding{};
    kit::g_outByte = nullptr;
    kit::g_inByte = nullptr;
}

HRESULT DetectPorts() {
    CommonGlobalsState& g = CommonGlobals();

    int32_t build = 0;
    // Text that does not parse, such as the "Unrecognised Build Number" form, leaves claiming
    // switched on.
    g.SkipPortClaim = ParseBuildNumber(GetOSBuildNumber(), build) && IsNineXBuild(build) ? VARIANT_TRUE : VARIANT_FALSE;

    LONG count = 0;
    HRESULT hr = KitGetParallelPortCount(&count);
    if (FAILED(hr)) return hr;
    g.PortCount = static_cast<BYTE>(count);
    if (g.PortCount == 0) return S_OK;

    ParallelPortInfo info{};
    info.size = sizeof(ParallelPortInfo);
    LONG ok = 0;
    // Port 1 supplies the default PortAddress; kit port numbers start at 1.
    hr = KitGetParallelPortInfo(1, &info, &ok);
    if (FAILED(hr)) return hr;
    if (ok & 0xFFFF) g.PortAddress = static_cast<SHORT>(info.baseAddress);

    // A port whose query is refused keeps 0 here, so element i - 1 still belongs to port i.
    g.PortAddresses.assign(g.PortCount, 0);
    for (LONG i = 1; i <= g.PortCount; ++i) {
        hr = KitGetParallelPortInfo(i, &info, &ok);
        if (FAILED(hr)) return hr;
        if (ok & 0xFFFF) g.PortAddresses[static_cast<size_t>(i - 1)] = static_cast<SHORT>(info.baseAddress);
    }
    return S_OK;
}

// Gives up a port still held before asking for another. A kit that cannot be called yields 0, the
// same as a refused claim. PortClaimed is left for AcquirePort to set.
SHORT ClaimPort(const BYTE& port) {
    if (CommonGlobals().PortClaimed) ReleasePort();
    LONG result = 0;
    if (FAILED(KitClaimParallelPort(port, kWaitForever, &result))) return 0;
    return static_cast<SHORT>(result & 0xFFFF);
}

bool AcquirePort() {
    CommonGlobalsState& g = CommonGlobals();
    if (g.PortCount == 0) {
        g.PortClaimed = VARIANT_FALSE;
        return false;
    }
    // No kit call is made, but the flag must still be set: engines with the WhileClaimed rule drop
    // their writes without it.
    if (g.SkipPortClaim) {
        g.PortClaimed = VARIANT_TRUE;
        return true;
    }
    const BYTE port = static_cast<BYTE>(g.PortAddressIndex + 1);
    const bool claimed = ClaimPort(port) != 0;
    g.PortClaimed = claimed ? VARIANT_TRUE : VARIANT_FALSE;
    return claimed;
}

// May be called with nothing claimed: the kit is called only for a real claim, and the flag ends
// up cleared either way.
void ReleasePort() {
    CommonGlobalsState& g = CommonGlobals();
    if (g.PortClaimed && !g.SkipPortClaim) (void)KitReleaseParallelPort(g.PortAddressIndex + 1);
    g.PortClaimed = VARIANT_FALSE;
}

// When no port matches, the earlier selection stays and the status is still S_OK.
HRESULT SelectPortByAddress(const SHORT& address) {
    CommonGlobalsState& g = CommonGlobals();
    if (g.PortCount == 0) {
        g.PortClaimed = VARIANT_FALSE;
        return S_OK;
    }
    const auto wanted = static_cast<uint16_t>(address);
    ParallelPortInfo info{};
    info.size = sizeof(ParallelPortInfo);
    for (LONG i = 1; i <= g.PortCount; ++i) {
        LONG ok = 0;
        HRESULT hr = KitGetParallelPortInfo(i, &info, &ok);
        if (FAILED(hr)) return hr;
        // Both sides are compared as 16 unsigned bits: base 0xBC00 arrives as 48128 from the kit
        // and as -17408 in a SHORT, yet they match.
        if ((ok & 0xFFFF) && static_cast<uint16_t>(info.baseAddress) == wanted) {
            g.PortAddressIndex = static_cast<BYTE>(i - 1);
            g.PortAddress = static_cast<SHORT>(wanted);
            return S_OK;
        }
    }
    return S_OK;
}

}  // namespace bus
