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
            const int d = std::abs(colours[a].red() - colours[b].red()) +
                          std::abs(colours[a].green() - colours[b].green()) +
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
        if (std::abs(p.red() - c.red()) < 60 && std::abs(p.green() - c.green()) < 60 &&
            std::abs(p.blue() - c.blue()) < 60)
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
    for (int xx = pr.left() + 2; xx < pr.right() - 2; xx += 3)
        found += hasColour(img, xx, pr.top() + 2, pr.bottom() - 2, none);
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
    // Samples arrive continuously for about 200 ms, as from a 1 ms polling timer, each one
    // beyond what its column shows.
    int n = 0;
    while (t.elapsed() < 200) {
        for (int i = 0; i < 50; ++i, ++n) s.AddSample(static_cast<int16_t>(i % 3), n);
        QCoreApplication::processEvents();
    }
    vb::PumpEvents(40);
    const int64_t paints = s.paintCount() - before;
    EXPECT_GE(paints, 3);
    EXPECT_LE(paints, 18);  // at most about 60 a second
}

// Samples that change nothing drawn (within the extent their column already shows) cost no paint.
TEST(StripRepaints, SamplesWithinTheirColumnsExtentCostNoPaint) {
    int64_t clock = 0;
    Strip s;
    s.setClock([&clock] { return clock; });
    s.resize(400, 200);
    s.show();
    // At the start of a column (columns span 6000 / width slots of 10 ms).
    const int64_t w = s.plotRect().width();
    clock = (100 * 6000 + w - 1) / w * 10'000 + 1'000;
    s.AddSample(1, 2.0);
    s.AddSample(1, 8.0);
    vb::PumpEvents(40);
    const int64_t before = s.paintCount();
    for (int i = 0; i < 200; ++i) {
        clock += 100;  // 20 ms in all: within one column
        s.AddSample(1, 2.0 + (i % 7));
        QCoreApplication::processEvents();
    }
    vb::PumpEvents(40);
    EXPECT_EQ(s.paintCount(), before);
    s.AddSample(1, 9.0);  // beyond the column's extent
    vb::PumpEvents(40);
    EXPECT_EQ(s.paintCount(), before + 1);
}

// A fresh chart whose clock starts at 0 draws, in its first minute, only the samples added: no
// line from 0 to the first sample.
TEST_F(Chart, TheFirstMinuteDrawsOnlyTheSamplesAdded) {
    s.setViewMin(0);
    s.setViewMax(16);
    for (clock = 0; clock < 3'000'000; clock += 10'000) s.AddSample(1, 12.0);
    s.setTraceIndex(1);
    const QColor c = vb::toQColor(s.TraceColor());
    const QImage img = render();
    const QRect pr = s.plotRect();
    auto yOf = [&](double v) { return int(pr.bottom() + 1 - v / 16.0 * pr.height()); };
    int below = 0, at = 0;
    for (int x = pr.left(); x <= pr.right(); ++x) {
        below += hasColour(img, x, yOf(11.0), pr.bottom(), c);
        at += hasColour(img, x, yOf(12.0) - 1, yOf(12.0) + 1, c);
    }
    EXPECT_EQ(below, 0);
    EXPECT_GE(at, pr.width() * 3 / 60 - 2);  // three seconds of the minute
    EXPECT_LE(at, pr.width() * 3 / 60 + 2);
}

// The legend keeps its texts, colours and positions, and no trace runs under a legend text, also
// where a reading sits exactly on a legend row (External 1 at 45 C in the temperature view).
TEST_F(Chart, NoTraceCrossesALegendText) {
    s.resize(370, 380);
    s.setViewMin(0);
    s.setViewMax(50);
    s.setLegendCount(5);
    s.setLegendIndex(0);
    s.setCaption(QStringLiteral("Temperature"));
    const struct {
        int16_t entry;
        const char* text;
        int16_t trace;
        double top, value;
    } rows[] = {{2, "Internal Temperature", 0, 0.05, 47.5},
                {3, "External Temperature 1", 1, 0.1, 45},
                {4, "External Temperature 2", 2, 0.15, 42.5}};
    for (const auto& r : rows) {
        s.setLegendIndex(r.entry);
        s.setCaption(QString::fromLatin1(r.text));
        s.setTraceIndex(r.trace);
        s.setLegendColor(s.TraceColor());
        s.setLegendTop(r.top);
        s.setLegendLeft(0.81);
    }
    clock = 100'000'000;
    const QImage empty = render();
    for (int i = 0; i < 6000; ++i, clock += 10'000)
        for (const auto& r : rows) s.AddSample(r.trace, r.value);
    const QImage full = render();
    const QRect pr = s.plotRect();
    auto yOf = [&](double v) { return int(pr.bottom() + 1 - v / 50.0 * pr.height()); };
    for (const auto& r : rows) {
        const QRect text = s.legendRect(r.entry);
        ASSERT_FALSE(text.isEmpty()) << r.text;
        EXPECT_EQ(text.top(), s.chartRect().top() + int(r.top * s.chartRect().height())) << r.text;
        EXPECT_GT(text.left(), pr.right()) << r.text;
        // The legend text is drawn exactly as without samples, and its trace reaches the newest data.
        const QRect box = text.adjusted(-2, -1, 2, 1);
        EXPECT_EQ(full.copy(box), empty.copy(box)) << r.text;
        s.setTraceIndex(r.trace);
        EXPECT_TRUE(hasColour(full, pr.right(), yOf(r.value) - 1, yOf(r.value) + 1, vb::toQColor(s.TraceColor())))
            << r.text;
        bool coloured = false;
        for (int x = text.left(); x < text.left() + 8; ++x)
            coloured = coloured || hasColour(full, x, text.top(), text.bottom(), vb::toQColor(s.TraceColor()));
        EXPECT_TRUE(coloured) << r.text;
    }
    // The title heads the traces: none runs under it either.
    const QRect title = s.legendRect(0).adjusted(-2, -1, 2, 1);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_LT(title.bottom(), pr.top());
    EXPECT_EQ(full.copy(title), empty.copy(title));
    full.save(QStringLiteral(QVM_BUILD_DIR "/strip_legend.png"));
}

}  // namespace
