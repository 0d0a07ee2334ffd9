// 3-D panel, 3-D button and latching switch.
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "controls/Threed.h"
#include "paint.h"

namespace Threed {

using vb::toQColor;

namespace {
// Draws and drives a bevelled caption panel, a push button and a latching button. The panel tracks
// its own presses, while both buttons leave pressing, keys and latching to QAbstractButton and
// turn its clicked signal into Click. The buttons share one face painter, and the panel paints its
// own background, bevels and caption. Property setters store a value and schedule a repaint, and
// all three widgets pass mouse moves through raiseMouse.
Qt::Alignment textAlignment(int16_t a) {
    Qt::Alignment h = Qt::AlignHCenter;
    if (a <= ssLeftBottom)
        h = Qt::AlignLeft;
    else if (a <= ssRightBottom)
        h = Qt::AlignRight;
    // The codes run in groups of three, so the remainder gives the vertical place whatever the
    // horizontal group: code 4 leaves 1, the middle. Renumbering the alignment constants would
    // break this and the range tests above.
    const int v = a % 3;
    return h | (v == 0 ? Qt::AlignTop : v == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
}

// A top alignment does more than place the text: SSPanel then draws a header strip and makes the
// caption bold.
bool topAligned(int16_t a) { return a == ssLeftTop || a == ssRightTop || a == ssCenterTop; }

// The face of a 3-D button: a soft vertical gradient with a bevelled edge.
void drawButtonFace(QPainter& p, const QRect& r, const QColor& face, bool down, bool hover, bool enabled) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // A factor below 100 makes lighter() darken, so 98 dims the pressed face slightly. Hover
    // counts only while the button is up.
    QColor top = face.lighter(down ? 98 : (hover ? 112 : 106));
    QColor bottom = face.darker(down ? 104 : 110);
    // With both ends equal the gradient goes flat, so a disabled face shows neither hover nor
    // press shading.
    if (!enabled) {
        top = face;
        bottom = face;
    }
    // Pressing swaps the two ends, putting the darker one on top, to match the bevel that turns
    // sunken below.
    g.setColorAt(0, down ? bottom : top);
    g.setColorAt(1, down ? top : bottom);
    p.fillRect(r.adjusted(1, 1, -1, -1), g);
    p.setPen(QColor(112, 112, 112));
    // A one-pixel pen draws on the right and bottom edges of the rectangle it is given, so the
    // size is cut by one to keep the outline inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    controls_paint::bevel(p, r.adjusted(1, 1, -1, -1), !down, 1);
}
}  // namespace

// ---- SSPanel ----------------------------------------------------------------------------------------------------
SSPanel::SSPanel(QWidget* parent) : QWidget(parent), vb::ControlBase(this) {
    setMouseTracking(true);
    // The panel fills all of itself: what lies beneath it is never drawn for it.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

SSPanel::SSPanel(const QString& caption, QWidget* parent) : SSPanel(parent) { caption_ = caption; }

void SSPanel::setCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    update();
}

void SSPanel::setAlignment(int16_t a) {
    if (alignment_ == a) return;
    alignment_ = a;
    update();
}

void SSPanel::setBevelOuter(int16_t b) {
    if (bevelOuter_ == b) return;
    bevelOuter_ = b;
    update();
}

void SSPanel::setBevelInner(int16_t b) {
    if (bevelInner_ == b) return;
    bevelInner_ = b;
    update();
}

void SSPanel::setBevelWidth(int16_t w) {
    // paintEvent insets the drawing area by this width, so a negative value would push it outward;
    // it is stored as 0.
    bevelWidth_ = w < 0 ? 0 : w;
    update();
}

void SSPanel::setForeColor(vb::OLE_COLOR c) {
    if (foreColor_ == c) return;
    foreColor_ = c;
    update();
}

void SSPanel::setBackColor(vb::OLE_COLOR c) {
    if (backColor_ == c) return;
    backColor_ = c;
    update();
}

void SSPanel::setFontBold(bool b) {
    if (fontBold_ == b) return;
    fontBold_ = b;
    update();
}

// Qt gives -1 here when the font's size was set in pixels instead of points.
float SSPanel::FontSize() const { return static_cast<float>(font().pointSizeF()); }

void SSPanel::setFontSize(float points) {
    // Qt accepts only positive point sizes, so other values leave the font as it was.
    if (points <= 0) return;
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
    update();
}

void SSPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor back = toQColor(backColor_);
    // The whole rectangle must be filled first: with WA_OpaquePaintEvent set, Qt does not erase
    // the background, and unpainted pixels could keep old content.
    p.fillRect(rect(), back);
    QRect r = rect();
    if (bevelOuter_ != ssNone) {
        controls_paint::bevel(p, r, bevelOuter_ == ssRaised, bevelWidth_);
        // Each bevel shrinks r, so the next one and the caption fall inside it. With both bevels
        // on and a width of 2, the caption area is inset by 2 + 1 + 2 = 5 on each side.
        r.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
    }
    if (bevelInner_ != ssNone) {
        r.adjust(1, 1, -1, -1);
        controls_paint::bevel(p, r, bevelInner_ == ssRaised, bevelWidth_);
        r.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
    }
    if (caption_.isEmpty()) return;
    QFont f = font();
    // Bold is applied to a copy of the font, so font() and FontSize are not affected by the
    // alignment or by fontBold_.
    f.setBold(fontBold_ || topAligned(alignment_));
    p.setFont(f);
    p.setPen(isEnabled() ? toQColor(foreColor_) : QColor(109, 109, 109));
    if (topAligned(alignment_)) {
        // A header strip across the top carries the caption.
        const int h = QFontMetrics(f).height() + 6;
        QRect strip(r.left(), r.top(), r.width(), h);
        QLinearGradient g(strip.topLeft(), strip.bottomLeft());
        g.setColorAt(0, back.darker(103));
        g.setColorAt(1, back.darker(112));
        p.fillRect(strip, g);
        p.setPen(back.darker(135));
        p.drawLine(strip.bottomLeft(), strip.bottomRight());
        p.setPen(isEnabled() ? toQColor(foreColor_) : QColor(109, 109, 109));
        // The top flag is swapped for vertical centring within the strip, keeping the horizontal
        // part. There is no word wrap here, as the strip is only one line high.
        p.drawText(strip.adjusted(8, 0, -8, 0),
                   (textAlignment(alignment_) & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter, caption_);
        return;
    }
    p.drawText(r.adjusted(4, 2, -4, -2), textAlignment(alignment_) | Qt::TextWordWrap, caption_);
}

void SSPanel::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    QWidget::mousePressEvent(e);
}

