// The linear limit gauge: a scale, a reading with its caption, two bands (elements 0 and 1) and
// two draggable markers (element 2 the low-limit marker, element 3 the high-limit marker).
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "controls/vb.h"

class QPainter;

namespace controls_paint {
class FrameLimiter;
}

namespace LGAUGELib {

constexpr int ElementCount = 4;

// Every value reads back exactly as last written; nothing is clamped or reordered, so ScaleMax
// may lie below ScaleMin for a while (the gauge then draws an empty scale). Per-element members
// act on the element selected last through GaugeElement, by the program or by a drag; a
// selection outside 0..3 makes them read 0 and ignore writes.
//
// Dragging: the user drags a visible marker (MarkerSize > 0) or a visible band along the scale
// (held within the scale). On each move the gauge sets GaugeElement to the element, updates its
// ElementValue (marker) or BandStart/BandEnd (band, width kept), then raises ElementMoving;
// on release after a move it raises ElementMoved once. The handler may write any element.
//
// Drawing: a write that changes nothing that is drawn causes no repaint, and repaints come at
// most once per screen frame. The track, the scale's ticks and their labels are laid out when
// the size, the font or the scale change, not in every paint.
class LGauge : public QWidget, public vb::ControlBase {
    Q_OBJECT
public:
    explicit LGauge(QWidget* parent = nullptr);
    ~LGauge() override;

    int16_t GaugeElement() const { return element_; }
    void setGaugeElement(int16_t e);
    double ElementValue() const;
    void setElementValue(double v);
    double BandStart() const;
    void setBandStart(double v);
    double BandEnd() const;
    void setBandEnd(double v);
    double ScaleMin() const { return scaleMin_; }
    void setScaleMin(double v);
    double ScaleMax() const { return scaleMax_; }
    void setScaleMax(double v);
    double GaugeReading() const { return reading_; }
    void setGaugeReading(double v);
    QString Caption() const { return caption_; }
    void setCaption(const QString& c);
    int16_t ReadingIndex() const { return readingIndex_; }
    void setReadingIndex(int16_t v) { readingIndex_ = v; }
    int16_t ReadingOption() const { return readingOption_; }
    void setReadingOption(int16_t v) { readingOption_ = v; }
    int16_t MarkerDecimals() const;
    void setMarkerDecimals(int16_t d);
    int32_t ElementVisible() const;
    void setElementVisible(int32_t v);
    double ElementCrossStart() const;
    void setElementCrossStart(double v);
    double ElementCrossEnd() const;
    void setElementCrossEnd(double v);
    double MarkerSize() const;
    void setMarkerSize(double v);
    // Gauge-wide style: OptionA colours the reading by the limits (inside: green, outside: red);
    // OptionB tints the zones outside the limit markers; TwoLimitFraction is the breadth of the
    // reading bar as a fraction of the gauge's breadth; TwoLimitSetting is stored only.
    bool TwoLimitOptionA() const { return optionA_; }
    void setTwoLimitOptionA(bool v);
    bool TwoLimitOptionB() const { return optionB_; }
    void setTwoLimitOptionB(bool v);
    double TwoLimitFraction() const { return fraction_; }
    void setTwoLimitFraction(double v);
    int16_t TwoLimitSetting() const { return setting_; }
    void setTwoLimitSetting(int16_t v) { setting_ = v; }
    // Shown with the scale's labels, e.g. "V" (optional).
    QString Units() const { return units_; }
    void setUnits(const QString& u);

    // Geometry, for tests and drawing: the scale's track in pixels and the pixel x of a value.
    QRectF trackRect() const;
    double pixelOf(double value) const;
    double valueAt(double x) const;
    QSize sizeHint() const override;
    int64_t paintCount() const;  // paints so far (tests and benchmarks)

signals:
    void ElementMoving();
    void ElementMoved();
    void GaugeMouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct Element {
        double value = 0;
        double bandStart = 0, bandEnd = 0;
        int16_t decimals = 2;
        int32_t visible = 1;
        double crossStart = 0, crossEnd = 1;
        double markerSize = 0.06;
    };
    Element* selected();
    const Element* selected() const;
    bool scaleValid() const;
    int hitTest(const QPointF& p) const;
    double roundForDrag(int element, double v) const;
    void changed();
    template <typename T>
    void store(T& field, T v);

    // What depends only on the size, the font and the scale.
    struct Layout {
        QSize size;
        QFont bigFont, smallFont;
        QFontMetricsF big{QFont()}, small{QFont()};
        QRectF track;
        struct Tick {
            double x;
            bool major;
            QString label;  // major ticks
            double labelWidth = 0;
        };
        std::vector<Tick> ticks;
    };
    const Layout& layout() const;
    void relayout();  // after a change of size, font or scale

    // The steps of a paint, in order.
    void drawCaption(QPainter& p, const Layout& lay) const;
    void drawTrack(QPainter& p, const QRectF& t) const;
    void drawZones(QPainter& p, const QRectF& t, bool lowShown, bool highShown) const;
    void drawBands(QPainter& p, const QRectF& t) const;
    void drawReading(QPainter& p, const QRectF& t, bool lowShown, bool highShown) const;
    void drawScale(QPainter& p, const Layout& lay) const;
    void drawMarkers(QPainter& p, const Layout& lay) const;

    std::array<Element, ElementCount> elements_{};
    int16_t element_ = 0;
    double scaleMin_ = 0, scaleMax_ = 100;
    double reading_ = 0;
    QString caption_;
    QString units_;
    int16_t readingIndex_ = 0, readingOption_ = 0;
    bool optionA_ = false, optionB_ = false;
    double fraction_ = 0.47;
    int16_t setting_ = 0;

    mutable std::unique_ptr<Layout> layout_;  // null: to be laid out
    std::unique_ptr<controls_paint::FrameLimiter> frames_;

    int drag_ = -1;  // element being dragged
    bool dragMoved_ = false;
    double grabValue_ = 0;
    double grabStart_ = 0, grabEnd_ = 0;
};

}  // namespace LGAUGELib
