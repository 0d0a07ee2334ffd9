/*
 * Checks that DoEvents runs a registered pump and that winapi_Timer gives seconds since local
 * midnight or the value of a substitute clock. Both hooks are global, so each test resets its hook
 * with null.
 */
#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <ctime>

namespace {

int g_pumped = 0;
void countingPump() { ++g_pumped; }
float fakeClock() { return 1234.5f; }

TEST(DoEvents, CallsTheRegisteredPumpOncePerCall) {
    g_pumped = 0;
    DoEvents();  // no pump yet: nothing happens
    winapi_SetDoEventsPump(&countingPump);
    DoEvents();
    DoEvents();
    EXPECT_EQ(g_pumped, 2);
    winapi_SetDoEventsPump(nullptr);
    DoEvents();
    EXPECT_EQ(g_pumped, 2);
}

TEST(Timer, ReportsSecondsSinceLocalMidnight) {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    float expected = static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    float t = winapi_Timer();
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 86400.0f);
    // Close to midnight the clock may wrap between the two readings, so they are compared only
    // away from it.
    if (expected > 2.0f && expected < 86398.0f) {
        EXPECT_NEAR(t, expected, 2.0f);
    }
}

TEST(Timer, FakeClockReplacesTheRealOne) {
    winapi_SetClock(&fakeClock);
    EXPECT_EQ(winapi_Timer(), 1234.5f);
    winapi_SetClock(nullptr);
    EXPECT_NE(winapi_Timer(), 1234.5f);
}

}  // namespace
