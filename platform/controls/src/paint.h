// Drawing helpers shared by the controls.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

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

// Repaints a widget at most once per screen frame (1/60 s): the first change after a quiet frame
// is drawn at the next paint, changes that follow within the frame are drawn together when it
// ends. The widget calls changed() when what it draws changed and painted() from its paintEvent.
class FrameLimiter {
public:
    static constexpr qint64 FrameNanos = 16'666'667;

    explicit FrameLimiter(QWidget* widget);
    void changed();
    void painted();
    qint64 paints() const { return paints_; }

private:
    QWidget* widget_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastPaint_ = -FrameNanos;
    qint64 paints_ = 0;
};

}  // namespace controls_paint
