// The tab change on the real window against the simulated chip: which timer runs after each tab,
// the register page opening on 0x21 with continuous reading off, the visual display's channel
// mode, list and lights, the start-bit notice once per run (and EasySetup on Yes while polling
// ticks on), the channel-mode switches from 0x16; the tab control's pointer.
#include "mainwindow_fixture.h"

namespace {

using namespace Declarations;

// Compared character for character with the prompt, so each \r and the blank before one of them
// belong to the expected text.
const QString NoticeText = QStringLiteral(
    "Don't forget that the start bit in Configuration Register 1 must be set high\r"
    "to start the QVM3650 measuring voltages, temperatures or fan speeds.\r\r"
    "Pressing EasySetup in the visual display window will automatically do this\r"
    "and will also initialise all limits etc.\r\r"
    "If you select yes now, EasySetup will be selected for you, otherwise if you \r"
    "select no, you may select the EasySetup on the visual display tab at any time.\r\r"
    "Would you like to Automatically select EasySetup now?");

using TabChange = MainWindowFixture;

// ---- Timers ----------------------------------------------------------------------------------------------

struct TimerCase {
    // The tab to enter and, for visual_timer, Timer3 and vid_channel_mode in that order, whether
    // the timer should run afterwards.
    MainForm::Tab tab;
    bool visual, timer3, vid;
};

// The tab's value indexes the names, so their order has to follow the values of MainForm::Tab.
void PrintTo(const TimerCase& c, std::ostream* os) {
    static const char* const names[] = {"Main", "ReadWrite", "VisualDisplay", "ChannelMode"};
    *os << names[c.tab] << " tab";
}

class Timers : public MainWindowFixture, public ::testing::WithParamInterface<TimerCase> {};

// Enters the tab under test from each of the other three while all timers run. The tab change must
// therefore stop the timers that do not belong, not merely start the right one.
TEST_P(Timers, OnlyTheTabsTimerRunsAfterTheChange) {
    const TimerCase& c = GetParam();
    startOnMain();
    // This value keeps the start-bit notice away, which would otherwise open on entering the
    // visual display.
    chip().poke(0x40, 0x03);
    // From every other tab, with all three timers running.
    for (int from = 0; from < 4; ++from) {
        // Skips the tab under test as a starting point, because entering it from itself would be
        // no change.
        if (from == c.tab) continue;
        SCOPED_TRACE(from);
        enter(static_cast<MainForm::Tab>(from));
        // Started after the starting tab is entered, since that change sets the timers too and
        // would undo this.
        for (vb::Timer* t : {form->visual_timer, form->Timer3, form->vid_channel_mode}) {
            // The running timer's interval is compared after the change: 1 for visual_timer and 50
            // for vid_channel_mode.
            t->setInterval(t == form->vid_channel_mode ? 50 : 1);
            t->setEnabled(true);
        }
        enter(c.tab);
        EXPECT_EQ(form->visual_timer->IsRunning(), c.visual);
        EXPECT_EQ(form->Timer3->IsRunning(), c.timer3);
        EXPECT_EQ(form->vid_channel_mode->IsRunning(), c.vid);
        if (c.visual) {
            EXPECT_EQ(form->visual_timer->Interval(), 1);
        }
        if (c.vid) {
            EXPECT_EQ(form->vid_channel_mode->Interval(), 50);
        }
    }
}

// No row expects Timer3. It belongs to continuous reading and starts from the switch on the
// register page, not from entering that page.
INSTANTIATE_TEST_SUITE_P(TabChange, Timers,
                         ::testing::Values(TimerCase{MainForm::MainTab, false, false, false},
                                           TimerCase{MainForm::ReadWriteTab, false, false, false},
                                           TimerCase{MainForm::VisualDisplayTab, true, false, false},
                                           TimerCase{MainForm::ChannelModeTab, false, false, true}));

// The main tab is current from the start, yet no register is read, no timer runs and no box opens;
// that work belongs to the tab change.
TEST_F(TabChange, ShowingTheWindowTouchesNothing) {
    startOnMain(false);
    EXPECT_EQ(form->Main_Form_Tab->CurrentTab(), MainForm::MainTab);
    EXPECT_FALSE(form->visual_timer->IsRunning());
    EXPECT_FALSE(form->Timer3->IsRunning());
    EXPECT_FALSE(form->vid_channel_mode->IsRunning());
    EXPECT_TRUE(reads().empty());
    EXPECT_EQ(boxes->count(), 0);
}

// ---- Register page ---------------------------------------------------------------------------------------

TEST_F(TabChange, RegisterPageOpensOnEntry11) {
    startOnMain();
    // 0xA5 is 1010 0101 in binary, so bit 7 shows 1 and bit 6 shows 0. Two different digits reveal
    // a page that was not filled from the chip.
    chip().poke(0x21, 0xA5);
    enter(MainForm::ReadWriteTab);
    EXPECT_EQ(HoverItem, 11);
    EXPECT_EQ(SelectedRegisterItem, 11);
    EXPECT_EQ(RegisterAddress, 0x21);
    EXPECT_EQ(ValueRead, 0xA5);
    EXPECT_EQ(rw().read_writedisplaytext[11]->ForeColor(), core::MarkSelectedHover);
    EXPECT_EQ(rw().bit7->Caption(), "1");
    EXPECT_EQ(rw().bit6->Caption(), "0");
    EXPECT_FALSE(rw().SSRibbon5->SwitchValue());
    EXPECT_EQ(rw().SSPanel7->Caption(), "Continuous Reading is Off");
}

// The timer and the switch part ways here: leaving the page stops only the timer, and coming back
// is what sets the switch and its caption to off.
TEST_F(TabChange, ReturningToTheRegisterPageTurnsContinuousReadingOff) {
    startOnMain();
    enter(MainForm::ReadWriteTab);
    rw().SSRibbon5->click();
    ASSERT_TRUE(form->Timer3->IsRunning());
    ASSERT_EQ(rw().SSPanel7->Caption(), "Continuous Reading is On");
    enter(MainForm::MainTab);
    // Leaving stops the reading but leaves the switch and its panel.
    EXPECT_FALSE(form->Timer3->IsRunning());
    EXPECT_TRUE(rw().SSRibbon5->SwitchValue());
    EXPECT_EQ(rw().SSPanel7->Caption(), "Continuous Reading is On");
    enter(MainForm::ReadWriteTab);
    EXPECT_FALSE(rw().SSRibbon5->SwitchValue());
    EXPECT_EQ(rw().SSPanel7->Caption(), "Continuous Reading is Off");
    EXPECT_FALSE(form->Timer3->IsRunning());
    // One click has to start the reading again. Had the switch still been on inside, this click
    // would turn it off instead.
    rw().SSRibbon5->click();
    EXPECT_TRUE(form->Timer3->IsRunning());
    EXPECT_EQ(rw().SSPanel7->Caption(), "Continuous Reading is On");
}

// ---- Visual display ----------------------------------------------------------------------------------

struct ModeCase {
    // A value for register 0x16 and what the page makes of it: the captions of entries 3 and 4,
    // the visibility of the fan speed entry and of the D2 parts, and the four global flags.
    int mode;
    const char* entry3;
    const char* entry4;
    bool fanRevs, d2;
    int fan1, fan2, vcc3v3;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "0x16 " << Hex(c.mode); }

class VisualMode : public MainWindowFixture, public ::testing::WithParamInterface<ModeCase> {};

// The register is set before the tab is entered, because the page takes the channel mode from the
// chip on entry. Captions, visibility and flags are then checked together, as they all have to
// follow from that one value.
TEST_P(VisualMode, ChannelModeSetsFlagsEntriesAndLights) {
    const ModeCase& c = GetParam();
    startOnMain();
    chip().poke(0x40, 0x03);
    chip().poke(0x16, static_cast<uint8_t>(c.mode));
    enter(MainForm::VisualDisplayTab);
    VisualDisplayPage& p = page();
    EXPECT_EQ(p.visualdisplaytext[3]->Caption(), c.entry3);
    EXPECT_EQ(p.visualdisplaytext[4]->Caption(), c.entry4);
    EXPECT_EQ(p.visualdisplaytext[2]->Visible(), c.fanRevs);
    EXPECT_EQ(p.visualdisplaytext[14]->Visible(), c.d2);
    EXPECT_EQ(p.SSPanel11[11]->Visible(), c.d2);
    // The D2 entry and its light take the place of these: entries 7 and 9 and lights 1 and 5 are
    // visible exactly when D2 is not.
    for (int e : {7, 9}) EXPECT_EQ(p.visualdisplaytext[static_cast<size_t>(e)]->Visible(), !c.d2) << e;
    for (int l : {1, 5}) EXPECT_EQ(p.SSPanel11[static_cast<size_t>(l)]->Visible(), !c.d2) << l;
    EXPECT_EQ(Fan1IsFan, c.fan1);
    EXPECT_EQ(Fan2IsFan, c.fan2);
    EXPECT_EQ(D2Mode, c.d2 ? 1 : 0);
    EXPECT_EQ(VccIs3V3, c.vcc3v3);
}

// Bits 0 and 1 turn the fans into AIN 1 and AIN 2, bit 2 selects D2, and a clear bit 3 sets
// VccIs3V3. 0xF6 ends in 0110: Fan 1 stays, AIN 2 and D2 apply, VccIs3V3 is 1, and the upper four
// bits have no effect. Entry 2 disappears only when neither fan is left, as with 0x0F.
INSTANTIATE_TEST_SUITE_P(TabChange, VisualMode,
                         ::testing::Values(ModeCase{0x0F, "AIN 1", "AIN 2", false, true, 0, 0, 0},
                                           ModeCase{0x00, "Fan 1", "Fan 2", true, false, 1, 1, 1},
                                           ModeCase{0x01, "AIN 1", "Fan 2", true, false, 0, 1, 1},
                                           ModeCase{0xF6, "Fan 1", "AIN 2", true, true, 1, 0, 1}));

// Entering the page makes two choices at once, entry 1 for the kind of chart and entry 12 for the
// channel, and both carry the selected colour. Entry 0 serves as the unmarked comparison.
TEST_F(TabChange, VisualDisplayChoosesVoltageAndTwelveVolts) {
    startOnMain(false);
    chip().poke(0x40, 0x03);
    chip().poke(0x19, 0x42);
    enter(MainForm::VisualDisplayTab);
    VisualDisplayPage& p = page();
    EXPECT_EQ(HoverItem, 1);
    EXPECT_EQ(p.aout_slider->SliderPosition(), 0x42);
    EXPECT_EQ(ChartMode, 1);
    EXPECT_EQ(SelectedChannel, 12);
    EXPECT_EQ(p.visualdisplaytext[1]->ForeColor(), core::MarkSelected);
    EXPECT_EQ(p.visualdisplaytext[12]->ForeColor(), core::MarkSelected);
    EXPECT_EQ(p.visualdisplaytext[0]->ForeColor(), core::VisualPlain);
    // Slider, channel mode, the two choices, then the start bit.
    const std::vector<int> r = reads();
    // Guards r[1] and stops the test on a short list. Only the first two reads and the last are
    // fixed, so the number of reads in between may change.
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r.front(), 0x19);
    EXPECT_EQ(r[1], 0x16);
    EXPECT_EQ(r.back(), 0x40);
}

