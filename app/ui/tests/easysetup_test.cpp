// EasySetup, the analog-output slider and the chassis-intrusion clear on the real window against
// the simulated chip: the writes in order and what the chip holds afterwards, the Vccp1 limits by
// VID code and the "no core" warning, the list and lights it restores, each slider notification
// acting on its own medium only, and the intrusion clear with the chassis light at the next tick.
#include "mainwindow_fixture.h"

#include <QKeyEvent>

#include <map>

namespace {

using namespace Declarations;
using Writes = std::vector<std::pair<int, int>>;

// Register and value pairs in the order EasySetup must send them; the tests compare the whole
// sequence, so moving a pair counts as a change. The Vccp1 limits, 0x2E and 0x2D, are left out
// because they depend on the VID code and come after these.
const Writes FixedWrites = {{0x40, 0x03}, {0x16, 0x02}, {0x47, 0x50}, {0x19, 0xFF}, {0x3C, 0xA8}, {0x1B, 0x89},
                            {0x3B, 0xA9}, {0x2B, 0xD3}, {0x2C, 0xAB}, {0x2F, 0xD3}, {0x30, 0xAB}, {0x31, 0xD3},
                            {0x32, 0xAB}, {0x33, 0xD3}, {0x34, 0xAB}, {0x35, 0x8C}, {0x36, 0x72}, {0x37, 0x5A},
                            {0x38, 0x00}, {0x39, 0x5A}, {0x3A, 0x00}, {0x43, 0x00}, {0x44, 0x00}};

class EasySetup : public MainWindowFixture {
protected:
    // On the visual display with 0x16 = mode and the chip started (no notice).
    void startOnVisual(bool board, int mode) {
        // The registers are poked before the tab is entered because entering it loads the page
        // from the chip. The timer is stopped next, so polling can't disturb the test, and the
        // transfer log is cleared last, so that it holds just what the test causes. That log
        // covers the motherboard SMBus; with board set, tests check the chip's registers instead.
        startOnMain(board);
        chip().poke(0x40, 0x03);
        chip().poke(0x16, static_cast<uint8_t>(mode));
        enter(MainForm::VisualDisplayTab);
        form->visual_timer->setEnabled(false);
        clearWrites();
    }
    void run() { page().Command1->click(); }
    bool shown(int entry) { return page().visualdisplaytext[static_cast<size_t>(entry)]->Visible(); }
    bool lightShown(int light) { return page().SSPanel11[static_cast<size_t>(light)]->Visible(); }
};

// One VID code with the two Vccp1 limits it must give: low goes to register 0x2E and high to 0x2D.
struct VidCase {
    int vid;
    int low, high;  // -1: not written
};

void PrintTo(const VidCase& c, std::ostream* os) { *os << "VID " << c.vid; }

class VidCodes : public EasySetup, public ::testing::WithParamInterface<VidCase> {};

TEST_P(VidCodes, WritesInOrderAndTheChipHoldsThem) {
    const VidCase& c = GetParam();
    startOnVisual(false, 0x00);
    chip().setVid(static_cast<uint8_t>(c.vid));
    // Marker values for the two limit registers. With VID 31 they must still be there after the
    // run, which shows that the limits were skipped and not written with some default.
    chip().poke(0x2E, 0x11);
    chip().poke(0x2D, 0x22);
    chip().poke(0x40, 0x01);  // the start bit already set: 0x03 is still written
    run();

    Writes expected = FixedWrites;
    // The low limit is sent before the high one, both after the fixed writes. VID 0, for example,
    // adds {0x2E, 0x82} and then {0x2D, 0x9F}.
    if (c.low >= 0) {
        expected.emplace_back(0x2E, c.low);
        expected.emplace_back(0x2D, c.high);
    }
    EXPECT_EQ(writes(), expected);
    for (auto [reg, value] : FixedWrites) {
        if (reg == 0x47) continue;  // its VID bits are inputs
        EXPECT_EQ(chip().peek(static_cast<uint8_t>(reg)), value) << std::hex << reg;
    }
    // Just the upper four bits are compared, since the lower ones follow the VID pins set above.
    EXPECT_EQ(chip().peek(0x47) & 0xF0, 0x50);
    EXPECT_EQ(chip().peek(0x2E), c.low >= 0 ? c.low : 0x11);
    EXPECT_EQ(chip().peek(0x2D), c.high >= 0 ? c.high : 0x22);
    EXPECT_TRUE(chip().started());

    // VID 31 means no core: the limits stay as they were and one warning appears. The other codes
    // must run without a box.
    if (c.low < 0) {
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_EQ(boxes->last().prompt, "VID bits indicate No Core, Vccp Limits not Set");
        EXPECT_EQ(boxes->last().title, "Warning");
        EXPECT_EQ(boxes->last().buttons, vb::vbOKOnly);
    } else {
        EXPECT_EQ(boxes->count(), 0);
    }
    // Whatever the VID code: the display ends in the voltage view on +12V, polling.
    for (int e : {7, 9, 2}) EXPECT_TRUE(shown(e)) << e;
    for (int l : {1, 5}) EXPECT_TRUE(lightShown(l)) << l;
    EXPECT_EQ(ChartMode, 1);
    EXPECT_EQ(SelectedChannel, 12);
    // startOnVisual stopped this timer, so EasySetup itself must have started it again.
    EXPECT_TRUE(form->visual_timer->IsRunning());
    EXPECT_EQ(form->visual_timer->Interval(), 1);
    // The slider follows the value 0xFF that the fixed writes put into register 0x19.
    EXPECT_EQ(page().aout_slider->SliderPosition(), 255);
}

// The codes sit at the edges of the table. The low limit falls from 0x82 at VID 0 to 0x52 at VID
// 15, then jumps to 0xDF at VID 16 and falls again to 0x85 at VID 30. For VIDs 16 to 18 the high
// limit stays at 0xFF, the largest value a byte holds, while the low one still drops by 6 per
// code.
INSTANTIATE_TEST_SUITE_P(EasySetup, VidCodes,
                         ::testing::Values(VidCase{31, -1, -1}, VidCase{15, 0x52, 0x65}, VidCase{16, 0xDF, 0xFF},
                                           VidCase{17, 0xD9, 0xFF}, VidCase{18, 0xD3, 0xFF}, VidCase{0, 0x82, 0x9F},
                                           VidCase{30, 0x85, 0xA3}));

TEST_F(EasySetup, LeavesRegistersItDoesNotOwnAlone) {
    startOnVisual(false, 0x00);
    run();
    std::map<int, int> touched;
    for (auto [reg, value] : writes()) touched[reg] = value;
    // 0x46 is the register the intrusion click writes, so EasySetup must not clear a latched
    // intrusion along the way.
    for (int reg : {0x13, 0x14, 0x15, 0x17, 0x18, 0x1A, 0x46, 0x4A}) EXPECT_EQ(touched.count(reg), 0u) << reg;
}

TEST_F(EasySetup, EndsD2ModeAndRestoresFanEntries) {
    startOnVisual(true, 0x07);  // both pins analog inputs, second remote diode on
    // These checks prove the starting point: the entries for fan mode are hidden and the one for
    // the second remote diode is shown. Without them the checks after the run could pass on a page
    // that had never been in that mode.
    ASSERT_FALSE(shown(7));
    ASSERT_FALSE(shown(2));
    ASSERT_TRUE(shown(14));
    ASSERT_EQ(page().visualdisplaytext[3]->Caption(), "AIN 1");
    chip().setVid(0x00);
    run();
    // 0x07 has bits 0, 1 and 2 set, and 0x02 keeps just bit 1. So the first pin goes back to being
    // a fan, the second stays an analog input, and the second remote diode is off, as the captions
    // and flags below confirm.
    EXPECT_EQ(chip().peek(0x16), 0x02);
    EXPECT_FALSE(shown(14));
    EXPECT_FALSE(lightShown(11));
    for (int e : {7, 9, 2}) EXPECT_TRUE(shown(e)) << e;
    for (int l : {1, 5}) EXPECT_TRUE(lightShown(l)) << l;
    EXPECT_EQ(page().visualdisplaytext[3]->Caption(), "Fan 1");
    EXPECT_EQ(page().visualdisplaytext[4]->Caption(), "AIN 2");
    EXPECT_EQ(Fan1IsFan, 1);
    EXPECT_EQ(Fan2IsFan, 0);
    EXPECT_EQ(D2Mode, 0);
    EXPECT_EQ(VccIs3V3, 1);
}

TEST_F(EasySetup, TwiceInARowWritesTheSameAndLeavesTheSameState) {
    startOnVisual(false, 0x0F);
    chip().setVid(0x05);
    // List colours are left out: the two program clicks move them by the list's click rule.
    auto state = [this] {
        // Collects the chip's registers 0x13 to 0x4D, the program's mode variables and what the
        // page shows into one list, so that two runs can be compared in a single check.
        std::vector<int> s;
        for (int r = 0x13; r <= 0x4D; ++r) s.push_back(chip().peek(static_cast<uint8_t>(r)));
        s.insert(s.end(), {Fan1IsFan, Fan2IsFan, D2Mode, VccIs3V3, ChartMode, SelectedChannel, Fan1Divisor, Fan2Divisor,
                           static_cast<int>(page().aout_slider->SliderPosition())});
        // Some places in this array hold no label and are skipped. Captions go in by length, and
        // "Fan 1" and "AIN 1" are equally long, so it is the fan flags above that tell those two
        // states apart.
        for (vb::Label* l : page().visualdisplaytext)
            if (l) s.insert(s.end(), {l->Visible() ? 1 : 0, static_cast<int>(l->Caption().size())});
        for (auto* l : page().SSPanel11) s.push_back(l->Visible() ? 1 : 0);
        return s;
    };
    run();
    // Copied before the log is cleared for the second run.
    const Writes first = writes();
    const auto after1 = state();
    clearWrites();
    run();
    EXPECT_EQ(writes(), first);
    EXPECT_EQ(state(), after1);
}

TEST_F(EasySetup, FanDivisorsKeepTheirValues) {
    startOnVisual(false, 0x00);
    // Two different values, so that a swap of the fans would show as well as a reset.
    Fan1Divisor = 4;
    Fan2Divisor = 8;
    run();
    EXPECT_EQ(Fan1Divisor, 4);
    EXPECT_EQ(Fan2Divisor, 8);
}

TEST_F(EasySetup, WarningKeepsPollingTicksComing) {
    startOnVisual(false, 0x00);
    chip().setVid(31);
    int samples = 0;
    page().sampleAdded = [&samples](int16_t, double) { ++samples; };
    // While the warning is open, its answer routine handles events for a while, as a real message
    // box would. Timer ticks that arrive then can add samples.
    boxes->answer(vb::vbOK, [] { vb::PumpEvents(40); });
    run();
    // The callback refers to the local counter, so it must be detached before the test returns and
    // the counter is gone.
    page().sampleAdded = nullptr;
    EXPECT_GT(samples, 0);
}

// ---- Analog output --------------------------------------------------------------------------------------

struct SliderCase {
    // A write is expected exactly when the notification belongs to the medium in use, that is when
    // board and portWrite are equal.
    bool board;
    bool portWrite;  // which notification
    bool writes;
};

void PrintTo(const SliderCase& c, std::ostream* os) {
    *os << (c.board ? "printer port" : "SMBus") << ", " << (c.portWrite ? "port" : "SMBus") << " notification";
}

class SliderMedium : public EasySetup, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderMedium, EachNotificationWritesOnlyOnItsMedium) {
    const SliderCase& c = GetParam();
    startOnVisual(c.board, 0x00);
    EXPECT_EQ(BusMedium, c.board ? 1 : 0);
    // The register starts at 0, and the slider is then moved by code before the notification is
    // called. In the cases without a write a 77 would therefore also show that moving the slider
    // from code had reached the chip.
    chip().poke(0x19, 0x00);
    page().aout_slider->setSliderPosition(77);
    if (c.portWrite)
        page().aout_slider_PortWrite();
    else
        page().aout_slider_SMBusWrite();
    EXPECT_EQ(chip().peek(0x19), c.writes ? 77 : 0);
}

