// The parallel-port kit over the simulated machine or the host's ppdev ports.
#include <parport2k/parport2k.h>

#include "host.h"

#include <hwsim/hwsim.h>

#include <cstdlib>
#include <cstring>

namespace {

enum class Backend { Simulated, Host };

Backend ReadBackend() {
    const char* v = std::getenv("PLATFORM_HARDWARE");
    return v && std::strcmp(v, "host") == 0 ? Backend::Host : Backend::Simulated;
}

// Chosen at the first call and again whenever the ports are counted.
Backend& CurrentBackend() {
    static Backend backend = ReadBackend();
    return backend;
}

bool ValidPort(int32_t port, int32_t count) { return port >= 1 && port <= count; }

}  // namespace

extern "C" {

int32_t GetParallelPortCount(void) {
    Backend b = CurrentBackend() = ReadBackend();
    if (b == Backend::Host) return parport2k::host::Count();
    return static_cast<int32_t>(hwsim::machine().portCount());
}

int32_t GetParallelPortInfo(int32_t port, ParallelPortInfo* info) {
    if (!info || info->size != sizeof(ParallelPortInfo)) return 0;
    if (CurrentBackend() == Backend::Host) return parport2k::host::Info(port, info);
    hwsim::Machine& m = hwsim::machine();
    if (!ValidPort(port, static_cast<int32_t>(m.portCount()))) return 0;
    info->baseAddress = m.port(static_cast<std::size_t>(port - 1)).base();
    info->extent = 3;
    return 1;
}

int32_t ClaimParallelPort(int32_t port, int32_t /*wait*/) {
    if (CurrentBackend() == Backend::Host) return parport2k::host::Claim(port);
    hwsim::Machine& m = hwsim::machine();
    if (!ValidPort(port, static_cast<int32_t>(m.portCount()))) return 0;
    return m.port(static_cast<std::size_t>(port - 1)).claim() ? 1 : 0;
}

int32_t ReleaseParallelPort(int32_t port) {
    if (CurrentBackend() == Backend::Host) return parport2k::host::Release(port);
    hwsim::Machine& m = hwsim::machine();
    if (!ValidPort(port, static_cast<int32_t>(m.portCount()))) return 0;
    return m.port(static_cast<std::size_t>(port - 1)).release() ? 1 : 0;
}

void OutByte(int32_t address, int32_t value) {
    const uint32_t a = static_cast<uint32_t>(address) & 0xFFFF;
    if (CurrentBackend() == Backend::Host) {
        parport2k::host::Out(a, static_cast<uint8_t>(value));
        return;
    }
    hwsim::machine().out(a, static_cast<uint8_t>(value));
}

int32_t InByte(int32_t address) {
    const uint32_t a = static_cast<uint32_t>(address) & 0xFFFF;
    if (CurrentBackend() == Backend::Host) return parport2k::host::In(a);
    return hwsim::machine().in(a);
}

}  // extern "C"
