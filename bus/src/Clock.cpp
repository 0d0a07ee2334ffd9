/*
 * Busy-waits on the timer, running the message loop between readings.
 */
#include "Clock.h"

#include <winapi/winapi.h>

namespace bus {

namespace {
constexpr double kSecondsPerDay = 86400.0;
}  // namespace

void WaitSeconds(float seconds) {
    if (!(seconds > 0)) return;
    float last = winapi_Timer();
    double elapsed = 0;
    for (;;) {
        const float now = winapi_Timer();
        double step = static_cast<double>(now) - last;
        // From 86399.5 to 0.25 the raw step is -86399.25, which becomes 0.75 seconds.
        if (step < 0) step += kSecondsPerDay;  // the clock passed midnight
        elapsed += step;
        last = now;
        if (static_cast<float>(elapsed) >= seconds) return;
        DoEvents();
    }
}

}  // namespace bus
