// Frame.
#include "controls/vb/frame.h"

#include <QMouseEvent>
#include <QResizeEvent>

namespace vb {

Frame::Frame(QWidget* parent) : QGroupBox(parent), ControlBase(this) { setMouseTracking(true); }

Frame::Frame(const QString& caption, QWidget* parent) : Frame(parent) { setTitle(caption); }

void Frame::setBorderStyle(int16_t style) {
    borderStyle_ = style;
    setFlat(style == 0);
}

void Frame::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    QGroupBox::mouseMoveEvent(e);
    // Set after the base call, so that its choice to ignore the event does not stand.
    e->accept();  // the container does not see this move
}

void Frame::moveEvent(QMoveEvent* e) {
    QGroupBox::moveEvent(e);
    updateSight();
}

void Frame::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    updateSight();
}

bool Frame::event(QEvent* e) {
    const bool done = QGroupBox::event(e);
    // A control put on the frame while it is out of sight stays out of the focus chain too.
    if (e->type() == QEvent::ChildPolished && outOfSight_) {
        // updateSight() returns early when nothing changed, so the flag is cleared to force
        // another pass. Controls parked before now have NoFocus and are skipped, so their saved
        // policy is not overwritten.
        outOfSight_ = false;
        updateSight();
    }
    return done;
}

// A frame counts as out of sight when no part of it overlaps its container, such as one 200 pixels
// wide moved to x = -5000. Tab would still reach its controls there, so their focus policies are
// parked and given back when it returns.
void Frame::updateSight() {
    const QWidget* container = parentWidget();
    const bool out = container && !container->rect().intersects(geometry());
    if (out == outOfSight_) return;
    outOfSight_ = out;
    if (out) {
        for (QWidget* w : findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus) continue;
            parkedFocus_.emplace_back(w, w->focusPolicy());
            w->setFocusPolicy(Qt::NoFocus);
        }
        // Changing the policy does not take the focus away, and keys would still go to a control
        // nobody can see.
        if (QWidget* f = focusWidget(); f && f->hasFocus()) f->clearFocus();
    } else {
        for (auto& [w, policy] : parkedFocus_)
            if (w) w->setFocusPolicy(policy);
        parkedFocus_.clear();
    }
}

}  // namespace vb
