// The QVM3650 model: registers, measurement cycles, limit comparison, status latches.
#include "internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace hwsim {

namespace {

// Register numbers.
enum : std::uint8_t {
    kChannelMode = 0x16,
    kAin1Low = 0x1A,
    kAin2Low = 0x1B,
    k25V = 0x20,
    kVccp1 = 0x21,
    kVcc = 0x22,
    k5V = 0x23,
    k12V = 0x24,
    kVccp2 = 0x25,
    kExtTemp = 0x26,
    kIntTemp = 0x27,
    kFan1 = 0x28,
    kFan2 = 0x29,
    kFan1Limit = 0x3B,
    kFan2Limit = 0x3C,
    kCompany = 0x3E,
    kRevisionReg = 0x3F,
    kConfig1 = 0x40,
    kStatus1 = 0x41,
    kStatus2 = 0x42,
    kChassisClear = 0x46,
    kVidFan = 0x47,
    kVid4 = 0x49,
    kMirror1 = 0x4C,
    kMirror2 = 0x4D,
};

// Bits 0, 3 and 7 of Configuration 1; kChassisBit belongs to Status 2 and its mirror instead.
constexpr std::uint8_t kStarted = 0x01;
constexpr std::uint8_t kIntClear = 0x08;
constexpr std::uint8_t kInit = 0x80;
constexpr std::uint8_t kChassisBit = 0x10;

// Power-on values of the registers that hold one (limits wide open, so nothing is out of limit
// before the limits are programmed).
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 33> kPowerOn = {{
    {0x13, 0x64}, {0x14, 0x64}, {0x15, 0x00}, {0x16, 0x00}, {0x17, 0x64}, {0x18, 0x64}, {0x19, 0xFF},
    {0x1A, 0x00}, {0x1B, 0x00}, {0x2B, 0xFF}, {0x2C, 0x00}, {0x2D, 0xFF}, {0x2E, 0x00}, {0x2F, 0xFF},
    {0x30, 0x00}, {0x31, 0xFF}, {0x32, 0x00}, {0x33, 0xFF}, {0x34, 0x00}, {0x35, 0xFF}, {0x36, 0x00},
    {0x37, 0x7F}, {0x38, 0x80}, {0x39, 0x7F}, {0x3A, 0x80}, {0x3B, 0xFF}, {0x3C, 0xFF}, {0x40, 0x08},
    {0x43, 0x00}, {0x44, 0x00}, {0x46, 0x00}, {0x47, 0x50}, {0x4A, 0x00},
}};

// Scales: full scale and offset in volts (code = (V - O) * 255 / F).
struct Scale {
    double full;
    double offset;
};
constexpr Scale k25VScale{3.32, 0.013};
// 1.75 V on this scale gives (1.75 - 0.014) * 255 / 3.586 = 123.4, stored as 123 (0x7B).
constexpr Scale kVccpScale{3.586, 0.014};
constexpr Scale kVcc33Scale{4.383, 0.0172};
constexpr Scale k5VScale{6.64, 0.026};
constexpr Scale k12VScale{15.938, 0.062};
constexpr Scale kAinScale{2.49, 0.01};

// Reads a register as two's complement: 0xFB is -5 and 0x80 is -128, so the power-on temperature
// limits 0x7F and 0x80 span the whole range.
int Signed(std::uint8_t code) { return code < 128 ? code : code - 256; }

// Small deterministic generator for the noise.
struct Rng {
    // An xorshift state must never be zero, or it would stay zero. Every chip starts from this
    // same seed, so equal sequences of draws give equal noise.
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    double uniform() {  // [-1, 1)
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // The top 53 bits divided by 2^52 lie in [0, 2); subtracting 1 centres them on zero.
        return static_cast<double>(s >> 11) / 4503599627370496.0 - 1.0;
    }
    // Each uniform draw has variance 1/3, so the sum of three has variance 1.
    double gauss() { return uniform() + uniform() + uniform(); }  // sigma 1, within +-3
};

}  // namespace

