// The parallel-port SMBus master against the simulated evaluation board.
#include "BusTestSupport.h"
#include "dispatch_call.h"
#include "Factories.h"
#include "SMBusProtocall.h"

#include <com/ptr.h>

#include <cmath>

using bus::CommonGlobals;
using bustest::CallByName;
using bustest::g_yields;
using bustest::SetWindowsVersion;
using bustest::Short;

namespace {

// Drives one bus master, created anew for each test, against a simulated parallel port, then
// checks the port's trace: the decoded bus traffic, the number of data writes and status reads,
// and the claim counters. Settings such as polarity, port address and the claim flag live in the
// shared CommonGlobals, so a test can change them through the master or directly. The master is
// created under the "98" build; a test that needs claiming calls Detect("2000") later and keeps
// the same master. Delays are observed through g_yields and a replaceable clock, so no test waits
// in real time.
class MasterTest : public bustest::BusTest {
protected:
    void SetUp() override {
        BusTest::SetUp();
        Detect("98");
        _SMBusProtocall* p = nullptr;
        ASSERT_EQ(bus::CreateSMBusProtocall(&p), S_OK);
        master = com::Ptr<_SMBusProtocall>::attach(p);
    }
    BYTE Read(BYTE device, BYTE reg) {
        // The 0xEE preset shows whether the call stored anything: a result of 0 in the no-port and
        // port-held tests was written by PortRead.
        BYTE value = 0xEE;
        EXPECT_EQ(master->PortRead(device, reg, &value), S_OK);
        return value;
    }
    void UsePlainBoard() {
        // The old board goes first, and the trace is cleared last so that later counts hold only
        // the test's own traffic.
        Port1().detachBoard();
        hwsim::BoardConfig plain;
        plain.inverted = false;
        Port1().attachBoard(plain);
        Port1().clearTrace();
    }
    // Dereferences the pointer unchecked, so a board with a chip must be attached to the first
    // port.
    hwsim::Qvm3650& Chip() { return *Port1().chip(); }

