// The machine around the board: default configuration, port registers and claims, the SMBus
// controller, the decoder, the VCD writer, and the default inputs against EasySetup's limits.
#include "master.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

using hwsim::machine;
using hwsim::Qvm3650;

namespace {

// Checks the simulated machine from outside: its default set-up, port registers, claims, SMBus
// transfers, clock modes, measured inputs and trace output. There is one machine per process, so
// tests share its state and have to reset it; the fixture does so before each of its tests, and
// the plain tests that use the machine call reset() themselves. The decoder test needs no machine,
// as it feeds in a trace built by hand. Time is not rewound by a reset, so the timing tests
// compare differences.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override { machine().reset(); }
};

// Pins what reset() builds. The other tests rely on these addresses, so a change to the defaults
// shows up here first.
TEST_F(MachineTest, DefaultConfiguration) {
    auto& m = machine();
    ASSERT_EQ(m.portCount(), 2u);
    EXPECT_EQ(m.port(0).base(), 0x378);
    EXPECT_EQ(m.port(1).base(), 0x278);
    ASSERT_NE(m.port(0).board(), nullptr);
    EXPECT_TRUE(m.port(0).board()->config().inverted);
    ASSERT_NE(m.port(0).chip(), nullptr);
    // A different chip from the one at 0x2D on the SMBus controller: the board and the controller
    // are separate buses.
    EXPECT_EQ(m.port(0).chip()->address7(), 0x2E);
    ASSERT_NE(m.port(0).eeprom(), nullptr);
    EXPECT_EQ(m.port(0).eeprom()->address7(), 0x50);
    EXPECT_EQ(m.port(1).board(), nullptr);
    EXPECT_EQ(m.smbus().base(), 0x5000u);
    ASSERT_NE(m.chipOnSmbus(0x2D), nullptr);
    EXPECT_EQ(m.chipOnPort(0x378), m.port(0).chip());
    // The port exists but has no board, and so no chip.
    EXPECT_EQ(m.chipOnPort(0x278), nullptr);
    EXPECT_TRUE(m.realTime());
}

TEST_F(MachineTest, PortRegisters) {
    auto& m = machine();
    // With no board attached the data register simply keeps what was written.
    m.out(0x278, 0x5A);
    EXPECT_EQ(m.in(0x278), 0x5A);
    EXPECT_EQ(m.in(0x279), 0x7F);  // nothing attached: inputs float high
    m.out(0x27A, 0x0B);
    EXPECT_EQ(m.in(0x27A), 0x0B);
    m.out(0x300, 0x12);  // no port there
    EXPECT_EQ(m.in(0x300), 0xFF);
    // Base + 3 is one past the port's last register, so no port answers.
    EXPECT_EQ(m.in(0x27B), 0xFF);
    // The inverted board: data 0 leaves both lines high; status bit 4 set while SDA is low.
    m.out(0x378, 0x00);
    EXPECT_EQ(m.port(0).lines(), (hwsim::Levels{true, true}));
    EXPECT_EQ(m.in(0x379) & 0x10, 0x00);
    // Bit 1 set on the inverted board pulls SDA low and leaves SCL high.
    m.out(0x378, 0x02);
    EXPECT_EQ(m.port(0).lines(), (hwsim::Levels{true, false}));
    EXPECT_EQ(m.in(0x379) & 0x10, 0x10);
    m.out(0x378, 0xFC);  // other data bits do nothing
    EXPECT_EQ(m.port(0).lines(), (hwsim::Levels{true, true}));
}

TEST_F(MachineTest, PortsAddedAndRemoved) {
    auto& m = machine();
    m.removePort(0x378);
    ASSERT_EQ(m.portCount(), 1u);
    // The remaining port moves down to index 0, so indexes are not stable across a removal.
    EXPECT_EQ(m.port(0).base(), 0x278);
    // The configuration takes the chip's address in 8-bit form, so 0x58 appears as 0x2C below. The
    // second false leaves the EEPROM out although an address is given for it.
    m.addPort(0x3BC).attachBoard({false, 0x58, false, 0xA0});
    ASSERT_EQ(m.portCount(), 2u);
    EXPECT_EQ(m.port(1).base(), 0x3BC);
    EXPECT_EQ(m.chipOnPort(0x3BC)->address7(), 0x2C);
    EXPECT_EQ(m.port(1).eeprom(), nullptr);
    // This was the status register of the removed port; it now reads as an empty address.
    EXPECT_EQ(m.in(0x379), 0xFF);
    m.clear();
    EXPECT_EQ(m.portCount(), 0u);
    // clear() empties the SMBus controller too, and unlike reset() it puts no default devices
    // back.
    EXPECT_EQ(m.smbus().device(0x2D), nullptr);
}

