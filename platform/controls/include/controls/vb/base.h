// The members every control shares: position and size in twips, name, tag, pointer.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "controls/vb/colour.h"
#include "controls/vb/dispatch.h"
#include "controls/vb/pointer.h"

namespace vb {

// Left/Top/Width/Height in twips, Name, Index, Tag, Visible, Enabled, ToolTipText, MousePointer.
// setVisible(bool) and setEnabled(bool) are QWidget's own.
class ControlBase {
public:
    virtual ~ControlBase() = default;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    // Move(Left, Top[, Width, Height]); a negative size keeps the current one.
    void Move(int left, int top, int width = -1, int height = -1);

    QString Name() const;
    void setName(const QString& name);
    int16_t Index() const { return index_; }  // element number in a control array (-1: none)
    void setIndex(int16_t index) { index_ = index; }
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    bool Visible() const;  // as set (true on a hidden form too)
    bool Enabled() const;  // as set
    QString ToolTipText() const;
    void setToolTipText(const QString& text);

    // Own pointer over this control: vbDefault shows the container's (the window's) pointer.
    int16_t MousePointer() const { return mousePointer_; }
    virtual void setMousePointer(int16_t pointer);

protected:
    explicit ControlBase(QWidget* self);
    QWidget* self() const { return self_; }
    void storePointer(int16_t pointer) { mousePointer_ = pointer; }
    // Raises a mouse notification guarded; converts the event position to twips.
    template <typename Emit>
    void raiseMouse(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, Emit emitFn);

private:
    void applyGeometry();
    QWidget* self_;
    int left_ = 0, top_ = 0, width_ = -1, height_ = -1;
    bool posSet_ = false;
    int16_t index_ = -1;
    int16_t mousePointer_ = vbDefault;
    QString tag_;
};

template <typename Emit>
void ControlBase::raiseMouse(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, Emit emitFn) {
    const int16_t b = buttonState(buttons);
    const int16_t s = shiftState(mods);
    const float x = static_cast<float>(pos.x() * TwipsPerPixel);
    const float y = static_cast<float>(pos.y() * TwipsPerPixel);
    Dispatch([&] { emitFn(b, s, x, y); });
}

}  // namespace vb
