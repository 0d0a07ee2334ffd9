// Label: a caption on the form.
#pragma once

#include <QLabel>
#include <QString>

#include <cstdint>

#include "controls/vb/base.h"
#include "controls/vb/colour.h"

namespace vb {

class Label : public QLabel, public ControlBase {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    Label(const QString& caption, QWidget* parent);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) {
        // The return also skips adjustSize(), so setting an equal caption leaves a size set by
        // hand alone even while AutoSize is on.
        if (caption == text()) return;  // nothing to redraw
        setText(caption);
        // Has to follow setText(): adjustSize() works from the size hint, which still belongs to
        // the old text before that call.
        if (autoSize_) adjustSize();
    }
    bool AutoSize() const { return autoSize_; }  // size follows the caption (no word wrap)
    void setAutoSize(bool on);
    OLE_COLOR ForeColor() const { return foreColor_; }
    void setForeColor(OLE_COLOR c);
    OLE_COLOR BackColor() const { return backColor_; }
    void setBackColor(OLE_COLOR c);
    int16_t BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque (default)
    void setBackStyle(int16_t style);
    bool FontBold() const;
    void setFontBold(bool bold);
    float FontSize() const;
    void setFontSize(float points);
    // Not the numbering of the Threed panel: 2 is centre here but ssLeftBottom there, so values
    // cannot be passed from one to the other.
    int16_t Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
    void setAlignment(int16_t alignment);

signals:
    void Click();
    void DblClick();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    // QLabel has no clicked() signal, so Click needs both the press and the release, with pressed_
    // kept in between.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void applyColours();
    OLE_COLOR foreColor_ = vbButtonText;
    OLE_COLOR backColor_ = vbButtonFace;
    int16_t backStyle_ = 1;
    int16_t alignment_ = 0;
    bool pressed_ = false;
    bool autoSize_ = false;
};

}  // namespace vb
