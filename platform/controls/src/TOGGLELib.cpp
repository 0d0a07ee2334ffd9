// The two-state control: slide switch or indicator light.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/TOGGLELib.h"
#include "paint.h"

namespace TOGGLELib {

namespace {
// Runs a two-state control drawn either as a slide switch or as an indicator light. Setters store
// a value and ask the frame limiter or Qt for a repaint; paintEvent then builds the picture from
// state_, the colours and the caption. Left clicks and the Space key meet in userSwitch, which
// flips state_ and raises Click, whereas setToggleState changes the same field without an event.
constexpr vb::OLE_COLOR kSwitchOn = vb::RGB(38, 160, 72);
constexpr vb::OLE_COLOR kLightOn = vb::RGB(235, 45, 45);
constexpr vb::OLE_COLOR kOff = vb::RGB(120, 120, 120);
}  // namespace

Toggle::Toggle(QWidget* parent) : Toggle(tgSwitch, parent) {}

// The style picks both the starting on colour and the focus policy: a switch can be reached by
// Tab, a light takes no keyboard focus.
Toggle::Toggle(int16_t toggleStyle, QWidget* parent)
    : QWidget(parent),
      vb::ControlBase(this),
      frames_(std::make_unique<controls_paint::FrameLimiter>(this)),
      style_(toggleStyle),
      onColor_(toggleStyle == tgLight ? kLightOn : kSwitchOn),
      offColor_(kOff) {
    setMouseTracking(true);
    setFocusPolicy(toggleStyle == tgLight ? Qt::NoFocus : Qt::TabFocus);
}

// Defined here because deleting through the unique_ptr needs FrameLimiter as a complete type.
Toggle::~Toggle() = default;

int64_t Toggle::paintCount() const { return frames_->paints(); }

void Toggle::changed() { frames_->changed(); }

// The program's way to set the state: it raises no Click, and neither locked_ nor a disabled
// widget stops it.
void Toggle::setToggleState(bool on) {
    if (state_ == on) return;
    state_ = on;
    changed();
}

void Toggle::setToggleStyle(int16_t style) {
    // The on colour follows the style only while it still equals the old style's default, so this
    // must run before style_ is overwritten. A switch at RGB(38, 160, 72) turned into a light
    // becomes RGB(235, 45, 45); a colour set to anything else stays.
    if (onColor_ == (style_ == tgLight ? kLightOn : kSwitchOn)) onColor_ = style == tgLight ? kLightOn : kSwitchOn;
    style_ = style;
    setFocusPolicy(style == tgLight ? Qt::NoFocus : Qt::TabFocus);
    update();
}

// Locking stops only userSwitch and does not alter the drawing, so no repaint is requested.
void Toggle::setLocked(bool locked) { locked_ = locked; }

void Toggle::setOnColor(vb::OLE_COLOR c) {
    if (onColor_ == c) return;
    onColor_ = c;
    changed();
}

void Toggle::setOffColor(vb::OLE_COLOR c) {
    if (offColor_ == c) return;
    offColor_ = c;
    changed();
}

void Toggle::setCaption(const QString& c) {
    if (caption_ == c) return;
    caption_ = c;
    changed();
}

void Toggle::setVertical(bool v) {
    if (vertical_ == v) return;
    vertical_ = v;
    changed();
}

QSize Toggle::sizeHint() const {
    QSize s = style_ == tgLight ? QSize(18, 18) : (vertical_ ? QSize(22, 44) : QSize(44, 22));
    // The 6 is the gap that drawCaption leaves between body and text; keep the two equal or the
    // caption loses room.
    if (!caption_.isEmpty()) s.rwidth() += 6 + fontMetrics().horizontalAdvance(caption_);
    return s;
}

void Toggle::paintEvent(QPaintEvent*) {
    frames_->painted();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor on = vb::toQColor(onColor_);
    const QColor off = vb::toQColor(offColor_);
    // The switch or light at the left, the caption right beside it.
    double bodyW = width() - 1.0;
    // Without a caption the body may use the full width. With one it is held to its natural shape
    // so the text gets the rest: at height 22 a horizontal switch is 44 wide, a vertical one 11
    // and a light 22, or less if the widget is narrower.
    if (!caption_.isEmpty()) {
        const double natural = style_ == tgLight ? height() : (vertical_ ? height() / 2.0 : height() * 2.0);
        bodyW = std::min(bodyW, natural);
    }
    QRectF body(0.5, 0.5, bodyW, height() - 1.0);

    if (style_ == tgLight)
        drawLight(p, body, on);
    else
        drawSlideSwitch(p, body, on, off);
    drawCaption(p, body);
}

// A light: a bezel ring round a lens, lit or dark.
void Toggle::drawLight(QPainter& p, const QRectF& body, const QColor& on) const {
    // The circle fits the shorter side, with a floor of 4 so a tiny widget still gets a valid
    // shape. An 18 by 18 light without caption has a 17 by 17 body, hence d = 16.
    const double d = std::max(4.0, std::min(body.width(), body.height()) - 1);
    const QRectF bezel(body.left() + (body.width() - d) / 2, body.top() + (body.height() - d) / 2, d, d);
    // Bezel ring.
    QLinearGradient ring(bezel.topLeft(), bezel.bottomRight());
    ring.setColorAt(0, QColor(90, 90, 90));
    ring.setColorAt(1, QColor(225, 225, 225));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(bezel);
    const QRectF lens = bezel.adjusted(d * 0.14, d * 0.14, -d * 0.14, -d * 0.14);
    // An unlit lens is a dark shade of the on colour; offColor_ plays no part in a light.
    const QColor base = state_ ? on : on.darker(330);
    QRadialGradient g(lens.center() - QPointF(lens.width() * 0.18, lens.height() * 0.18), lens.width() * 0.75);
    g.setColorAt(0, state_ ? base.lighter(175) : base.lighter(150));
    g.setColorAt(0.55, base);
    g.setColorAt(1, base.darker(state_ ? 135 : 120));
    p.setBrush(g);
    p.setPen(QPen(QColor(40, 40, 40, 160), 0.8));
    p.drawEllipse(lens);
    // Specular highlight.
    QRectF hl(lens.left() + lens.width() * 0.22, lens.top() + lens.height() * 0.12, lens.width() * 0.42,
              lens.height() * 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, state_ ? 120 : 60));
    p.drawEllipse(hl);
}

