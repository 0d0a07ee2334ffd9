/*
 * Holds the channel table and the arithmetic between register codes and displayed values. An item
 * number is resolved to a ChannelId by the mode flags, and that id indexes the table row with the
 * registers and scale to use. Several conversions work in the shared ValueRead and leave a changed
 * value there, so a caller that still needs the raw code must save it first. The format functions
 * then turn the results into captions.
 */
#include "core/Conversions.h"

#include "core/Declarations.h"
#include "core/Registers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace core {

namespace {

using C = Conversion;
constexpr int16_t None = -1;

// In ChannelId order.
// clang-format off
const Channel Channels[ChannelCount] = {
    {3, "Fan 1", When::Fan1IsFan, QVM3650::Fan1Ain1, QVM3650::Fan1Ain1High, None, C::FanSpeed, 0, 0, 1},
    {3, "AIN 1", When::Fan1NotFan, QVM3650::Fan1Ain1, QVM3650::Ain1Low, QVM3650::Fan1Ain1High, C::Voltage, 2.49, 0.01, 0},
    {4, "Fan 2", When::Fan2IsFan, QVM3650::Fan2Ain2, QVM3650::Fan2Ain2High, None, C::FanSpeed, 0, 0, 2},
    {4, "AIN 2", When::Fan2NotFan, QVM3650::Fan2Ain2, QVM3650::Ain2Low, QVM3650::Fan2Ain2High, C::Voltage, 2.49, 0.01, 0},
    {5, "External 1", When::Always, QVM3650::ExtTemp, QVM3650::ExtTempLow, QVM3650::ExtTempHigh, C::Temperature, 0, 0, 0},
    {6, "Internal", When::Always, QVM3650::IntTemp, QVM3650::IntTempLow, QVM3650::IntTempHigh, C::Temperature, 0, 0, 0},
    {7, "+Vccp2", When::Always, QVM3650::Vccp2, QVM3650::Vccp2Low, QVM3650::Vccp2High, C::Voltage, 3.586, 0.014, 0},
    {8, "+Vccp1", When::Always, QVM3650::Vccp1, QVM3650::Vccp1Low, QVM3650::Vccp1High, C::Voltage, 3.586, 0.014, 0},
    {9, "+2.5V", When::Always, QVM3650::V2V5, QVM3650::V2V5Low, QVM3650::V2V5High, C::Voltage, 3.32, 0.013, 0},
    {10, "+Vcc", When::VccIs3V3, QVM3650::Vcc, QVM3650::VccLow, QVM3650::VccHigh, C::Voltage, 4.383, 0.0172, 0},
    {10, "+Vcc", When::VccNot3V3, QVM3650::Vcc, QVM3650::VccLow, QVM3650::VccHigh, C::Voltage, 6.64, 0.026, 0},
    {11, "+5V", When::Always, QVM3650::V5, QVM3650::V5Low, QVM3650::V5High, C::Voltage, 6.64, 0.026, 0},
    {12, "+12V", When::Always, QVM3650::V12, QVM3650::V12Low, QVM3650::V12High, C::Voltage, 15.938, 0.062, 0},
    {14, "External 2", When::D2Mode, QVM3650::V2V5, QVM3650::V2V5Low, QVM3650::V2V5High, C::Temperature, 0, 0, 0},
};
// clang-format on

// Basic rounding of Format: halves away from zero.
long long roundHalfAway(double v) { return std::llround(v); }

}  // namespace

// Indexes directly, so the table rows must stay in the order of the ChannelId enumerators.
const Channel& ChannelOf(ChannelId id) { return Channels[static_cast<int>(id)]; }

// A flag counts as set only when it equals 1; any other value selects the AIN or 5 V scale row.
ChannelId ChannelIdForItem(int item) {
    using namespace Declarations;
    switch (item) {
    case 3: return Fan1IsFan == 1 ? ChannelId::Fan1 : ChannelId::Ain1;
    case 4: return Fan2IsFan == 1 ? ChannelId::Fan2 : ChannelId::Ain2;
    case 5: return ChannelId::ExtTemp1;
    case 6: return ChannelId::IntTemp;
    case 7: return ChannelId::Vccp2;
    case 8: return ChannelId::Vccp1;
    case 9: return ChannelId::V2V5;
    case 10: return VccIs3V3 == 1 ? ChannelId::Vcc3V3 : ChannelId::Vcc5V;
    case 11: return ChannelId::V5;
    case 12: return ChannelId::V12;
    case 14: return ChannelId::ExtTemp2;
    default: throw std::out_of_range("visual-display item without a channel");
    }
}

const Channel* ChannelForItem(int item) {
    if (item < 3 || item > 14 || item == 13) return nullptr;
    return &ChannelOf(ChannelIdForItem(item));
}

