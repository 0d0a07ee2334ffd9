// The slider.
#pragma once

#include <QWidget>

#include "controls/vb.h"

class QPainter;

namespace SLIDERLib {

// SliderPosition from Min to Max (default 0..255), a double read back as set. The user drags
// the thumb (whole steps) or uses the arrow/page keys: SliderMoving is raised on every change
// while the thumb moves, SliderMoved once when it is let go (after a key step too). A position
// set by the program raises nothing.
class GSlider : public QWidget, public vb::ControlBase {
    Q_OBJECT
public:
    explicit GSlider(QWidget* parent = nullptr);

    double SliderPosition() const { return position_; }
    void setSliderPosition(double position);
    double Min() const { return min_; }
    void setMin(double v);
    double Max() const { return max_; }
    void setMax(double v);
    double SmallChange() const { return smallChange_; }
    void setSmallChange(double v);
    double LargeChange() const { return largeChange_; }
    void setLargeChange(double v);
    bool Vertical() const { return vertical_; }  // vertical: Max at the top
    void setVertical(bool v);
    bool ShowValue() const { return showValue_; }  // value readout beside the track
    void setShowValue(bool v);
    QSize sizeHint() const override;

    // Pixel position of a value on the track (along the slider's axis), for tests.
    int pixelOf(double value) const;

signals:
    void SliderMoving();
    void SliderMoved();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QRectF trackRect() const;
    QRectF thumbRect() const;
    // The steps of a paint, in order.
    void drawScale(QPainter& p, const QRectF& t) const;
    void drawTrack(QPainter& p, const QRectF& t) const;
    void drawThumb(QPainter& p) const;
    void drawReadout(QPainter& p, const QRectF& t) const;
    double valueAt(const QPointF& p) const;
    void userMove(double v);
    double position_ = 0;
    double min_ = 0, max_ = 255;
    double smallChange_ = 1, largeChange_ = 16;
    bool vertical_ = false;
    bool showValue_ = true;
    bool dragging_ = false;
    bool moved_ = false;
    double grabOffset_ = 0;
};

}  // namespace SLIDERLib
