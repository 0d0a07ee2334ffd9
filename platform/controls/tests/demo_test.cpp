// A small instrument panel built from the controls; the test saves its screenshot into the build
// folder (controls_demo.png) for a look at the drawing.
#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>

#include "controls/controls.h"

namespace {

using namespace vb;

// Builds a form with a two-limit gauge, a strip chart and a panel of switches, lights and other
// controls, then saves pictures of it. The constructor does all the layout, in twips at 15 to a
// pixel, and hangs each control on a panel of the form. Gauge and chart setters act on the
// element, legend entry or trace selected just before, so the order of calls matters. The chart
// reads its time from the clock member, which the constructor moves forward while it adds samples.
// The test shows the form, saves it, then turns the same gauge into the single-limit style and
// saves its panel.
class DemoForm : public Form {
public:
    DemoForm() {
        setCaption(QStringLiteral("Instrument panel"));
        // 960 * 15 twips is 960 pixels, the width the test expects of the screenshot.
        Move(0, 0, 960 * 15, 600 * 15);

        // Gauge, two limits.
        bargraph = new Threed::SSPanel(QStringLiteral("Bargraph"), this);
        bargraph->setAlignment(Threed::ssCenterTop);
        bargraph->Move(8 * 15, 8 * 15, 460 * 15, 196 * 15);
        gauge = new LGAUGELib::LGauge(bargraph);
        // Relative to the panel: 440 pixels of gauge in 460 of panel leaves 10 on each side, and
        // the 30 at the top leaves room for the panel's caption.
        gauge->Move(10 * 15, 30 * 15, 440 * 15, 156 * 15);
        // One row for each element, with its start and end across the track as fractions: the
        // bands 0 and 1 take a narrow strip at opposite edges, the markers 2 and 3 the full depth.
        const double cross[4][2] = {{0.91, 1}, {0, 0.12}, {0, 1}, {0, 1}};
        for (int16_t e = 0; e < 4; ++e) {
            gauge->setGaugeElement(e);
            gauge->setElementCrossStart(cross[e][0]);
            gauge->setElementCrossEnd(cross[e][1]);
            gauge->setElementVisible(1);
            if (e >= 2) {
                gauge->setMarkerSize(0.06);
                gauge->setMarkerDecimals(3);
            }
        }
        gauge->setTwoLimitOptionA(true);
        gauge->setTwoLimitOptionB(true);
        gauge->setTwoLimitFraction(0.47);
        gauge->setScaleMax(15.938);
        gauge->setScaleMin(0);
        gauge->setGaugeElement(2);
        gauge->setElementValue(10.725);
        gauge->setGaugeElement(3);
        gauge->setElementValue(13.247);
        // Both bands run from the low marker's value to the high one's. The gauge does not link
        // them, so a changed limit has to be written in all of these places.
        for (int16_t b = 0; b < 2; ++b) {
            gauge->setGaugeElement(b);
            gauge->setBandStart(10.725);
            gauge->setBandEnd(13.247);
        }
        gauge->setGaugeReading(12.125);
        gauge->setCaption(QStringLiteral("12.125V"));

        // Strip chart, three traces and a legend.
        graph = new Threed::SSPanel(QStringLiteral("Graph"), this);
        graph->setAlignment(Threed::ssCenterTop);
        graph->Move(8 * 15, 212 * 15, 944 * 15, 380 * 15);
        strip = new STRIPLib::Strip(graph);
        strip->Move(10 * 15, 30 * 15, 924 * 15, 340 * 15);
        // A clock of its own lets a minute of samples be added without waiting for a minute to
        // pass.
        strip->setClock([this] { return clock; });
        strip->setRangeMin(0);
        strip->setViewMin(0);
        strip->setRangeMax(16);
        strip->setViewMax(16);
        // Entry 0 is the heading and entries 1 to 3 name the traces, hence i + 1 in the loop
        // below.
        strip->setLegendCount(4);
        strip->setLegendIndex(0);
        strip->setCaption(QStringLiteral("Voltage"));
        // The trace numbers must match those passed to AddSample below, or a name would stand
        // beside another trace's colour.
        const struct {
            const char* text;
            int16_t trace;
            double top;
        } legend[] = {{"12V", 6, 0.05}, {"5V", 5, 0.1}, {"Vccp1", 3, 0.15}};
        for (int i = 0; i < 3; ++i) {
            strip->setLegendIndex(static_cast<int16_t>(i + 1));
            strip->setCaption(QString::fromLatin1(legend[i].text));
            // The trace has to be selected before TraceColor is read, so that the legend text gets
            // the colour of its own trace.
            strip->setTraceIndex(legend[i].trace);
            strip->setLegendColor(strip->TraceColor());
            strip->setLegendTop(legend[i].top);
            strip->setLegendLeft(0.91);
        }
        // A sample every 2 ms for 60 seconds makes 30000 for each trace.
        for (int ms = 0; ms < 60000; ms += 2) {
            // Set before the samples are added, so the clock already stands at their time. It
            // counts microseconds: ms = 2 gives 2000.
            clock = int64_t(ms) * 1000;
            const double t = ms / 1000.0;
            strip->AddSample(6, 12.1 + 0.35 * std::sin(t / 6.0) + 0.08 * std::sin(t * 37.0));
            strip->AddSample(5, 5.02 + 0.12 * std::sin(t / 9.0 + 1) + 0.04 * std::sin(t * 53.0));
            // Between 30 and 42 seconds the level steps from 1.75 to 2.35, which puts a visible
            // pulse in an otherwise flat trace.
            strip->AddSample(3, 1.75 + (ms > 30000 && ms < 42000 ? 0.6 : 0.0) + 0.05 * std::sin(t * 11.0));
        }

        // Switches, lights, slider, panel and latching switch.
        controlsPanel = new Threed::SSPanel(QStringLiteral("Controls"), this);
        controlsPanel->setAlignment(Threed::ssCenterTop);
        controlsPanel->Move(476 * 15, 8 * 15, 476 * 15, 196 * 15);
        const char* switchNames[] = {"FAN 1 / AIN 1", "FAN 2 / AIN 2", "D2 mode"};
        for (int i = 0; i < 3; ++i) {
            auto* s = new TOGGLELib::Toggle(TOGGLELib::tgSwitch, controlsPanel);
            s->Move(16 * 15, (40 + i * 30) * 15, 150 * 15, 22 * 15);
            s->setCaption(QString::fromLatin1(switchNames[i]));
            // The middle switch is off, so the picture shows both states.
            s->setToggleState(i != 1);
            switches.push_back(s);
        }
        const char* lightNames[] = {"Vccp1", "Vcc", "12V", "5V", "Fan 1", "Chassis"};
        for (int i = 0; i < 6; ++i) {
            auto* l = new TOGGLELib::Toggle(TOGGLELib::tgLight, controlsPanel);
            // Three columns 92 pixels apart and two rows 30 apart: i = 4 falls in column 1, row 1,
            // at (282, 70).
            l->Move((190 + (i % 3) * 92) * 15, (40 + (i / 3) * 30) * 15, 86 * 15, 20 * 15);
            l->setCaption(QString::fromLatin1(lightNames[i]));
            l->setToggleState(i == 2 || i == 5);
            l->setToolTipText(QStringLiteral("Interrupt Status"));
            lights.push_back(l);
        }
        auto* sliderLabel = new Label(QStringLiteral("Analog Output"), controlsPanel);
        sliderLabel->setBackStyle(0);
        sliderLabel->Move(190 * 15, 104 * 15, 120 * 15, 18 * 15);
        slider = new SLIDERLib::GSlider(controlsPanel);
        slider->Move(190 * 15, 120 * 15, 270 * 15, 44 * 15);
        slider->setSliderPosition(176);
        slider->setToolTipText(QStringLiteral("Analog Output Adjust"));
        ribbon = new Threed::SSRibbon(QStringLiteral("Continuous"), controlsPanel);
        ribbon->Move(16 * 15, 134 * 15, 140 * 15, 28 * 15);
        ribbon->setSwitchValue(true);
        // Nothing ties this caption to the ribbon; the two are made to agree by hand.
        status = new Threed::SSPanel(QStringLiteral("Continuous Reading is On"), controlsPanel);
        status->setBevelOuter(Threed::ssInset);
        status->Move(16 * 15, 168 * 15, 170 * 15, 20 * 15);
        easy = new Threed::SSCommand(QStringLiteral("EasySetup"), controlsPanel);
        easy->Move(370 * 15, 166 * 15, 90 * 15, 24 * 15);
        progress = new MSComctlLib::ProgressBar(controlsPanel);
        progress->Move(200 * 15, 170 * 15, 160 * 15, 16 * 15);
        progress->setMax(66);
        progress->setValue(52);
    }

