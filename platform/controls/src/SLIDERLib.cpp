// The slider.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "controls/SLIDERLib.h"
#include "paint.h"

namespace SLIDERLib {

namespace {
constexpr double kThumbLength = 12;  // along the axis, pixels
}

GSlider::GSlider(QWidget* parent) : QWidget(parent), vb::ControlBase(this) {
    setMouseTracking(true);
    // Focus by click and by Tab is needed for keyPressEvent() to receive the keys.
    setFocusPolicy(Qt::StrongFocus);
}

// Meant for the program: it raises no signal and does not limit the position. The thumb is clamped
// to the track when drawn, while the readout shows the position as set. userMove() is the
// counterpart for the user.
void GSlider::setSliderPosition(double position) {
    if (position_ == position) return;
    position_ = position;
    update();
}

void GSlider::setMin(double v) {
    min_ = v;
    update();
}

void GSlider::setMax(double v) {
    max_ = v;
    update();
}

void GSlider::setSmallChange(double v) { smallChange_ = v; }
void GSlider::setLargeChange(double v) { largeChange_ = v; }

void GSlider::setVertical(bool v) {
    vertical_ = v;
    update();
}

void GSlider::setShowValue(bool v) {
    showValue_ = v;
    update();
}

QSize GSlider::sizeHint() const { return vertical_ ? QSize(60, 200) : QSize(220, 44); }

QRectF GSlider::trackRect() const {
    // Room for four digits and the frame of the readout, taken from the track's right end when
    // horizontal; a vertical slider gives up height at the top instead.
    const double readout = showValue_ ? fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14 : 0;
    if (vertical_) {
        const double top = showValue_ ? fontMetrics().height() + 8 : 8;
        return QRectF(width() * 0.35 - 3, top, 6, std::max(1.0, height() - top - 8));
    }
    // Track near the top, ticks and their labels below it.
    const double y = std::clamp((height() - 8.0 - fontMetrics().height()) / 2.0, 11.0, 16.0);
    // The length is at least 1 in both directions, so valueAt() does not divide by zero in a tiny
    // widget.
    return QRectF(kThumbLength / 2 + 4, y - 3, std::max(1.0, width() - readout - kThumbLength - 8), 6);
}

int GSlider::pixelOf(double value) const {
    const QRectF t = trackRect();
    const double span = max_ - min_;
    // A reversed range works as well: with min 100 and max 0, the position 25 gives -75 / -100 =
    // 0.75. An empty range puts the thumb at the track's start.
    const double f = span != 0 ? std::clamp((value - min_) / span, 0.0, 1.0) : 0.0;
    return vertical_ ? int(std::lround(t.bottom() - f * t.height())) : int(std::lround(t.left() + f * t.width()));
}

QRectF GSlider::thumbRect() const {
    const QRectF t = trackRect();
    const double c = pixelOf(position_);
    if (vertical_) return QRectF(t.center().x() - 10, c - kThumbLength / 2, 20, kThumbLength);
    return QRectF(c - kThumbLength / 2, t.center().y() - 10, kThumbLength, 20);
}

double GSlider::valueAt(const QPointF& p) const {
    const QRectF t = trackRect();
    // Vertical sliders count from the bottom up, matching pixelOf().
    double f = vertical_ ? (t.bottom() - p.y()) / t.height() : (p.x() - t.left()) / t.width();
    f = std::clamp(f, 0.0, 1.0);
    double v = min_ + f * (max_ - min_);
    // Steps are counted from min_ and not from zero: with min 5 and a step of 10, 32 becomes 5 + 3
    // * 10 = 35. A step of 0 or less leaves the value unsnapped.
    if (smallChange_ > 0) v = min_ + std::round((v - min_) / smallChange_) * smallChange_;
    const double lo = std::min(min_, max_), hi = std::max(min_, max_);
    // Snapping can overshoot the range: in 0..25 with a step of 10, 25 rounds to 30 and is brought
    // back to 25.
    return std::clamp(v, lo, hi);
}

void GSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF t = trackRect();
    drawScale(p, t);
    drawTrack(p, t);
    drawThumb(p);
    drawReadout(p, t);
}

// Scale ticks at quarters.
void GSlider::drawScale(QPainter& p, const QRectF& t) const {
    p.setPen(QColor(120, 120, 120));
    QFont small = font();
    small.setPointSizeF(std::max(6.0, font().pointSizeF() - 1.5));
    p.setFont(small);
    for (int i = 0; i <= 4; ++i) {
        double v = min_ + (max_ - min_) * i / 4.0;
        // The inner quarters are rounded up before the tick is placed, so that label and tick
        // agree: 0..50 gives 0, 13, 25, 38 and 50.
        if (i > 0 && i < 4) v = std::ceil(v);
        const double c = pixelOf(v);
        if (vertical_) {
            p.drawLine(QPointF(t.right() + 12, c), QPointF(t.right() + 18, c));
        } else {
            p.drawLine(QPointF(c, t.bottom() + 8), QPointF(c, t.bottom() + 12));
            const QString s = controls_paint::number(v, 0);
            const double w = p.fontMetrics().horizontalAdvance(s);
            p.drawText(QPointF(std::clamp(c - w / 2, 0.0, width() - w), t.bottom() + 13 + p.fontMetrics().ascent()), s);
        }
    }
    // The painter is shared with the readout, which is drawn later in the normal font.
    p.setFont(font());
}