void SSPanel::mouseReleaseEvent(QMouseEvent* e) {
    // Both press and release must be of the left button, and the release must fall inside the
    // panel.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click) vb::Dispatch([this] { emit Click(); });
}

void SSPanel::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click arrives here and not in mousePressEvent, so pressed_
    // stays false and the second release raises no Click. A double click thus gives one Click,
    // then one DblClick.
    vb::Dispatch([this] { emit DblClick(); });
}

void SSPanel::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
}

// ---- SSCommand ---------------------------------------------------------------------------------------------------
SSCommand::SSCommand(QWidget* parent) : QAbstractButton(parent), vb::ControlBase(this) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // QAbstractButton decides what counts as a click, so the mouse, the Space key and a call to
    // click() all raise the same event.
    connect(this, &QAbstractButton::clicked, this, [this] { vb::Dispatch([this] { emit Click(); }); });
}

SSCommand::SSCommand(const QString& caption, QWidget* parent) : SSCommand(parent) { setText(caption); }

void SSCommand::setForeColor(vb::OLE_COLOR c) {
    foreColor_ = c;
    update();
}

void SSCommand::setBackColor(vb::OLE_COLOR c) {
    backColor_ = c;
    update();
}

bool SSCommand::FontBold() const { return font().bold(); }

void SSCommand::setFontBold(bool b) {
    QFont f = font();
    f.setBold(b);
    setFont(f);
}

QSize SSCommand::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 24, fm.height() + 12};
}

