// The linear limit gauge.
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "controls/LGAUGELib.h"
#include "paint.h"

namespace LGAUGELib {

namespace {
// Markers are coloured by index: element 2 takes the first colour and element 3 the second,
// whichever of them has the lower value.
const QColor kLowMarker(224, 128, 0);
const QColor kHighMarker(208, 32, 32);
const QColor kBand(46, 170, 90);
// The reading bar uses the first two of these only when option A is on and both markers are shown;
// otherwise it takes the third.
const QColor kReadingOk(36, 150, 70);
const QColor kReadingAlarm(214, 40, 40);
const QColor kReadingPlain(45, 110, 190);

// A font sized in pixels reports a point size of -1, so both deltas used here (5 and -1) then end
// at the minimum of 6 points.
QFont scaled(const QFont& base, double delta, bool bold) {
    QFont f = base;
    f.setPointSizeF(std::max(6.0, base.pointSizeF() + delta));
    f.setBold(bold);
    return f;
}

// Rounds through a power of ten: for 12.346 and 2 decimals, k is 100, 1234.6 becomes 1235 and the
// result is 12.35. Decimals outside 0..10 are clamped first.
double roundTo(double v, int decimals) {
    decimals = std::clamp(decimals, 0, 10);
    const double k = std::pow(10.0, decimals);
    return std::round(v * k) / k;
}
}  // namespace

LGauge::LGauge(QWidget* parent)
    : QWidget(parent), vb::ControlBase(this), frames_(std::make_unique<controls_paint::FrameLimiter>(this)) {
    // Moves must arrive with no button held too, since GaugeMouseMove is raised for them.
    setMouseTracking(true);
    // Cross extents are fractions of the track's height, measured from its top. Element 0 gets the
    // lowest 12 % and element 1 the highest 12 %; on a 60-pixel track that is 52.8 to 60 and 0 to
    // 7.2 pixels.
    elements_[0].crossStart = 0.88;
    elements_[0].crossEnd = 1.0;
    elements_[1].crossStart = 0.0;
    elements_[1].crossEnd = 0.12;
}

LGauge::~LGauge() = default;

QSize LGauge::sizeHint() const { return {420, 150}; }

int64_t LGauge::paintCount() const { return frames_->paints(); }

// ---- Members ----------------------------------------------------------------------------------------------
LGauge::Element* LGauge::selected() {
    // An index outside 0..ElementCount-1 gives null. The element getters then return a zero value
    // and the setters do nothing.
    return (element_ >= 0 && element_ < ElementCount) ? &elements_[static_cast<size_t>(element_)] : nullptr;
}

const LGauge::Element* LGauge::selected() const {
    return (element_ >= 0 && element_ < ElementCount) ? &elements_[static_cast<size_t>(element_)] : nullptr;
}

// The one way this gauge asks for its own repaint: through the frame limiter and not through
// update(). paintEvent() reports back to the limiter with painted().
void LGauge::changed() { frames_->changed(); }

template <typename T>
void LGauge::store(T& field, T v) {
    // Setting an unchanged value costs no repaint, so a program may write the reading on each of
    // its ticks. NaN differs from itself and so counts as a change each time.
    if (field == v) return;
    field = v;
    changed();
}

// Needed when the scale or the font changes, because the cached track, ticks and labels depend on
// them. Readings, bands, markers and the caption are placed anew in each paint and need only
// changed().
void LGauge::relayout() {
    layout_.reset();
    changed();
}

// The index is kept as given; selected() checks its range. A drag also writes element_, so
// afterwards the element members refer to the element the user moved.
void LGauge::setGaugeElement(int16_t e) { element_ = e; }

// Each use defines a getter and a setter for the currently selected element, so the order of calls
// matters: setGaugeElement(2) followed by setElementValue(40) moves element 2.
#define LGAUGE_ELEMENT_MEMBER(Type, Get, Set, field)     \
    Type LGauge::Get() const {                           \
        const Element* s = selected();                   \
        return s ? s->field : Type{};                    \
    }                                                    \
    void LGauge::Set(Type v) {                           \
        if (Element* s = selected()) store(s->field, v); \
    }

LGAUGE_ELEMENT_MEMBER(double, ElementValue, setElementValue, value)
LGAUGE_ELEMENT_MEMBER(double, BandStart, setBandStart, bandStart)
LGAUGE_ELEMENT_MEMBER(double, BandEnd, setBandEnd, bandEnd)
LGAUGE_ELEMENT_MEMBER(int16_t, MarkerDecimals, setMarkerDecimals, decimals)
LGAUGE_ELEMENT_MEMBER(int32_t, ElementVisible, setElementVisible, visible)
LGAUGE_ELEMENT_MEMBER(double, ElementCrossStart, setElementCrossStart, crossStart)
LGAUGE_ELEMENT_MEMBER(double, ElementCrossEnd, setElementCrossEnd, crossEnd)
LGAUGE_ELEMENT_MEMBER(double, MarkerSize, setMarkerSize, markerSize)
#undef LGAUGE_ELEMENT_MEMBER

void LGauge::setScaleMin(double v) {
    // The ends may be set in either order. While they are reversed between two calls, scaleValid()
    // is false and paintEvent() stops after the caption and the empty track.
    if (scaleMin_ == v) return;
    scaleMin_ = v;
    relayout();
}

void LGauge::setScaleMax(double v) {
    if (scaleMax_ == v) return;
    scaleMax_ = v;
    relayout();
}

// The reading is kept unclamped. drawReading() limits the bar's end to the track but judges the
// colour by the true value.
void LGauge::setGaugeReading(double v) { store(reading_, v); }
void LGauge::setCaption(const QString& c) { store(caption_, c); }
void LGauge::setTwoLimitOptionA(bool v) { store(optionA_, v); }
void LGauge::setTwoLimitOptionB(bool v) { store(optionB_, v); }
// A fraction of 0 or less selects the default bar height in drawReading().
void LGauge::setTwoLimitFraction(double v) { store(fraction_, v); }
void LGauge::setUnits(const QString& u) { store(units_, u); }

bool LGauge::scaleValid() const {
    // The comparison is strict because equal ends would make pixelOf() divide by zero. NaN or
    // infinite ends are refused for the same conversions.
    return std::isfinite(scaleMin_) && std::isfinite(scaleMax_) && scaleMax_ > scaleMin_;
}

// ---- Geometry -----------------------------------------------------------------------------------------------
const LGauge::Layout& LGauge::layout() const {
    // A hidden widget gets its resize event only when shown: the size is checked here too.
    if (layout_ && layout_->size == size()) return *layout_;
    // Everything that depends on size, font and scale is built once and shared by painting and hit
    // testing. The returned reference lasts until the layout is reset or rebuilt, so it must not
    // be held across a setter that calls relayout().
    auto l = std::make_unique<Layout>();
    l->size = size();
    l->bigFont = scaled(font(), 5, true);
    l->smallFont = scaled(font(), -1, false);
    l->big = QFontMetricsF(l->bigFont);
    l->small = QFontMetricsF(l->smallFont);
    const double top = 6 + l->big.height() + 8 + l->small.height() + 16;  // caption, marker labels, handles
    const double bottomSpace = 10 + l->small.height() + 6;                // ticks and scale labels
    // A label centred on an end tick hangs over the track by half its width. The side margin
    // leaves room for half of "-10000" plus 8 pixels, and is at least 24.
    const double side = std::max(24.0, l->small.horizontalAdvance(QStringLiteral("-10000")) / 2 + 8);
    // The track takes the height left between the two text areas, held to 12..60 pixels: with a
    // height of 150, 70 above and 30 below, it is 50 pixels.
    const double breadth = std::max(12.0, std::min(60.0, height() - top - bottomSpace));
    const QRectF t(side, top, std::max(10.0, width() - 2 * side), breadth);
    l->track = t;
    if (scaleValid()) {
        // Each major tick gets room for five digits and 12 pixels. With a 380-pixel track and
        // digits 30 pixels wide in total, 380 / 42 allows 9. The count passed on lies between 2
        // and 10.
        const int maxMajor =
            std::max(2, static_cast<int>(t.width() / (l->small.horizontalAdvance(QStringLiteral("00000")) + 12)));
        const controls_paint::Ticks ticks = controls_paint::niceTicks(scaleMin_, scaleMax_, std::min(maxMajor, 10));
        // This repeats the formula of pixelOf(), which must not be called here: it asks for
        // layout(), and as layout_ is stored only at the end, the two would call each other
        // without end.
        auto x = [&](double v) { return t.left() + (v - scaleMin_) / (scaleMax_ - scaleMin_) * t.width(); };
        for (double v : ticks.minor) l->ticks.push_back({x(v), false, QString(), 0});
        for (double v : ticks.major) {
            QString label = controls_paint::number(v, ticks.decimals);
            // Measured before the label is moved into the tick, and kept there so that painting
            // need not measure it again.
            const double w = l->small.horizontalAdvance(label);
            l->ticks.push_back({x(v), true, std::move(label), w});
        }
    }
    layout_ = std::move(l);
    return *layout_;
}

void LGauge::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layout_.reset();  // Qt repaints a resized widget itself
}

