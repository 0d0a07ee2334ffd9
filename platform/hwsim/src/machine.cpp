// The machine: ports, the evaluation board with its open-drain lines and bit-level slaves, the
// SMBus host controller, time and the VCD writer.
#include "internal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace hwsim {

namespace {

Nanos WallNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr Nanos kAccessTime = 1000;  // one port access on the ISA bus: about 1 us
constexpr std::size_t kDefaultTraceLimit = 1u << 18;

// The bit-level slave in front of one device. It sees only the line levels: bits are sampled on
// SCL rising edges, its own SDA output changes only after SCL falls, START and STOP are SDA edges
// while SCL is high, and it acknowledges only its own address.
//
// The master's acknowledge clock drives SDA low while SCL is still high after the clock. When
// the slave acknowledged, it is itself holding SDA low until SCL falls, so that write changes
// no line and is no START: the transfer goes on with the next byte, as on the real part. Only
// when nobody acknowledged does the line fall, and then every slave sees a START, which is what
// the wires carry.
class SlaveEngine {
public:
    explicit SlaveEngine(Device* device) : device_(device) {}

    bool holdsSda() const { return low_; }
    bool idle() const { return state_ == State::Idle && !active_; }

    void start() {
        finish(Device::End::RepeatedStart);
        state_ = State::Address;
        bits_ = 0;
        shift_ = 0;
        low_ = false;
    }
    void stop() { reset(Device::End::Stop); }
    void abort() { reset(Device::End::Abort); }

    void rise(bool sda) {
        switch (state_) {
        case State::Address:
        case State::Receive:
            if (bits_ < 8) {
                shift_ = static_cast<std::uint8_t>(shift_ << 1 | (sda ? 1 : 0));
                ++bits_;
            } else {
                reset(Device::End::Abort);  // a 9th clock nobody acknowledges
            }
            break;
        case State::Transmit: ++bits_; break;
        case State::MasterAck: masterAck_ = !sda; break;
        default: break;
        }
    }

    void fall() {
        switch (state_) {
        case State::Address:
            if (bits_ == 8) {
                if ((shift_ >> 1) == device_->address7()) {
                    reading_ = shift_ & 1;
                    active_ = true;
                    device_->begin(reading_);
                    low_ = true;
                    state_ = State::AddressAck;
                } else {
                    state_ = State::Idle;  // not us: wait for the next START
                }
            }
            break;
        case State::Receive:
            if (bits_ == 8) {
                if (device_->receive(shift_)) {
                    low_ = true;
                    state_ = State::ReceiveAck;
                } else {
                    state_ = State::Done;
                }
            }
            break;
        case State::AddressAck:
            low_ = false;
            if (reading_) {
                load();
            } else {
                state_ = State::Receive;
                bits_ = 0;
                shift_ = 0;
            }
            break;
        case State::ReceiveAck:
            low_ = false;
            state_ = State::Receive;
            bits_ = 0;
            shift_ = 0;
            break;
        case State::Transmit:
            if (bits_ >= 8) {
                low_ = false;  // the master's acknowledge bit
                state_ = State::MasterAck;
            } else {
                low_ = !((out_ >> (7 - bits_)) & 1);
            }
            break;
        case State::MasterAck:
            device_->transmitted(masterAck_);
            if (masterAck_) {
                load();
            } else {
                state_ = State::Done;
            }
            break;
        default: break;
        }
    }

private:
    enum class State : std::uint8_t { Idle, Address, AddressAck, Receive, ReceiveAck, Transmit, MasterAck, Done };

    void load() {
        out_ = device_->transmit();
        bits_ = 0;
        low_ = !(out_ & 0x80);
        masterAck_ = false;
        state_ = State::Transmit;
    }
    void finish(Device::End how) {
        if (active_) device_->end(how);
        active_ = false;
    }
    void reset(Device::End how) {
        finish(how);
        state_ = State::Idle;
        low_ = false;
    }

    Device* device_;
    State state_ = State::Idle;
    int bits_ = 0;
    std::uint8_t shift_ = 0;
    std::uint8_t out_ = 0;
    bool low_ = false;
    bool reading_ = false;
    bool active_ = false;
    bool masterAck_ = false;
};

class MachineImpl;
MachineImpl* g_machine = nullptr;
std::uint64_t g_routeGeneration = 0;

class BoardImpl : public Board {
public:
    BoardImpl(const BoardConfig& config, std::uint8_t data, Nanos now) : config_(config) {
        if (config.chipAddress) {
            chip_ = std::make_unique<Qvm3650>(config.chipAddress >> 1);
            engines_.emplace_back(chip_.get());
        }
        if (config.eeprom) {
            eeprom_ = std::make_unique<Eeprom>(config.eepromAddress >> 1);
            engines_.emplace_back(eeprom_.get());
        }
        masterLevels(data, masterScl_, masterSda_);
        scl_ = masterScl_;
        sda_ = masterSda_;
        lastChange_ = now;
    }

