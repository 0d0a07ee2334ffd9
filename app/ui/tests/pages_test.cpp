// The wizard's pages: load, texts, the operating-system rules of the medium page, page moves,
// button states, the typed SMBus base address, Cancel and the close box, a failed load.
#include "UiFixture.h"

#include <core/LinkNewComPort.h>
#include <winapi/winapi.h>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryFile>

#include <functional>

namespace {

// Colours of the medium descriptions: green where a medium is described as usable, red where the
// operating system rules it out.
constexpr vb::OLE_COLOR DarkGreen = vb::RGB(0, 128, 0);
constexpr vb::OLE_COLOR DarkRed = vb::RGB(192, 0, 0);

using Pages = UiFixture;

// The four button states as one value, so that a single check covers them all and a failure prints
// the whole set.
struct Buttons {
    bool back, next, finish, cancel;
    bool operator==(const Buttons&) const = default;
};
void PrintTo(const Buttons& b, std::ostream* os) {
    *os << "back " << b.back << " next " << b.next << " finish " << b.finish << " cancel " << b.cancel;
}

Buttons ButtonsOf(const InitForm& w) {
    return {w.BackCMD->isEnabled(), w.NextCMD->isEnabled(), w.FinishCMD->isEnabled(), w.CancelCMD->isEnabled()};
}

// The pages are frames moved into or out of view by their Left position. Checking all four catches
// a page left in view beside the right one. Pages count from 1 and the array from 0, hence i + 1.
void ExpectOnlyPageShown(const InitForm& w, int page) {
    const vb::Frame* frames[] = {w.WelcomePanel, w.SeclectComsMediumPanel, w.SearchingPanel, w.SearchResultsPanel};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frames[i]->Left(), i + 1 == page ? InitForm::PageShownLeft : InitForm::PageHiddenLeft) << i + 1;
    EXPECT_EQ(w.CurrentPage, page);
}

TEST_F(Pages, LoadSetsTextsAndShowsTheWelcomePage) {
    open();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(wizard->Caption(), "QVM3650 Search Wizard");
    EXPECT_EQ(wizard->WelcomeLBL->Caption(),
              "This QVM3650 Search Wizard will find any QVM3650s that can be controlled by this software");
    EXPECT_EQ(wizard->WelcomeInstructionsLBL->Caption(), "Click 'Next' to start.");
    EXPECT_EQ(wizard->PPSearchDescLBL->Caption(),
              "Remember to connect the QVM3650 evaluation board to the printer port");
    EXPECT_EQ(wizard->PPSearchDescLBL->ForeColor(), DarkGreen);
    EXPECT_EQ(wizard->SearchMediumInstLBL->Caption(), "Click 'Next' to search for the QVM3650.");
    EXPECT_EQ(wizard->SearchingDetailsLBL->Caption(), "Please wait while searching for available QVM3650s.");
    EXPECT_EQ(wizard->SearchResultsLBL->Caption(), "Please select one of the QVM3650s found above.");
    EXPECT_EQ(wizard->SearchInsLBL->Caption(), "Click 'Next' to Continue");
    EXPECT_EQ(wizard->PPCheck->Value(), 1);
    EXPECT_EQ(wizard->Panels.size(), 4u);
    // The panels are looked up by page number written as text, so "2" must give the medium page.
    EXPECT_EQ(wizard->Panels.at("2"), wizard->SeclectComsMediumPanel);
    ExpectOnlyPageShown(*wizard, 1);
    EXPECT_EQ(ButtonsOf(*wizard), (Buttons{false, true, false, true}));
    const int16_t expected[] = {0x5C, 0x58, 0x5A};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(wizard->CandidateAddresses[i], expected[i]);
    // The candidate list has room for more addresses; an empty place marks one that isn't set.
    EXPECT_FALSE(wizard->CandidateAddresses[3].has_value());
    // Loading the wizard must not create the main window; that happens when the search starts.
    EXPECT_EQ(wizard->mainWindow(), nullptr);
}

