// The two-state control: a two-position switch or an indicator light.
#pragma once

#include <QWidget>

#include <memory>

#include "controls/vb.h"

class QPainter;

namespace controls_paint {
class FrameLimiter;
}

namespace TOGGLELib {

constexpr int16_t tgSwitch = 0;  // a two-position slide switch
constexpr int16_t tgLight = 1;   // a round indicator light

// ToggleState true = on. A click by the user switches it and raises Click; a state set by the
// program raises nothing. Locked: user clicks neither switch it nor raise Click. A change is
// drawn at the next paint, further changes at most once per screen frame; the first change after
// a quiet frame is always drawn, so a light that is on for one tick shows.
class Toggle : public QWidget, public vb::ControlBase {
    Q_OBJECT
public:
    explicit Toggle(QWidget* parent = nullptr);
    Toggle(int16_t toggleStyle, QWidget* parent);
    ~Toggle() override;

    bool ToggleState() const { return state_; }
    void setToggleState(bool on);
    int16_t ToggleStyle() const { return style_; }
    void setToggleStyle(int16_t style);
    bool Locked() const { return locked_; }
    void setLocked(bool locked);
    vb::OLE_COLOR OnColor() const { return onColor_; }  // the light's or switch's "on" colour
    void setOnColor(vb::OLE_COLOR c);
    vb::OLE_COLOR OffColor() const { return offColor_; }
    void setOffColor(vb::OLE_COLOR c);
    QString Caption() const { return caption_; }  // optional text beside the switch/light
    void setCaption(const QString& c);
    bool Vertical() const { return vertical_; }  // switch lever moves up/down (on = up)
    void setVertical(bool v);
    QSize sizeHint() const override;
    int64_t paintCount() const;  // paints so far (tests and benchmarks)

signals:
    void Click();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void userSwitch();
    void changed();
    // The steps of a paint: the light or the switch, then the caption.
    void drawLight(QPainter& p, const QRectF& body, const QColor& on) const;
    void drawSlideSwitch(QPainter& p, const QRectF& body, const QColor& on, const QColor& off) const;
    void drawCaption(QPainter& p, const QRectF& body) const;
    std::unique_ptr<controls_paint::FrameLimiter> frames_;
    bool state_ = false;
    int16_t style_ = tgSwitch;
    bool locked_ = false;
    bool vertical_ = false;
    bool pressed_ = false;
    vb::OLE_COLOR onColor_;
    vb::OLE_COLOR offColor_;
    QString caption_;
};

}  // namespace TOGGLELib
