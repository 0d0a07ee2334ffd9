// The intrinsic controls and the window timer.
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

#include "controls/vb.h"

namespace vb {

namespace {
// Wraps Qt widgets and a QTimer as controls with their own properties and signals. The widgets
// also derive from ControlBase, with PictureBox getting it through Image. Clicks, text changes and
// timer ticks go out through Dispatch, which catches what a handler throws before it can unwind
// into Qt. Setters store the value given and then push it to Qt, so getters need not derive it
// from the widget's state.
void setFontBoldOf(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

void setFontSizeOf(QWidget* w, float points) {
    if (points <= 0) return;
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
}

void setRole(QWidget* w, QPalette::ColorRole role, OLE_COLOR c) {
    QPalette p = w->palette();
    p.setColor(role, toQColor(c));
    w->setPalette(p);
}
}  // namespace

// ---- Label ------------------------------------------------------------------------------------------------
Label::Label(QWidget* parent) : QLabel(parent), ControlBase(this) {
    // Wrapping starts on and is switched off by setAutoSize(true).
    setWordWrap(true);
    // Without tracking, Qt delivers moves only while a button is held, and MouseMove would stay
    // silent on a plain hover.
    setMouseTracking(true);
    QLabel::setAlignment(Qt::AlignLeft | Qt::AlignTop);
    applyColours();
}

Label::Label(const QString& caption, QWidget* parent) : Label(parent) { setText(caption); }

// Wrapping is turned off before adjustSize so the label grows to the full width of its lines.
// Turning auto-size off leaves the current size as it is.
void Label::setAutoSize(bool on) {
    autoSize_ = on;
    setWordWrap(!on);
    if (on) adjustSize();
}

void Label::setForeColor(OLE_COLOR c) {
    // An unchanged colour returns early and spares a palette update.
    if (foreColor_ == c) return;
    foreColor_ = c;
    applyColours();
}

void Label::setBackColor(OLE_COLOR c) {
    if (backColor_ == c) return;
    backColor_ = c;
    applyColours();
}

void Label::setBackStyle(int16_t style) {
    if (backStyle_ == style) return;
    backStyle_ = style;
    applyColours();
}

void Label::applyColours() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, toQColor(foreColor_));
    p.setColor(QPalette::Window, toQColor(backColor_));
    setPalette(p);
    // Style 0 lets the parent show through. The back colour still goes into the palette, so it
    // appears as soon as the style becomes non-zero.
    setAutoFillBackground(backStyle_ != 0);
}

bool Label::FontBold() const { return font().bold(); }
void Label::setFontBold(bool bold) { setFontBoldOf(this, bold); }
float Label::FontSize() const { return static_cast<float>(font().pointSizeF()); }
void Label::setFontSize(float points) { setFontSizeOf(this, points); }

void Label::setAlignment(int16_t alignment) {
    alignment_ = alignment;
    // Code 1 is right, 2 is centred and any other value is left, while alignment_ keeps the raw
    // code. The text stays at the top in each case.
    const Qt::Alignment h = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    QLabel::setAlignment(h | Qt::AlignTop);
}

void Label::mousePressEvent(QMouseEvent* e) {
    // Remembers that the left button went down on this label, so a release that began elsewhere is
    // not taken for a click.
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void Label::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing outside the label cancels the click. The signal goes out last, after pressed_ is
    // cleared and QLabel is done, so a handler that opens a nested event loop finds no
    // half-finished press.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click) Dispatch([this] { emit Click(); });
}

void Label::mouseDoubleClickEvent(QMouseEvent* e) {
    // QWidget's default handler calls mousePressEvent, so pressed_ is set again before DblClick is
    // raised.
    QLabel::mouseDoubleClickEvent(e);
    Dispatch([this] { emit DblClick(); });
}

void Label::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    // The accept has to follow this call, because the base handler may mark the event as ignored
    // and so send it on to the parent.
    QLabel::mouseMoveEvent(e);
    e->accept();  // the container does not see this move
}

// ---- CommandButton ----------------------------------------------------------------------------------------------
CommandButton::CommandButton(QWidget* parent) : QPushButton(parent), ControlBase(this) {
    setMouseTracking(true);
    // Keeps Enter in a dialog from pressing this button merely because it has the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Dispatch([this] { emit Click(); }); });
}

CommandButton::CommandButton(const QString& caption, QWidget* parent) : CommandButton(parent) { setText(caption); }

void CommandButton::setBackColor(OLE_COLOR c) {
    backColor_ = c;
    setRole(this, QPalette::Button, c);
    update();
}

bool CommandButton::FontBold() const { return font().bold(); }
void CommandButton::setFontBold(bool bold) { setFontBoldOf(this, bold); }

void CommandButton::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    QPushButton::mouseMoveEvent(e);
    e->accept();  // the container does not see this move
}

