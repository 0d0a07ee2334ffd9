// The window system stand-in: colours, text boxes, lists, twips, timers, message boxes, forms,
// the error catch at the dispatch boundary, pointers and help.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "controls/controls.h"
#include "winapi/winapi.h"

namespace {

using namespace vb;

// ---- Colours ------------------------------------------------------------------------------------------
TEST(OleColours, StoredExactlyAsSetAndDrawnFromThePalette) {
    // A set top bit marks a palette index, so 0x8000000C is drawn from the palette and not from
    // its own bytes. Other values hold blue, green and red from high to low byte: 0x0000C0 is red
    // 192, not blue.
    const struct {
        OLE_COLOR colour;
        QColor drawn;
    } cases[] = {
        {0x8000000C, QColor(128, 128, 128)},  // application workspace
        {0x8000000F, QColor(240, 240, 240)},  // button face
        {0x00FFFF, QColor(255, 255, 0)},      // yellow, red in the low byte
        {0x008000, QColor(0, 128, 0)},       {0x0000C0, QColor(192, 0, 0)}, {0x000000, QColor(0, 0, 0)},
    };
    Label label;
    for (const auto& c : cases) {
        label.setForeColor(c.colour);
        label.setBackColor(c.colour);
        // The raw value must read back, not the resolved colour: 0x8000000F stays 0x8000000F
        // although it is drawn as 240, 240, 240.
        EXPECT_EQ(label.ForeColor(), c.colour);
        EXPECT_EQ(label.BackColor(), c.colour);
        EXPECT_EQ(toQColor(c.colour), c.drawn) << std::hex << c.colour;
        EXPECT_EQ(label.palette().color(QPalette::WindowText), c.drawn);
    }
    // Red goes in the low byte, so 255 + (255 << 8) + (0 << 16) is 0x00FFFF, the yellow of the
    // table above.
    EXPECT_EQ(RGB(255, 255, 0), 0x00FFFFu);
}

// ---- Text box, list box, check box, twips --------------------------------------------------------------
TEST(TextBox, ChangeOnEveryChangeTypedOrSetByTheProgram) {
    TextBox box;
    int changes = 0;
    QObject::connect(&box, &TextBox::Change, [&] { ++changes; });
    box.setText(QStringLiteral("00"));
    EXPECT_EQ(changes, 1);
    box.setText(QStringLiteral("00"));  // same text: no change
    EXPECT_EQ(changes, 1);
    box.setText(QString());
    EXPECT_EQ(changes, 2);
    // Each typed character is a change of its own, so two keys take the count from 2 to 4.
    QTest::keyClicks(&box, QStringLiteral("1f"));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(box.Text(), QStringLiteral("1f"));
}

TEST(ListBox, AddAtIndexSelectReadAndClear) {
    ListBox list;
    int clicks = 0;
    QObject::connect(&list, &ListBox::Click, [&] { ++clicks; });
    // The index is the position to insert at, and later items shift down: b, then b c, then a b c.
    // Without an index the item goes to the end, giving a b c z.
    list.AddItem(QStringLiteral("b"), 0);
    list.AddItem(QStringLiteral("c"), 1);
    list.AddItem(QStringLiteral("a"), 0);
    list.AddItem(QStringLiteral("z"));
    ASSERT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.List(0), QStringLiteral("a"));
    EXPECT_EQ(list.List(2), QStringLiteral("c"));
    EXPECT_EQ(list.List(3), QStringLiteral("z"));
    // An index past the last item reads as empty text and does not fail.
    EXPECT_EQ(list.List(9), QString());
    // Adding items selects none of them; -1 stands for no selection.
    EXPECT_EQ(list.ListIndex(), -1);
    list.setListIndex(2);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.Text(), QStringLiteral("c"));
    // Selecting from the program raises Click just as the user's click does, so handlers run for
    // both.
    EXPECT_EQ(clicks, 1);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.Text(), QString());
}