void LGauge::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The cached fonts and metrics derive from font(), so a new font makes the whole layout stale.
    if (e->type() == QEvent::FontChange) relayout();
}

QRectF LGauge::trackRect() const { return layout().track; }

double LGauge::pixelOf(double value) const {
    const QRectF t = trackRect();
    if (!scaleValid()) return t.left();
    // Not clamped: a value off the scale gives a pixel beyond the track, and the drawing code
    // clamps or clips it. On a scale of 0..200 with a track 400 wide starting at 40, the value 50
    // lies at 40 + 0.25 * 400 = 140.
    return t.left() + (value - scaleMin_) / (scaleMax_ - scaleMin_) * t.width();
}

double LGauge::valueAt(double x) const {
    const QRectF t = trackRect();
    if (!scaleValid()) return scaleMin_;
    // The inverse of pixelOf(): in the same example x = 140 gives 50 again. A pointer beyond the
    // track gives a value off the scale, which mouseMoveEvent() then limits. The track is at least
    // 10 pixels wide, so the division is sound.
    return scaleMin_ + (x - t.left()) / t.width() * (scaleMax_ - scaleMin_);
}

namespace {
double handleSize(double markerSize, double trackWidth) {
    // Shared by hitTest() and drawMarkers(), so the grab area follows the drawn handle. On a
    // 400-pixel track a marker size of 0.08 gives 14.4 pixels, while 0.03 gives 5.4 and is raised
    // to 9.
    return std::clamp(markerSize * trackWidth * 0.45, 9.0, 18.0);
}
}  // namespace

