// The visual display's polling tick on the real window against the simulated chip: the samples of
// each view and channel mode, the fan view without fans, the gauge routine of the selected
// channel, the interrupt lights; the page's layout and a picture of it after some live ticks.
#include "visual_fixture.h"

#include <core/Conversions.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <map>
#include <set>

namespace {

using namespace Declarations;
using Samples = std::vector<std::pair<int16_t, double>>;

// Keeps order and repeats, so a comparison also catches samples that arrive in the wrong sequence
// or twice.
std::vector<int16_t> TracesOf(const Samples& s) {
    std::vector<int16_t> t;
    for (const auto& p : s) t.push_back(p.first);
    return t;
}

// Returns the first sample on the trace. A missing trace is reported with ADD_FAILURE, since the
// fatal assertions need a void function, and -999 lies outside every value compared here, so the
// caller's check fails too.
double ValueOf(const Samples& s, int16_t trace) {
    for (const auto& p : s)
        if (p.first == trace) return p.second;
    ADD_FAILURE() << "no sample on trace " << trace;
    return -999;
}

using Tick = VisualFixture;

// Readings are signed bytes: 0x7F is 127, 0x80 is -128 and 0xFF is -1. Register 0x27 feeds trace 0
// and 0x26 trace 1; 0x20 feeds trace 2 only while the third flag, the second diode, is on.
TEST_F(Tick, TemperatureViewTakesTwoOrThreeSamples) {
    start();
    chip().poke(0x27, 0x7F);
    chip().poke(0x26, 0x80);
    chip().poke(0x20, 0xFF);
    ChartMode = 0;
    flags(1, 1, 0, 1);
    Samples s = tickSamples();
    EXPECT_EQ(TracesOf(s), (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(ValueOf(s, 0), 127);
    EXPECT_EQ(ValueOf(s, 1), -128);
    flags(1, 1, 1, 1);
    s = tickSamples();
    EXPECT_EQ(TracesOf(s), (std::vector<int16_t>{0, 1, 2}));
    EXPECT_EQ(ValueOf(s, 2), -1);
}

// Traces 2 to 7 come in each mode. A fan input switched to AIN adds its own trace behind them, 0
// for AIN 1 and 1 for AIN 2.
struct VoltageCase {
    int fan1, fan2;
    std::vector<int16_t> traces;
};

void PrintTo(const VoltageCase& c, std::ostream* os) {
    *os << (c.fan1 ? "fan 1" : "AIN 1") << ", " << (c.fan2 ? "fan 2" : "AIN 2");
}

class VoltageView : public VisualFixture, public ::testing::WithParamInterface<VoltageCase> {};

TEST_P(VoltageView, SamplesByChannelMode) {
    const VoltageCase& c = GetParam();
    start();
    ChartMode = 1;
    flags(c.fan1, c.fan2, 0, 1);
    EXPECT_EQ(TracesOf(tickSamples()), c.traces);
}

INSTANTIATE_TEST_SUITE_P(Tick, VoltageView,
                         ::testing::Values(VoltageCase{1, 1, {2, 3, 4, 5, 6, 7}},
                                           VoltageCase{0, 1, {2, 3, 4, 5, 6, 7, 0}},
                                           VoltageCase{1, 0, {2, 3, 4, 5, 6, 7, 1}},
                                           VoltageCase{0, 0, {2, 3, 4, 5, 6, 7, 0, 1}}));

// Code 0 shows the bare offset, 0.013 V on trace 2, and code 255 the full scale plus offset,
// 15.938 + 0.062 = 16.0 V on trace 6. The last flag picks the Vcc scale: the same code 192 reads
// 3.3173 V with 1 and 5.0255 V with 0.
TEST_F(Tick, VoltageValuesOnBothVccScalesAndTheTopOf12V) {
    start();
    ChartMode = 1;
    chip().poke(0x22, 192);
    chip().poke(0x24, 255);
    chip().poke(0x20, 0);
    chip().poke(0x28, 255);
    flags(0, 1, 0, 1);
    Samples s = tickSamples();
    EXPECT_NEAR(ValueOf(s, 4), 3.3173, 0.00005);
    EXPECT_DOUBLE_EQ(ValueOf(s, 6), 16.0);
    EXPECT_DOUBLE_EQ(ValueOf(s, 2), 0.013);
    EXPECT_NEAR(ValueOf(s, 0), 2.5, 1e-12);
    flags(0, 1, 0, 0);
    s = tickSamples();
    EXPECT_NEAR(ValueOf(s, 4), 5.0255, 0.00005);
}

// Speed is 1350000 / (count * divisor) in whole rpm. Count 255 gives 5294 with divisor 1 and 2647
// with divisor 2; count 134 would give 10074 and is held at 10000. Count 0 has no quotient and
// plots as 10000.
struct FanCase {
    int count;
    int16_t divisor;
    double rpm;
};

void PrintTo(const FanCase& c, std::ostream* os) { *os << "count " << c.count << " divisor " << c.divisor; }

class FanView : public VisualFixture, public ::testing::WithParamInterface<FanCase> {};

TEST_P(FanView, PlotsSpeedsCappedAt10000) {
    const FanCase& c = GetParam();
    start();
    ChartMode = 2;
    flags(1, 1, 0, 1);
    // The divisors are set directly in the shared state that the tick uses, so the divisor
    // register plays no part here.
    Fan1Divisor = c.divisor;
    Fan2Divisor = c.divisor;
    // 0x28 and 0x29 hold the fan counts in this mode; the same 0x28 is read as a voltage when the
    // first input is AIN 1.
    chip().poke(0x28, static_cast<uint8_t>(c.count));
    chip().poke(0x29, static_cast<uint8_t>(c.count));
    const Samples s = tickSamples();
    ASSERT_EQ(TracesOf(s), (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(ValueOf(s, 0), c.rpm);
    EXPECT_EQ(ValueOf(s, 1), c.rpm);
}

INSTANTIATE_TEST_SUITE_P(Tick, FanView,
                         ::testing::Values(FanCase{135, 1, 10000}, FanCase{134, 1, 10000}, FanCase{255, 1, 5294},
                                           FanCase{0, 1, 10000}, FanCase{255, 2, 2647}));

// The tick that finds no fans to plot still refreshes the gauge, 192 giving 12.062 V, and light 4
// from bit 3 of 0x41 before the timer goes off. Returning early from the sampling would leave both
// stale.
TEST_F(Tick, FanViewWithoutFansStopsTheTimerAfterTheRoutineAndTheLights) {
    start();
    flags(0, 0, 0, 1);
    choose(12);
    ChartMode = 2;
    form->visual_timer->setInterval(1);
    // choose() leaves the timer off, so it has to be switched on here for the stop to be visible.
    form->visual_timer->setEnabled(true);
    chip().poke(0x24, 192);
    chip().poke(0x41, 0x08);
    const Samples s = tickSamples();
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(form->visual_timer->Enabled());
    EXPECT_EQ(gauge().Caption(), "12.062V");
    EXPECT_TRUE(page().SSPanel11[4]->ToggleState());
}

TEST_F(Tick, TimerTicksFeedTheChartAndAFanViewWithFansKeepsRunning) {
    start();
    flags(1, 1, 0, 1);
    // Entry 2 is the heading of the fan view; the click on 12 then picks the gauge channel without
    // leaving that view.
    choose(2);
    page().visualdisplaytext_Click(12);  // starts the timer
    int samples = 0;
    page().sampleAdded = [&samples](int16_t, double) { ++samples; };
    vb::PumpEvents(60);
    page().sampleAdded = nullptr;
    // One tick gives two samples in this view, so more than two proves that the timer went on
    // after its first tick.
    EXPECT_GT(samples, 2);
    EXPECT_TRUE(form->visual_timer->IsRunning());
    EXPECT_EQ(form->visual_timer->Interval(), 1);
}

// The 1 ms timer ticks every 10 ms. Ticks that come faster than the screen shows them, each with
// a new +12V reading, repaint the gauge, its panel and the chart at most once per screen frame,
// and the last reading is drawn.
TEST_F(Tick, TicksComeEveryTenMillisecondsAndTheirPaintsAreCoalesced) {
    start();
    flags(1, 0, 0, 1);
    choose(1);
    page().visualdisplaytext_Click(12);  // starts the timer
    EXPECT_EQ(form->visual_timer->Interval(), 1);
    EXPECT_EQ(form->visual_timer->TickInterval(), 10);
    int ticks = 0;
    int64_t atLastTick = 0;  // the gauge's paints when the last tick had changed its reading
    QObject::connect(form->visual_timer, &vb::Timer::Tick, form, [&] {
        ++ticks;
        // The count is taken inside the tick, before the event loop can paint the result, so a
        // later increase means that the last reading reached the screen.
        atLastTick = gauge().paintCount();
    });
    QElapsedTimer clock;
    clock.start();
    vb::PumpEvents(300);
    form->visual_timer->setEnabled(false);
    EXPECT_GE(ticks, 5);
    // Ticks may not come faster than the 10 ms pace: about 300 ms allow at most 31. The lower
    // bound is loose because a busy machine may deliver fewer.
    EXPECT_LE(ticks, clock.elapsed() / 10 + 1);

    // Trace 6, the +12V sample, is added before the gauge routine runs, so a code poked from the
    // callback is what the gauge reads in the same tick. Each tick thus has a changed value to
    // paint. The mask wraps the code after 255.
    int code = 100;
    page().sampleAdded = [&](int16_t trace, double) {
        if (trace == 6) chip().poke(0x24, static_cast<uint8_t>(++code & 0xFF));  // the gauge reads it next
    };
    // Counts paint events per watched widget without consuming them. It needs no Q_OBJECT, as it
    // adds no signals or slots, and Qt drops the filters when the object is destroyed at the end
    // of the test.
    class Paints : public QObject {
    public:
        std::map<QObject*, int> count;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++count[o];
            return false;
        }
    } paints;
    for (QWidget* w : {static_cast<QWidget*>(page().limits_gauge), static_cast<QWidget*>(page().SSPanel6),
                       static_cast<QWidget*>(page().Strip2)})
        w->installEventFilter(&paints);
    ticks = 0;
    clock.restart();
    while (clock.elapsed() < 300) {  // ticks as fast as they run, the event loop between them
        // Emitting the signal directly runs the page's handler and the counter above without the
        // timer's pacing, so ticks far outnumber screen frames.
        emit form->visual_timer->Tick();
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    page().sampleAdded = nullptr;
    // Gives a deferred last paint time to come out. The elapsed time was taken before this, so
    // such a late paint has to fit in the slack of the frame limit below.
    vb::PumpEvents(40);

    // Assumes 60 frames a second plus three to spare: 300 ms allow 18 + 3 = 21 paints.
    const int frames = static_cast<int>(elapsed * 60 / 1000) + 3;
    for (const auto& [w, n] : paints.count) {
        EXPECT_LE(n, frames) << w->objectName().toStdString();
        // More than four ticks per paint are required, so a repaint on each tick fails even where
        // the frame limit would let it pass.
        EXPECT_LT(n * 4, ticks) << w->objectName().toStdString();
    }
    EXPECT_GT(paints.count[page().limits_gauge], 2);
    EXPECT_GT(gauge().paintCount(), atLastTick);  // the last reading was drawn
    EXPECT_EQ(gauge().Caption(), core::FormatVolts(15.938 / 255 * (code & 0xFF) + 0.062));
}

// Channel 0 is a heading and 13 has no entry in the list, so neither has a gauge routine and the
// planted caption must survive. The lights are still updated, and the last register read is 0x4D.
TEST_F(Tick, NoChannelRoutineForChannelZeroOrThirteen) {
    start();
    for (int16_t channel : {int16_t{0}, int16_t{13}}) {
        ChartMode = 1;
        gauge().setCaption("untouched");
        SelectedChannel = channel;
        chip().poke(0x41, 0x02);
        tickSamples();
        EXPECT_EQ(gauge().Caption(), "untouched") << channel;
        EXPECT_TRUE(page().SSPanel11[0]->ToggleState()) << channel;
        EXPECT_EQ(RegisterAddress, 0x4D);
    }
}

// The chip value changes after the choice, so the new caption can come only from the tick. Code 0
// on the 5 V scale shows its offset, 0.026 V; 0xEC is -20 as a signed byte.
TEST_F(Tick, SelectedChannelRoutineRefreshesTheGauge) {
    start();
    flags(1, 1, 1, 0);
    chip().poke(0x22, 192);
    choose(10);
    chip().poke(0x22, 0);
    // Set after choose(); with a mode that matches no view, the tick skips the chart but still
    // runs the channel routine.
    ChartMode = 5;  // no samples
    EXPECT_TRUE(tickSamples().empty());
    EXPECT_EQ(gauge().Caption(), "0.026V");  // the 5 V scale
    choose(14);
    chip().poke(0x20, 0xEC);
    tickSamples();
    EXPECT_EQ(gauge().Caption(), "-20C");
}

// ---- Interrupt lights ---------------------------------------------------------------------------

std::set<int> LitLights(const VisualDisplayPage& p) {
    std::set<int> on;
    for (int i = 0; i < 12; ++i)
        if (p.SSPanel11[static_cast<size_t>(i)]->ToggleState()) on.insert(i);
    return on;
}

// status1, status2 and mirror2 go into 0x41, 0x42 and 0x4D. d2 turns the second diode on, which
// lets light 11 take part.
struct LightCase {
    const char* name;
    uint8_t status1, status2, mirror2;
    int d2;
    std::set<int> lit;
};

void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

class Lights : public VisualFixture, public ::testing::WithParamInterface<LightCase> {};

TEST_P(Lights, FollowTheStatusBits) {
    const LightCase& c = GetParam();
    start();
    ChartMode = 5;
    flags(1, 1, c.d2, 1);
    chip().poke(0x41, c.status1);
    chip().poke(0x42, c.status2);
    chip().poke(0x4D, c.mirror2);
    tickSamples();
    EXPECT_EQ(LitLights(page()), c.lit);
    // The mirror register is read last in the tick, so the shared address and value globals still
    // hold it.
    EXPECT_EQ(RegisterAddress, 0x4D);
    EXPECT_EQ(ValueRead, c.mirror2);
}

// The lights do not follow bit order: bit 0 of 0x41 is light 5 and bit 1 is light 0, while bits 0
// and 1 of 0x42 are lights 3 and 1. Light 10 listens to bit 4 of 0x4D and ignores the same bit in
// 0x42, hence the pair of chassis cases; 0xEF sets every mirror bit but that one. With the second
// diode on, bit 0 of 0x41 lights 5 and 11 together.
INSTANTIATE_TEST_SUITE_P(
    Tick, Lights,
    ::testing::Values(LightCase{"Status1AllSet", 0xFF, 0, 0, 0, {0, 2, 4, 5, 6, 7, 8, 9}},
                      LightCase{"Status1Clear", 0x00, 0, 0, 0, {}}, LightCase{"EachBitOfStatus1", 0x01, 0, 0, 0, {5}},
                      LightCase{"Vccp1", 0x02, 0, 0, 0, {0}}, LightCase{"Vcc", 0x04, 0, 0, 0, {2}},
                      LightCase{"FiveVolt", 0x08, 0, 0, 0, {4}}, LightCase{"Internal", 0x10, 0, 0, 0, {9}},
                      LightCase{"External1", 0x20, 0, 0, 0, {8}}, LightCase{"Fan1", 0x40, 0, 0, 0, {6}},
                      LightCase{"Fan2", 0x80, 0, 0, 0, {7}}, LightCase{"TwelveAndVccp2", 0, 0x03, 0, 0, {1, 3}},
                      LightCase{"Twelve", 0, 0x01, 0, 0, {3}}, LightCase{"Vccp2", 0, 0x02, 0, 0, {1}},
                      LightCase{"ChassisOnlyFromTheMirror", 0, 0x10, 0, 0, {}},
                      LightCase{"MirrorChassisBit", 0, 0x00, 0x10, 0, {10}},
                      LightCase{"Status2HighBitsIgnored", 0, 0xFC, 0xEF, 0, {}},
                      LightCase{"External2WhileTheSecondDiodeIsOn", 0x01, 0, 0, 1, {5, 11}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Starts with every light on and every status bit clear, so the tick has to switch lights off and
// not merely on. The second diode must be on for light 11 to be included.
TEST_F(Tick, WrongLightsAreCorrected) {
    start();
    ChartMode = 5;
    flags(1, 1, 1, 1);
    for (auto* l : page().SSPanel11) l->setToggleState(true);
    chip().poke(0x41, 0x00);
    chip().poke(0x42, 0x00);
    chip().poke(0x4D, 0x00);
    tickSamples();
    EXPECT_TRUE(LitLights(page()).empty());
    // Light 11 is not touched while the second diode is off.
    flags(1, 1, 0, 1);
    page().SSPanel11[11]->setToggleState(true);
    tickSamples();
    EXPECT_EQ(LitLights(page()), (std::set<int>{11}));
}

// A light's state comes from the status bits, so a press and release on it must not toggle it. The
// timer is stopped, so no tick can restore the state and hide a change.
TEST_F(Tick, ClickingALightChangesNothing) {
    start();
    VisualDisplayPage& p = page();
    p.SSPanel11[3]->setToggleState(true);
    const QPoint c = p.SSPanel11[3]->rect().center();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, c, p.SSPanel11[3]->mapToGlobal(c), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(p.SSPanel11[3], &e);
    }
    EXPECT_TRUE(p.SSPanel11[3]->ToggleState());
}

// ---- Layout ---------------------------------------------------------------------------------------------

TEST_F(Tick, PageLayoutCaptionsAndTips) {
    start();
    VisualDisplayPage& p = page();
    EXPECT_EQ(p.SSPanel1->Caption(), "Graph");
    EXPECT_EQ(p.SSPanel6->Caption(), "Bargraph");
    EXPECT_EQ(p.Command1->Caption(), "EasySetup");
    EXPECT_EQ(p.Intrusion->Caption(), "Intrusion");
    EXPECT_EQ(p.Intrusion->Index(), 13);
    EXPECT_EQ(p.Intrusion->ToolTipText(), "Clear Chassis Intrusion");
    EXPECT_EQ(p.aout_slider->ToolTipText(), "Analog Output Adjust");
    EXPECT_EQ(p.aout_slider->Min(), 0);
    EXPECT_EQ(p.aout_slider->Max(), 255);
    // The list has an empty slot at 13, the index carried by the Intrusion label instead. Code
    // that walks the entries must skip it or it follows a null pointer.
    EXPECT_EQ(p.visualdisplaytext[13], nullptr);
    // Headings in the graph panel, channels in the bargraph panel from the top.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.visualdisplaytext[static_cast<size_t>(i)]->parentWidget(), p.SSPanel1);
    // Entry numbers as they appear from top to bottom; each is compared with its successor.
    const int order[] = {8, 7, 10, 12, 11, 9, 3, 4, 6, 5, 14};
    for (size_t k = 0; k + 1 < std::size(order); ++k)
        EXPECT_LT(p.visualdisplaytext[static_cast<size_t>(order[k])]->Top(),
                  p.visualdisplaytext[static_cast<size_t>(order[k + 1])]->Top());
    // Each light level with its entry, light 10 on its own beside the intrusion label.
    const std::pair<int, int> beside[] = {{0, 8}, {1, 7}, {2, 10}, {3, 12}, {4, 11}, {5, 9},
                                          {6, 3}, {7, 4}, {8, 5},  {9, 6},  {11, 14}};
    for (auto [light, entry] : beside) {
        const auto* l = p.SSPanel11[static_cast<size_t>(light)];
        const auto* e = p.visualdisplaytext[static_cast<size_t>(entry)];
        EXPECT_EQ(l->parentWidget(), p.SSPanel6);
        EXPECT_LT(l->Left(), e->Left()) << light;
        // The vertical centres are compared rather than the tops, because a light and its label
        // may differ in height.
        EXPECT_NEAR(l->Top() + l->Height() / 2, e->Top() + e->Height() / 2, 30) << light;
    }
    const auto* chassis = p.SSPanel11[10];
    EXPECT_LT(chassis->Left() + chassis->Width(), p.Intrusion->Left());
    EXPECT_NEAR(chassis->Top() + chassis->Height() / 2, p.Intrusion->Top() + p.Intrusion->Height() / 2, 30);
    for (const auto* l : p.SSPanel11) EXPECT_EQ(l->ToolTipText(), "Interrupt Status");
    EXPECT_EQ(p.Strip2->parentWidget(), p.SSPanel1);
    EXPECT_EQ(p.limits_gauge->parentWidget(), p.SSPanel6);
    // Nothing sticks out of its panel or the page.
    for (QWidget* w : p.SSPanel6->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(p.SSPanel6->rect().contains(w->geometry())) << w->objectName().toStdString();
    for (QWidget* w : p.SSPanel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(p.SSPanel1->rect().contains(w->geometry())) << w->objectName().toStdString();
    QWidget* tab = form->tabPage(MainForm::VisualDisplayTab);
    EXPECT_TRUE(tab->rect().contains(p.SSPanel1->geometry()));
    EXPECT_TRUE(tab->rect().contains(p.SSPanel6->geometry()));
}

// Builds a page of its own on a bare window instead of calling start(), because committing and
// changing tabs could already have altered colours and lights. The application must exist before
// the first widget, hence ensureApp().
TEST_F(Tick, EntriesAndLightsAsCreated) {
    ensureApp();
    vb::Form window;
    vb::Timer timer;
    VisualDisplayPage fresh(window, timer, &window);
    EXPECT_EQ(fresh.visualdisplaytext[0]->ForeColor(), core::VisualGrey);
    for (size_t i = 1; i < 15; ++i) {
        if (i == 13) continue;
        EXPECT_EQ(fresh.visualdisplaytext[i]->ForeColor(), core::VisualPlain) << i;
    }
    for (const auto* l : fresh.SSPanel11) EXPECT_FALSE(l->ToggleState());
}

// Hovering changes an entry's colour and the pointer, and a move over a surrounding panel or a
// light has to undo it. The gauge is the exception: it sets the custom pointer itself. Each step
// starts from the state the previous one left, so the order matters.
TEST_F(Tick, PanelsTakeTheHoverMarkAway) {
    start();
    VisualDisplayPage& p = page();
    p.visualdisplaytext_MouseMove(11, 0, 0, 0, 0);
    EXPECT_EQ(p.visualdisplaytext[11]->ForeColor(), core::MarkHover);
    EXPECT_EQ(form->MousePointer(), vb::vbCustom);
    emit p.SSPanel6->MouseMove(0, 0, 0, 0);
    EXPECT_EQ(p.visualdisplaytext[11]->ForeColor(), core::VisualPlain);
    EXPECT_EQ(form->MousePointer(), vb::vbDefault);
    // The selected entry under the mouse (yellow) turns dark green and stays selected.
    p.visualdisplaytext[12]->setForeColor(core::MarkSelected);
    p.visualdisplaytext_MouseMove(12, 0, 0, 0, 0);
    EXPECT_EQ(p.visualdisplaytext[12]->ForeColor(), core::MarkSelectedHover);
    emit p.SSPanel1->MouseMove(0, 0, 0, 0);
    EXPECT_EQ(p.visualdisplaytext[12]->ForeColor(), core::MarkSelected);
    emit p.limits_gauge->GaugeMouseMove(0, 0, 0, 0);
    EXPECT_EQ(form->MousePointer(), vb::vbCustom);
    emit p.SSPanel11[2]->MouseMove(0, 0, 0, 0);
    EXPECT_EQ(form->MousePointer(), vb::vbDefault);
}

// A picture of the live page after a minute of ticks, the chip started and drifting: the voltage
// view, +12V above its high limit on the gauge, chassis intrusion latched. Machine time and the
// chart's clock advance one measurement cycle per tick.
TEST_F(Tick, ScreenshotOfTheLivePage) {
    start();
    hwsim::Qvm3650& c = chip();
    c.setLive(true);
    // The inputs are fetched whole and set back with one field changed, which keeps the other
    // voltages and temperatures at their simulated values.
    hwsim::ChipInputs in = c.inputs();
    in.v12 = 13.6;  // above the +12V high limit below (13.25 V)
    c.setInputs(in);
    const std::pair<uint8_t, uint8_t> limits[] = {{0x2B, 0xD3}, {0x2C, 0xAB}, {0x2D, 0x88}, {0x2E, 0x6F}, {0x2F, 0xD3},
                                                  {0x30, 0xAB}, {0x31, 0xD3}, {0x32, 0xAB}, {0x33, 0xD3}, {0x34, 0xAB},
                                                  {0x35, 0x8C}, {0x36, 0x72}, {0x1B, 0x89}, {0x3C, 0xA8}, {0x16, 0x02}};
    for (auto [reg, v] : limits) c.poke(reg, v);
    // start() left the chip stopped; it is started once the limits are in place, so the first
    // cycle already compares against them.
    c.poke(0x40, 0x03);
    flags(1, 0, 0, 1);
    VisualDisplayPage& p = page();
    // Entry 1 brings up the voltage view and entry 12 puts +12V on the gauge. Both clicks come
    // before the timer is stopped, because a click can start it, and stray ticks would upset the
    // count of samples.
    p.visualdisplaytext_Click(1);
    p.visualdisplaytext[1]->setForeColor(core::MarkSelected);
    p.visualdisplaytext_Click(12);
    p.visualdisplaytext[12]->setForeColor(core::MarkSelected);
    form->visual_timer->setEnabled(false);
    c.latchIntrusion();
    int64_t us = 0;
    // The chart takes its time from this variable instead of real time. The function refers to a
    // local, so it is cleared at the end of the test, before the variable goes away.
    p.Strip2->setClock([&us] { return us; });
    std::set<int> shown12;
    // 600 ticks of 100 ms make 60 s of chart time. The machine advances before each tick so that
    // the tick sees a finished measurement.
    for (int i = 0; i < 600; ++i) {
        machine.advance(hwsim::Qvm3650::kCyclePeriod);
        us += 100'000;
        p.visual_timer_Timer();
        // Whole millivolts, collected in a set: two different entries are enough to show that the
        // reading drifts.
        shown12.insert(static_cast<int>(p.limits_gauge->GaugeReading() * 1000));
    }
    EXPECT_GE(shown12.size(), 2u);               // the reading moves
    EXPECT_TRUE(p.SSPanel11[3]->ToggleState());  // +12V above its limit
    EXPECT_TRUE(p.SSPanel11[10]->ToggleState());
    // Light 0 belongs to a voltage that stays within its limits, so it shows that the lights are
    // not simply all on.
    EXPECT_FALSE(p.SSPanel11[0]->ToggleState());
    EXPECT_GT(p.Strip2->samplesInSpan(6), 500);
    // Lets the deferred paints of the last ticks finish; otherwise the picture could show an older
    // state.
    vb::PumpEvents(40);
    screenshot(form->tabPage(MainForm::VisualDisplayTab), "visual_display_page");
    p.Strip2->setClock({});
}

}  // namespace
