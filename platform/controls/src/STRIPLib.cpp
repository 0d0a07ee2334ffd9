// The strip chart.
#include <QElapsedTimer>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "controls/STRIPLib.h"
#include "paint.h"

namespace STRIPLib {

namespace {
// A slot is the span divided by 6000, so 10 ms at a span of 60 s. Limits counted in slots stretch
// with the span: the 200 slots of the longest gap are 2 s only at 60 s.
constexpr int kSlotsPerSpan = 6000;                   // time resolution of the history
// Must stay above kSlotsPerSpan, or new samples would overwrite slots that are still on the chart,
// and must be a power of two for slotIndex().
constexpr size_t kRingSlots = 8192;                   // ring size per trace: a little more than one span
constexpr int64_t kFrameUs = 16'667;                  // at most 60 repaints a second
constexpr int64_t kMaxGapSlots = kSlotsPerSpan / 30;  // longer gaps break the line (2 s)

// Distinct colours on the dark plot, as RGB.
constexpr vb::OLE_COLOR kTraceColors[TraceCount] = {
    vb::RGB(255, 212, 0),    // 0 yellow
    vb::RGB(0, 229, 255),    // 1 cyan
    vb::RGB(255, 79, 216),   // 2 magenta
    vb::RGB(76, 255, 76),    // 3 green
    vb::RGB(255, 140, 26),   // 4 orange
    vb::RGB(110, 160, 255),  // 5 blue
    vb::RGB(255, 64, 64),    // 6 red
    vb::RGB(230, 230, 230),  // 7 white
};

// Microseconds since the first call. An elapsed timer and not the time of day, so that setting the
// system clock does not shift the traces.
int64_t steadyMicros() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1000;
}

// Tags grow without wrapping, and their low 13 bits choose the slot: tag 8195 goes to slot 3, as
// tag 3 did. Readers must therefore compare the slot's stored tag with the one they want.
size_t slotIndex(int64_t tag) {
    static_assert((kRingSlots & (kRingSlots - 1)) == 0, "the ring size is a power of two");
    return static_cast<size_t>(static_cast<uint64_t>(tag) & (kRingSlots - 1));
}

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Plain division cuts towards zero. This steps down for negative results with a remainder: -7
    // by 2 gives -4 and not -3. Columns left of time zero, as in the first minute of the clock,
    // depend on it.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Rounds up by way of the floor: 7 by 2 is -floorDiv(-7, 2) = 4.
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }
}  // namespace

Strip::Strip(QWidget* parent) : QWidget(parent), vb::ControlBase(this), backColor_(vb::RGB(14, 22, 30)) {
    for (int i = 0; i < TraceCount; ++i) {
        // Each ring gets its full size once; adding samples later only overwrites slots.
        traces_[static_cast<size_t>(i)].ring.assign(kRingSlots, Slot{});
        traces_[static_cast<size_t>(i)].color = kTraceColors[i];
    }
    slotUs_ = spanUs_ / kSlotsPerSpan;
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, [this] {
        lastPaintUs_ = now();  // the frame starts now; samples until its paint wait for the next
        update();
    });
    // Qt no longer erases the background, so paintEvent() has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

Strip::~Strip() = default;

int64_t Strip::now() const { return clock_ ? clock_() : steadyMicros(); }

// A replacement clock must count in microseconds like steadyMicros(); an empty function brings the
// built-in clock back.
void Strip::setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

// ---- Samples -------------------------------------------------------------------------------------------------
void Strip::ClearChart() {
    for (Trace& t : traces_) {
        std::fill(t.ring.begin(), t.ring.end(), Slot{});
        // With the tag and column forgotten, drawTraces() skips the trace, and the next sample
        // starts its column anew.
        t.lastTag = kEmpty;
        t.column = kEmpty;
    }
    chartState_ = 0;
    scheduleRepaint();
}