int LGauge::hitTest(const QPointF& p) const {
    if (!scaleValid()) return -1;
    const QRectF t = trackRect();
    // Markers first (the nearer one wins), then bands.
    int best = -1;
    double bestDist = 1e9;
    // Element 3 is tried first and a later one must be strictly nearer, so 3 wins when both
    // markers are equally far from the pointer.
    for (int e : {3, 2}) {
        const Element& el = elements_[static_cast<size_t>(e)];
        if (!el.visible || el.markerSize <= 0) continue;
        const double x = pixelOf(el.value);
        // Half the handle plus 3 pixels of tolerance: a 9-pixel handle can be grabbed up to 7.5
        // pixels from its centre.
        const double half = handleSize(el.markerSize, t.width()) / 2 + 3;
        const double dist = std::fabs(p.x() - x);
        // The 22 pixels above the track cover the tallest handle, which reaches 18 * 0.9 = 16.2
        // pixels up. The marker's line can be grabbed over the whole height of the track as well.
        if (dist <= half && p.y() >= t.top() - 22 && p.y() <= t.bottom() + 4 && dist < bestDist) {
            best = e;
            bestDist = dist;
        }
    }
    if (best >= 0) return best;
    // Where the two bands overlap, element 0 is found first. Start and end may be given in either
    // order, hence the min and max below.
    for (int e : {0, 1}) {
        const Element& el = elements_[static_cast<size_t>(e)];
        if (!el.visible) continue;
        const double x0 = pixelOf(std::min(el.bandStart, el.bandEnd));
        const double x1 = pixelOf(std::max(el.bandStart, el.bandEnd));
        const double y0 = t.top() + std::min(el.crossStart, el.crossEnd) * t.height() - 3;
        const double y1 = t.top() + std::max(el.crossStart, el.crossEnd) * t.height() + 3;
        if (p.x() >= x0 - 2 && p.x() <= x1 + 2 && p.y() >= y0 && p.y() <= y1) return e;
    }
    return -1;
}

double LGauge::roundForDrag(int element, double v) const {
    // A marker uses its own decimals; a band uses the finer setting of the two markers. With 1 and
    // 2 decimals there, a band moves in steps of 0.01.
    if (element >= 2) return roundTo(v, elements_[static_cast<size_t>(element)].decimals);
    return roundTo(v, std::max(elements_[2].decimals, elements_[3].decimals));
}

