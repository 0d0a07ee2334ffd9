// The simulated machine: parallel ports with their registers and claims, the evaluation board
// (SCL/SDA on data bits 0/1, plain or inverted, open-drain, SDA read back inverted on status
// bit 4), bit-level SMBus slaves driven by line edges, the QVM3650 chip model, a serial EEPROM,
// the motherboard SMBus host controller, and a line trace with a bus decoder and a VCD writer.
//
// One machine per process: hwsim::machine(). It is not thread-safe; use it from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hwsim {

// Simulated time in nanoseconds.
using Nanos = std::int64_t;
constexpr Nanos kMillisecond = 1'000'000;
constexpr Nanos kSecond = 1'000'000'000;

// ---- Line trace -----------------------------------------------------------------------------

struct Levels {
    bool scl = true;
    bool sda = true;
    bool operator==(const Levels&) const = default;
};

struct TraceEntry {
    enum class Kind : std::uint8_t {
        DataWrite,   // a write of the data register; value = the byte written
        StatusRead,  // a read of the status register; value = the byte returned
        LineChange,  // a line changed without a port write (a slave let go of SDA on a timeout)
    };
    Kind kind;
    std::uint8_t value;
    bool scl;  // line levels after the entry
    bool sda;
    Nanos time;  // bus time of the access
};

struct Trace {
    Levels initial;  // line levels before the first entry
    std::vector<TraceEntry> entries;
};

// What the wires carried, as an SMBus analyser shows it.
struct BusEvent {
    enum class Kind : std::uint8_t {
        Start,          // START after a STOP (or at the start of the trace)
        RepeatedStart,  // START without a STOP since the previous START
        Byte,           // 8 data bits and the 9th (acknowledge) clock
        Stop,
        Fragment,  // 2..8 bits cut short by a START or STOP (one clock is the condition's set-up)
    };
    Kind kind;
    std::uint8_t value = 0;  // Byte, Fragment: the bits, most significant first
    bool ack = false;        // Byte: SDA was low at the 9th clock's rising edge
    int bits = 0;            // Byte: 8; Fragment: how many bits were clocked
    bool operator==(const BusEvent&) const = default;
};

// Decodes line levels. A sample that changes both lines at once counts as SCL changing first.
// Bits are sampled on SCL rising edges; START = SDA falls while SCL high; STOP = SDA rises while
// SCL high.
std::vector<BusEvent> decode(const Trace& trace);
// Compact text: "S 5C A 40 A 01 A P" (S start, Sr repeated start, XX A / XX N byte with
// acknowledge / no acknowledge, P stop, ?n a fragment of n bits).
std::string toString(const std::vector<BusEvent>& events);

// ---- Byte-level SMBus targets -------------------------------------------------------------------

// A device on an SMBus: the bit-level slave engine (or the host controller) calls these.
class Device {
public:
    virtual ~Device() = default;
    virtual std::uint8_t address7() const = 0;
    // The device was addressed (and acknowledged its address); read = the R/W bit.
    virtual void begin(bool read) = 0;
    // A byte written by the master; the result is the device's acknowledge.
    virtual bool receive(std::uint8_t byte) = 0;
    // The next byte to send to the master.
    virtual std::uint8_t transmit() = 0;
    // The master's acknowledge of the byte just sent.
    virtual void transmitted(bool ack) { (void)ack; }
    enum class End : std::uint8_t { Stop, RepeatedStart, Abort };
    // The transaction ended: STOP, a repeated START, or a protocol error / timeout.
    virtual void end(End how) = 0;
};

// ---- The QVM3650 chip model -----------------------------------------------------------------

