/*
 * Puts the whole program into a known state before each test and takes it down afterwards. Setup
 * resets the simulated machine, the bus root and the global state, then installs handlers for
 * program end, help and message boxes; teardown unloads the forms before it removes those
 * handlers. open() creates the wizard and attaches a recorder that copies the progress bar's
 * position into the fixture at each repaint of the searching page.
 */
#include "UiFixture.h"

#include "frmAbout.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <winapi/winapi.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPixmap>
#include <QWindow>

#include <cstdlib>

// QApplication keeps references to argc and argv, so they are static like the object itself. An
// application that already exists is used instead, since only one may exist in a process.
void ensureApp() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    (void)app;
}

namespace {

// The help engine takes a plain function, which cannot capture the fixture. This points to the
// running test's list and is null between tests, when commands are dropped.
std::vector<unsigned>* g_help = nullptr;

void recordHelp(const char*, UINT command, ULONG_PTR) {
    if (g_help) g_help->push_back(command);
}

// Records the progress position whenever the searching page is painted.
class ProgressRecorder : public QObject {
public:
    // The wizard is the parent and deletes the recorder, so the reference to it does not dangle.
    ProgressRecorder(InitForm& w, std::vector<float>& out) : QObject(&w), w_(w), out_(out) {
        w.SearchingPanel->installEventFilter(this);
    }
    // Returning false lets the panel paint as usual. The filter sees the event before the panel
    // does. A paint on another page clears started_, so a second search again skips its first
    // repaint.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && w_.CurrentPage == 3) {
            if (!started_)
                started_ = true;  // the page is shown before the first step
            else
                out_.push_back(w_.SearchProgress->Value());
        }
        if (e->type() == QEvent::Paint && w_.CurrentPage != 3) started_ = false;
        return false;
    }

private:
    InitForm& w_;
    std::vector<float>& out_;
    bool started_ = false;
};

}  // namespace

void UiFixture::setWindows(const char* version) {
    setenv("PLATFORM_WINVER", version, 1);
    winapi_ReloadSettings();
}

void UiFixture::SetUp() {
    ensureApp();
    setWindows("98");
    machine.reset();
    machine.chipOnPort(0x378)->setLive(false);
    machine.chipOnSmbus(0x2D)->setLive(false);
    LinkNewComPort::ComPort.reset();
    Declarations::Reset();
    vb::resetProgramState();
    vb::setEndHandler([] {});
    vb::setProgramEndHandler([] {});
    g_help = &helpCommands;
    winapi_SetHelpEngine(&recordHelp);
    boxes = std::make_unique<vb::ScriptedMsgBoxes>();
}

void UiFixture::TearDown() {
    // The order matters: forms are unloaded while the wizard, the scripted boxes and the empty end
    // handlers are still in place, so a box or a program end raised by unloading still lands
    // there.
    if (frmAbout* box = frmAbout::Current()) {
        box->Unload();
        delete box;
    }
    for (vb::Form* f : vb::Forms()) f->Unload();
    wizard.reset();
    boxes.reset();
    winapi_SetHelpEngine(nullptr);
    g_help = nullptr;
    LinkNewComPort::ComPort.reset();
    vb::setProgramEndHandler({});
    vb::setEndHandler({});
    vb::resetProgramState();
    setWindows("98");
}

InitForm& UiFixture::open() {
    wizard = std::make_unique<InitForm>();
    // Attached before Show, so that the recorder sees the panel's paints from the start.
    new ProgressRecorder(*wizard, progress);
    wizard->Show();
    // Until the window is on screen, repaints are not delivered.
    for (int i = 0; i < 100 && !(wizard->windowHandle() && wizard->windowHandle()->isExposed()); ++i) vb::PumpEvents(5);
    vb::PumpEvents(5);
    return *wizard;
}

// Sets both boxes, so a medium that the page offers ticked is cleared when its argument is false.
void UiFixture::tick(bool pp, bool smbus) {
    wizard->PPCheck->setValue(pp ? 1 : 0);
    wizard->SMBusCheck->setValue(smbus ? 1 : 0);
}

void UiFixture::expectNothingFoundPage() {
    EXPECT_EQ(wizard->SearchResultsLIST->ListCount(), 0);
    EXPECT_EQ(wizard->SearchResultsLBL->Caption(),
              "Sorry, no QVM3650s were found. Please check all connections and try again");
    EXPECT_EQ(wizard->SearchInsLBL->Caption(), "Click Back to continue...");
    EXPECT_FALSE(wizard->FinishCMD->isEnabled());
}

void UiFixture::screenshot(QWidget* w, const QString& name) {
    // Into the build folder, wherever the test was started from.
    w->grab().save(
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absoluteFilePath(name + ".png"));
}
