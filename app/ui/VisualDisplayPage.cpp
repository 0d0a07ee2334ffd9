/*
 * Builds a page with a strip chart and a bargraph panel, polls registers on a timer and writes
 * edited limits back. The constructor makes the panels first, then their contents, and connects
 * the handlers last. A register read leaves its result in the shared ValueRead, so the conversions
 * and the interrupt lights must decode it before the next read. Dragging a gauge element first
 * brings bands and pointers into line; LimitWriteBack then turns the pointer values into register
 * codes, during the drag or at its end depending on BusMedium. SelectedChannel picks the channel
 * for the readout and the limits alike.
 */
#include "VisualDisplayPage.h"

#include "Place.h"

#include <core/Channels.h>
#include <core/Conversions.h>
#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <core/RegisterDisplay.h>
#include <core/Registers.h>
#include <core/VisualDisplay.h>

#include <algorithm>
#include <cmath>

using namespace Declarations;
using core::ChannelId;
using core::ChannelOf;
using LinkNewComPort::ReadRegisterAt;

namespace {

// ---- Layout, in twips on the page --------------------------------------------------------------
constexpr int PanelTop = 90;
constexpr int PanelHeight = 7500;
constexpr int GraphLeft = 90, GraphWidth = 5790;
constexpr int BarLeft = 5970, BarWidth = 5760;
constexpr int RowHeight = 330;
constexpr int EntryTop = 480;  // first row inside a panel
constexpr int LightSize = 240;

// The channel entries from the top of the bargraph panel, with the light beside each.
struct Row {
    // Index into Captions and visualdisplaytext; light is the index into SSPanel11.
    int16_t entry;
    int light;
};
// Light 10 is absent because the chassis light is placed on its own. Together they fill slots 0 to
// 11, which the loops over SSPanel11 rely on.
constexpr Row ChannelRows[] = {{8, 0}, {7, 1}, {10, 2}, {12, 3}, {11, 4}, {9, 5},
                               {3, 6}, {4, 7}, {6, 9},  {5, 8},  {14, 11}};

// Indexed by entry number. Slot 13 has no caption because the Intrusion label carries that index
// and is made separately.
const char* const Captions[15] = {"Temperature", "Voltage",  "Fan Revs.", "Fan 1",  "Fan 2",
                                  "External 1",  "Internal", "+Vccp2",    "+Vccp1", "+2.5V",
                                  "+Vcc",        "+5V",      "+12V",      nullptr,  "External 2"};

constexpr vb::OLE_COLOR PanelBack = vb::RGB(16, 20, 24);
constexpr vb::OLE_COLOR PanelText = vb::RGB(230, 230, 230);

vb::Label* MakeEntry(QWidget* parent, int16_t index, int left, int top, int width) {
    auto* l = new vb::Label(QString::fromLatin1(Captions[index]), parent);
    l->setName("visualdisplaytext");
    l->setIndex(index);
    l->Move(left, top, width, RowHeight - 45);
    l->setBackStyle(0);
    l->setFontBold(true);
    l->setForeColor(index == 0 ? core::VisualGrey : core::VisualPlain);
    return l;
}

// Converts whatever ValueRead holds now, so the channel's register must have been read immediately
// before.
double volts(ChannelId id) { return core::Volts(ChannelOf(id), ValueRead); }

// The minimum gap and restore gap of the clamps, in percent of ScaleMax, by channel item.
struct Margins {
    double minimum, restore;
};
// The restore gap is wider than the minimum, so a corrected pointer lands clear of the threshold.
// With a ScaleMax of 200, item 5 has a minimum gap of 24 and a restore gap of 32.
Margins MarginsOf(int item) {
    if (item == 3 || item == 4) return {4, 8};
    if (item == 5 || item == 6 || item == 14) return {12, 16};
    return {6, 8};
}

// Inverse of ToFixed, which counts in ten-thousandths: 12345 gives 1.2345.
double FromFixed(int64_t f) { return static_cast<double>(f) / 10000.0; }

}  // namespace

VisualDisplayPage::VisualDisplayPage(vb::Form& window, vb::Timer& visual_timer, QWidget* page)
    : QObject(page), window_(window), timer_(visual_timer) {
    // The order matters: the output controls and the limit gauge are children of SSPanel6, which
    // createBargraphPanel makes, and connectHandlers dereferences the controls of all the earlier
    // steps.
    createChartPanel(page);
    createBargraphPanel(page);
    createOutputAndSetup();
    createLimitGauge();
    connectHandlers();
}

