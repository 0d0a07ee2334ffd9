// One polling tick of the visual display (voltage view, both pins analog inputs, +12V on the
// gauge: 8 chart reads, 1 gauge read, 3 light reads) against the same 12 bare register reads,
// on the simulated evaluation board.
#include <MainForm.h>
#include <VisualDisplayPage.h>

#include <core/Channels.h>
#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <core/VisualDisplay.h>
#include <hwsim/hwsim.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace Declarations;

// Compares the display's timer handler with the bare register reads it performs, so that the
// difference is the cost of the remaining work in a tick. Both benchmarks share one main window,
// built on first use over the simulated board, and the bare reads pass register number and result
// through global variables. The window has to be destroyed before the QApplication that main owns.
struct Setup {
    std::unique_ptr<MainForm> form;
};

Setup& TheWindow() {
    static Setup s = [] {
        Setup w;
        hwsim::machine().setRealTime(false);
        hwsim::machine().chipOnPort(0x378)->setLive(false);
        com::Ptr<_PrinterPort> printer;
        com::Ptr<_SMBusProtocall> master;
        if (FAILED(LinkNewComPort::Root()->get_PrinterPort(printer.put())) ||
            FAILED(printer->get_SMBusProtocall(master.put()))) {
            std::fprintf(stderr, "bench_tick: no bus library\n");
            std::exit(1);
        }
        master->put_PortAddress(0x378);
        master->put_DataInverted(VARIANT_TRUE);
        BusMedium = 1;
        PrinterPortAddress = 0x378;
        ChipAddress = 0x5C;
        w.form = std::make_unique<MainForm>();
        // ReadRegister takes no arguments: the register goes in through this global and the result
        // comes back in ValueRead. The check for 0x41 stops the run before a missing chip could
        // distort the times.
        RegisterAddress = 0x3E;
        LinkNewComPort::ReadRegister();
        if (ValueRead != 0x41) {
            std::fprintf(stderr, "bench_tick: chip not found\n");
            std::exit(1);
        }
        Fan1IsFan = 0;
        Fan2IsFan = 0;
        D2Mode = 0;
        VccIs3V3 = 1;
        w.form->visualDisplayPage->visualdisplaytext_Click(1);
        w.form->visualDisplayPage->visualdisplaytext_Click(12);
        // Switched off last, after the clicks that choose the view, so that ticks come only from
        // the benchmark loop.
        w.form->visual_timer->setEnabled(false);
        return w;
    }();
    return s;
}

void BM_PollingTick(benchmark::State& state) {
    VisualDisplayPage& page = *TheWindow().form->visualDisplayPage;
    for (auto _ : state) page.visual_timer_Timer();
}

void BM_BareReads(benchmark::State& state) {
    TheWindow();
    // The order follows the tick: eight chart registers, 0x24 again for the gauge, then three for
    // the lights. The repeated 0x24 is needed to reach the same twelve reads.
    constexpr int16_t regs[] = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x28, 0x29, 0x24, 0x41, 0x42, 0x4D};
    for (auto _ : state) {
        for (int16_t r : regs) {
            RegisterAddress = r;
            LinkNewComPort::ReadRegister();
        }
        benchmark::DoNotOptimize(ValueRead);
    }
}

BENCHMARK(BM_PollingTick)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareReads)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The static Setup outlives main's locals, but widgets must not outlive the QApplication, so
    // the form is deleted here.
    TheWindow().form.reset();
    return 0;
}