// The flag records that the notice was shown, not that the page was visited. An entry with 0x03
// leaves it at 0, so the later entry with 0x01 still brings the box.
TEST_F(TabChange, StartedChipShowsNoNoticeAndTheFlagStaysClear) {
    startOnMain(false);
    chip().poke(0x40, 0x03);
    enter(MainForm::VisualDisplayTab);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(StartBitNoticeShown, 0);
    // A later entry with another value still shows it.
    chip().poke(0x40, 0x01);
    enter(MainForm::MainTab);
    // Queued before the tab change, because the box opens and has to be answered inside enter().
    boxes->answer(vb::vbNo);
    enter(MainForm::VisualDisplayTab);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(StartBitNoticeShown, 1);
}

// 0x01 differs from the accepted 0x03 only in bit 1, so the start bit alone is not enough to
// suppress the notice.
TEST_F(TabChange, NoticeTextTitleAndButtons) {
    startOnMain();
    chip().poke(0x40, 0x01);  // started, interrupts off
    boxes->answer(vb::vbNo);
    enter(MainForm::VisualDisplayTab);
    ASSERT_EQ(boxes->count(), 1);
    const vb::MsgBoxCall& call = boxes->last();
    EXPECT_EQ(call.prompt, NoticeText);
    EXPECT_EQ(call.title, "QVM3650 Evaluation Software Notice");
    EXPECT_EQ(call.buttonSet(), vb::vbYesNo);
    // Zero means that the call asks for no icon.
    EXPECT_EQ(call.icon(), 0);
    EXPECT_EQ(call.defaultResult(), vb::vbYes);
}

