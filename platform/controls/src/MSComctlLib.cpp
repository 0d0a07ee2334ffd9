// The progress bar.
#include <QPainter>

#include <algorithm>

#include "controls/MSComctlLib.h"
#include "paint.h"

namespace MSComctlLib {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), vb::ControlBase(this) {}

// Limits and value are not checked against each other, so they can be set in any order;
// paintEvent() does the clamping.
void ProgressBar::setMin(float v) {
    min_ = v;
    update();
}

void ProgressBar::setMax(float v) {
    max_ = v;
    update();
}

void ProgressBar::setValue(float v) {
    value_ = v;
    update();
}

QSize ProgressBar::sizeHint() const { return {200, 20}; }

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(230, 230, 230));
    controls_paint::bevel(p, r, false, 1);
    const QRect inner = r.adjusted(2, 2, -2, -2);
    const double span = double(max_) - double(min_);
    // An empty or reversed range shows an empty bar instead of dividing by zero. A value of 30 in
    // 0..120 gives 0.25, which fills 49 of 196 inner pixels.
    const double f = span > 0 ? std::clamp((double(value_) - min_) / span, 0.0, 1.0) : 0.0;
    const int w = int(inner.width() * f + 0.5);
    if (w <= 0) return;
    // Blocks in a blue gradient, the last one cut at the position.
    const int block = std::max(6, inner.height() * 2 / 3);
    QLinearGradient g(inner.topLeft(), inner.bottomLeft());
    g.setColorAt(0, QColor(120, 190, 250));
    g.setColorAt(0.5, QColor(40, 130, 220));
    g.setColorAt(1, QColor(25, 100, 190));
    p.save();
    p.setClipRect(QRect(inner.left(), inner.top(), w, inner.height()));
    for (int x = inner.left(); x < inner.left() + w; x += block + 2)
        p.fillRect(QRect(x, inner.top(), block, inner.height()), g);
    p.restore();
}

}  // namespace MSComctlLib
