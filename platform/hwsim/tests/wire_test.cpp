// The evaluation board at the wire level, both polarities: the bus master's exact line sequences
// against the bit-level slaves, the chip and the EEPROM.
#include "master.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

using hwsim::BusEvent;
using hwsim::machine;
using hwsim_test::Master;

namespace {

// Runs each test twice, once per line polarity, against a simulated machine with a board attached
// at port 0x378. Traffic enters through the master as port writes and is checked by reading back
// over the bus, by peeking into the chip and EEPROM models, or from the port's trace and events.
// Real time is off and the chip is not live, so tests move measuring cycles with step() and bus
// time with advance(). The machine is shared between tests, so SetUp must reset it and attach the
// board before the chip and EEPROM accessors are used.
class Wire : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        machine().reset();
        machine().setRealTime(false);
        hwsim::BoardConfig config;
        config.inverted = GetParam();
        port().attachBoard(config);
        port().clearTrace();
        chip().setLive(false);
    }
    hwsim::Port& port() { return *machine().findPort(0x378); }
    hwsim::Qvm3650& chip() { return *port().chip(); }
    hwsim::Eeprom& eeprom() { return *port().eeprom(); }
    // GetParam() is already valid here, because googletest sets the parameter before it constructs
    // the fixture. The polarity has to match config.inverted in SetUp.
    Master master{0x378, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Polarity, Wire, ::testing::Values(true, false),
                         [](const auto& paramInfo) { return paramInfo.param ? "Inverted" : "Plain"; });

TEST_P(Wire, RegisterWriteThenRead) {
    master.PortWrite(0x5C, 0x19, 0xA5);
    EXPECT_EQ(chip().peek(0x19), 0xA5);
    EXPECT_EQ(master.PortRead(0x5C, 0x19), 0xA5);
    master.PortWrite(0x5C, 0x19, 0x3C);
    EXPECT_EQ(master.PortRead(0x5C, 0x19, /*repeatedStart=*/true), 0x3C);
    // After the closing STOP no slave may still pull SDA, and both lines rest high.
    EXPECT_FALSE(port().board()->slaveHoldsSda());
    EXPECT_EQ(port().lines(), (hwsim::Levels{true, true}));
}

TEST_P(Wire, CompanyIdAndRevision) {
    EXPECT_EQ(master.PortRead(0x5C, 0x3E), 0x41);
    EXPECT_EQ(master.PortRead(0x5C, 0x3F), hwsim::Qvm3650::kRevision);
}

TEST_P(Wire, WriteTransactionOnTheWires) {
    master.setMask(0x04);
    master.PortWrite(0x5C, 0x40, 0x01);
    EXPECT_EQ(hwsim::toString(port().events()), "S 5C A 40 A 01 A P");
    // Clocks between the START's writes and the STOP's writes.
    const auto& entries = port().trace().entries;
    // START and STOP take 3 writes each, a data bit 4 and an acknowledge 4, so three bytes give 3
    // + 96 + 12 + 3 = 114. The fourth write of a 0 bit repeats the third and still counts.
    ASSERT_EQ(entries.size(), 3u + 3 * 8 * 4 + 3 * 4 + 3u);
    int rises = 0;
    // Entry 2 is the last write of the START and leaves the clock low. The loop also skips the
    // last three entries, because the STOP raises the clock once more without clocking a bit.
    bool scl = entries[2].scl;
    for (std::size_t i = 3; i + 3 < entries.size(); ++i) {
        const auto& e = entries[i];
        if (e.scl && !scl) ++rises;
        scl = e.scl;
    }
    EXPECT_EQ(rises, 27);                                           // 9 clocks per byte
    for (const auto& e : entries) EXPECT_EQ(e.value & 0x04, 0x04);  // the STOP's writes too
    EXPECT_TRUE(chip().started());
}

TEST_P(Wire, ReadTransactionOnTheWires) {
    master.PortRead(0x5C, 0x3E);
    // The N after 41 is the master refusing a further byte, which ends the slave's sending so that
    // the STOP can follow.
    EXPECT_EQ(hwsim::toString(port().events()), "S 5C A 3E A P S 5D A 41 N P");
    port().clearTrace();
    master.PortRead(0x5C, 0x3E, true);
    EXPECT_EQ(hwsim::toString(port().events()), "S 5C A 3E A Sr 5D A 41 N P");
}