void Strip::AddSample(int16_t trace, double value) {
    // A NaN or infinity would spoil the extremes of its slot and column, so it is dropped, as is a
    // sample for an unknown trace.
    if (trace < 0 || trace >= TraceCount || !std::isfinite(value)) return;
    Trace& t = traces_[static_cast<size_t>(trace)];
    // The time counted in slots: with slots of 10,000 microseconds, a clock of 1,234,567 gives tag
    // 123.
    const int64_t tag = floorDiv(now(), slotUs_);
    Slot& s = t.ring[slotIndex(tag)];
    const float v = static_cast<float>(value);
    // Another tag means that the slot is unused or holds samples from an earlier round of the
    // ring, so it starts afresh. Samples with the same tag are merged; keeping both extremes lets
    // a short spike survive.
    if (s.tag != tag) {
        s.tag = tag;
        s.min = s.max = s.first = s.last = v;
        s.count = 1;
    } else {
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
        s.last = v;
        ++s.count;
    }
    // The maximum keeps the newest tag even if the clock steps back.
    t.lastTag = std::max(t.lastTag, tag);
    // Repaint only when the sample changes what is drawn.
    const int64_t column = columnOf(tag);
    // A sample matters to the picture if it opens a new pixel column, widens the range of its
    // column, or comes when time has passed the last painted column. At 600 pixels a column covers
    // 10 slots, so many samples at a steady value need no repaint.
    if (column != t.column) {
        t.column = column;
        t.columnMin = t.columnMax = v;
    } else if (v < t.columnMin || v > t.columnMax) {
        t.columnMin = std::min(t.columnMin, v);
        t.columnMax = std::max(t.columnMax, v);
    } else if (columnOf(floorDiv(now(), slotUs_)) == paintedColumn_) {
        return;
    }
    scheduleRepaint();
}

// Columns are counted from time zero and not from the plot's left edge, so a slot stays with the
// same neighbours while the chart scrolls. At a width of 600, tags 120 to 129 share column 12.
int64_t Strip::columnOf(int64_t tag) const { return floorDiv(tag * std::max(1, layout().data.width()), kSlotsPerSpan); }

int Strip::samplesInSpan(int16_t trace) const {
    if (trace < 0 || trace >= TraceCount) return 0;
    const Trace& t = traces_[static_cast<size_t>(trace)];
    const int64_t last = floorDiv(now(), slotUs_);
    // Both ends are included, which makes exactly kSlotsPerSpan tags. The ring holds more than
    // that, so older slots must be left out by their tag.
    const int64_t first = last - kSlotsPerSpan + 1;
    int n = 0;
    for (const Slot& s : t.ring)
        if (s.tag >= first && s.tag <= last) n += s.count;
    return n;
}

size_t Strip::MemoryBytes() const {
    size_t n = sizeof(*this);
    for (const Trace& t : traces_) n += t.ring.capacity() * sizeof(Slot);
    return n;
}

void Strip::scheduleRepaint() {
    dirty_ = true;
    // A running timer already covers this request, so a burst of samples shares one frame.
    if (repaintTimer_.isActive()) return;
    const int64_t since = now() - lastPaintUs_;
    // The frame starts once kFrameUs has passed since the last one: 5,000 microseconds after it,
    // 11,667 remain and the timer gets 11 ms. A negative difference, as after a change of clock,
    // paints without delay.
    const int64_t wait = since >= kFrameUs || since < 0 ? 0 : kFrameUs - since;
    repaintTimer_.start(static_cast<int>(wait / 1000));
}

// ---- Members --------------------------------------------------------------------------------------------------
void Strip::setRangeMin(int16_t v) { rangeMin_ = v; }
void Strip::setRangeMax(int16_t v) { rangeMax_ = v; }

void Strip::setViewMin(int16_t v) {
    if (viewMin_ == v) return;
    viewMin_ = v;
    relayout();  // the value labels' width
}

void Strip::setViewMax(int16_t v) {
    if (viewMax_ == v) return;
    viewMax_ = v;
    relayout();
}

void Strip::setLegendCount(int16_t n) {
    if (legendCount_ == n) return;
    // Kept as given; layout() and drawLegend() clamp it to 0..LegendEntries.
    legendCount_ = n;
    relayout();
}