TEST_F(Pages, LoadClearsBitsToStayHighOnThePort) {
    // The upper four data bits are set before the load. The mask 0xFC covers them, since 0xF0 &
    // 0xFC is 0xF0, so the check fails if the load leaves them high; the two lowest bits are left
    // out of it.
    machine.port(0).out(0, 0xF0);
    open();
    EXPECT_EQ(machine.port(0).data() & 0xFC, 0);
}

// One Windows version with the media it allows: whether the SMBus can be chosen and whether USB is
// refused with a message.
struct MediumCase {
    const char* name;
    const char* windows;
    bool smbusAllowed;
    bool usbRefused;
};

void PrintTo(const MediumCase& c, std::ostream* os) { *os << c.name; }

class MediumRules : public UiFixture, public ::testing::WithParamInterface<MediumCase> {};

TEST_P(MediumRules, MediaOfferedByBuild) {
    const MediumCase& c = GetParam();
    // The version has to be set before open(), because the load works out which media to offer.
    setWindows(c.windows);
    open();
    EXPECT_EQ(wizard->SMBusCheck->Value(), 0);
    EXPECT_EQ(wizard->SMBusCheck->isEnabled(), c.smbusAllowed);
    EXPECT_EQ(wizard->SMBusBaseAddressTXT->isEnabled(), c.smbusAllowed);
    if (c.smbusAllowed) {
        EXPECT_EQ(wizard->SMBusSearchDescLBL->Caption(),
                  "The Southbridge or ICH of Intel chipsets. For unsupported Intel chipsets, enter SMBBA here (Hex).");
        EXPECT_EQ(wizard->SMBusSearchDescLBL->ForeColor(), DarkGreen);
        EXPECT_EQ(wizard->SMBusBaseAddressTXT->Text(), "5000");
    } else {
        EXPECT_EQ(wizard->SMBusSearchDescLBL->Caption(),
                  "Sorry, SMBus communication is only supported on Windows 95,98 and ME.");
        EXPECT_EQ(wizard->SMBusSearchDescLBL->ForeColor(), DarkRed);
        // Where the SMBus isn't allowed, the address field shows "000" instead of the base address
        // found.
        EXPECT_EQ(wizard->SMBusBaseAddressTXT->Text(), "000");
    }
    if (c.usbRefused) {
        EXPECT_EQ(wizard->USBSearchDescLBL->Caption(), "Sorry, USB communication is not supported on Windows 95.");
        EXPECT_EQ(wizard->USBSearchDescLBL->ForeColor(), DarkRed);
    } else {
        // A green text doesn't mean that USB can be chosen: the box stays disabled on each of
        // these versions, and the medium page hides both it and its text.
        EXPECT_EQ(wizard->USBSearchDescLBL->ForeColor(), DarkGreen);
    }
    EXPECT_EQ(wizard->USBCheck->Value(), 0);
    EXPECT_FALSE(wizard->USBCheck->isEnabled());
    next();
    EXPECT_FALSE(wizard->USBCheck->isVisible());
    EXPECT_FALSE(wizard->USBSearchDescLBL->isVisible());
    EXPECT_TRUE(wizard->PPCheck->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Pages, MediumRules,
                         ::testing::Values(MediumCase{"Windows98Build1998", "98", true, false},
                                           MediumCase{"Windows2000Build2195", "2000", false, false},
                                           MediumCase{"Windows95Build950", "95", true, true}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The keyboard stays on the page shown: on the welcome page Tab never reaches a control of a
// hidden page, and Space changes nothing there (it used to untick "Parallel Printer Port").
TEST_F(Pages, KeysOnTheWelcomePageReachNoHiddenPage) {
    open();
    // Keys go to the widget with the focus, and that needs an active window.
    wizard->activateWindow();
    const std::vector<vb::Frame*> hidden = {wizard->SeclectComsMediumPanel, wizard->SearchingPanel,
                                            wizard->SearchResultsPanel};
    // True if the widget lies inside one of the pages that are out of view while the welcome page
    // is shown.
    auto onHiddenPage = [&](QWidget* w) {
        for (vb::Frame* f : hidden)
            if (w && f->isAncestorOf(w)) return true;
        return false;
    };
    // Sends a press and a release to the widget with the focus, or to the window if nothing has
    // it. While the welcome page is shown, it first checks that this widget isn't on a hidden
    // page, so each Tab step is tested and not just the last.
    auto key = [&](int k) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : wizard.get();
        if (wizard->CurrentPage == 1) {
            EXPECT_FALSE(onHiddenPage(to)) << to->objectName().toStdString();
        }
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, k == Qt::Key_Space ? " " : "");
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, k == Qt::Key_Space ? " " : "");
        QApplication::sendEvent(to, &press);
        QApplication::sendEvent(to, &release);
    };
    // Several steps, so that the focus goes round the window's own buttons and would wander into a
    // hidden page if its controls still took part.
    for (int i = 0; i < 8; ++i) key(Qt::Key_Tab);
    ASSERT_EQ(wizard->CurrentPage, 1);
    key(Qt::Key_Space);  // on a button of the window it presses it: "Next >" shows the medium page
    EXPECT_EQ(wizard->PPCheck->Value(), 1);
    EXPECT_EQ(wizard->SMBusCheck->Value(), 0);
    EXPECT_EQ(wizard->USBCheck->Value(), 0);
    EXPECT_EQ(wizard->SMBusBaseAddressTXT->Text(), "5000");
    // On the medium page its controls take the keys again.
    if (wizard->CurrentPage == 1) next();
    // Space may have pressed Next or another button, depending on where the focus ended. The line
    // above evens this out, so the test goes on from the medium page either way.
    ASSERT_EQ(wizard->CurrentPage, 2);
    wizard->PPCheck->setFocus();
    key(Qt::Key_Space);
    EXPECT_EQ(wizard->PPCheck->Value(), 0);
}

