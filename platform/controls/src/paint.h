// Drawing helpers shared by the controls.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <vector>

namespace controls_paint {

// A bevel of the given width: raised (light top-left) or inset (dark top-left).
void bevel(QPainter& p, const QRect& r, bool raised, int width);

// Ticks for an axis from lo to hi: a "nice" major step (1, 2 or 5 times a power of ten) giving
// about maxMajor intervals, and the decimals its labels need.
struct Ticks {
    double step = 1;
    int decimals = 0;
    std::vector<double> major;
    std::vector<double> minor;
};
Ticks niceTicks(double lo, double hi, int maxMajor);

QString number(double v, int decimals);

}  // namespace controls_paint
