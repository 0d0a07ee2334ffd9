// The user's roads through the real windows on the default simulated machine, as they meet
// them: search and commit, each tab in turn, the about box and the end of the program; on the
// printer-port board, on the motherboard SMBus, on an emulated Windows 2000, and when things fail.
#include "Mouse.h"
#include "RegisterDigits.h"
#include "UiFixture.h"

#include "frmAbout.h"

#include <ChannelModePage.h>
#include <ReadWritePage.h>
#include <VisualDisplayPage.h>

#include <core/Declarations.h>
#include <winapi/winapi.h>

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>

#include <dlfcn.h>

#include <functional>
#include <map>
#include <set>

namespace {

using namespace Declarations;

// The register-list entry of a register: 1 for 0x13, on through the registers the chip has.
int EntryOf(int reg) {
    int entry = 0;
    for (int r = 0x13; r <= reg; ++r)
        if (hwsim::Qvm3650::exists(static_cast<uint8_t>(r))) ++entry;
    return entry;
}

constexpr double kFullScale12V = 15.938 - 0.062;

// Reading register, low-limit and high-limit register of the voltage channels.
struct Limits {
    int reading, low, high;
};
const Limits kVoltages[] = {{0x20, 0x2C, 0x2B}, {0x21, 0x2E, 0x2D}, {0x22, 0x30, 0x2F}, {0x23, 0x32, 0x31},
                            {0x24, 0x34, 0x33}, {0x25, 0x36, 0x35}, {0x29, 0x1B, 0x3C}};

class Journey : public UiFixture {
protected:
    void TearDown() override {
        if (form) form->visualDisplayPage->sampleAdded = nullptr;
        UiFixture::TearDown();
    }

    // The wizard from its first page to Finish on the entry that reads `entry`, with the media
    // ticked as given.
    MainForm& searchAndFinish(bool pp, bool smbus, const QString& entry) {
        open();
        EXPECT_EQ(wizard->Caption(), "QVM3650 Search Wizard");
        next();
        EXPECT_EQ(wizard->CurrentPage, 2);
        tick(pp, smbus);
        next();
        EXPECT_EQ(wizard->CurrentPage, 4);
        EXPECT_EQ(wizard->SearchResultsLBL->Caption(), "Please select one of the QVM3650s found above.");
        int index = -1;
        for (int i = 0; i < wizard->SearchResultsLIST->ListCount(); ++i)
            if (wizard->SearchResultsLIST->List(i).startsWith(entry)) index = i;
        if (index < 0) throw std::logic_error("entry not listed: " + entry.toStdString());
        wizard->SearchResultsLIST->setListIndex(index);
        EXPECT_TRUE(wizard->FinishCMD->isEnabled());
        finish();
        form = wizard->mainWindow();
        if (!form) throw std::logic_error("no main window");
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(form->Main_Form_Tab->CurrentTab(), MainForm::MainTab);
        return *form;
    }

    void enter(MainForm::Tab t) { form->Main_Form_Tab->setCurrentTab(t); }
    hwsim::Qvm3650& chip() { return BusMedium == 1 ? *machine.chipOnPort(0x378) : *machine.chipOnSmbus(0x2D); }
    VisualDisplayPage& visual() { return *form->visualDisplayPage; }
    ReadWritePage& registers() { return *form->readWritePage; }

    std::string digits() { return Digits(registers()); }

    // Lets the program run (its timers tick) for ms milliseconds; the chart samples by trace.
    std::map<int, std::vector<double>> run(int ms) {
        std::map<int, std::vector<double>> samples;
        visual().sampleAdded = [&](int16_t trace, double v) { samples[trace].push_back(v); };
        vb::PumpEvents(ms);
        visual().sampleAdded = nullptr;
        return samples;
    }
    static std::set<int> traces(const std::map<int, std::vector<double>>& samples) {
        std::set<int> out;
        for (const auto& [t, v] : samples) out.insert(t);
        return out;
    }

