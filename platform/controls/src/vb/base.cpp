// The common control members.
#include "controls/vb/base.h"

#include <algorithm>

namespace vb {

ControlBase::ControlBase(QWidget* self) : self_(self) {}

// Once Move() has run, the stored twips are returned as given; reading them back from pixels would
// lose the rounded part.
int ControlBase::Left() const { return posSet_ ? left_ : pixelsToTwips(self_->x()); }
int ControlBase::Top() const { return posSet_ ? top_ : pixelsToTwips(self_->y()); }
int ControlBase::Width() const { return width_ >= 0 ? width_ : pixelsToTwips(self_->width()); }
int ControlBase::Height() const { return height_ >= 0 ? height_ : pixelsToTwips(self_->height()); }

void ControlBase::setLeft(int twips) { Move(twips, Top()); }
void ControlBase::setTop(int twips) { Move(Left(), twips); }
// A negative size means "keep" to Move(), so it is raised to 0 here: setWidth(-100) gives width 0,
// not the old width.
void ControlBase::setWidth(int twips) { Move(Left(), Top(), std::max(0, twips), -1); }
void ControlBase::setHeight(int twips) { Move(Left(), Top(), -1, std::max(0, twips)); }

// Also fixes the position for good: after any setter, Left() and Top() no longer follow the
// widget's own x and y.
void ControlBase::Move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    posSet_ = true;
    if (width >= 0) width_ = width;
    if (height >= 0) height_ = height;
    applyGeometry();
}

void ControlBase::applyGeometry() {
    const int w = width_ >= 0 ? twipsToPixels(width_) : self_->width();
    const int h = height_ >= 0 ? twipsToPixels(height_) : self_->height();
    if (self_->isWindow()) {
        // For a window, move() places the outer frame, while setGeometry() would place the area
        // inside it and shift the title bar off the given point.
        self_->move(twipsToPixels(left_), twipsToPixels(top_));
        self_->resize(w, h);
    } else {
        self_->setGeometry(twipsToPixels(left_), twipsToPixels(top_), w, h);
    }
}

QString ControlBase::Name() const { return self_->objectName(); }
void ControlBase::setName(const QString& name) { self_->setObjectName(name); }

bool ControlBase::Visible() const {
    if (self_->isWindow()) return self_->isVisible();
    // A child counts as visible unless it was hidden explicitly. isVisible() would say false for
    // every child of a form not yet shown.
    return !(self_->testAttribute(Qt::WA_WState_ExplicitShowHide) && self_->testAttribute(Qt::WA_WState_Hidden));
}

// Tests the control's own setting, so a disabled container does not make its children report
// False.
bool ControlBase::Enabled() const { return !self_->testAttribute(Qt::WA_ForceDisabled); }
QString ControlBase::ToolTipText() const { return self_->toolTip(); }
void ControlBase::setToolTipText(const QString& text) { self_->setToolTip(text); }

void ControlBase::setMousePointer(int16_t pointer) {
    mousePointer_ = pointer;
    if (pointer == vbDefault)
        self_->unsetCursor();
    else
        self_->setCursor(cursorFor(pointer));
}

}  // namespace vb