// Chart panel: the view headings one under the other, the strip chart below them.
void VisualDisplayPage::createChartPanel(QWidget* page) {
    SSPanel1 =
        ui::PlacePanel(page, "SSPanel1", "Graph", GraphLeft, PanelTop, GraphWidth, PanelHeight, PanelBack, PanelText);
    // Without tracking, Qt delivers mouse moves only while a button is held, and move_mouse_away
    // would miss the pointer leaving an entry.
    SSPanel1->setMouseTracking(true);
    for (int16_t i = 0; i <= 2; ++i) visualdisplaytext[i] = MakeEntry(SSPanel1, i, 240, EntryTop + i * RowHeight, 1800);
    // The strip starts below the three headings, at 480 + 990 + 90 = 1560, and is 7500 - 1560 -
    // 120 = 5820 high.
    const int stripTop = EntryTop + 3 * RowHeight + 90;
    Strip2 =
        ui::Place<STRIPLib::Strip>(SSPanel1, "Strip2", 120, stripTop, GraphWidth - 240, PanelHeight - stripTop - 120);
}

// Bargraph panel: channel entries with their lights, the chassis light and the intrusion label.
void VisualDisplayPage::createBargraphPanel(QWidget* page) {
    SSPanel6 =
        ui::PlacePanel(page, "SSPanel6", "Bargraph", BarLeft, PanelTop, BarWidth, PanelHeight, PanelBack, PanelText);
    SSPanel6->setMouseTracking(true);
    int row = 0;
    for (const Row& r : ChannelRows) {
        const int top = EntryTop + row * RowHeight;
        visualdisplaytext[r.entry] = MakeEntry(SSPanel6, r.entry, 600, top, 1560);
        auto* light = new TOGGLELib::Toggle(TOGGLELib::tgLight, SSPanel6);
        // Centres the light on its label, which is 285 high: (285 - 240) / 2 gives an offset of
        // 22.
        light->Move(240, top + (RowHeight - 45 - LightSize) / 2, LightSize, LightSize);
        SSPanel11[static_cast<size_t>(r.light)] = light;
        ++row;
    }
    // Light 10 apart, with the intrusion label to its right.
    auto* chassis = new TOGGLELib::Toggle(TOGGLELib::tgLight, SSPanel6);
    // Level with the tenth channel row, right of the entries.
    chassis->Move(2520, EntryTop + 9 * RowHeight + (RowHeight - 45 - LightSize) / 2, LightSize, LightSize);
    SSPanel11[10] = chassis;
    Intrusion = new vb::Label("Intrusion", SSPanel6);
    Intrusion->setName("Intrusion");
    Intrusion->setIndex(13);
    Intrusion->Move(2880, EntryTop + 9 * RowHeight, 1500, RowHeight - 45);
    Intrusion->setBackStyle(0);
    Intrusion->setFontBold(true);
    Intrusion->setForeColor(PanelText);
    Intrusion->setToolTipText("Clear Chassis Intrusion");
    // Needs every slot filled first, so it runs after both the channel lights and the chassis
    // light are stored.
    for (int16_t i = 0; i < 12; ++i) {
        TOGGLELib::Toggle* l = SSPanel11[static_cast<size_t>(i)];
        l->setName("SSPanel11");
        l->setIndex(i);
        l->setLocked(true);
        l->setToolTipText("Interrupt Status");
    }
}

// The analog output and EasySetup beside the channel entries.
void VisualDisplayPage::createOutputAndSetup() {
    aout_slider =
        ui::Place<SLIDERLib::GSlider>(SSPanel6, "aout_slider", 2520, EntryTop, BarWidth - 2520 - 240, 3 * RowHeight);
    aout_slider->setMin(0);
    aout_slider->setMax(255);
    aout_slider->setToolTipText("Analog Output Adjust");
    Command1 =
        ui::Place<Threed::SSCommand>(SSPanel6, "Command1", 3060, EntryTop + 4 * RowHeight, 2100, 510, "EasySetup");
    Command1->setFontBold(true);
}

// The limit gauge under the channel entries, over the rest of the bargraph panel.
void VisualDisplayPage::createLimitGauge() {
    // Leaves room for the eleven channel rows: 480 + 3630 + 120 = 4230. A further row in
    // ChannelRows needs this factor raised too.
    const int gaugeTop = EntryTop + 11 * RowHeight + 120;
    limits_gauge = ui::Place<LGAUGELib::LGauge>(SSPanel6, "limits_gauge", 120, gaugeTop, BarWidth - 240,
                                                PanelHeight - gaugeTop - 120);
}