void Strip::setLegendIndex(int16_t i) { legendIndex_ = i; }

// Null for an index out of range: the legend getters then return empty or zero values, and the
// setters do nothing.
Strip::LegendEntry* Strip::legend() {
    return (legendIndex_ >= 0 && legendIndex_ < LegendEntries) ? &legend_[static_cast<size_t>(legendIndex_)] : nullptr;
}

const Strip::LegendEntry* Strip::legend() const {
    return (legendIndex_ >= 0 && legendIndex_ < LegendEntries) ? &legend_[static_cast<size_t>(legendIndex_)] : nullptr;
}

QString Strip::Caption() const {
    const LegendEntry* e = legend();
    return e ? e->text : QString();
}

void Strip::setCaption(const QString& text) {
    LegendEntry* e = legend();
    if (!e || e->text == text) return;
    e->text = text;
    relayout();
}

vb::OLE_COLOR Strip::LegendColor() const {
    const LegendEntry* e = legend();
    return e ? e->color : 0;
}

void Strip::setLegendColor(vb::OLE_COLOR c) {
    LegendEntry* e = legend();
    if (!e || e->color == c) return;
    e->color = c;
    // Colours do not move anything, so the cached layout stays.
    scheduleRepaint();
}

double Strip::LegendLeft() const {
    const LegendEntry* e = legend();
    // A negative value marks an entry without a place of its own, which layout() positions by
    // itself; it reads as 0.
    return e && e->left >= 0 ? e->left : 0;
}

void Strip::setLegendLeft(double v) {
    LegendEntry* e = legend();
    if (!e || e->left == v) return;
    e->left = v;
    relayout();
}

double Strip::LegendTop() const {
    const LegendEntry* e = legend();
    return e && e->top >= 0 ? e->top : 0;
}

void Strip::setLegendTop(double v) {
    LegendEntry* e = legend();
    if (!e || e->top == v) return;
    e->top = v;
    relayout();
}

void Strip::setTraceIndex(int16_t t) { traceIndex_ = t; }

vb::OLE_COLOR Strip::TraceColor() const {
    if (traceIndex_ < 0 || traceIndex_ >= TraceCount) return 0;
    return traces_[static_cast<size_t>(traceIndex_)].color;
}

void Strip::setTraceColor(vb::OLE_COLOR c) {
    if (traceIndex_ < 0 || traceIndex_ >= TraceCount) return;
    traces_[static_cast<size_t>(traceIndex_)].color = c;
    scheduleRepaint();
}

void Strip::setTimeSpan(double seconds) {
    const int64_t us = static_cast<int64_t>(std::llround(std::clamp(seconds, 1.0, 3600.0) * 1e6));
    spanUs_ = us;
    slotUs_ = std::max<int64_t>(1, spanUs_ / kSlotsPerSpan);
    // Stored tags count in the old slot length and would stand for other times under the new one,
    // so the history has to go.
    ClearChart();
}

void Strip::setChartBackColor(vb::OLE_COLOR c) {
    backColor_ = c;
    scheduleRepaint();
}

