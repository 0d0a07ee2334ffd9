// Limit gauge editing and limit write-back on the real window against the simulated chip: the
// synchronisation of bands and markers, the clamps with their margins, which notification writes
// on which medium, the limit codes, and a real mouse drag of the +12V low marker.
#include "Mouse.h"
#include "visual_fixture.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

namespace {

using namespace Declarations;
using Page = VisualDisplayPage;

// ---- Write-side conversions ----------------------------------------------------------------------

struct VoltageCode {
    // C is the full scale less the read offset, for example 15.938 - 0.062 = 15.876 for +12V.
    double v, C;
    int16_t code;
};

// The expected codes follow v / C * 255 cut to an integer and held to 0..255. 12.0 / 15.876 * 255
// = 192.7 gives 0xC0, and 2.0 / 3.572 * 255 = 142.8 gives 0x8E, so rounding up would break both.
// 3.32 / 3.307 * 255 is just above 256 and needs the upper bound.
TEST(LimitCodes, Voltage) {
    const double c12 = 15.938 - 0.062, c25 = 3.32 - 0.013, cVccp = 3.586 - 0.014, cAin = 2.49 - 0.01;
    const VoltageCode cases[] = {
        {12.0, c12, 0xC0}, {15.938, c12, 255}, {3.32, c25, 255},   {3.586, cVccp, 255},
        {2.49, cAin, 255}, {2.0, cVccp, 0x8E}, {3.0, cVccp, 0xD6}, {6.312, c12, 101},
        {0.0, c12, 0},     {-0.5, c12, 0},  // below the scale: 0
        {40.0, c12, 255},                   // far above: 255
    };
    for (const auto& c : cases) EXPECT_EQ(Page::VoltageLimitCode(c.v, c.C), c.code) << c.v << " / " << c.C;
}

// The count is 1350000 / (rpm * divisor), so 5000 rpm with divisor 2 gives 135 = 0x87. Slow speeds
// give counts that do not fit the byte and end at 255, as do zero and negative speeds, which have
// no usable quotient.
TEST(LimitCodes, FanCount) {
    EXPECT_EQ(Page::FanLimitCount(5000, 2), 0x87);
    EXPECT_EQ(Page::FanLimitCount(2657, 1), 255);  // 508
    EXPECT_EQ(Page::FanLimitCount(10000, 1), 135);
    EXPECT_EQ(Page::FanLimitCount(0, 1), 255);
    EXPECT_EQ(Page::FanLimitCount(-10, 2), 255);
}

// Codes are two's complement bytes of the value rounded half to even: -40.5 becomes -40 = 0xD8,
// while -1.5 becomes -2 = 0xFE. Cutting toward zero would pass the first and fail the second.
TEST(LimitCodes, Temperature) {
    const std::pair<double, int16_t> cases[] = {{40.5, 40},    {-40.5, 0xD8}, {0.5, 0},     {-0.4, 0},
                                                {-1.5, 0xFE},  {127, 0x7F},   {-128, 0x80}, {25, 0x19},
                                                {140.3, 0x7F}, {-150, 0x80}};  // outside: the nearest end
    for (auto [v, code] : cases) EXPECT_EQ(Page::TemperatureLimitCode(v), code) << v;
}

// Fixed point counts ten-thousandths. The products with 15.938 are the +12V margins: 6 % is
// 0.95628, kept as 9563, and 8 % is 1.27504, kept as 12750. 0.00005 is exactly half a unit and
// goes to the even 0.
TEST(LimitCodes, FixedPointRoundsHalfToEven) {
    EXPECT_EQ(Page::ToFixed(11.0437), 110437);
    EXPECT_EQ(Page::ToFixed(15.938 / 100 * 6), 9563);
    EXPECT_EQ(Page::ToFixed(15.938 / 100 * 8), 12750);
    EXPECT_EQ(Page::ToFixed(127.0 / 100 * 12), 152400);
    EXPECT_EQ(Page::ToFixed(0.00005), 0);
    EXPECT_EQ(Page::ToFixed(-2.5), -25000);
}

// ---- Moves on the window ---------------------------------------------------------------------------

class Gauge : public VisualFixture {
protected:
    // Chooses a channel with the given limit codes in its registers.
    void chooseWith(int16_t entry, int lowReg, uint8_t low, int highReg, uint8_t high) {
        // The limits are poked before the choice because choosing an entry loads them into the
        // markers; later pokes leave the markers alone. A negative register number skips that
        // limit.
        if (lowReg >= 0) chip().poke(static_cast<uint8_t>(lowReg), low);
        if (highReg >= 0) chip().poke(static_cast<uint8_t>(highReg), high);
        choose(entry);
    }
    // Elements 0 and 1 are the bands, 2 the low marker and 3 the high marker. The gauge's value
    // properties act on the selected element, so this leaves e selected.
    void setMarker(int16_t e, double v) {
        gauge().setGaugeElement(e);
        gauge().setElementValue(v);
    }
    // Reading also moves the selection to e, so a test that checks which element is selected must
    // do so before calling this or band().
    double marker(int16_t e) {
        gauge().setGaugeElement(e);
        return gauge().ElementValue();
    }
    std::pair<double, double> band(int16_t e) {
        gauge().setGaugeElement(e);
        return {gauge().BandStart(), gauge().BandEnd()};
    }
    // As the gauge does when the user drags marker e to v: select, update, notify.
    void dragMarker(int16_t e, double v) {
        // setMarker leaves e selected, which the handler of ElementMoving relies on to know what
        // was moved.
        setMarker(e, v);
        emit gauge().ElementMoving();
    }
    void dragBand(int16_t e, double s, double t) {
        gauge().setGaugeElement(e);
        gauge().setBandStart(s);
        gauge().setBandEnd(t);
        emit gauge().ElementMoving();
    }
};

TEST_F(Gauge, BandDragCarriesEverythingAndWritesBothLimitsOnThePrinterPort) {
    start();
    chooseWith(8, 0x2E, 0x40, 0x2D, 0xA0);
    dragBand(1, 2.0, 3.0);
    EXPECT_EQ(band(0), std::make_pair(2.0, 3.0));
    EXPECT_EQ(band(1), std::make_pair(2.0, 3.0));
    EXPECT_EQ(marker(2), 2.0);
    EXPECT_EQ(marker(3), 3.0);
    EXPECT_EQ(chip().peek(0x2E), 0x8E);
    EXPECT_EQ(chip().peek(0x2D), 0xD6);
    EXPECT_EQ(RegisterAddress, 0x2D);
    EXPECT_EQ(ValueToWrite, 0xD6);
}

// One move that starts from a consistent gauge. fan1 chooses what entry 3 means: 0 makes it AIN 1,
// which has two limits to keep apart.
struct ClampCase {
    const char* name;
    int16_t entry;
    int fan1;
    double low, high;  // markers before the move
    int16_t moved;     // element moved
    double to;         // its new value
    double lowAfter, highAfter;
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class Clamps : public Gauge, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(Clamps, KeepTheMarkersApart) {
    const ClampCase& c = GetParam();
    start();
    flags(c.fan1, 1, 0, 1);
    choose(c.entry);
    setMarker(2, c.low);
    setMarker(3, c.high);
    // Both bands start out equal to the markers, so the checks after the move show that the
    // clamped value reached the bands as well.
    for (int16_t b : {int16_t{0}, int16_t{1}}) {
        gauge().setGaugeElement(b);
        gauge().setBandStart(c.low);
        gauge().setBandEnd(c.high);
    }
    dragMarker(c.moved, c.to);
    EXPECT_NEAR(marker(2), c.lowAfter, 1e-9);
    EXPECT_NEAR(marker(3), c.highAfter, 1e-9);
    for (int16_t b : {int16_t{0}, int16_t{1}}) {
        EXPECT_NEAR(band(b).first, c.lowAfter, 1e-9) << b;
        EXPECT_NEAR(band(b).second, c.highAfter, 1e-9) << b;
    }
}

// Two margins are at work: a smaller one that triggers the clamp and a larger one to which the
// moved marker is set back. For +12V they are 0.9563 and 1.275: 11.5 is above 12 - 0.9563 =
// 11.0437, so low becomes 12 - 1.275 = 10.725, while 11.0437 itself stays. For temperature they
// are 15.24 and 20.32, so 60 becomes 70.32 but 66 passes. For AIN 1 they are 0.0996 and 0.1992,
// which puts 1.9004 right on the limit.
INSTANTIATE_TEST_SUITE_P(
    Gauge, Clamps,
    ::testing::Values(ClampCase{"TwelveVoltLowTooClose", 12, 1, 10.0, 12.0, 2, 11.5, 10.725, 12.0},
                      ClampCase{"TwelveVoltLowExactlyAtTheGap", 12, 1, 10.0, 12.0, 2, 11.0437, 11.0437, 12.0},
                      ClampCase{"TwelveVoltLowAboveHigh", 12, 1, 10.0, 12.0, 2, 13.0, 10.725, 12.0},
                      ClampCase{"InternalHighTooClose", 6, 1, 50, 55, 3, 60, 50, 70.32},
                      ClampCase{"InternalHighFarEnough", 6, 1, 50, 55, 3, 66, 50, 66},
                      ClampCase{"Ain1LowTooClose", 3, 0, 1.0, 2.0, 2, 1.95, 2.0 - 0.1992, 2.0},
                      ClampCase{"Ain1LowFine", 3, 0, 1.0, 2.0, 2, 1.9004, 1.9004, 2.0}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Gauge, FanMarkerRunsNoClampTouchesNoBandAndWritesTheCount) {
    start();
    flags(1, 1, 0, 1);
    chip().poke(0x47, 0x10);  // fan 1 divisor 2
    chip().poke(0x3B, 0x40);
    choose(3);
    EXPECT_EQ(Fan1Divisor, 2);
    // Bands of 1 to 2 lie far from any fan speed here, so a carried marker value would show at
    // once.
    for (int16_t b : {int16_t{0}, int16_t{1}}) {
        gauge().setGaugeElement(b);
        gauge().setBandStart(1);
        gauge().setBandEnd(2);
    }
    setMarker(3, 4990);  // the hidden high marker would clamp a low marker of 5000
    chip().poke(0x3C, 0x11);
    dragMarker(2, 5000);
    // This must come before marker() and band(), which select elements themselves.
    EXPECT_EQ(gauge().GaugeElement(), 2);
    EXPECT_EQ(marker(2), 5000);
    EXPECT_EQ(band(0), std::make_pair(1.0, 2.0));
    EXPECT_EQ(band(1), std::make_pair(1.0, 2.0));
    EXPECT_EQ(chip().peek(0x3B), 0x87);
    EXPECT_EQ(chip().peek(0x3C), 0x11);  // nothing else written
}

// With divisor 1 the count for 2657 rpm would be 508, which the register cannot hold, so the
// largest byte is written instead.
TEST_F(Gauge, Fan2AtTheScaleBottomWith1Writes255) {
    start();
    flags(1, 1, 0, 1);
    chip().poke(0x47, 0x00);
    chip().poke(0x3C, 0x80);
    choose(4);
    dragMarker(2, 2657);
    EXPECT_EQ(chip().peek(0x3C), 255);
}

// Reading adds the 0.062 V offset, but writing divides by 15.876 without taking it off. Code 100
// reads as 6.312 V, and 6.312 / 15.876 * 255 = 101.4 goes back as 101. Moving one marker writes
// both limits, so the other one shifts too.
TEST_F(Gauge, UntouchedMarkerIsRewrittenOneCodeHigher) {
    start();
    chooseWith(12, 0x34, 100, 0x33, 200);
    EXPECT_NEAR(marker(2), 6.312, 0.0005);
    dragMarker(3, 14.0);
    EXPECT_EQ(chip().peek(0x34), 101);
    EXPECT_EQ(chip().peek(0x33), 224);
}

// With the second diode on, 0x2B and 0x2C hold signed temperatures. They have no read offset, so
// the untouched 80 is written back unchanged as 0x50.
TEST_F(Gauge, TemperatureLimitsOfExternal2GoToThe2V5Registers) {
    start();
    flags(1, 1, 1, 1);
    chooseWith(14, 0x2C, 0xEC, 0x2B, 0x50);  // -20 and 80
    EXPECT_EQ(marker(2), -20);
    dragMarker(2, -40.5);
    EXPECT_EQ(chip().peek(0x2C), 0xD8);
    EXPECT_EQ(chip().peek(0x2B), 0x50);
}

// The clamp may push a marker past the end of the scale; the marker keeps that value and just the
// written code is limited.
TEST_F(Gauge, ClampBeyondTheScaleWritesTheNearestCode) {
    start();
    chooseWith(8, 0x2E, 0x10, 0x2D, 0x20);
    setMarker(2, 0.1);
    dragMarker(3, 0.15);  // 0.15 < 0.1 + 0.2152: high := 0.1 + 0.2869
    dragMarker(2, 0.2);   // 0.2 > 0.3869 - 0.2152: low := 0.3869 - 0.2869 = 0.1
    EXPECT_NEAR(marker(2), 0.1, 1e-9);
    setMarker(3, 0.2);
    dragMarker(2, 0.15);  // low := 0.2 - 0.2869 < 0
    EXPECT_NEAR(marker(2), -0.0869, 1e-9);
    EXPECT_EQ(chip().peek(0x2E), 0);
    chooseWith(6, 0x3A, 0x00, 0x39, 0x10);
    setMarker(2, 120);
    dragMarker(3, 121);  // high := 120 + 20.32, above the scale
    EXPECT_NEAR(marker(3), 140.32, 1e-9);
    EXPECT_EQ(chip().peek(0x39), 0x7F);
}

// The pokes after the choice plant values that differ from the markers, so a write during
// ElementMoving would be seen. ElementMoved then writes the clamped 10.725 as 0xAC and 12.0 as
// 0xC0.
TEST_F(Gauge, OnTheSmbusOnlyTheWriteNotificationWrites) {
    start(false);
    ASSERT_EQ(BusMedium, 0);
    chooseWith(12, 0x34, 0xAB, 0x33, 0xC0);
    chip().poke(0x34, 0x11);
    chip().poke(0x33, 0x22);
    setMarker(3, 12.0);
    dragMarker(2, 11.5);
    EXPECT_NEAR(marker(2), 10.725, 1e-9);  // clamped all the same
    EXPECT_EQ(chip().peek(0x34), 0x11);
    EXPECT_EQ(chip().peek(0x33), 0x22);
    emit gauge().ElementMoved();
    EXPECT_EQ(chip().peek(0x34), 0xAC);
    EXPECT_EQ(chip().peek(0x33), 0xC0);
}

// On this medium the write belongs to ElementMoving, so the planted 0x11 has to survive
// ElementMoved.
TEST_F(Gauge, OnThePrinterPortTheWriteNotificationWritesNothing) {
    start();
    chooseWith(12, 0x34, 0xAB, 0x33, 0xC0);
    chip().poke(0x34, 0x11);
    emit gauge().ElementMoved();
    EXPECT_EQ(chip().peek(0x34), 0x11);
}

TEST_F(Gauge, MouseOverTheGaugeShowsTheCustomPointer) {
    start();
    form->setMousePointer(vb::vbDefault);
    emit gauge().GaugeMouseMove(0, 0, 10, 10);
    EXPECT_EQ(form->MousePointer(), vb::vbCustom);
}

// ---- A real drag in the offscreen window -------------------------------------------------------------

TEST_F(Gauge, MouseDragOfThe12VLowMarkerWritesTheLimits) {
    start();
    VisualDisplayPage& p = page();
    chip().poke(0x34, 0xAB);  // 10.750 V
    chip().poke(0x33, 0xC0);  // 12.062 V
    // Choose +12V by clicking its entry.
    vb::Label* entry = p.visualdisplaytext[12];
    const QPointF inEntry = entry->rect().center();
    Mouse(entry, QEvent::MouseButtonPress, inEntry, Qt::LeftButton);
    Mouse(entry, QEvent::MouseButtonRelease, inEntry, Qt::NoButton);
    form->visual_timer->setEnabled(false);
    ASSERT_EQ(SelectedChannel, 12);
    const double high = marker(3);
    ASSERT_NEAR(high, 12.062, 0.0005);

    LGAUGELib::LGauge& g = gauge();
    const double y = g.trackRect().center().y();
    const QPointF from(g.pixelOf(marker(2)), y);
    Mouse(&g, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // First a little to the left: no clamp, both limits written at once.
    const QPointF left(g.pixelOf(10.0), y);
    Mouse(&g, QEvent::MouseMove, left, Qt::LeftButton);
    const double dragged = marker(2);
    EXPECT_NEAR(dragged, 10.0, 0.1);
    // The mouse lands on whole positions near 10.0, so the expected code is worked out from where
    // the marker really stopped.
    EXPECT_EQ(chip().peek(0x34), Page::VoltageLimitCode(dragged, 15.938 - 0.062));
    EXPECT_EQ(chip().peek(0x33), 0xC1);  // the untouched high marker, one code higher
    // Then too close to the high marker: the marker jumps to the restore gap below it.
    Mouse(&g, QEvent::MouseMove, QPointF(g.pixelOf(11.8), y), Qt::LeftButton);
    Mouse(&g, QEvent::MouseButtonRelease, QPointF(g.pixelOf(11.8), y), Qt::NoButton);
    // 12750 is the +12V restore margin in ten-thousandths. With high at about 12.062, the low
    // marker lands near 10.787 instead of the 11.8 under the mouse, which is above the trigger at
    // about 11.106.
    const double expected = static_cast<double>(Page::ToFixed(high) - 12750) / 10000;
    EXPECT_NEAR(marker(2), expected, 1e-9);
    EXPECT_NEAR(band(0).first, expected, 1e-9);
    EXPECT_NEAR(band(1).first, expected, 1e-9);
    EXPECT_EQ(chip().peek(0x34), Page::VoltageLimitCode(expected, 15.938 - 0.062));
    EXPECT_EQ(chip().peek(0x33), 0xC1);
    EXPECT_EQ(marker(3), high);
}

}  // namespace