// Notifications.
void VisualDisplayPage::connectHandlers() {
    connect(&timer_, &vb::Timer::Tick, this, &VisualDisplayPage::visual_timer_Timer);
    for (vb::Label* l : visualdisplaytext) {
        // Slot 13 gets no label from the create steps; Intrusion is connected separately below.
        if (!l) continue;
        // Captured by value so that one shared handler can tell which label sent the event.
        const int16_t i = l->Index();
        connect(l, &vb::Label::Click, this, [this, i] { visualdisplaytext_Click(i); });
        connect(l, &vb::Label::MouseMove, this,
                [this, i](int16_t b, int16_t s, float x, float y) { visualdisplaytext_MouseMove(i, b, s, x, y); });
    }
    for (TOGGLELib::Toggle* l : SSPanel11) {
        const int16_t i = l->Index();
        connect(l, &TOGGLELib::Toggle::Click, this, [this, i] { SSPanel11_Click(i); });
        connect(l, &TOGGLELib::Toggle::MouseMove, this,
                [this, i](int16_t b, int16_t s, float x, float y) { SSPanel11_MouseMove(i, b, s, x, y); });
    }
    connect(SSPanel1, &Threed::SSPanel::MouseMove, this, &VisualDisplayPage::SSPanel1_MouseMove);
    connect(SSPanel6, &Threed::SSPanel::MouseMove, this, &VisualDisplayPage::SSPanel6_MouseMove);
    connect(limits_gauge, &LGAUGELib::LGauge::ElementMoving, this, &VisualDisplayPage::limits_gauge_ElementMoving);
    connect(limits_gauge, &LGAUGELib::LGauge::ElementMoved, this, &VisualDisplayPage::limits_gauge_ElementMoved);
    connect(limits_gauge, &LGAUGELib::LGauge::GaugeMouseMove, this, &VisualDisplayPage::limits_gauge_MouseMove);
    connect(Command1, &Threed::SSCommand::Click, this, &VisualDisplayPage::Command1_Click);
    connect(aout_slider, &SLIDERLib::GSlider::SliderMoving, this, &VisualDisplayPage::aout_slider_PortWrite);
    connect(aout_slider, &SLIDERLib::GSlider::SliderMoved, this, &VisualDisplayPage::aout_slider_SMBusWrite);
    connect(aout_slider, &SLIDERLib::GSlider::MouseMove, this, &VisualDisplayPage::aout_slider_MouseMove);
    connect(Intrusion, &vb::Label::Click, this, &VisualDisplayPage::Intrusion_Click);
}

// ---- Polling tick ---------------------------------------------------------------------------------