// ---- Mouse -------------------------------------------------------------------------------------------------------
void LGauge::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Holds the index of the grabbed element until the button is released, or -1 when nothing was
    // hit.
    drag_ = hitTest(e->position());
    dragMoved_ = false;
    if (drag_ < 0) return;
    changed();  // the grabbed element is drawn highlighted
    const Element& el = elements_[static_cast<size_t>(drag_)];
    // The drag is computed from these values of the press and not from the previous move. So
    // rounding does not add up over many moves, and the element does not jump to the pointer when
    // grabbed off its centre.
    grabValue_ = valueAt(e->position().x());
    grabStart_ = drag_ >= 2 ? el.value : el.bandStart;
    grabEnd_ = drag_ >= 2 ? el.value : el.bandEnd;
}

void LGauge::mouseMoveEvent(QMouseEvent* e) {
    // Raised before the drag is looked at, so the program hears of each move, with or without a
    // button held.
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit GaugeMouseMove(b, s, x, y); });
    // The scale can become invalid during a drag through a setter. valueAt() would then return
    // scaleMin_ for each x, and the delta would mean nothing.
    if (drag_ < 0 || !(e->buttons() & Qt::LeftButton) || !scaleValid()) return;
    Element& el = elements_[static_cast<size_t>(drag_)];
    double delta = valueAt(e->position().x()) - grabValue_;
    bool moved = false;
    if (drag_ >= 2) {
        // Grabbed at 50 while its value is 48 and pulled to 53.27, a marker gets 48 + 3.27 =
        // 51.27, or 51.3 with one decimal.
        const double v = roundForDrag(drag_, std::clamp(grabStart_ + delta, scaleMin_, scaleMax_));
        moved = v != el.value;
        el.value = v;
    } else {
        // The band keeps its width and stays within the scale.
        const double lo = std::min(grabStart_, grabEnd_), hi = std::max(grabStart_, grabEnd_);
        // The shift is cut, not the ends: a band of 80..95 on a scale of 0..100 that is pulled by
        // 10 moves only by 5.
        if (lo + delta < scaleMin_) delta = scaleMin_ - lo;
        if (hi + delta > scaleMax_) delta = scaleMax_ - hi;
        // Rounding the shift instead of the two ends preserves the width: 20.25..30.5 pulled by
        // 3.14 with one decimal moves by 3.1 to 23.35..33.6.
        delta = roundForDrag(drag_, delta);
        const double s = grabStart_ + delta, t = grabEnd_ + delta;
        moved = s != el.bandStart || t != el.bandEnd;
        el.bandStart = s;
        el.bandEnd = t;
    }
    // Pointer moves smaller than one rounding step change nothing and so cause neither a repaint
    // nor a signal.
    if (!moved) return;
    dragMoved_ = true;
    // Selected before the signal goes out, so that a handler of ElementMoving can read the moved
    // element through the element members.
    element_ = static_cast<int16_t>(drag_);
    changed();
    vb::Dispatch([this] { emit ElementMoving(); });
}

void LGauge::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Worked out before the drag state is cleared. The handler of ElementMoved then runs with no
    // drag in progress, and a click without movement raises nothing.
    const bool moved = drag_ >= 0 && dragMoved_;
    // The highlight has to go even if the element was not moved.
    if (drag_ >= 0) changed();
    drag_ = -1;
    dragMoved_ = false;
    if (moved) vb::Dispatch([this] { emit ElementMoved(); });
}

// ---- Drawing ----------------------------------------------------------------------------------------------------------
void LGauge::paintEvent(QPaintEvent*) {
    frames_->painted();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const Layout& lay = layout();
    const QRectF t = lay.track;
    const bool valid = scaleValid();

    drawCaption(p, lay);
    drawTrack(p, t);
    // Without a valid scale no value has a position, so only the caption and the empty track
    // appear.
    if (!valid) return;

    p.save();
    // Zones, bands and the reading are clipped inside the track's border, so values off the scale
    // cannot paint outside it. The markers follow after restore() because their handles and labels
    // lie above the track.
    p.setClipRect(t.adjusted(0.5, 0.5, -0.5, -0.5));
    const Element& low = elements_[2];
    const Element& high = elements_[3];
    // A marker size of 0 or less hides the marker, here as in hitTest() and drawMarkers().
    const bool lowShown = low.visible && low.markerSize > 0;
    const bool highShown = high.visible && high.markerSize > 0;
    drawZones(p, t, lowShown, highShown);
    drawBands(p, t);
    drawReading(p, t, lowShown, highShown);
    p.restore();

    drawScale(p, lay);
    drawMarkers(p, lay);
}