// A single-selection list box keeps its selection against Ctrl: a Ctrl+click or Ctrl+Space selects
// the item like a plain click, also the item already selected.
TEST(ListBox, CtrlClickAndCtrlSpaceKeepTheSelection) {
    Form form;
    ListBox list(&form);
    list.Move(0, 0, 3000, 1500);
    for (const char* t : {"a", "b", "c"}) list.AddItem(QString::fromLatin1(t));
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto click = [&](int row, Qt::KeyboardModifiers mods) {
        // The rectangle of an item is in viewport coordinates, so the click goes to the viewport
        // and not to the list box itself.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, mods, list.visualItemRect(list.item(row)).center());
    };
    // The steps build on one another, as each starts from the selection the previous one left. A
    // plain QListWidget would deselect on the second step, a Ctrl+click on the row already
    // selected; here row 0 has to stay selected.
    const struct {
        int row;
        Qt::KeyboardModifiers mods;
        int selected;
    } steps[] = {
        {0, Qt::NoModifier, 0},      {0, Qt::ControlModifier, 0}, {2, Qt::ControlModifier, 2},
        {2, Qt::ControlModifier, 2}, {1, Qt::ShiftModifier, 1},   {1, Qt::ControlModifier, 1},
    };
    for (const auto& s : steps) {
        click(s.row, s.mods);
        EXPECT_EQ(list.ListIndex(), s.selected) << s.row << " " << s.mods;
        // Qt keeps the current row apart from the selected items, so a right index alone would not
        // show that the row is still selected.
        EXPECT_EQ(list.selectedItems().size(), 1);
    }
    // The last step left row 1 selected, so a toggling Ctrl+Space would clear it.
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list.ListIndex(), 1);
    form.Unload();
}

TEST(CheckBox, ValueReadsBackAndVisibilityAndEnablingAsSet) {
    Form form;
    CheckBox box(QStringLiteral("USB"), &form);
    EXPECT_EQ(box.Value(), 0);
    box.setValue(1);
    EXPECT_EQ(box.Value(), 1);
    box.setEnabled(false);
    box.setVisible(false);
    EXPECT_FALSE(box.Enabled());
    EXPECT_FALSE(box.Visible());
    box.setVisible(true);
    // Qt's own isVisible() is false while the parent is not shown, so the property has to report
    // the value set and not the effective state.
    EXPECT_TRUE(box.Visible());  // as set, although the form is not shown
    form.setEnabled(false);
    box.setEnabled(true);
    // The same holds for enabling: Qt's isEnabled() would be false under the disabled form, but
    // the property returns the box's own setting.
    EXPECT_TRUE(box.Enabled());
}

TEST(Twips, PositionsReadBackExactlyAndPlaceByFifteenTwipsAPixel) {
    Form form;
    Frame frame(QStringLiteral("Page"), &form);
    frame.Move(1320, 150, 6000, 3000);
    EXPECT_EQ(frame.Left(), 1320);
    // Each value is divided by 15: 1320 / 15 = 88, 150 / 15 = 10, 6000 / 15 = 400 and 3000 / 15 =
    // 200.
    EXPECT_EQ(frame.geometry(), QRect(88, 10, 400, 200));
    frame.setLeft(-5000);
    EXPECT_EQ(frame.Left(), -5000);
    // -5000 / 15 is -333.3, cut to -333. Going back from pixels would give -4995, so the position
    // in twips has to be kept apart from the widget's geometry to read back exactly.
    EXPECT_EQ(frame.x(), -333);
    EXPECT_EQ(frame.Width(), 6000);
    frame.setLeft(1320);
    EXPECT_EQ(frame.x(), 88);
}

