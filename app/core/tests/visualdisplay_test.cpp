#include "ChipBus.h"
#include "StandInWindow.h"
#include "core/Channels.h"
#include "core/Declarations.h"
#include "core/RegisterDisplay.h"
#include "core/VisualDisplay.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <vector>

using namespace Declarations;
using namespace core;

namespace {

class VisualDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        chipbus::resetMachine();
        Fan1Divisor = Fan2Divisor = 1;
        Fan1IsFan = Fan2IsFan = 1;
        VccIs3V3 = 1;
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    void poke(int reg, int value) { chipbus::boardChip().poke(static_cast<uint8_t>(reg), static_cast<uint8_t>(value)); }
    void choose(int item) {
        SelectedVisualItem = static_cast<int16_t>(item);
        SelectVisualItem();
    }
    double marker(int e) {
        g().setGaugeElement(static_cast<int16_t>(e));
        return g().ElementValue();
    }
    std::pair<double, double> band(int e) {
        g().setGaugeElement(static_cast<int16_t>(e));
        return {g().BandStart(), g().BandEnd()};
    }
    LGAUGELib::LGauge& g() { return *w.gauge; }
    STRIPLib::Strip& s() { return *w.strip; }

    StandInWindow w;
};

// ---- Channel routines -----------------------------------------------------------------------------

TEST_F(VisualDisplay, Vccp1LimitsAtCodeEnds) {
    poke(0x2E, 0x00);
    poke(0x2D, 0xFF);
    poke(0x21, 192);
    choose(8);
    EXPECT_EQ(SelectedChannel, 8);
    EXPECT_EQ(marker(2), 3.586 / 255 * 1 + 0.014);  // code 0 taken as 1: 0.028 V
    EXPECT_EQ(marker(3), 3.586 / 255 * 255 + 0.014);
    for (int b : {0, 1}) EXPECT_EQ(band(b), std::make_pair(marker(2), marker(3))) << b;
    EXPECT_EQ(g().Caption(), QStringLiteral("2.714V"));
    EXPECT_EQ(g().ScaleMax(), 3.586);
    EXPECT_EQ(g().ScaleMin(), 0);
    EXPECT_EQ(RegisterAddress, 0x21);
    EXPECT_EQ(ValueRead, 192);
    g().setGaugeElement(2);
    EXPECT_EQ(g().MarkerDecimals(), 3);
    g().setGaugeElement(3);
    EXPECT_EQ(g().MarkerDecimals(), 3);
}

TEST_F(VisualDisplay, LowLimitZeroLeavesValueReadOne) {
    poke(0x2E, 0x00);
    poke(0x2D, 0x00);
    ShowGaugeLimits();
    g().setCaption(QStringLiteral("old"));
    ShowVccp1(1);
    EXPECT_EQ(marker(3), 3.586 / 255 + 0.014);
    poke(0x21, 0);
    ShowVccp1(0);  // the reading is converted as read: 0 stays 0
    EXPECT_EQ(g().GaugeReading(), 0.014);
    EXPECT_EQ(g().Caption(), QStringLiteral("0.014V"));
}

TEST_F(VisualDisplay, ExternalTemperatureLimits) {
    struct Case {
        int low, high;
        double lowDeg, highDeg;
    };
    const Case cases[] = {{0xEC, 0xF6, -20, -10}, {0xEC, 0x50, -20, 80}};
    for (const auto& c : cases) {
        poke(0x38, c.low);
        poke(0x37, c.high);
        g().setCaption(QStringLiteral("before"));
        choose(5);
        EXPECT_EQ(marker(2), c.lowDeg);
        EXPECT_EQ(marker(3), c.highDeg);
        for (int b : {0, 1}) EXPECT_EQ(band(b), std::make_pair(c.lowDeg, c.highDeg));
        EXPECT_EQ(g().Caption(), QStringLiteral("before"));
        EXPECT_EQ(g().ScaleMax(), 127);
        EXPECT_EQ(g().ScaleMin(), -128);
    }
}

