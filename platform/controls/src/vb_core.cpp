// Units, colours, pointers, guarded dispatch, message boxes, the common control members and the
// form lifecycle.
#include "controls/vb.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "winapi/winapi.h"

namespace vb {

// ---- Units and colours ----------------------------------------------------------------------------
int twipsToPixels(int twips) { return static_cast<int>(std::lround(twips / double(TwipsPerPixel))); }
// This direction is exact, but twipsToPixels rounds to the nearest pixel. With 15 twips per pixel,
// for example, 100 twips become 7 pixels, and those come back as 105.
int pixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

namespace {
// The palette behind the system colours 0x80000000 + index.
constexpr uint32_t kSystemRgb[] = {
    0xC8C8C8,  // 0 scroll bars
    0x3A6EA5,  // 1 desktop
    0x99B4D1,  // 2 active caption
    0xBFCDDB,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window background
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0x808080,  // 12 application workspace
    0x3399FF,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x434E54,  // 19 inactive caption text
    0xFFFFFF,  // 20 3-D highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tool-tip text
    0xFFFFE1,  // 24 tool-tip background
};
}  // namespace

// The top bit separates two encodings. With it set, the low byte is an index into kSystemRgb:
// 0x8000000F is entry 15, the light grey 0xF0F0F0. Otherwise the value is a colour with red in the
// lowest byte, so 0x000000FF is pure red.
QColor toQColor(OLE_COLOR c) {
    if (c & 0x80000000u) {
        const uint32_t index = c & 0xFFu;
        // An index past the end of the table gives black instead of reading outside it.
        const uint32_t rgb = index < std::size(kSystemRgb) ? kSystemRgb[index] : 0x000000;
        // The table holds red in the high byte, the reverse of the plain colours decoded below,
        // hence the different shifts.
        return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The result is a plain colour value, so a system colour passed through toQColor does not come
// back as its index. Alpha is dropped.
OLE_COLOR fromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// ---- Pointers -----------------------------------------------------------------------------------------
namespace {
// 'X' black, '.' white, ' ' transparent.
const char* const kHandArt[32] = {
    "                                ",
    "                                ",
    "                                ",
    "             XX                 ",
    "            X..X                ",
    "            X..X                ",
    "            X..X                ",
    "            X..X                ",
    "            X..XXX              ",
    "            X..X..XXX           ",
    "            X..X..X..XX         ",
    "            X..X..X..X.X        ",
    "         XX X..X..X..X..X       ",
    "        X..XX........X..X       ",
    "        X...X...........X       ",
    "         X..X...........X       ",
    "          X.............X       ",
    "          X.............X       ",
    "           X...........X        ",
    "           X...........X        ",
    "            X.........X         ",
    "            X.........X         ",
    "             X.......X          ",
    "             XXXXXXXXX          ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// Reads 32 rows of 32 characters into a colour bitmap and a mask. The mask decides whether a pixel
// is drawn at all, and the colour bitmap then chooses black or white.
QCursor cursorFromArt(const char* const art[32], int hotX, int hotY) {
    QImage bits(32, 32, QImage::Format_MonoLSB);
    QImage mask(32, 32, QImage::Format_MonoLSB);
    bits.setColorCount(2);
    mask.setColorCount(2);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    // Fresh QImage memory is undefined; clearing both images makes each pixel transparent until
    // the art says otherwise.
    bits.fill(0);
    mask.fill(0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const char ch = art[y][x];
            if (ch == 'X') {
                bits.setPixel(x, y, 1);
                mask.setPixel(x, y, 1);
            } else if (ch == '.') {
                mask.setPixel(x, y, 1);
            }
        }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotX, hotY);
}

QCursor makeIconCursor() {
    static char rows[32][33];
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The square spans 8 to 23 on both axes and the inner outline 13 to 18. Edges win over
            // the fill, so (13, 15) is black although it lies inside the white square.
            const bool outer = x >= 8 && x <= 23 && y >= 8 && y <= 23;
            const bool outerEdge = outer && (x == 8 || x == 23 || y == 8 || y == 23);
            const bool innerEdge = x >= 13 && x <= 18 && y >= 13 && y <= 18 &&
                                   (x == 13 || x == 18 || y == 13 || y == 18);
            rows[y][x] = (outerEdge || innerEdge) ? 'X' : (outer ? '.' : ' ');
        }
        rows[y][32] = 0;
    }
    const char* art[32];
    for (int y = 0; y < 32; ++y) art[y] = rows[y];
    return cursorFromArt(art, 15, 15);
}
}  // namespace

// The hand cursor is built on first use, once the application exists, and the same object is
// returned afterwards. A Form copies it as its initial mouse icon.
const QCursor& customCursor() {
    static const QCursor c = cursorFromArt(kHandArt, 13, 3);
    return c;
}

const QCursor& iconCursor() {
    static const QCursor c = makeIconCursor();
    return c;
}

// Maps a pointer code to a Qt shape or one of the two drawn cursors. Codes without a case give the
// arrow. Form::setMousePointer handles vbCustom itself and does not use the shared hand from here.
QCursor cursorFor(int16_t p) {
    switch (p) {
    case vbCrosshair: return QCursor(Qt::CrossCursor);
    case vbIbeam: return QCursor(Qt::IBeamCursor);
    case vbIconPointer: return iconCursor();
    case vbSizePointer:
    case vbSizeAll: return QCursor(Qt::SizeAllCursor);
    case vbSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case vbSizeNS: return QCursor(Qt::SizeVerCursor);
    case vbSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case vbSizeWE: return QCursor(Qt::SizeHorCursor);
    case vbUpArrow: return QCursor(Qt::UpArrowCursor);
    case vbHourglass: return QCursor(Qt::WaitCursor);
    case vbNoDrop: return QCursor(Qt::ForbiddenCursor);
    case vbArrowHourglass: return QCursor(Qt::BusyCursor);
    case vbArrowQuestion: return QCursor(Qt::WhatsThisCursor);
    case vbCustom: return customCursor();
    default: return QCursor(Qt::ArrowCursor);
    }
}

// Works on the set of held buttons, so left and right together give both bits.
int16_t buttonState(Qt::MouseButtons b) {
    int16_t r = 0;
    if (b & Qt::LeftButton) r |= vbLeftButton;
    if (b & Qt::RightButton) r |= vbRightButton;
    if (b & Qt::MiddleButton) r |= vbMiddleButton;
    return r;
}

int16_t shiftState(Qt::KeyboardModifiers m) {
    int16_t r = 0;
    if (m & Qt::ShiftModifier) r |= vbShiftMask;
    if (m & Qt::ControlModifier) r |= vbCtrlMask;
    if (m & Qt::AltModifier) r |= vbAltMask;
    return r;
}

// ---- Program state --------------------------------------------------------------------------------------
namespace {
bool g_real = false;
bool g_ended = false;
// Runs inside End before the exception is thrown. When set, it also keeps End from leaving the
// process directly.
std::function<void()> g_endHandler;
// Runs when the last loaded form has been unloaded, in place of leaving the Qt event loop.
std::function<void()> g_programEndHandler;
// The loaded forms in load order. The list does not own them; Unload and the Form destructor take
// them off.
std::vector<Form*> g_forms;

// How many Dispatch calls are on the stack. runHandler uses it to tell whether a guard is already
// in place.
int g_depth = 0;
bool g_reporting = false;
QString g_lastError;
int g_errorCount = 0;

MsgBoxResponder g_responder;

// The quiet end, after the last form is gone. Unlike End it throws nothing and only asks the event
// loop to stop, so the code that is running finishes normally.
void programEnd() {
    g_ended = true;
    if (g_programEndHandler) {
        g_programEndHandler();
    } else if (g_real) {
        QCoreApplication::exit(0);
    }
}

void reportError(const QString& text) {
    // Text and count are recorded before the box opens, so an error that is only logged still
    // shows up in LastDispatchError and DispatchErrorCount.
    g_lastError = text;
    ++g_errorCount;
    // An open box runs its own event loop, in which further handlers can fail. Those errors go to
    // the log, or a repeating failure would stack up boxes.
    if (g_reporting) {
        qWarning("unhandled error while an error report is open: %s", qPrintable(text));
        return;
    }
    g_reporting = true;
    // This runs inside Dispatch's catch blocks, so an exception from the box or its responder must
    // stop here and not escape into Qt.
    try {
        MsgBox(text, vbCritical | vbOKOnly, QStringLiteral("Error"));
    } catch (...) {
        qWarning("error report failed: %s", qPrintable(text));
    }
    g_reporting = false;
}

// Runs fn guarded when no notification is running, else lets errors go to the caller.
void runHandler(const std::function<void()>& fn) {
    // The outermost call gets a guard of its own. Inside a running notification the error passes
    // up, so the code that called Load or Unload stops as well and the failure is reported once.
    if (g_depth == 0)
        Dispatch(fn);
    else
        fn();
}
}  // namespace

void setRealProgram(bool real) { g_real = real; }
bool ProgramEnded() { return g_ended; }
// Clears only the ended flag; handlers, loaded forms and the error record stay.
void resetProgramState() { g_ended = false; }
void setEndHandler(std::function<void()> h) { g_endHandler = std::move(h); }
void setProgramEndHandler(std::function<void()> h) { g_programEndHandler = std::move(h); }

// Does not return to its caller. With a handler set, or outside a real program, EndProgram unwinds
// the stack up to the nearest Dispatch, which drops it silently. Forms are not unloaded on this
// path.
void End() {
    g_ended = true;
    if (g_endHandler) g_endHandler();
    if (g_real && !g_endHandler) {
        // _Exit runs no destructors or exit handlers and need not write buffered output, so the C
        // streams are flushed first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    throw EndProgram{};
}

std::vector<Form*> Forms() { return g_forms; }

void UnloadAllForms() {
    // Later loads first, as each unload may change the collection.
    const std::vector<Form*> forms = g_forms;
    // Walks a copy, newest form first, and looks each one up in the live list before touching it.
    // A form that an earlier unload removed or destroyed is no longer there, so its pointer is not
    // used.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (std::find(g_forms.begin(), g_forms.end(), *it) != g_forms.end()) (*it)->Unload();
}

// ---- Dispatch ---------------------------------------------------------------------------------------------
void Dispatch(const std::function<void()>& fn) {
    // The destructor restores the count on every way out. It is declared outside the try block, so
    // the depth still includes this call while an error box is open.
    struct Depth {
        Depth() { ++g_depth; }
        ~Depth() { --g_depth; }
    } depth;
    try {
        fn();
    } catch (const EndProgram&) {
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("Unexpected error"));
    }
}

QString LastDispatchError() { return g_lastError; }
int DispatchErrorCount() { return g_errorCount; }
int DispatchDepth() { return g_depth; }

// ---- Message boxes ----------------------------------------------------------------------------------------
namespace {
// List position is the button number that defaultResult works with. An unknown set gives OK alone,
// so there is at least one entry.
std::vector<int> buttonResults(int set) {
    switch (set) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

QMessageBox::StandardButton standardButton(int result) {
    switch (result) {
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

// Shows the box and returns one of the codes from buttonResults. The same list builds the buttons
// and translates the answer, so the two cannot disagree.
int showRealBox(const MsgBoxCall& call) {
    QString text = call.prompt;
    // The order matters: with lone CRs replaced first, a CR LF pair would end up as two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(call.title);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    switch (call.icon()) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    const std::vector<int> results = buttonResults(call.buttonSet());
    QMessageBox::StandardButtons set;
    for (int r : results) set |= standardButton(r);
    box.setStandardButtons(set);
    box.setDefaultButton(standardButton(call.defaultResult()));
    // exec returns the Qt button value, which the loop below turns back into a result code.
    const int chosen = box.exec();
    for (int r : results)
        if (chosen == standardButton(r)) return r;
    // Closed without a button: Cancel where there is one, else the default.
    for (int r : results)
        if (r == vbCancel) return r;
    return call.defaultResult();
}
}  // namespace

int MsgBoxCall::defaultResult() const {
    const std::vector<int> results = buttonResults(buttonSet());
    // Shifting by eight turns the flag into a position: 0x200 gives 2, which is vbCancel in a
    // Yes/No/Cancel set. In a Yes/No set it is limited to 1 and gives vbNo.
    const size_t index = std::min<size_t>(static_cast<size_t>(defaultButton() >> 8), results.size() - 1);
    return results[index];
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    MsgBoxCall call;
    call.prompt = prompt;
    call.buttons = buttons;
    // An empty title falls back to the application name, and a responder sees the title after this
    // step.
    call.title = title.isEmpty() ? QCoreApplication::applicationName() : title;
    if (g_responder) return g_responder(call);
    return showRealBox(call);
}

// Replaces whatever responder was set; an empty one brings back the real boxes.
void setMsgBoxResponder(MsgBoxResponder responder) { g_responder = std::move(responder); }

ScriptedMsgBoxes::ScriptedMsgBoxes() {
    // The responder refers to this object, so it must be cleared in the destructor. Ending one
    // script leaves no responder at all, even if another was installed before it.
    setMsgBoxResponder([this](const MsgBoxCall& c) { return respond(c); });
}

ScriptedMsgBoxes::~ScriptedMsgBoxes() { setMsgBoxResponder({}); }

void ScriptedMsgBoxes::answer(int result, std::function<void()> whileOpen) {
    answers_.push_back({result, std::move(whileOpen)});
}

int ScriptedMsgBoxes::respond(const MsgBoxCall& call) {
    // The call is recorded first, so it is listed even when whileOpen throws. Without a queued
    // answer the default button is taken.
    calls_.push_back(call);
    if (answers_.empty()) return call.defaultResult();
    Answer a = std::move(answers_.front());
    // Removing the answer first lets whileOpen trigger a nested box, which then uses the next
    // entry.
    answers_.erase(answers_.begin());
    if (a.whileOpen) a.whileOpen();
    return a.result;
}

void PumpEvents(int ms) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    // Ends the loop after the given time. A negative wait counts as 0, so events already due still
    // get a turn.
    QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
    // A loop that could not run (e.g. after the application quit) still delivers what is due.
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

namespace {
// A counter and not a flag, so that a nested pump does not end the outer one's state too early.
int g_libraryPump = 0;
}

void LibraryDoEvents() {
    ++g_libraryPump;
    // Mouse and key input stays queued for later, but timers still fire. Timer::tick checks
    // InLibraryDoEvents and lets such a tick lapse, so no Tick handler starts in the middle of a
    // library call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --g_libraryPump;
}

bool InLibraryDoEvents() { return g_libraryPump > 0; }

// ---- Common control members ------------------------------------------------------------------------------
ControlBase::ControlBase(QWidget* self) : self_(self) {}

// Once a position was set, the stored twips are returned and not the pixels. Otherwise a value
// that is no multiple of a pixel would read back changed, and repeated moves by small steps would
// drift.
int ControlBase::Left() const { return posSet_ ? left_ : pixelsToTwips(self_->x()); }
int ControlBase::Top() const { return posSet_ ? top_ : pixelsToTwips(self_->y()); }
// A negative stored size means none was set yet, and the widget's own size is converted instead.
int ControlBase::Width() const { return width_ >= 0 ? width_ : pixelsToTwips(self_->width()); }
int ControlBase::Height() const { return height_ >= 0 ? height_ : pixelsToTwips(self_->height()); }

void ControlBase::setLeft(int twips) { Move(twips, Top()); }
void ControlBase::setTop(int twips) { Move(Left(), twips); }
// The -1 leaves the height alone, and the clamp keeps a negative width from being read as that
// same marker.
void ControlBase::setWidth(int twips) { Move(Left(), Top(), std::max(0, twips), -1); }
void ControlBase::setHeight(int twips) { Move(Left(), Top(), -1, std::max(0, twips)); }

// The setters above come together here. Setting only Left also fixes the current Top as a stored
// value, as posSet_ covers both. A negative width or height keeps the old one.
void ControlBase::Move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    posSet_ = true;
    if (width >= 0) width_ = width;
    if (height >= 0) height_ = height;
    applyGeometry();
}

void ControlBase::applyGeometry() {
    const int w = width_ >= 0 ? twipsToPixels(width_) : self_->width();
    const int h = height_ >= 0 ? twipsToPixels(height_) : self_->height();
    // For a window, move places the outer frame with its title bar, while setGeometry would place
    // the client area. A child has no frame, so one call sets both position and size.
    if (self_->isWindow()) {
        self_->move(twipsToPixels(left_), twipsToPixels(top_));
        self_->resize(w, h);
    } else {
        self_->setGeometry(twipsToPixels(left_), twipsToPixels(top_), w, h);
    }
}

QString ControlBase::Name() const { return self_->objectName(); }
void ControlBase::setName(const QString& name) { self_->setObjectName(name); }

bool ControlBase::Visible() const {
    if (self_->isWindow()) return self_->isVisible();
    // isVisible would be false for a child whose form is not shown yet. This asks only whether the
    // control itself was explicitly hidden, whatever its parents do.
    return !(self_->testAttribute(Qt::WA_WState_ExplicitShowHide) && self_->testAttribute(Qt::WA_WState_Hidden));
}

// Qt sets this attribute when the widget itself is disabled, so a control inside a disabled parent
// still reads as enabled.
bool ControlBase::Enabled() const { return !self_->testAttribute(Qt::WA_ForceDisabled); }
QString ControlBase::ToolTipText() const { return self_->toolTip(); }
void ControlBase::setToolTipText(const QString& text) { self_->setToolTip(text); }

void ControlBase::setMousePointer(int16_t pointer) {
    mousePointer_ = pointer;
    // Removing the cursor lets the parent's pointer show over the control, which setting an arrow
    // would prevent.
    if (pointer == vbDefault)
        self_->unsetCursor();
    else
        self_->setCursor(cursorFor(pointer));
}

// ---- Forms ----------------------------------------------------------------------------------------------------
Form::Form(QWidget* parent) : QWidget(parent, Qt::Window), ControlBase(this), mouseIcon_(customCursor()) {
    // Closing only hides the form, so the object remains and can be loaded again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setBackColor(backColor_);
}

// Keeps a destroyed form from staying in the list as a dangling pointer. A form that was not
// loaded is simply not found.
Form::~Form() { g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), this), g_forms.end()); }

