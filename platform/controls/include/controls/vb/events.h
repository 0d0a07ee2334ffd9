// Running the event loop from inside a notification.
#pragma once

namespace vb {

// Runs the event loop for about ms milliseconds (timer ticks included). For tests and pumps.
void PumpEvents(int ms);
// The yield that libwinapi's DoEvents makes inside the bus library's delays: windows repaint, but
// neither user input nor window-timer ticks are handled, so a tick or handler that is in the
// middle of a bus transfer runs whole.
void LibraryDoEvents();
bool InLibraryDoEvents();

}  // namespace vb
