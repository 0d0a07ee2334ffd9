// Waits on the time-of-day clock.
#pragma once

namespace bus {

// Waits until `seconds` have passed on the time-of-day clock, yielding to the message loop on every
// check. Time is added up step by step, so a wait across one midnight or many ends like any other.
// Zero, negative and not-a-number values return at once.
void WaitSeconds(float seconds);

}  // namespace bus