    double marker(int16_t e) {
        visual().limits_gauge->setGaugeElement(e);
        return visual().limits_gauge->ElementValue();
    }
    // Presses the gauge's marker e, moves it to v and, when release is set, lets it go.
    void dragMarker(int16_t e, double v, bool release) {
        LGAUGELib::LGauge& g = *visual().limits_gauge;
        const double y = g.trackRect().center().y();
        Mouse(&g, QEvent::MouseButtonPress, QPointF(g.pixelOf(marker(e)), y), Qt::LeftButton);
        Mouse(&g, QEvent::MouseMove, QPointF(g.pixelOf(v), y), Qt::LeftButton);
        if (release) releaseGauge(v);
    }
    void releaseGauge(double v) {
        LGAUGELib::LGauge& g = *visual().limits_gauge;
        Mouse(&g, QEvent::MouseButtonRelease, QPointF(g.pixelOf(v), g.trackRect().center().y()), Qt::NoButton);
    }
    // A point of the analog-output slider's track at value v.
    QPointF sliderAt(double v) {
        SLIDERLib::GSlider& s = *visual().aout_slider;
        const int p = s.pixelOf(v);
        return s.Vertical() ? QPointF(s.width() / 2.0, p) : QPointF(p, s.height() / 2.0);
    }

    bool lightOn(int i) { return visual().SSPanel11[static_cast<size_t>(i)]->ToggleState(); }

    // Entering the visual display on a stopped chip: the start-bit notice, answered Yes.
    void enterVisualAndAcceptEasySetup() {
        ASSERT_NE(chip().peek(0x40), 0x03);
        const int before = boxes->count();
        boxes->answer(vb::vbYes);
        enter(MainForm::VisualDisplayTab);
        ASSERT_EQ(boxes->count(), before + 1);
        EXPECT_EQ(boxes->last().title, "QVM3650 Evaluation Software Notice");
        EXPECT_EQ(boxes->last().prompt, MainForm::StartBitNoticeText());
        EXPECT_EQ(boxes->last().buttonSet(), vb::vbYesNo);
        EXPECT_EQ(StartBitNoticeShown, 1);
        // EasySetup ran: started, limits written, the voltage view with +12V on the gauge.
        EXPECT_EQ(chip().peek(0x40), 0x03);
        EXPECT_EQ(chip().peek(0x16), 0x02);
        EXPECT_EQ(chip().peek(0x33), 0xD3);
        EXPECT_EQ(chip().peek(0x34), 0xAB);
        EXPECT_EQ(chip().peek(0x19), 0xFF);
        EXPECT_EQ(visual().aout_slider->SliderPosition(), 255);
        EXPECT_EQ(ChartMode, 1);
        EXPECT_EQ(SelectedChannel, 12);
        EXPECT_TRUE(form->visual_timer->IsRunning());
    }

    // After EasySetup and some measuring: every voltage reading within its limits, the lights off.
    void expectReadingsWithinLimitsAndLightsOff() {
        const auto samples = run(400);
        EXPECT_EQ(traces(samples), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));  // AIN 2 and the supplies
        for (const Limits& l : kVoltages) {
            EXPECT_GE(chip().peek(static_cast<uint8_t>(l.reading)), chip().peek(static_cast<uint8_t>(l.low)))
                << std::hex << l.reading;
            EXPECT_LE(chip().peek(static_cast<uint8_t>(l.reading)), chip().peek(static_cast<uint8_t>(l.high)))
                << std::hex << l.reading;
        }
        EXPECT_NEAR(samples.at(6).back(), chip().inputs().v12, 0.07);
        const double reading = visual().limits_gauge->GaugeReading();
        EXPECT_GT(reading, marker(2));
        EXPECT_LT(reading, marker(3));
        for (int i = 0; i < 12; ++i) EXPECT_FALSE(lightOn(i)) << "light " << i;
    }

    // The analog-output slider dragged from its position to 100: the register on release only on
    // the SMBus, on every step on the board.
    void dragSlider() {
        SLIDERLib::GSlider& s = *visual().aout_slider;
        Mouse(&s, QEvent::MouseButtonPress, sliderAt(s.SliderPosition()), Qt::LeftButton);
        Mouse(&s, QEvent::MouseMove, sliderAt(100), Qt::LeftButton);
        EXPECT_EQ(s.SliderPosition(), 100);
        EXPECT_EQ(chip().peek(0x19), BusMedium == 1 ? 100 : 0xFF);
        Mouse(&s, QEvent::MouseButtonRelease, sliderAt(100), Qt::NoButton);
        EXPECT_EQ(chip().peek(0x19), 100);
    }

