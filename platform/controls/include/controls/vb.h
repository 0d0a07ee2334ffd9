// The window system stand-in: forms and their lifecycle, the intrinsic controls, window timers,
// message boxes, mouse pointers, OLE colours and the guarded dispatch of notifications.
//
// Conventions: a property X is X() / setX(v); a notification is a Qt signal of that name.
// Positions and sizes are in twips (15 twips = 1 pixel) and read back exactly as set.
// Colours are OLE colours 0x00BBGGRR, or system colours 0x800000nn, stored exactly as set.
#pragma once

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vb {

// ---- Units and colours ------------------------------------------------------------------------
constexpr int TwipsPerPixel = 15;
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);

using OLE_COLOR = uint32_t;
constexpr OLE_COLOR vbBlack = 0x000000;
constexpr OLE_COLOR vbWhite = 0xFFFFFF;
constexpr OLE_COLOR vbRed = 0x0000FF;
constexpr OLE_COLOR vbGreen = 0x00FF00;
constexpr OLE_COLOR vbBlue = 0xFF0000;
constexpr OLE_COLOR vbYellow = 0x00FFFF;
// System colours.
constexpr OLE_COLOR vbScrollBars = 0x80000000;
constexpr OLE_COLOR vbDesktop = 0x80000001;
constexpr OLE_COLOR vbWindowBackground = 0x80000005;
constexpr OLE_COLOR vbWindowText = 0x80000008;
constexpr OLE_COLOR vbApplicationWorkspace = 0x8000000C;
constexpr OLE_COLOR vbHighlight = 0x8000000D;
constexpr OLE_COLOR vbHighlightText = 0x8000000E;
constexpr OLE_COLOR vbButtonFace = 0x8000000F;
constexpr OLE_COLOR vbButtonShadow = 0x80000010;
constexpr OLE_COLOR vbGrayText = 0x80000011;
constexpr OLE_COLOR vbButtonText = 0x80000012;
constexpr OLE_COLOR vb3DHighlight = 0x80000014;
constexpr OLE_COLOR vb3DDKShadow = 0x80000015;
constexpr OLE_COLOR vbInfoText = 0x80000017;
constexpr OLE_COLOR vbInfoBackground = 0x80000018;