    com::Ptr<_SMBusProtocall> master;
};

TEST_F(MasterTest, CreationDefaults) {
    // A nonzero mask is planted first, so the 0 expected below proves that creating a master
    // resets this shared setting.
    CommonGlobals().BitsToStayHigh = 0x20;
    CommonGlobals().DataInverted = 0;
    _SMBusProtocall* p = nullptr;
    ASSERT_EQ(bus::CreateSMBusProtocall(&p), S_OK);
    com::Ptr<_SMBusProtocall> fresh = com::Ptr<_SMBusProtocall>::attach(p);
    EXPECT_EQ(CommonGlobals().BitsToStayHigh, 0);
    EXPECT_EQ(CommonGlobals().DataInverted, 0);
    const bus::LevelSet& l = static_cast<bus::SMBusProtocall*>(fresh.get())->Levels();
    // In this set a 1 bit pulls a line low: bit 0 is SCL and bit 1 is SDA, so both high is 0 and
    // both low is 3.
    EXPECT_EQ((std::vector<int>{l.BothHigh, l.SdaLow, l.BothLow, l.SclLow}), (std::vector<int>{0, 2, 3, 1}));
    float f = -1;
    VARIANT_BOOL b = -1;
    BYTE by = 1;
    SHORT s = 1;
    fresh->get_Delay(&f);
    EXPECT_EQ(f, 0);
    fresh->get_FrameDelay(&f);
    EXPECT_EQ(f, 0);
    fresh->get_RepeatedStart(&b);
    EXPECT_EQ(b, 0);
    fresh->get_RelativeDelayOn(&b);
    EXPECT_EQ(b, 0);
    fresh->get_CheckForAck(&b);
    EXPECT_EQ(b, 0);
    fresh->get_ThereWasNoAck(&b);
    EXPECT_EQ(b, 0);
    fresh->get_OrBits(&by);
    EXPECT_EQ(by, 0);
    // The written 7 is not kept: the property still reads 0.
    fresh->put_TotalSpeed(7);
    fresh->get_TotalSpeed(&s);
    EXPECT_EQ(s, 0);
    EXPECT_TRUE(DataWrites(Port1()).empty());
}

TEST_F(MasterTest, PortWriteClocksTheRegisterWrite) {
    BYTE reg = 0x40;
    BYTE data = 0x01;
    ASSERT_EQ(master->PortWrite(0x5C, &reg, &data), S_OK);
    EXPECT_EQ(Bus(Port1()), "S 5C A 40 A 01 A P");
    EXPECT_EQ(ClockPulses(Port1()), 3 * 9 + 1);  // 9 per byte, and SCL rising before STOP
    EXPECT_EQ(Chip().peek(0x40), 0x01);
    // Both bytes are passed by pointer, and the caller's copies must come back unchanged.
    EXPECT_EQ(reg, 0x40);
    EXPECT_EQ(data, 0x01);
}

TEST_F(MasterTest, PortReadFindsTheChipOnlyWithTheMatchingLevels) {
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    // The register number goes out in a write phase to 5C; the data comes back in a second phase
    // to 5D, the same address with the read bit set. The master ends the single byte with N.
    EXPECT_EQ(Bus(Port1()), "S 5C A 3E A P S 5D A 41 N P");
    master->put_DataInverted(VARIANT_FALSE);
    EXPECT_NE(Read(0x5C, 0x3E), 0x41);

    UsePlainBoard();
    // The plain levels chosen above are still in force, so they now match the new board.
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    master->put_DataInverted(VARIANT_TRUE);
    EXPECT_NE(Read(0x5C, 0x3E), 0x41);
}

TEST_F(MasterTest, RepeatedStartSendsNoStopBetweenThePhases) {
    master->put_RepeatedStart(VARIANT_TRUE);
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    EXPECT_EQ(Bus(Port1()), "S 5C A 3E A Sr 5D A 41 N P");
}

TEST_F(MasterTest, PortReadCostsTheExpectedPortOperations) {
    Read(0x5C, 0x3E);
    // START and STOP take 3 writes each, a sent byte with its ack 32 + 4, and the byte read 1 + 8
    // * 3 = 25. So 3 + 36 + 36 + 3, then 3 + 36 + 25 + 4 + 3 make 149, the lone 4 being the
    // closing NAck.
    EXPECT_EQ(DataWrites(Port1()).size(), 149u);
    // One status read per data bit received; the ack slots are clocked but not sampled.
    EXPECT_EQ(StatusReads(Port1()), 8u);
}

TEST_F(MasterTest, BitsToStayHighIsOnEveryWrite) {
    ASSERT_EQ(master->put_BitsToStayHigh(0x04), S_OK);
    // The setter itself writes the port once: both lines high is 0 in the inverted set, and 0 |
    // 0x04 gives 0x04.
    EXPECT_EQ(DataWrites(Port1()), (std::vector<uint8_t>{0x04}));
    BYTE mask = 0;
    master->get_BitsToStayHigh(&mask);
    EXPECT_EQ(mask, 0x04);

    Port1().clearTrace();
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    const auto writes = DataWrites(Port1());
    ASSERT_EQ(writes.size(), 149u);
    for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i] & 0x04, 0x04) << "write " << i;
    // StopBit alone: its first write too
    Port1().clearTrace();
    master->StopBit();
    // STOP in inverted levels: both low (3), SCL released while SDA stays low (2), then SDA rising
    // with SCL high (0), each with the mask bit added.
    EXPECT_EQ(DataWrites(Port1()), (std::vector<uint8_t>{3 | 4, 2 | 4, 0 | 4}));
}

TEST_F(MasterTest, EachTransactionClaimsOnceOnA2000Build) {
    Detect("2000");
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    BYTE reg = 0x40, data = 0x01;
    master->PortWrite(0x5C, &reg, &data);
    // One claim for the read and one for the write: the steps inside a transaction run under its
    // claim and take none of their own.
    EXPECT_EQ(Port1().claimStats().claims, 2);
    EXPECT_EQ(Port1().claimStats().releases, 2);
    EXPECT_EQ(Port1().holder(), hwsim::Port::Holder::None);
    EXPECT_FALSE(CommonGlobals().PortClaimed);
}