INSTANTIATE_TEST_SUITE_P(EasySetup, SliderMedium,
                         ::testing::Values(SliderCase{true, true, true}, SliderCase{true, false, false},
                                           SliderCase{false, true, false}, SliderCase{false, false, true}));

class SliderKey : public EasySetup, public ::testing::WithParamInterface<bool> {};

// Unlike the test above, this one sends a real key press, so the slider itself has to pick the
// notification for the medium in use.
TEST_P(SliderKey, UserStepWritesTheNewPositionOnce) {
    const bool board = GetParam();
    startOnVisual(board, 0x00);
    page().aout_slider->setSliderPosition(100);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(page().aout_slider, &key);
    EXPECT_EQ(page().aout_slider->SliderPosition(), 101);
    EXPECT_EQ(chip().peek(0x19), 101);
    // The transfer log covers the motherboard SMBus alone, so that the write happens just once can
    // be checked there; with the board, the register's value has to do.
    if (!board) {
        EXPECT_EQ(writes(), (Writes{{0x19, 101}}));
    }
}

INSTANTIATE_TEST_SUITE_P(EasySetup, SliderKey, ::testing::Bool());

TEST_F(EasySetup, FractionalPositionRoundsHalfToEven) {
    startOnVisual(false, 0x00);
    // The two halves go in opposite directions, 100.5 down to 100 and 101.5 up to 102, which tells
    // this rule from rounding halves up. 254.6 gives 255, the top of the register's range.
    for (auto [pos, code] : {std::pair{100.5, 100}, {101.5, 102}, {3.4, 3}, {254.6, 255}}) {
        page().aout_slider->setSliderPosition(pos);
        page().aout_slider_SMBusWrite();
        EXPECT_EQ(chip().peek(0x19), code) << pos;
    }
}