TEST_F(VisualDisplay, InternalCaptionWaitsForTick) {
    poke(0x27, 0x80);
    g().setCaption(QStringLiteral("35C"));
    choose(6);
    EXPECT_EQ(g().Caption(), QStringLiteral("35C"));
    ShowItem(SelectedChannel, 0);
    EXPECT_EQ(g().Caption(), QStringLiteral("-128C"));
    EXPECT_EQ(g().GaugeReading(), -128);
    EXPECT_EQ(RegisterAddress, 0x27);
}

TEST_F(VisualDisplay, Fan1AsAnalogInput) {
    Fan1IsFan = 0;
    poke(0x1A, 0x40);
    poke(0x3B, 0xC0);
    poke(0x28, 255);
    ShowGaugeLimits();
    ShowFan1(1);
    EXPECT_EQ(marker(2), 2.49 / 255 * 0x40 + 0.01);
    EXPECT_EQ(marker(3), 2.49 / 255 * 0xC0 + 0.01);
    EXPECT_EQ(g().Caption(), QStringLiteral("2.500V"));
    EXPECT_EQ(Fan1Divisor, 1);  // no divisor read for an analog input
}

TEST_F(VisualDisplay, Fan1DivisorFourFromRegister) {
    poke(0x47, 0x20);
    poke(0x3B, 0x00);
    poke(0x28, 0xFF);
    g().setGaugeElement(3);
    g().setElementValue(1234);
    ShowFan1(1);
    EXPECT_EQ(Fan1Divisor, 4);
    EXPECT_EQ(g().GaugeElement(), 2);
    EXPECT_EQ(marker(2), 10227);
    EXPECT_EQ(marker(3), 1234);  // no high marker for a fan
    EXPECT_EQ(g().Caption(), QStringLiteral("1323RPM"));
}

TEST_F(VisualDisplay, Fan2OverRangeCount) {
    poke(0x29, 0x64);
    ShowFan2(0);
    EXPECT_EQ(g().Caption(), QStringLiteral("10000RPM"));
    EXPECT_EQ(ValueRead, 135);
    EXPECT_EQ(Fan2Divisor, 1);  // mode 0 reads no divisor
}

TEST_F(VisualDisplay, ReadingOnlyModeTouchesNoLimits) {
    poke(0x24, 192);
    ShowGaugeLimits();
    for (int e : {2, 3}) {
        g().setGaugeElement(static_cast<int16_t>(e));
        g().setElementValue(7.5);
    }
    g().setGaugeElement(1);
    Show12V(0);
    EXPECT_EQ(g().GaugeElement(), 1);
    EXPECT_EQ(g().Caption(), QStringLiteral("12.062V"));
    EXPECT_EQ(marker(2), 7.5);
    EXPECT_EQ(marker(3), 7.5);
}

TEST_F(VisualDisplay, ExternalTwoRoutines) {
    D2Mode = 1;
    poke(0x2C, 0xF6);
    poke(0x2B, 0x3C);
    poke(0x20, 0xFF);
    g().setCaption(QStringLiteral("x"));
    choose(14);
    EXPECT_EQ(marker(2), -10);
    EXPECT_EQ(marker(3), 60);
    EXPECT_EQ(g().Caption(), QStringLiteral("x"));
    read_externaltemp2_bargraph_stats(0);
    EXPECT_EQ(g().Caption(), QStringLiteral("-1C"));
    // The routine a tick picks for item 14 shows the reading and leaves the limits.
    poke(0x20, 0x05);
    poke(0x2C, 0x00);
    ShowItem(14, 0);
    EXPECT_EQ(g().Caption(), QStringLiteral("5C"));
    EXPECT_EQ(marker(2), -10);
}