// Caption: the reading in a recessed display at the top.
void LGauge::drawCaption(QPainter& p, const Layout& lay) const {
    if (caption_.isEmpty()) return;
    p.setFont(lay.bigFont);
    const QFontMetricsF& fm = lay.big;
    const double w = fm.horizontalAdvance(caption_) + 24;
    // The box is centred, but a caption too long for the widget gets a box from x = 2 with a width
    // of width() - 4.
    const QRectF box(std::max(2.0, (width() - w) / 2), 4, std::min(w, width() - 4.0), fm.height() + 6);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(QColor(250, 251, 252));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(QColor(25, 35, 45));
    p.drawText(box, Qt::AlignCenter, caption_);
}

// Track.
void LGauge::drawTrack(QPainter& p, const QRectF& t) const {
    QLinearGradient tg(t.topLeft(), t.bottomLeft());
    tg.setColorAt(0, QColor(232, 234, 237));
    tg.setColorAt(1, QColor(250, 250, 251));
    p.setPen(QPen(QColor(135, 140, 148), 1));
    p.setBrush(tg);
    p.drawRect(t);
}

// Zones outside the limits.
void LGauge::drawZones(QPainter& p, const QRectF& t, bool lowShown, bool highShown) const {
    if (!optionB_) return;
    const Element& low = elements_[2];
    const Element& high = elements_[3];
    // The low alpha lets the track show through. Since the zones are drawn first, bands and
    // reading lie over them.
    const QColor zone(214, 40, 40, 34);
    if (lowShown) p.fillRect(QRectF(t.left(), t.top(), pixelOf(low.value) - t.left(), t.height()), zone);
    if (highShown) p.fillRect(QRectF(pixelOf(high.value), t.top(), t.right() - pixelOf(high.value), t.height()), zone);
}

// Bands.
void LGauge::drawBands(QPainter& p, const QRectF& t) const {
    for (int e : {0, 1}) {
        const Element& el = elements_[static_cast<size_t>(e)];
        if (!el.visible) continue;
        const double x0 = pixelOf(std::min(el.bandStart, el.bandEnd));
        const double x1 = pixelOf(std::max(el.bandStart, el.bandEnd));
        const double y0 = t.top() + std::clamp(std::min(el.crossStart, el.crossEnd), 0.0, 1.0) * t.height();
        const double y1 = t.top() + std::clamp(std::max(el.crossStart, el.crossEnd), 0.0, 1.0) * t.height();
        // A band thinner than half a pixel is left out, so one whose start equals its end draws
        // nothing.
        if (y1 - y0 < 0.5 || x1 - x0 < 0.5) continue;
        QColor c = kBand;
        if (drag_ == e) c = c.darker(115);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(x0, y0, x1 - x0, y1 - y0));
    }
}

// Reading bar.
void LGauge::drawReading(QPainter& p, const QRectF& t, bool lowShown, bool highShown) const {
    const Element& low = elements_[2];
    const Element& high = elements_[3];
    // A fraction of 0 or less means the default of 0.47, which makes a bar of 28.2 pixels on a
    // 60-pixel track. Other values are held to 0.05..1.
    const double frac = std::clamp(fraction_ > 0 ? fraction_ : 0.47, 0.05, 1.0);
    const double bh = t.height() * frac;
    const double y0 = t.center().y() - bh / 2;
    const double x1 = std::clamp(pixelOf(reading_), t.left(), t.right());
    QColor c = kReadingPlain;
    // The min and max allow for markers that have crossed: with limits of 70 and 30 a reading of
    // 50 is still inside. A reading equal to a limit counts as inside too.
    if (optionA_ && lowShown && highShown)
        c = (reading_ >= std::min(low.value, high.value) && reading_ <= std::max(low.value, high.value))
                ? kReadingOk
                : kReadingAlarm;
    QLinearGradient g(QPointF(0, y0), QPointF(0, y0 + bh));
    g.setColorAt(0, c.lighter(135));
    g.setColorAt(0.5, c);
    g.setColorAt(1, c.darker(125));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // A reading at or below the start of the scale has no bar, only the end line drawn next.
    if (x1 > t.left()) p.drawRect(QRectF(t.left(), y0, x1 - t.left(), bh));
    p.setPen(QPen(c.darker(170), 2));
    p.drawLine(QPointF(x1, y0 - 2), QPointF(x1, y0 + bh + 2));
}