// Slide switch: a rounded track and a knob, on at the right (or at the top).
void Toggle::drawSlideSwitch(QPainter& p, const QRectF& body, const QColor& on, const QColor& off) const {
    QRectF track = body.adjusted(1, 1, -1, -1);
    // A track too stout to read as a slider is slimmed and centred across its axis. A 44 by 44
    // widget without caption gives a 41 by 41 track; 41 exceeds 41 / 1.6, so the height becomes
    // about 21.6. At 44 by 22 the track is 41 by 19 and stays as it is.
    if (!vertical_ && track.height() > track.width() / 1.6) {
        const double h = track.width() / 1.9;
        track = QRectF(track.left(), track.center().y() - h / 2, track.width(), h);
    } else if (vertical_ && track.width() > track.height() / 1.6) {
        const double w = track.height() / 1.9;
        track = QRectF(track.center().x() - w / 2, track.top(), w, track.height());
    }
    const double r = std::min(track.width(), track.height()) / 2;
    // Disabled grey overrides both state colours, but the knob's position still shows the state.
    const QColor fill = !isEnabled() ? QColor(200, 200, 200) : (state_ ? on : off.lighter(150));
    QLinearGradient tg(track.topLeft(), track.bottomLeft());
    tg.setColorAt(0, fill.darker(118));
    tg.setColorAt(1, fill.lighter(108));
    p.setBrush(tg);
    p.setPen(QPen(fill.darker(150), 1));
    p.drawRoundedRect(track, r, r);
    // The knob is 4 smaller than the track's thickness, leaving 2 on each side: a 41 by 19 track
    // has r = 9.5 and a knob of 15. Its centre lies r from the track's end, concentric with the
    // rounded cap.
    const double k = 2 * r - 4;
    QPointF c;
    if (vertical_)
        c = QPointF(track.center().x(), state_ ? track.top() + r : track.bottom() - r);
    else
        c = QPointF(state_ ? track.right() - r : track.left() + r, track.center().y());
    const QRectF knob(c.x() - k / 2, c.y() - k / 2, k, k);
    QLinearGradient kg(knob.topLeft(), knob.bottomLeft());
    kg.setColorAt(0, QColor(255, 255, 255));
    kg.setColorAt(1, QColor(218, 218, 218));
    p.setBrush(kg);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawEllipse(knob);
}

// The caption right beside it.
void Toggle::drawCaption(QPainter& p, const QRectF& body) const {
    if (caption_.isEmpty()) return;
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : QColor(140, 140, 140));
    // When the body fills the widget, the space left for text would be negative, so it is clamped
    // to zero.
    p.drawText(QRectF(body.right() + 6, 0, std::max(0.0, width() - body.right() - 6), height()),
               Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

// Pressing another button clears a pending left press, so its later release does not count as a
// click.
void Toggle::mousePressEvent(QMouseEvent* e) { pressed_ = e->button() == Qt::LeftButton; }

void Toggle::mouseReleaseEvent(QMouseEvent* e) {
    // A click needs a left press and a left release inside the widget; dragging out before letting
    // go cancels it.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click) userSwitch();
}

void Toggle::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
}

void Toggle::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && style_ != tgLight) {
        userSwitch();
        return;
    }
    // The base class ignores keys it does not use, which lets the parent handle them, Space on a
    // light included.
    QWidget::keyPressEvent(e);
}

void Toggle::userSwitch() {
    if (locked_ || !isEnabled()) return;
    // The state flips before Click is raised, so a handler reads the new value.
    state_ = !state_;
    changed();
    vb::Dispatch([this] { emit Click(); });
}

}  // namespace TOGGLELib