// A frame moved out of its window (a hidden wizard page) takes no focus and no keys; moved back,
// its controls take focus as before.
TEST(Frame, OutOfSightItsControlsTakeNoFocusOrKeys) {
    Form form;
    form.Move(0, 0, 6000, 3000);
    Frame shown(&form), hidden(&form);
    shown.Move(300, 150, 2400, 2400);
    hidden.Move(300, 150, 2400, 2400);
    CheckBox near(QStringLiteral("shown"), &shown), far(QStringLiteral("hidden"), &hidden);
    near.Move(150, 300, 1800, 300);
    far.Move(150, 300, 1800, 300);
    // The box starts checked so that a Space reaching it would show as a change to 0.
    far.setValue(1);
    // The frame is 2400 twips wide, so its right edge lies at -2600, wholly left of the form.
    hidden.setLeft(-5000);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    // With just two check boxes on the form, six rounds of Space and Tab take the focus through
    // the whole tab order more than once. Space tests whether the focused control is the hidden
    // one; Tab then moves on. The form gets the key when no widget has the focus.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Space);
        EXPECT_EQ(far.Value(), 1);
        EXPECT_FALSE(far.hasFocus());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Tab);
    }
    EXPECT_TRUE(hidden.OutOfSight());
    EXPECT_FALSE(shown.OutOfSight());
    EXPECT_EQ(far.focusPolicy(), Qt::NoFocus);
    // Back in sight: it takes focus again; the other goes out of sight with its focus.
    shown.setLeft(-5000);
    hidden.setLeft(300);
    // The focus policy that was taken away on leaving must come back on return, otherwise the
    // controls of a wizard page would stay dead to the keyboard after the first page change.
    EXPECT_EQ(far.focusPolicy(), Qt::StrongFocus);
    far.setFocus();
    // Space toggles the box from 1 to 0, which proves that keys reach it again.
    QTest::keyClick(&far, Qt::Key_Space);
    EXPECT_EQ(far.Value(), 0);
    EXPECT_EQ(near.focusPolicy(), Qt::NoFocus);
    form.Unload();
}

// ---- Timers ---------------------------------------------------------------------------------------------
TEST(Timer, IntervalZeroKeepsItSilentAndEnabledSwitchesIt) {
    Timer timer;
    int ticks = 0;
    QObject::connect(&timer, &Timer::Tick, [&] { ++ticks; });
    EXPECT_TRUE(timer.Enabled());
    timer.setInterval(0);
    PumpEvents(40);
    EXPECT_EQ(ticks, 0);
    // Enabled and running are separate: the timer is still enabled, but an interval of 0 keeps it
    // from running until a positive one is set.
    EXPECT_FALSE(timer.IsRunning());
    timer.setInterval(2);
    PumpEvents(40);
    // The interval of 2 is raised to the 10 ms minimum, so 40 ms hold about four ticks, not
    // twenty.
    EXPECT_GT(ticks, 2);
    timer.setEnabled(false);
    const int stopped = ticks;
    PumpEvents(30);
    EXPECT_EQ(ticks, stopped);
    // Switching the timer off leaves its interval alone, so enabling it again needs no new one.
    EXPECT_EQ(timer.Interval(), 2);
}

// As on Windows, an interval below 10 ms ticks every 10 ms; the interval reads back as set.
TEST(Timer, IntervalsBelowTheMinimumTickEveryTenMilliseconds) {
    for (int32_t interval : {1, 5, 10, 25}) {
        Timer timer;
        int ticks = 0;
        QObject::connect(&timer, &Timer::Tick, [&] { ++ticks; });
        timer.setInterval(interval);
        EXPECT_EQ(timer.Interval(), interval);
        // Interval() returns what was set and TickInterval() what is used: 1, 5 and 10 all tick at
        // 10 ms, 25 at 25 ms.
        EXPECT_EQ(timer.TickInterval(), std::max(interval, Timer::MinimumInterval));
        QElapsedTimer clock;
        clock.start();
        PumpEvents(200);
        const qint64 elapsed = clock.elapsed();
        // The limit uses the time measured, since pumping may take longer than asked. For exactly
        // 200 ms it allows 21 ticks at 10 ms and 9 at 25 ms; the extra one covers a tick at the
        // edge. The lower limit is loose so that a busy machine does not fail the test.
        EXPECT_LE(ticks, elapsed / std::max(interval, Timer::MinimumInterval) + 1) << interval;
        EXPECT_GE(ticks, 2) << interval;
    }
}

