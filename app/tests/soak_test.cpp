// Long runs: 200,000 polling ticks of the visual display and 200,000 continuous-reading ticks of
// the register page on the printer-port board, with the resident memory checked after warm-up.
#include "UiFixture.h"

#include <ReadWritePage.h>
#include <VisualDisplayPage.h>

#include <core/Declarations.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kTicks = 200'000;
constexpr int kWarmUp = 20'000;
constexpr long kMaxGrowth = 1L << 20;  // bytes
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in quarantine (up to 256 MiB): the resident size says nothing.
constexpr bool kBoundMemory = false;
#else
constexpr bool kBoundMemory = true;
#endif

long ResidentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

class Soak : public UiFixture {
protected:
    MainForm& start() {
        open();
        next();
        next();
        finish();
        form = wizard->mainWindow();
        if (!form) throw std::logic_error("no main window");
        return *form;
    }

    // Runs n ticks of the timer's handlers, pumping events every 100 ticks; the resident
    // memory after the warm-up and at the end.
    std::pair<long, long> run(vb::Timer* timer, int n) {
        long afterWarmUp = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 1; i <= n; ++i) {
            emit timer->Tick();
            if (i % 100 == 0) vb::PumpEvents(0);
            if (i == kWarmUp) afterWarmUp = ResidentBytes();
        }
        vb::PumpEvents(0);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return {afterWarmUp, ResidentBytes()};
    }

    void report(const char* what, std::pair<long, long> rss) {
        std::printf("%s: %d ticks in %.1f s (%.1f us each), resident %.1f MiB after warm-up, growth %ld KiB\n", what,
                    kTicks, seconds, seconds * 1e6 / kTicks, static_cast<double>(rss.first) / 1048576.0,
                    (rss.second - rss.first) / 1024);
        RecordProperty("seconds", std::to_string(seconds));
        RecordProperty("growth_bytes", std::to_string(rss.second - rss.first));
    }

    hwsim::Qvm3650& chip() { return *machine.chipOnPort(0x378); }

    MainForm* form = nullptr;
    double seconds = 0;
};

TEST_F(Soak, VisualDisplayPolling) {
    MainForm& main = start();
    chip().setLive(true);
    boxes->answer(vb::vbNo);  // the start-bit notice
    main.Main_Form_Tab->setCurrentTab(MainForm::VisualDisplayTab);
    VisualDisplayPage& page = *main.visualDisplayPage;
    page.Command1->click();                // EasySetup: started, voltages on the chart, +12V on the gauge
    main.visual_timer->setEnabled(false);  // the loop below is the timer
    ASSERT_TRUE(chip().started());

    long samples = 0;
    double lastV12 = 0;
    page.sampleAdded = [&](int16_t trace, double v) {
        ++samples;
        if (trace == 6) lastV12 = v;
    };
    const int boxesBefore = boxes->count();
    const auto rss = run(main.visual_timer, kTicks);
    page.sampleAdded = nullptr;
    report("visual display", rss);

    EXPECT_EQ(samples, 7L * kTicks);  // six supplies and AIN 2 after EasySetup
    EXPECT_NEAR(lastV12, 12.1, 0.3);
    EXPECT_EQ(Declarations::SelectedChannel, 12);
    EXPECT_NEAR(page.limits_gauge->GaugeReading(), 12.1, 0.3);
    EXPECT_EQ(boxes->count(), boxesBefore);
    EXPECT_FALSE(vb::ProgramEnded());
    if (kBoundMemory) {
        EXPECT_LE(rss.second - rss.first, kMaxGrowth);
    }
}

TEST_F(Soak, RegisterPageContinuousReading) {
    MainForm& main = start();
    chip().setLive(true);
    chip().poke(0x40, 0x01);  // measuring, so the register read changes
    main.Main_Form_Tab->setCurrentTab(MainForm::ReadWriteTab);
    ReadWritePage& page = *main.readWritePage;
    page.SSRibbon5->setSwitchValue(true);
    page.SSRibbon5_Click();
    ASSERT_EQ(page.SSPanel7->Caption(), ReadWritePage::ReadingOn);
    main.Timer3->setEnabled(false);  // the loop below is the timer
    ASSERT_EQ(Declarations::RegisterAddress, 0x21);

    const int boxesBefore = boxes->count();
    const auto rss = run(main.Timer3, kTicks);
    report("register page", rss);

    const int shown = chip().peek(0x21);
    QString digits;
    for (int b = 7; b >= 0; --b) digits += page.bit(b)->Caption();
    EXPECT_EQ(digits, QString::number(shown, 2).rightJustified(8, '0'));
    EXPECT_EQ(Declarations::ValueRead, shown);
    EXPECT_EQ(boxes->count(), boxesBefore);
    EXPECT_FALSE(vb::ProgramEnded());
    if (kBoundMemory) {
        EXPECT_LE(rss.second - rss.first, kMaxGrowth);
    }
}

}  // namespace