void VisualDisplayPage::visual_timer_Timer() {
    // One chart sample: the read must come first because convert takes no argument and works on
    // ValueRead. The value goes to the strip and, when a callback is set, to sampleAdded as well.
    auto sample = [this](int reg, int16_t trace, auto convert) {
        ReadRegisterAt(reg);
        const double value = convert();
        Strip2->AddSample(trace, value);
        if (sampleAdded) sampleAdded(trace, value);
    };
    auto temperature = [] { return static_cast<double>(core::DecodeTemperature()); };
    switch (ChartMode) {
    case 0:
        sample(QVM3650::IntTemp, 0, temperature);
        sample(QVM3650::ExtTemp, 1, temperature);
        // With D2Mode 1 this register is decoded as a temperature and feeds a third trace.
        if (D2Mode == 1) sample(QVM3650::V2V5, 2, temperature);
        break;
    case 1: {
        struct VoltageSample {
            int reg;
            int16_t trace;
            ChannelId id;
        };
        const VoltageSample samples[] = {
            {QVM3650::V2V5, 2, ChannelId::V2V5},
            {QVM3650::Vccp1, 3, ChannelId::Vccp1},
            {QVM3650::Vcc, 4, VccIs3V3 == 1 ? ChannelId::Vcc3V3 : ChannelId::Vcc5V},
            {QVM3650::V5, 5, ChannelId::V5},
            {QVM3650::V12, 6, ChannelId::V12},
            {QVM3650::Vccp2, 7, ChannelId::Vccp2},
        };
        for (const VoltageSample& s : samples) sample(s.reg, s.trace, [&] { return volts(s.id); });
        // An input not used as a fan is charted as a voltage here; mode 2 charts the same register
        // as a speed when it is a fan. Each input therefore appears in just one of the two modes.
        if (Fan1IsFan == 0) sample(QVM3650::Fan1Ain1, 0, [] { return volts(ChannelId::Ain1); });
        if (Fan2IsFan == 0) sample(QVM3650::Fan2Ain2, 1, [] { return volts(ChannelId::Ain2); });
        break;
    }
    case 2:
        if (Fan1IsFan != 0) sample(QVM3650::Fan1Ain1, 0, [] { return core::FanSpeedForChart(Fan1Divisor); });
        if (Fan2IsFan != 0) sample(QVM3650::Fan2Ain2, 1, [] { return core::FanSpeedForChart(Fan2Divisor); });
        // Neither input is a fan, so this view has nothing to plot. The rest of the current tick
        // still runs.
        if (Fan1IsFan == 0 && Fan2IsFan == 0) timer_.setEnabled(false);
        break;
    default: break;
    }

    // Refreshes the readout of the selected channel whatever the chart shows. Items without a
    // case, such as the headings 0 to 2, have none to refresh.
    switch (SelectedChannel) {
    case 3: core::ShowFan1(0); break;
    case 4: core::ShowFan2(0); break;
    case 5: core::ShowExtTemp1(0); break;
    case 6: core::ShowIntTemp(0); break;
    case 7: core::ShowVccp2(0); break;
    case 8: core::ShowVccp1(0); break;
    case 9: core::Show2V5(0); break;
    case 10:
        if (VccIs3V3 == 1)
            core::ShowVcc3V3(0);
        else
            core::ShowVcc5V(0);
        break;
    case 11: core::Show5V(0); break;
    case 12: core::Show12V(0); break;
    case 14: read_externaltemp2_bargraph_stats(0); break;
    default: break;
    }

    // Each status read must stay directly before its Show call, which decodes ValueRead; the
    // channel readouts therefore come earlier.
    ReadRegisterAt(QVM3650::IntStatus1);
    ShowInterruptStatus1();
    ReadRegisterAt(QVM3650::IntStatus2);
    ShowInterruptStatus2();
}

void VisualDisplayPage::read_externaltemp2_bargraph_stats(int16_t mode) {
    core::read_externaltemp2_bargraph_stats(mode);
}

// ---- Interrupt lights -------------------------------------------------------------------------------

void VisualDisplayPage::SetLight(int light, bool on) { SSPanel11[static_cast<size_t>(light)]->setToggleState(on); }

// Compares first, so a light already in the right state is not set again on every tick.
void VisualDisplayPage::SetLightIfDiffers(int light, bool on) {
    TOGGLELib::Toggle* l = SSPanel11[static_cast<size_t>(light)];
    if (l->ToggleState() != on) l->setToggleState(on);
}

// Maps status bits to light numbers, which follow the panel layout and not the bit order. A value
// of 0x12 has bits 1 and 4 set and turns on lights 0 and 9, beside "+Vccp1" and "Internal".
void VisualDisplayPage::ShowInterruptStatus1() {
    const int v = ValueRead;
    auto bit = [v](int b) { return ((v >> b) & 1) != 0; };
    SetLight(5, bit(0));
    SetLight(0, bit(1));
    SetLight(2, bit(2));
    SetLightIfDiffers(4, bit(3));
    SetLightIfDiffers(9, bit(4));
    SetLightIfDiffers(8, bit(5));
    SetLightIfDiffers(6, bit(6));
    SetLightIfDiffers(7, bit(7));
    // With the second remote diode on, bit 0 is External 2's: its light is 11.
    if (D2Mode == 1) SetLightIfDiffers(11, bit(0));
}

void VisualDisplayPage::ShowInterruptStatus2() {
    // Copied because the mirror register read further down replaces ValueRead. The chassis light
    // is taken from that second read.
    const int v = ValueRead;
    SetLightIfDiffers(3, (v & QVM3650::Int12V) != 0);
    SetLightIfDiffers(1, (v & QVM3650::IntVccp2) != 0);
    ReadRegisterAt(QVM3650::IntStatusMirror2);
    SetLightIfDiffers(10, (ValueRead & QVM3650::IntChassis) != 0);
}

// ---- Limit gauge editing ----------------------------------------------------------------------------

int64_t VisualDisplayPage::ToFixed(double v) { return static_cast<int64_t>(std::nearbyint(v * 10000.0)); }