// A Ctrl+click on the chosen result keeps it chosen, and Finish commits it.
TEST_F(Pages, CtrlClickOnTheResultKeepsItAndFinishCommits) {
    open();
    next();
    next();
    ASSERT_GE(wizard->SearchResultsLIST->ListCount(), 1);
    ASSERT_EQ(wizard->SearchResultsLIST->ListIndex(), 0);
    // A list view gets its mouse events through its viewport, and the item's rectangle is given in
    // the viewport's coordinates.
    QWidget* view = wizard->SearchResultsLIST->viewport();
    const QPoint at = wizard->SearchResultsLIST->visualItemRect(wizard->SearchResultsLIST->item(0)).center();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // With Ctrl held, a click on a chosen item would normally take the choice away, leaving
        // Finish without an entry.
        QMouseEvent e(type, at, view->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(view, &e);
    }
    EXPECT_EQ(wizard->SearchResultsLIST->ListIndex(), 0);
    finish();
    EXPECT_TRUE(wizard->WizardFinished);
    ASSERT_NE(wizard->mainWindow(), nullptr);
    EXPECT_TRUE(wizard->mainWindow()->isVisible());
}

TEST_F(Pages, NoMediumTickedAsksForOne) {
    // On this version the SMBus can't be ticked, so clearing the printer port leaves no medium at
    // all.
    setWindows("2000");
    open();
    next();
    wizard->PPCheck->setValue(0);
    next();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().prompt, "Please select a search medium");
    EXPECT_EQ(boxes->last().title, "A problem was detected");
    EXPECT_EQ(boxes->last().buttons, vb::vbOKOnly);
    // The refusal keeps the user on the medium page with its buttons as before, and the main
    // window isn't loaded for a search that doesn't start.
    ExpectOnlyPageShown(*wizard, 2);
    EXPECT_EQ(ButtonsOf(*wizard), (Buttons{true, true, false, true}));
    EXPECT_EQ(wizard->mainWindow(), nullptr);
}

