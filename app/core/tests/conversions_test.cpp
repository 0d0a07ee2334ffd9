/*
 * Checks the channel table and the conversions between chip codes and the volts, degrees and fan
 * speeds shown to the user. Most cases are rows of input and expected result run through one loop.
 * Several conversions take their input from Declarations::ValueRead and also change it, so those
 * tests set it before each call and check what is left in it afterwards. The fixture resets the
 * shared variables and fixes the locale before each test.
 */
#include "core/Conversions.h"
#include "core/Declarations.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace core;

namespace {

// FormatVolts follows the default locale, so the C locale is set to make captions use a decimal
// point on every machine. TearDown puts the system locale back, also after a test that chose
// another one.
class Conversions : public ::testing::Test {
protected:
    void SetUp() override {
        Declarations::Reset();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Expected contents of one channel row. The fan rows have -1 as their high limit and zero for F
// and O, which the voltage formula uses.
struct ChannelRow {
    ChannelId id;
    int item;
    const char* caption;
    int value, low, high;
    Conversion conversion;
    double F, O;
};

// Items 3, 4 and 10 occur twice, because one list position stands for different channels depending
// on the mode. Fan 1 and AIN 1 even share value register 0x28, and differ in limits and
// conversion.
TEST_F(Conversions, ChannelTable) {
    const ChannelRow rows[] = {
        {ChannelId::Fan1, 3, "Fan 1", 0x28, 0x3B, -1, Conversion::FanSpeed, 0, 0},
        {ChannelId::Ain1, 3, "AIN 1", 0x28, 0x1A, 0x3B, Conversion::Voltage, 2.49, 0.01},
        {ChannelId::Fan2, 4, "Fan 2", 0x29, 0x3C, -1, Conversion::FanSpeed, 0, 0},
        {ChannelId::Ain2, 4, "AIN 2", 0x29, 0x1B, 0x3C, Conversion::Voltage, 2.49, 0.01},
        {ChannelId::ExtTemp1, 5, "External 1", 0x26, 0x38, 0x37, Conversion::Temperature, 0, 0},
        {ChannelId::IntTemp, 6, "Internal", 0x27, 0x3A, 0x39, Conversion::Temperature, 0, 0},
        {ChannelId::Vccp2, 7, "+Vccp2", 0x25, 0x36, 0x35, Conversion::Voltage, 3.586, 0.014},
        {ChannelId::Vccp1, 8, "+Vccp1", 0x21, 0x2E, 0x2D, Conversion::Voltage, 3.586, 0.014},
        {ChannelId::V2V5, 9, "+2.5V", 0x20, 0x2C, 0x2B, Conversion::Voltage, 3.32, 0.013},
        {ChannelId::Vcc3V3, 10, "+Vcc", 0x22, 0x30, 0x2F, Conversion::Voltage, 4.383, 0.0172},
        {ChannelId::Vcc5V, 10, "+Vcc", 0x22, 0x30, 0x2F, Conversion::Voltage, 6.64, 0.026},
        {ChannelId::V5, 11, "+5V", 0x23, 0x32, 0x31, Conversion::Voltage, 6.64, 0.026},
        {ChannelId::V12, 12, "+12V", 0x24, 0x34, 0x33, Conversion::Voltage, 15.938, 0.062},
        {ChannelId::ExtTemp2, 14, "External 2", 0x20, 0x2C, 0x2B, Conversion::Temperature, 0, 0},
    };
    for (const auto& r : rows) {
        const Channel& ch = ChannelOf(r.id);
        SCOPED_TRACE(r.caption);
        EXPECT_EQ(ch.item, r.item);
        EXPECT_STREQ(ch.caption, r.caption);
        EXPECT_EQ(ch.valueRegister, r.value);
        EXPECT_EQ(ch.lowLimit, r.low);
        EXPECT_EQ(ch.highLimit, r.high);
        EXPECT_EQ(ch.conversion, r.conversion);
        EXPECT_EQ(ch.F, r.F);
        EXPECT_EQ(ch.O, r.O);
    }
}

// The flags that do not matter to an item are set the other way round where possible, so that a
// lookup using the wrong flag fails. Item 3, for instance, must give Ain1 with Fan1IsFan at 0
// although Fan2IsFan is 1.
TEST_F(Conversions, ItemPicksRowByChannelMode) {
    struct Case {
        int item;
        uint8_t fan1, fan2, vcc3v3;
        ChannelId id;
    };
    const Case cases[] = {
        {3, 1, 0, 0, ChannelId::Fan1},      {3, 0, 1, 0, ChannelId::Ain1},    {4, 0, 1, 0, ChannelId::Fan2},
        {4, 1, 0, 0, ChannelId::Ain2},      {10, 0, 0, 1, ChannelId::Vcc3V3}, {10, 1, 1, 0, ChannelId::Vcc5V},
        {14, 0, 0, 0, ChannelId::ExtTemp2},
    };
    for (const auto& c : cases) {
        Declarations::Fan1IsFan = c.fan1;
        Declarations::Fan2IsFan = c.fan2;
        Declarations::VccIs3V3 = c.vcc3v3;
        EXPECT_EQ(ChannelIdForItem(c.item), c.id) << c.item;
    }
    // Headings 0 to 2, the gap at 13 and numbers past either end have no channel, and the lookup
    // has to answer null.
    for (int item : {-1, 0, 1, 2, 13, 15}) EXPECT_EQ(ChannelForItem(item), nullptr) << item;
}

// Code 0 shows the bare offset and code 255 shows F + O. For Vccp1 at code 192, 3.586 / 255 * 192
// is about 2.700, and adding 0.014 gives 2.714V.
TEST_F(Conversions, VoltageCaptions) {
    struct Case {
        ChannelId id;
        int code;
        const char* caption;
    };
    const Case cases[] = {
        {ChannelId::Vccp1, 0, "0.014V"},   {ChannelId::Vccp1, 1, "0.028V"},    {ChannelId::Vccp1, 192, "2.714V"},
        {ChannelId::Vccp1, 255, "3.600V"}, {ChannelId::V12, 0, "0.062V"},      {ChannelId::V12, 1, "0.125V"},
        {ChannelId::V12, 192, "12.062V"},  {ChannelId::V12, 255, "16.000V"},   {ChannelId::V2V5, 0, "0.013V"},
        {ChannelId::V2V5, 1, "0.026V"},    {ChannelId::V2V5, 192, "2.513V"},   {ChannelId::V2V5, 255, "3.333V"},
        {ChannelId::Ain1, 0, "0.010V"},    {ChannelId::Ain1, 1, "0.020V"},     {ChannelId::Ain1, 192, "1.885V"},
        {ChannelId::Ain2, 255, "2.500V"},  {ChannelId::Vcc3V3, 192, "3.317V"}, {ChannelId::Vcc5V, 192, "5.026V"},
        {ChannelId::Vcc3V3, 0, "0.017V"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatVolts(Volts(ChannelOf(c.id), c.code)), QString::fromLatin1(c.caption))
            << ChannelOf(c.id).caption << " code " << c.code;
}

// The exact comparisons hold only if the code computes in this same order, since another order can
// round differently in the last bits of a double.
TEST_F(Conversions, VoltageOrderOfOperations) {
    // F / 255 first, then times the code, then O added.
    EXPECT_EQ(Volts(4.383, 0.0172, 192), 4.383 / 255 * 192 + 0.0172);
    EXPECT_NEAR(Volts(4.383, 0.0172, 192), 3.3173, 0.00005);
    EXPECT_NEAR(Volts(6.64, 0.026, 192), 5.0255, 0.00005);
    EXPECT_EQ(Volts(15.938, 0.062, 255), 15.938 / 255 * 255 + 0.062);
}

TEST_F(Conversions, VoltsUseRegionalDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatVolts(Volts(ChannelOf(ChannelId::V12), 192)), QStringLiteral("12,062V"));
    EXPECT_EQ(FormatVolts(1234.5), QStringLiteral("1234,500V"));  // no digit grouping
}

// Decoding a negative code leaves its magnitude in ValueRead: 0xFE is 254, the result is -2 and
// ValueRead becomes 2. Codes up to 0x7F leave it as it was. The extreme 0x80 gives -128 and leaves
// 128, which no longer fits a signed byte.
TEST_F(Conversions, TemperatureDecoding) {
    struct Case {
        int code;
        int degrees;
        const char* caption;
        int valueReadAfter;
    };
    const Case cases[] = {
        {0x00, 0, "0C", 0x00},      {0x7F, 127, "127C", 0x7F}, {0x80, -128, "-128C", 128},
        {0x81, -127, "-127C", 127}, {0xFE, -2, "-2C", 2},      {0xFF, -1, "-1C", 1},
    };
    for (const auto& c : cases) {
        Declarations::ValueRead = static_cast<int16_t>(c.code);
        const int16_t t = DecodeTemperature();
        EXPECT_EQ(t, c.degrees) << c.code;
        EXPECT_EQ(FormatDegrees(t), QString::fromLatin1(c.caption));
        EXPECT_EQ(Declarations::ValueRead, c.valueReadAfter) << c.code;
        EXPECT_EQ(TemperatureFromCode(c.code), c.degrees);
    }
}

// Negative temperatures are stored as 256 plus the value, so -40 becomes 216, which is 0xD8.
TEST_F(Conversions, TemperatureEncoding) {
    struct Case {
        int degrees;
        int code;
    };
    const Case cases[] = {{-1, 0xFF}, {-2, 0xFE}, {-128, 0x80}, {25, 0x19}, {0, 0}, {127, 0x7F}, {-40, 0xD8}};
    for (const auto& c : cases) EXPECT_EQ(EncodeTemperature(c.degrees), c.code) << c.degrees;
    // Every temperature survives the round trip.
    for (int t = -128; t <= 127; ++t) EXPECT_EQ(TemperatureFromCode(EncodeTemperature(t)), t);
    // Outside the code form's range: the nearest end, still a byte.
    EXPECT_EQ(EncodeTemperature(-200), 0x80);
    EXPECT_EQ(EncodeTemperature(300), 0x7F);
}

// The expected results are 128 minus the input. That suits the low seven bits of a negative code:
// 0xFE has 126 there, and 128 - 126 gives 2. Zero has to give 128 so that 0x80 decodes to -128.
TEST_F(Conversions, NegateTwosComplement) {
    struct Case {
        int in, out;
    };
    const Case cases[] = {{0, 128}, {1, 127}, {2, 126}, {20, 108}, {127, 1}};
    for (const auto& c : cases) {
        Declarations::ValueRead = static_cast<int16_t>(c.in);
        NegateTwosComplement();
        EXPECT_EQ(Declarations::ValueRead, c.out) << c.in;
    }
}

// The speeds fit 1350000 / (divisor * count) with the fraction dropped: divisor 2 and count 255
// give 1350000 / 510, so 2647. Counts that are too small are raised to a floor of 135, 33 or 16
// for divisors 1, 4 and 8, and the raised count is left in ValueRead. Because the floor is a whole
// count, speeds for larger divisors can still pass 10000, as with 10546 for divisor 8.
TEST_F(Conversions, FanSpeedOnGauge) {
    struct Case {
        int divisor, count;
        double speed;
        int countAfter;
    };
    const Case cases[] = {
        {1, 255, 5294, 255}, {1, 136, 9926, 136},  {1, 135, 10000, 135}, {1, 134, 10000, 135},
        {1, 0, 10000, 135},  {2, 68, 9926, 68},    {2, 67, 10074, 67},   {2, 255, 2647, 255},
        {4, 1, 10227, 33},   {4, 255, 1323, 255},  {8, 16, 10546, 16},   {8, 255, 661, 255},
        {8, 0, 10546, 16},   {1, 100, 10000, 135}, {0, 255, 5294, 255},  // a divisor not yet read counts as 1
    };
    for (const auto& c : cases) {
        Declarations::ValueRead = static_cast<int16_t>(c.count);
        EXPECT_EQ(FanSpeedForGauge(c.divisor), c.speed) << "d " << c.divisor << " count " << c.count;
        EXPECT_EQ(Declarations::ValueRead, c.countAfter) << "d " << c.divisor << " count " << c.count;
    }
    EXPECT_EQ(FormatRpm(10074), QStringLiteral("10074RPM"));
}

// Unlike the gauge, the chart caps the speed itself at 10000 and leaves a small count alone: count
// 134 plots 10000 and stays 134. Only a count of 0 is changed, to 1, which avoids dividing by
// zero.
TEST_F(Conversions, FanSpeedOnChart) {
    struct Case {
        int divisor, count;
        double plotted;
        int countAfter;
    };
    const Case cases[] = {
        {1, 135, 10000, 135}, {1, 134, 10000, 134}, {1, 255, 5294, 255}, {1, 0, 10000, 1},
        {2, 67, 10000, 67},   {2, 255, 2647, 255},  {8, 16, 10000, 16},  {8, 255, 661, 255},
    };
    for (const auto& c : cases) {
        Declarations::ValueRead = static_cast<int16_t>(c.count);
        EXPECT_EQ(FanSpeedForChart(c.divisor), c.plotted) << "d " << c.divisor << " count " << c.count;
        EXPECT_EQ(Declarations::ValueRead, c.countAfter);
    }
}

// Bits 4 and 5 hold the code for fan 1, bits 6 and 7 the one for fan 2, and codes 0 to 3 mean 1,
// 2, 4 and 8. In 0xB5 the upper half is 1011, so fan 1 gets 11, or 8, and fan 2 gets 10, or 4. The
// low half plays no part, as 0x4F shows.
TEST_F(Conversions, FanDivisorsFromRegister) {
    struct Case {
        int value;
        int fan1, fan2;
    };
    const Case cases[] = {{0x50, 2, 2}, {0xF0, 8, 8}, {0x00, 1, 1}, {0xB5, 8, 4}, {0x20, 4, 1}, {0x4F, 1, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(Fan1DivisorFromRegister(c.value), c.fan1) << c.value;
        EXPECT_EQ(Fan2DivisorFromRegister(c.value), c.fan2) << c.value;
    }
}

TEST_F(Conversions, VoltageLimitOfZeroTakenAsOne) {
    struct Case {
        int code, after;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {0xFF, 0xFF}};
    for (const auto& c : cases) {
        Declarations::ValueRead = static_cast<int16_t>(c.code);
        VoltageLimitCode();
        EXPECT_EQ(Declarations::ValueRead, c.after);
    }
    // A limit code of 0 is therefore shown as 0.028V, the voltage of code 1, and not as the 0.014V
    // that code 0 gives when converted directly.
    Declarations::ValueRead = 0;
    VoltageLimitCode();
    EXPECT_EQ(FormatVolts(Volts(ChannelOf(ChannelId::Vccp1), Declarations::ValueRead)), QStringLiteral("0.028V"));
}

// The unit follows the number without a blank, and 10000 is written without digit grouping.
TEST_F(Conversions, WholeNumberCaptions) {
    struct Case {
        double value;
        const char* degrees;
        const char* rpm;
    };
    const Case cases[] = {{-12, "-12C", "-12RPM"}, {0, "0C", "0RPM"}, {10000, "10000C", "10000RPM"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDegrees(c.value), QString::fromLatin1(c.degrees));
        EXPECT_EQ(FormatRpm(c.value), QString::fromLatin1(c.rpm));
    }
}

}  // namespace