// For the +5V row, code 255 gives 6.64 + 0.026 = 6.666 V. Regrouping the steps could change the
// last bits of the result.
double Volts(double F, double O, int code) {
    const double step = F / 255.0;
    const double scaled = step * code;
    return scaled + O;
}

double Volts(const Channel& ch, int code) { return Volts(ch.F, ch.O, code); }

// The mask drops the sign bit, so 118 becomes 9 + 1 = 10, and 0 becomes 128, which is what makes
// code 0x80 decode to -128.
void NegateTwosComplement() { Declarations::ValueRead = static_cast<int16_t>(((~Declarations::ValueRead) & 0x7F) + 1); }

// Code 246 is cut to 118, negated to 10 and returned as -10. ValueRead is left holding the
// magnitude 10, so decoding a second time would give +10.
int16_t DecodeTemperature() {
    int16_t& v = Declarations::ValueRead;
    if (v < 128) return v;
    v = static_cast<int16_t>(v & 0x7F);
    NegateTwosComplement();
    return static_cast<int16_t>(-v);
}

// Only the low eight bits count: 246 gives 246 - 256 = -10.
int16_t TemperatureFromCode(int code) {
    code &= 0xFF;
    return static_cast<int16_t>(code < 128 ? code : code - 256);
}

// For -10 the magnitude 10 becomes 118, and setting bit 7 gives 246. Values from -127 to -1
// overwrite ValueRead; zero, positive values and -128 leave it alone.
int16_t EncodeTemperature(int t) {
    t = std::clamp(t, -128, 127);
    if (t >= 0) return static_cast<int16_t>(t);
    const int m = -t;
    if (m == 128) return 0x80;
    Declarations::ValueRead = static_cast<int16_t>(m);
    NegateTwosComplement();
    return static_cast<int16_t>(Declarations::ValueRead | 0x80);
}

double FanSpeed(int count, int divisor) {
    // A divisor that was never read (0 before the main window loads) counts as 1.
    if (divisor < 1) divisor = 1;
    // The count must not be 0 here, or the division yields infinity; the gauge and chart functions
    // replace it beforehand.
    const double product = static_cast<double>(divisor) * static_cast<double>(count);
    return std::floor(1350000.0 / product);
}

// The result can still exceed 10000, because the replacement count is rounded down. With divisor 2
// and count 10 the speed is 67500, the count becomes 67, and 1350000 / 134 gives 10074.
double FanSpeedForGauge(int divisor) {
    int16_t& count = Declarations::ValueRead;
    if (count == 0) count = 1;
    double speed = FanSpeed(count, divisor);
    if (speed > 10000) {
        const double d = divisor < 1 ? 1.0 : static_cast<double>(divisor);
        count = static_cast<int16_t>(std::floor(1350000.0 / (d * 10000.0)));
        speed = FanSpeed(count, divisor);
    }
    return speed;
}

// Unlike the gauge variant, this caps the speed itself and leaves a small nonzero count unchanged
// in ValueRead.
double FanSpeedForChart(int divisor) {
    int16_t& count = Declarations::ValueRead;
    if (count == 0) count = 1;
    const double speed = FanSpeed(count, divisor);
    return speed > 10000 ? 10000 : speed;
}

int16_t DivisorFromCode(int code) { return static_cast<int16_t>(1 << (code & 3)); }
// A register value of 0x90 holds code 1 for fan 1 and code 2 for fan 2, giving divisors 2 and 4.
int16_t Fan1DivisorFromRegister(int value) { return DivisorFromCode((value >> 4) & 3); }
int16_t Fan2DivisorFromRegister(int value) { return DivisorFromCode((value >> 6) & 3); }

void VoltageLimitCode() {
    if (Declarations::ValueRead == 0) Declarations::ValueRead = 1;
}

QString FormatVolts(double volts) {
    // Rounding to whole thousandths before splitting lets a carry reach the volts: 1.9996 becomes
    // 2000 and prints as 2.000. A tiny negative such as -0.0004 rounds to 0 and gets no minus
    // sign.
    const long long thousandths = roundHalfAway(volts * 1000.0);
    const long long whole = std::llabs(thousandths) / 1000;
    const long long frac = std::llabs(thousandths) % 1000;
    QString s = thousandths < 0 ? QStringLiteral("-") : QString();
    s += QString::number(whole) + QLocale().decimalPoint() + QStringLiteral("%1").arg(frac, 3, 10, QLatin1Char('0'));
    return s + QStringLiteral("V");
}

QString FormatDegrees(double degrees) { return QString::number(roundHalfAway(degrees)) + QStringLiteral("C"); }

QString FormatRpm(double rpm) { return QString::number(roundHalfAway(rpm)) + QStringLiteral("RPM"); }

}  // namespace core
