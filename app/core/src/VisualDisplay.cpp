/*
 * Runs the list of visual display entries: mouse moves and clicks store the entry in
 * SelectedVisualItem and recolour the list, and a click goes on to set up what the entry stands
 * for. Entries 0 to 2 choose a strip chart view from the Views table; entries 3 to 12 and 14
 * choose a channel and prepare the limits gauge for it. The choice is kept in the shared
 * Declarations variables, and a click ends by starting the visual timer.
 */
#include "core/VisualDisplay.h"

#include "core/Channels.h"
#include "core/Conversions.h"
#include "core/Declarations.h"
#include "core/LinkNewComPort.h"
#include "core/MainView.h"
#include "core/RegisterDisplay.h"
#include "core/Registers.h"

#include <controls/LGAUGELib.h>
#include <controls/STRIPLib.h>
#include <controls/vb.h>

#include <vector>

namespace core {

namespace {

using namespace Declarations;

// ---- Chart views ------------------------------------------------------------------------------

enum class Legend { Always, D2Mode, Fan1IsFan, Fan2IsFan, Fan1NotFan, Fan2NotFan };

// One legend line: the legend slot it fills, the trace whose colour it borrows, its vertical
// place, and the condition under which it is shown. The slot has to be below the view's
// legendCount, or the clearing loop in setUpView would miss it.
struct LegendEntry {
    int16_t entry;
    const char* text;
    int16_t trace;
    double top;
    Legend when;
};

struct RangeWrite {
    enum Bound { RangeMin, ViewMin, RangeMax, ViewMax } bound;
    int16_t value;
};

struct ChartView {
    RangeWrite ranges[4];  // in the order written
    int16_t legendCount;
    const char* title;
    double legendLeft;
    std::vector<LegendEntry> legend;
};

// The order of the range writes matters when views change. Going from Voltage to R P M, a minimum
// of 2000 written first would lie above the old maximum of 16, so the maxima go first there. Going
// back, a maximum of 16 written first would lie below the old minimum of 2000, so the other views
// start with the minima.
const ChartView Views[3] = {
    {{{RangeWrite::RangeMin, -128}, {RangeWrite::ViewMin, 0}, {RangeWrite::RangeMax, 125}, {RangeWrite::ViewMax, 50}},
     5,
     "Temperature",
     0.81,
     {{2, "Internal Temperature", 0, 0.05, Legend::Always},
      {3, "External Temperature 1", 1, 0.1, Legend::Always},
      {4, "External Temperature 2", 2, 0.15, Legend::D2Mode}}},
    {{{RangeWrite::RangeMin, 0}, {RangeWrite::ViewMin, 0}, {RangeWrite::RangeMax, 16}, {RangeWrite::ViewMax, 16}},
     9,
     "Voltage",
     0.91,
     {{1, "Vccp1", 3, 0.05, Legend::Always},
      {2, "Vccp2", 7, 0.1, Legend::Always},
      {3, "Vcc", 4, 0.15, Legend::Always},
      {4, "12V", 6, 0.2, Legend::Always},
      {5, "5V", 5, 0.25, Legend::Always},
      {6, "2.5V", 2, 0.3, Legend::Always},
      {7, "AIN 1", 0, 0.35, Legend::Fan1NotFan},
      {8, "AIN 2", 1, 0.4, Legend::Fan2NotFan}}},
    {{{RangeWrite::RangeMax, 10000},
      {RangeWrite::ViewMax, 10000},
      {RangeWrite::RangeMin, 2000},
      {RangeWrite::ViewMin, 3000}},
     4,
     "R P M",
     0.91,
     {{2, "Fan 1", 0, 0.05, Legend::Fan1IsFan}, {3, "Fan 2", 1, 0.1, Legend::Fan2IsFan}}},
};

bool holds(Legend when) {
    switch (when) {
    case Legend::Always: return true;
    case Legend::D2Mode: return D2Mode == 1;
    case Legend::Fan1IsFan: return Fan1IsFan == 1;
    case Legend::Fan2IsFan: return Fan2IsFan == 1;
    case Legend::Fan1NotFan: return Fan1IsFan == 0;
    case Legend::Fan2NotFan: return Fan2IsFan == 0;
    }
    return false;
}

void writeRange(STRIPLib::Strip& s, const RangeWrite& w) {
    switch (w.bound) {
    case RangeWrite::RangeMin: s.setRangeMin(w.value); break;
    case RangeWrite::ViewMin: s.setViewMin(w.value); break;
    case RangeWrite::RangeMax: s.setRangeMax(w.value); break;
    case RangeWrite::ViewMax: s.setViewMax(w.value); break;
    }
}

// Masking overwrites ValueRead, so the register is read a second time before the Fan 2 bits are
// taken. Afterwards RegisterAddress is left on this register and ValueRead holds the masked Fan 2
// bits.
void readFanDivisors() {
    LinkNewComPort::ReadRegisterAt(QVM3650::VidFanDivisor);
    ValueRead = static_cast<int16_t>(ValueRead & QVM3650::Fan1DivisorBits);
    Fan1Divisor = Fan1DivisorFromRegister(ValueRead);
    LinkNewComPort::ReadRegister();
    ValueRead = static_cast<int16_t>(ValueRead & QVM3650::Fan2DivisorBits);
    Fan2Divisor = Fan2DivisorFromRegister(ValueRead);
}

// The mode indexes Views directly and must be 0, 1 or 2; SelectVisualItem ensures that through
// isHeading.
void setUpView(int mode) {
    const ChartView& v = Views[mode];
    STRIPLib::Strip& s = *View().Strip2();
    s.ClearChart();
    s.setChartState(0);
    for (const auto& w : v.ranges) writeRange(s, w);
    s.setLegendCount(v.legendCount);
    // Blanks every slot first, so a line whose condition does not hold now shows no text from an
    // earlier view.
    for (int16_t k = 0; k < v.legendCount; ++k) {
        s.setLegendIndex(k);
        s.setCaption(QString());
    }
    s.setLegendIndex(0);
    s.setCaption(QString::fromLatin1(v.title));
    for (const auto& e : v.legend) {
        if (!holds(e.when)) continue;
        s.setLegendIndex(e.entry);
        s.setCaption(QString::fromLatin1(e.text));
        // The trace has to be selected before TraceColor is read, so that the legend text gets the
        // colour of its own trace.
        s.setTraceIndex(e.trace);
        s.setLegendColor(s.TraceColor());
        s.setLegendTop(e.top);
        s.setLegendLeft(v.legendLeft);
    }
    if (mode == 2) readFanDivisors();
}

// ---- Gauge set-up per channel -------------------------------------------------------------------

struct GaugeSetUp {
    bool fanStyle;
    int16_t decimals;
    double scaleMax, scaleMin;
};

// For the voltage channels the maximum is the channel's factor F, the reading at code 255 before
// the offset is added, such as 3.586 for Vccp1.
GaugeSetUp gaugeSetUpFor(ChannelId id) {
    switch (id) {
    case ChannelId::Fan1:
    case ChannelId::Fan2: return {true, 0, 10000, 2657};
    case ChannelId::Ain1:
    case ChannelId::Ain2: return {false, 3, 2.49, 0};
    case ChannelId::ExtTemp1:
    case ChannelId::IntTemp:
    case ChannelId::ExtTemp2: return {false, 0, 127, -128};
    case ChannelId::Vccp2:
    case ChannelId::Vccp1: return {false, 3, 3.586, 0};
    case ChannelId::V2V5: return {false, 3, 3.32, 0};
    case ChannelId::Vcc3V3: return {false, 3, 4.383, 0};
    case ChannelId::Vcc5V:
    case ChannelId::V5: return {false, 3, 6.64, 0};
    case ChannelId::V12: return {false, 3, 15.938, 0};
    }
    return {false, 0, 0, 0};
}

void setUpChannel(int item) {
    const ChannelId id = ChannelIdForItem(item);
    const GaugeSetUp g = gaugeSetUpFor(id);
    LGAUGELib::LGauge& gauge = *View().limits_gauge();
    if (g.fanStyle)
        ShowGaugeFanLimit();
    else
        ShowGaugeLimits();
    gauge.setGaugeElement(2);
    gauge.setMarkerDecimals(g.decimals);
    // Fan channels set the decimals of element 2 alone; the others set elements 2 and 3.
    if (!g.fanStyle) {
        gauge.setGaugeElement(3);
        gauge.setMarkerDecimals(g.decimals);
    }
    gauge.setScaleMax(g.scaleMax);
    gauge.setScaleMin(g.scaleMin);
    ShowChannel(id, 1);
}

// Number 13 is neither a channel nor a heading, so selecting it sets nothing up.
bool isChannel(int i) { return (i >= 3 && i <= 12) || i == 14; }
bool isHeading(int i) { return i >= 0 && i <= 2; }

// ---- List colours -------------------------------------------------------------------------------

vb::Label* entry(int i) {
    if (i < 0 || i > 14) return nullptr;
    return View().visualdisplaytext(i);
}

uint32_t colourOf(int i) {
    vb::Label* l = entry(i);
    return l ? l->ForeColor() : VisualGrey;
}

void setColour(int i, uint32_t c) {
    if (vb::Label* l = entry(i)) l->setForeColor(c);
}

}  // namespace

void SelectVisualItem() {
    STRIPLib::Strip& s = *View().Strip2();
    // True until a chart view has been set up, because setUpView leaves a legend slot with text
    // selected. Until then the chart gets the full temperature range.
    if (s.Caption().isEmpty()) {
        s.ClearChart();
        s.setChartState(0);
        s.setRangeMax(125);
        s.setViewMax(125);
        s.setRangeMin(-128);
        s.setViewMin(-128);
    }
    const int item = SelectedVisualItem;
    if (isHeading(item)) {
        ChartMode = static_cast<int16_t>(item);
        setUpView(item);
    } else if (isChannel(item)) {
        SelectedChannel = static_cast<int16_t>(item);
        setUpChannel(item);
    }
}

void HighlightVisualItem() {
    const int s = SelectedVisualItem;
    if (!isHeading(s) && !isChannel(s)) return;
    if (colourOf(s) == MarkSelectedHover) {
        setColour(s, MarkHover);
        return;
    }
    // Clears marks within the same group alone, so one heading and one channel can stay marked
    // together.
    for (int i = 0; i <= 14; ++i) {
        if (i == s || isHeading(i) != isHeading(s) || (!isHeading(i) && !isChannel(i))) continue;
        setColour(i, VisualPlain);
    }
}

void visualdisplaytext_Click(int16_t Index) {
    SelectedVisualItem = Index;
    HighlightVisualItem();
    // The colour is read after HighlightVisualItem, which may just have changed it. A second click
    // on an entry in selected-hover turns it to hover there and back to selected-hover here, so it
    // stays selected.
    const uint32_t c = colourOf(Index);
    if (c == MarkSelected || c == VisualPlain)
        setColour(Index, MarkHover);
    else if (c == MarkHover)
        setColour(Index, MarkSelectedHover);
    SelectVisualItem();
    vb::Timer* t = View().visual_timer();
    t->setInterval(1);
    t->setEnabled(true);
}

void visualdisplaytext_MouseMove(int16_t Index, int16_t, int16_t, float, float) {
    View().window()->setMousePointer(vb::vbCustom);
    HoverItem = Index;
    // Leaving an entry takes off the hover half of its mark: hover becomes plain and
    // selected-hover becomes selected. Entering does the reverse below, so a selected entry keeps
    // its state as the mouse passes over.
    if (SelectedVisualItem != Index) {
        const int old = SelectedVisualItem;
        const uint32_t c = colourOf(old);
        if (c == MarkHover)
            setColour(old, VisualPlain);
        else if (c == MarkSelectedHover)
            setColour(old, MarkSelected);
        SelectedVisualItem = Index;
    }
    const uint32_t c = colourOf(Index);
    if (c == VisualPlain)
        setColour(Index, MarkHover);
    else if (c == MarkSelected)
        setColour(Index, MarkSelectedHover);
}

}  // namespace core
