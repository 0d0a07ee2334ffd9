// The motherboard SMBus path against stand-in operations of the host-controller library.
#include "CommonGlobals.h"
#include "Factories.h"
#include "SMBus.h"

#include <com/ptr.h>
#include <gtest/gtest.h>
#include <winapi/winapi.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One recorded operation. Fields that an operation does not have stay 0, and the defaulted
// comparison lets a test compare the whole list at once.
struct Call {
    char op;  // 'B' base, 'R' read, 'W' write
    LONG base, device, reg, value;
    bool operator==(const Call&) const = default;
};

std::vector<Call> g_calls;
LONG g_readResult = 0;
int g_yields = 0;
float g_clock = 0;
float g_tick = 0;

constexpr LONG kBase = 0x5000;

LONG FakeBase() {
    g_calls.push_back({'B', 0, 0, 0, 0});
    return kBase;
}
LONG FakeRead(LONG base, LONG device, LONG reg) {
    g_calls.push_back({'R', base, device, reg, 0});
    return g_readResult;
}
LONG FakeWrite(LONG base, LONG device, LONG reg, LONG value) {
    g_calls.push_back({'W', base, device, reg, value});
    return 1;
}
void CountYield() { ++g_yields; }
// Each read of the clock moves it on by g_tick, wrapping at midnight.
float FakeClock() {
    float now = g_clock;
    g_clock += g_tick;
    if (g_clock >= 86400.0f) g_clock -= 86400.0f;
    return now;
}

void UseWindows(const char* version) {
    setenv("PLATFORM_WINVER", version, 1);
    winapi_ReloadSettings();
}

class SMBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseWindows("98");
        // Installed before a test creates its object, because on 98 creation already asks for the
        // base.
        bus::SmbSetOperations({&FakeBase, &FakeRead, &FakeWrite});
        g_calls.clear();
        g_readResult = 0x41;
        g_yields = 0;
        winapi_SetDoEventsPump(&CountYield);
    }
    void TearDown() override {
        bus::SmbSetOperations({});
        winapi_SetLibraryBlocked("smbus", 0);
        winapi_SetDoEventsPump(nullptr);
        winapi_SetClock(nullptr);
    }
    com::Ptr<_SMBus> Create() {
        com::Ptr<_SMBus> smbus;
        EXPECT_EQ(bus::CreateSMBus(smbus.put()), S_OK);
        return smbus;
    }
};