// The analog world around the chip.
struct ChipInputs {
    double v12 = 12.1;            // +12V input
    double v5 = 5.0;              // +5V input
    double vcc = 3.3;             // Vcc (measured on the 3.3 V or 5 V scale by 0x16 bit 3)
    double v25 = 2.5;             // +2.5V input
    double vccp1 = 1.75;          // processor core (inside VidLimitTable row of vid 6: 0x6F..0x88)
    double vccp2 = 1.8;           // Vccp2
    double ain1 = 1.2;            // AIN1 (on the FAN1 pin when 0x16 bit 0 is set)
    double ain2 = 1.5;            // AIN2 (on the FAN2 pin when 0x16 bit 1 is set)
    double tempInternal = 35.0;   // degrees C
    double tempExternal = 45.0;   // remote diode 1
    double tempExternal2 = 40.0;  // remote diode 2 (in 0x20 when 0x16 bit 2 is set)
    double fan1Rpm = 4500.0;
    double fan2Rpm = 3000.0;
    std::uint8_t vid = 6;  // VID4..VID0 presented by the processor (0..31)
};

class Qvm3650 : public Device {
public:
    static constexpr std::uint8_t kCompanyId = 0x41;
    static constexpr std::uint8_t kRevision = 0x02;
    static constexpr Nanos kCyclePeriod = 100 * kMillisecond;  // one measurement cycle
    static constexpr Nanos kDefaultIntrusionDelay = 5 * kSecond;

    explicit Qvm3650(std::uint8_t address7);
    ~Qvm3650() override;

    std::uint8_t address7() const override;

    // Register access as the bus sees it: a read catches up with the measurement clock and
    // clears the status registers it reads; a write ignores read-only registers and bits.
    std::uint8_t busRead(std::uint8_t reg);
    void busWrite(std::uint8_t reg, std::uint8_t value);
    // Direct access for tests, bypassing the bus: no side effects, no read-only protection
    // (a poke of a status register sets its latch; of 0x47/0x49 also the VID bits there).
    std::uint8_t peek(std::uint8_t reg) const;
    void poke(std::uint8_t reg, std::uint8_t value);
    // 0x13..0x4D without 0x1C..0x1F, 0x2A, 0x3D, 0x45, 0x48, 0x4B.
    static bool exists(std::uint8_t reg);
    static bool readOnly(std::uint8_t reg);  // the whole register is read-only

    // Inputs. Changes are seen at the next measurement cycle.
    ChipInputs& inputs();
    void setInputs(const ChipInputs& inputs);
    void setVid(std::uint8_t code);  // shows at once in 0x47 bits 0-3 and 0x49 bit 0
    // Drift and noise on the inputs (on by default). Off: every cycle converts the inputs exactly.
    void setLive(bool live);

    // Configuration 1 bit 0.
    bool started() const;
    // Runs n measurement cycles now, each one cycle period of measuring time (nothing while
    // stopped). Measurement also catches up with machine time on every bus access and in update().
    void step(int n = 1);
    void update();
    std::uint64_t cycles() const;  // cycles run since power-on

    // Chassis intrusion: latches 0x42 bit 4 and 0x4D bit 4 until 0x80 is written to 0x46.
    void latchIntrusion();
    bool intrusionLatched() const;
    // Measuring time after which the intrusion input fires once (negative: never).
    void setIntrusionDelay(Nanos delay);

    // Restores every register to its power-on value (as Configuration 1 bit 7 does).
    void powerOn();

    // Device
    void begin(bool read) override;
    bool receive(std::uint8_t byte) override;
    std::uint8_t transmit() override;
    void end(End how) override;

    // Conversions used by the model (and handy in tests).
    static std::uint8_t voltageCode(double volts, double fullScale, double offset);
    static std::uint8_t temperatureCode(double celsius);
    static std::uint8_t fanCount(double rpm, int divisor);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// ---- The serial EEPROM model (two-byte memory address) -----------------------------------------

class Eeprom : public Device {
public:
    static constexpr std::size_t kSize = 0x8000;  // 32 KiB, 15-bit memory address
    static constexpr std::size_t kPage = 64;      // a write wraps inside its 64-byte page

    struct Transaction {
        std::uint8_t address = 0;         // the address byte with its R/W bit
        std::vector<std::uint8_t> bytes;  // bytes written by the master, or sent to it
        std::vector<bool> acks;           // per byte: acknowledged (by us, or by the master)
        End end = End::Abort;
    };

    explicit Eeprom(std::uint8_t address7 = 0x50);
    std::uint8_t address7() const override;