TEST_F(VisualDisplay, TickRoutinePerItem) {
    struct Case {
        int item;
        uint8_t fan1, vcc3v3;
        int lastRegister;
        const char* caption;
    };
    poke(0x28, 255);
    poke(0x22, 192);
    poke(0x26, 0x19);
    const Case cases[] = {
        {3, 1, 1, 0x28, "5294RPM"}, {3, 0, 1, 0x28, "2.500V"},  {5, 1, 1, 0x26, "25C"},
        {10, 1, 1, 0x22, "3.317V"}, {10, 1, 0, 0x22, "5.026V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Fan1IsFan = c.fan1;
        VccIs3V3 = c.vcc3v3;
        ShowItem(c.item, 0);
        EXPECT_EQ(RegisterAddress, c.lastRegister);
        EXPECT_EQ(g().Caption(), QString::fromLatin1(c.caption));
    }
    for (int item : {0, 13, 15}) {
        RegisterAddress = 0x77;
        g().setCaption(QStringLiteral("kept"));
        ShowItem(item, 0);
        EXPECT_EQ(RegisterAddress, 0x77) << item;
        EXPECT_EQ(g().Caption(), QStringLiteral("kept"));
    }
}

// ---- Gauge styles -------------------------------------------------------------------------------

struct Style {
    struct El {
        int32_t visible;
        double crossStart, crossEnd, markerSize;
        bool operator==(const El&) const = default;
    };
    El el[4];
    bool a, b;
    double fraction;
    int16_t setting;
    bool operator==(const Style&) const = default;
};

Style styleOf(LGAUGELib::LGauge& g) {
    Style s{};
    const int16_t keep = g.GaugeElement();
    for (int16_t e = 0; e < 4; ++e) {
        g.setGaugeElement(e);
        s.el[e] = {g.ElementVisible(), g.ElementCrossStart(), g.ElementCrossEnd(), g.MarkerSize()};
    }
    g.setGaugeElement(keep);
    s.a = g.TwoLimitOptionA();
    s.b = g.TwoLimitOptionB();
    s.fraction = g.TwoLimitFraction();
    s.setting = g.TwoLimitSetting();
    return s;
}

TEST_F(VisualDisplay, GaugeStyles) {
    g().setTwoLimitFraction(0.3);
    g().setTwoLimitSetting(5);
    ShowGaugeFanLimit();
    EXPECT_EQ(g().GaugeElement(), 2);
    const Style fan = styleOf(g());
    EXPECT_EQ(fan.el[0].visible, 0);
    EXPECT_EQ(fan.el[1].visible, 0);
    EXPECT_EQ(fan.el[3], (Style::El{0, 1, 1, 0}));
    EXPECT_EQ(fan.el[2], (Style::El{1, 0, 1, 0.06}));
    EXPECT_FALSE(fan.a);
    EXPECT_FALSE(fan.b);
    EXPECT_EQ(fan.fraction, 0.3);  // left alone
    EXPECT_EQ(fan.setting, 5);

    ShowGaugeLimits();
    EXPECT_EQ(g().GaugeElement(), 3);
    const Style two = styleOf(g());
    EXPECT_EQ(two.el[0].visible, 1);
    EXPECT_EQ(two.el[0].crossStart, 0.91);
    EXPECT_EQ(two.el[0].crossEnd, 1);
    EXPECT_EQ(two.el[1].visible, 1);
    EXPECT_EQ(two.el[1].crossStart, 0);
    EXPECT_EQ(two.el[1].crossEnd, 0.12);
    EXPECT_EQ(two.el[2], (Style::El{1, 0, 1, 0.06}));
    EXPECT_EQ(two.el[3], (Style::El{1, 0, 1, 0.06}));
    EXPECT_TRUE(two.a);
    EXPECT_TRUE(two.b);
    EXPECT_EQ(two.fraction, 0.47);
    EXPECT_EQ(two.setting, 0);

    ShowGaugeLimits();
    EXPECT_EQ(styleOf(g()), two);
    ShowGaugeFanLimit();
    ShowGaugeFanLimit();
    Style fanAgain = styleOf(g());
    fanAgain.fraction = fan.fraction;
    fanAgain.setting = fan.setting;
    EXPECT_EQ(fanAgain, fan);
}

// ---- Selection: gauge set-up ----------------------------------------------------------------------

TEST_F(VisualDisplay, GaugeSetUpPerEntry) {
    struct Case {
        int item;
        uint8_t fan1, fan2, vcc3v3;
        bool fanStyle;
        int decimals;
        double scaleMax, scaleMin;
        int valueRegister;
    };
    const Case cases[] = {
        {3, 1, 1, 1, true, 0, 10000, 2657, 0x28}, {3, 0, 1, 1, false, 3, 2.49, 0, 0x28},
        {4, 1, 1, 1, true, 0, 10000, 2657, 0x29}, {4, 1, 0, 1, false, 3, 2.49, 0, 0x29},
        {5, 1, 1, 1, false, 0, 127, -128, 0x37},  {6, 1, 1, 1, false, 0, 127, -128, 0x39},
        {7, 1, 1, 1, false, 3, 3.586, 0, 0x25},   {8, 1, 1, 1, false, 3, 3.586, 0, 0x21},
        {9, 1, 1, 1, false, 3, 3.32, 0, 0x20},    {10, 1, 1, 1, false, 3, 4.383, 0, 0x22},
        {10, 1, 1, 0, false, 3, 6.64, 0, 0x22},   {11, 1, 1, 1, false, 3, 6.64, 0, 0x23},
        {12, 1, 1, 1, false, 3, 15.938, 0, 0x24}, {14, 1, 1, 1, false, 0, 127, -128, 0x2B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Fan1IsFan = c.fan1;
        Fan2IsFan = c.fan2;
        VccIs3V3 = c.vcc3v3;
        choose(c.item);
        EXPECT_EQ(SelectedChannel, c.item);
        EXPECT_EQ(g().ScaleMax(), c.scaleMax);
        EXPECT_EQ(g().ScaleMin(), c.scaleMin);
        const Style st = styleOf(g());
        for (int e : {0, 1, 3}) EXPECT_EQ(st.el[e].visible, c.fanStyle ? 0 : 1) << "element " << e;
        EXPECT_EQ(st.el[2].visible, 1);
        g().setGaugeElement(2);
        EXPECT_EQ(g().MarkerDecimals(), c.decimals);
        if (!c.fanStyle) {
            g().setGaugeElement(3);
            EXPECT_EQ(g().MarkerDecimals(), c.decimals);
        }
        EXPECT_EQ(RegisterAddress, c.valueRegister);  // the routine ran with mode 1
    }
}

TEST_F(VisualDisplay, VccScaleChoosesConversion) {
    poke(0x22, 192);
    VccIs3V3 = 0;
    choose(10);
    EXPECT_EQ(g().Caption(), QStringLiteral("5.026V"));
    VccIs3V3 = 1;
    choose(10);
    EXPECT_EQ(g().Caption(), QStringLiteral("3.317V"));
}

TEST_F(VisualDisplay, HeadingLeavesGaugeAndChannelLeavesChart) {
    choose(12);
    const double scale = g().ScaleMax();
    choose(1);
    EXPECT_EQ(SelectedChannel, 12);
    EXPECT_EQ(g().ScaleMax(), scale);
    EXPECT_EQ(ChartMode, 1);
    s().setLegendIndex(0);
    choose(6);
    EXPECT_EQ(ChartMode, 1);
    EXPECT_EQ(s().RangeMax(), 16);
    EXPECT_EQ(s().LegendCount(), 9);
}

// ---- Selection: chart views ---------------------------------------------------------------------

TEST_F(VisualDisplay, ChannelBeforeAnyHeadingClearsChart) {
    s().AddSample(0, 20);
    choose(12);
    EXPECT_EQ(s().samplesInSpan(0), 0);
    EXPECT_EQ(s().RangeMax(), 125);
    EXPECT_EQ(s().ViewMax(), 125);
    EXPECT_EQ(s().RangeMin(), -128);
    EXPECT_EQ(s().ViewMin(), -128);
    EXPECT_EQ(s().LegendCount(), 0);
    EXPECT_EQ(ChartMode, 0);
    // Still no legend text: the next choice clears again.
    s().AddSample(0, 20);
    choose(8);
    EXPECT_EQ(s().samplesInSpan(0), 0);
}

TEST_F(VisualDisplay, ViewRanges) {
    struct Case {
        int item;
        int16_t rangeMin, viewMin, rangeMax, viewMax;
    };
    const Case cases[] = {
        {0, -128, 0, 125, 50}, {1, 0, 0, 16, 16}, {2, 2000, 3000, 10000, 10000}, {0, -128, 0, 125, 50}};
    for (const auto& c : cases) {
        s().AddSample(1, 3);
        choose(c.item);
        EXPECT_EQ(ChartMode, c.item);
        EXPECT_EQ(s().RangeMin(), c.rangeMin);
        EXPECT_EQ(s().ViewMin(), c.viewMin);
        EXPECT_EQ(s().RangeMax(), c.rangeMax);
        EXPECT_EQ(s().ViewMax(), c.viewMax);
        EXPECT_EQ(s().ChartState(), 0);
        EXPECT_EQ(s().samplesInSpan(1), 0);
    }
}

struct LegendPlace {
    const char* text;
    int16_t trace;
    double top;
};

const LegendPlace Places[] = {
    {"Internal Temperature", 0, 0.05},
    {"External Temperature 1", 1, 0.1},
    {"External Temperature 2", 2, 0.15},
    {"Vccp1", 3, 0.05},
    {"Vccp2", 7, 0.1},
    {"Vcc", 4, 0.15},
    {"12V", 6, 0.2},
    {"5V", 5, 0.25},
    {"2.5V", 2, 0.3},
    {"AIN 1", 0, 0.35},
    {"AIN 2", 1, 0.4},
    {"Fan 1", 0, 0.05},
    {"Fan 2", 1, 0.1},
};

TEST_F(VisualDisplay, LegendTables) {
    struct Case {
        int item;
        uint8_t fan1, fan2, d2;
        std::vector<const char*> texts;  // entries 0 .. LegendCount - 1
        double left;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, 1, 0, {"Temperature", "", "Internal Temperature", "External Temperature 1", ""}, 0.81},
        {0, 1, 1, 1, {"Temperature", "", "Internal Temperature", "External Temperature 1", "External Temperature 2"}, 0.81},
        {1, 1, 1, 0, {"Voltage", "Vccp1", "Vccp2", "Vcc", "12V", "5V", "2.5V", "", ""}, 0.91},
        {1, 0, 1, 0, {"Voltage", "Vccp1", "Vccp2", "Vcc", "12V", "5V", "2.5V", "AIN 1", ""}, 0.91},
        {1, 1, 0, 0, {"Voltage", "Vccp1", "Vccp2", "Vcc", "12V", "5V", "2.5V", "", "AIN 2"}, 0.91},
        {1, 0, 0, 1, {"Voltage", "Vccp1", "Vccp2", "Vcc", "12V", "5V", "2.5V", "AIN 1", "AIN 2"}, 0.91},
        {2, 1, 1, 0, {"R P M", "", "Fan 1", "Fan 2"}, 0.91},
        {2, 0, 1, 0, {"R P M", "", "", "Fan 2"}, 0.91},
        {2, 1, 0, 0, {"R P M", "", "Fan 1", ""}, 0.91},
        {2, 0, 0, 0, {"R P M", "", "", ""}, 0.91},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.item << " fans " << int(c.fan1) << int(c.fan2) << " d2 "
                                        << int(c.d2));
        Fan1IsFan = c.fan1;
        Fan2IsFan = c.fan2;
        D2Mode = c.d2;
        // A text left from another view must not survive.
        for (int16_t k = 0; k < 16; ++k) {
            s().setLegendIndex(k);
            s().setCaption(QStringLiteral("stale"));
        }
        choose(c.item);
        ASSERT_EQ(s().LegendCount(), static_cast<int16_t>(c.texts.size()));
        for (int16_t k = 0; k < s().LegendCount(); ++k) {
            s().setLegendIndex(k);
            EXPECT_EQ(s().Caption(), QString::fromLatin1(c.texts[k])) << "entry " << k;
            for (const auto& p : Places) {
                if (s().Caption() != QString::fromLatin1(p.text)) continue;
                EXPECT_EQ(s().LegendTop(), p.top) << p.text;
                EXPECT_EQ(s().LegendLeft(), c.left) << p.text;
                const vb::OLE_COLOR colour = s().LegendColor();
                s().setTraceIndex(p.trace);
                EXPECT_EQ(colour, s().TraceColor()) << p.text;
            }
        }
    }
}