TEST_F(Pages, ButtonStatesThroughThePages) {
    open();
    next();
    ExpectOnlyPageShown(*wizard, 2);
    EXPECT_EQ(ButtonsOf(*wizard), (Buttons{true, true, false, true}));
    back();
    ExpectOnlyPageShown(*wizard, 1);
    EXPECT_EQ(ButtonsOf(*wizard), (Buttons{false, true, false, true}));
    next();

    // While the search runs: page 3, all buttons off, the hourglass, the main window loaded.
    std::vector<Buttons> during;
    std::vector<int16_t> pointers;
    std::vector<bool> mainLoaded;
    // The search runs to its end inside next(), so the test can't look at the window from outside
    // meanwhile. This filter takes a sample at each paint of the search page and returns false, so
    // that the painting goes on as usual.
    struct Spy : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) onPaint();
            return false;
        }
    } spy;
    spy.onPaint = [&] {
        // Paints that arrive while another page is current are skipped, so that the first sample
        // is the first one of page 3.
        if (wizard->CurrentPage != 3) return;
        during.push_back(ButtonsOf(*wizard));
        pointers.push_back(wizard->MousePointer());
        mainLoaded.push_back(wizard->mainWindow() && wizard->mainWindow()->IsLoaded());
    };
    wizard->SearchingPanel->installEventFilter(&spy);
    next();
    // The filter refers to local variables, so it is removed as soon as the search is over.
    wizard->SearchingPanel->removeEventFilter(&spy);
    ASSERT_GE(during.size(), 2u);
    // The page is painted once before the buttons go off, then at every progress step.
    EXPECT_EQ(during.front(), (Buttons{true, true, false, true}));
    for (size_t i = 1; i < during.size(); ++i) EXPECT_EQ(during[i], (Buttons{false, false, false, false}));
    EXPECT_EQ(pointers.back(), vb::vbHourglass);
    EXPECT_TRUE(mainLoaded.back());
    EXPECT_FALSE(mainLoaded.front());  // the page is shown before the main window loads

    ExpectOnlyPageShown(*wizard, 4);
    // Next gives way to Finish on the last page, while Back and Cancel are usable again.
    EXPECT_EQ(ButtonsOf(*wizard), (Buttons{true, false, true, true}));
    EXPECT_EQ(wizard->MousePointer(), vb::vbDefault);
    // Back from the results skips the search page and goes to the medium page.
    back();
    ExpectOnlyPageShown(*wizard, 2);
    EXPECT_EQ(ButtonsOf(*wizard), (Buttons{true, true, false, true}));
}

TEST_F(Pages, BackAndNextAgainStartsEmptyAndLoadsTheMainWindowOnce) {
    open();
    next();
    tick(true, true);
    next();
    ASSERT_EQ(wizard->SearchResultsLIST->ListCount(), 2);
    MainForm* main = wizard->mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->lblVersion->Caption(), "Version 2.0.0");
    int loads = 0;
    // Connected after the first search has loaded the window, so the count must stay 0; any load
    // after this point is one too many.
    QObject::connect(main, &vb::Form::Loaded, [&] { ++loads; });
    back();
    // Back empties the list, the arrays behind it and the counters together. If one of them kept
    // its content, the second search would add to old finds and the list would no longer agree
    // with the arrays.
    EXPECT_EQ(wizard->SearchResultsLIST->ListCount(), 0);
    EXPECT_TRUE(wizard->PrinterFoundAddress.empty());
    EXPECT_TRUE(wizard->PrinterFoundPort.empty());
    EXPECT_TRUE(wizard->PrinterFoundInverted.empty());
    EXPECT_TRUE(wizard->SMBusFoundAddress.empty());
    EXPECT_EQ(wizard->PrinterFoundCount, 0);
    EXPECT_EQ(wizard->SMBusFoundCount, 0);
    EXPECT_EQ(wizard->SMBusCheck->Value(), 1);  // ticks stay as set
    next();
    EXPECT_EQ(wizard->mainWindow(), main);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(wizard->SearchResultsLIST->ListCount(), 2);
    EXPECT_EQ(wizard->PrinterFoundCount, 1);
    EXPECT_EQ(wizard->SMBusFoundCount, 1);
}