struct Qvm3650::State {
    std::uint8_t address7;
    std::array<std::uint8_t, 256> regs{};
    std::uint8_t status1 = 0, status2 = 0;  // latched until read
    std::uint8_t mirror1 = 0, mirror2 = 0;  // the last cycle's comparison
    // Kept apart from status2 so that a read of 0x42, which clears status2, leaves the intrusion
    // bit standing.
    bool intrusion = false;
    // Limits the delayed intrusion to one firing; setIntrusionDelay() arms it again, powerOn()
    // does not.
    bool intrusionFired = false;
    Nanos intrusionDelay = kDefaultIntrusionDelay;
    ChipInputs inputs;
    bool live = true;
    // Start of the current measurement period. catchUp() moves it by whole periods, so a late
    // access does not shift the rhythm.
    Nanos lastCycle = 0;
    Nanos measuring = 0;  // measuring time since power-on
    std::uint64_t cycles = 0;
    Rng rng;
    // Bus transaction state.
    std::uint8_t pointer = 0;
    // Set when a write transaction begins: its first byte selects the register, later bytes are
    // data.
    bool expectPointer = false;

    bool started() const { return (regs[kConfig1] & kStarted) != 0; }
    bool intClear() const { return (regs[kConfig1] & kIntClear) != 0; }

    // Splits the five VID bits over two registers: vid 0x16 puts 6 in the low nibble of 0x47 and 1
    // in bit 0 of 0x49. The other bits there are kept.
    void applyVid() {
        regs[kVidFan] = static_cast<std::uint8_t>((regs[kVidFan] & 0xF0) | (inputs.vid & 0x0F));
        regs[kVid4] = static_cast<std::uint8_t>((regs[kVid4] & 0xFE) | ((inputs.vid >> 4) & 1));
    }

    // Leaves the inputs, the noise generator, the intrusion flags and lastCycle alone; callers set
    // lastCycle themselves so that a new period begins at the reset.
    void powerOn() {
        regs.fill(0);
        for (auto [reg, value] : kPowerOn) regs[reg] = value;
        regs[kCompany] = kCompanyId;
        regs[kRevisionReg] = kRevision;
        status1 = status2 = mirror1 = mirror2 = 0;
        applyVid();
        cycles = 0;
        measuring = 0;
    }

    // The input with drift and noise: drift is a slow sine (period in seconds), noise per cycle.
    double vary(double nominal, double drift, double noise, double period, double phase, Nanos now) {
        // Leaves before any random draw, so cycles run with live off do not advance the noise
        // sequence.
        if (!live) return nominal;
        double t = static_cast<double>(now) / 1e9;
        return nominal + drift * std::sin(2.0 * std::numbers::pi * t / period + phase) + noise * rng.gauss();
    }
    double volts(double nominal, double phase, Nanos now) {
        // At most 0.2 % drift plus three times 0.12 % noise: 12.1 V stays within about 0.07 V of
        // nominal.
        return vary(nominal, nominal * 0.002, nominal * 0.0012, 47.0, phase, now);
    }
    double celsius(double nominal, double phase, Nanos now) { return vary(nominal, 0.7, 0.25, 83.0, phase, now); }
    double rpm(double nominal, double phase, Nanos now) {
        return vary(nominal, nominal * 0.012, nominal * 0.004, 29.0, phase, now);
    }

    // The mask drops the neighbouring fan's bits after the shift. The power-on value 0x50 holds
    // code 1 for both fans, so both divide by 2.
    static int fanDivisor(std::uint8_t code) { return 1 << (code & 3); }