TEST_F(MasterTest, NineXBuildPassesNoClaimToTheKit) {
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    EXPECT_EQ(Port1().claimStats().claims, 0);
    EXPECT_EQ(Port1().claimStats().refused, 0);
    EXPECT_EQ(Port1().claimStats().releases, 0);
}

TEST_F(MasterTest, PortHeldByAnotherProgramReadsZero) {
    Detect("2000");
    Port1().setHeldByOther(true);
    const uint8_t before = Chip().peek(0x40);
    EXPECT_EQ(Read(0x5C, 0x3E), 0);
    BYTE reg = 0x40, data = 0x01;
    EXPECT_EQ(master->PortWrite(0x5C, &reg, &data), S_OK);
    EXPECT_EQ(Port1().claimStats().refused, 2);
    // A refused claim must not be followed by a release, since the port belongs to the other
    // program.
    EXPECT_EQ(Port1().claimStats().releases, 0);
    EXPECT_TRUE(Port1().trace().entries.empty());
    EXPECT_EQ(Chip().peek(0x40), before);
}

TEST_F(MasterTest, NoPortReadsZeroAndWritesNothing) {
    hwsim::machine().clear();
    SetWindowsVersion("2000");
    ASSERT_EQ(bus::DetectPorts(), S_OK);
    EXPECT_EQ(Read(0x5C, 0x3E), 0);
    BYTE reg = 0x40, data = 0x01;
    EXPECT_EQ(master->PortWrite(0x5C, &reg, &data), S_OK);
    EXPECT_EQ(master->StartBit(), S_OK);
}

TEST_F(MasterTest, PrimitivesClaimForThemselvesWhenCalledAlone) {
    Detect("2000");
    BYTE data = 0xA5;
    master->StartBit();
    master->WriteData(&data);
    master->Ack();
    EXPECT_EQ(data, 0xA5);
    EXPECT_EQ(Port1().claimStats().claims, 3);
    EXPECT_EQ(Port1().claimStats().releases, 3);
    // START, eight bits at four writes each, and the ack clock.
    EXPECT_EQ(DataWrites(Port1()).size(), 3u + 32u + 4u);
    // PreStart has no frame: alone it changes no line
    Port1().clearTrace();
    master->PreStart();
    EXPECT_TRUE(Port1().trace().entries.empty());
}

TEST_F(MasterTest, ReadDataAloneSamplesEightBits) {
    // no slave drives SDA: the line left high reads 0xFF
    Port1().detachBoard();
    Port1().attachBoard(hwsim::BoardConfig{true, 0, false, 0});
    Port1().clearTrace();
    BYTE value = 0x55;
    ASSERT_EQ(master->ReadData(&value), S_OK);
    EXPECT_EQ(StatusReads(Port1()), 8u);
    EXPECT_EQ(DataWrites(Port1()).size(), 1u + 8u * 3u);
    EXPECT_EQ(value, 0xFF);
}

TEST_F(MasterTest, ReadDataSamplesThePortSelectedDuringADelay) {
    hwsim::Port& second = hwsim::machine().port(1);
    second.clearTrace();
    // The pump runs at each yield and moves the selection to the second port. All eight samples
    // must then come from there, so ReadData has to look up the address after its delay instead of
    // keeping the one it started with.
    winapi_SetDoEventsPump(+[] { CommonGlobals().PortAddress = 0x278; });
    master->put_RelativeDelayOn(VARIANT_TRUE);
    master->put_Delay(1);
    BYTE value = 0;
    ASSERT_EQ(master->ReadData(&value), S_OK);
    EXPECT_EQ(StatusReads(Port1()), 0u);
    EXPECT_EQ(StatusReads(second), 8u);
}

TEST_F(MasterTest, PortinAndPortoutOutsideATransactionDoNothing) {
    BYTE value = 0xEE;
    ASSERT_EQ(master->Portin(0x379, &value), S_OK);
    // Portin still stores a result, replacing the 0xEE with 0, although no port access takes
    // place.
    EXPECT_EQ(value, 0);
    ASSERT_EQ(master->Portout(0x378, 0x55), S_OK);
    EXPECT_TRUE(Port1().trace().entries.empty());
    EXPECT_NE(Port1().data(), 0x55);
}