TEST_F(Pages, CancelBeforeSearchEndsWithoutMainWindow) {
    open();
    next();
    cancel();
    EXPECT_TRUE(vb::ProgramEnded());
    EXPECT_EQ(wizard->mainWindow(), nullptr);
    // HELP_QUIT comes from the main window's unload, and before a search there is no such window.
    EXPECT_TRUE(helpCommands.empty());
    EXPECT_FALSE(wizard->IsLoaded());
    EXPECT_TRUE(vb::Forms().empty());
}

TEST_F(Pages, CancelAfterSearchUnloadsTheMainWindow) {
    open();
    next();
    next();
    ASSERT_TRUE(wizard->mainWindow()->IsLoaded());
    // The main window is already loaded, though not yet used, so Cancel has to unload it as well;
    // otherwise a form would remain and the program would not end.
    cancel();
    EXPECT_FALSE(wizard->mainWindow()->IsLoaded());
    EXPECT_EQ(helpCommands, std::vector<unsigned>{HELP_QUIT});
    EXPECT_TRUE(vb::ProgramEnded());
    EXPECT_TRUE(vb::Forms().empty());
}

TEST_F(Pages, CloseBoxBeforeFinishEndsTheProgram) {
    open();
    next();
    next();
    // The close box must lead to the same end as Cancel: the main window unloaded, HELP_QUIT sent
    // once and no form left.
    wizard->close();
    EXPECT_FALSE(wizard->mainWindow()->IsLoaded());
    EXPECT_EQ(helpCommands, std::vector<unsigned>{HELP_QUIT});
    EXPECT_TRUE(vb::ProgramEnded());
    EXPECT_TRUE(vb::Forms().empty());
}

// ---- The typed SMBus base address ---------------------------------------------------------------

TEST_F(Pages, ParseBaseAddress) {
    // Accepted are hex digits with spaces around them, a leading &H or 0x, or a trailing h.
    // Refused are an empty text, zero, other letters, a sign, a space between digits, and 12345,
    // which doesn't fit in 16 bits.
    const struct {
        const char* text;
        int32_t value;  // 0: refused
    } cases[] = {{"5000", 0x5000}, {" e800 ", 0xE800}, {"&H400", 0x400}, {"0x1F0", 0x1F0}, {"5000h", 0x5000}, {"", 0},
                 {"000", 0},       {"G7", 0},          {"12345", 0},     {"-10", 0},       {"50 00", 0}};
    for (const auto& c : cases) {
        // The result is optional, and value_or(0) turns a refusal into 0, the value that marks
        // refusal in the table.
        const auto v = InitForm::ParseBaseAddress(c.text);
        EXPECT_EQ(v.value_or(0), c.value) << c.text;
    }
}

// Asks the library itself which base address it holds, so the tests see what the wizard passed on
// and not what the text field says.
LONG LibraryBase() {
    com::Ptr<_SMBus> smb;
    EXPECT_EQ(LinkNewComPort::Root()->get_SMBus(smb.put()), S_OK);
    LONG base = 0;
    smb->get_SMBusBaseAddress(&base);
    return base;
}

TEST_F(Pages, TypedBaseAddressIsUsedForTheSMBusSearch) {
    open();
    ASSERT_EQ(wizard->SMBusBaseAddressTXT->Text(), "5000");
    // A chipset the library does not know: the controller answers elsewhere.
    machine.smbus().setBase(0x6000);
    // The controller moved after the load, so the wizard still shows the 5000 it found earlier,
    // and just the typed address can reach the chip.
    next();
    tick(false, true);
    wizard->SMBusBaseAddressTXT->setText("6000");
    // Cleared right before the search, so the three transfers counted below are its probes, one
    // for each candidate address.
    machine.smbus().clearTransfers();
    next();
    EXPECT_EQ(LibraryBase(), 0x6000);
    ASSERT_EQ(machine.smbus().transfers().size(), 3u);
    for (const auto& t : machine.smbus().transfers()) EXPECT_EQ(t.base, 0x6000u);
    EXPECT_EQ(wizard->SMBusFoundAddress, std::vector<int16_t>{0x2D});
}

