// Image and PictureBox, and pictures from files.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

#include <cstdint>

#include "controls/vb/base.h"
#include "controls/vb/colour.h"

namespace vb {

// Image control: shows a picture, optionally stretched to its size.
class Image : public QLabel, public ControlBase {
    Q_OBJECT
public:
    explicit Image(QWidget* parent = nullptr);

    QPixmap Picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    bool Stretch() const { return stretch_; }
    void setStretch(bool stretch);

signals:
    void Click();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refresh();
    QPixmap picture_;
    bool stretch_ = false;
    bool pressed_ = false;
};

// A picture from a file (a null picture when it cannot be read).
QPixmap LoadPicture(const QString& path);

// Picture box: an Image with a border and a back colour that can also hold other controls.
class PictureBox : public Image {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    OLE_COLOR BackColor() const { return backColor_; }
    void setBackColor(OLE_COLOR c);
    int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int16_t style);

private:
    OLE_COLOR backColor_ = vbButtonFace;
    int16_t borderStyle_ = 1;
};

}  // namespace vb