TEST_F(MasterTest, PolarityWrite) {
    struct Case {
        VARIANT_BOOL value;
        BYTE flag;
        VARIANT_BOOL readBack;
        bool inverted;  // after starting from the plain set
    };
    // The flag is the low byte of the value: -1 gives 0xFF, and 0x100 gives 0 and reads back
    // false. Only VARIANT_TRUE moves the levels to the inverted set here; 1 reads back as true yet
    // leaves the plain set in use.
    for (Case c : {Case{VARIANT_TRUE, 0xFF, VARIANT_TRUE, true}, Case{VARIANT_FALSE, 0, VARIANT_FALSE, false},
                   Case{1, 1, VARIANT_TRUE, false}, Case{0x100, 0, VARIANT_FALSE, false}}) {
        master->put_DataInverted(VARIANT_FALSE);
        master->put_DataInverted(c.value);
        EXPECT_EQ(CommonGlobals().DataInverted, c.flag) << c.value;
        VARIANT_BOOL b = 7;
        master->get_DataInverted(&b);
        EXPECT_EQ(b, c.readBack) << c.value;
        const bus::LevelSet& l = static_cast<bus::SMBusProtocall*>(master.get())->Levels();
        EXPECT_EQ(l.BothHigh, c.inverted ? 0 : 3) << c.value;
    }
}

TEST_F(MasterTest, FrameDelayIsClamped) {
    struct Case {
        float in, out;
    };
    // The accepted range is 0 to 1e10, both ends included; Delay, checked below, keeps a negative
    // value as given.
    for (Case c : {Case{-1, 0}, Case{2e10f, 1e10f}, Case{0.5f, 0.5f}, Case{1e10f, 1e10f}}) {
        master->put_FrameDelay(c.in);
        float f = -5;
        master->get_FrameDelay(&f);
        EXPECT_EQ(f, c.out) << c.in;
    }
    master->put_Delay(-3.5f);
    float d = 0;
    master->get_Delay(&d);
    EXPECT_EQ(d, -3.5f);
}

TEST_F(MasterTest, RelativeDelayYieldsTheCeilingOfTheDelay) {
    master->put_RelativeDelayOn(VARIANT_TRUE);
    master->put_Delay(2.5f);
    master->NAck();  // one bit delay
    // In relative mode the delay is a number of yields, rounded up: 2.5 gives 3 for each bit
    // delay, hence 6 for the two in StartBit. A negative delay gives none.
    EXPECT_EQ(g_yields, 3);
    g_yields = 0;
    master->StartBit();  // two
    EXPECT_EQ(g_yields, 6);
    g_yields = 0;
    master->put_Delay(-2);
    master->StartBit();
    EXPECT_EQ(g_yields, 0);
    // the frame delay counts yields too
    master->put_Delay(0);
    master->put_FrameDelay(2.5f);
    BYTE reg = 0x40, data = 0x01;
    master->PortWrite(0x5C, &reg, &data);
    EXPECT_EQ(g_yields, 3);
}

TEST_F(MasterTest, ZeroDelaysNeverYield) {
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    master->put_RelativeDelayOn(VARIANT_TRUE);
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    EXPECT_EQ(g_yields, 0);
}

float g_now = 0;
float g_step = 0;
int g_clockCalls = 0;
// Stands in for a seconds-since-midnight timer: each call returns the current time and then
// advances it by g_step, wrapping at 86400.
float FakeClock() {
    ++g_clockCalls;
    float t = g_now;
    g_now += g_step;
    if (g_now >= 86400.0f) g_now -= 86400.0f;
    return t;
}