// Scale: ticks and labels below the track.
void LGauge::drawScale(QPainter& p, const Layout& lay) const {
    const QRectF& t = lay.track;
    p.setFont(lay.smallFont);
    const QFontMetricsF& sfm = lay.small;
    p.setPen(QPen(QColor(90, 95, 105), 1));
    for (const Layout::Tick& tick : lay.ticks) {
        p.drawLine(QPointF(tick.x, t.bottom()), QPointF(tick.x, t.bottom() + (tick.major ? 8 : 4)));
        if (!tick.major) continue;
        const double w = tick.labelWidth;
        p.drawText(QPointF(std::clamp(tick.x - w / 2, 0.0, width() - w), t.bottom() + 10 + sfm.ascent()), tick.label);
    }
    if (!units_.isEmpty()) {
        p.drawText(QRectF(t.right() - 60, t.bottom() + 10 + sfm.height(), 60, sfm.height()), Qt::AlignRight, units_);
    }
}

// Markers: a line across their extent, a handle above the track and the value above it.
void LGauge::drawMarkers(QPainter& p, const Layout& lay) const {
    const QRectF& t = lay.track;
    const QFontMetricsF& sfm = lay.small;
    struct Label {
        QRectF box;
        QString text;
        QColor color;
    };
    // The labels are collected first and drawn after both markers, because the place of one may
    // depend on the other.
    std::vector<Label> labels;
    for (int e : {2, 3}) {
        const Element& el = elements_[static_cast<size_t>(e)];
        if (!el.visible || el.markerSize <= 0) continue;
        const QColor c = e == 2 ? kLowMarker : kHighMarker;
        // A marker off the scale stands at the nearer end of the track, while its label still
        // shows the true value.
        const double x = std::clamp(pixelOf(el.value), t.left(), t.right());
        const double y0 = t.top() + std::clamp(std::min(el.crossStart, el.crossEnd), 0.0, 1.0) * t.height();
        const double y1 = t.top() + std::clamp(std::max(el.crossStart, el.crossEnd), 0.0, 1.0) * t.height();
        p.setPen(QPen(c, drag_ == e ? 3 : 2));
        p.drawLine(QPointF(x, y0), QPointF(x, y1));
        const double hs = handleSize(el.markerSize, t.width());
        QPainterPath tri;
        tri.moveTo(x, t.top() - 1);
        tri.lineTo(x - hs / 2, t.top() - hs * 0.9);
        tri.lineTo(x + hs / 2, t.top() - hs * 0.9);
        tri.closeSubpath();
        p.setPen(QPen(c.darker(140), 1));
        p.setBrush(drag_ == e ? c.lighter(115) : c);
        p.drawPath(tri);
        const QString text = controls_paint::number(el.value, std::clamp<int>(el.decimals, 0, 10));
        const double w = sfm.horizontalAdvance(text) + 8;
        const double h = sfm.height() + 2;
        labels.push_back({QRectF(x - w / 2, t.top() - hs * 0.9 - h - 2, w, h), text, c});
    }
    if (labels.size() == 2) {
        // Keep the two value labels apart.
        Label& a = labels[0].box.center().x() <= labels[1].box.center().x() ? labels[0] : labels[1];
        Label& b = &a == &labels[0] ? labels[1] : labels[0];
        // The 4 is the gap wanted between the labels. If the left one ends at 120 and the right
        // one begins at 110, the overlap is 14 and each moves 7 pixels away from the other.
        const double overlap = a.box.right() + 4 - b.box.left();
        if (overlap > 0) {
            a.box.translate(-overlap / 2, 0);
            b.box.translate(overlap / 2, 0);
        }
    }
    for (Label& l : labels) {
        // Done after the separation, which may have pushed a label over the widget's edge.
        if (l.box.left() < 1) l.box.moveLeft(1);
        if (l.box.right() > width() - 1) l.box.moveRight(width() - 1);
        p.setPen(QPen(l.color, 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawRoundedRect(l.box, 3, 3);
        p.setPen(l.color.darker(130));
        p.drawText(l.box, Qt::AlignCenter, l.text);
    }
}

}  // namespace LGAUGELib