TEST_F(Pages, InvalidOrUnchangedTextKeepsTheFoundBase) {
    open();
    next();
    tick(false, true);
    // Four texts that must leave the base alone: no hex number, the address already shown,
    // nothing, and 0x10000, one more than 16 bits can hold. Each round ends with back(), since the
    // next text is typed on the medium page.
    for (const char* text : {"zz", "5000", "", "10000"}) {
        wizard->SMBusBaseAddressTXT->setText(text);
        next();
        EXPECT_EQ(LibraryBase(), 0x5000) << text;
        EXPECT_EQ(wizard->SMBusFoundAddress, std::vector<int16_t>{0x2D}) << text;
        back();
    }
    // A typed base is taken back when the user restores the shown one.
    wizard->SMBusBaseAddressTXT->setText("6000");
    next();
    EXPECT_EQ(LibraryBase(), 0x6000);
    back();
    // Here the same "5000" does have an effect: the library holds 0x6000 from the search before,
    // so the found base has to be put back and not just left alone.
    wizard->SMBusBaseAddressTXT->setText("5000");
    next();
    EXPECT_EQ(LibraryBase(), 0x5000);
}

// ---- A failed load -----------------------------------------------------------------------------------

class FailedLoad : public UiFixture {
protected:
    // Points the registry of COM classes at an empty file, so that the bus library can't be
    // created when the wizard loads. The settings must be read again after the variable is set, or
    // the earlier ones would stay in use.
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(empty_.open());
        setenv("COM_REGISTRY", empty_.fileName().toLocal8Bit().constData(), 1);
        winapi_ReloadSettings();
    }
    // Undone in reverse order, with the settings read once more, so that later tests find the
    // normal registry again.
    void TearDown() override {
        unsetenv("COM_REGISTRY");
        winapi_ReloadSettings();
        UiFixture::TearDown();
    }
    // A member and not a local of SetUp, because the file is deleted with this object and has to
    // exist while the test runs.
    QTemporaryFile empty_;
};

TEST_F(FailedLoad, ReportsAndASearchFindsNothing) {
    open();
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().prompt, "Error in Init Form Load");
    EXPECT_EQ(boxes->last().title, "Error");
    EXPECT_EQ(boxes->last().icon(), vb::vbCritical);
    EXPECT_EQ(boxes->last().buttonSet(), vb::vbOKOnly);
    // The caption is still the one from before the load set its texts, which shows that the load
    // stopped early.
    EXPECT_EQ(wizard->Caption(), "Zunar Device Search");
    EXPECT_FALSE(LinkNewComPort::ComPort);
    ExpectOnlyPageShown(*wizard, 1);

    next();
    ExpectOnlyPageShown(*wizard, 2);
    tick(true, true);
    // Without a library object the search still runs through to the result page, and finds nothing
    // instead of raising a second error box.
    next();
    ExpectOnlyPageShown(*wizard, 4);
    EXPECT_EQ(boxes->count(), 1);  // no error report
    EXPECT_EQ(wizard->SearchResultsLIST->ListCount(), 0);
    EXPECT_EQ(wizard->SearchResultsLBL->Caption(),
              "Sorry, no QVM3650s were found. Please check all connections and try again");
    EXPECT_FALSE(wizard->FinishCMD->isEnabled());
    // A failed load doesn't end the program by itself; the user can still move through the pages
    // and leaves with Cancel.
    EXPECT_FALSE(vb::ProgramEnded());
    cancel();
    EXPECT_TRUE(vb::ProgramEnded());
}

}  // namespace