// After No the chip must be untouched, and the notice stays away for the rest of the run although
// 0x40 still reads 0x00.
TEST_F(TabChange, NoMeansNoEasySetupAndNoSecondNotice) {
    startOnMain(false);
    chip().poke(0x40, 0x00);
    // Differs from the 0x02 that EasySetup writes here, so finding 0x05 afterwards shows that it
    // did not run.
    chip().poke(0x16, 0x05);
    boxes->answer(vb::vbNo);
    enter(MainForm::VisualDisplayTab);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(chip().peek(0x40), 0x00);
    EXPECT_EQ(chip().peek(0x16), 0x05);
    EXPECT_TRUE(writes().empty());
    for (int i = 0; i < 2; ++i) {
        enter(MainForm::MainTab);
        // Empties the log, so that the last read checked below comes from this entry and not from
        // the one before.
        clearWrites();
        enter(MainForm::VisualDisplayTab);
        EXPECT_EQ(boxes->count(), 1);
        EXPECT_EQ(reads().back(), 0x40);  // still read on every entry
    }
}

// The box must not hold up the timer: samples have to arrive while the question is open, and the
// setup writes follow once it is answered.
TEST_F(TabChange, YesRunsEasySetupWhilePollingTicksOn) {
    startOnMain(false);
    chip().poke(0x40, 0x08);
    chip().setVid(0x0A);
    int samples = 0;
    bool pollingWhileOpen = false;
    page().sampleAdded = [&samples](int16_t, double) { ++samples; };
    // The callback runs while the box is open. It notes whether the timer is on and pumps events,
    // which gives the timer the chance to tick before Yes is returned.
    boxes->answer(vb::vbYes, [&] {
        pollingWhileOpen = form->visual_timer->IsRunning();
        vb::PumpEvents(40);
    });
    enter(MainForm::VisualDisplayTab);
    // The callback holds a reference to the local counter, and the page outlives this function, so
    // it is removed here.
    page().sampleAdded = nullptr;
    EXPECT_TRUE(pollingWhileOpen);
    EXPECT_GT(samples, 0);
    EXPECT_EQ(StartBitNoticeShown, 1);
    // EasySetup ran after the answer.
    EXPECT_EQ(chip().peek(0x40), 0x03);
    EXPECT_EQ(chip().peek(0x16), 0x02);
    EXPECT_EQ(chip().peek(0x2E), 0x62);
    EXPECT_EQ(chip().peek(0x2D), 0x78);
    EXPECT_TRUE(form->visual_timer->IsRunning());
}