TEST_F(MachineTest, Claims) {
    hwsim::Port& p = machine().port(0);
    EXPECT_TRUE(p.claim());
    EXPECT_EQ(p.holder(), hwsim::Port::Holder::Kit);
    EXPECT_TRUE(p.release());
    // The port is free by now, so this release fails and is not counted.
    EXPECT_FALSE(p.release());
    p.setHeldByOther(true);
    EXPECT_FALSE(p.claim());
    EXPECT_EQ(p.holder(), hwsim::Port::Holder::Other);
    p.setHeldByOther(false);
    EXPECT_TRUE(p.claim());
    // The two successful claims count, one before and one after the other holder. The counters
    // start at 0 because reset() made a new port object.
    EXPECT_EQ(p.claimStats().claims, 2);
    EXPECT_EQ(p.claimStats().refused, 1);
    EXPECT_EQ(p.claimStats().releases, 1);
}

TEST_F(MachineTest, SmbusController) {
    auto& c = machine().smbus();
    EXPECT_EQ(c.queryBase(), 0x5000u);
    // queryBase() counts its calls while base() does not. The count is exactly 1 because reset()
    // cleared it.
    EXPECT_EQ(c.baseQueries(), 1);
    EXPECT_EQ(c.readByte(0x5000, 0x2D, 0x3E), 0x41);
    EXPECT_EQ(c.readByte(0x5000, 0x2E, 0x3E), 0xFF);  // absent device
    EXPECT_EQ(c.readByte(0x5100, 0x2D, 0x3E), 0xFF);  // no controller there
    EXPECT_TRUE(c.writeByte(0x5000, 0x2D, 0x19, 0x42));
    EXPECT_FALSE(c.writeByte(0x5000, 0x2C, 0x19, 0x42));
    EXPECT_EQ(c.readByte(0x5000, 0x2D, 0x19), 0x42);
    // Looks into the register without a bus transfer, so the log does not grow.
    EXPECT_EQ(c.chip(0x2D)->peek(0x19), 0x42);
    // Four reads and two writes, including the three that nobody answered. Index 3 is the write to
    // 0x2D and index 4 the one to 0x2C.
    ASSERT_EQ(c.transfers().size(), 6u);
    EXPECT_TRUE(c.transfers()[3].write);
    EXPECT_TRUE(c.transfers()[3].answered);
    EXPECT_FALSE(c.transfers()[4].answered);
    c.addChip(0x2C);
    // A chip can join while the controller is in use; the write to this same address failed above.
    EXPECT_EQ(c.readByte(0x5000, 0x2C, 0x3E), 0x41);
    c.removeDevice(0x2D);
    EXPECT_EQ(c.readByte(0x5000, 0x2D, 0x3E), 0xFF);
}

