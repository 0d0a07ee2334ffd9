/*
 * Carries out SMBus byte transfers through the library "smbus", which is bound at run time, so the
 * program can start on machines without it. SMBus objects hold the base address, the on/off
 * decision and the delay, and pass each transfer to the Smb functions. Those functions share one
 * process-wide table of entry points that Bind fills on demand and SmbSetOperations can replace.
 * Create decides once whether transfers happen; PortRead and PortWrite then follow that decision.
 */
#include "SMBus.h"

#include "Clock.h"
#include "CommonGlobals.h"
#include "Factories.h"

#include <winapi/winapi.h>

namespace bus {

namespace {

// Failures of a call into a library bound by name: the library or the operation is missing.
constexpr HRESULT kLibraryNotFound = static_cast<HRESULT>(0x8007007E);
// The cast is needed because the value has its top bit set, which marks failure in an HRESULT and
// does not fit a positive 32-bit signed number.
constexpr HRESULT kEntryPointNotFound = static_cast<HRESULT>(0x8007007F);

using GetSMBBAFn = LONG (*)();
using ReadSMBFn = LONG (*)(LONG, LONG, LONG);
using WriteSMBFn = LONG (*)(LONG, LONG, LONG, LONG);

// The entry points are held untyped; each Smb function casts its own back to the matching
// signature before the call.
struct SmbusLibrary {
    HMODULE module = nullptr;
    FARPROC getSMBBA = nullptr;
    FARPROC readSMB = nullptr;
    FARPROC writeSMB = nullptr;
};

SmbusLibrary& Library() {
    static SmbusLibrary library;
    return library;
}

// A filled slot returns at once, so replaced operations work without loading the library. A failed
// lookup leaves the slot null, and the next call tries again.
HRESULT Bind(FARPROC& slot, const char* name) {
    if (slot) return S_OK;
    auto& lib = Library();
    if (!lib.module) {
        lib.module = LoadLibraryA("smbus");
        if (!lib.module) return kLibraryNotFound;
    }
    slot = GetProcAddress(lib.module, name);
    return slot ? S_OK : kEntryPointNotFound;
}

constexpr float kMaxFrameDelay = 1e10f;

}  // namespace

HRESULT SmbGetSMBBA(LONG* result) {
    auto& lib = Library();
    HRESULT hr = Bind(lib.getSMBBA, "GetSMBBA");
    if (FAILED(hr)) return hr;
    *result = reinterpret_cast<GetSMBBAFn>(lib.getSMBBA)();
    return S_OK;
}

HRESULT SmbReadSMB(LONG base, LONG device, LONG reg, LONG* result) {
    auto& lib = Library();
    HRESULT hr = Bind(lib.readSMB, "ReadSMB");
    if (FAILED(hr)) return hr;
    *result = reinterpret_cast<ReadSMBFn>(lib.readSMB)(base, device, reg);
    return S_OK;
}

HRESULT SmbWriteSMB(LONG base, LONG device, LONG reg, LONG value) {
    auto& lib = Library();
    HRESULT hr = Bind(lib.writeSMB, "WriteSMB");
    if (FAILED(hr)) return hr;
    reinterpret_cast<WriteSMBFn>(lib.writeSMB)(base, device, reg, value);
    return S_OK;
}

// The library is freed only when all three operations are null. The slots are overwritten right
// after, so no pointer into the unloaded module survives. If only some operations are given, the
// null ones bind by name at their next call.
void SmbSetOperations(const SmbusOperations& operations) {
    auto& lib = Library();
    if (!operations.GetSMBBA && !operations.ReadSMB && !operations.WriteSMB && lib.module) {
        FreeLibrary(lib.module);
        lib.module = nullptr;
    }
    lib.getSMBBA = reinterpret_cast<FARPROC>(operations.GetSMBBA);
    lib.readSMB = reinterpret_cast<FARPROC>(operations.ReadSMB);
    lib.writeSMB = reinterpret_cast<FARPROC>(operations.WriteSMB);
}

const com::DispMember SMBus::kDispTable[] = {
    com::Method<&_SMBus::PortWrite, VT_UI1, VT_UI1, VT_UI1>("PortWrite", 1, VT_EMPTY),
    com::Method<&_SMBus::PortRead, VT_UI1, VT_UI1>("PortRead", 2, VT_UI1),
    com::Put<&_SMBus::put_SMBusBaseAddress>("SMBusBaseAddress", 3, VT_I4),
    com::Get<&_SMBus::get_SMBusBaseAddress>("SMBusBaseAddress", 3, VT_I4),
    com::Put<&_SMBus::put_DeviceAddress>("DeviceAddress", 4, VT_UI1),
    com::Get<&_SMBus::get_DeviceAddress>("DeviceAddress", 4, VT_UI1),
    com::Put<&_SMBus::put_FrameDelay>("FrameDelay", 5, VT_R4),
    com::Get<&_SMBus::get_FrameDelay>("FrameDelay", 5, VT_R4),
};
const size_t SMBus::kDispCount = std::size(kDispTable);

HRESULT SMBus::Create(_SMBus** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const SHORT code = GetWindowsVersionCode();
    VARIANT_BOOL disabled = VARIANT_FALSE;
    LONG base = 0;
    // Three outcomes: codes 400 and 2000 switch transfers off, -1 leaves them on with base address
    // 0, and every other code asks the library for the base. On those other codes a missing
    // library makes Create fail.
    if (code == 400 || code == 2000) {
        disabled = VARIANT_TRUE;
    } else if (code != -1) {
        HRESULT hr = SmbGetSMBBA(&base);
        if (FAILED(hr)) return hr;
    }
    auto* smbus = new SMBus();
    smbus->SMBusDisabled_ = disabled;
    smbus->SMBusBaseAddress_ = base;
    *out = smbus;
    return S_OK;
}

// Uses the address passed in, not the DeviceAddress property. When disabled, the transfer is
// skipped but the frame delay still runs and S_OK is returned; a failed library call returns
// without waiting.
HRESULT SMBus::PortWrite(BYTE DeviceAddress, BYTE AddressPointer, BYTE Value) {
    if (!SMBusDisabled_) {
        HRESULT hr = SmbWriteSMB(SMBusBaseAddress_, DeviceAddress, AddressPointer, Value);
        if (FAILED(hr)) return hr;
    }
    WaitSeconds(FrameDelay_);
    return S_OK;
}

HRESULT SMBus::PortRead(BYTE DeviceAddress, BYTE AddressPointer, BYTE* result) {
    if (!result) return E_POINTER;
    *result = 0;
    // When disabled, the caller gets the 0 set above together with S_OK.
    if (!SMBusDisabled_) {
        LONG value = 0;
        HRESULT hr = SmbReadSMB(SMBusBaseAddress_, DeviceAddress, AddressPointer, &value);
        if (FAILED(hr)) return hr;
        *result = static_cast<BYTE>(value & 0xFF);
    }
    WaitSeconds(FrameDelay_);
    return S_OK;
}

HRESULT SMBus::put_SMBusBaseAddress(LONG value) {
    SMBusBaseAddress_ = value;
    return S_OK;
}
HRESULT SMBus::get_SMBusBaseAddress(LONG* value) { return ReturnValue(value, SMBusBaseAddress_); }

HRESULT SMBus::put_DeviceAddress(BYTE value) {
    DeviceAddress_ = value;
    return S_OK;
}
HRESULT SMBus::get_DeviceAddress(BYTE* value) { return ReturnValue(value, DeviceAddress_); }

HRESULT SMBus::put_FrameDelay(float value) {
    // Keeps the delay between 0 and the limit: -0.5 is stored as 0 and 2e10 as 1e10.
    if (value < 0) value = 0;
    if (value > kMaxFrameDelay) value = kMaxFrameDelay;
    FrameDelay_ = value;
    return S_OK;
}
HRESULT SMBus::get_FrameDelay(float* value) { return ReturnValue(value, FrameDelay_); }

// The bus:: qualifier selects the free function; without it the member would call itself forever.
void SMBus::WaitSeconds(float s) { bus::WaitSeconds(s); }

HRESULT CreateSMBus(_SMBus** out) { return SMBus::Create(out); }

}  // namespace bus
