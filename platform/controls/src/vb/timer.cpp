// The window timer.
#include "controls/vb/timer.h"

#include <algorithm>

#include "controls/vb/dispatch.h"
#include "controls/vb/events.h"

namespace vb {

Timer::Timer(QObject* parent) : QObject(parent) { connect(&timer_, &QTimer::timeout, this, &Timer::tick); }

void Timer::setInterval(int32_t ms) {
    interval_ = ms < 0 ? 0 : ms;
    update();
}

void Timer::setEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}

bool Timer::IsRunning() const { return timer_.isActive(); }

int32_t Timer::TickInterval() const { return timer_.isActive() ? timer_.interval() : 0; }

void Timer::update() {
    if (enabled_ && interval_ > 0) {
        const int32_t period = std::max(interval_, MinimumInterval);
        timer_.setTimerType(period < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
        timer_.start(period);
    } else {
        timer_.stop();
    }
}

void Timer::tick() {
    // A tick runs to its end before the next one, also when a bus delay yields inside it.
    if (inTick_ || InLibraryDoEvents()) return;
    inTick_ = true;
    Dispatch([this] { emit Tick(); });
    inTick_ = false;
}

}  // namespace vb