    // Converts the channels selected by 0x16, stores the readings and gathers the out-of-limit
    // bits in s1 and s2. It does not advance the measuring time: callers add elapsed periods
    // first, because the intrusion test below depends on them.
    void cycle(Nanos now) {
        ++cycles;
        const std::uint8_t mode = regs[kChannelMode];
        const bool ain1 = mode & 0x01, ain2 = mode & 0x02, d2 = mode & 0x04, vcc5 = mode & 0x08;
        const ChipInputs& in = inputs;
        std::uint8_t s1 = 0, s2 = 0;
        auto voltage = [&](std::uint8_t reg, double v, Scale sc, std::uint8_t high, std::uint8_t low) {
            std::uint8_t code = voltageCode(v, sc.full, sc.offset);
            regs[reg] = code;
            // A reading equal to a limit is still within it, so the limits 0xFF and 0x00 can never
            // trip.
            return code > regs[high] || code < regs[low];
        };
        auto temperature = [&](std::uint8_t reg, double c, std::uint8_t high, std::uint8_t low) {
            std::uint8_t code = temperatureCode(c);
            regs[reg] = code;
            // The comparison must be signed: as plain bytes, -5 degrees (0xFB) would look higher
            // than a limit of 0x7F.
            return Signed(code) > Signed(regs[high]) || Signed(code) < Signed(regs[low]);
        };
        auto fan = [&](std::uint8_t reg, double r, int divisor, std::uint8_t limit) {
            std::uint8_t count = fanCount(r, divisor);
            regs[reg] = count;
            // The count grows as the fan slows, so one upper limit is enough. At 0xFF even a
            // stopped fan, which counts 255, raises no bit.
            return count > regs[limit];
        };
        // Remote diode 2 takes over the +2.5V register and its limit pair. Vccp2 is not converted
        // in this mode, so 0x25 keeps its last reading and its status bit is not raised.
        if (d2) {
            if (temperature(k25V, celsius(in.tempExternal2, 2.1, now), 0x2B, 0x2C)) s1 |= 0x01;
        } else {
            if (voltage(k25V, volts(in.v25, 0.3, now), k25VScale, 0x2B, 0x2C)) s1 |= 0x01;
            if (voltage(kVccp2, volts(in.vccp2, 1.1, now), kVccpScale, 0x35, 0x36)) s2 |= 0x02;
        }
        if (voltage(kVccp1, volts(in.vccp1, 0.7, now), kVccpScale, 0x2D, 0x2E)) s1 |= 0x02;
        // The scale changes the code for the same voltage: 3.3 V reads 191 on the 3.3 V scale and
        // 126 on the 5 V scale.
        if (voltage(kVcc, volts(in.vcc, 1.9, now), vcc5 ? k5VScale : kVcc33Scale, 0x2F, 0x30)) s1 |= 0x04;
        if (voltage(k5V, volts(in.v5, 2.6, now), k5VScale, 0x31, 0x32)) s1 |= 0x08;
        if (voltage(k12V, volts(in.v12, 3.3, now), k12VScale, 0x33, 0x34)) s2 |= 0x01;
        if (temperature(kIntTemp, celsius(in.tempInternal, 0.0, now), 0x39, 0x3A)) s1 |= 0x10;
        if (temperature(kExtTemp, celsius(in.tempExternal, 4.0, now), 0x37, 0x38)) s1 |= 0x20;
        const std::uint8_t divisors = regs[kVidFan];
        // In AIN mode the fan limit register serves as the upper voltage limit and 0x1A as the
        // lower one; the fan is not counted.
        if (ain1) {
            if (voltage(kFan1, volts(in.ain1, 5.0, now), kAinScale, kFan1Limit, kAin1Low)) s1 |= 0x40;
        } else if (fan(kFan1, rpm(in.fan1Rpm, 0.5, now), fanDivisor(divisors >> 4), kFan1Limit)) {
            s1 |= 0x40;
        }
        if (ain2) {
            if (voltage(kFan2, volts(in.ain2, 5.5, now), kAinScale, kFan2Limit, kAin2Low)) s1 |= 0x80;
        } else if (fan(kFan2, rpm(in.fan2Rpm, 1.5, now), fanDivisor(divisors >> 6), kFan2Limit)) {
            s1 |= 0x80;
        }
        // With the default 5 s delay this fires once 50 periods of 100 ms have been counted; a
        // delay of zero fires in the next cycle.
        if (!intrusionFired && intrusionDelay >= 0 && measuring >= intrusionDelay) {
            intrusionFired = true;
            intrusion = true;
        }
        // The mirrors are replaced every cycle and so show the present state, while the latches
        // below collect bits until they are cleared.
        mirror1 = s1;
        mirror2 = s2;
        if (!intClear()) {
            status1 |= s1;
            status2 |= s2;
        }
    }

    void catchUp(Nanos now) {
        if (!started()) {
            // Following the clock while stopped keeps idle time from counting as measuring time
            // after a start.
            lastCycle = now;
            return;
        }
        if (now - lastCycle < kCyclePeriod) return;
        // After 350 ms, n is 3: both clocks advance by 300 ms and the remaining 50 ms count
        // towards the next period. A single conversion stands for all three periods, so cycles
        // rises by one.
        Nanos n = (now - lastCycle) / kCyclePeriod;
        lastCycle += n * kCyclePeriod;
        measuring += n * kCyclePeriod;
        cycle(now);
    }