TEST_F(EasySetup, TabEntryLoadsTheSliderFromTheChip) {
    // This starts on the main tab because the chip must hold 0x42 before the tab change reads it.
    startOnMain(true);
    chip().poke(0x40, 0x03);
    chip().poke(0x19, 0x42);
    enter(MainForm::VisualDisplayTab);
    EXPECT_EQ(page().aout_slider->SliderPosition(), 0x42);
}

// ---- Chassis intrusion clear ----------------------------------------------------------------------------

TEST_F(EasySetup, IntrusionWrites0x80EveryTimeAndTheLightFollowsAtTheNextTick) {
    startOnVisual(false, 0x00);
    vb::Label* intrusion = page().Intrusion;
    // The latch alone doesn't change the light; it takes a tick that reads the chip. The check
    // after that tick makes sure that the light is on before the click.
    chip().latchIntrusion();
    page().visual_timer_Timer();
    ASSERT_TRUE(page().SSPanel11[10]->ToggleState());
    clearWrites();
    click(intrusion);
    EXPECT_EQ(writes(), (Writes{{0x46, 0x80}}));
    EXPECT_FALSE(chip().intrusionLatched());
    EXPECT_TRUE(page().SSPanel11[10]->ToggleState());  // nothing read back
    // This tick reads the chip with its latch cleared, and that is what turns the light off.
    page().visual_timer_Timer();
    EXPECT_FALSE(page().SSPanel11[10]->ToggleState());
    // Again, with the light off.
    clearWrites();
    click(intrusion);
    EXPECT_EQ(writes(), (Writes{{0x46, 0x80}}));
}

// ---- Pointer and picture --------------------------------------------------------------------------------

TEST_F(EasySetup, SliderTakesTheCustomPointer) {
    startOnVisual(true, 0x00);
    // Set to the default first, so that the custom pointer can come from the hover alone. Moving
    // over another control must then bring the default back.
    form->setMousePointer(vb::vbDefault);
    hover(page().aout_slider);
    EXPECT_EQ(form->MousePointer(), vb::vbCustom);
    hover(page().SSPanel11[4]);
    EXPECT_EQ(form->MousePointer(), vb::vbDefault);
}

TEST_F(EasySetup, PictureOfTheVisualDisplayAfterEasySetup) {
    startOnVisual(true, 0x00);
    // A live chip and a running clock give the picture changing readings; the other tests keep
    // both still so that registers hold what was poked.
    chip().setLive(true);
    machine.setRealTime(true);
    chip().setVid(0x0C);
    run();
    vb::PumpEvents(400);
    // Polling stops before the picture is taken, so that no tick redraws the page meanwhile.
    form->visual_timer->setEnabled(false);
    screenshot(form, "visual_display_after_easysetup");
    EXPECT_EQ(chip().peek(0x40), 0x03);
}

}  // namespace