TEST_F(VisualDisplay, FanViewReadsDivisorsWhateverTheMode) {
    Fan1IsFan = Fan2IsFan = 0;
    poke(0x47, 0xB5);
    choose(2);
    EXPECT_EQ(Fan1Divisor, 8);
    EXPECT_EQ(Fan2Divisor, 4);
    EXPECT_EQ(ValueRead, 0x80);
    EXPECT_EQ(RegisterAddress, 0x47);
}

// ---- The list's colours -------------------------------------------------------------------------

class VisualList : public VisualDisplay {
protected:
    uint32_t colour(int i) { return w.visualList[i]->ForeColor(); }
    void move(int i) { visualdisplaytext_MouseMove(static_cast<int16_t>(i), 0, 0, 0, 0); }
    void click(int i) { visualdisplaytext_Click(static_cast<int16_t>(i)); }
};

TEST_F(VisualList, HoverFollowsTheMouse) {
    w.setMousePointer(vb::vbDefault);
    move(11);
    EXPECT_EQ(colour(11), MarkHover);
    EXPECT_EQ(w.MousePointer(), vb::vbCustom);
    EXPECT_EQ(HoverItem, 11);
    move(12);
    EXPECT_EQ(colour(11), VisualPlain);
    EXPECT_EQ(colour(12), MarkHover);
    EXPECT_EQ(SelectedVisualItem, 12);
    EXPECT_EQ(HoverItem, 12);
}

