// CheckBox.
#pragma once

#include <QCheckBox>
#include <QString>

#include <cstdint>

#include "controls/vb/base.h"
#include "controls/vb/colour.h"

namespace vb {

class CheckBox : public QCheckBox, public ControlBase {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    CheckBox(const QString& caption, QWidget* parent);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    int16_t Value() const;  // 0 unticked, 1 ticked, 2 greyed
    void setValue(int16_t value);
    OLE_COLOR ForeColor() const { return foreColor_; }
    void setForeColor(OLE_COLOR c);

signals:
    void Click();  // on every change of Value, by the user or the program

private:
    OLE_COLOR foreColor_ = vbButtonText;
};

}  // namespace vb