    // Microseconds. Has a value before the constructor body hands it to the chart, and stands at
    // 59998000 when the last samples are in.
    int64_t clock = 0;
    // The pointers below do not own anything: each control has a parent widget, and Qt deletes
    // children with their parent.
    Threed::SSPanel* bargraph;
    Threed::SSPanel* graph;
    Threed::SSPanel* controlsPanel;
    Threed::SSPanel* status;
    Threed::SSRibbon* ribbon;
    Threed::SSCommand* easy;
    LGAUGELib::LGauge* gauge;
    STRIPLib::Strip* strip;
    SLIDERLib::GSlider* slider;
    MSComctlLib::ProgressBar* progress;
    std::vector<TOGGLELib::Toggle*> switches;
    std::vector<TOGGLELib::Toggle*> lights;
};

TEST(DemoForm, SavesAScreenshotOfTheInstrumentPanel) {
    setProgramEndHandler([] {});
    DemoForm form;
    form.Show();
    PumpEvents(50);
    // The width check below counts device pixels, so it holds at a device pixel ratio of 1.
    const QPixmap shot = form.grab();
    const QString path = QDir(QStringLiteral(QVM_BUILD_DIR)).filePath(QStringLiteral("controls_demo.png"));
    ASSERT_TRUE(shot.save(path));
    EXPECT_EQ(shot.width(), 960);
    // 30000 samples went in for trace 6, and more than 25000 of them must still lie in the span on
    // show.
    EXPECT_GT(form.strip->samplesInSpan(6), 25000);

    // The same gauge in the single-limit style of a fan input.
    LGAUGELib::LGauge& g = *form.gauge;
    // Puts the bands and the high marker out of use: start and end both at 1 leave them no depth,
    // and they are made invisible as well. Element 2 stays as the one limit.
    for (int16_t e : {int16_t{0}, int16_t{1}, int16_t{3}}) {
        g.setGaugeElement(e);
        g.setElementCrossStart(1);
        g.setElementCrossEnd(1);
        if (e == 3) g.setMarkerSize(0);
        g.setElementVisible(0);
    }
    g.setTwoLimitOptionA(false);
    g.setTwoLimitOptionB(false);
    g.setGaugeElement(2);
    g.setElementCrossStart(0);
    g.setElementCrossEnd(1);
    g.setMarkerSize(0.06);
    g.setElementVisible(1);
    g.setMarkerDecimals(0);
    // The maximum goes first. The old minimum of 0 is still below it, so the range is valid
    // between the two writes.
    g.setScaleMax(10000);
    g.setScaleMin(2657);
    g.setElementValue(3994);
    // 5294 lies on the scale of 2657 to 10000 and above the limit at 3994.
    g.setGaugeReading(5294);
    g.setCaption(QStringLiteral("5294RPM"));
    // Grabs the panel instead of the gauge, so the frame and its caption are in the picture.
    EXPECT_TRUE(form.bargraph->grab().save(
        QDir(QStringLiteral(QVM_BUILD_DIR)).filePath(QStringLiteral("controls_gauge_fan.png"))));
    form.Unload();
    // The handler and the program state outlive the form, so both are put back for tests that run
    // later in the same process.
    setProgramEndHandler({});
    resetProgramState();
}

}  // namespace