// RGB(r, g, b) as the window system stores it (red in the low byte).
constexpr OLE_COLOR RGB(int r, int g, int b) {
    return static_cast<OLE_COLOR>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The colour to draw: plain colours as they are, system colours from the palette.
QColor toQColor(OLE_COLOR c);
OLE_COLOR fromQColor(const QColor& c);

// ---- Mouse pointers ---------------------------------------------------------------------------
constexpr int16_t vbDefault = 0;
constexpr int16_t vbArrow = 1;
constexpr int16_t vbCrosshair = 2;
constexpr int16_t vbIbeam = 3;
constexpr int16_t vbIconPointer = 4;
constexpr int16_t vbSizePointer = 5;
constexpr int16_t vbSizeNESW = 6;
constexpr int16_t vbSizeNS = 7;
constexpr int16_t vbSizeNWSE = 8;
constexpr int16_t vbSizeWE = 9;
constexpr int16_t vbUpArrow = 10;
constexpr int16_t vbHourglass = 11;
constexpr int16_t vbNoDrop = 12;
constexpr int16_t vbArrowHourglass = 13;
constexpr int16_t vbArrowQuestion = 14;
constexpr int16_t vbSizeAll = 15;
constexpr int16_t vbCustom = 99;

// The program's custom pointer: a 32 x 32 two-colour cursor, hot spot at column 13, row 3.
const QCursor& customCursor();
// The standard icon pointer (a small square within a square).
const QCursor& iconCursor();
// The cursor a MousePointer value stands for (vbDefault: the arrow).
QCursor cursorFor(int16_t mousePointer);

// Mouse notification arguments: Button 1 left, 2 right, 4 middle; Shift 1 shift, 2 ctrl, 4 alt;
// X and Y in twips relative to the control.
constexpr int16_t vbLeftButton = 1;
constexpr int16_t vbRightButton = 2;
constexpr int16_t vbMiddleButton = 4;
constexpr int16_t vbShiftMask = 1;
constexpr int16_t vbCtrlMask = 2;
constexpr int16_t vbAltMask = 4;

// ---- Guarded dispatch ---------------------------------------------------------------------------
// Runs fn; an exception that fn lets escape is reported once in a message box titled "Error" (the
// exception's text, critical icon, OK) and the program keeps running. While such a report is
// open, further escaped errors are written to the log instead of stacking more boxes. Every
// notification and timer tick of these controls is raised through here; forms may use it for
// their own entry points too. End() (below) is not an error: it passes silently.
void Dispatch(const std::function<void()>& fn);
// The text reported for the last escaped error, and how many were caught (tests).
QString LastDispatchError();
int DispatchErrorCount();
// Nesting depth of Dispatch calls now running (0: outside every notification).
int DispatchDepth();

// ---- Message boxes --------------------------------------------------------------------------------
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// One message box as shown.
struct MsgBoxCall {
    QString prompt;   // exactly as passed (line breaks as given, e.g. "\r")
    int buttons = 0;  // the whole buttons argument
    QString title;    // the title shown (the application name when none was passed)
    int buttonSet() const { return buttons & 0x7; }       // vbOKOnly, vbYesNo, ...
    int icon() const { return buttons & 0x70; }           // 0, vbCritical, vbExclamation, ...
    int defaultButton() const { return buttons & 0x300; } // vbDefaultButton1..3
    int defaultResult() const;                            // the answer of the default button
};

// Shows a modal message box and returns the button chosen (vbOK, vbYes, ...). The real box is
// a QMessageBox; its nested event loop keeps timers ticking while it is open.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// Test seam: while set, MsgBox calls the responder instead of showing a box. The responder may
// run events (timer ticks) before it answers, as if the box were open.
using MsgBoxResponder = std::function<int(const MsgBoxCall&)>;
void setMsgBoxResponder(MsgBoxResponder responder);  // empty: the real box again

// Scripted responder for tests: records every box, answers from a queue (the default button's
// answer when the queue is empty); an answer may carry an action run while the box is "open".
class ScriptedMsgBoxes {
public:
    ScriptedMsgBoxes();   // installs itself
    ~ScriptedMsgBoxes();  // restores the real box
    ScriptedMsgBoxes(const ScriptedMsgBoxes&) = delete;
    ScriptedMsgBoxes& operator=(const ScriptedMsgBoxes&) = delete;

    void answer(int result, std::function<void()> whileOpen = {});
    const std::vector<MsgBoxCall>& calls() const { return calls_; }
    int count() const { return static_cast<int>(calls_.size()); }
    const MsgBoxCall& last() const { return calls_.back(); }
    void clear() { calls_.clear(); }

private:
    struct Answer {
        int result;
        std::function<void()> whileOpen;
    };
    int respond(const MsgBoxCall& call);
    std::vector<MsgBoxCall> calls_;
    std::vector<Answer> answers_;
};

// Runs the event loop for about ms milliseconds (timer ticks included). For tests and pumps.
void PumpEvents(int ms);
// The yield that libwinapi's DoEvents makes inside the bus library's delays: windows repaint, but
// neither user input nor window-timer ticks are handled, so a tick or handler that is in the
// middle of a bus transfer runs whole.
void LibraryDoEvents();
bool InLibraryDoEvents();

// ---- Common control members -------------------------------------------------------------------------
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

int16_t buttonState(Qt::MouseButtons buttons);
int16_t shiftState(Qt::KeyboardModifiers mods);

template <typename Emit>
void ControlBase::raiseMouse(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                             Emit emitFn) {
    const int16_t b = buttonState(buttons);
    const int16_t s = shiftState(mods);
    const float x = static_cast<float>(pos.x() * TwipsPerPixel);
    const float y = static_cast<float>(pos.y() * TwipsPerPixel);
    Dispatch([&] { emitFn(b, s, x, y); });
}

// ---- Forms ------------------------------------------------------------------------------------------------
// A top-level window. Subclasses build their controls in the constructor and override Form_Load
// and Form_Unload. Load runs Form_Load once per load; Show loads if needed and shows modeless;
// Unload (also the close box) runs Form_Unload, stops every timer the form owns, hides the window
// and removes it from Forms(). When the last loaded form is unloaded the program ends. F1 opens
// the help file.
class Form : public QWidget, public ControlBase {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    void Load();    // Load Form
    void Show();    // Form.Show (modeless)
    void Hide();    // Form.Hide (stays loaded)
    void Unload();  // Unload Form
    bool IsLoaded() const { return loaded_; }

    QString Caption() const;
    void setCaption(const QString& caption);
    OLE_COLOR BackColor() const { return backColor_; }
    void setBackColor(OLE_COLOR c);

    // The window's pointer: vbDefault, vbCustom (MouseIcon, by default customCursor()),
    // vbHourglass, vbIconPointer, ...
    void setMousePointer(int16_t pointer) override;
    QCursor MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QCursor& icon);

    void* hWnd() { return this; }
    // What F1 does: WinHelpA with the program's help file (nothing when none is set).
    void ShowHelp();

signals:
    void Loaded();    // after Form_Load
    void Unloaded();  // after Form_Unload, once the form has left Forms()

protected:
    virtual void Form_Load() {}
    virtual void Form_Unload() {}

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool loaded_ = false;
    bool unloading_ = false;
    OLE_COLOR backColor_ = vbButtonFace;
    QCursor mouseIcon_;
};