    // Register value as seen from outside, without side effects; busRead() and peek() share it.
    // Status registers read 0 while the interrupt-clear bit is set, but the mirrors still show the
    // last comparison. Registers that do not exist read 0.
    std::uint8_t view(std::uint8_t reg) const {
        switch (reg) {
        case kStatus1: return intClear() ? 0 : status1;
        case kStatus2: return intClear() ? 0 : static_cast<std::uint8_t>(status2 | (intrusion ? kChassisBit : 0));
        case kMirror1: return mirror1;
        case kMirror2: return static_cast<std::uint8_t>(mirror2 | (intrusion ? kChassisBit : 0));
        // The VID pins are inputs: their bits follow the inputs at once, started or not.
        case kVidFan: return static_cast<std::uint8_t>((regs[kVidFan] & 0xF0) | (inputs.vid & 0x0F));
        case kVid4: return static_cast<std::uint8_t>((regs[kVid4] & 0xFE) | ((inputs.vid >> 4) & 1));
        default: return Qvm3650::exists(reg) ? regs[reg] : 0x00;
        }
    }
};

Qvm3650::Qvm3650(std::uint8_t address7) : s_(std::make_unique<State>()) {
    s_->address7 = address7;
    s_->powerOn();
    s_->lastCycle = CurrentTime();
}

Qvm3650::~Qvm3650() = default;

std::uint8_t Qvm3650::address7() const { return s_->address7; }

bool Qvm3650::exists(std::uint8_t reg) {
    if (reg < 0x13 || reg > 0x4D) return false;
    if (reg >= 0x1C && reg <= 0x1F) return false;
    return reg != 0x2A && reg != 0x3D && reg != 0x45 && reg != 0x48 && reg != 0x4B;
}

// 0x47 and 0x49 are missing here because only their VID bits are read-only; busWrite() preserves
// those bits itself.
bool Qvm3650::readOnly(std::uint8_t reg) {
    return (reg >= 0x20 && reg <= 0x29) || reg == kCompany || reg == kRevisionReg || reg == kStatus1 ||
           reg == kStatus2 || reg == kMirror1 || reg == kMirror2;
}

std::uint8_t Qvm3650::busRead(std::uint8_t reg) {
    s_->catchUp(CurrentTime());
    std::uint8_t value = s_->view(reg);
    // The value was taken before this clear, so the reader still gets the bits. A condition that
    // persists sets its bit again in the next cycle.
    if (reg == kStatus1 && !s_->intClear()) s_->status1 = 0;
    if (reg == kStatus2 && !s_->intClear()) s_->status2 = 0;
    return value;
}

void Qvm3650::busWrite(std::uint8_t reg, std::uint8_t value) {
    State& s = *s_;
    Nanos now = CurrentTime();
    // Any cycle already due runs before the write, so it is judged by the old limits and mode.
    s.catchUp(now);
    if (!exists(reg) || readOnly(reg)) return;
    switch (reg) {
    case kConfig1: {
        // The other bits of the byte are dropped. The reset leaves 0x08 in this register, so the
        // chip is stopped afterwards.
        if (value & kInit) {
            s.powerOn();
            s.lastCycle = now;
            return;
        }
        bool wasStarted = s.started();
        s.regs[reg] = value;
        if (value & kIntClear) s.status1 = s.status2 = 0;
        // Only a change from stopped to started converts here; writing the start bit again does
        // not disturb the running period.
        if (!wasStarted && s.started()) {
            // The first conversion is there at once; later ones follow the cycle period.
            s.lastCycle = now;
            s.cycle(now);
        }
        return;
    }
    case kChassisClear:
        if (value & 0x80) s.intrusion = false;
        // Bit 7 acts as a command and is not stored, so it reads back as 0.
        s.regs[reg] = value & 0x7F;
        return;
    case kVidFan: s.regs[reg] = static_cast<std::uint8_t>((value & 0xF0) | (s.inputs.vid & 0x0F)); return;
    case kVid4: s.regs[reg] = static_cast<std::uint8_t>((value & 0xFE) | ((s.inputs.vid >> 4) & 1)); return;
    default: s.regs[reg] = value;
    }
}

std::uint8_t Qvm3650::peek(std::uint8_t reg) const { return s_->view(reg); }