void SSCommand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // hover_ can remain set while the button is disabled, so it is combined with isEnabled() here.
    drawButtonFace(p, rect(), toQColor(backColor_), isDown(), hover_ && isEnabled(), isEnabled());
    p.setPen(isEnabled() ? toQColor(foreColor_) : QColor(140, 140, 140));
    // The label moves one pixel right and down while the button is held, following the sunken
    // face.
    const QRect tr = rect().adjusted(4, 2, -4, -2).translated(isDown() ? 1 : 0, isDown() ? 1 : 0);
    p.drawText(tr, Qt::AlignCenter | Qt::TextWordWrap, text());
    if (hasFocus()) {
        p.setPen(QPen(QColor(51, 153, 255), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void SSCommand::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    // The base class makes the button pop up or down as a held pointer leaves or re-enters it. It
    // also ignores moves made with no button held, so accept() has to come after this call.
    QAbstractButton::mouseMoveEvent(e);
    e->accept();  // the container does not see this move
}

void SSCommand::enterEvent(QEnterEvent* e) {
    hover_ = true;
    // The hover shade is drawn from hover_, so entering and leaving must each request a repaint.
    update();
    QAbstractButton::enterEvent(e);
}

void SSCommand::leaveEvent(QEvent* e) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// ---- SSRibbon --------------------------------------------------------------------------------------------------------
SSRibbon::SSRibbon(QWidget* parent) : QAbstractButton(parent), vb::ControlBase(this) {
    // Qt flips the checked flag before it emits clicked, so a Click handler already reads the new
    // latch state.
    setCheckable(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // clicked comes from the user (or click()), never from setChecked.
    connect(this, &QAbstractButton::clicked, this, [this] { vb::Dispatch([this] { emit Click(); }); });
}

SSRibbon::SSRibbon(const QString& caption, QWidget* parent) : SSRibbon(parent) { setText(caption); }

// The latch has no field of its own here: it lives in the button's checked flag, which paintEvent
// reads back.
void SSRibbon::setSwitchValue(bool on) { setChecked(on); }

void SSRibbon::setForeColor(vb::OLE_COLOR c) {
    foreColor_ = c;
    update();
}

void SSRibbon::setBackColor(vb::OLE_COLOR c) {
    backColor_ = c;
    update();
}

QSize SSRibbon::sizeHint() const {
    const QFontMetrics fm(font());
    // Of the 40, the lamp column takes up to 26 and the right margin 4, which leaves 10 spare
    // around the text.
    return {fm.horizontalAdvance(text()) + 40, fm.height() + 12};
}

void SSRibbon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool on = isChecked();
    // A latched button keeps the pressed look after the pointer lets go; the darker face and the
    // lit lamp tell it from one merely held down.
    const bool down = on || isDown();
    QColor face = toQColor(backColor_);
    if (on) face = face.darker(108);
    drawButtonFace(p, rect(), face, down, false, isEnabled());
    // The latch indicator: a small lamp at the left edge.
    p.setRenderHint(QPainter::Antialiasing, true);
    // The lamp scales with the button between 6 and 12 pixels: a height of 20 gives 10, and from
    // 22 upward it stays at 12.
    const int d = std::max(6, std::min(height() - 10, 12));
    const QRectF lamp(8 + (down ? 1 : 0), (height() - d) / 2.0 + (down ? 1 : 0), d, d);
    QRadialGradient g(lamp.center() - QPointF(d * 0.2, d * 0.2), d * 0.7);
    if (on) {
        g.setColorAt(0, QColor(200, 255, 200));
        g.setColorAt(1, QColor(20, 170, 40));
    } else {
        g.setColorAt(0, QColor(150, 160, 150));
        g.setColorAt(1, QColor(70, 80, 70));
    }
    p.setBrush(g);
    p.setPen(QColor(60, 60, 60));
    p.drawEllipse(lamp);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(isEnabled() ? toQColor(foreColor_) : QColor(140, 140, 140));
    // The label is centred in what remains right of the lamp. With the button up and a 12-pixel
    // lamp spanning 8 to 20, that area starts at 26.
    const QRect tr = rect().adjusted(int(lamp.right()) + 6, 2, -4, -2).translated(down ? 1 : 0, down ? 1 : 0);
    p.drawText(tr, Qt::AlignCenter | Qt::TextWordWrap, text());
}

void SSRibbon::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    // As in SSCommand, the base class may ignore the move, so the accept() below must follow it.
    QAbstractButton::mouseMoveEvent(e);
    e->accept();  // the container does not see this move
}

}  // namespace Threed
