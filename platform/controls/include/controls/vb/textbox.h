// TextBox: one line of text.
#pragma once

#include <QLineEdit>
#include <QString>

#include "controls/vb/base.h"
#include "controls/vb/colour.h"

namespace vb {

class TextBox : public QLineEdit, public ControlBase {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void setText(const QString& t) { QLineEdit::setText(t); }
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
    int MaxLength() const;
    void setMaxLength(int n);
    OLE_COLOR ForeColor() const { return foreColor_; }
    void setForeColor(OLE_COLOR c);
    OLE_COLOR BackColor() const { return backColor_; }
    void setBackColor(OLE_COLOR c);

signals:
    void Change();  // every change of the text, typed or set by the program

private:
    void applyColours();
    OLE_COLOR foreColor_ = vbWindowText;
    OLE_COLOR backColor_ = vbWindowBackground;
};

}  // namespace vb