// With BusMedium 1 each step of the drag is written to the registers; otherwise a move only
// updates the gauge.
void VisualDisplayPage::limits_gauge_ElementMoving() {
    if (BusMedium == 1)
        printer_port_bargraph_move();
    else
        SMBus_bargraph_move();
}

void VisualDisplayPage::printer_port_bargraph_move() {
    // Must precede the write, so that the registers receive the clamped pointer values and not the
    // raw dragged ones.
    SynchroniseGauge();
    LimitWriteBack();
}

void VisualDisplayPage::SMBus_bargraph_move() { SynchroniseGauge(); }

void VisualDisplayPage::limits_gauge_ElementMoved() {
    // The single write at the end of a drag. With BusMedium 1 the moves have already written the
    // limits.
    if (BusMedium == 0) LimitWriteBack();
}

void VisualDisplayPage::limits_gauge_MouseMove(int16_t, int16_t, float, float) {
    window_.setMousePointer(vb::vbCustom);
}

// Keeps four gauge elements consistent: bands 0 and 1 share their start and end, pointer 2 marks
// the low limit and pointer 3 the high one. The gauge's properties act on the element chosen by
// setGaugeElement, and this method may leave a different one current, so later code must select
// its own, as LimitWriteBack does.
void VisualDisplayPage::SynchroniseGauge() {
    LGAUGELib::LGauge& g = *limits_gauge;
    const int16_t e = g.GaugeElement();
    switch (e) {
    case 0:
    case 1: {
        // Both ends are read before the selection changes, while the dragged band is still
        // current.
        const double s = g.BandStart();
        const double t = g.BandEnd();
        g.setGaugeElement(e == 0 ? 1 : 0);
        g.setBandStart(s);
        g.setBandEnd(t);
        g.setGaugeElement(2);
        g.setElementValue(s);
        g.setGaugeElement(3);
        g.setElementValue(t);
        break;
    }
    case 2: {
        // For an input running as a fan, the low pointer stays where it was dragged, with no clamp
        // and no copy to the bands.
        const bool fanMarker = (SelectedChannel == 3 && Fan1IsFan == 1) || (SelectedChannel == 4 && Fan2IsFan == 1);
        if (!fanMarker) ClampLowLimitPointer();
        break;
    }
    case 3: ClampHighLimitPointer(); break;
    default: break;
    }
}

// The dragged limit pointer, the current element of the gauge, kept the channel's minimum gap
// from the other pointer: closer, it goes back to the restore gap. `side` is -1 for the low
// pointer (below the other) and +1 for the high one. Leaves the dragged pointer current and
// returns its value.
double VisualDisplayPage::KeepLimitPointersApart(int16_t other, int16_t dragged, int side) {
    LGAUGELib::LGauge& g = *limits_gauge;
    // Read before switching elements, as ElementValue belongs to the current one. Whole
    // ten-thousandths keep the gap comparison free of floating-point noise.
    const int64_t moved = ToFixed(g.ElementValue());
    g.setGaugeElement(other);
    const int64_t fixed = ToFixed(g.ElementValue());
    g.setGaugeElement(dragged);
    const Margins m = MarginsOf(SelectedChannel);
    const int64_t minimum = ToFixed(g.ScaleMax() / 100 * m.minimum);
    const int64_t restore = ToFixed(g.ScaleMax() / 100 * m.restore);
    // Multiplying by side makes the gap positive when the pointers are in order, so a pointer
    // dragged past the other is negative and is caught too. For item 7 with ScaleMax 200 the
    // minimum is 12 and the restore gap 16: with the high pointer at 100, a low pointer dragged to
    // 95 has a gap of 5 and goes to 84.
    if (side * (moved - fixed) < minimum) g.setElementValue(FromFixed(fixed + side * restore));
    return g.ElementValue();
}

void VisualDisplayPage::ClampLowLimitPointer() {
    // The returned value may differ from the dragged one, so the band starts are set from it and
    // meet the corrected pointer.
    const double value = KeepLimitPointersApart(3, 2, -1);
    for (int16_t band : {int16_t{0}, int16_t{1}}) {
        limits_gauge->setGaugeElement(band);
        limits_gauge->setBandStart(value);
    }
}

void VisualDisplayPage::ClampHighLimitPointer() {
    const double value = KeepLimitPointersApart(2, 3, +1);
    for (int16_t band : {int16_t{0}, int16_t{1}}) {
        limits_gauge->setGaugeElement(band);
        limits_gauge->setBandEnd(value);
    }
}

// ---- Limit write-back -------------------------------------------------------------------------------

