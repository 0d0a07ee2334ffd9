// The CPU class: the CPU usage published under HKEY_DYN_DATA and the mean of each block of four readings.
#pragma once

#include "Server.h"

#include <ZunarSystemINFO/ZunarSystemINFO.h>
#include <com/dispatch.h>

namespace sysinfo {

class CPU final : public com::DispatchObject<CPU, _CPU, IID__CPU> {
public:
    CPU();

    HRESULT CPUGetCPUUsageAverage(BYTE* result) override;
    HRESULT CPUGetCPUUsage(LONG* result) override;

    static const com::DispMember kDispTable[];
    static const size_t kDispCount;

private:
    friend class com::DispatchObject<CPU, _CPU, IID__CPU>;
    ~CPU() = default;

    void StartCPUStats();
    void AddCPUSample(BYTE sample);

    LiveObject live_;
    BYTE lastAverage_ = 0;
    BYTE blockCount_ = 0;
    SHORT blockTotal_ = 0;
};

}  // namespace sysinfo
