// Label.
#include "controls/vb/label.h"

#include <QMouseEvent>

#include "style.h"

namespace vb {

Label::Label(QWidget* parent) : QLabel(parent), ControlBase(this) {
    setWordWrap(true);
    setMouseTracking(true);
    QLabel::setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Brings the palette and background fill in line with the initial fields; the setters skip
    // equal values and would not do so.
    applyColours();
}

Label::Label(const QString& caption, QWidget* parent) : Label(parent) { setText(caption); }

void Label::setAutoSize(bool on) {
    autoSize_ = on;
    // With wrapping off, adjustSize() can fit the label to the full length of its lines. Turning
    // AutoSize off restores wrapping but keeps the current size.
    setWordWrap(!on);
    if (on) adjustSize();
}

void Label::setForeColor(OLE_COLOR c) {
    if (foreColor_ == c) return;
    foreColor_ = c;
    applyColours();
}

void Label::setBackColor(OLE_COLOR c) {
    if (backColor_ == c) return;
    backColor_ = c;
    applyColours();
}

void Label::setBackStyle(int16_t style) {
    if (backStyle_ == style) return;
    backStyle_ = style;
    applyColours();
}

void Label::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, toQColor(foreColor_));
    p.setColor(QPalette::Window, toQColor(backColor_));
    setPalette(p);
    // Style 0 lets the container show through. The back colour stays in the palette and returns
    // with another style.
    setAutoFillBackground(backStyle_ != 0);
}

bool Label::FontBold() const { return font().bold(); }
void Label::setFontBold(bool bold) { setFontBoldOf(this, bold); }
float Label::FontSize() const { return static_cast<float>(font().pointSizeF()); }
void Label::setFontSize(float points) { setFontSizeOf(this, points); }

void Label::setAlignment(int16_t alignment) {
    alignment_ = alignment;
    // 1 is right, 2 is centred and anything else is left, though the number given is stored
    // unchanged.
    const Qt::Alignment h = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    QLabel::setAlignment(h | Qt::AlignTop);
}

void Label::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    // Needs the left button pressed and released on the label; releasing outside raises no Click.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click) Dispatch([this] { emit Click(); });
}

void Label::mouseDoubleClickEvent(QMouseEvent* e) {
    // The base class passes a double click on to mousePressEvent(), which sets pressed_ again. A
    // left double click therefore raises Click, DblClick and, on the second release, Click once
    // more.
    QLabel::mouseDoubleClickEvent(e);
    Dispatch([this] { emit DblClick(); });
}

void Label::mouseMoveEvent(QMouseEvent* e) {
    // MouseMove is raised before the label handles the move itself.
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    QLabel::mouseMoveEvent(e);
    e->accept();  // the container does not see this move
}

}  // namespace vb