TEST(Timer, TickNeverOverlapsItselfWhileABoxIsOpenButOtherTimersTick) {
    ScriptedMsgBoxes boxes;
    Timer slow, fast;
    int slowTicks = 0, fastTicks = 0, nested = 0;
    bool inSlow = false;
    QObject::connect(&fast, &Timer::Tick, [&] { ++fastTicks; });
    QObject::connect(&slow, &Timer::Tick, [&] {
        // The flag is set for as long as the handler runs, so a tick delivered while the box is
        // open would find it set and be counted as nested.
        if (inSlow) ++nested;
        inSlow = true;
        ++slowTicks;
        if (slowTicks == 1) {
            // The function given with the answer runs while the box counts as open. Its 100 ms of
            // pumping leave room for about ten fast ticks, and the slow timer falls due there too
            // but must wait. Only the first slow tick opens a box.
            boxes.answer(vbOK, [] { PumpEvents(100); });
            MsgBox(QStringLiteral("open"));
        }
        inSlow = false;
    });
    slow.setInterval(1);
    fast.setInterval(1);
    PumpEvents(20);
    slow.setEnabled(false);
    fast.setEnabled(false);
    EXPECT_EQ(nested, 0);
    EXPECT_GT(fastTicks, 5);
}

TEST(Timer, NoTickInsideTheBusLibrarysDoEvents) {
    controls::installDoEventsPump();
    Timer timer;
    int ticks = 0;
    QObject::connect(&timer, &Timer::Tick, [&] { ++ticks; });
    timer.setInterval(1);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20) ::DoEvents();  // as a bit delay inside a transfer yields
    // The loop lasts two minimum intervals, so a tick was due but held back: a handler running
    // here could start a second transfer in the middle of the first. Ordinary pumping afterwards
    // delivers ticks again.
    EXPECT_EQ(ticks, 0);
    PumpEvents(20);
    EXPECT_GT(ticks, 0);
}

// ---- Message boxes -------------------------------------------------------------------------------------------
TEST(MsgBox, ScriptedResponderRecordsEachBoxAndAnswers) {
    ScriptedMsgBoxes boxes;
    // One answer is queued and the first box uses it up; the other two boxes fall back to their
    // default buttons.
    boxes.answer(vbNo);
    const int a = MsgBox(QStringLiteral("Line 1\rLine 2"), vbYesNo | vbDefaultButton1, QStringLiteral("Notice"));
    const int b =
        MsgBox(QStringLiteral("Please select a search medium"), vbOKOnly, QStringLiteral("A problem was detected"));
    const int c = MsgBox(QStringLiteral("Sure?"), vbYesNo | vbExclamation | vbDefaultButton2);
    EXPECT_EQ(a, vbNo);
    EXPECT_EQ(b, vbOK);
    // The second button of a Yes/No box is No, so vbDefaultButton2 yields vbNo.
    EXPECT_EQ(c, vbNo);  // the default button when nothing is scripted
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.calls()[0].prompt, QStringLiteral("Line 1\rLine 2"));
    EXPECT_EQ(boxes.calls()[0].title, QStringLiteral("Notice"));
    // The flags argument packs the button set, icon and default button into one number, and each
    // accessor picks out its own part.
    EXPECT_EQ(boxes.calls()[0].buttonSet(), vbYesNo);
    EXPECT_EQ(boxes.calls()[0].icon(), 0);
    EXPECT_EQ(boxes.calls()[1].title, QStringLiteral("A problem was detected"));
    EXPECT_EQ(boxes.calls()[1].buttonSet(), vbOKOnly);
    EXPECT_EQ(boxes.calls()[2].icon(), vbExclamation);
    EXPECT_EQ(boxes.calls()[2].defaultButton(), vbDefaultButton2);
    EXPECT_EQ(boxes.calls()[2].title, QStringLiteral("QVM3650"));  // the application's name
}