    const BoardConfig& config() const override { return config_; }
    Qvm3650* chip() override { return chip_.get(); }
    Eeprom* eeprom() override { return eeprom_.get(); }
    Levels lines() const override { return {scl_, sda_}; }
    bool slaveHoldsSda() const override {
        for (const auto& e : engines_)
            if (e.holdsSda()) return true;
        return false;
    }

    // The levels the port drives for a data byte.
    void masterLevels(std::uint8_t data, bool& scl, bool& sda) const {
        bool bit0 = data & 1, bit1 = data & 2;
        scl = config_.inverted ? !bit0 : bit0;
        sda = config_.inverted ? !bit1 : bit1;
    }

    // Returns true when a timeout let go of the lines (the levels may have changed).
    bool checkTimeout(Nanos now, Nanos timeout) {
        if (now - lastChange_ <= timeout) return false;
        bool busy = false;
        for (const auto& e : engines_) busy = busy || !e.idle();
        if (!busy) return false;
        for (auto& e : engines_) e.abort();
        settle(now);
        return true;
    }

    void write(std::uint8_t data, Nanos now) {
        bool scl, sda;
        masterLevels(data, scl, sda);
        bool masterSdaRose = sda && !masterSda_;
        masterScl_ = scl;
        masterSda_ = sda;
        // SCL changes first when both change.
        if (scl != scl_) {
            scl_ = scl;
            lastChange_ = now;
            if (scl) {
                for (auto& e : engines_) e.rise(sda_);
            } else {
                for (auto& e : engines_) e.fall();
            }
        }
        // A STOP from the master resets every slave, even one that holds SDA low (out of step
        // after garbage on the wires): no slave keeps SDA low once the master has sent STOP.
        if (scl_ && masterSdaRose && slaveHoldsSda())
            for (auto& e : engines_) e.stop();
        settle(now);
    }

private:
    void settle(Nanos now) {
        for (int guard = 0; guard < 4; ++guard) {
            bool sda = masterSda_ && !slaveHoldsSda();
            if (sda == sda_) return;
            sda_ = sda;
            lastChange_ = now;
            if (scl_) {
                if (sda) {
                    for (auto& e : engines_) e.stop();
                } else {
                    for (auto& e : engines_) e.start();
                }
            }
        }
    }

    BoardConfig config_;
    std::unique_ptr<Qvm3650> chip_;
    std::unique_ptr<Eeprom> eeprom_;
    std::vector<SlaveEngine> engines_;
    bool masterScl_ = true, masterSda_ = true;
    bool scl_ = true, sda_ = true;
    Nanos lastChange_ = 0;
};

class VcdWriter {
public:
    ~VcdWriter() { close(); }

    bool open(const std::string& path, const std::vector<std::pair<std::uint16_t, Levels>>& ports, Nanos t0) {
        close();
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) return false;
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
        t0_ = t0;
        std::fprintf(file_, "$version hwsim line trace $end\n$timescale 1ns $end\n$scope module hwsim $end\n");
        int n = 0;
        for (auto [base, levels] : ports) {
            Ids ids{Id(n), Id(n + 1), levels};
            n += 2;
            std::fprintf(file_, "$scope module port_%X $end\n", base);
            std::fprintf(file_, "$var wire 1 %s scl $end\n$var wire 1 %s sda $end\n", ids.scl.c_str(), ids.sda.c_str());
            std::fprintf(file_, "$upscope $end\n");
            ids_[base] = ids;
        }
        std::fprintf(file_, "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
        for (auto& [base, ids] : ids_)
            std::fprintf(file_, "%d%s\n%d%s\n", ids.last.scl ? 1 : 0, ids.scl.c_str(), ids.last.sda ? 1 : 0, ids.sda.c_str());
        std::fprintf(file_, "$end\n");
        return true;
    }