// ---- CheckBox -----------------------------------------------------------------------------------------------------
CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent), ControlBase(this) {
    // stateChanged also fires when code changes the state, so setValue with a new value raises
    // Click, while setting the current value again does not.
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
    // Nothing here turns tristate off again, so after a value of 2 the user can also click through
    // to the grey state. Values other than 1 and 2 uncheck the box.
    if (value == 2) setTristate(true);
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::setForeColor(OLE_COLOR c) {
    foreColor_ = c;
    setRole(this, QPalette::WindowText, c);
}

// ---- TextBox --------------------------------------------------------------------------------------------------------
TextBox::TextBox(QWidget* parent) : QLineEdit(parent), ControlBase(this) {
    // textChanged, unlike textEdited, also reports text set from code, so Change covers both.
    connect(this, &QLineEdit::textChanged, this, [this] { Dispatch([this] { emit Change(); }); });
}

// QLineEdit's default limit of 32767 stands for no limit: setMaxLength(0) stores 32767, and this
// returns 0 for it, while a limit of 10 reads back as 10.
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
    // Starting from the current palette keeps the roles not set here, such as the selection
    // colours.
    QPalette p = palette();
    p.setColor(QPalette::Text, toQColor(foreColor_));
    p.setColor(QPalette::Base, toQColor(backColor_));
    setPalette(p);
}

// ---- ListBox ----------------------------------------------------------------------------------------------------------
ListBox::ListBox(QWidget* parent) : QListWidget(parent), ControlBase(this) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With no horizontal bar, no eliding and no wrapping, a long item is simply cut off at the
    // edge.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    // Follows the current row and not the mouse, so arrow keys and setListIndex raise Click too,
    // but clicking the row that is already current does not. Clear blocks it through clearing_.
    connect(this, &QListWidget::currentRowChanged, this, [this](int) {
        if (!clearing_) Dispatch([this] { emit Click(); });
    });
}

void ListBox::AddItem(const QString& item, int index) {
    // A negative or too large index appends: with 3 items, both -1 and 5 insert at 3.
    const int at = (index < 0 || index > count()) ? count() : index;
    insertItem(at, item);
}

void ListBox::RemoveItem(int index) {
    if (index < 0 || index >= count()) return;
    // takeItem gives up the list's ownership, so the item would leak without the delete.
    delete takeItem(index);
}

void ListBox::Clear() {
    // Clearing the list changes the current row, which would otherwise be reported as a Click.
    clearing_ = true;
    clear();
    clearing_ = false;
}

int ListBox::ListIndex() const {
    const int row = currentRow();
    // Qt keeps the current row and the selection apart. A row that is current but not selected
    // counts as no choice.
    if (row < 0 || !item(row) || !item(row)->isSelected()) return -1;
    return row;
}

void ListBox::setListIndex(int index) {
    if (index < 0 || index >= count()) {
        // Both states need a reset: the current row goes to none, and the selection is then
        // cleared separately.
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

QString ListBox::List(int index) const {
    const QListWidgetItem* it = item(index);
    // item() returns null for an index outside the list, which becomes an empty string. Text
    // relies on this when ListIndex is -1.
    return it ? it->text() : QString();
}

void ListBox::setList(int index, const QString& text) {
    if (QListWidgetItem* it = item(index)) it->setText(text);
}

QString ListBox::Text() const { return List(ListIndex()); }

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // Ctrl+click and Ctrl+Space would deselect the item; here they select it like a plain click.
    if (index.isValid() && (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return flags;
}

// ---- Frame ---------------------------------------------------------------------------------------------------------------
Frame::Frame(QWidget* parent) : QGroupBox(parent), ControlBase(this) { setMouseTracking(true); }

Frame::Frame(const QString& caption, QWidget* parent) : Frame(parent) { setTitle(caption); }

void Frame::setBorderStyle(int16_t style) {
    borderStyle_ = style;
    setFlat(style == 0);
}

void Frame::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    QGroupBox::mouseMoveEvent(e);
    e->accept();  // the container does not see this move
}

void Frame::moveEvent(QMoveEvent* e) {
    // Visibility inside the container depends on position and size, so the move and resize
    // handlers both re-check it.
    QGroupBox::moveEvent(e);
    updateSight();
}

void Frame::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    updateSight();
}

bool Frame::event(QEvent* e) {
    const bool done = QGroupBox::event(e);
    // A control put on the frame while it is out of sight stays out of the focus chain too.
    if (e->type() == QEvent::ChildPolished && outOfSight_) {
        // updateSight returns early when nothing changed, so the flag is cleared to force a new
        // scan. Children parked before now have NoFocus and are skipped, which keeps their saved
        // policies intact and adds only the new child.
        outOfSight_ = false;
        updateSight();
    }
    return done;
}

// Takes the focusable children out of the tab chain while the frame lies wholly outside its
// parent, and gives their policies back on return. A 300 pixel wide frame moved to x = -5000 is
// out; one that still overlaps the parent by a pixel is not. A frame without a parent never counts
// as out.
void Frame::updateSight() {
    const QWidget* container = parentWidget();
    const bool out = container && !container->rect().intersects(geometry());
    if (out == outOfSight_) return;
    outOfSight_ = out;
    if (out) {
        for (QWidget* w : findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus) continue;
            // The policy is saved before it is overwritten, since the widget itself keeps no
            // record of the old one.
            parkedFocus_.emplace_back(w, w->focusPolicy());
            w->setFocusPolicy(Qt::NoFocus);
        }
        // Changing the policy does not take away focus already held, so keys would still reach a
        // control nobody can see.
        if (QWidget* f = focusWidget(); f && f->hasFocus()) f->clearFocus();
    } else {
        for (auto& [w, policy] : parkedFocus_)
            if (w) w->setFocusPolicy(policy);
        parkedFocus_.clear();
    }
}

