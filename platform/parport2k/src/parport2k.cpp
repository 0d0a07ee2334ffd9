// The parallel-port kit over the simulated machine or the host's ppdev ports.
#include <parport2k/parport2k.h>

#include "host.h"

#include <hwsim/hwsim.h>

#include <cstdlib>
#include <cstring>

namespace {

enum class Backend { Unread, Simulated, Host };

Backend ReadBackend() {
    const char* v = std::getenv("PLATFORM_HARDWARE");
    return v && std::strcmp(v, "host") == 0 ? Backend::Host : Backend::Simulated;
}

// Chosen at the first call and again whenever the ports are counted.
Backend g_backend = Backend::Unread;

Backend CurrentBackend() {
    if (g_backend == Backend::Unread) [[unlikely]]
        g_backend = ReadBackend();
    return g_backend;
}

bool ValidPort(int32_t port, int32_t count) { return port >= 1 && port <= count; }

// The simulated port of the last byte I/O, as the machine routes it: valid while the machine's
// route generation is unchanged. Only set while the simulated backend is chosen.
struct Route {
    std::uint64_t generation = ~std::uint64_t{0};  // never a machine generation
    hwsim::Port* port = nullptr;
    uint32_t base = 0;
};
Route g_route;
const std::uint64_t& g_routeGeneration = hwsim::routeGeneration();

// The last route still holds for this address.
inline bool Routed(uint32_t address) { return g_route.generation == g_routeGeneration && address - g_route.base < 3; }

// Routes through the machine and remembers the answer (nullptr: no port there).
hwsim::Port* RoutePort(uint32_t address) {
    unsigned offset = 0;
    hwsim::Port* p = hwsim::machine().portAt(address, offset);
    if (p) g_route = {g_routeGeneration, p, address - offset};
    return p;
}

[[gnu::noinline]] void SlowOut(uint32_t address, uint8_t value) {
    if (CurrentBackend() == Backend::Host) {
        parport2k::host::Out(address, value);
        return;
    }
    if (hwsim::Port* p = RoutePort(address)) {
        p->out(address - g_route.base, value);
        return;
    }
    hwsim::machine().out(address, value);
}

[[gnu::noinline]] int32_t SlowIn(uint32_t address) {
    if (CurrentBackend() == Backend::Host) return parport2k::host::In(address);
    if (hwsim::Port* p = RoutePort(address)) return p->in(address - g_route.base);
    return hwsim::machine().in(address);
}

}  // namespace

extern "C" {

int32_t GetParallelPortCount(void) {
    Backend b = g_backend = ReadBackend();
    g_route = {};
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
    if (Routed(a)) [[likely]] {
        g_route.port->out(a - g_route.base, static_cast<uint8_t>(value));
        return;
    }
    SlowOut(a, static_cast<uint8_t>(value));
}

int32_t InByte(int32_t address) {
    const uint32_t a = static_cast<uint32_t>(address) & 0xFFFF;
    if (Routed(a)) [[likely]]
        return g_route.port->in(a - g_route.base);
    return SlowIn(a);
}

}  // extern "C"