TEST_P(Wire, NoAcknowledgeAtAWrongAddress) {
    // 0x2E is 0x5C shifted right by one, the 7-bit form of the address, which must not be answered
    // either.
    for (std::uint8_t address : std::initializer_list<std::uint8_t>{0x58, 0x5A, 0x2E, 0x5E}) {
        port().clearTrace();
        EXPECT_EQ(master.PortRead(address, 0x3E), 0xFF) << int(address);
        auto events = port().events();
        // Only the START and the address byte are checked. The master carries on after the missing
        // acknowledge, and its acknowledge sequence then looks like another START, so the later
        // events are not those of a normal read.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[1].kind, BusEvent::Kind::Byte);
        EXPECT_EQ(events[1].value, address);
        EXPECT_FALSE(events[1].ack);
        master.PortWrite(address, 0x19, 0x12);
        // 0xFF is what this register holds when unwritten, so 0x12 did not land.
        EXPECT_EQ(chip().peek(0x19), 0xFF);
    }
    // The chip still answers afterwards.
    EXPECT_EQ(master.PortRead(0x5C, 0x3E), 0x41);
}

TEST_P(Wire, StrappedAddress) {
    hwsim::BoardConfig config;
    config.inverted = GetParam();
    config.chipAddress = 0x5A;
    // Attaching again puts a board with the other chip address on the same port. The polarity has
    // to be set again because this is a new config.
    port().attachBoard(config);
    EXPECT_EQ(master.PortRead(0x5C, 0x3E), 0xFF);
    EXPECT_EQ(master.PortRead(0x5A, 0x3E), 0x41);
}

TEST_P(Wire, StatusLatchClearOnReadMirrorsKept) {
    master.PortWrite(0x5C, 0x33, 0xD3);  // +12V high limit
    master.PortWrite(0x5C, 0x34, 0xAB);  // +12V low limit
    master.PortWrite(0x5C, 0x31, 0xD3);
    master.PortWrite(0x5C, 0x32, 0xAB);
    master.PortWrite(0x5C, 0x40, 0x01);
    chip().inputs().v12 = 14.0;  // above the high limit
    chip().inputs().v5 = 4.0;    // below the low limit
    // One measuring cycle compares the inputs with the limits. No further cycle runs before the
    // reads below, so a cleared latch stays clear although both inputs are still outside their
    // limits.
    chip().step();
    EXPECT_EQ(master.PortRead(0x5C, 0x42) & 0x01, 0x01);
    EXPECT_EQ(master.PortRead(0x5C, 0x41) & 0x08, 0x08);
    EXPECT_EQ(master.PortRead(0x5C, 0x42) & 0x01, 0x00);  // cleared by the read
    EXPECT_EQ(master.PortRead(0x5C, 0x41) & 0x08, 0x00);
    EXPECT_EQ(master.PortRead(0x5C, 0x4D) & 0x01, 0x01);  // mirrors kept
    EXPECT_EQ(master.PortRead(0x5C, 0x4C) & 0x08, 0x08);
    EXPECT_EQ(master.PortRead(0x5C, 0x4C) & 0x08, 0x08);
    // Back inside the limits: the next cycle latches nothing and the mirrors follow.
    chip().inputs().v12 = 12.0;
    chip().inputs().v5 = 5.0;
    chip().step();
    EXPECT_EQ(master.PortRead(0x5C, 0x42), 0x00);
    EXPECT_EQ(master.PortRead(0x5C, 0x4D), 0x00);
    EXPECT_EQ(master.PortRead(0x5C, 0x4C), 0x00);
}

