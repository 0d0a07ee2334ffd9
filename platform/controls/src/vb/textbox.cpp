// TextBox.
#include "controls/vb/textbox.h"

#include <QPalette>

namespace vb {

// A single-line text field that reports each text change as Change through Dispatch and writes its
// two stored colours to the palette together.
TextBox::TextBox(QWidget* parent) : QLineEdit(parent), ControlBase(this) {
    connect(this, &QLineEdit::textChanged, this, [this] { Dispatch([this] { emit Change(); }); });
}

// Zero means no explicit limit: setMaxLength(0) stores 32767, which reads back as 0.
int TextBox::MaxLength() const { return maxLength() >= 32767 ? 0 : maxLength(); }
void TextBox::setMaxLength(int n) { QLineEdit::setMaxLength(n <= 0 ? 32767 : n); }

void TextBox::setForeColor(OLE_COLOR c) {
    foreColor_ = c;
    applyColours();
}

void TextBox::setBackColor(OLE_COLOR c) {
    backColor_ = c;
    applyColours();
}

void TextBox::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::Text, toQColor(foreColor_));
    p.setColor(QPalette::Base, toQColor(backColor_));
    setPalette(p);
}

}  // namespace vb