void Form::Load() {
    if (loaded_) return;
    // Flag and list entry come before Form_Load, so a Load or Show made inside it does not start
    // the handler again, and Forms already includes this form.
    loaded_ = true;
    g_forms.push_back(this);
    runHandler([this] { Form_Load(); });
    emit Loaded();
}

void Form::Show() {
    Load();
    if (!loaded_) return;  // Form_Load unloaded it again
    QWidget::show();
    raise();
    activateWindow();
}

void Form::Hide() { QWidget::hide(); }

void Form::Unload() {
    // A form that is not loaded has nothing to undo, and an Unload called from within Form_Unload
    // is ignored.
    if (!loaded_ || unloading_) return;
    unloading_ = true;
    // Does the bookkeeping in a destructor because Form_Unload can throw through runHandler when a
    // notification is already running. The form then still counts as unloaded, though the steps
    // after the block are skipped.
    struct Done {
        Form* f;
        ~Done() {
            f->unloading_ = false;
            f->loaded_ = false;
            g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), f), g_forms.end());
        }
    };
    {
        // The inner block ends before the window is hidden, so slots of Unloaded and the check for
        // an empty list see the form as already gone.
        Done done{this};
        runHandler([this] { Form_Unload(); });
    }
    // The form's timers end with it.
    for (Timer* t : findChildren<Timer*>()) t->setEnabled(false);
    QWidget::hide();
    emit Unloaded();
    // Tested after Unloaded is raised, so a directly connected slot that loads another form keeps
    // the program going.
    if (g_forms.empty()) programEnd();
}