TEST(Decoder, EventsFromLevels) {
    using K = hwsim::TraceEntry::Kind;
    hwsim::Trace t;
    t.initial = {true, true};
    // The decoder looks at the levels alone, so the kind, value and time given here do not matter.
    auto add = [&](bool scl, bool sda) { t.entries.push_back({K::DataWrite, 0, scl, sda, 0}); };
    add(true, false);  // START
    add(false, false);
    for (int bit : {1, 0, 1, 0, 0, 0, 0, 1}) {  // 0xA1
        // SDA is set while SCL is low, so that the change is data and not a START or STOP. The
        // next entry clocks the bit in and the third ends the clock.
        add(false, bit != 0);
        add(true, bit != 0);
        add(false, bit != 0);
    }
    // The ninth clock with SDA low gives the A after A1.
    add(false, false), add(true, false), add(false, false);  // acknowledged
    // SDA goes high under a low clock and falls once SCL is high. The one clock rise before it is
    // set-up and leaves no fragment.
    add(false, true), add(true, true), add(true, false);     // a repeated START
    add(false, false), add(true, false), add(true, true);    // STOP
    // The last entry raises both lines at once. Read SCL first, it is one clock with SDA low and
    // then a STOP; read the other way round, the STOP would be lost.
    add(true, false), add(false, false), add(true, true);    // START; a rise of both: SCL first
    add(true, false), add(false, false);                     // START
    for (int bit : {1, 0, 1}) add(false, bit != 0), add(true, bit != 0);
    // SDA falls while SCL is high and three bits are collected, which gives ?3 and then Sr, since
    // the frame is still open.
    add(true, false);  // three bits cut by a START
    EXPECT_EQ(hwsim::toString(hwsim::decode(t)), "S A1 A Sr P S P S ?3 Sr");
}

TEST(Timing, ClockModes) {
    auto& m = machine();
    m.reset();
    // With the clock stopped, time moves only through advance() and port accesses, so the next
    // check can ask for equality.
    m.setRealTime(false);
    hwsim::Nanos t = m.now();
    m.advance(5 * hwsim::kSecond);
    EXPECT_EQ(m.now(), t + 5 * hwsim::kSecond);
    m.out(0x278, 0);
    // A port write costs 1 us of machine time even on a port without a board.
    EXPECT_GT(m.now(), t + 5 * hwsim::kSecond);
    m.setRealTime(true);
    // Going back to the real clock must not lose the five seconds.
    EXPECT_GE(m.now(), t + 5 * hwsim::kSecond);
}

// On real time, port accesses quicker than the 1 us of a real port do not carry machine time
// past its clock: after a long burst it equals the clock, and the chip goes on measuring as time
// passes.
TEST(Timing, PortAccessesNeverRunAheadOfTheClock) {
    auto& m = machine();
    m.reset();
    Qvm3650& chip = *m.chipOnSmbus(0x2D);
    // Starts measuring, so that the cycle counter checked below is running.
    chip.busWrite(0x40, 0x01);
    const auto wall0 = std::chrono::steady_clock::now();
    const hwsim::Nanos t0 = m.now();
    // At a fixed 1 us per access this loop would add three seconds, usually far more than it takes
    // to run.
    for (int i = 0; i < 3'000'000; ++i) m.in(0x279);  // 3 s of a real port
    const auto wall = [&] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wall0).count();
    };
    const hwsim::Nanos burst = m.now() - t0;
    // The burst is read before wall() is, so the wall time includes slightly more; the millisecond
    // is extra room.
    EXPECT_LE(burst, wall() + hwsim::kMillisecond);
    // The wider margin on this side allows for the process being held up between the two clock
    // readings.
    EXPECT_GE(burst, wall() - 50 * hwsim::kMillisecond);
    const std::uint64_t cycles = chip.cycles();
    // Each pause has to bring exactly one new cycle. If machine time had run ahead in the burst,
    // the chip would wait for the clock and the count would fall short.
    for (int i = 0; i < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        chip.update();
    }
    EXPECT_EQ(chip.cycles(), cycles + 2);
    // The tolerance is in nanoseconds: 5 ms.
    EXPECT_NEAR(static_cast<double>(m.now() - t0), static_cast<double>(wall()), 5e6);
}

TEST(Timing, RealTimeMeasurementAndIntrusion) {
    auto& m = machine();
    m.reset();
    Qvm3650& chip = *m.chipOnSmbus(0x2D);
    chip.busWrite(0x40, 0x01);
    EXPECT_EQ(chip.cycles(), 1u);  // the first conversion comes at once
    // Jumps over the intrusion delay and one full measuring cycle, so the test need not wait for
    // them.
    m.advance(Qvm3650::kDefaultIntrusionDelay + Qvm3650::kCyclePeriod);
    EXPECT_EQ(chip.busRead(0x42) & 0x10, 0x10);
    EXPECT_GT(chip.cycles(), 1u);
}