    std::uint8_t peek(std::uint16_t address) const;
    void poke(std::uint16_t address, std::uint8_t value);

    // Every transaction that addressed this device, in order.
    const std::vector<Transaction>& transactions() const;
    void clearTransactions();

    void begin(bool read) override;
    bool receive(std::uint8_t byte) override;
    std::uint8_t transmit() override;
    void transmitted(bool ack) override;
    void end(End how) override;

private:
    std::uint8_t address7_;
    std::vector<std::uint8_t> memory_;
    std::uint16_t pointer_ = 0;
    int addressBytes_ = 0;                                         // address bytes received in this write
    std::vector<std::pair<std::uint16_t, std::uint8_t>> pending_;  // page buffer
    std::vector<Transaction> log_;
    bool inTransaction_ = false;
};

// ---- The evaluation board ---------------------------------------------------------------------

struct BoardConfig {
    bool inverted = true;             // data lines inverted (the default board)
    std::uint8_t chipAddress = 0x5C;  // 8-bit form: 0x5C, 0x58 or 0x5A; 0 = no chip
    bool eeprom = true;
    std::uint8_t eepromAddress = 0xA0;  // 8-bit form
};

class Board {
public:
    virtual ~Board() = default;
    virtual const BoardConfig& config() const = 0;
    virtual Qvm3650* chip() = 0;   // nullptr when the board has none
    virtual Eeprom* eeprom() = 0;  // nullptr when the board has none
    virtual Levels lines() const = 0;
    virtual bool slaveHoldsSda() const = 0;  // some slave drives SDA low now
};

// ---- Parallel ports ---------------------------------------------------------------------------

class Port {
public:
    enum class Holder : std::uint8_t { None, Kit, Other };

    virtual ~Port() = default;
    virtual std::uint16_t base() const = 0;

    // Register access at base (data), base + 1 (status), base + 2 (control).
    virtual void out(unsigned offset, std::uint8_t value) = 0;
    virtual std::uint8_t in(unsigned offset) = 0;
    virtual std::uint8_t data() const = 0;    // the data latch, without side effects
    virtual std::uint8_t status() const = 0;  // the status register, without side effects

    // Claims. The kit's claim fails while another program holds the port.
    virtual Holder holder() const = 0;
    virtual void setHeldByOther(bool held) = 0;
    virtual bool claim() = 0;    // the kit's claim: true when the process now holds the port
    virtual bool release() = 0;  // the kit's release: true when the process held it
    struct ClaimStats {
        int claims = 0;    // successful claims
        int refused = 0;   // refused claims
        int releases = 0;  // releases of a held claim
    };
    virtual const ClaimStats& claimStats() const = 0;
    virtual void clearClaimStats() = 0;

    // The evaluation board on the port (nullptr when nothing is attached).
    virtual Board& attachBoard(const BoardConfig& config = {}) = 0;
    virtual void detachBoard() = 0;
    virtual Board* board() = 0;
    Qvm3650* chip() { return board() ? board()->chip() : nullptr; }
    Eeprom* eeprom() { return board() ? board()->eeprom() : nullptr; }

    // The line levels (both high with no board).
    virtual Levels lines() const = 0;

    // The trace of this port: every data write, status read and line change (bounded: when it
    // reaches the limit the older half is dropped; on by default).
    virtual const Trace& trace() const = 0;
    virtual void clearTrace() = 0;
    virtual void setTraceEnabled(bool on) = 0;
    virtual void setTraceLimit(std::size_t entries) = 0;
    std::vector<BusEvent> events() const { return decode(trace()); }
};

// ---- The motherboard SMBus host controller -----------------------------------------------------

class SmbusController {
public:
    struct Transfer {
        bool write;
        std::uint32_t base;
        std::uint8_t address7;
        std::uint8_t reg;
        std::uint8_t value;  // written, or read (0xFF when nobody answered)
        bool answered;       // the device existed and answered
    };