TEST(MsgBox, TimersTickWhileTheBoxIsOpen) {
    ScriptedMsgBoxes boxes;
    Timer timer;
    int ticks = 0;
    QObject::connect(&timer, &Timer::Tick, [&] { ++ticks; });
    timer.setInterval(1);
    int ticksWhileOpen = 0;
    // Ticks are counted from inside the callback, so those before or after the box do not matter.
    // 80 ms allow about eight at the 10 ms minimum.
    boxes.answer(vbYes, [&] {
        const int before = ticks;
        PumpEvents(80);
        ticksWhileOpen = ticks - before;
    });
    EXPECT_EQ(MsgBox(QStringLiteral("?"), vbYesNo), vbYes);
    EXPECT_GT(ticksWhileOpen, 3);
}

TEST(MsgBox, RealBoxRunsANestedLoopAndAnswersItsDefault) {
    Timer timer;
    int ticks = 0;
    QObject::connect(&timer, &Timer::Tick, [&] { ++ticks; });
    timer.setInterval(1);
    // Answer the real box from inside its own event loop, once the timer has ticked there (or
    // after 5 s, so that the check below fails rather than the test hanging).
    QElapsedTimer open;
    open.start();
    // A plain QTimer does the polling, independent of the Timer class under test. It has to be
    // started before MsgBox, which does not return until the box is answered.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Six ticks must have come before the click, about 60 ms at the minimum interval. The box
        // is then found among the top-level widgets, because the blocked call gives no access to
        // it.
        if (ticks <= 5 && open.elapsed() < 5000) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) box->defaultButton()->click();
    });
    poll.start(10);
    const int answer = MsgBox(QStringLiteral("Real"), vbYesNo | vbDefaultButton2, QStringLiteral("T"));
    EXPECT_EQ(answer, vbNo);
    EXPECT_GT(ticks, 5);
}

// ---- Forms -------------------------------------------------------------------------------------------------------
class RecordingForm : public Form {
public:
    // Several forms write to one log, so it shows the order of events between forms too. The
    // caller owns the log, which must outlive the forms; the tests declare it first.
    explicit RecordingForm(std::vector<QString>* log, QString name) : log_(log), name_(std::move(name)) {}
    std::function<void()> onUnload;

protected:
    void Form_Load() override { log_->push_back(name_ + ":load"); }
    void Form_Unload() override {
        log_->push_back(name_ + ":unload");
        // The hook runs after the entry is logged, so whatever it unloads appears behind this
        // form.
        if (onUnload) onUnload();
    }

private:
    std::vector<QString>* log_;
    QString name_;
};

// The loaded forms, the ended flag and the handlers are shared by the whole process, so each test
// starts and finishes with a reset. The counter records how often the program was ended.
class ProgramState : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        setProgramEndHandler([this] { ++ends; });
    }
    void TearDown() override {
        // The handler captures this fixture and has to be removed before the fixture is destroyed.
        setProgramEndHandler({});
        setEndHandler({});
        resetProgramState();
    }
    int ends = 0;
};

TEST_F(ProgramState, FormLoadOncePerLoadUnloadRunsFormUnloadAndLastFormEndsTheProgram) {
    std::vector<QString> log;
    RecordingForm wizard(&log, QStringLiteral("wizard")), main(&log, QStringLiteral("main"));
    wizard.Show();
    main.Load();
    // Loading a loaded form does nothing, hence the single main:load in the log below.
    main.Load();
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_FALSE(main.isVisible());  // loaded without being shown
    // The list holds loaded forms, shown or not, so the hidden one counts and keeps the program
    // running when the other unloads.
    ASSERT_EQ(Forms().size(), 2u);
    main.Show();
    wizard.Unload();
    EXPECT_FALSE(wizard.IsLoaded());
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(ends, 0);
    main.close();  // the close box unloads
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(ProgramEnded());
    EXPECT_EQ(log, (std::vector<QString>{"wizard:load", "main:load", "wizard:unload", "main:unload"}));
    log.clear();
    main.Show();  // a new load runs Form_Load again
    EXPECT_EQ(log, (std::vector<QString>{"main:load"}));
    main.Unload();
}