    void record(std::uint16_t base, Nanos t, Levels levels) {
        auto it = ids_.find(base);
        if (it == ids_.end()) return;
        Ids& ids = it->second;
        Nanos rel = std::max<Nanos>(t - t0_, lastTime_ + 1);
        lastTime_ = rel;
        std::fprintf(file_, "#%lld\n", static_cast<long long>(rel));
        if (levels.scl != ids.last.scl) std::fprintf(file_, "%d%s\n", levels.scl ? 1 : 0, ids.scl.c_str());
        if (levels.sda != ids.last.sda) std::fprintf(file_, "%d%s\n", levels.sda ? 1 : 0, ids.sda.c_str());
        ids.last = levels;
    }

    void flush() {
        if (file_) std::fflush(file_);
    }
    // A last timestamp after the last edge, so that a decoder sees the lines settle (at `t`, or just
    // after the last edge when that is later).
    void close(Nanos t = 0) {
        if (file_) {
            std::fprintf(file_, "#%lld\n", static_cast<long long>(std::max<Nanos>(t - t0_, lastTime_ + 1)));
            std::fclose(file_);
        }
        file_ = nullptr;
        ids_.clear();
        lastTime_ = 0;
    }
    bool active() const { return file_ != nullptr; }

private:
    struct Ids {
        std::string scl, sda;
        Levels last;
    };
    static std::string Id(int n) {
        std::string id;
        do {
            id += static_cast<char>('!' + n % 94);
            n /= 94;
        } while (n > 0);
        return id;
    }
    std::FILE* file_ = nullptr;
    std::map<std::uint16_t, Ids> ids_;
    Nanos t0_ = 0;
    Nanos lastTime_ = 0;
};

class PortImpl : public Port {
public:
    PortImpl(MachineImpl& machine, std::uint16_t base) : machine_(machine), base_(base) {
        trace_.entries.reserve(4096);
    }

    std::uint16_t base() const override { return base_; }
    void out(unsigned offset, std::uint8_t value) override;
    std::uint8_t in(unsigned offset) override;
    std::uint8_t data() const override { return data_; }
    std::uint8_t status() const override {
        if (!board_) return 0x7F;  // inputs pulled up, BUSY (inverted) low
        return static_cast<std::uint8_t>(0x6F | (board_->lines().sda ? 0 : 0x10));
    }

    Holder holder() const override { return holder_; }
    void setHeldByOther(bool held) override {
        if (held) {
            holder_ = Holder::Other;
        } else if (holder_ == Holder::Other) {
            holder_ = Holder::None;
        }
    }
    bool claim() override {
        if (holder_ == Holder::Other) {
            ++stats_.refused;
            return false;
        }
        holder_ = Holder::Kit;
        ++stats_.claims;
        return true;
    }
    bool release() override {
        if (holder_ != Holder::Kit) return false;
        holder_ = Holder::None;
        ++stats_.releases;
        return true;
    }
    const ClaimStats& claimStats() const override { return stats_; }
    void clearClaimStats() override { stats_ = {}; }

    Board& attachBoard(const BoardConfig& config) override;
    void detachBoard() override;
    Board* board() override { return board_.get(); }

    Levels lines() const override { return board_ ? board_->lines() : Levels{true, true}; }

    const Trace& trace() const override { return trace_; }
    void clearTrace() override {
        trace_.entries.clear();
        trace_.initial = lines();
    }
    void setTraceEnabled(bool on) override { traceOn_ = on; }
    void setTraceLimit(std::size_t entries) override { limit_ = std::max<std::size_t>(entries, 2); }

private:
    void record(TraceEntry::Kind kind, std::uint8_t value, Nanos t);
    void lineChanged(Levels before, Nanos t);

    MachineImpl& machine_;
    std::uint16_t base_;
    std::uint8_t data_ = 0;
    std::uint8_t control_ = 0x04;
    Holder holder_ = Holder::None;
    ClaimStats stats_;
    std::unique_ptr<BoardImpl> board_;
    Trace trace_;
    bool traceOn_ = true;
    std::size_t limit_ = kDefaultTraceLimit;
};

class ControllerImpl : public SmbusController {
public:
    std::uint32_t base() const override { return base_; }
    void setBase(std::uint32_t base) override { base_ = base; }
    std::uint32_t queryBase() override {
        ++queries_;
        return base_;
    }
    int baseQueries() const override { return queries_; }