    virtual ~SmbusController() = default;
    virtual std::uint32_t base() const = 0;
    virtual void setBase(std::uint32_t base) = 0;
    // What the host-controller library asks for; counted.
    virtual std::uint32_t queryBase() = 0;
    virtual int baseQueries() const = 0;

    virtual Qvm3650& addChip(std::uint8_t address7) = 0;
    virtual void addDevice(std::uint8_t address7, std::shared_ptr<Device> device) = 0;
    virtual void removeDevice(std::uint8_t address7) = 0;
    virtual Device* device(std::uint8_t address7) = 0;
    virtual Qvm3650* chip(std::uint8_t address7) = 0;

    // Byte-data transfers; base must match the controller's. A read nobody answers gives 0xFF;
    // a write returns whether a device took it.
    virtual std::uint8_t readByte(std::uint32_t base, std::uint8_t address7, std::uint8_t reg) = 0;
    virtual bool writeByte(std::uint32_t base, std::uint8_t address7, std::uint8_t reg, std::uint8_t value) = 0;
    virtual const std::vector<Transfer>& transfers() const = 0;
    virtual void clearTransfers() = 0;
};

// ---- The machine ------------------------------------------------------------------------------

class Machine {
public:
    virtual ~Machine() = default;

    // Back to the default configuration: port 1 at 0x378 with the inverted evaluation board
    // (QVM3650 at 0x5C, EEPROM at 0xA0), port 2 at 0x278 with nothing, the SMBus controller at
    // 0x5000 with a QVM3650 at 0x2D; real time on; traces empty. Ports, boards and chips are
    // made anew: references taken before are no longer valid. Time goes on (never backwards).
    virtual void reset() = 0;
    // No ports and no SMBus devices (the controller keeps its base).
    virtual void clear() = 0;

    // Ports, in the order the machine lists them (the kit numbers them from 1 in this order).
    virtual std::size_t portCount() const = 0;
    virtual Port& port(std::size_t index) = 0;  // 0-based
    virtual Port* findPort(std::uint16_t base) = 0;
    virtual Port& addPort(std::uint16_t base) = 0;  // appended to the list
    virtual void removePort(std::uint16_t base) = 0;

    // Port I/O as the kit sees it. An address that is no port register is ignored on output
    // and reads 0xFF.
    virtual void out(std::uint32_t address, std::uint8_t value) = 0;
    virtual std::uint8_t in(std::uint32_t address) = 0;

    virtual SmbusController& smbus() = 0;

    // Chips: on the board of the port with that base, or on the SMBus at that 7-bit address.
    virtual Qvm3650* chipOnPort(std::uint16_t base) = 0;
    virtual Qvm3650* chipOnSmbus(std::uint8_t address7) = 0;

    // Time. Real time (on by default): machine time follows the monotonic clock plus whatever
    // advance() added, and port accesses never move it ahead of that; off: only advance() (and
    // 1 us per port access) moves it.
    virtual Nanos now() const = 0;
    virtual void advance(Nanos delta) = 0;
    virtual void setRealTime(bool on) = 0;
    virtual bool realTime() const = 0;
    // A slave that sees no line change for this long mid-transaction returns to idle and lets go
    // of SDA (35 ms); this shows at the next access of the port.
    virtual void setBusTimeout(Nanos timeout) = 0;
    virtual Nanos busTimeout() const = 0;

    // VCD of the SCL/SDA lines of every port (HWSIM_TRACE_VCD=FILE starts one at start-up):
    // the ports present when it starts are declared (one scl/sda pair each, by base address), a
    // timestamp (ns) per data write and per line change.
    virtual bool startVcd(const std::string& path) = 0;
    virtual void stopVcd() = 0;  // flushes and closes
    virtual void flushVcd() = 0;

    // The port whose registers include `address`, as out() and in() find it, with the register
    // offset; nullptr when there is none. The answer holds while routeGeneration() is unchanged.
    virtual Port* portAt(std::uint32_t address, unsigned& offset) = 0;
};

Machine& machine();

// Changes whenever an answer of Machine::portAt may change (ports added, removed or made anew).
const std::uint64_t& routeGeneration();

}  // namespace hwsim