// Unloading a form stops every timer it owns, also while another form keeps the program running.
TEST_F(ProgramState, UnloadStopsTheFormsTimers) {
    std::vector<QString> log;
    RecordingForm main(&log, QStringLiteral("main")), about(&log, QStringLiteral("about"));
    auto* fast = new Timer(&main);
    // The timer is a grandchild of the form, so unloading has to search the whole object tree and
    // not just the direct children.
    auto* inner = new Timer(new QObject(&main));  // owned through another object
    int ticks = 0;
    for (Timer* t : {fast, inner}) {
        QObject::connect(t, &Timer::Tick, [&] { ++ticks; });
        t->setInterval(1);
    }
    main.Show();
    about.Show();
    PumpEvents(40);
    EXPECT_GT(ticks, 0);
    main.close();
    EXPECT_FALSE(fast->IsRunning());
    EXPECT_FALSE(inner->IsRunning());
    const int stopped = ticks;
    PumpEvents(40);
    EXPECT_EQ(ticks, stopped);
    // The second form is still loaded, so the program has not ended and the timers were stopped by
    // the unload itself.
    EXPECT_EQ(ends, 0);
    about.Unload();
}

TEST_F(ProgramState, UnloadingEveryFormFromAFormUnloadEndsOnce) {
    std::vector<QString> log;
    RecordingForm wizard(&log, QStringLiteral("wizard")), main(&log, QStringLiteral("main"));
    wizard.Show();
    main.Load();
    // This calls for unloading every form while the wizard is still in its own unload. The wizard
    // must not be unloaded a second time, and the program must end once although two unloads
    // finish.
    wizard.onUnload = [] { UnloadAllForms(); };
    wizard.Unload();
    EXPECT_EQ(log, (std::vector<QString>{"wizard:load", "main:load", "wizard:unload", "main:unload"}));
    EXPECT_TRUE(Forms().empty());
    EXPECT_EQ(ends, 1);
}

TEST_F(ProgramState, EndAbandonsTheHandlerWithoutUnloadRoutines) {
    std::vector<QString> log;
    RecordingForm form(&log, QStringLiteral("f"));
    form.Show();
    Label label(QStringLiteral("x"), &form);
    bool after = false;
    // End does not return to its caller: the rest of the handler is skipped, and control comes
    // back to the test behind the mouse click.
    QObject::connect(&label, &Label::Click, [&] {
        End();
        after = true;
    });
    ScriptedMsgBoxes boxes;
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(after);
    EXPECT_EQ(boxes.count(), 0);  // End is no error
    EXPECT_EQ(log, (std::vector<QString>{"f:load"}));
    form.Unload();
}

// ---- Error catch at the dispatch boundary ----------------------------------------------------------------------------
TEST(Dispatch, AnEscapedErrorIsReportedOnceTitledErrorAndTheProgramGoesOn) {
    ScriptedMsgBoxes boxes;
    Form form;
    Label label(QStringLiteral("x"), &form);
    label.resize(40, 20);
    int clicks = 0;
    QObject::connect(&label, &Label::Click, [&] {
        ++clicks;
        // Only the first click fails; the second must run normally and add no box, which shows
        // that the label still works after an error.
        if (clicks == 1) throw std::runtime_error("Automation error");
    });
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Error"));
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Automation error"));
    EXPECT_EQ(boxes.last().icon(), vbCritical);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.count(), 1);
}

