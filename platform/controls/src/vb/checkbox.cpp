// CheckBox.
#include "controls/vb/checkbox.h"

#include "style.h"

namespace vb {

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent), ControlBase(this) {
    // stateChanged also comes from setValue(), so code that changes the value raises Click just as
    // the user does. Setting the current value again raises nothing.
    connect(this, &QCheckBox::stateChanged, this, [this] { Dispatch([this] { emit Click(); }); });
}

CheckBox::CheckBox(const QString& caption, QWidget* parent) : CheckBox(parent) { setText(caption); }

int16_t CheckBox::Value() const {
    switch (checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void CheckBox::setValue(int16_t value) {
    // The third state stays enabled afterwards, so later user clicks cycle through all three.
    // Values other than 1 and 2 clear the box.
    if (value == 2) setTristate(true);
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::setForeColor(OLE_COLOR c) {
    foreColor_ = c;
    setRole(this, QPalette::WindowText, c);
}

}  // namespace vb