// The loaded forms, in load order.
std::vector<Form*> Forms();
// Unloads every loaded form (each runs its Form_Unload).
void UnloadAllForms();
// End: stops the program at once, without unload routines. In the program (controls::install()
// ran) the process exits. Otherwise (tests) ProgramEnded() becomes true, the end handler (if
// any) runs and EndProgram is thrown, which abandons the notification: Dispatch passes it
// silently.
struct EndProgram {};
[[noreturn]] void End();
void setEndHandler(std::function<void()> handler);
// When the last loaded form is unloaded the program ends: in the program the event loop quits;
// in tests only ProgramEnded() becomes true and the handler (if any) runs.
void setProgramEndHandler(std::function<void()> handler);
bool ProgramEnded();       // the last form has been unloaded, or End ran
void resetProgramState();  // tests: forget ProgramEnded
void setRealProgram(bool real);  // called by controls::install()

// ---- Intrinsic controls --------------------------------------------------------------------------------
class Label : public QLabel, public ControlBase {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    Label(const QString& caption, QWidget* parent);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) {
        if (caption == text()) return;  // nothing to redraw
        setText(caption);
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
    int16_t Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
    void setAlignment(int16_t alignment);

signals:
    void Click();
    void DblClick();
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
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

class CommandButton : public QPushButton, public ControlBase {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr);
    CommandButton(const QString& caption, QWidget* parent);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    OLE_COLOR BackColor() const { return backColor_; }  // the face colour
    void setBackColor(OLE_COLOR c);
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

// Single-selection list box; items are clipped, not scrolled sideways. A click (with or without
// Ctrl) or Ctrl+Space selects the item; nothing but the program takes the selection away.
class ListBox : public QListWidget, public ControlBase {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    void AddItem(const QString& item, int index = -1);  // at index (-1: at the end)
    void RemoveItem(int index);
    void Clear();
    int ListIndex() const;  // -1: none selected
    void setListIndex(int index);
    QString List(int index) const;  // "" for an index outside the list
    void setList(int index, const QString& text);
    int ListCount() const { return count(); }
    QString Text() const;  // the selected item's text ("" when none)

signals:
    void Click();  // the selection changed (by the user or the program)

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    bool clearing_ = false;
};

// A frame placed wholly outside its container (a wizard page moved out of sight) takes no focus
// and so no keys: its controls leave the focus chain until it is moved back.
class Frame : public QGroupBox, public ControlBase {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr);
    Frame(const QString& caption, QWidget* parent);

    QString Caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }
    int16_t BorderStyle() const { return borderStyle_; }  // 0 none, 1 single (default)
    void setBorderStyle(int16_t style);

    bool OutOfSight() const { return outOfSight_; }

signals:
    void MouseMove(int16_t Button, int16_t Shift, float X, float Y);

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void updateSight();
    int16_t borderStyle_ = 1;
    bool outOfSight_ = false;
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> parkedFocus_;
};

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

// Window timer: Interval in ms (0 keeps it silent), Enabled (default true). Ticks arrive through
// the event loop, guarded; a tick never overlaps another tick of the same timer. As on Windows,
// an interval below MinimumInterval (USER_TIMER_MINIMUM) ticks every MinimumInterval ms; Interval
// still reads what was set. The tick notification is the signal Tick() (C++ does not allow a
// member named like its class).
class Timer : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t MinimumInterval = 10;

    explicit Timer(QObject* parent = nullptr);

    int32_t Interval() const { return interval_; }
    void setInterval(int32_t ms);  // restarts the count
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);  // restarts the count when enabled
    bool IsRunning() const;        // enabled with an interval above 0
    int32_t TickInterval() const;  // the period of the ticks now (0: silent)
    QString Name() const { return objectName(); }
    void setName(const QString& n) { setObjectName(n); }

signals:
    void Tick();  // one tick: connect the form's Xxx_Timer handler here

private:
    void update();
    void tick();
    QTimer timer_;
    int32_t interval_ = 0;
    bool enabled_ = true;
    bool inTick_ = false;
};

}  // namespace vb
