// The strip chart: members, legend, trace colours, the bounded history, the per-column drawing
// and the coalesced repaints.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <set>

#include "controls/STRIPLib.h"

namespace {

using STRIPLib::Strip;

class Chart : public ::testing::Test {
protected:
    void SetUp() override {
        s.resize(640, 300);
        s.setClock([this] { return clock; });
    }
    QImage render() {
        QImage img(s.size(), QImage::Format_RGB32);
        s.render(&img);
        return img;
    }
    int64_t clock = 0;
    Strip s;
};

TEST_F(Chart, RangesViewAndStateReadBackAsWritten) {
    s.setRangeMin(-128);
    s.setViewMin(0);
    s.setRangeMax(125);
    s.setViewMax(50);
    EXPECT_EQ(s.RangeMin(), -128);
    EXPECT_EQ(s.ViewMin(), 0);
    EXPECT_EQ(s.RangeMax(), 125);
    EXPECT_EQ(s.ViewMax(), 50);
    s.setChartState(3);
    s.ClearChart();
    EXPECT_EQ(s.ChartState(), 0);
}

TEST_F(Chart, LegendEntriesKeepTheirValuesAndFollowTheSelection) {
    EXPECT_EQ(s.Caption(), QString());  // nothing set up yet
    s.setLegendCount(9);
    const struct {
        int16_t entry;
        const char* text;
        int16_t trace;
        double top;
    } rows[] = {{1, "Vccp1", 3, 0.05}, {2, "Vccp2", 7, 0.1}, {8, "AIN 2", 1, 0.4}};
    for (const auto& r : rows) {
        s.setLegendIndex(r.entry);
        s.setCaption(QString::fromLatin1(r.text));
        s.setTraceIndex(r.trace);
        s.setLegendColor(s.TraceColor());
        s.setLegendTop(r.top);
        s.setLegendLeft(0.91);
    }
    s.setLegendIndex(0);
    s.setCaption(QStringLiteral("Voltage"));
    for (const auto& r : rows) {
        s.setLegendIndex(r.entry);
        s.setTraceIndex(r.trace);
        EXPECT_EQ(s.Caption(), QString::fromLatin1(r.text));
        EXPECT_EQ(s.LegendColor(), s.TraceColor());
        EXPECT_EQ(s.LegendTop(), r.top);
        EXPECT_EQ(s.LegendLeft(), 0.91);
    }
    s.setLegendIndex(0);
    EXPECT_EQ(s.Caption(), QStringLiteral("Voltage"));
    s.setLegendIndex(5);
    EXPECT_EQ(s.Caption(), QString());
    EXPECT_EQ(s.LegendCount(), 9);
}

TEST_F(Chart, EightClearlyDistinctTraceColours) {
    std::vector<QColor> colours;
    for (int16_t t = 0; t < STRIPLib::TraceCount; ++t) {
        s.setTraceIndex(t);
        colours.push_back(vb::toQColor(s.TraceColor()));
    }
    for (size_t a = 0; a < colours.size(); ++a)
        for (size_t b = a + 1; b < colours.size(); ++b) {
            const int d = std::abs(colours[a].red() - colours[b].red()) + std::abs(colours[a].green() - colours[b].green()) +
                          std::abs(colours[a].blue() - colours[b].blue());
            EXPECT_GT(d, 90) << a << " vs " << b;
        }
}

TEST_F(Chart, SamplesOutsideTheTracesAreIgnoredAndClearChartRemovesAll) {
    s.AddSample(-1, 5);
    s.AddSample(8, 5);
    s.AddSample(2, 5);
    clock += 1000;
    s.AddSample(2, 6);
    EXPECT_EQ(s.samplesInSpan(2), 2);
    s.ClearChart();
    EXPECT_EQ(s.samplesInSpan(2), 0);
}

TEST_F(Chart, HistoryIsBoundedAndOldSamplesScrollOut) {
    const size_t before = s.MemoryBytes();
    for (int i = 0; i < 1'000'000; ++i) {  // 1000 s at 1 kHz
        clock = int64_t(i) * 1000;
        s.AddSample(0, i % 100);
    }
    EXPECT_EQ(s.MemoryBytes(), before);
    EXPECT_NEAR(s.samplesInSpan(0), 60'000, 20);  // the last minute
    clock += 61'000'000;
    EXPECT_EQ(s.samplesInSpan(0), 0);
}

// The colour of trace t drawn, as found in the image.
bool hasColour(const QImage& img, int x, int y0, int y1, QColor c) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
        const QColor p = img.pixelColor(x, y);
        if (std::abs(p.red() - c.red()) < 60 && std::abs(p.green() - c.green()) < 60 && std::abs(p.blue() - c.blue()) < 60)
            return true;
    }
    return false;
}

TEST_F(Chart, EachColumnIsDrawnFromTheMinimumToTheMaximumOfItsSamples) {
    s.setViewMin(0);
    s.setViewMax(16);
    clock = 120'000'000;
    // A thousand samples within one column, swinging between 2 and 14.
    for (int i = 0; i < 1000; ++i) {
        clock += 10;
        s.AddSample(4, i % 2 ? 14.0 : 2.0);
    }
    s.setTraceIndex(4);
    const QColor c = vb::toQColor(s.TraceColor());
    const QImage img = render();
    const QRect pr = s.plotRect();
    const int x = pr.right();
    auto yOf = [&](double v) { return int(pr.bottom() + 1 - v / 16.0 * pr.height()); };
    int covered = 0;
    for (int y = yOf(13.5); y <= yOf(2.5); ++y) covered += hasColour(img, x, y, y, c) || hasColour(img, x - 1, y, y, c);
    EXPECT_GT(covered, (yOf(2.5) - yOf(13.5)) * 9 / 10);
    // A trace without samples draws nothing.
    s.setTraceIndex(0);
    const QColor none = vb::toQColor(s.TraceColor());
    int found = 0;
    for (int xx = pr.left() + 2; xx < pr.right() - 2; xx += 3) found += hasColour(img, xx, pr.top() + 2, pr.bottom() - 2, none);
    EXPECT_EQ(found, 0);
}

TEST_F(Chart, AnEmptyLegendTextShowsNothing) {
    s.setViewMax(16);
    s.setLegendCount(2);
    s.setLegendIndex(1);
    s.setCaption(QString());
    s.setLegendColor(vb::RGB(255, 0, 255));
    s.setLegendTop(0.5);
    s.setLegendLeft(0.5);
    const QImage blank = render();
    s.setCaption(QStringLiteral("MMMM"));
    const QImage withText = render();
    EXPECT_NE(blank, withText);
    s.setCaption(QString());
    EXPECT_EQ(render(), blank);
}

TEST(StripRepaints, ManySamplesBetweenFramesCostOnePaint) {
    Strip s;
    s.resize(400, 200);
    s.show();
    vb::PumpEvents(30);
    const int64_t before = s.paintCount();
    QElapsedTimer t;
    t.start();
    // Samples arrive continuously for about 200 ms, as from a 1 ms polling timer.
    while (t.elapsed() < 200) {
        for (int i = 0; i < 50; ++i) s.AddSample(static_cast<int16_t>(i % 3), i);
        QCoreApplication::processEvents();
    }
    vb::PumpEvents(40);
    const int64_t paints = s.paintCount() - before;
    EXPECT_GE(paints, 3);
    EXPECT_LE(paints, 18);  // at most about 60 a second
}

}  // namespace