TEST(Dispatch, FailingTicksWhileTheReportIsOpenDoNotStackBoxes) {
    ScriptedMsgBoxes boxes;
    Timer first, second;
    int secondTicks = 0;
    QObject::connect(&first, &Timer::Tick, [&] { throw std::runtime_error("first"); });
    QObject::connect(&second, &Timer::Tick, [&] {
        ++secondTicks;
        // An int is not a std::exception, so the boundary has to catch every type and not just the
        // standard errors.
        throw 42;
    });
    // While the first report is open, the other timer keeps failing.
    boxes.answer(vbOK, [&] {
        // The first timer is stopped while its report is open, so it cannot fail again and open a
        // second box once this one closes.
        first.setEnabled(false);
        second.setInterval(1);
        PumpEvents(80);
        second.setEnabled(false);
    });
    first.setInterval(1);
    // The error count runs on across tests, so only the difference is checked.
    const int before = DispatchErrorCount();
    while (boxes.count() == 0) PumpEvents(5);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("first"));
    EXPECT_GT(secondTicks, 2);
    // Suppressed errors are still counted: one from the first timer, which was reported, and one
    // for each tick of the second, which opened no box.
    EXPECT_EQ(DispatchErrorCount() - before, 1 + secondTicks);
    // The depth must be back at 0 even though every handler here left by an exception.
    EXPECT_EQ(DispatchDepth(), 0);
}

// ---- Pointers ------------------------------------------------------------------------------------------------------
TEST(MousePointer, CustomPointerHotSpotAndTheWindowsPointerStates) {
    EXPECT_EQ(customCursor().hotSpot(), QPoint(13, 3));
    EXPECT_EQ(customCursor().bitmap().size(), QSize(32, 32));
    EXPECT_EQ(customCursor().shape(), Qt::BitmapCursor);
    Form form;
    Label digit(QStringLiteral("0"), &form);
    digit.setMousePointer(vbCustom);
    form.setMousePointer(vbCustom);
    EXPECT_EQ(form.MousePointer(), vbCustom);
    EXPECT_EQ(form.cursor().hotSpot(), QPoint(13, 3));
    form.setMousePointer(vbHourglass);
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    form.setMousePointer(vbDefault);
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    // A widget with a cursor of its own does not inherit its parent's, so changing the form's
    // pointer leaves the label's alone.
    EXPECT_EQ(digit.cursor().shape(), Qt::BitmapCursor);  // its own pointer stays
    Label entry(QStringLiteral("43"), &form);
    entry.setMousePointer(vbIconPointer);
    EXPECT_EQ(entry.MousePointer(), vbIconPointer);
    EXPECT_EQ(entry.cursor().hotSpot(), iconCursor().hotSpot());
}

// ---- Help ------------------------------------------------------------------------------------------------------------------
TEST(Help, F1OpensTheHelpFileAndHelpQuitClosesIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("QVM3650.HLP"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><h1>QVM3650 Help</h1><p>Press F1 for help.</p></body></html>");
    f.close();
    controls::installHelpEngine();
    winapi_SetHelpFile(file.toLocal8Bit().constData());
    Form form;
    form.Show();
    QTest::keyClick(&form, Qt::Key_F1);
    ASSERT_NE(controls::helpViewer(), nullptr);
    EXPECT_TRUE(controls::helpViewer()->isVisible());
    EXPECT_EQ(controls::helpViewerFile(), file);
    EXPECT_TRUE(controls::helpViewerText().contains(QStringLiteral("QVM3650 Help")));
    // Quitting removes the viewer altogether and does not just hide it, so the pointer is null
    // afterwards.
    WinHelpA(form.hWnd(), file.toLocal8Bit().constData(), HELP_QUIT, 0);
    EXPECT_EQ(controls::helpViewer(), nullptr);
    winapi_SetHelpFile("");
    QTest::keyClick(&form, Qt::Key_F1);  // no help file: nothing opens
    EXPECT_EQ(controls::helpViewer(), nullptr);
    form.Unload();
    // Unloading the last form marks the program as ended. This test has no fixture to clear that,
    // so it resets the shared state itself for the tests that follow.
    resetProgramState();
}

}  // namespace