    // The +12V high marker dragged to 13 V with the mouse: 0x33 and 0x34 (the untouched low
    // marker, one code higher) written while moving on the board, on release on the SMBus.
    void dragTwelveVoltHighMarker() {
        ASSERT_EQ(SelectedChannel, 12);
        dragMarker(3, 13.0, false);
        const double high = marker(3);
        EXPECT_NEAR(high, 13.0, 0.05);
        const int highCode = VisualDisplayPage::VoltageLimitCode(high, kFullScale12V);
        const int lowCode = VisualDisplayPage::VoltageLimitCode(marker(2), kFullScale12V);
        EXPECT_EQ(lowCode, 0xAC);
        EXPECT_EQ(chip().peek(0x33), BusMedium == 1 ? highCode : 0xD3);
        EXPECT_EQ(chip().peek(0x34), BusMedium == 1 ? lowCode : 0xAB);
        releaseGauge(13.0);
        EXPECT_EQ(chip().peek(0x33), highCode);
        EXPECT_EQ(chip().peek(0x34), lowCode);
    }

    // The fan view and back: only Fan 1 in the fan view (FAN2 is AIN 2 after EasySetup).
    void fanViewAndBack() {
        Click(visual().visualdisplaytext[2]);
        EXPECT_EQ(ChartMode, 2);
        EXPECT_EQ(traces(run(50)), std::set<int>{0});
        Click(visual().visualdisplaytext[1]);
        EXPECT_EQ(ChartMode, 1);
        EXPECT_EQ(traces(run(50)), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    }

    // FAN1 switched to AIN1 on the channel-mode page; the visual display follows.
    void switchFan1ToAin1() {
        enter(MainForm::ChannelModeTab);
        ChannelModePage& cm = *form->channelModePage;
        EXPECT_TRUE(form->vid_channel_mode->IsRunning());
        EXPECT_FALSE(form->visual_timer->IsRunning());
        EXPECT_FALSE(cm.fan1_ain1_toggle->ToggleState());
        Click(cm.fan1_ain1_toggle);
        EXPECT_TRUE(cm.fan1_ain1_toggle->ToggleState());
        EXPECT_EQ(chip().peek(0x16), 0x03);

        const int before = boxes->count();
        enter(MainForm::VisualDisplayTab);
        EXPECT_EQ(boxes->count(), before);  // the notice comes once per run
        EXPECT_EQ(visual().visualdisplaytext[3]->Caption(), "AIN 1");
        EXPECT_EQ(Fan1IsFan, 0);
        EXPECT_FALSE(visual().visualdisplaytext[2]->Visible());  // no fan input left
        const auto samples = run(250);  // the chip measures the pin anew within a cycle (100 ms)
        ASSERT_EQ(traces(samples), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_NEAR(samples.at(0).back(), chip().inputs().ain1, 0.02);
    }

    // The simulated intrusion latches: the chassis light comes on; a click on "Intrusion" clears
    // the chip at once and the light at the next tick.
    void intrusionOnAndCleared() {
        chip().latchIntrusion();
        run(50);
        EXPECT_TRUE(lightOn(10));
        form->visual_timer->setEnabled(false);
        Click(visual().Intrusion);
        EXPECT_FALSE(chip().intrusionLatched());
        EXPECT_TRUE(lightOn(10));
        form->visual_timer->setEnabled(true);
        run(20);
        EXPECT_FALSE(lightOn(10));
    }

    // The road from the visual display tab to the end of the program, the same on every medium.
    void visualDisplayToTheEnd() {
        enterVisualAndAcceptEasySetup();
        expectReadingsWithinLimitsAndLightsOff();
        dragSlider();
        dragTwelveVoltHighMarker();
        fanViewAndBack();
        switchFan1ToAin1();
        intrusionOnAndCleared();
        aboutAndClose();
    }

    // About opens and closes; closing the main window tells help to quit and ends the program.
    void aboutAndClose() {
        enter(MainForm::MainTab);
        for (vb::Timer* t : {form->visual_timer, form->Timer3, form->vid_channel_mode})
            EXPECT_FALSE(t->IsRunning()) << t->Name().toStdString();
        Click(form->Command3);
        frmAbout* box = frmAbout::Current();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->lblVersion->Caption(), "Version 2.0.0");
        Click(box->cmdOK);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmAbout::Current(), nullptr);
        EXPECT_FALSE(vb::ProgramEnded());
        form->close();
        EXPECT_EQ(helpCommands, std::vector<unsigned>{HELP_QUIT});
        EXPECT_TRUE(vb::ProgramEnded());
    }

    MainForm* form = nullptr;
};