// ---- Drawing ------------------------------------------------------------------------------------------------------
const Strip::Layout& Strip::layout() const {
    // A hidden widget gets its resize event only when shown: the size is checked here too.
    if (layout_ && layout_->size == size()) return *layout_;
    auto l = std::make_unique<Layout>();
    l->size = size();
    l->fm = QFontMetrics(font());
    l->titleFont = font();
    l->titleFont.setBold(true);
    l->titleFm = QFontMetrics(l->titleFont);
    const QFontMetrics& fm = l->fm;
    const int labelW =
        std::max(fm.horizontalAdvance(QString::number(viewMin_)), fm.horizontalAdvance(QString::number(viewMax_))) + 4;
    // The wider label of the two view ends sets the left margin, which is why setViewMin() and
    // setViewMax() call relayout().
    const int left = std::max(28, labelW + 10);
    const int bottom = fm.height() + 8;
    const QRect frame(left, 6, std::max(10, width() - left - 8), std::max(10, height() - 6 - bottom));
    l->frame = frame;

    // Placed entries first: they make the legend column and so the end of the traces.
    const int count = std::clamp<int>(legendCount_, 0, LegendEntries);
    int stacked = 0;
    int column = frame.right() + 1;
    bool titleCentred = false;
    for (int i = 0; i < count; ++i) {
        const LegendEntry& e = legend_[static_cast<size_t>(i)];
        if (e.text.isEmpty()) continue;
        // The first entry without a place is the title. It is centred over the traces, whose width
        // is known only after the other entries are placed, so it waits until the end.
        if (i == 0 && e.left < 0 && e.top < 0) {
            titleCentred = true;
            continue;
        }
        const QFontMetrics& lfm = i == 0 ? l->titleFm : fm;
        const int tw = lfm.horizontalAdvance(e.text);
        // Places are fractions of the frame: 0.8 in a frame 500 wide is 400 pixels in. Without a
        // left the text stands 8 pixels in; without a top it takes the next line of a stack.
        int x = e.left >= 0 ? frame.left() + static_cast<int>(e.left * frame.width()) : frame.left() + 8;
        int y = e.top >= 0 ? frame.top() + static_cast<int>(e.top * frame.height())
                           : frame.top() + 4 + (stacked++) * lfm.height();
        // Text is kept inside the frame. The inner max keeps the bounds in order when the text is
        // wider than the frame.
        x = std::clamp(x, frame.left() + 4, std::max(frame.left() + 4, frame.right() - 4 - tw));
        y = std::clamp(y, frame.top() + 2, std::max(frame.top() + 2, frame.bottom() - lfm.height() - 2));
        l->legendText[static_cast<size_t>(i)] = QRect(x, y, tw + 1, lfm.height());
        column = std::min(column, x - 3);
    }
    l->data = frame;
    // The traces give way to the legend only if they keep more than half of the frame. An entry
    // further left leaves them at full width, and its text lies over them.
    if (column <= frame.right() && column - 4 > frame.left() + frame.width() / 2) l->data.setRight(column - 4);
    if (titleCentred) {
        // The title heads the traces: they begin below it.
        const int tw = l->titleFm.horizontalAdvance(legend_[0].text);
        l->legendText[0] =
            QRect(l->data.left() + (l->data.width() - tw) / 2, frame.top() + 3, tw + 1, l->titleFm.height());
        // The limit leaves a low chart some rows for its traces.
        l->data.setTop(std::min(l->legendText[0].bottom() + 4, frame.bottom() - 10));
    }
    layout_ = std::move(l);
    return *layout_;
}

void Strip::relayout() {
    layout_.reset();
    scheduleRepaint();
}

QRect Strip::chartRect() const { return layout().frame; }
QRect Strip::plotRect() const { return layout().data; }

QRect Strip::legendRect(int16_t entry) const {
    return entry >= 0 && entry < LegendEntries ? layout().legendText[static_cast<size_t>(entry)] : QRect();
}

void Strip::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layout_.reset();  // Qt repaints a resized widget itself
}

void Strip::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) relayout();
}

void Strip::paintEvent(QPaintEvent*) {
    const int64_t nowUs = now();
    // Paints that Qt starts by itself count as frames too, so the next scheduled one keeps its
    // distance from them.
    lastPaintUs_ = nowUs;
    ++paints_;
    dirty_ = false;

    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const Layout& lay = layout();
    const QColor back = vb::toQColor(backColor_);
    drawFrame(p, lay, back);
    drawValueAxis(p, lay, back);
    drawTimeAxis(p, lay, back);

    // The traces end at the column of now.
    const int64_t lastTag = floorDiv(nowUs, slotUs_);
    // One reading of the clock serves the whole paint, so all traces end at the same column.
    // AddSample() compares with this column to see whether the picture is out of date.
    const int64_t lastColumn = floorDiv(lastTag * lay.data.width(), kSlotsPerSpan);
    paintedColumn_ = lastColumn;
    // An empty view would make yOf() divide by zero.
    if (viewMax_ > viewMin_) drawTraces(p, lay.data, lastTag, lastColumn);

    drawLegend(p, lay, back);
}