// Track: a sunken groove, filled up to the position.
void GSlider::drawTrack(QPainter& p, const QRectF& t) const {
    p.setPen(QPen(QColor(130, 130, 130), 1));
    p.setBrush(QColor(205, 205, 205));
    p.drawRoundedRect(t, 3, 3);
    QRectF fill = t;
    const double c = pixelOf(position_);
    if (vertical_)
        fill.setTop(c);
    else
        fill.setRight(c);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(51, 120, 200) : QColor(170, 170, 170));
    p.drawRoundedRect(fill, 3, 3);
}

// Thumb.
void GSlider::drawThumb(QPainter& p) const {
    const QRectF th = thumbRect();
    QLinearGradient g(th.topLeft(), vertical_ ? th.topRight() : th.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(205, 205, 205));
    p.setBrush(g);
    p.setPen(QPen(hasFocus() ? QColor(51, 120, 200) : QColor(110, 110, 110), 1));
    p.drawRoundedRect(th, 2.5, 2.5);
    p.setPen(QColor(150, 150, 150));
    if (vertical_)
        p.drawLine(QPointF(th.left() + 4, th.center().y()), QPointF(th.right() - 4, th.center().y()));
    else
        p.drawLine(QPointF(th.center().x(), th.top() + 4), QPointF(th.center().x(), th.bottom() - 4));
}

// Readout.
void GSlider::drawReadout(QPainter& p, const QRectF& t) const {
    if (!showValue_) return;
    // A whole position is shown without decimals, others with one. The tolerance keeps rounding
    // noise such as 2.9999999999 from counting as a fraction.
    const QString s = controls_paint::number(position_, std::fabs(position_ - std::round(position_)) < 1e-9 ? 0 : 1);
    QRectF box;
    if (vertical_)
        box = QRectF(0, 2, width(), fontMetrics().height() + 4);
    else
        box = QRectF(t.right() + kThumbLength / 2 + 6, t.center().y() - fontMetrics().height() / 2.0 - 2,
                     width() - t.right() - kThumbLength / 2 - 8, fontMetrics().height() + 4);
    p.setPen(QColor(150, 150, 150));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(box, Qt::AlignCenter, s);
}

// The common path of mouse and keys. An unchanged position returns early, so dragging within one
// snapping step raises no SliderMoving; moved_ tells the caller whether a final SliderMoved is
// due.
void GSlider::userMove(double v) {
    if (v == position_) return;
    position_ = v;
    moved_ = true;
    update();
    vb::Dispatch([this] { emit SliderMoving(); });
}

void GSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    dragging_ = true;
    moved_ = false;
    const QPointF pos = e->position();
    // On the thumb, the distance from its centre is kept and subtracted in later moves, so the
    // thumb does not jump. A press elsewhere brings the centre to the pointer at once.
    if (thumbRect().adjusted(-2, -4, 2, 4).contains(pos)) {
        grabOffset_ = vertical_ ? pos.y() - pixelOf(position_) : pos.x() - pixelOf(position_);
    } else {
        grabOffset_ = 0;
        userMove(valueAt(pos));
    }
}

void GSlider::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    if (!dragging_) return;
    QPointF pos = e->position();
    if (vertical_)
        pos.ry() -= grabOffset_;
    else
        pos.rx() -= grabOffset_;
    userMove(valueAt(pos));
}

void GSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    // A press and release that left the position alone raises no SliderMoved.
    if (moved_) {
        moved_ = false;
        vb::Dispatch([this] { emit SliderMoved(); });
    }
}

void GSlider::keyPressEvent(QKeyEvent* e) {
    double step = 0;
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up: step = smallChange_; break;
    case Qt::Key_Left:
    case Qt::Key_Down: step = -smallChange_; break;
    case Qt::Key_PageUp: step = largeChange_; break;
    case Qt::Key_PageDown: step = -largeChange_; break;
    // Home and End are written as steps too, so one addition serves all keys: at 30 in 0..100, End
    // is a step of 70.
    case Qt::Key_Home: step = min_ - position_; break;
    case Qt::Key_End: step = max_ - position_; break;
    // Other keys go to the base class, which leaves them unaccepted so that the parent can have
    // them.
    default: QWidget::keyPressEvent(e); return;
    }
    // Sorted so that the clamp also holds for a reversed range. Keys add to the present position
    // and do not snap it to the step grid.
    const double lo = std::min(min_, max_), hi = std::max(min_, max_);
    // Cleared so that it shows whether this key moved the slider. At the end of the range it stays
    // false, and no signal is raised.
    moved_ = false;
    userMove(std::clamp(position_ + step, lo, hi));
    if (moved_) {
        moved_ = false;
        vb::Dispatch([this] { emit SliderMoved(); });
    }
}

}  // namespace SLIDERLib
