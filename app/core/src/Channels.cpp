/*
 * Turns one channel's registers into what the gauge shows. The public routines and ShowItem lead
 * to ShowChannel, which picks the table row and, by its conversion, runs the limit loader, the
 * reading routine or both. Every register read leaves its byte in the shared ValueRead, which the
 * conversions then decode and may change, so each value must reach the gauge before the next read.
 * A failed read throws and leaves the gauge partly updated. The two style routines are separate:
 * they set how the elements look, not their values.
 */
#include "core/Channels.h"

#include "core/Declarations.h"
#include "core/LinkNewComPort.h"
#include "core/MainView.h"
#include "core/Registers.h"

#include <controls/LGAUGELib.h>

namespace core {

namespace {

using namespace Declarations;
using LinkNewComPort::ReadRegisterAt;

LGAUGELib::LGauge& gauge() { return *View().limits_gauge(); }

// Returned by reference so that loadFanLimit can store the divisor where later readings find it.
int16_t& divisorOf(const Channel& ch) { return ch.fan == 1 ? Fan1Divisor : Fan2Divisor; }

// Places marker element e from the limit code in ValueRead; returns the value read back.
double placeMarker(const Channel& ch, int16_t e) {
    auto& g = gauge();
    g.setGaugeElement(e);
    if (ch.conversion == Conversion::Voltage) {
        // Applies to limits only: on the +5V row a limit code of 0 is placed as code 1, about
        // 0.052 V, while a reading of 0 shows as 0.026 V.
        VoltageLimitCode();
        g.setElementValue(Volts(ch, ValueRead));
    } else {
        g.setElementValue(DecodeTemperature());
    }
    return g.ElementValue();
}

// If the second read throws, the low marker has already moved but both bands keep their old range.
void loadTwoLimits(const Channel& ch) {
    ReadRegisterAt(ch.lowLimit);
    const double low = placeMarker(ch, 2);
    ReadRegisterAt(ch.highLimit);
    const double high = placeMarker(ch, 3);
    auto& g = gauge();
    for (int16_t band : {int16_t{0}, int16_t{1}}) {
        g.setGaugeElement(band);
        g.setBandStart(low);
        g.setBandEnd(high);
    }
}

// The divisor is read first because the limit count means nothing without it. With divisor 2, a
// limit count of 135 gives 1350000 / 270 = 5000 RPM.
void loadFanLimit(const Channel& ch) {
    ReadRegisterAt(QVM3650::VidFanDivisor);
    divisorOf(ch) = ch.fan == 1 ? Fan1DivisorFromRegister(ValueRead) : Fan2DivisorFromRegister(ValueRead);
    ReadRegisterAt(ch.lowLimit);
    auto& g = gauge();
    g.setGaugeElement(2);
    g.setElementValue(FanSpeedForGauge(divisorOf(ch)));
}

void showReading(const Channel& ch) {
    ReadRegisterAt(ch.valueRegister);
    auto& g = gauge();
    g.setReadingIndex(1);
    switch (ch.conversion) {
    case Conversion::Voltage: g.setGaugeReading(Volts(ch, ValueRead)); break;
    case Conversion::Temperature: g.setGaugeReading(DecodeTemperature()); break;
    // Uses the stored divisor without reading it again, so a change in the chip shows up here only
    // after the divisor has been reloaded, as mode 1 does.
    case Conversion::FanSpeed: g.setGaugeReading(FanSpeedForGauge(divisorOf(ch))); break;
    }
    g.setReadingOption(0);
    // The caption is built from the value the gauge reports back, so text and gauge agree even if
    // the gauge adjusts what it was given.
    const double shown = g.GaugeReading();
    switch (ch.conversion) {
    case Conversion::Voltage: g.setCaption(FormatVolts(shown)); break;
    case Conversion::Temperature: g.setCaption(FormatDegrees(shown)); break;
    case Conversion::FanSpeed: g.setCaption(FormatRpm(shown)); break;
    }
}

}  // namespace

void ShowChannel(ChannelId id, int16_t mode) {
    const Channel& ch = ChannelOf(id);
    switch (ch.conversion) {
    case Conversion::FanSpeed:
        if ((ch.fan == 1 ? Fan1IsFan : Fan2IsFan) != 1) {
            // Recurses just once, because the AIN rows are voltages and never take this branch.
            ShowChannel(ch.fan == 1 ? ChannelId::Ain1 : ChannelId::Ain2, mode);
            return;
        }
        // Limits go first so that the reading below already uses the fresh divisor.
        if (mode == 1) loadFanLimit(ch);
        showReading(ch);
        break;
    case Conversion::Voltage:
        if (mode == 1) loadTwoLimits(ch);
        showReading(ch);
        break;
    case Conversion::Temperature:
        // External 2 has two routines: the limits here, the reading in the main window's.
        if (mode == 1)
            loadTwoLimits(ch);
        else if (id != ChannelId::ExtTemp2)
            showReading(ch);
        break;
    }
}

void ShowFan1(int16_t mode) { ShowChannel(ChannelId::Fan1, mode); }
void ShowFan2(int16_t mode) { ShowChannel(ChannelId::Fan2, mode); }
// Called directly, this skips the Fan1IsFan test and treats the register as a voltage.
void ShowAin1(int16_t mode) { ShowChannel(ChannelId::Ain1, mode); }
void ShowAin2(int16_t mode) { ShowChannel(ChannelId::Ain2, mode); }
void ShowExtTemp1(int16_t mode) { ShowChannel(ChannelId::ExtTemp1, mode); }
void ShowIntTemp(int16_t mode) { ShowChannel(ChannelId::IntTemp, mode); }
void ShowVccp2(int16_t mode) { ShowChannel(ChannelId::Vccp2, mode); }
void ShowVccp1(int16_t mode) { ShowChannel(ChannelId::Vccp1, mode); }
void Show2V5(int16_t mode) { ShowChannel(ChannelId::V2V5, mode); }
void ShowVcc3V3(int16_t mode) { ShowChannel(ChannelId::Vcc3V3, mode); }
void ShowVcc5V(int16_t mode) { ShowChannel(ChannelId::Vcc5V, mode); }
void Show5V(int16_t mode) { ShowChannel(ChannelId::V5, mode); }
void Show12V(int16_t mode) { ShowChannel(ChannelId::V12, mode); }
void ShowExtTemp2(int16_t mode) { ShowChannel(ChannelId::ExtTemp2, mode); }

void read_externaltemp2_bargraph_stats(int16_t mode) {
    if (mode != 1) showReading(ChannelOf(ChannelId::ExtTemp2));
}

void ShowItem(int item, int16_t mode) {
    if (item == 14) {
        if (mode == 1)
            ShowExtTemp2(mode);
        else
            read_externaltemp2_bargraph_stats(mode);
        return;
    }
    // The null test comes first because ChannelIdForItem throws for an item without a channel.
    if (ChannelForItem(item)) ShowChannel(ChannelIdForItem(item), mode);
}

namespace {

struct StyleStep {
    int16_t element;
    double crossStart, crossEnd;
    double markerSize;  // < 0: left alone
    int32_t visible;
};

void applyStyle(const StyleStep& s) {
    auto& g = gauge();
    g.setGaugeElement(s.element);
    g.setElementCrossStart(s.crossStart);
    g.setElementCrossEnd(s.crossEnd);
    if (s.markerSize >= 0) g.setMarkerSize(s.markerSize);
    g.setElementVisible(s.visible);
}

constexpr StyleStep TwoLimitSteps[] = {
    {0, 0.91, 1, -1, 1},
    {1, 0, 0.12, -1, 1},
    {2, 0, 1, 0.06, 1},
    {3, 0, 1, 0.06, 1},
};
// Hidden elements are also squeezed to zero width at 1. TwoLimitSteps sets the same fields again,
// which is what lets the styles be switched back and forth.
constexpr StyleStep FanHideSteps[] = {
    {0, 1, 1, -1, 0},
    {1, 1, 1, -1, 0},
    {3, 1, 1, 0, 0},
};
constexpr StyleStep FanMarkerStep = {2, 0, 1, 0.06, 1};

}  // namespace

void ShowGaugeLimits() {
    for (const auto& s : TwoLimitSteps) applyStyle(s);
    auto& g = gauge();
    g.setTwoLimitOptionA(true);
    g.setTwoLimitOptionB(true);
    g.setTwoLimitFraction(0.47);
    g.setTwoLimitSetting(0);
}

void ShowGaugeFanLimit() {
    for (const auto& s : FanHideSteps) applyStyle(s);
    auto& g = gauge();
    g.setTwoLimitOptionA(false);
    g.setTwoLimitOptionB(false);
    applyStyle(FanMarkerStep);
}

}  // namespace core
