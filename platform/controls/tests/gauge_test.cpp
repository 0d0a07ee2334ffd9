// The limit gauge: selection and read-back, the scale, drags of markers and bands.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

#include "controls/LGAUGELib.h"
#include "controls/vb.h"

namespace {

using LGAUGELib::LGauge;

// Tests the limit gauge by writing and reading its members, by dragging with made-up mouse events
// and by counting paints. The fixture sets up one gauge, then records its moving and moved signals
// in order, together with what the handler could read at that moment. Per-element members work on
// whichever element is selected, so the selection is state shared by the test, its helpers and the
// gauge's own drag handling. Drags are given in scale values, which pixelOf turns into positions,
// so the tests do not depend on the track's exact layout.
void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A +12V gauge in the two-limit style: markers at 10.725 and 13.247, both bands between them.
class Gauge : public ::testing::Test {
protected:
    void SetUp() override {
        g.resize(440, 160);
        // Start and end of each element across the track, as fractions from its top. The bands
        // keep to the edges, 0.91 to 1 and 0 to 0.12, so a drag along the middle meets the markers
        // alone.
        const double cross[4][2] = {{0.91, 1}, {0, 0.12}, {0, 1}, {0, 1}};
        for (int16_t e = 0; e < 4; ++e) {
            g.setGaugeElement(e);
            g.setElementCrossStart(cross[e][0]);
            g.setElementCrossEnd(cross[e][1]);
            g.setElementVisible(1);
            if (e >= 2) {
                g.setMarkerSize(0.06);
                g.setMarkerDecimals(3);
            }
        }
        g.setScaleMax(15.938);
        g.setScaleMin(0);
        setMarker(2, 10.725);
        setMarker(3, 13.247);
        for (int16_t b = 0; b < 2; ++b) {
            g.setGaugeElement(b);
            g.setBandStart(10.725);
            g.setBandEnd(13.247);
        }
        // Leaves band 1 selected. A handler that then finds 2 or 0 selected shows that the gauge
        // itself selected the dragged element.
        g.setGaugeElement(1);
        QObject::connect(&g, &LGauge::ElementMoving, [this] {
            events.push_back("moving");
            elementInHandler = g.GaugeElement();
            // Elements 2 and 3 are markers with a single value; a band is followed by its start.
            valueInHandler = g.GaugeElement() >= 2 ? g.ElementValue() : g.BandStart();
            // Runs after the recording, so valueInHandler keeps the dragged value even if the
            // test's hook rewrites it.
            if (onMoving) onMoving();
        });
        QObject::connect(&g, &LGauge::ElementMoved, [this] { events.push_back("moved"); });
    }
    void setMarker(int16_t e, double v) {
        g.setGaugeElement(e);
        g.setElementValue(v);
    }
    // Changes the selection as a side effect, so a test that checks GaugeElement has to do so
    // before calling this.
    double marker(int16_t e) {
        g.setGaugeElement(e);
        return g.ElementValue();
    }
    // Drags from the value `from` to each value of `to` along the middle of the track (or at y).
    void drag(double from, std::initializer_list<double> to, double y = -1) {
        if (y < 0) y = g.trackRect().center().y();
        mouse(&g, QEvent::MouseButtonPress, QPointF(g.pixelOf(from), y), Qt::LeftButton, Qt::LeftButton);
        // The release happens at the last point reached; with an empty list that is the press
        // position, which makes a press without a move.
        double last = from;
        for (double v : to) {
            mouse(&g, QEvent::MouseMove, QPointF(g.pixelOf(v), y), Qt::NoButton, Qt::LeftButton);
            last = v;
        }
        mouse(&g, QEvent::MouseButtonRelease, QPointF(g.pixelOf(last), y), Qt::LeftButton, Qt::NoButton);
    }
    // The scale value that one pixel covers, used as the tolerance for values that have passed
    // through a mouse position.
    double pixelValue() const { return (g.ScaleMax() - g.ScaleMin()) / g.trackRect().width(); }