TEST_P(Wire, IntrusionLatchAndClear) {
    chip().step(100);  // stopped: no measuring time passes
    master.PortWrite(0x5C, 0x40, 0x01);
    // Runs to two cycles short of the intrusion delay, so the bit must still be clear; the next
    // two cycles reach it. The 100 cycles stepped before the start do not count, or the latch
    // would already be set here.
    chip().step(static_cast<int>(hwsim::Qvm3650::kDefaultIntrusionDelay / hwsim::Qvm3650::kCyclePeriod) - 2);
    EXPECT_EQ(master.PortRead(0x5C, 0x4D) & 0x10, 0x00);
    chip().step(2);
    EXPECT_EQ(master.PortRead(0x5C, 0x42) & 0x10, 0x10);
    EXPECT_EQ(master.PortRead(0x5C, 0x42) & 0x10, 0x10);  // not cleared by a read
    EXPECT_EQ(master.PortRead(0x5C, 0x4D) & 0x10, 0x10);
    master.PortWrite(0x5C, 0x46, 0x80);
    EXPECT_EQ(master.PortRead(0x5C, 0x42) & 0x10, 0x00);
    EXPECT_EQ(master.PortRead(0x5C, 0x4D) & 0x10, 0x00);
    chip().step(100);  // fires once only
    EXPECT_EQ(master.PortRead(0x5C, 0x4D) & 0x10, 0x00);
    chip().latchIntrusion();
    EXPECT_EQ(master.PortRead(0x5C, 0x4D) & 0x10, 0x10);
}

TEST_P(Wire, ChannelModeEffects) {
    using Q = hwsim::Qvm3650;
    // Expected codes come from default inputs, so the chip's own inputs must stay untouched until
    // the loop is done.
    const hwsim::ChipInputs in;
    struct Case {
        std::uint8_t mode;
        std::uint8_t reg;
        std::uint8_t code;
    };
    // Each mode bit switches one channel: bit 0 turns 0x28 from fan 1 to ain1, bit 1 turns 0x29
    // from fan 2 to ain2, bit 2 turns 0x20 from the 2.5 V input to a temperature, and bit 3
    // changes the scale of 0x22. Mode 0x01 is also read at 0x29 to show that fan 2 is unaffected.
    const Case cases[] = {
        {0x00, 0x28, Q::fanCount(in.fan1Rpm, 2)},           {0x00, 0x29, Q::fanCount(in.fan2Rpm, 2)},
        {0x01, 0x28, Q::voltageCode(in.ain1, 2.49, 0.01)},  {0x01, 0x29, Q::fanCount(in.fan2Rpm, 2)},
        {0x02, 0x29, Q::voltageCode(in.ain2, 2.49, 0.01)},  {0x00, 0x20, Q::voltageCode(in.v25, 3.32, 0.013)},
        {0x04, 0x20, Q::temperatureCode(in.tempExternal2)}, {0x00, 0x22, Q::voltageCode(in.vcc, 4.383, 0.0172)},
        {0x08, 0x22, Q::voltageCode(in.vcc, 6.64, 0.026)},
    };
    master.PortWrite(0x5C, 0x40, 0x01);
    for (const Case& c : cases) {
        master.PortWrite(0x5C, 0x16, c.mode);
        chip().step();
        EXPECT_EQ(master.PortRead(0x5C, c.reg), c.code) << "mode " << int(c.mode) << " reg " << int(c.reg);
    }
    // The fan divisor in 0x47 scales the count.
    master.PortWrite(0x5C, 0x16, 0x00);
    master.PortWrite(0x5C, 0x47, 0x30);  // fan 1 divisor 8
    chip().step();
    EXPECT_EQ(master.PortRead(0x5C, 0x28), Q::fanCount(in.fan1Rpm, 8));
    chip().inputs().fan1Rpm = 300;  // too slow for the divisor: 255
    chip().step();
    EXPECT_EQ(master.PortRead(0x5C, 0x28), 255);
}

TEST_P(Wire, ReadOnlyRegistersIgnoreWrites) {
    master.PortWrite(0x5C, 0x40, 0x01);
    chip().step();
    for (std::uint8_t reg : std::initializer_list<std::uint8_t>{0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                                                                0x29, 0x3E, 0x3F, 0x41, 0x42, 0x4C, 0x4D}) {
        std::uint8_t before = chip().peek(reg);
        // The complement differs in every bit, so a single writable bit would show. The comparison
        // uses peek() because a bus read of 0x41 or 0x42 clears latched status.
        master.PortWrite(0x5C, reg, static_cast<std::uint8_t>(~before));
        EXPECT_EQ(chip().peek(reg), before) << std::hex << int(reg);
    }
    // The low four VID bits appear in 0x47 and the fifth in bit 0 of 0x49; the other bits keep
    // what was written. With 0x15, writing 0xFF to 0x47 reads 0xF5 and writing 0x00 to 0x49 reads
    // 0x01.
    chip().setVid(0x15);
    master.PortWrite(0x5C, 0x47, 0xFF);
    EXPECT_EQ(master.PortRead(0x5C, 0x47), 0xF5);
    master.PortWrite(0x5C, 0x47, 0x00);
    EXPECT_EQ(master.PortRead(0x5C, 0x47), 0x05);
    master.PortWrite(0x5C, 0x49, 0x00);
    EXPECT_EQ(master.PortRead(0x5C, 0x49), 0x01);
    master.PortWrite(0x5C, 0x49, 0xFE);
    EXPECT_EQ(master.PortRead(0x5C, 0x49), 0xFF);
    chip().inputs().vid = 0x0A;  // the pins change: seen at the next read
    EXPECT_EQ(master.PortRead(0x5C, 0x47), 0x0A);
    EXPECT_EQ(master.PortRead(0x5C, 0x49), 0xFE);
}

