#include "CPU.h"

#include <winapi/winapi.h>

#include <iterator>

namespace sysinfo {

namespace {

// "KERNEL\CPUUsage" of a key under HKEY_DYN_DATA; 0 when the key or the value is missing.
LONG ReadCPUUsage(const char* key) {
    LONG value = 0;
    HKEY handle = nullptr;
    if (RegOpenKeyA(HKEY_DYN_DATA, key, &handle) != ERROR_SUCCESS) return value;
    DWORD type = REG_DWORD;
    DWORD size = sizeof value;
    RegQueryValueExA(handle, "KERNEL\\CPUUsage", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    return value;
}

}  // namespace

CPU::CPU() { StartCPUStats(); }

// The read itself starts the statistic; the value is discarded.
void CPU::StartCPUStats() { ReadCPUUsage("PerfStats\\StartStat"); }

void CPU::AddCPUSample(BYTE sample) {
    ++blockCount_;
    blockTotal_ = static_cast<SHORT>(blockTotal_ + sample);
    if (blockCount_ < 4) return;
    // Mean of the four, an exact half going to the even neighbour.
    int mean = blockTotal_ / 4;
    const int rest = blockTotal_ % 4;
    if (rest == 3 || (rest == 2 && (mean & 1))) ++mean;
    lastAverage_ = static_cast<BYTE>(mean);
    blockTotal_ = 0;
    blockCount_ = 0;
}

HRESULT CPU::CPUGetCPUUsageAverage(BYTE* result) {
    if (!result) return E_POINTER;
    *result = lastAverage_;
    return S_OK;
}

HRESULT CPU::CPUGetCPUUsage(LONG* result) {
    if (!result) return E_POINTER;
    const LONG usage = ReadCPUUsage("PerfStats\\StatData");
    if (usage < 0 || usage > 255) return DISP_E_OVERFLOW;  // not a byte: no reading, no result
    AddCPUSample(static_cast<BYTE>(usage));
    *result = usage;
    return S_OK;
}

const com::DispMember CPU::kDispTable[] = {
    com::Method<&_CPU::CPUGetCPUUsageAverage>("CPUGetCPUUsageAverage", 1, VT_UI1),
    com::Method<&_CPU::CPUGetCPUUsage>("CPUGetCPUUsage", 2, VT_I4),
};
const size_t CPU::kDispCount = std::size(CPU::kDispTable);

}  // namespace sysinfo
