// Conversions of register codes into volts, degrees Celsius and revolutions per minute, the
// channel table with registers and constants, and the caption formats.
#pragma once

#include <QString>

#include <cstdint>

namespace core {

enum class Conversion { Voltage, Temperature, FanSpeed };

// When a row of the channel table applies.
enum class When { Always, Fan1IsFan, Fan1NotFan, Fan2IsFan, Fan2NotFan, VccIs3V3, VccNot3V3, D2Mode };

// One channel as the gauge shows it. lowLimit goes to the low-limit marker (element 2; for a
// fan the speed limit), highLimit to the high-limit marker (element 3); -1: none.
struct Channel {
    int16_t item;  // visual-display item
    const char* caption;
    When when;
    uint8_t valueRegister;
    int16_t lowLimit;
    int16_t highLimit;
    Conversion conversion;
    double F;  // voltage full scale
    double O;  // voltage offset
    int fan;   // 1 or 2: the divisor a fan speed uses; 0 otherwise
};

enum class ChannelId {
    Fan1,
    Ain1,
    Fan2,
    Ain2,
    ExtTemp1,
    IntTemp,
    Vccp2,
    Vccp1,
    V2V5,
    Vcc3V3,
    Vcc5V,
    V5,
    V12,
    ExtTemp2
};
constexpr int ChannelCount = 14;

const Channel& ChannelOf(ChannelId id);
// The row for a visual-display item by the current channel-mode flags; nullptr for items
// without a channel (headings, 13, out of range). Item 14 is returned whatever D2Mode.
const Channel* ChannelForItem(int item);
ChannelId ChannelIdForItem(int item);  // same choice; item must have a channel

// F / 255 x code + O, in this order, in double precision.
double Volts(double F, double O, int code);
double Volts(const Channel& ch, int code);

// ValueRead (a magnitude 0..127) := 128 - ValueRead: bits 0..6 inverted, then 1 added.
void NegateTwosComplement();
// Decodes the temperature code in ValueRead (working in ValueRead as the code form does).
int16_t DecodeTemperature();
// The same without touching shared state.
int16_t TemperatureFromCode(int code);
// The code of a whole temperature; t is taken within -128..127.
int16_t EncodeTemperature(int t);

// floor(1350000 / (divisor x count)), in double precision.
double FanSpeed(int count, int divisor);
// The fan count in ValueRead, for the gauge: a count of 0 is taken as 1; above 10000 RPM the
// count is replaced by floor(1350000 / (divisor x 10000)). ValueRead holds the count used.
double FanSpeedForGauge(int divisor);
// The fan count in ValueRead, for the chart: 0 taken as 1 (also in ValueRead); above 10000
// plotted as 10000.
double FanSpeedForChart(int divisor);

// Divisor codes 0..3 of register 0x47: fan 1 in bits 5..4, fan 2 in bits 7..6.
int16_t DivisorFromCode(int code);  // 1, 2, 4, 8
int16_t Fan1DivisorFromRegister(int value);
int16_t Fan2DivisorFromRegister(int value);

// A voltage limit code of 0 in ValueRead is taken as 1.
void VoltageLimitCode();

// Caption formats: "##0.000" + "V" with the user's decimal separator, "##0" + "C", "##0" + "RPM".
QString FormatVolts(double volts);
QString FormatDegrees(double degrees);
QString FormatRpm(double rpm);

}  // namespace core
