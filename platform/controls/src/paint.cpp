/*
 * Draws bevelled edges, works out axis ticks with label text to match, and limits how often a
 * widget repaints. The drawing and number helpers keep no state between calls; the decimals found
 * by niceTicks() suit number() for the labels. FrameLimiter does hold state: changed() either asks
 * for a paint at once or starts a timer for the rest of the frame, and painted() must follow each
 * paint, since it sets the time from which the next frame is measured.
 */
#include "paint.h"

#include <cmath>

namespace controls_paint {

void bevel(QPainter& p, const QRect& r, bool raised, int width) {
    const QColor light(255, 255, 255);
    const QColor mid(160, 160, 160);
    const QColor dark(105, 105, 105);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < width; ++i) {
        const QRect b = r.adjusted(i, i, -i - 1, -i - 1);
        const QColor tl = raised ? light : (i == 0 ? mid : dark);
        const QColor br = raised ? (i == 0 ? dark : mid) : light;
        p.setPen(tl);
        p.drawLine(b.topLeft(), b.topRight());
        p.drawLine(b.topLeft(), b.bottomLeft());
        p.setPen(br);
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
    }
    p.restore();
}

Ticks niceTicks(double lo, double hi, int maxMajor) {
    Ticks t;
    // Written as !(hi > lo) so that NaN fails too. The result then has step 1 and no ticks.
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || maxMajor < 1) return t;
    const double raw = (hi - lo) / maxMajor;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        // Takes the first nice step not below the raw one: 0 to 10 with maxMajor 4 gives raw 2.5,
        // mag 1 and step 2.5. The factor 0.999 keeps a rounding error from pushing it up to 5.
        if (mag * m >= raw * 0.999) {
            step = mag * m;
            break;
        }
    }
    t.step = step;
    t.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    if (std::fabs(step / std::pow(10.0, -t.decimals) - std::round(step / std::pow(10.0, -t.decimals))) > 1e-6)
        ++t.decimals;  // 2.5 x 10^n needs one more decimal
    const double minorStep = step / 5.0;
    // The first multiple of the minor step at or above lo. Ticks are computed from the index, not
    // by adding up, so errors do not grow along the axis.
    const double first = std::ceil(lo / minorStep - 1e-9) * minorStep;
    for (int i = 0;; ++i) {
        const double v = first + i * minorStep;
        if (v > hi + minorStep * 1e-6) break;
        const double k = v / step;
        if (std::fabs(k - std::round(k)) < 1e-6)
            t.major.push_back(std::round(k) * step);
        else
            t.minor.push_back(v);
        if (i > 10000) break;
    }
    return t;
}

QString number(double v, int decimals) {
    if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0;  // no "-0.00"
    return QString::number(v, 'f', decimals);
}

FrameLimiter::FrameLimiter(QWidget* widget) : widget_(widget) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, widget, [this] { widget_->update(); });
}

void FrameLimiter::changed() {
    if (timer_.isActive()) return;  // drawn when the frame ends
    const qint64 since = clock_.nsecsElapsed() - lastPaint_;
    if (since >= FrameNanos) {
        widget_->update();
        return;
    }
    // Rounds up to whole milliseconds so the timer does not fire before the frame ends: 10,000,000
    // ns after a paint, 6,666,667 ns remain and it waits 7 ms.
    timer_.start(static_cast<int>((FrameNanos - since + 999'999) / 1'000'000));
}

void FrameLimiter::painted() {
    lastPaint_ = clock_.nsecsElapsed();
    ++paints_;
    // This paint already shows the latest state, whatever caused it, so a pending repaint is
    // dropped.
    timer_.stop();
}

}  // namespace controls_paint
