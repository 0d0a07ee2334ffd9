// CommandButton.
#include "controls/vb/button.h"

#include <QMouseEvent>

#include "style.h"

namespace vb {

// Tracking delivers moves with no button held, which MouseMove needs. Without auto-default, Enter
// in a dialog does not press a button merely because it has the focus.
CommandButton::CommandButton(QWidget* parent) : QPushButton(parent), ControlBase(this) {
    setMouseTracking(true);
    setAutoDefault(false);
    // Dispatch() catches what a Click handler throws, so no exception runs through Qt's event
    // loop.
    connect(this, &QPushButton::clicked, this, [this] { Dispatch([this] { emit Click(); }); });
}

CommandButton::CommandButton(const QString& caption, QWidget* parent) : CommandButton(parent) { setText(caption); }

void CommandButton::setBackColor(OLE_COLOR c) {
    backColor_ = c;
    setRole(this, QPalette::Button, c);
    update();
}

bool CommandButton::FontBold() const { return font().bold(); }
void CommandButton::setFontBold(bool bold) { setFontBoldOf(this, bold); }

void CommandButton::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    QPushButton::mouseMoveEvent(e);
    // Must follow the base call, which ignores a move when the button is not pressed.
    e->accept();  // the container does not see this move
}

}  // namespace vb
