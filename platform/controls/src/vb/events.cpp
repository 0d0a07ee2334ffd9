// Event pumps: a timed pump for tests and the yield inside the bus library.
#include "controls/vb/events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace vb {

void PumpEvents(int ms) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
    // A loop that could not run (e.g. after the application quit) still delivers what is due.
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

namespace {
int g_libraryPump = 0;
}

void LibraryDoEvents() {
    ++g_libraryPump;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --g_libraryPump;
}

bool InLibraryDoEvents() { return g_libraryPump > 0; }

}  // namespace vb