// ---- Channel-mode page ---------------------------------------------------------------------------------

struct SwitchesCase {
    // A value for register 0x16 and the state expected of each switch; d2 stands for two switches,
    // which have to agree.
    int mode;
    bool fan1, fan2, d2, vcc;
};

void PrintTo(const SwitchesCase& c, std::ostream* os) { *os << "0x16 " << Hex(c.mode); }

class Switches : public MainWindowFixture, public ::testing::WithParamInterface<SwitchesCase> {};

// Setting a switch from the chip must not act like a click by the user: the positions change, but
// nothing is written back and the global flags stay as they were.
TEST_P(Switches, SetFromChannelModeWithoutWritesOrFlags) {
    const SwitchesCase& c = GetParam();
    startOnMain(false);
    chip().poke(0x16, static_cast<uint8_t>(c.mode));
    // Chosen against the 0x00 case, where taking over the channel mode would give 1, 1, 0, 1.
    // Finding 0, 0, 1, 0 afterwards shows that the flags were left alone.
    flags(0, 0, 1, 0);
    enter(MainForm::ChannelModeTab);
    EXPECT_EQ(cm().fan1_ain1_toggle->ToggleState(), c.fan1);
    EXPECT_EQ(cm().fan2_ain2_toggle[1]->ToggleState(), c.fan2);
    EXPECT_EQ(cm().d2p_25V_toggle->ToggleState(), c.d2);
    EXPECT_EQ(cm().d2n_vccp2_toggle[0]->ToggleState(), c.d2);
    EXPECT_EQ(cm().Vcc_33_5_toggle->ToggleState(), c.vcc);
    EXPECT_TRUE(writes().empty());  // no switch handler ran
    EXPECT_EQ(Fan1IsFan, 0);
    EXPECT_EQ(Fan2IsFan, 0);
    EXPECT_EQ(D2Mode, 1);
    EXPECT_EQ(VccIs3V3, 0);
}