TEST_F(SMBusTest, CreationFollowsTheVersionCode) {
    struct Case {
        const char* version;
        bool asksBase;
        bool disabled;
    };
    // There are three outcomes: the base is asked for and transfers run, the path is off, or, on
    // platform 0, the base is not asked for and transfers run with base 0.
    const Case cases[] = {
        {"95", true, false},  {"98", true, false},        {"me", true, false}, {"nt351", true, false},
        {"nt4", false, true}, {"2000", false, true},      {"xp", false, true}, {"vista", true, false},
        {"10", true, false},  {"0:3.10.0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        UseWindows(c.version);
        g_calls.clear();
        auto smbus = Create();
        ASSERT_TRUE(smbus);
        LONG base = -1;
        ASSERT_EQ(smbus->get_SMBusBaseAddress(&base), S_OK);
        EXPECT_EQ(base, c.asksBase ? kBase : 0);
        // Counted before the list is cleared, so these are the calls made by creation and the base
        // getter together: one at most, as the getter does not ask again.
        EXPECT_EQ(g_calls.size(), c.asksBase ? 1u : 0u);

        g_calls.clear();
        BYTE value = 0xEE;
        ASSERT_EQ(smbus->PortRead(0x2D, 0x3E, &value), S_OK);
        ASSERT_EQ(smbus->PortWrite(0x2D, 0x40, 0x01), S_OK);
        EXPECT_EQ(value, c.disabled ? 0 : 0x41);
        EXPECT_EQ(g_calls.size(), c.disabled ? 0u : 2u);
    }
}

TEST_F(SMBusTest, TransfersPassTheBaseAndTheArgumentsOnly) {
    auto smbus = Create();
    ASSERT_EQ(smbus->put_DeviceAddress(0x2E), S_OK);
    g_calls.clear();
    // Wider than a byte on purpose: just the low byte 0xA5 may come back. The device 0xAD also has
    // its top bit set and must arrive unmasked, not replaced by the 0x2E stored in DeviceAddress.
    g_readResult = 0x1A5;
    BYTE value = 0;
    ASSERT_EQ(smbus->PortRead(0xAD, 0xFE, &value), S_OK);
    EXPECT_EQ(value, 0xA5);
    ASSERT_EQ(smbus->PortWrite(0x2D, 0x40, 0x81), S_OK);
    EXPECT_EQ(g_calls, (std::vector<Call>{{'R', kBase, 0xAD, 0xFE, 0}, {'W', kBase, 0x2D, 0x40, 0x81}}));
    BYTE device = 0;
    ASSERT_EQ(smbus->get_DeviceAddress(&device), S_OK);
    EXPECT_EQ(device, 0x2E);

    // A written base is used by later transfers.
    ASSERT_EQ(smbus->put_SMBusBaseAddress(0x0400), S_OK);
    g_calls.clear();
    ASSERT_EQ(smbus->PortRead(0x2D, 0x3E, &value), S_OK);
    EXPECT_EQ(g_calls.at(0).base, 0x0400);
}

TEST_F(SMBusTest, FrameDelayIsClamped) {
    auto smbus = Create();
    // The limits are 0 and 1e10. Values outside are moved to the nearer limit and the write still
    // succeeds.
    const std::pair<float, float> cases[] = {{-3.0f, 0.0f}, {0.5f, 0.5f}, {1e10f, 1e10f}, {2e10f, 1e10f}};
    for (auto [written, read] : cases) {
        ASSERT_EQ(smbus->put_FrameDelay(written), S_OK);
        float value = -1;
        ASSERT_EQ(smbus->get_FrameDelay(&value), S_OK);
        EXPECT_EQ(value, read) << written;
    }
}

TEST_F(SMBusTest, FrameDelayWaitsOnTheClockAndYieldsOnEveryCheck) {
    winapi_SetClock(&FakeClock);
    auto smbus = Create();
    ASSERT_EQ(smbus->put_FrameDelay(1.0f), S_OK);
    struct Case {
        float start;
    };
    // From 100 the clock reads 100.25, 100.5 and 100.75, each followed by a yield, and at 101 the
    // second is over, which makes 3. From 86399.5 the reads are 86399.75, 0, 0.25 and 0.5, and the
    // count has to be the same.
    for (Case c : {Case{100.0f}, Case{86399.5f}}) {  // the second one spans midnight
        g_clock = c.start;
        g_tick = 0.25f;
        g_yields = 0;
        BYTE value = 0;
        ASSERT_EQ(smbus->PortRead(0x2D, 0x3E, &value), S_OK);
        EXPECT_EQ(g_yields, 3) << c.start;
    }
}

// A wait that would never end stops the test program instead of hanging it.
void GuardedYield() {
    if (++g_yields > 100000) {
        std::fprintf(stderr, "the wait never ends\n");
        std::abort();
    }
}

TEST_F(SMBusTest, WaitsOfADayOrMoreEndAfterTheirTime) {
    winapi_SetClock(&FakeClock);
    winapi_SetDoEventsPump(&GuardedYield);
    auto smbus = Create();
    struct Case {
        float start, tick, seconds;
        int yields;  // checks before the time is up
    };
    // The clock never reaches 86400, so comparing it with a single end time could not work; the
    // elapsed time has to add up across midnights. 90000 seconds in steps of 3600 are over at the
    // 25th check, after 24 yields. 86400 in steps of 1000 needs 87 checks, so 86 yields.
    for (Case c : {Case{100.0f, 3600.0f, 90000.0f, 24}, Case{80000.0f, 3600.0f, 90000.0f, 24},
                   Case{0.0f, 3600.0f, 3 * 86400.0f, 71}, Case{86000.0f, 1000.0f, 86400.0f, 86}}) {
        g_clock = c.start;
        g_tick = c.tick;
        g_yields = 0;
        ASSERT_EQ(smbus->put_FrameDelay(c.seconds), S_OK);
        BYTE value = 0;
        ASSERT_EQ(smbus->PortRead(0x2D, 0x3E, &value), S_OK);
        EXPECT_EQ(g_yields, c.yields) << c.start << " + " << c.seconds;
    }
}

TEST_F(SMBusTest, NoWaitForZeroOrNegativeSeconds) {
    winapi_SetClock(&FakeClock);
    g_tick = 0.25f;
    for (float s : {0.0f, -1.0f}) {
        g_yields = 0;
        // Called directly because put_FrameDelay would turn -1 into 0, and the negative case would
        // never reach the wait.
        bus::SMBus::WaitSeconds(s);
        EXPECT_EQ(g_yields, 0) << s;
    }
}

TEST_F(SMBusTest, MissingLibrary) {
    bus::SmbSetOperations({});
    winapi_SetLibraryBlocked("smbus", 1);

    // Where creation asks for the base, creation fails.
    com::Ptr<_SMBus> smbus;
    // Still on 98 from SetUp, where creation asks for the base. The failure must also leave the
    // pointer empty.
    EXPECT_TRUE(FAILED(bus::CreateSMBus(smbus.put())));
    EXPECT_FALSE(smbus);

    // With the path off nothing is loaded.
    UseWindows("2000");
    smbus = Create();
    BYTE value = 0xEE;
    EXPECT_EQ(smbus->PortRead(0x2D, 0x3E, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(smbus->PortWrite(0x2D, 0x40, 0x01), S_OK);

    // On code -1 the first transfer fails instead.
    UseWindows("0:3.10.0");
    smbus = Create();
    // Creation succeeded because it did not need the library on this platform. Both transfers must
    // report the error, not S_OK with a 0 as when the path is off.
    EXPECT_TRUE(FAILED(smbus->PortRead(0x2D, 0x3E, &value)));
    EXPECT_TRUE(FAILED(smbus->PortWrite(0x2D, 0x40, 0x01)));
}

}  // namespace
