// Strip chart: the time to paint the chart after a short and after a long run, and the memory the
// chart holds after a million samples per trace.
//
//   BM_StripPaint/1000      1,000 samples per trace spread over the shown minute
//   BM_StripPaint/1000000   1,000,000 samples per trace at 1 kHz (a 1000 s run)
//   BM_StripPaintShortRun   1,000 samples per trace at 1 kHz (only the last second has data)
// The memory counters come with the long run: the chart's sample storage and the growth of the
// process's resident set while the samples were added.
#include <QApplication>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "controls/STRIPLib.h"

namespace {

long residentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4096 : 0;
}

struct Fixture {
    int64_t clock = 0;
    STRIPLib::Strip strip;
    QImage image{900, 320, QImage::Format_RGB32};

    Fixture() {
        strip.resize(image.size());
        strip.setClock([this] { return clock; });
        strip.setViewMin(0);
        strip.setViewMax(16);
        strip.setLegendCount(9);
        for (int16_t e = 0; e < 9; ++e) {
            strip.setLegendIndex(e);
            strip.setCaption(e == 0 ? QStringLiteral("Voltage") : QStringLiteral("Trace %1").arg(e - 1));
            strip.setTraceIndex(static_cast<int16_t>(e == 0 ? 0 : e - 1));
            strip.setLegendColor(strip.TraceColor());
            strip.setLegendTop(0.05 * e);
            strip.setLegendLeft(0.91);
        }
    }
    // n samples on each of the eight traces, dtUs apart, ending at the current time.
    void feed(int64_t n, int64_t dtUs) {
        for (int64_t i = 0; i < n; ++i) {
            clock += dtUs;
            const double t = static_cast<double>(clock) / 1e6;
            for (int16_t tr = 0; tr < STRIPLib::TraceCount; ++tr)
                strip.AddSample(tr, 2 + tr * 1.6 + 0.5 * std::sin(t * (0.3 + tr)) + 0.05 * std::sin(t * 97.0));
        }
    }
    void paint() { strip.render(&image); }
};

void BM_StripPaint(benchmark::State& state) {
    const int64_t n = state.range(0);
    auto f = std::make_unique<Fixture>();
    const long rssBefore = residentBytes();
    const size_t storageBefore = f->strip.MemoryBytes();
    f->feed(n, n >= 60'000 ? 1000 : 60'000'000 / n);
    const long rssAfter = residentBytes();
    for (auto _ : state) {
        f->paint();
        benchmark::DoNotOptimize(f->image.constBits());
    }
    state.counters["samples_per_trace"] = static_cast<double>(n);
    state.counters["visible_per_trace"] = f->strip.samplesInSpan(0);
    state.counters["chart_bytes"] = static_cast<double>(f->strip.MemoryBytes());
    state.counters["chart_bytes_growth"] = static_cast<double>(f->strip.MemoryBytes() - storageBefore);
    state.counters["rss_growth_bytes"] = static_cast<double>(rssAfter - rssBefore);
}
BENCHMARK(BM_StripPaint)->Arg(1000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_StripPaintShortRun(benchmark::State& state) {
    auto f = std::make_unique<Fixture>();
    f->feed(1000, 1000);
    for (auto _ : state) {
        f->paint();
        benchmark::DoNotOptimize(f->image.constBits());
    }
}
BENCHMARK(BM_StripPaintShortRun)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