// The two fan switches work in opposite senses: the first is on when bit 0 is set, the second when
// bit 1 is clear. 0xF4 ends in 0100, so the first is off, the second on, D2 on and Vcc off,
// whatever the upper four bits hold.
INSTANTIATE_TEST_SUITE_P(TabChange, Switches,
                         ::testing::Values(SwitchesCase{0x00, false, true, false, false},
                                           SwitchesCase{0x0F, true, false, true, true},
                                           SwitchesCase{0xF4, false, true, true, false}));

// ---- Pointer ----------------------------------------------------------------------------------------------

TEST_F(TabChange, TabControlGivesTheDefaultPointer) {
    startOnMain();
    // Set to another shape first, so the default found below must come from hovering over the tab
    // control.
    form->setMousePointer(vb::vbCustom);
    hover(form->Main_Form_Tab);
    EXPECT_EQ(form->MousePointer(), vb::vbDefault);
}

TEST_F(TabChange, SelectedEntryLeftForTheGraphPanelTurnsDarkGreen) {
    startOnMain();
    chip().poke(0x40, 0x03);
    enter(MainForm::VisualDisplayTab);
    VisualDisplayPage& p = page();
    // Hovering changes the colour of the selected entry and the pointer together, and both have to
    // go back when the pointer moves on.
    hover(p.visualdisplaytext[1]);  // the selected "Voltage"
    EXPECT_EQ(p.visualdisplaytext[1]->ForeColor(), core::MarkSelectedHover);
    EXPECT_EQ(form->MousePointer(), vb::vbCustom);
    // Moving onto the panel ends the hover. The entry returns to the selected colour, not the
    // plain one, because the selection itself has not changed.
    hover(p.SSPanel1);
    EXPECT_EQ(p.visualdisplaytext[1]->ForeColor(), core::MarkSelected);
    EXPECT_EQ(form->MousePointer(), vb::vbDefault);
}

// Light 3 starts on and light 4 off, so a click that toggled either way would show.
TEST_F(TabChange, ClickingAnInterruptLightChangesNothing) {
    startOnMain(false);
    chip().poke(0x40, 0x03);
    enter(MainForm::VisualDisplayTab);
    // Stops polling, whose reads would fill the transfer log and whose results could alter the
    // lights.
    form->visual_timer->setEnabled(false);
    VisualDisplayPage& p = page();
    p.SSPanel11[3]->setToggleState(true);
    // Colours are collected in list order, with empty places skipped, and compared as a whole with
    // those after the clicks.
    std::vector<vb::OLE_COLOR> colours;
    for (vb::Label* l : p.visualdisplaytext)
        if (l) colours.push_back(l->ForeColor());
    // Cleared right before the clicks, so that an empty log proves that they caused no bus
    // traffic, neither reads nor writes.
    clearWrites();
    for (int light : {3, 4}) click(p.SSPanel11[static_cast<size_t>(light)]);
    EXPECT_TRUE(p.SSPanel11[3]->ToggleState());
    EXPECT_FALSE(p.SSPanel11[4]->ToggleState());
    EXPECT_TRUE(hwsim::machine().smbus().transfers().empty());
    std::vector<vb::OLE_COLOR> after;
    for (vb::Label* l : p.visualdisplaytext)
        if (l) after.push_back(l->ForeColor());
    EXPECT_EQ(after, colours);
}

}  // namespace