double Strip::yOf(const QRect& pr, double v) const {
    // QRect::bottom() is the last row inside, so 1 is added to reach the lower edge. For a view of
    // 0..100 and a plot of 200 rows from y = 10, the value 50 lies at 210 - 100 = 110.
    return pr.bottom() + 1 - (v - viewMin_) / double(viewMax_ - viewMin_) * pr.height();
}

// The chart's area, sunk, and the line where the legend column begins.
void Strip::drawFrame(QPainter& p, const Layout& lay, const QColor& back) const {
    const QRect fr = lay.frame;
    const QRect pr = lay.data;
    p.fillRect(fr, back);
    controls_paint::bevel(p, fr.adjusted(-2, -2, 2, 2), false, 2);
    if (pr.right() < fr.right()) {
        // The legend column begins here.
        p.setPen(QPen(back.lighter(260), 1));
        p.drawLine(pr.right() + 2, fr.top() + 1, pr.right() + 2, fr.bottom() - 1);
    }
}

// Value axis: grid lines and labels.
void Strip::drawValueAxis(QPainter& p, const Layout& lay, const QColor& back) const {
    const QRect pr = lay.data;
    const QColor gridMajor = back.lighter(260);
    const QFontMetrics& fm = lay.fm;
    p.setPen(palette().color(QPalette::WindowText));
    if (viewMax_ <= viewMin_) return;
    // One label for every two text heights: 200 rows and a 15-pixel font allow 6.
    const int maxMajor = std::max(2, pr.height() / (fm.height() * 2));
    const controls_paint::Ticks ticks = controls_paint::niceTicks(viewMin_, viewMax_, std::min(maxMajor, 10));
    for (double v : ticks.major) {
        const int y = static_cast<int>(std::lround(yOf(pr, v)));
        p.setPen(QPen(gridMajor, 1, Qt::DotLine));
        // A grid line on the plot's border is left out, but its tick and label are still drawn.
        if (y > pr.top() && y < pr.bottom()) p.drawLine(pr.left() + 1, y, pr.right() - 1, y);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawLine(pr.left() - 6, y, pr.left() - 3, y);
        const QString s = controls_paint::number(v, ticks.decimals);
        p.drawText(QRect(0, y - fm.height() / 2, pr.left() - 8, fm.height()), Qt::AlignRight | Qt::AlignVCenter, s);
    }
}

// Time axis: a line every tenth of the span back from now.
void Strip::drawTimeAxis(QPainter& p, const Layout& lay, const QColor& back) const {
    const QRect fr = lay.frame;
    const QRect pr = lay.data;
    const QColor grid = back.lighter(210);
    const QFontMetrics& fm = lay.fm;
    // k counts sixths of the span: at 60 s the labels run from 0 s in steps of -10 to -60. Only
    // the five inner positions get a grid line.
    for (int k = 0; k <= 6; ++k) {
        const int x = pr.right() - static_cast<int>(std::lround(k * pr.width() / 6.0));
        if (k > 0 && k < 6) {
            p.setPen(QPen(grid, 1, Qt::DotLine));
            p.drawLine(x, pr.top() + 1, x, pr.bottom() - 1);
        }
        p.setPen(palette().color(QPalette::WindowText));
        const double secs = -k * (static_cast<double>(spanUs_) / 1e6) / 6.0;
        const QString s = k == 0 ? QStringLiteral("0 s")
                                 : controls_paint::number(secs, std::fabs(secs - std::round(secs)) < 1e-9 ? 0 : 1);
        const int w = fm.horizontalAdvance(s);
        p.drawText(std::clamp(x - w / 2, 0, width() - w), fr.bottom() + 5 + fm.ascent(), s);
    }
}