QString Form::Caption() const { return windowTitle(); }
void Form::setCaption(const QString& caption) { setWindowTitle(caption); }

void Form::setBackColor(OLE_COLOR c) {
    backColor_ = c;
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(c));
    setPalette(p);
}

void Form::setMousePointer(int16_t pointer) {
    storePointer(pointer);
    if (pointer == vbDefault)
        unsetCursor();
    else if (pointer == vbCustom)
        setCursor(mouseIcon_);
    else
        setCursor(cursorFor(pointer));
}

void Form::setMouseIcon(const QCursor& icon) {
    mouseIcon_ = icon;
    // A new icon appears at once only if the custom pointer is active; otherwise it waits in
    // mouseIcon_ until vbCustom is chosen.
    if (MousePointer() == vbCustom) setCursor(mouseIcon_);
}

void Form::ShowHelp() {
    const char* file = winapi_HelpFile();
    // With no help file named, a null or empty path, F1 does nothing.
    if (!file || !*file) return;
    WinHelpA(hWnd(), file, HELP_INDEX, 0);
}

void Form::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing the window by hand takes the same path as Unload, so Form_Unload runs and the last
    // form ends the program. A close that arrives during an unload has no further effect.
    if (loaded_) Unload();
}

void Form::keyPressEvent(QKeyEvent* event) {
    // Only plain F1 opens help; Shift+F1 and the like go to QWidget. The key gets here only if the
    // focused control did not use it.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        Dispatch([this] { ShowHelp(); });
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vb