int16_t VisualDisplayPage::VoltageLimitCode(double v, double C) {
    // Whole steps of C / 255, rounded down. With C = 5.1 a step is 0.02, so 2.51 gives 125.
    const double code = std::floor(v / (C / 255));
    // Written as a negation so that NaN, which fails every comparison, also yields 0 and never
    // reaches the cast.
    if (!(code >= 0)) return 0;
    return static_cast<int16_t>(std::min(code, 255.0));
}

int16_t VisualDisplayPage::FanLimitCount(double rpm, int divisor) {
    // Keeps a zero or negative divisor out of the product.
    if (divisor < 1) divisor = 1;
    const double product = rpm * divisor;
    // A speed of zero, a negative one or NaN takes the largest count, since the count grows as the
    // speed falls. At 3000 rpm with divisor 2 the result is 1350000 / 6000 = 225; at 1000 rpm with
    // divisor 1 it would be 1350 and is capped at 255.
    if (!(product > 0)) return 255;
    const double count = std::floor(1350000.0 / product);
    return static_cast<int16_t>(std::min(count, 255.0));
}

int16_t VisualDisplayPage::TemperatureLimitCode(double v) {
    // Limits the value to a signed byte. NaN passes through clamp and is replaced on the next
    // line, because casting it to int is undefined.
    const double t = std::clamp(std::nearbyint(v), -128.0, 127.0);
    const int whole = std::isnan(t) ? 0 : static_cast<int>(t);
    // Negative values become their two's complement byte: -5 gives 251.
    return whole >= 0 ? static_cast<int16_t>(whole) : static_cast<int16_t>(256 + whole);
}

void VisualDisplayPage::LimitWriteBack() {
    const core::Channel* ch = core::ChannelForItem(SelectedChannel);
    // The selected item has no channel, hence no limit registers to write.
    if (!ch) return;
    LGAUGELib::LGauge& g = *limits_gauge;
    // Picks the code by the channel's conversion; fan limits also depend on the current divisor of
    // the channel's own fan.
    auto convert = [ch](double v) -> int16_t {
        switch (ch->conversion) {
        case core::Conversion::Voltage: return VoltageLimitCode(v, ch->F - ch->O);
        case core::Conversion::Temperature: return TemperatureLimitCode(v);
        case core::Conversion::FanSpeed: return FanLimitCount(v, ch->fan == 1 ? Fan1Divisor : Fan2Divisor);
        }
        return 0;
    };
    g.setGaugeElement(2);
    LinkNewComPort::WriteRegisterAt(ch->lowLimit, convert(g.ElementValue()));
    // A negative highLimit means the channel has only the low limit register.
    if (ch->highLimit < 0) return;
    g.setGaugeElement(3);
    LinkNewComPort::WriteRegisterAt(ch->highLimit, convert(g.ElementValue()));
}

// ---- List, panels and lights ------------------------------------------------------------------------

void VisualDisplayPage::visualdisplaytext_Click(int16_t Index) { core::visualdisplaytext_Click(Index); }

void VisualDisplayPage::visualdisplaytext_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y) {
    core::visualdisplaytext_MouseMove(Index, Button, Shift, X, Y);
}

void VisualDisplayPage::move_mouse_away() {
    window_.setMousePointer(vb::vbDefault);
    // HoverItem may name no label, so it is checked before it is used as an index; the slot itself
    // can be empty as well.
    if (HoverItem < 0 || HoverItem >= static_cast<int16_t>(visualdisplaytext.size())) return;
    vb::Label* l = visualdisplaytext[static_cast<size_t>(HoverItem)];
    if (!l) return;
    // Only the two hover colours are undone: a selected entry returns to its selected mark,
    // another to plain. Any other colour, such as the grey of a heading, stays.
    if (l->ForeColor() == core::MarkSelectedHover) l->setForeColor(core::MarkSelected);
    if (l->ForeColor() == core::MarkHover) l->setForeColor(core::VisualPlain);
}

void VisualDisplayPage::SSPanel1_MouseMove(int16_t, int16_t, float, float) { move_mouse_away(); }
void VisualDisplayPage::SSPanel6_MouseMove(int16_t, int16_t, float, float) { move_mouse_away(); }
void VisualDisplayPage::SSPanel11_MouseMove(int16_t, int16_t, int16_t, float, float) {
    window_.setMousePointer(vb::vbDefault);
}
void VisualDisplayPage::SSPanel11_Click(int16_t) {}