    LGauge g;
    std::vector<std::string> events;
    int elementInHandler = -1;
    double valueInHandler = 0;
    std::function<void()> onMoving;
};

TEST_F(Gauge, PerElementMembersActOnTheSelectedElementAndReadBackAsWritten) {
    const struct {
        int16_t e;
        double value, start, end, cs, ce, size;
        int16_t decimals;
        int32_t visible;
    } rows[] = {
        {0, 1.5, 2.25, 3.125, 0.91, 1.0, 0.0, 0, 1},
        {1, 4.5, 5.5, 6.5, 0.0, 0.12, 0.0, 1, 0},
        {2, 7.0625, 0, 0, 0.0, 1.0, 0.06, 3, 1},
        {3, 8.5, 0, 0, 0.2, 0.8, 0.0, 0, 0},
    };
    // All rows are written before the first is read, so a member stored once for the whole gauge
    // would come back with row 3's value and fail.
    for (const auto& r : rows) {
        g.setGaugeElement(r.e);
        g.setElementValue(r.value);
        g.setBandStart(r.start);
        g.setBandEnd(r.end);
        g.setElementCrossStart(r.cs);
        g.setElementCrossEnd(r.ce);
        g.setMarkerSize(r.size);
        g.setMarkerDecimals(r.decimals);
        g.setElementVisible(r.visible);
    }
    for (const auto& r : rows) {
        g.setGaugeElement(r.e);
        EXPECT_EQ(g.GaugeElement(), r.e);
        // Exact comparison on purpose: 7.0625 must come back whole although element 2 has three
        // decimals, so a value written by the program is not rounded.
        EXPECT_EQ(g.ElementValue(), r.value);
        EXPECT_EQ(g.BandStart(), r.start);
        EXPECT_EQ(g.BandEnd(), r.end);
        EXPECT_EQ(g.ElementCrossStart(), r.cs);
        EXPECT_EQ(g.ElementCrossEnd(), r.ce);
        EXPECT_EQ(g.MarkerSize(), r.size);
        EXPECT_EQ(g.MarkerDecimals(), r.decimals);
        EXPECT_EQ(g.ElementVisible(), r.visible);
    }
    // No such element: reads 0, writes change nothing.
    g.setGaugeElement(7);
    // The number itself is kept even though no element has it.
    EXPECT_EQ(g.GaugeElement(), 7);
    g.setElementValue(99);
    EXPECT_EQ(g.ElementValue(), 0);
    // Element 3 still holds 8.5, so the write of 99 did not fall through to the last real element.
    EXPECT_EQ(marker(3), 8.5);
}

TEST_F(Gauge, GaugeWideMembersReadBack) {
    g.setGaugeReading(12.125);
    g.setCaption(QStringLiteral("12.125V"));
    g.setReadingIndex(1);
    g.setReadingOption(0);
    g.setTwoLimitOptionA(true);
    g.setTwoLimitOptionB(false);
    g.setTwoLimitFraction(0.47);
    g.setTwoLimitSetting(0);
    EXPECT_EQ(g.GaugeReading(), 12.125);
    EXPECT_EQ(g.Caption(), QStringLiteral("12.125V"));
    EXPECT_EQ(g.ReadingIndex(), 1);
    EXPECT_TRUE(g.TwoLimitOptionA());
    EXPECT_FALSE(g.TwoLimitOptionB());
    EXPECT_EQ(g.TwoLimitFraction(), 0.47);
}

TEST_F(Gauge, ScaleMaxWrittenBeforeScaleMinIsAcceptedEvenBelowTheOldMinimum) {
    g.setScaleMax(10000);
    g.setScaleMin(2657);
    // With the maximum written first, the range is upside down until the minimum follows. Both
    // must be held as written: swapping or clamping here would spoil the final scale of 0 to
    // 3.586.
    g.setScaleMax(3.586);  // for a moment below the minimum
    EXPECT_EQ(g.ScaleMax(), 3.586);
    EXPECT_EQ(g.ScaleMin(), 2657);
    EXPECT_FALSE(g.grab().isNull());  // drawing copes
    g.setScaleMin(0);
    EXPECT_EQ(g.ScaleMin(), 0);
    EXPECT_EQ(g.ScaleMax(), 3.586);
}

TEST_F(Gauge, DraggingTheLowMarkerRaisesMovingWithItsValueThenOneMoved) {
    drag(10.725, {9.0, 8.0});
    // Two moves and one release make three events; stopping here also keeps back() from being
    // called on an empty vector.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.back(), "moved");
    EXPECT_EQ(std::count(events.begin(), events.end(), "moved"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "moving"), 2);
    EXPECT_EQ(elementInHandler, 2);
    EXPECT_NEAR(valueInHandler, 8.0, pixelValue());
    EXPECT_EQ(g.GaugeElement(), 2);
    // What the handler read is what the gauge keeps; the release does not alter it.
    EXPECT_EQ(g.ElementValue(), valueInHandler);
    // Times 1000 the value is whole, so a dragged marker snaps to its three decimals.
    EXPECT_EQ(std::round(g.ElementValue() * 1000), g.ElementValue() * 1000);  // in MarkerDecimals
    EXPECT_EQ(marker(3), 13.247);
}

TEST_F(Gauge, TheHandlerMayRewriteTheMovedElementAndTheGaugeKeepsIt) {
    // Stands in for a program that refuses the move. It also leaves another element selected,
    // which must not confuse the drag still in progress.
    onMoving = [this] {
        g.setGaugeElement(2);
        g.setElementValue(12.0 - 1.275);  // a clamp puts the marker back
        g.setGaugeElement(1);
    };
    drag(10.725, {12.5});
    // The drag went to 12.5, but the handler's 10.725 stands; the release must not put the mouse
    // position back.
    EXPECT_EQ(marker(2), 10.725);
    EXPECT_EQ(events, (std::vector<std::string>{"moving", "moved"}));
}

TEST_F(Gauge, DraggingABandMovesItKeepingItsWidth) {
    const double y = g.trackRect().top() + 0.95 * g.trackRect().height();  // band 0 lies at 0.91..1
    drag(12.0, {13.0, 14.0}, y);
    EXPECT_EQ(elementInHandler, 0);
    EXPECT_EQ(events.back(), "moved");
    g.setGaugeElement(0);
    // Held at 12 and let go at 14, the band shifts by 2: 10.725 becomes 12.725. The tolerance is
    // two pixels, as both the press and the release contribute an error.
    EXPECT_NEAR(g.BandStart(), 12.725, 2 * pixelValue());
    EXPECT_NEAR(g.BandEnd() - g.BandStart(), 13.247 - 10.725, 1e-9);
    EXPECT_EQ(marker(2), 10.725);  // the markers are the program's business
    g.setGaugeElement(1);
    // Band 1 covers the same values at the other edge of the track and must stay where it was.
    EXPECT_EQ(g.BandStart(), 10.725);
}

TEST_F(Gauge, ABandDraggedPastTheScaleStopsAtItsEnd) {
    const double y = g.trackRect().top() + 0.95 * g.trackRect().height();
    // The full shift of 8 would put the end at 21.247. It stops at 15.938 and the start at 13.416,
    // so the width of 2.522 is kept.
    drag(12.0, {20.0}, y);
    g.setGaugeElement(0);
    EXPECT_DOUBLE_EQ(g.BandEnd(), 15.938);
    EXPECT_NEAR(g.BandEnd() - g.BandStart(), 13.247 - 10.725, 1e-9);
}

TEST_F(Gauge, APressWithoutAMoveAndHiddenMarkersRaiseNothing) {
    drag(10.725, {});
    EXPECT_TRUE(events.empty());
    g.setGaugeElement(2);
    // The two markers are hidden in different ways, this one by size 0 while still visible, the
    // other by its visible flag; neither may be taken hold of.
    g.setMarkerSize(0);  // the fan style's hidden marker
    g.setGaugeElement(3);
    g.setElementVisible(0);
    for (int16_t b = 0; b < 2; ++b) {
        g.setGaugeElement(b);
        g.setElementVisible(0);
    }
    drag(10.725, {8.0});
    drag(13.247, {14.0});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(marker(2), 10.725);
}

TEST_F(Gauge, GaugeMouseMoveOnEveryMove) {
    int moves = 0;
    QObject::connect(&g, &LGauge::GaugeMouseMove, [&](int16_t, int16_t, float, float) { ++moves; });
    // No button is held, so the signal does not depend on a drag.
    mouse(&g, QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton);
    mouse(&g, QEvent::MouseMove, QPointF(30, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(moves, 2);
}

// Readings written faster than the screen shows them cost at most one paint a frame, and the last
// one is drawn; writes that change nothing drawn cost no paint at all.
TEST_F(Gauge, ReadingsCoalesceToOnePaintAFrameAndTheLastIsDrawn) {
    g.show();
    // Lets the paints that come from showing the widget finish before the count is taken.
    vb::PumpEvents(40);
    int64_t before = g.paintCount();
    QElapsedTimer t;
    t.start();
    double v = 0;
    int64_t atLastWrite = 0;     // paints when the last reading was written
    while (t.elapsed() < 300) {  // a reading every millisecond or so
        v += 0.001;
        g.setGaugeReading(v);
        g.setCaption(QString::number(v, 'f', 3) + "V");
        // Taken after the write and before events are pumped, so a higher count later proves a
        // paint that came after the last reading.
        atLastWrite = g.paintCount();
        vb::PumpEvents(1);
    }
    const qint64 elapsed = t.elapsed();
    vb::PumpEvents(40);
    const int64_t paints = g.paintCount() - before;
    // A lower bound as well: painting must go on during the writes and not be put off until they
    // stop.
    EXPECT_GE(paints, 4);
    // 60 paints a second plus 2 to spare: 300 ms allows 18 + 2 = 20. The measured time is used
    // because the loop can run past 300.
    EXPECT_LE(paints, elapsed * 60 / 1000 + 2);
    EXPECT_GT(g.paintCount(), atLastWrite);  // the last reading got its paint
    EXPECT_EQ(g.GaugeReading(), v);

    before = g.paintCount();
    // Each write repeats a value already in effect or changes nothing drawn, and that includes the
    // selection made by setMarker.
    for (int i = 0; i < 50; ++i) {
        g.setGaugeReading(v);
        g.setCaption(g.Caption());
        g.setReadingIndex(1);
        g.setReadingOption(0);
        setMarker(2, 10.725);
        g.setScaleMax(15.938);
        vb::PumpEvents(1);
    }
    // Gives a paint that was merely put off the time to happen, so the equal count is not just a
    // matter of checking too early.
    vb::PumpEvents(40);
    EXPECT_EQ(g.paintCount(), before);
}

// The track is laid out anew when the size, the font or the scale change.
TEST_F(Gauge, GeometryFollowsSizeFontAndScale) {
    const QRectF track = g.trackRect();
    const double x = g.pixelOf(5);
    g.resize(600, 160);
    EXPECT_GT(g.trackRect().width(), track.width());
    EXPECT_GT(g.pixelOf(5), x);
    QFont f = g.font();
    f.setPointSizeF(f.pointSizeF() + 6);
    g.setFont(f);
    // A larger font moves the top of the track down, so the layout must follow the font and not
    // just the size.
    EXPECT_GT(g.trackRect().top(), track.top());
    const double x5 = g.pixelOf(5);
    g.setScaleMax(10);
    // With the maximum cut from 15.938 to 10, the value 5 moves from about 0.31 of the track to
    // its middle.
    EXPECT_GT(g.pixelOf(5), x5);
    // valueAt undoes pixelOf without rounding to a whole pixel or to the marker decimals.
    EXPECT_DOUBLE_EQ(g.valueAt(g.pixelOf(7.5)), 7.5);
}

}  // namespace
