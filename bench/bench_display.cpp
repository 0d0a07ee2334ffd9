// The visual display as a user runs it, through the real event loop: the wizard finds the
// evaluation board on the simulated machine, the main window opens, the "Visual Display" tab is
// entered and the start-bit notice answered with EasySetup, then the display polls for 10 s
// (BENCH_DISPLAY_SECONDS overrides) while the window system delivers ticks and repaints.
//
// Counters:
//   ticks_per_s         visual_timer ticks
//   reads_per_s         register reads (ticks x the reads of one tick, counted on the bus)
//   cpu_per_wall        process CPU seconds per wall second
//   gauge_paints_per_s  paints of the limit gauge; chart_paints_per_s of the strip chart;
//   panel_paints_per_s  of the busier of the two panels; light_paints_per_s of the busiest light
//   real_port_busy      reads/s x 157 us: the share of the user-interface thread that the same
//                       reads would take on a real printer port at 1 us per port operation
// Targets: cpu_per_wall <= 0.10, every control <= 62 paints/s, ticks_per_s >= 90,
// real_port_busy <= 0.2. The platform is offscreen unless QT_QPA_PLATFORM says otherwise.
#include <InitForm.h>
#include <MainForm.h>
#include <VisualDisplayPage.h>

#include <controls/controls.h>
#include <hwsim/hwsim.h>

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr double kPortReadMicros = 157;  // port operations of one register read, 1 us each

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    void watch(QWidget* w) {
        counts_[w] = 0;
        w->installEventFilter(this);
    }
    void reset() {
        for (auto& [w, n] : counts_) n = 0;
    }
    long count(QWidget* w) const { return counts_.at(w); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            auto it = counts_.find(static_cast<QWidget*>(o));
            if (it != counts_.end()) ++it->second;
        }
        return false;
    }

private:
    std::map<QWidget*, long> counts_;
};

// Register reads in one tick, from the addresses on the wires.
int readsPerTick(VisualDisplayPage& page) {
    hwsim::Port& port = *hwsim::machine().findPort(0x378);
    port.clearTrace();
    page.visual_timer_Timer();
    int reads = 0;
    for (const hwsim::BusEvent& e : port.events())
        if (e.kind == hwsim::BusEvent::Kind::Byte && e.value == 0x5D) ++reads;  // 0x5C with the read bit
    port.clearTrace();
    return reads;
}

void waitExposed(QWidget* w) {
    for (int i = 0; i < 200 && !(w->windowHandle() && w->windowHandle()->isExposed()); ++i) vb::PumpEvents(5);
}

void BM_VisualDisplayPolling(benchmark::State& state) {
    double seconds = 10;
    if (const char* s = std::getenv("BENCH_DISPLAY_SECONDS"); s && std::atof(s) > 0) seconds = std::atof(s);

    vb::ScriptedMsgBoxes boxes;  // the start-bit notice: Yes, EasySetup
    boxes.answer(vb::vbYes);
    auto wizard = std::make_unique<InitForm>();
    wizard->Show();
    waitExposed(wizard.get());
    wizard->NextCMD->click();  // the medium page, the printer port ticked
    wizard->NextCMD->click();  // search
    wizard->FinishCMD->click();
    MainForm* form = wizard->mainWindow();
    if (!form || !form->isVisible()) {
        state.SkipWithError("the wizard found no board");
        return;
    }
    waitExposed(form);
    VisualDisplayPage& page = *form->visualDisplayPage;

    PaintCounter paints;
    paints.watch(page.limits_gauge);
    paints.watch(page.Strip2);
    paints.watch(page.SSPanel1);
    paints.watch(page.SSPanel6);
    for (TOGGLELib::Toggle* l : page.SSPanel11) paints.watch(l);
    long ticks = 0;
    QObject::connect(form->visual_timer, &vb::Timer::Tick, form, [&ticks] { ++ticks; });

    form->Main_Form_Tab->setCurrentTab(MainForm::VisualDisplayTab);
    if (boxes.count() != 1 || !form->visual_timer->Enabled()) {
        state.SkipWithError("the visual display does not poll");
        return;
    }
    vb::PumpEvents(500);  // settle: the chart and the gauge drawn once

    form->visual_timer->setEnabled(false);
    const int perTick = readsPerTick(page);
    form->visual_timer->setEnabled(true);

    double wall = 0, cpu = 0;
    for (auto _ : state) {
        ticks = 0;
        paints.reset();
        const double w0 = wallSeconds(), c0 = cpuSeconds();
        vb::PumpEvents(static_cast<int>(seconds * 1000));
        wall = wallSeconds() - w0;
        cpu = cpuSeconds() - c0;
        state.SetIterationTime(wall);
    }
    form->visual_timer->setEnabled(false);

    long lights = 0;
    for (TOGGLELib::Toggle* l : page.SSPanel11) lights = std::max(lights, paints.count(l));
    const double tps = static_cast<double>(ticks) / wall;
    const double rps = tps * perTick;
    auto perSecond = [wall](long n) { return static_cast<double>(n) / wall; };
    const struct {
        const char* name;
        double value, limit;
        bool atMost;
    } figures[] = {
        {"ticks_per_s", tps, 90, false},
        {"reads_per_s", rps, 0, false},
        {"cpu_per_wall", cpu / wall, 0.10, true},
        {"gauge_paints_per_s", perSecond(paints.count(page.limits_gauge)), 62, true},
        {"chart_paints_per_s", perSecond(paints.count(page.Strip2)), 62, true},
        {"panel_paints_per_s", perSecond(std::max(paints.count(page.SSPanel1), paints.count(page.SSPanel6))), 62, true},
        {"light_paints_per_s", perSecond(lights), 62, true},
        {"real_port_busy", rps * kPortReadMicros / 1e6, 0.2, true},
    };
    std::printf("\n%.1f s of polling on the %s platform, %d reads per tick\n", wall,
                qPrintable(QGuiApplication::platformName()), perTick);
    for (const auto& f : figures) {
        state.counters[f.name] = f.value;
        if (f.limit == 0)
            std::printf("  %-20s %10.3f\n", f.name, f.value);
        else
            std::printf("  %-20s %10.3f   target %s %g: %s\n", f.name, f.value, f.atMost ? "<=" : ">=", f.limit,
                        (f.atMost ? f.value <= f.limit : f.value >= f.limit) ? "met" : "MISSED");
    }
    std::printf("\n");

    // Leave as the user would: the wizard is finished, closing the main window ends the program.
    wizard->Unload();
    form->Unload();
}

BENCHMARK(BM_VisualDisplayPolling)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("QVM3650");
    controls::install();
    vb::setProgramEndHandler([] {});  // the benchmark goes on to print its figures
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