TEST_F(VisualList, ClickSequences) {
    move(12);
    click(12);
    EXPECT_EQ(colour(12), MarkSelectedHover);
    EXPECT_TRUE(w.timer->Enabled());
    EXPECT_EQ(w.timer->Interval(), 1);
    move(11);
    EXPECT_EQ(colour(12), MarkSelected);
    EXPECT_EQ(colour(11), MarkHover);
    move(12);
    EXPECT_EQ(colour(12), MarkSelectedHover);
    move(6);
    EXPECT_EQ(colour(12), MarkSelected);
    // Clicking the hovered "Internal" while "+12V" is selected.
    click(6);
    EXPECT_EQ(colour(12), VisualPlain);
    EXPECT_EQ(colour(6), MarkSelectedHover);
    EXPECT_EQ(SelectedChannel, 6);
    EXPECT_EQ(g().ScaleMin(), -128);
    // A heading click leaves the channel's colour and greys no longer.
    EXPECT_EQ(colour(0), VisualGrey);
    move(2);
    click(2);
    EXPECT_EQ(colour(2), MarkSelectedHover);
    EXPECT_EQ(colour(0), VisualPlain);
    EXPECT_EQ(colour(1), VisualPlain);
    EXPECT_EQ(colour(6), MarkSelected);
    EXPECT_EQ(ChartMode, 2);
    // Clicking the yellow entry again: colours unchanged, the view set up anew, polling goes on.
    w.timer->setEnabled(false);
    s().AddSample(0, 5000);
    click(2);
    EXPECT_EQ(colour(2), MarkSelectedHover);
    EXPECT_EQ(colour(6), MarkSelected);
    EXPECT_EQ(colour(0), VisualPlain);
    EXPECT_EQ(s().samplesInSpan(0), 0);
    EXPECT_TRUE(w.timer->Enabled());
}

TEST_F(VisualList, ProgramClickWithoutMouse) {
    // Entering the tab clicks "Voltage" and "+12V" while the mouse is elsewhere.
    click(1);
    click(12);
    EXPECT_EQ(colour(1), MarkHover);
    EXPECT_EQ(colour(12), MarkHover);
    EXPECT_EQ(colour(0), VisualPlain);  // the grey start is gone
    EXPECT_EQ(ChartMode, 1);
    EXPECT_EQ(SelectedChannel, 12);
}

TEST_F(VisualList, GroupRuleLeavesOtherGroup) {
    w.visualList[8]->setForeColor(MarkSelected);
    w.visualList[1]->setForeColor(MarkSelected);
    w.visualList[14]->setForeColor(MarkHover);  // hidden entries are set plain too
    SelectedVisualItem = 5;
    HighlightVisualItem();
    for (int i : {3, 4, 6, 7, 8, 9, 10, 11, 12, 14}) EXPECT_EQ(colour(i), VisualPlain) << i;
    EXPECT_EQ(colour(1), MarkSelected);
    SelectedVisualItem = 13;
    w.visualList[8]->setForeColor(MarkSelected);
    HighlightVisualItem();
    EXPECT_EQ(colour(8), MarkSelected);
}

}  // namespace
