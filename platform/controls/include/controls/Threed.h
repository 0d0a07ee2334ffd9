// 3-D panels, 3-D buttons and the latching switch.
#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "controls/vb.h"

namespace Threed {

// Caption alignment of a panel.
constexpr int16_t ssLeftTop = 0;
// Alignments are numbered in threes: value / 3 gives the side (0 left, 1 right, 2 centre) and
// value % 3 the height (0 top, 1 middle, 2 bottom). ssRightBottom, 5, gives 1 and 2.
constexpr int16_t ssLeftMiddle = 1;
constexpr int16_t ssLeftBottom = 2;
constexpr int16_t ssRightTop = 3;
constexpr int16_t ssRightMiddle = 4;
constexpr int16_t ssRightBottom = 5;
constexpr int16_t ssCenterTop = 6;
constexpr int16_t ssCenterMiddle = 7;
constexpr int16_t ssCenterBottom = 8;
// Bevels.
constexpr int16_t ssNone = 0;
// Bevels and alignments are both plain int16_t and their numbers overlap: ssInset and ssLeftMiddle
// are both 1, so the compiler accepts either one in setAlignment() or setBevelOuter().
constexpr int16_t ssInset = 1;
constexpr int16_t ssRaised = 2;

// A 3-D panel: a bevelled surface with a caption; other controls may sit on it. A caption at a
// top alignment is drawn as the panel's header strip.
class SSPanel : public QWidget, public vb::ControlBase {
    Q_OBJECT
public:
    explicit SSPanel(QWidget* parent = nullptr);
    SSPanel(const QString& caption, QWidget* parent);

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    int16_t Alignment() const { return alignment_; }  // default ssCenterMiddle
    void setAlignment(int16_t a);
    int16_t BevelOuter() const { return bevelOuter_; }  // default ssRaised
    void setBevelOuter(int16_t b);
    int16_t BevelInner() const { return bevelInner_; }  // default ssNone
    void setBevelInner(int16_t b);
    // Counted in pixels, unlike the inherited Left, Top, Width and Height: the default of 1 takes
    // up 15 twips.
    int16_t BevelWidth() const { return bevelWidth_; }  // pixels, default 1
    void setBevelWidth(int16_t w);
    vb::OLE_COLOR ForeColor() const { return foreColor_; }
    void setForeColor(vb::OLE_COLOR c);
    // Returned as stored, so a system colour such as vbButtonFace (0x8000000F) is not an RGB
    // value; it has to go through vb::toQColor() before it is painted with.
    vb::OLE_COLOR BackColor() const { return backColor_; }
    void setBackColor(vb::OLE_COLOR c);
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool b);
    float FontSize() const;
    void setFontSize(float points);

signals:
    // QWidget has no click signal of its own, so a click has to be put together from the press and
    // release handlers below, with pressed_ carrying the state between the two events.
    void Click();
    void DblClick();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QString caption_;
    int16_t alignment_ = ssCenterMiddle;
    int16_t bevelOuter_ = ssRaised;
    int16_t bevelInner_ = ssNone;
    int16_t bevelWidth_ = 1;
    vb::OLE_COLOR foreColor_ = vb::vbButtonText;
    vb::OLE_COLOR backColor_ = vb::vbButtonFace;
    bool fontBold_ = false;
    bool pressed_ = false;
};

// A 3-D push button.
class SSCommand : public QAbstractButton, public vb::ControlBase {
    Q_OBJECT
public:
    explicit SSCommand(QWidget* parent = nullptr);
    SSCommand(const QString& caption, QWidget* parent);

    // Kept only as QAbstractButton's text, so there is no second copy to keep in step. Qt takes a
    // single & in it as the shortcut marker: "&Start" answers to Alt+S.
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    vb::OLE_COLOR ForeColor() const { return foreColor_; }
    void setForeColor(vb::OLE_COLOR c);
    vb::OLE_COLOR BackColor() const { return backColor_; }
    void setBackColor(vb::OLE_COLOR c);
    bool FontBold() const;
    void setFontBold(bool b);
    QSize sizeHint() const override;

signals:
    void Click();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    // Qt 6 passes a QEnterEvent here; with a plain QEvent, as in leaveEvent, the override would
    // not compile.
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    vb::OLE_COLOR foreColor_ = vb::vbButtonText;
    vb::OLE_COLOR backColor_ = vb::vbButtonFace;
    bool hover_ = false;
};

// A latching two-state button: pressed in while SwitchValue is true. Click is raised only when
// the user changes the state; setSwitchValue raises nothing.
class SSRibbon : public QAbstractButton, public vb::ControlBase {
    Q_OBJECT
public:
    explicit SSRibbon(QWidget* parent = nullptr);
    SSRibbon(const QString& caption, QWidget* parent);

    // The latch is the base class's checked flag, which Qt changes only while the button is
    // checkable; otherwise this stays false.
    bool SwitchValue() const { return isChecked(); }
    void setSwitchValue(bool on);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    vb::OLE_COLOR ForeColor() const { return foreColor_; }
    void setForeColor(vb::OLE_COLOR c);
    vb::OLE_COLOR BackColor() const { return backColor_; }
    void setBackColor(vb::OLE_COLOR c);
    QSize sizeHint() const override;

signals:
    void Click();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    vb::OLE_COLOR foreColor_ = vb::vbButtonText;
    vb::OLE_COLOR backColor_ = vb::vbButtonFace;
    // Qt emits toggled() for a setChecked() that changes the state as well as for a user's click,
    // so that signal alone cannot tell whether Click is due.
    bool programSet_ = false;
};

}  // namespace Threed