// EasySetup's configuration and limits, with the Vccp1 row of the VID code the processor presents.
struct LimitRow {
    std::uint8_t low, high;
};
// Indexed by the five-bit VID code from 0 to 30, with the low limit first. There is no row for 31.
const LimitRow kVidLimits[31] = {
    {0x82, 0x9F}, {0x7F, 0x9C}, {0x7C, 0x98}, {0x79, 0x94}, {0x75, 0x90}, {0x72, 0x8C}, {0x6F, 0x88}, {0x6C, 0x84},
    {0x69, 0x80}, {0x65, 0x7C}, {0x62, 0x78}, {0x5F, 0x74}, {0x5C, 0x70}, {0x58, 0x6C}, {0x55, 0x69}, {0x52, 0x65},
    {0xDF, 0xFF}, {0xD9, 0xFF}, {0xD3, 0xFF}, {0xCC, 0xFA}, {0xC6, 0xF2}, {0xBF, 0xEA}, {0xB9, 0xE2}, {0xB2, 0xDA},
    {0xAC, 0xD3}, {0xA6, 0xCB}, {0x9F, 0xC3}, {0x99, 0xBB}, {0x92, 0xB3}, {0x8C, 0xAB}, {0x85, 0xA3},
};

TEST(DefaultInputs, LieInsideEasySetupLimits) {
    auto& m = machine();
    m.reset();
    Qvm3650& chip = *m.chipOnPort(0x378);
    // The low four bits come from register 0x47 and the fifth from bit 0 of 0x49: 5 with that bit
    // set gives 21, the row with 0xBF and 0xEA.
    std::uint8_t vid = static_cast<std::uint8_t>((chip.peek(0x47) & 0x0F) | ((chip.peek(0x49) & 1) << 4));
    // Guards the table lookups below; code 31 would read past its end.
    ASSERT_LT(vid, 31);
    // The values are fixed except the last two, which come from the row for the chip's own VID
    // code.
    const std::pair<std::uint8_t, std::uint8_t> writes[] = {
        {0x40, 0x03},
        {0x16, 0x02},
        {0x47, 0x50},
        {0x19, 0xFF},
        {0x3C, 0xA8},
        {0x1B, 0x89},
        {0x3B, 0xA9},
        {0x2B, 0xD3},
        {0x2C, 0xAB},
        {0x2F, 0xD3},
        {0x30, 0xAB},
        {0x31, 0xD3},
        {0x32, 0xAB},
        {0x33, 0xD3},
        {0x34, 0xAB},
        {0x35, 0x8C},
        {0x36, 0x72},
        {0x37, 0x5A},
        {0x38, 0x00},
        {0x39, 0x5A},
        {0x3A, 0x00},
        {0x43, 0x00},
        {0x44, 0x00},
        {0x2E, kVidLimits[vid].low},
        {0x2D, kVidLimits[vid].high},
    };
    for (auto [reg, value] : writes) chip.busWrite(reg, value);
    // The results are thrown away: whatever these registers held before the limits were in place
    // is not part of the check.
    chip.busRead(0x41);
    chip.busRead(0x42);
    // Live inputs over ten simulated minutes: never out of limit.
    m.setRealTime(false);
    // The clock is stopped, so each step is exactly one measuring period and the loop needs no
    // real waiting. The index is printed on failure to show how far it got.
    for (int i = 0; i < 6000; ++i) {
        m.advance(Qvm3650::kCyclePeriod);
        chip.update();
        ASSERT_EQ(chip.busRead(0x41), 0x00) << i;
        // Register 0x41 must be clear as a whole, but here just bits 0 and 1 count; other bits of
        // 0x42 are ignored.
        ASSERT_EQ(chip.busRead(0x42) & 0x03, 0x00) << i;
    }
    // Plausible codes: +12V near 12.1 V, fan 1 near 4500 RPM with divisor 2.
    EXPECT_NEAR(15.938 / 255 * chip.peek(0x24) + 0.062, 12.1, 0.15);
    // The register holds a period count, so speed is inversely proportional to it: 1350000 / (2 *
    // 150) is 4500 RPM.
    EXPECT_NEAR(1350000.0 / (2 * chip.peek(0x28)), 4500, 200);
    EXPECT_NEAR(chip.peek(0x27), 35, 2);
}

