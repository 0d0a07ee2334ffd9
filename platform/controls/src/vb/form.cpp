// The form lifecycle and the end of the program.
#include "controls/vb/form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPalette>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "controls/vb/timer.h"
#include "winapi/winapi.h"

namespace vb {

namespace {
bool g_real = false;
bool g_ended = false;
std::function<void()> g_endHandler;
std::function<void()> g_programEndHandler;
std::vector<Form*> g_forms;

// A handler that has been set replaces the exit of the event loop; without one, only a real
// program exits.
void programEnd() {
    g_ended = true;
    if (g_programEndHandler) {
        g_programEndHandler();
    } else if (g_real) {
        QCoreApplication::exit(0);
    }
}

// Runs fn guarded when no notification is running, else lets errors go to the caller.
void runHandler(const std::function<void()>& fn) {
    // A form loaded from a Click handler runs at depth 1, so an error in Form_Load reaches that
    // handler's code and can be caught there. At depth 0 nobody could catch it, and Dispatch()
    // reports it.
    if (DispatchDepth() == 0)
        Dispatch(fn);
    else
        fn();
}
}  // namespace

void setRealProgram(bool real) { g_real = real; }
bool ProgramEnded() { return g_ended; }
void resetProgramState() { g_ended = false; }
void setEndHandler(std::function<void()> h) { g_endHandler = std::move(h); }
void setProgramEndHandler(std::function<void()> h) { g_programEndHandler = std::move(h); }

// Never returns normally. With an end handler set, or outside a real program, it throws so that
// the running handler stops at once.
void End() {
    g_ended = true;
    if (g_endHandler) g_endHandler();
    if (g_real && !g_endHandler) {
        // _Exit() runs no destructors and need not flush open streams, so that is done first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    throw EndProgram{};
}

std::vector<Form*> Forms() { return g_forms; }

void UnloadAllForms() {
    // Later loads first, as each unload may change the collection.
    const std::vector<Form*> forms = g_forms;
    // An unload may unload or delete other forms. The pointer is looked up in the live list before
    // it is used, so a form that has gone is skipped.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (std::find(g_forms.begin(), g_forms.end(), *it) != g_forms.end()) (*it)->Unload();
}

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window), ControlBase(this), mouseIcon_(customCursor()) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setBackColor(backColor_);
}

// A form destroyed without Unload() must leave the list too, or Forms() would hand out a dangling
// pointer.
Form::~Form() { g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), this), g_forms.end()); }

void Form::Load() {
    if (loaded_) return;
    // Set before Form_Load runs, so a Load() or Show() called from inside it does not start the
    // handler again.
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
    if (!loaded_ || unloading_) return;
    // Stops re-entry: a close() inside Form_Unload comes back here through closeEvent() and
    // returns at once.
    unloading_ = true;
    struct Done {
        Form* f;
        ~Done() {
            f->unloading_ = false;
            f->loaded_ = false;
            g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), f), g_forms.end());
        }
    };
    {
        // Done resets the flags and takes the form off the list even when Form_Unload throws to
        // the caller. The block ends early so that the steps below already see the form as
        // unloaded.
        Done done{this};
        runHandler([this] { Form_Unload(); });
    }
    // The form's timers end with it.
    for (Timer* t : findChildren<Timer*>()) t->setEnabled(false);
    QWidget::hide();
    emit Unloaded();
    // Unloading the last form ends the program.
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
    // Applied now only if the custom pointer is in use; otherwise setMousePointer() picks it up
    // later.
    if (MousePointer() == vbCustom) setCursor(mouseIcon_);
}

void Form::ShowHelp() {
    const char* file = winapi_HelpFile();
    if (!file || !*file) return;
    WinHelpA(hWnd(), file, HELP_INDEX, 0);
}

void Form::closeEvent(QCloseEvent* event) {
    event->accept();
    // Unload() hides the form but does not delete it, as WA_DeleteOnClose is off, so it can be
    // loaded again.
    if (loaded_) Unload();
}

void Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        Dispatch([this] { ShowHelp(); });
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vb