// Traces: one column per pixel, each a fixed stretch of time, drawn from the minimum to the
// maximum of the slots it covers that samples were added to.
void Strip::drawTraces(QPainter& p, const QRect& pr, int64_t lastTag, int64_t lastColumn) const {
    const int w = pr.width();
    p.save();
    p.setClipRect(pr);
    const int64_t firstColumn = lastColumn - w + 1;
    // The first tag of a column, the counterpart of the floor in columnOf(). At a width of 700,
    // column 1 starts at 8.57 rounded up to 9, and 9 * 700 / 6000 does fall in column 1 while 8
    // does not.
    const int64_t firstTag = ceilDiv(firstColumn * kSlotsPerSpan, w);
    std::vector<QLineF> lines;
    // At most two lines per column: the link from the previous one and the vertical stroke.
    lines.reserve(static_cast<size_t>(w) * 2);
    for (const Trace& t : traces_) {
        if (t.lastTag == kEmpty || t.lastTag < firstTag) continue;
        lines.clear();
        bool havePrev = false;
        QPointF prev;
        int64_t prevTag = 0;
        for (int c = 0; c < w; ++c) {
            const int64_t a = ceilDiv((firstColumn + c) * kSlotsPerSpan, w);
            // The newest column is usually only partly filled, so it ends with the slot of now.
            const int64_t b = std::min(ceilDiv((firstColumn + c + 1) * kSlotsPerSpan, w), lastTag + 1);
            bool any = false;
            float mn = 0, mx = 0, first = 0, last = 0;
            int64_t firstSlotTag = 0, lastSlotTag = 0;
            for (int64_t tag = a; tag < b; ++tag) {
                const Slot& s = t.ring[slotIndex(tag)];
                if (s.tag != tag || s.count == 0) continue;
                if (!any) {
                    any = true;
                    mn = s.min;
                    mx = s.max;
                    first = s.first;
                    firstSlotTag = tag;
                } else {
                    mn = std::min(mn, s.min);
                    mx = std::max(mx, s.max);
                }
                last = s.last;
                lastSlotTag = tag;
            }
            if (!any) continue;
            const double x = pr.left() + c + 0.5;
            const QPointF firstPt(x, yOf(pr, first));
            // Links the last sample before to the first one here. Empty columns in between are
            // passed over, so slow sampling still gives a joined line until the gap exceeds
            // kMaxGapSlots.
            if (havePrev && firstSlotTag - prevTag <= kMaxGapSlots) lines.emplace_back(prev, firstPt);
            const double y0 = yOf(pr, mn), y1 = yOf(pr, mx);
            // The minimum has the larger y. The 0.01 at both ends keeps a column with a single
            // value from being a line of no length, which a flat cap would leave invisible.
            lines.emplace_back(QPointF(x, y0 + 0.01), QPointF(x, y1 - 0.01));
            prev = QPointF(x, yOf(pr, last));
            prevTag = lastSlotTag;
            havePrev = true;
        }
        QPen pen(vb::toQColor(t.color), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    p.restore();
}

// Legend.
void Strip::drawLegend(QPainter& p, const Layout& lay, const QColor& back) const {
    const int count = std::clamp<int>(legendCount_, 0, LegendEntries);
    for (int i = 0; i < count; ++i) {
        const LegendEntry& e = legend_[static_cast<size_t>(i)];
        const QRect& r = lay.legendText[static_cast<size_t>(i)];
        // An entry that layout() gave no place has an empty rectangle.
        if (e.text.isEmpty() || r.isEmpty()) continue;
        p.setFont(i == 0 ? lay.titleFont : font());
        QColor shade = back;
        // The partly transparent ground keeps the text readable where traces run beneath it.
        shade.setAlpha(190);
        p.fillRect(r.adjusted(-3, -1, 2, 1), shade);
        p.setPen(i == 0 && e.color == vb::vbWhite ? QColor(235, 235, 235) : vb::toQColor(e.color));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, e.text);
    }
}

}  // namespace STRIPLib