TEST(Vcd, FileParsesBack) {
    auto& m = machine();
    m.reset();
    // Each access then takes exactly 1 us, so the timestamps do not depend on how fast the test
    // runs.
    m.setRealTime(false);
    std::string path = ::testing::TempDir() + "hwsim_trace.vcd";
    ASSERT_TRUE(m.startVcd(path));
    hwsim_test::Master master(0x378, true);
    // This port has no board, so the write adds a timestamp without any level change.
    m.out(0x278, 0x01);
    master.PortWrite(0x5C, 0x19, 0x55);  // the trace's last edge: SDA rising for the STOP
    // Closes the file, which also writes out what is still buffered; reading it earlier could miss
    // the end.
    m.stopVcd();

    std::ifstream in(path);
    std::string line;
    std::map<std::string, std::string> vars;  // id -> scope.name
    std::string scope;
    bool definitions = true, sawTimescale = false;
    // Starts below 0 so that the opening #0 passes the strictly increasing check.
    long long lastTime = -1;
    int stamps = 0, changes = 0;
    std::string previous, last;  // the last two lines
    while (std::getline(in, line)) {
        if (!line.empty()) {
            // Both are kept because the end of the file is checked as a pair: a level change and
            // then a closing timestamp.
            previous = last;
            last = line;
        }
        std::istringstream words(line);
        std::string w;
        words >> w;
        if (definitions) {
            if (w == "$timescale") sawTimescale = true;
            // Scopes are not stacked: a port's scope line comes right before its two variables, so
            // the latest name is the right one.
            if (w == "$scope") {
                std::string kind;
                words >> kind >> scope;
            }
            if (w == "$var") {
                std::string type, width, id, name;
                words >> type >> width >> id >> name;
                EXPECT_EQ(type, "wire");
                EXPECT_EQ(width, "1");
                vars[id] = scope + "." + name;
            }
            if (w == "$enddefinitions") definitions = false;
            continue;
        }
        if (w.empty() || w == "$dumpvars" || w == "$end") continue;
        if (w[0] == '#') {
            long long t = std::stoll(w.substr(1));
            EXPECT_GT(t, lastTime);
            lastTime = t;
            ++stamps;
            continue;
        }
        ASSERT_TRUE(w[0] == '0' || w[0] == '1') << line;
        // A value line is the level followed directly by the identifier, which the header must
        // have declared.
        EXPECT_TRUE(vars.count(w.substr(1))) << line;
        // The four starting levels in the dump are counted here as well.
        ++changes;
    }
    EXPECT_TRUE(sawTimescale);
    std::set<std::string> names;
    for (auto& [id, name] : vars) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"port_378.scl", "port_378.sda", "port_278.scl", "port_278.sda"}));
    // The sum is 115. The 27 clocks are three bytes, address, register and value, of nine clocks
    // each.
    EXPECT_GE(stamps, 1 + 3 + 4 * 27 + 3);  // #0 and one per data write
    // SCL alone changes twice in a clock, and the SDA changes and the dump come on top.
    EXPECT_GT(changes, 2 * 27);
    // A timestamp after the last edge, so that a decoder sees the last STOP end.
    EXPECT_EQ(last[0], '#') << last;
    EXPECT_TRUE(previous[0] == '0' || previous[0] == '1') << previous;
    std::remove(path.c_str());
}

// The variable is read when the machine is constructed, so it must be set in a process where no
// earlier test has called machine().
TEST(VcdDeathTest, AnUnwritableTraceIsReportedOnce) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";  // a fresh process: the machine starts there
    // The anchors make the message the whole of the error output, so a second report from the
    // reset or the port write would fail the test. The exit code 0 shows that the machine carries
    // on without a trace.
    EXPECT_EXIT(
        {
            setenv("HWSIM_TRACE_VCD", "/nonexistent-folder/trace.vcd", 1);
            machine().reset();
            machine().out(0x378, 0x01);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^hwsim: cannot write the line trace /nonexistent-folder/trace.vcd: No such file or directory\n$");
}

}  // namespace