    Qvm3650& addChip(std::uint8_t address7) override {
        auto chip = std::make_shared<Qvm3650>(address7);
        Qvm3650& ref = *chip;
        devices_[address7] = std::move(chip);
        return ref;
    }
    void addDevice(std::uint8_t address7, std::shared_ptr<Device> device) override {
        devices_[address7] = std::move(device);
    }
    void removeDevice(std::uint8_t address7) override { devices_.erase(address7); }
    Device* device(std::uint8_t address7) override {
        auto it = devices_.find(address7);
        return it == devices_.end() ? nullptr : it->second.get();
    }
    Qvm3650* chip(std::uint8_t address7) override { return dynamic_cast<Qvm3650*>(device(address7)); }

    std::uint8_t readByte(std::uint32_t base, std::uint8_t address7, std::uint8_t reg) override {
        Device* d = base == base_ ? device(address7) : nullptr;
        std::uint8_t value = 0xFF;
        if (d) {
            d->begin(false);
            d->receive(reg);
            d->end(Device::End::RepeatedStart);
            d->begin(true);
            value = d->transmit();
            d->transmitted(false);
            d->end(Device::End::Stop);
        }
        log({false, base, address7, reg, value, d != nullptr});
        return value;
    }
    bool writeByte(std::uint32_t base, std::uint8_t address7, std::uint8_t reg, std::uint8_t value) override {
        Device* d = base == base_ ? device(address7) : nullptr;
        if (d) {
            d->begin(false);
            d->receive(reg);
            d->receive(value);
            d->end(Device::End::Stop);
        }
        log({true, base, address7, reg, value, d != nullptr});
        return d != nullptr;
    }
    const std::vector<Transfer>& transfers() const override { return transfers_; }
    void clearTransfers() override { transfers_.clear(); }

    void clearDevices() {
        devices_.clear();
        transfers_.clear();
        queries_ = 0;
    }

private:
    void log(const Transfer& t) {
        if (transfers_.size() >= kDefaultTraceLimit) transfers_.erase(transfers_.begin(), transfers_.begin() + transfers_.size() / 2);
        transfers_.push_back(t);
    }

    std::uint32_t base_ = 0x5000;
    std::map<std::uint8_t, std::shared_ptr<Device>> devices_;
    std::vector<Transfer> transfers_;
    int queries_ = 0;
};

class MachineImpl : public Machine {
public:
    MachineImpl() {
        g_machine = this;
        wall0_ = WallNanos();
        reset();
        if (const char* path = std::getenv("HWSIM_TRACE_VCD"); path && *path && !startVcd(path))
            std::fprintf(stderr, "hwsim: cannot write the line trace %s: %s\n", path, std::strerror(errno));
        std::atexit([] {
            if (g_machine) g_machine->stopVcd();
        });
    }