TEST_F(MasterTest, TimeDelayWaitsOnTheClockAndYieldsWhileWaiting) {
    struct Case {
        float start, delay;
        int yields;
    };
    winapi_SetClock(&FakeClock);
    // The first reading is the start time. With steps of 0.25, the next three show 0.25, 0.5 and
    // 0.75 elapsed and yield, and the fourth reaches 1.0 and ends the wait. The second case
    // crosses midnight and must count the same.
    for (Case c : {Case{100.0f, 1.0f, 3}, Case{86399.75f, 1.0f, 3}, Case{100.0f, -1.0f, 0}}) {
        g_now = c.start;
        g_step = 0.25f;
        g_yields = 0;
        g_clockCalls = 0;
        master->put_Delay(c.delay);
        master->NAck();
        EXPECT_EQ(g_yields, c.yields) << c.start << " " << c.delay;
        if (c.delay < 0) {
            EXPECT_EQ(g_clockCalls, 0);
        }
    }
}

TEST_F(MasterTest, FrameDelayWaitsOncePerTransaction) {
    winapi_SetClock(&FakeClock);
    g_now = 500;
    g_step = 0.5f;
    master->put_FrameDelay(2);
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    EXPECT_EQ(g_yields, 3);
}

TEST_F(MasterTest, AFrameDelayOfMoreThanADayEnds) {
    winapi_SetClock(&FakeClock);
    winapi_SetDoEventsPump([] {
        if (++g_yields > 100000) std::abort();  // the wait never ends
    });
    g_now = 80000;  // midnight passes twice
    g_step = 3600;
    // Time since the start, taken modulo one day, stays below 86400 and would never reach 90000,
    // so the wait has to add up elapsed time across midnight. At 3600 per reading the 25th reaches
    // 90000, after 24 yields.
    master->put_FrameDelay(90000);
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    EXPECT_EQ(g_yields, 24);
}

TEST_F(MasterTest, DeviceAddressIsSharedAndUnusedByTheTransactions) {
    master->put_DeviceAddress(0x58);
    EXPECT_EQ(CommonGlobals().DeviceAddress, 0x58);
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
}

TEST_F(MasterTest, PortAddressWriteSelectsByBase) {
    master->put_PortAddress(0x278);
    SHORT a = 0;
    master->get_PortAddress(&a);
    EXPECT_EQ(a, 0x278);
    EXPECT_EQ(CommonGlobals().PortAddressIndex, 1);
    // No port has this base, so the earlier selection stays.
    master->put_PortAddress(0x123);
    master->get_PortAddress(&a);
    EXPECT_EQ(a, 0x278);
}

TEST_F(MasterTest, WorksOnAPortAbove7FFF) {
    hwsim::Port& card = hwsim::machine().addPort(0xD010);
    card.attachBoard();
    Detect("2000");
    // As a SHORT, 0xD010 is negative (-12272), so the base has to be compared as an unsigned
    // 16-bit value.
    master->put_PortAddress(static_cast<SHORT>(0xD010));
    EXPECT_EQ(Read(0x5C, 0x3E), 0x41);
    EXPECT_EQ(Bus(card), "S 5C A 3E A P S 5D A 41 N P");
    EXPECT_EQ(card.claimStats().claims, 1);
}

TEST_F(MasterTest, FailingStepEndsTheCallAndGivesThePortBack) {
    // Unbinding comes before the block so that the next call has to bind the kit again and fails
    // there.
    bus::KitUnbind();
    winapi_SetLibraryBlocked("parport2k", 1);
    BYTE reg = 0x40, data = 0x01;
    EXPECT_TRUE(FAILED(master->PortWrite(0x5C, &reg, &data)));
    EXPECT_FALSE(CommonGlobals().PortClaimed);
    BYTE value = 0xEE;
    EXPECT_TRUE(FAILED(master->PortRead(0x5C, 0x3E, &value)));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(CommonGlobals().PortClaimed);
    // ReadData skips its failing steps
    EXPECT_EQ(master->ReadData(&value), S_OK);
}

TEST_F(MasterTest, MembersWorkByName) {
    // DeviceAddress, AddressPointer, Data
    ASSERT_EQ(CallByName(master.get(), u"PortWrite", DISPATCH_METHOD, {Short(0x5C), Short(0x40), Short(0x03)}, nullptr),
              S_OK);
    EXPECT_EQ(Chip().peek(0x40), 0x03);
}

}  // namespace
