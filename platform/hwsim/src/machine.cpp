// The machine: ports and their routing, the SMBus controller, time, the VCD at start-up, and
// the one instance.
#include "machine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hwsim {

namespace {

// Builds the default machine and sends each port access to the port whose three addresses contain
// it. Time is an offset plus, in real-time mode, the steady clock since construction, and it does
// not fall below the last access. The last port found is cached, so code that changes the port
// list must call forgetRoute(). The single instance is made on first use and kept until the
// process ends.
Nanos WallNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr Nanos kAccessTime = 1000;  // one port access on the ISA bus: about 1 us

MachineImpl* g_machine = nullptr;
// Goes up when the cached port is set or dropped, so a holder of the reference from
// routeGeneration() can notice that a port it remembers may be out of date.
std::uint64_t g_routeGeneration = 0;

}  // namespace

MachineImpl::MachineImpl() {
    // Set before reset() so that CurrentTime() works while the devices are built; calling
    // machine() at that point would re-enter the initialisation of its static.
    g_machine = this;
    wall0_ = WallNanos();
    reset();
    // Comes after reset() because startVcd() lists the ports that exist at that moment.
    if (const char* path = std::getenv("HWSIM_TRACE_VCD"); path && *path && !startVcd(path))
        std::fprintf(stderr, "hwsim: cannot write the line trace %s: %s\n", path, std::strerror(errno));
    // The instance is not destroyed, so the writer's destructor does not run; this handler closes
    // the file instead.
    std::atexit([] {
        if (g_machine) g_machine->stopVcd();
    });
}

// Time is not rewound: offset_ and lastTick_ keep their values, so the clock does not run
// backwards across a reset.
void MachineImpl::reset() {
    ports_.clear();
    forgetRoute();
    controller_.clearDevices();
    controller_.setBase(0x5000);
    realTime_ = true;
    busTimeout_ = 35 * kMillisecond;
    Port& p1 = addPort(0x378);
    p1.attachBoard(BoardConfig{});
    addPort(0x278);
    controller_.addChip(0x2D);
    vcd_.flush();
}

void MachineImpl::clear() {
    ports_.clear();
    forgetRoute();
    controller_.clearDevices();
}

Port* MachineImpl::findPort(std::uint16_t base) {
    for (auto& p : ports_)
        if (p->base() == base) return p.get();
    return nullptr;
}

Port& MachineImpl::addPort(std::uint16_t base) {
    ports_.push_back(std::make_unique<PortImpl>(*this, base));
    forgetRoute();
    return *ports_.back();
}

void MachineImpl::removePort(std::uint16_t base) {
    // Takes out every port with this base, since addPort() accepts duplicates. The cached pointer
    // must be dropped afterwards or it could dangle.
    std::erase_if(ports_, [base](const auto& p) { return p->base() == base; });
    forgetRoute();
}

void MachineImpl::out(std::uint32_t address, std::uint8_t value) {
    unsigned offset;
    if (PortImpl* p = route(address, offset)) {
        p->out(offset, value);
    } else {
        // An access that hits no port still uses bus time.
        tick();
    }
}

std::uint8_t MachineImpl::in(std::uint32_t address) {
    unsigned offset;
    if (PortImpl* p = route(address, offset)) return p->in(offset);
    tick();
    return 0xFF;
}

Qvm3650* MachineImpl::chipOnPort(std::uint16_t base) {
    Port* p = findPort(base);
    return p ? p->chip() : nullptr;
}

void MachineImpl::advance(Nanos delta) {
    Nanos target = now() + std::max<Nanos>(delta, 0);
    // The offset is solved from the target, not just increased, because accesses may have run
    // ahead of it. With the clock stopped, offset_ 5000 and lastTick_ 7000, advancing by 1000
    // gives 8000; adding to offset_ would give 6000 and now() would stay at 7000.
    offset_ = target - (realTime_ ? WallNanos() - wall0_ : 0);
}

void MachineImpl::setRealTime(bool on) {
    if (on == realTime_) return;
    // Read before the mode changes, because clockNow() depends on it; the new offset then makes
    // time go on from the same value.
    Nanos n = now();
    realTime_ = on;
    offset_ = n - (on ? WallNanos() - wall0_ : 0);
}

bool MachineImpl::startVcd(const std::string& path) {
    std::vector<std::pair<std::uint16_t, Levels>> ports;
    for (auto& p : ports_) ports.emplace_back(p->base(), p->lines());
    return vcd_.open(path, ports, now());
}

Nanos MachineImpl::tick() {
    lastTick_ = realTime_ ? std::max(lastTick_ + 1, clockNow()) : std::max(lastTick_, clockNow()) + kAccessTime;
    return lastTick_;
}

Nanos MachineImpl::clockNow() const { return (realTime_ ? WallNanos() - wall0_ : 0) + offset_; }

PortImpl* MachineImpl::route(std::uint32_t address, unsigned& offset) {
    // The unsigned subtraction checks both ends: for base 0x378, address 0x377 wraps to 0xFFFFFFFF
    // and fails the test.
    if (lastPort_ && address - lastPort_->base() < 3) {
        offset = address - lastPort_->base();
        return lastPort_;
    }
    for (auto& p : ports_) {
        if (address >= p->base() && address - p->base() < 3) {
            lastPort_ = p.get();
            ++g_routeGeneration;
            offset = address - p->base();
            return lastPort_;
        }
    }
    return nullptr;
}

void MachineImpl::forgetRoute() {
    lastPort_ = nullptr;
    ++g_routeGeneration;
}

Nanos CurrentTime() { return g_machine ? g_machine->now() : 0; }

const std::uint64_t& routeGeneration() { return g_routeGeneration; }

Machine& machine() {
    // Never destroyed: other libraries may still reach it while the process ends.
    static MachineImpl* instance = new MachineImpl();
    return *instance;
}

}  // namespace hwsim