    void reset() override {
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

    void clear() override {
        ports_.clear();
        forgetRoute();
        controller_.clearDevices();
    }

    std::size_t portCount() const override { return ports_.size(); }
    Port& port(std::size_t index) override { return *ports_.at(index); }
    Port* findPort(std::uint16_t base) override {
        for (auto& p : ports_)
            if (p->base() == base) return p.get();
        return nullptr;
    }
    Port& addPort(std::uint16_t base) override {
        ports_.push_back(std::make_unique<PortImpl>(*this, base));
        forgetRoute();
        return *ports_.back();
    }
    void removePort(std::uint16_t base) override {
        std::erase_if(ports_, [base](const auto& p) { return p->base() == base; });
        forgetRoute();
    }

    void out(std::uint32_t address, std::uint8_t value) override {
        unsigned offset;
        if (PortImpl* p = route(address, offset)) {
            p->out(offset, value);
        } else {
            tick();
        }
    }
    std::uint8_t in(std::uint32_t address) override {
        unsigned offset;
        if (PortImpl* p = route(address, offset)) return p->in(offset);
        tick();
        return 0xFF;
    }

    SmbusController& smbus() override { return controller_; }

    Qvm3650* chipOnPort(std::uint16_t base) override {
        Port* p = findPort(base);
        return p ? p->chip() : nullptr;
    }
    Qvm3650* chipOnSmbus(std::uint8_t address7) override { return controller_.chip(address7); }

    Nanos now() const override { return std::max(lastTick_, clockNow()); }
    void advance(Nanos delta) override {
        Nanos target = now() + std::max<Nanos>(delta, 0);
        offset_ = target - (realTime_ ? WallNanos() - wall0_ : 0);
    }
    void setRealTime(bool on) override {
        if (on == realTime_) return;
        Nanos n = now();
        realTime_ = on;
        offset_ = n - (on ? WallNanos() - wall0_ : 0);
    }
    bool realTime() const override { return realTime_; }
    void setBusTimeout(Nanos timeout) override { busTimeout_ = timeout; }
    Nanos busTimeout() const override { return busTimeout_; }

    bool startVcd(const std::string& path) override {
        std::vector<std::pair<std::uint16_t, Levels>> ports;
        for (auto& p : ports_) ports.emplace_back(p->base(), p->lines());
        return vcd_.open(path, ports, now());
    }
    void stopVcd() override { vcd_.close(now()); }
    void flushVcd() override { vcd_.flush(); }
    Port* portAt(std::uint32_t address, unsigned& offset) override { return route(address, offset); }

    // The bus time of the next port access. On real time it is the clock's (a little later than
    // the access before): simulated accesses are quicker than 1 us, and time running ahead of the
    // clock would stop the chip measuring until the clock caught up. With the clock stopped each
    // access takes 1 us.
    Nanos tick() {
        lastTick_ = realTime_ ? std::max(lastTick_ + 1, clockNow()) : std::max(lastTick_, clockNow()) + kAccessTime;
        return lastTick_;
    }
    VcdWriter& vcd() { return vcd_; }

private:
    Nanos clockNow() const { return (realTime_ ? WallNanos() - wall0_ : 0) + offset_; }

    PortImpl* route(std::uint32_t address, unsigned& offset) {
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
    void forgetRoute() {
        lastPort_ = nullptr;
        ++g_routeGeneration;
    }

    std::vector<std::unique_ptr<PortImpl>> ports_;
    PortImpl* lastPort_ = nullptr;
    ControllerImpl controller_;
    Nanos wall0_ = 0;
    Nanos offset_ = 0;
    Nanos lastTick_ = 0;
    bool realTime_ = true;
    Nanos busTimeout_ = 35 * kMillisecond;
    VcdWriter vcd_;
};

void PortImpl::record(TraceEntry::Kind kind, std::uint8_t value, Nanos t) {
    if (!traceOn_) return;
    if (trace_.entries.size() >= limit_) {
        auto half = trace_.entries.begin() + static_cast<std::ptrdiff_t>(trace_.entries.size() / 2);
        const TraceEntry& last = *(half - 1);
        trace_.initial = {last.scl, last.sda};
        trace_.entries.erase(trace_.entries.begin(), half);
    }
    Levels l = lines();
    trace_.entries.push_back({kind, value, l.scl, l.sda, t});
}

void PortImpl::lineChanged(Levels before, Nanos t) {
    Levels now = lines();
    if (now == before) return;
    record(TraceEntry::Kind::LineChange, 0, t);
    if (machine_.vcd().active()) machine_.vcd().record(base_, t, now);
}

void PortImpl::out(unsigned offset, std::uint8_t value) {
    Nanos t = machine_.tick();
    if (offset == 0) {
        data_ = value;
        if (board_) {
            Levels before = board_->lines();
            if (board_->checkTimeout(t, machine_.busTimeout())) {
                lineChanged(before, t);
            }
            board_->write(value, t);
        }
        record(TraceEntry::Kind::DataWrite, value, t);
        if (machine_.vcd().active()) machine_.vcd().record(base_, t, lines());
    } else if (offset == 2) {
        control_ = value;
    }
}

std::uint8_t PortImpl::in(unsigned offset) {
    Nanos t = machine_.tick();
    switch (offset) {
    case 0: return data_;
    case 1: {
        if (board_) {
            Levels before = board_->lines();
            if (board_->checkTimeout(t, machine_.busTimeout())) lineChanged(before, t);
        }
        std::uint8_t s = status();
        record(TraceEntry::Kind::StatusRead, s, t);
        return s;
    }
    default: return control_;
    }
}

Board& PortImpl::attachBoard(const BoardConfig& config) {
    Levels before = lines();
    Nanos t = machine_.now();
    board_ = std::make_unique<BoardImpl>(config, data_, t);
    lineChanged(before, t);
    return *board_;
}

void PortImpl::detachBoard() {
    Levels before = lines();
    board_.reset();
    lineChanged(before, machine_.now());
}

}  // namespace

Nanos CurrentTime() { return g_machine ? g_machine->now() : 0; }

const std::uint64_t& routeGeneration() { return g_routeGeneration; }

Machine& machine() {
    // Never destroyed: other libraries may still reach it while the process ends.
    static MachineImpl* instance = new MachineImpl();
    return *instance;
}

}  // namespace hwsim
