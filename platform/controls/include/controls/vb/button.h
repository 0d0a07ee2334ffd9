// CommandButton.
#pragma once

#include <QPushButton>
#include <QString>

#include <cstdint>

#include "controls/vb/base.h"
#include "controls/vb/colour.h"

namespace vb {

// Painting and click detection stay with QPushButton; ControlBase adds the position and size in
// twips and the other shared members. QPushButton has to be the first base, since moc expects the
// QObject-derived one there.
class CommandButton : public QPushButton, public ControlBase {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr);
    CommandButton(const QString& caption, QWidget* parent);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    OLE_COLOR BackColor() const { return backColor_; }  // the face colour
    void setBackColor(OLE_COLOR c);
    // Not inline like BackColor(), since no field here holds the weight.
    bool FontBold() const;
    void setFontBold(bool bold);

signals:
    void Click();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    OLE_COLOR backColor_ = vbButtonFace;
};

}  // namespace vb