// ---- Image / PictureBox ----------------------------------------------------------------------------------------------------
Image::Image(QWidget* parent) : QLabel(parent), ControlBase(this) {
    setMouseTracking(true);
    QLabel::setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Image::setPicture(const QPixmap& picture) {
    // The original is kept so that each stretch scales from full quality and not from an already
    // scaled copy.
    picture_ = picture;
    refresh();
}

void Image::setStretch(bool stretch) {
    stretch_ = stretch;
    refresh();
}

void Image::refresh() {
    if (picture_.isNull()) {
        clear();
        return;
    }
    // Stretching fills the area inside the frame and ignores the aspect ratio: a 100 by 50 picture
    // in a 200 by 200 area becomes 200 by 200.
    if (stretch_)
        setPixmap(picture_.scaled(contentsRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        setPixmap(picture_);
}

void Image::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    // An unstretched picture does not depend on the size, so only stretching needs a new pixmap.
    if (stretch_) refresh();
}

void Image::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    QLabel::mousePressEvent(e);
}

void Image::mouseReleaseEvent(QMouseEvent* e) {
    // Same rule as for a label: the left button must go down and come up inside the image.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click) Dispatch([this] { emit Click(); });
}

void Image::mouseMoveEvent(QMouseEvent* e) {
    raiseMouse(e->position(), e->buttons(), e->modifiers(),
               [this](int16_t b, int16_t s, float x, float y) { emit MouseMove(b, s, x, y); });
    QLabel::mouseMoveEvent(e);
    e->accept();  // the container does not see this move
}

// A file that cannot be read gives a null pixmap, which setPicture shows as an empty image.
QPixmap LoadPicture(const QString& path) { return QPixmap(path); }

PictureBox::PictureBox(QWidget* parent) : Image(parent) {
    setAutoFillBackground(true);
    // Passing the fields to their own setters brings the widget in line with their initial values.
    setBackColor(backColor_);
    setBorderStyle(borderStyle_);
}

void PictureBox::setBackColor(OLE_COLOR c) {
    backColor_ = c;
    setRole(this, QPalette::Window, c);
}

void PictureBox::setBorderStyle(int16_t style) {
    borderStyle_ = style;
    setFrameStyle(style ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

// ---- Timer ----------------------------------------------------------------------------------------------------------------------
Timer::Timer(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &Timer::tick);
}

void Timer::setInterval(int32_t ms) {
    // A negative interval becomes 0, and update treats 0 as stopped even when the timer is
    // enabled.
    interval_ = ms < 0 ? 0 : ms;
    update();
}

void Timer::setEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}

bool Timer::IsRunning() const { return timer_.isActive(); }

// Reports the period in force after the minimum was applied, which can be longer than interval_,
// or 0 while stopped.
int32_t Timer::TickInterval() const { return timer_.isActive() ? timer_.interval() : 0; }

// Both setters end here. Starting a running QTimer begins its period anew, so setting even the
// same interval postpones the next tick.
void Timer::update() {
    if (enabled_ && interval_ > 0) {
        const int32_t period = std::max(interval_, MinimumInterval);
        // Coarse timers may be off by about 5 percent, so periods under 20 ms ask for millisecond
        // accuracy.
        timer_.setTimerType(period < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
        timer_.start(period);
    } else {
        timer_.stop();
    }
}

void Timer::tick() {
    // A tick runs to its end before the next one, also when a bus delay yields inside it.
    if (inTick_ || InLibraryDoEvents()) return;
    inTick_ = true;
    Dispatch([this] { emit Tick(); });
    // Reached after a failing handler too, as Dispatch catches its exceptions; otherwise one error
    // would block later ticks. Ticks dropped in the meantime are not made up.
    inTick_ = false;
}

}  // namespace vb
