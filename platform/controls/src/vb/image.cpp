// Image, PictureBox and LoadPicture.
#include "controls/vb/image.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include "style.h"

namespace vb {

Image::Image(QWidget* parent) : QLabel(parent), ControlBase(this) {
    setMouseTracking(true);
    QLabel::setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Image::setPicture(const QPixmap& picture) {
    // Keeps the picture at its own size, so each stretch starts from the original and repeated
    // resizing does not blur it further.
    picture_ = picture;
    refresh();
}

void Image::setStretch(bool stretch) {
    stretch_ = stretch;
    refresh();
}

void Image::refresh() {
    if (picture_.isNull()) {
        clear();
        return;
    }
    if (stretch_)
        setPixmap(picture_.scaled(contentsRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        setPixmap(picture_);
}

void Image::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    // Only a stretched picture depends on the size of the control.
    if (stretch_) refresh();
}

void Image::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void Image::mouseReleaseEvent(QMouseEvent* e) {
    // A click needs a left press and a left release, both on the control; dragging off before
    // letting go cancels it.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    // Raised last, when the press state is already reset and the base class has finished with the
    // event.
    if (click) Dispatch([this] { emit Click(); });
}

void Image::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    QLabel::mouseMoveEvent(e);
    e->accept();  // the container does not see this move
}

// A file that cannot be read gives a null pixmap, and setPicture() then shows an empty control.
QPixmap LoadPicture(const QString& path) { return QPixmap(path); }

PictureBox::PictureBox(QWidget* parent) : Image(parent) {
    // Without this the Window colour set by setBackColor() would not be painted.
    setAutoFillBackground(true);
    // The setters run once here so that palette and frame match the initial field values.
    setBackColor(backColor_);
    setBorderStyle(borderStyle_);
}

void PictureBox::setBackColor(OLE_COLOR c) {
    backColor_ = c;
    setRole(this, QPalette::Window, c);
}

void PictureBox::setBorderStyle(int16_t style) {
    borderStyle_ = style;
    // Any style other than 0 draws the sunken border.
    setFrameStyle(style ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

}  // namespace vb