TEST_F(Journey, PrinterPortBoard) {
    searchAndFinish(true, false, "Found an QVM3650 at:2Eh, on printer port:378h");
    EXPECT_EQ(BusMedium, 1);
    EXPECT_EQ(PrinterPortAddress, 0x378);
    EXPECT_EQ(ChipAddress, 0x5C);

    // Read/Write: the page opens on 0x21; select the analog output and the fan divisor register.
    enter(MainForm::ReadWriteTab);
    EXPECT_EQ(RegisterAddress, 0x21);
    EXPECT_EQ(digits(), Binary(chip().peek(0x21)));
    Click(registers().read_writedisplaytext[static_cast<size_t>(EntryOf(0x47))]);
    EXPECT_EQ(RegisterAddress, 0x47);
    EXPECT_EQ(digits(), Binary(chip().peek(0x47)));
    Click(registers().read_writedisplaytext[static_cast<size_t>(EntryOf(0x19))]);
    EXPECT_EQ(RegisterAddress, 0x19);
    const int aout = chip().peek(0x19);
    EXPECT_EQ(digits(), Binary(aout));
    // A bit write, then hexadecimal and decimal writes.
    Click(registers().bit(3));
    EXPECT_EQ(chip().peek(0x19), aout ^ 0x08);
    EXPECT_EQ(digits(), Binary(aout ^ 0x08));
    registers().Text6->setText("3c");
    Click(registers().Command4);
    EXPECT_EQ(chip().peek(0x19), 0x3C);
    EXPECT_EQ(registers().Text7->Text(), "60");
    registers().Text7->setText("200");
    Click(registers().Command5);
    EXPECT_EQ(chip().peek(0x19), 200);
    EXPECT_EQ(digits(), Binary(200));
    // Continuous reading on: the digits follow the chip; off: they stay.
    Click(registers().SSRibbon5);
    EXPECT_EQ(registers().SSPanel7->Caption(), ReadWritePage::ReadingOn);
    chip().poke(0x19, 0x55);
    vb::PumpEvents(30);
    EXPECT_EQ(digits(), Binary(0x55));
    Click(registers().SSRibbon5);
    EXPECT_EQ(registers().SSPanel7->Caption(), ReadWritePage::ReadingOff);
    EXPECT_FALSE(form->Timer3->IsRunning());
    chip().poke(0x19, 0xAA);
    vb::PumpEvents(30);
    EXPECT_EQ(digits(), Binary(0x55));

    visualDisplayToTheEnd();
    EXPECT_EQ(boxes->count(), 1);  // the start-bit notice only
}

TEST_F(Journey, MotherboardSmbus) {
    searchAndFinish(false, true, "An QVM3650 was found at:2Dh, on the SMBus");
    EXPECT_EQ(BusMedium, 0);
    EXPECT_EQ(ChipAddress, 0x2D);

    const int boardAout = machine.chipOnPort(0x378)->peek(0x19);
    machine.smbus().clearTransfers();
    enter(MainForm::ReadWriteTab);
    Click(registers().read_writedisplaytext[static_cast<size_t>(EntryOf(0x19))]);
    registers().Text6->setText("A5");
    Click(registers().Command4);
    EXPECT_EQ(chip().peek(0x19), 0xA5);
    EXPECT_EQ(digits(), Binary(0xA5));
    // Every access went to the chip at 2Dh on the controller; the board saw nothing.
    const auto& transfers = machine.smbus().transfers();
    ASSERT_FALSE(transfers.empty());
    for (const auto& t : transfers) EXPECT_EQ(t.address7, 0x2D);
    EXPECT_EQ(machine.chipOnPort(0x378)->peek(0x19), boardAout);

    visualDisplayToTheEnd();
}

TEST_F(Journey, Windows2000ClaimsThePortForEveryTransfer) {
    setWindows("2000");
    open();
    next();
    EXPECT_FALSE(wizard->SMBusCheck->isEnabled());
    EXPECT_EQ(wizard->SMBusCheck->Value(), 0);
    EXPECT_EQ(wizard->SMBusSearchDescLBL->Caption(),
              "Sorry, SMBus communication is only supported on Windows 95,98 and ME.");
    EXPECT_EQ(wizard->SMBusSearchDescLBL->ForeColor(), vb::RGB(192, 0, 0));
    hwsim::Port& port = machine.port(0);
    port.clearClaimStats();
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 1);
    // Six probes on each of the two ports, each in a claim of its own.
    EXPECT_EQ(port.claimStats().claims, 6);
    EXPECT_EQ(port.claimStats().releases, 6);
    EXPECT_EQ(machine.port(1).claimStats().claims, 6);
    EXPECT_EQ(port.holder(), hwsim::Port::Holder::None);
    finish();
    form = wizard->mainWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(machine.smbus().transfers().empty());

    // A bit write: read, write, read again, each claimed and released.
    enter(MainForm::ReadWriteTab);
    Click(registers().read_writedisplaytext[static_cast<size_t>(EntryOf(0x19))]);
    port.clearClaimStats();
    const int aout = chip().peek(0x19);
    Click(registers().bit(0));
    EXPECT_EQ(chip().peek(0x19), aout ^ 0x01);
    EXPECT_EQ(port.claimStats().claims, 3);
    EXPECT_EQ(port.claimStats().releases, 3);
    EXPECT_EQ(port.holder(), hwsim::Port::Holder::None);

    // Polling: every register read of every tick in a claim of its own.
    enterVisualAndAcceptEasySetup();
    port.clearClaimStats();
    form->visual_timer->setEnabled(false);
    for (int i = 0; i < 10; ++i) emit form->visual_timer->Tick();
    const auto stats = port.claimStats();
    EXPECT_EQ(stats.claims, stats.releases);
    EXPECT_EQ(stats.refused, 0);
    // Seven chart samples, the gauge's reading and limits, the two status registers and 0x4D.
    EXPECT_GE(stats.claims, 10 * 11);
    EXPECT_EQ(stats.claims % 10, 0);
    EXPECT_EQ(port.holder(), hwsim::Port::Holder::None);
    aboutAndClose();
}