TEST_P(Wire, ConfigurationOne) {
    master.PortWrite(0x5C, 0x19, 0x12);
    master.PortWrite(0x5C, 0x40, 0x09);  // start, INT Clear
    EXPECT_EQ(master.PortRead(0x5C, 0x40), 0x09);
    master.PortWrite(0x5C, 0x34, 0xF0);  // +12V low limit above the reading
    chip().step();
    EXPECT_EQ(master.PortRead(0x5C, 0x42), 0x00);  // INT Clear keeps the status clear
    EXPECT_EQ(master.PortRead(0x5C, 0x4D) & 0x01, 0x01);
    master.PortWrite(0x5C, 0x40, 0x01);
    chip().step();
    EXPECT_EQ(master.PortRead(0x5C, 0x42) & 0x01, 0x01);
    master.PortWrite(0x5C, 0x40, 0x80);  // initialisation
    // Initialisation drops the start bit, does not keep bit 7 and leaves bit 3 set, hence 0x08.
    // The registers written above return to their defaults.
    EXPECT_EQ(master.PortRead(0x5C, 0x40), 0x08);
    EXPECT_EQ(master.PortRead(0x5C, 0x19), 0xFF);
    EXPECT_EQ(master.PortRead(0x5C, 0x34), 0x00);
    EXPECT_FALSE(chip().started());
}

TEST_P(Wire, EepromWriteReadRoundTrip) {
    master.WriteByte(0xA0, 0x01, 0x23, 0x5A);
    EXPECT_EQ(eeprom().peek(0x0123), 0x5A);
    EXPECT_EQ(master.ReadByte(0xA1, 0x01, 0x23), 0x5A);
    EXPECT_EQ(master.ReadByte(0xA0, 0x01, 0x24), 0xFF);
    const auto& log = eeprom().transactions();
    // The write is one transaction. Each read is two, since a STOP separates sending the address
    // from fetching the data: 1 + 2 + 2 = 5.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].address, 0xA0);
    EXPECT_EQ(log[0].bytes, (std::vector<std::uint8_t>{0x01, 0x23, 0x5A}));
    EXPECT_EQ(log[0].end, hwsim::Device::End::Stop);
    EXPECT_EQ(log[1].bytes, (std::vector<std::uint8_t>{0x01, 0x23}));
    EXPECT_EQ(log[2].address, 0xA1);
    EXPECT_EQ(log[2].bytes, (std::vector<std::uint8_t>{0x5A}));
    // False is the master's closing NAck on the byte it read, not a refusal by the EEPROM.
    EXPECT_EQ(log[2].acks, (std::vector<bool>{false}));
    // The chip saw none of it.
    EXPECT_EQ(chip().peek(0x23), 0x00);
}

TEST_P(Wire, EepromAddressAndPageEraseBytes) {
    master.SetEEPROMAddress(0xA0, 0x12, 0x34);
    // The first two bytes form address 0x8000, and the 0x00 after them is found at 0x0000 below,
    // so the model drops the top address bit.
    master.PageErase(0xA0, 0x80, 0x00, 0x00);
    const auto& log = eeprom().transactions();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].bytes, (std::vector<std::uint8_t>{0x00, 0x12, 0x34}));
    EXPECT_EQ(log[1].bytes, (std::vector<std::uint8_t>{0x80, 0x00, 0x00}));
    EXPECT_EQ(hwsim::toString(port().events()).substr(0, 2), "S ");
    // A two-byte-address part takes the third byte as data at 0x0012 (and 0x00 at 0x0000).
    EXPECT_EQ(eeprom().peek(0x0012), 0x34);
    EXPECT_EQ(eeprom().peek(0x0000), 0x00);
}

