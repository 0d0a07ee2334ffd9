// The outside controls other than the gauge and the chart: toggle, latching switch, slider,
// tab control, panel, progress bar.
#include <QTest>

#include <gtest/gtest.h>

#include "controls/controls.h"

namespace {

using namespace vb;

// Checks which signals the controls raise when a user works them and when the program sets them.
// mouse() builds one event and hands it over with sendEvent, which returns after delivery, so the
// counters in the connected lambdas can be checked on the next line. Plain clicks go through
// QTest::mouseClick, while moves and the slider's drag use mouse(), where the held buttons have to
// be given. Several handlers read the control back as they run, which shows that the new state is
// stored before the signal goes out. Each test builds its own controls, so no state passes from
// one test to the next.
void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// ---- Toggle ---------------------------------------------------------------------------------------------------
class ToggleStyles : public ::testing::TestWithParam<int16_t> {};

TEST_P(ToggleStyles, ClickOnlyForAUserSwitch) {
    TOGGLELib::Toggle t(GetParam(), nullptr);
    t.resize(44, 22);
    int clicks = 0;
    // Starts false, so the check after the first click passes only if the handler itself read
    // true.
    bool stateInHandler = false;
    QObject::connect(&t, &TOGGLELib::Toggle::Click, [&] {
        ++clicks;
        stateInHandler = t.ToggleState();
    });
    // Going on and off again covers both directions and leaves the toggle off, so the first click
    // below must turn it on.
    t.setToggleState(true);
    t.setToggleState(false);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(t.ToggleState());
    EXPECT_TRUE(stateInHandler);  // the new state is there when the handler runs
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_FALSE(t.ToggleState());
    EXPECT_EQ(clicks, 2);
    // Locked stops the user's click completely: the count stays at 2 and the state stays off.
    t.setLocked(true);
    QTest::mouseClick(&t, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(t.ToggleState());
}

// Supplies the two styles as parameters; without it the TEST_P above would have no cases to run.
INSTANTIATE_TEST_SUITE_P(SwitchAndLight, ToggleStyles, ::testing::Values(TOGGLELib::tgSwitch, TOGGLELib::tgLight));

TEST(Toggle, MouseMoveInTwipsAndVisibility) {
    Form form;
    TOGGLELib::Toggle t(TOGGLELib::tgSwitch, &form);
    // Move takes twips, 15 to a pixel, so this makes the toggle 44 by 22 pixels.
    t.Move(0, 0, 44 * 15, 22 * 15);
    // The start values of -1 differ from what the move should deliver, so a handler that never ran
    // would fail the checks.
    float x = -1, y = -1;
    int16_t button = -1;
    QObject::connect(&t, &TOGGLELib::Toggle::MouseMove, [&](int16_t b, int16_t, float X, float Y) {
        button = b;
        x = X;
        y = Y;
    });
    // Pixel (10, 5) has to arrive as twips: 10 * 15 = 150 and 5 * 15 = 75. With no button held the
    // button argument is 0.
    mouse(&t, QEvent::MouseMove, QPointF(10, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(button, 0);
    EXPECT_FLOAT_EQ(x, 150);
    EXPECT_FLOAT_EQ(y, 75);
    t.setVisible(false);
    EXPECT_FALSE(t.Visible());
    t.setToolTipText(QStringLiteral("Interrupt Status"));
    EXPECT_EQ(t.ToolTipText(), QStringLiteral("Interrupt Status"));
}

// ---- Latching switch and 3-D button ------------------------------------------------------------------------------
TEST(SSRibbon, SwitchValueSetByTheProgramRaisesNothingAUserPressDoes) {
    Threed::SSRibbon r(QStringLiteral("Continuous"), nullptr);
    r.resize(120, 28);
    int clicks = 0;
    bool valueInHandler = false;
    QObject::connect(&r, &Threed::SSRibbon::Click, [&] {
        ++clicks;
        valueInHandler = r.SwitchValue();
    });
    // Ends at false again, so the user's first press below latches the switch on and the second
    // releases it.
    r.setSwitchValue(true);
    r.setSwitchValue(false);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&r, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(r.SwitchValue());
    EXPECT_TRUE(valueInHandler);
    QTest::mouseClick(&r, Qt::LeftButton);
    EXPECT_FALSE(r.SwitchValue());
}

TEST(SSCommand, ClickAndCaption) {
    Threed::SSCommand c(QStringLiteral("EasySetup"), nullptr);
    c.resize(90, 24);
    int clicks = 0;
    QObject::connect(&c, &Threed::SSCommand::Click, [&] { ++clicks; });
    QTest::mouseClick(&c, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // A disabled button takes no mouse input, so the count stays at 1, while the caption can still
    // be read.
    c.setEnabled(false);
    QTest::mouseClick(&c, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(c.Caption(), QStringLiteral("EasySetup"));
}

TEST(SSPanel, CaptionClickAndMouseMove) {
    Threed::SSPanel p(QStringLiteral("Continuous Reading is Off"), nullptr);
    p.resize(200, 30);
    int clicks = 0, moves = 0;
    QObject::connect(&p, &Threed::SSPanel::Click, [&] { ++clicks; });
    QObject::connect(&p, &Threed::SSPanel::MouseMove, [&](int16_t, int16_t, float, float) { ++moves; });
    p.setCaption(QStringLiteral("Continuous Reading is On"));
    EXPECT_EQ(p.Caption(), QStringLiteral("Continuous Reading is On"));
    QTest::mouseClick(&p, Qt::LeftButton);
    // The handlers stay connected throughout, so the totals of one also show that the new caption
    // raised no Click and that the click raised no MouseMove.
    mouse(&p, QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(moves, 1);
}

TEST(MouseMove, AControlsMoveDoesNotReachItsContainer) {
    Threed::SSPanel panel;
    panel.resize(200, 100);
    // Declared after the panel so that it is destroyed first; a child still attached would be
    // deleted by the panel, which must not happen to an object on the stack.
    Label label(QStringLiteral("+12V"), &panel);
    label.setGeometry(10, 10, 60, 20);
    int panelMoves = 0, labelMoves = 0;
    QObject::connect(&panel, &Threed::SSPanel::MouseMove, [&](int16_t, int16_t, float, float) { ++panelMoves; });
    QObject::connect(&label, &Label::MouseMove, [&](int16_t, int16_t, float, float) { ++labelMoves; });
    // Qt offers a mouse event that a widget ignores to its parent, so the label has to accept the
    // move for the panel's count to stay 0.
    mouse(&label, QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(labelMoves, 1);
    EXPECT_EQ(panelMoves, 0);
}

// ---- Slider -----------------------------------------------------------------------------------------------------------
TEST(GSlider, MovingWhileTheThumbMovesAndMovedOnceWhenLetGo) {
    SLIDERLib::GSlider s;
    s.resize(300, 44);
    int moving = 0, moved = 0;
    double lastMoving = -1;
    QObject::connect(&s, &SLIDERLib::GSlider::SliderMoving, [&] {
        ++moving;
        lastMoving = s.SliderPosition();
    });
    QObject::connect(&s, &SLIDERLib::GSlider::SliderMoved, [&] { ++moved; });
    s.setSliderPosition(100);
    EXPECT_EQ(moving + moved, 0);  // set by the program: nothing
    EXPECT_DOUBLE_EQ(s.SliderPosition(), 100);
    const double y = 13;
    // The press lands where the thumb already stands, at 100, so it changes no value and raises no
    // SliderMoving of its own.
    const QPointF start(s.pixelOf(100), y);
    mouse(&s, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Four moves to four different values give four SliderMoving signals; SliderMoved waits for
    // the release.
    for (int v : {120, 160, 200, 255})
        mouse(&s, QEvent::MouseMove, QPointF(s.pixelOf(v), y), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(moving, 4);
    EXPECT_EQ(moved, 0);
    mouse(&s, QEvent::MouseButtonRelease, QPointF(s.pixelOf(255), y), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(moved, 1);
    EXPECT_DOUBLE_EQ(s.SliderPosition(), 255);
    EXPECT_DOUBLE_EQ(lastMoving, 255);
    // A click and release without a move raises nothing more.
    mouse(&s, QEvent::MouseButtonPress, QPointF(s.pixelOf(255), y), Qt::LeftButton, Qt::LeftButton);
    mouse(&s, QEvent::MouseButtonRelease, QPointF(s.pixelOf(255), y), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(moved, 1);
    // One key press is a whole adjustment: it steps from 255 to 254 and raises both signals,
    // taking moving from 4 to 5 and moved from 1 to 2.
    QTest::keyClick(&s, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(s.SliderPosition(), 254);
    EXPECT_EQ(moving, 5);
    EXPECT_EQ(moved, 2);
    s.setSliderPosition(12.5);  // not a whole number: read back as set
    EXPECT_DOUBLE_EQ(s.SliderPosition(), 12.5);
}

// ---- Tab control --------------------------------------------------------------------------------------------------------
TEST(SSTab, TabsInOrderAndChangedAfterCurrentTabChangedWithThePreviousTab) {
    TabDlg::SSTab tab({QStringLiteral("Main"), QStringLiteral("Read/Write"), QStringLiteral("Visual Display"),
                       QStringLiteral("Channel Mode/VID ")},
                      nullptr);
    tab.resize(600, 400);
    // Stops the test here on a wrong count, since the captions and pages below are reached by
    // index.
    ASSERT_EQ(tab.Tabs(), 4);
    EXPECT_EQ(tab.TabCaption(3), QStringLiteral("Channel Mode/VID "));
    EXPECT_EQ(tab.CurrentTab(), 0);
    std::vector<std::pair<int, int>> changes;  // (previous, current as read in the handler)
    QObject::connect(&tab, &TabDlg::SSTab::Changed,
                     [&](int16_t previous) { changes.emplace_back(previous, tab.CurrentTab()); });
    tab.setCurrentTab(2);
    // Choosing the tab that is already current raises no Changed, so this line adds no entry.
    tab.setCurrentTab(2);
    tab.setCurrentTab(1);
    tab.setCurrentTab(7);  // no such tab
    // From tab 0, the calls 2, 2, 1, 7 leave two entries: 0 to 2 and 2 to 1. The second number of
    // each pair was read inside the handler, so CurrentTab is already the new tab there.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 2}, {2, 1}}));
    ASSERT_NE(tab.Page(1), nullptr);
    // The tab control is never shown, so isVisible would be false for both pages; isVisibleTo
    // tells whether a page would show along with its container.
    EXPECT_TRUE(tab.Page(1)->isVisibleTo(&tab));
    EXPECT_FALSE(tab.Page(2)->isVisibleTo(&tab));
    // Pages run from 0 to 3, and an index past the last one gives a null pointer.
    EXPECT_EQ(tab.Page(4), nullptr);
}

// ---- Progress bar --------------------------------------------------------------------------------------------------------------
TEST(ProgressBar, MaxAndValueReadBackAsSingles) {
    MSComctlLib::ProgressBar bar;
    bar.setMax(66);
    bar.setValue(52);
    EXPECT_FLOAT_EQ(bar.Max(), 66.0f);
    EXPECT_FLOAT_EQ(bar.Value(), 52.0f);
    // Steps the bar by reading it and adding, 52 + 8 = 60, which needs Value to return what was
    // last set.
    bar.setValue(bar.Value() + 8);
    EXPECT_FLOAT_EQ(bar.Value(), 60.0f);
    bar.resize(200, 20);
    // grab renders the widget without showing it, so the drawing code runs here too.
    EXPECT_FALSE(bar.grab().isNull());
}

}  // namespace