// The program itself, as ./run starts it: it opens the wizard and waits for the user.
TEST(Program, StartsAndWaitsInTheWizard) {
    ensureApp();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QString::fromLocal8Bit(winapi_ProgramFolder()) + "/QVM3650", {});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(1500)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(10000);
}

// ---- Failures ----------------------------------------------------------------------------------

TEST_F(Journey, WithoutTheParallelPortKit) {
    // The kit binds once per process; ctest runs each test in a process of its own.
    const std::string kit = std::string(winapi_ProgramFolder()) + "/libparport2k.so";
    if (void* loaded = dlopen(kit.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(loaded);
        GTEST_SKIP() << "the kit is already loaded in this process";
    }
    winapi_SetLibraryBlocked("parport2k", 1);
    open();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().prompt, "Error in Init Form Load");
    EXPECT_EQ(boxes->last().title, "Error");
    EXPECT_EQ(boxes->last().icon(), vb::vbCritical);
    // The wizard still works: a search of both media finds nothing.
    next();
    EXPECT_EQ(wizard->CurrentPage, 2);
    tick(true, true);
    next();
    EXPECT_EQ(wizard->CurrentPage, 4);
    EXPECT_EQ(wizard->SearchResultsLIST->ListCount(), 0);
    EXPECT_EQ(wizard->SearchResultsLBL->Caption(),
              "Sorry, no QVM3650s were found. Please check all connections and try again");
    EXPECT_FALSE(wizard->FinishCMD->isEnabled());
    EXPECT_EQ(boxes->count(), 1);
    cancel();
    EXPECT_TRUE(vb::ProgramEnded());
    winapi_SetLibraryBlocked("parport2k", 0);
}

TEST_F(Journey, NoChipOnThePortThenConnected) {
    machine.port(0).attachBoard({.inverted = true, .chipAddress = 0});
    open();
    next();
    next();
    expectNothingFoundPage();
    // The user connects the board and searches again.
    machine.port(0).attachBoard();
    machine.chipOnPort(0x378)->setLive(false);
    back();
    EXPECT_EQ(wizard->CurrentPage, 2);
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 1);
    EXPECT_TRUE(wizard->FinishCMD->isEnabled());
    finish();
    ASSERT_NE(wizard->mainWindow(), nullptr);
    EXPECT_EQ(ChipAddress, 0x5C);
    EXPECT_FALSE(vb::ProgramEnded());
}

TEST_F(Journey, PortHeldByAnotherProgram) {
    setWindows("2000");
    machine.port(0).setHeldByOther(true);
    open();
    next();
    machine.port(0).clearClaimStats();
    next();
    EXPECT_EQ(wizard->SearchResultsLIST->ListCount(), 0);
    EXPECT_EQ(wizard->SearchResultsLBL->Caption(),
              "Sorry, no QVM3650s were found. Please check all connections and try again");
    EXPECT_EQ(machine.port(0).claimStats().claims, 0);
    EXPECT_EQ(machine.port(0).claimStats().refused, 6);
    EXPECT_EQ(machine.port(0).holder(), hwsim::Port::Holder::Other);
    EXPECT_EQ(boxes->count(), 0);  // no error reaches the user
    // The other program lets go; a new search finds the board.
    machine.port(0).setHeldByOther(false);
    back();
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 1);
    cancel();
    EXPECT_TRUE(vb::ProgramEnded());
}

}  // namespace