TEST_P(Wire, GarbageNeverWedgesTheSlave) {
    // Fixed seeds make a failing round repeatable. Adding or removing a draw changes every later
    // round.
    std::mt19937 rng(GetParam() ? 7 : 11);
    int heldLow = 0;  // rounds whose garbage left a slave driving SDA
    for (int round = 0; round < 400; ++round) {
        // A real transaction cut at a random point, with random line writes mixed in.
        std::vector<std::uint8_t> levels;
        Master recorder(0x378, GetParam());
        // The recorder only collects levels, so the transaction can be cut and altered before any
        // of it reaches the port.
        recorder.capture = &levels;
        std::uint8_t device = (rng() % 2) ? 0x5C : 0xA0;
        switch (rng() % 3) {
        case 0: recorder.PortRead(device, static_cast<std::uint8_t>(rng() % 0x40)); break;
        case 1: recorder.PortWrite(device, 0x15, static_cast<std::uint8_t>(rng())); break;
        default: recorder.ReadByte(device, 0x00, static_cast<std::uint8_t>(rng())); break;
        }
        // The new length is below the old one, so at least the last write is lost. It can also be
        // zero, which leaves the round without garbage.
        levels.resize(rng() % levels.size());
        for (std::uint8_t& level : levels)
            if (rng() % 40 == 0) level = static_cast<std::uint8_t>(rng() & 3);
        for (std::uint8_t level : levels) {
            master.write(level);
            if (rng() % 8 == 0) master.status();
        }
        if (port().board()->slaveHoldsSda()) ++heldLow;
        if (round % 2 == 0) {
            master.StopBit();  // a STOP frees the bus whatever the slave was doing
        } else {
            machine().advance(machine().busTimeout() + hwsim::kMillisecond);  // the master stopped clocking
        }
        master.status();  // the next access sees the timeout
        ASSERT_FALSE(port().board()->slaveHoldsSda()) << round << hwsim::toString(port().events());
        // The value changes from round to round, wrapping at 256 (round 300 writes 44), so a
        // leftover from the round before cannot pass for a successful write.
        std::uint8_t value = static_cast<std::uint8_t>(round);
        master.PortWrite(0x5C, 0x19, value);
        ASSERT_EQ(master.PortRead(0x5C, 0x19), value) << round;
        ASSERT_EQ(master.PortRead(0x5C, 0x3E), 0x41) << round;
    }
    // Guards the test itself: if no round had left SDA held, the recovery checks above would have
    // proved nothing.
    EXPECT_GT(heldLow, 0);
}

TEST_P(Wire, WrongPolarityProbeLeavesTheBoardUsable) {
    // The wrong polarity complements both line bits, so BH arrives as BL and SL as CL. The probes
    // must not find the ID, and the right master must then work without a reset.
    Master wrong(0x378, !GetParam());
    for (std::uint8_t address : std::initializer_list<std::uint8_t>{0x5C, 0x58, 0x5A})
        EXPECT_NE(wrong.PortRead(address, 0x3E), 0x41);
    EXPECT_EQ(master.PortRead(0x5C, 0x3E), 0x41);
}

TEST_P(Wire, MasterThatStopsClockingFreesSda) {
    master.PortWrite(0x5C, 0x15, 0x00);  // every bit 0: the slave drives SDA low while it sends
    master.StartBit();
    // No register number is sent, so the read starts from the register selected by the write
    // above.
    master.WriteData(0x5D), master.Ack();
    master.write(master.CL);
    EXPECT_TRUE(port().board()->slaveHoldsSda());
    EXPECT_EQ(master.status() & 0x10, 0x10);
    machine().advance(machine().busTimeout() + hwsim::kMillisecond);
    // This status read must come before the slaveHoldsSda() check, since the timeout takes effect
    // at the next port access, not while time advances.
    EXPECT_EQ(master.status() & 0x10, 0x00);
    EXPECT_FALSE(port().board()->slaveHoldsSda());
}

}  // namespace