// Stores without the actions of busWrite(): poking 0x40 neither resets the chip nor runs the first
// conversion.
void Qvm3650::poke(std::uint8_t reg, std::uint8_t value) {
    State& s = *s_;
    switch (reg) {
    case kStatus1: s.status1 = value; return;
    case kStatus2: s.status2 = value; return;  // the latch itself is poked through the mirror
    case kMirror1: s.mirror1 = value; return;
    case kMirror2:
        s.mirror2 = value & ~kChassisBit;
        s.intrusion = (value & kChassisBit) != 0;
        return;
    // The VID bits must go into the inputs, because view() takes them from there and not from the
    // stored register.
    case kVidFan: s.inputs.vid = static_cast<std::uint8_t>((s.inputs.vid & 0x10) | (value & 0x0F)); break;
    case kVid4: s.inputs.vid = static_cast<std::uint8_t>((s.inputs.vid & 0x0F) | ((value & 1) << 4)); break;
    default: break;
    }
    s.regs[reg] = value;
}

ChipInputs& Qvm3650::inputs() { return s_->inputs; }
void Qvm3650::setInputs(const ChipInputs& inputs) {
    s_->inputs = inputs;
    s_->inputs.vid &= 0x1F;
    s_->applyVid();
}
void Qvm3650::setVid(std::uint8_t code) {
    s_->inputs.vid = code & 0x1F;
    s_->applyVid();
}
void Qvm3650::setLive(bool live) { s_->live = live; }

bool Qvm3650::started() const { return s_->started(); }

// Does not need machine time to move. All n cycles use the same time, so drift is equal in each
// and only the noise differs.
void Qvm3650::step(int n) {
    State& s = *s_;
    Nanos now = CurrentTime();
    s.applyVid();
    // The measuring time (and with it the intrusion delay) runs only while started.
    for (int i = 0; i < n && s.started(); ++i) {
        s.measuring += kCyclePeriod;
        s.cycle(now);
    }
    // Restarts the period so that catchUp() does not count the time before this call again.
    s.lastCycle = now;
}

void Qvm3650::update() {
    s_->applyVid();
    s_->catchUp(CurrentTime());
}

std::uint64_t Qvm3650::cycles() const { return s_->cycles; }

void Qvm3650::latchIntrusion() {
    s_->intrusion = true;
    // Also uses up the delayed event, so it cannot latch the intrusion again after a clear.
    s_->intrusionFired = true;
}
bool Qvm3650::intrusionLatched() const { return s_->intrusion; }
void Qvm3650::setIntrusionDelay(Nanos delay) {
    s_->intrusionDelay = delay;
    // If the measuring time is already past the new delay, the intrusion latches in the next
    // cycle.
    s_->intrusionFired = false;
}

void Qvm3650::powerOn() {
    s_->powerOn();
    s_->lastCycle = CurrentTime();
}

// A read keeps the pointer from an earlier write, which lets a master select a register, send a
// repeated START and read it.
void Qvm3650::begin(bool read) {
    if (!read) s_->expectPointer = true;
}

// Bytes 0x40, 0x01 select Configuration 1 and write 0x01 to it. The pointer does not advance, so
// further bytes go to the same register. Every byte is acknowledged, even for a register that
// ignores it.
bool Qvm3650::receive(std::uint8_t byte) {
    if (s_->expectPointer) {
        s_->pointer = byte;
        s_->expectPointer = false;
    } else {
        busWrite(s_->pointer, byte);
    }
    return true;
}

std::uint8_t Qvm3650::transmit() { return busRead(s_->pointer); }

void Qvm3650::end(End) { s_->expectPointer = false; }

std::uint8_t Qvm3650::voltageCode(double volts, double fullScale, double offset) {
    double code = std::round((volts - offset) * 255.0 / fullScale);
    // Clamping before the cast keeps inputs beyond the scale at 0 or 255 instead of wrapping.
    return static_cast<std::uint8_t>(std::clamp(code, 0.0, 255.0));
}

std::uint8_t Qvm3650::temperatureCode(double celsius) {
    int t = static_cast<int>(std::clamp(std::round(celsius), -128.0, 127.0));
    return static_cast<std::uint8_t>(t & 0xFF);
}

std::uint8_t Qvm3650::fanCount(double rpm, int divisor) {
    // A stopped fan reads as the slowest possible count, which also avoids dividing by zero.
    if (rpm <= 0 || divisor <= 0) return 255;
    // 4500 rpm with divisor 2 gives 1350000 / 9000 = 150; 2000 rpm would give 337.5 and is held at
    // 255.
    double count = std::round(1350000.0 / (rpm * divisor));
    return static_cast<std::uint8_t>(std::clamp(count, 1.0, 255.0));
}

}  // namespace hwsim
