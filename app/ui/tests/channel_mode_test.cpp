// The "Channel Mode/VID " tab on the real window against the simulated chip: the switches'
// read-modify-writes of 0x16 (and of INT Mask 2 for the D2 pair), the VID view on its timer,
// the pointer over switches and diagram, the captions, and a picture of the page.
#include "mainwindow_fixture.h"

namespace {

using namespace Declarations;
using Writes = std::vector<std::pair<int, int>>;

// Shared start for the tests of this tab: a known register 0x16, a stopped VID timer and an empty
// access log, so that each test sees only the traffic it causes.
class ChannelMode : public MainWindowFixture {
protected:
    // On the SMBus medium (every write is recorded), the tab entered with 0x16 = mode.
    void startOnPage(int mode = 0x00) {
        startOnMain(false);
        // Poked before the tab is entered, so that the page starts from this mode.
        chip().poke(0x16, static_cast<uint8_t>(mode));
        enter(MainForm::ChannelModeTab);
        // A running timer would add its reads of 0x47 and 0x49 to the lists the tests compare
        // exactly.
        form->vid_channel_mode->setEnabled(false);
        clearWrites();
    }
    // The index follows the Switch enumerators below; 4, like anything else outside 0 to 3, gives
    // the Vcc switch.
    TOGGLELib::Toggle* sw(int i) {
        switch (i) {
        case 0: return cm().fan1_ain1_toggle;
        case 1: return cm().fan2_ain2_toggle[1];
        case 2: return cm().d2p_25V_toggle;
        case 3: return cm().d2n_vccp2_toggle[0];
        default: return cm().Vcc_33_5_toggle;
        }
    }
};

// ---- Single switches ----------------------------------------------------------------------------------

enum Switch { Fan1 = 0, Fan2 = 1, D2p = 2, D2n = 3, Vcc = 4 };

struct SwitchCase {
    Switch which;
    bool from;    // the switch's state before the user switches it
    int before;   // 0x16 before
    int written;  // 0x16 written
};

// GoogleTest finds this by argument-dependent lookup and uses it to name a failing case, so it
// must stay in the namespace of SwitchCase. The names are in the order of the Switch enumerators.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    static const char* const names[] = {"Fan1", "Fan2", "D2p", "D2n", "Vcc"};
    *os << names[c.which] << (c.from ? " on" : " off") << ", 0x16 " << Hex(c.before) << " to " << Hex(c.written);
}

class SingleSwitch : public ChannelMode, public ::testing::WithParamInterface<SwitchCase> {};

// The switch state and the register are set separately after entry, so the written value has to
// come from a fresh read of 0x16 and not from something remembered when the tab was opened.
TEST_P(SingleSwitch, ReadModifyWritesOnlyItsBit) {
    const SwitchCase& c = GetParam();
    startOnPage();
    chip().poke(0x16, static_cast<uint8_t>(c.before));
    sw(c.which)->setToggleState(c.from);
    // Gives the four flags known values, in the order they are checked at the end, so that a click
    // which changed one would show.
    flags(1, 1, 0, 1);
    click(sw(c.which));
    EXPECT_EQ(sw(c.which)->ToggleState(), !c.from);
    EXPECT_EQ(reads(), (std::vector<int>{0x16}));
    EXPECT_EQ(writes(), (Writes{{0x16, c.written}}));
    EXPECT_EQ(chip().peek(0x16), c.written);
    // The flags follow only at the next entry to the visual display.
    EXPECT_EQ(Fan1IsFan, 1);
    EXPECT_EQ(Fan2IsFan, 1);
    EXPECT_EQ(D2Mode, 0);
    EXPECT_EQ(VccIs3V3, 1);
}

// Fan2 works the other way round from Fan1 and Vcc: switching it off sets bit 1 (0xF0 to 0xF2) and
// switching it on clears it. Its 0x00 to 0x00 case shows that the write goes out even when nothing
// changes. The cases starting at 0xF0 and above show that the other bits survive.
INSTANTIATE_TEST_SUITE_P(ChannelMode, SingleSwitch,
                         ::testing::Values(SwitchCase{Fan1, false, 0x00, 0x01}, SwitchCase{Fan2, true, 0x00, 0x02},
                                           SwitchCase{Fan2, false, 0x00, 0x00}, SwitchCase{Vcc, false, 0x00, 0x08},
                                           SwitchCase{Fan1, false, 0xF0, 0xF1}, SwitchCase{Fan1, true, 0xF1, 0xF0},
                                           SwitchCase{Fan2, true, 0xF0, 0xF2}, SwitchCase{Fan2, false, 0xF2, 0xF0},
                                           SwitchCase{Vcc, false, 0xF0, 0xF8}, SwitchCase{Vcc, true, 0xFF, 0xF7}));

// ---- The D2 pair ----------------------------------------------------------------------------------------

struct D2Case {
    Switch which;
    // Bit 2 must be clear here, since the test expects the pair to start switched off.
    int mode;        // 0x16 before
    int mask;        // 0x44 before
    Writes on, off;  // writes of switching on, then off again
};

void PrintTo(const D2Case& c, std::ostream* os) {
    *os << (c.which == D2p ? "D2p" : "D2n") << ", 0x16 " << Hex(c.mode) << ", 0x44 " << Hex(c.mask);
}

class D2Pair : public ChannelMode, public ::testing::WithParamInterface<D2Case> {};

// Both switches stand for the one bit 2 of 0x16, so clicking either must move the other. Switching
// on writes 0x16 before the mask register 0x44; switching off writes the mask first and 0x16 last.
TEST_P(D2Pair, OnMasksVccp2AndOffUnmasksBoth) {
    const D2Case& c = GetParam();
    startOnPage(c.mode);
    chip().poke(0x44, static_cast<uint8_t>(c.mask));
    TOGGLELib::Toggle* other = sw(c.which == D2p ? D2n : D2p);
    ASSERT_FALSE(sw(c.which)->ToggleState());

    click(sw(c.which));
    EXPECT_TRUE(other->ToggleState());
    EXPECT_EQ(writes(), c.on);
    // The chip must end with the last mask written, not the intermediate one.
    EXPECT_EQ(chip().peek(0x44), c.on.back().second);
    EXPECT_NE(chip().peek(0x16) & 0x04, 0);

    clearWrites();
    click(sw(c.which));
    EXPECT_FALSE(sw(c.which)->ToggleState());
    EXPECT_FALSE(other->ToggleState());
    EXPECT_EQ(writes(), c.off);
    EXPECT_EQ(chip().peek(0x16), c.mode & ~0x04);
    EXPECT_EQ(D2Mode, 0);
}

// Traced for the last case: on sets bit 2 of 0xF3 to give 0xF7, then the mask 0xF9 gains bit 1
// (0xFB), and then gains bit 2 while losing bit 0 (0xFE). Off clears bit 1, giving 0xFC in both
// mask writes, and returns 0x16 to 0xF3.
INSTANTIATE_TEST_SUITE_P(
    ChannelMode, D2Pair,
    ::testing::Values(
        D2Case{D2p, 0x00, 0x00, {{0x16, 0x04}, {0x44, 0x02}, {0x44, 0x06}}, {{0x44, 0x04}, {0x44, 0x04}, {0x16, 0x00}}},
        D2Case{D2n, 0x00, 0x00, {{0x16, 0x04}, {0x44, 0x02}, {0x44, 0x06}}, {{0x44, 0x04}, {0x44, 0x04}, {0x16, 0x00}}},
        D2Case{
            D2n, 0xF3, 0xF9, {{0x16, 0xF7}, {0x44, 0xFB}, {0x44, 0xFE}}, {{0x44, 0xFC}, {0x44, 0xFC}, {0x16, 0xF3}}}));

// The first click sets bit 0 of 0x16 and the second clears it. Caption and flag are checked only
// after the visual display has been entered, because that is when they are brought up to date.
TEST_F(ChannelMode, SwitchedModeShowsOnTheVisualDisplayAtTheNextEntry) {
    startOnPage(0x00);
    chip().poke(0x40, 0x03);
    click(cm().fan1_ain1_toggle);
    enter(MainForm::VisualDisplayTab);
    EXPECT_EQ(page().visualdisplaytext[3]->Caption(), "AIN 1");
    EXPECT_EQ(Fan1IsFan, 0);
    enter(MainForm::ChannelModeTab);
    click(cm().fan1_ain1_toggle);
    enter(MainForm::VisualDisplayTab);
    EXPECT_EQ(page().visualdisplaytext[3]->Caption(), "Fan 1");
    EXPECT_EQ(Fan1IsFan, 1);
}

// ---- VID view -------------------------------------------------------------------------------------------

TEST_F(ChannelMode, VidLabelsFollowTheChipOnTheTimer) {
    startOnPage();
    EXPECT_EQ(cm().vid_bit_0->Caption(), "0");
    chip().setVid(0x1D);  // VID 0-3 = 1, 0, 1, 1 (bit 0 first), VID 4 = 1
    // startOnPage stopped the timer; leaving the tab and coming back gets the view updating again.
    enter(MainForm::MainTab);
    enter(MainForm::ChannelModeTab);
    const vb::Label* shown[] = {cm().vid_bit_4, cm().vid_bit_3, cm().vid_bit_2, cm().vid_bit_1, cm().vid_bit_0};
    // Waits for the timer for about a second at most. Bit 4 serves as the signal, which works
    // because it goes from 0 to 1 with VID 0x1D.
    for (int i = 0; i < 100 && shown[0]->Caption() == "0"; ++i) vb::PumpEvents(10);
    QStringList digits;
    for (const vb::Label* l : shown) digits << l->Caption();
    EXPECT_EQ(digits, (QStringList{"1", "1", "1", "0", "1"}));
    EXPECT_EQ(RegisterAddress, 0x49);
    // Every tick reads both registers again.
    chip().setVid(0x02);
    clearWrites();
    // Called directly, with no events pumped between clearing the log and checking it, so the two
    // reads belong to this one tick. VID 0x02 is the complement of 0x1D in five bits, so every
    // digit has to change.
    cm().vid_channel_mode_Timer();
    EXPECT_EQ(reads(), (std::vector<int>{0x47, 0x49}));
    digits.clear();
    for (const vb::Label* l : shown) digits << l->Caption();
    EXPECT_EQ(digits, (QStringList{"0", "0", "0", "1", "0"}));
}

// ---- Pointer --------------------------------------------------------------------------------------------

TEST_F(ChannelMode, SwitchesTakeTheCustomPointerAndTheDiagramGivesItBack) {
    startOnPage();
    for (int i = 0; i < 5; ++i) {
        // Reset before each hover, so that a pointer left by the previous switch cannot satisfy
        // the check; the second loop does the same with the custom pointer.
        form->setMousePointer(vb::vbDefault);
        hover(sw(i));
        EXPECT_EQ(form->MousePointer(), vb::vbCustom) << i;
    }
    std::vector<QWidget*> passive;
    for (vb::Label* l : cm().pinLabels()) passive.push_back(l);
    for (vb::Image* im : cm().Image1) passive.push_back(im);
    for (QWidget* w : passive) {
        form->setMousePointer(vb::vbCustom);
        hover(w);
        EXPECT_EQ(form->MousePointer(), vb::vbDefault) << w->objectName().toStdString();
    }
}

TEST_F(ChannelMode, PinLabelAfterASwitchChangesNoListColour) {
    startOnPage();
    std::vector<vb::OLE_COLOR> before;
    // Element 13 of this array is null and is skipped. Both snapshots go through the labels in the
    // same order, so comparing the vectors compares each label with itself.
    for (vb::Label* l : page().visualdisplaytext)
        if (l) before.push_back(l->ForeColor());
    for (int i = 1; i <= 50; ++i) before.push_back(rw().read_writedisplaytext[static_cast<size_t>(i)]->ForeColor());
    hover(cm().Vcc_33_5_toggle);
    hover(cm().Label12);
    EXPECT_EQ(form->MousePointer(), vb::vbDefault);
    std::vector<vb::OLE_COLOR> after;
    for (vb::Label* l : page().visualdisplaytext)
        if (l) after.push_back(l->ForeColor());
    for (int i = 1; i <= 50; ++i) after.push_back(rw().read_writedisplaytext[static_cast<size_t>(i)]->ForeColor());
    EXPECT_EQ(after, before);
}

// ---- Layout ----------------------------------------------------------------------------------------------

TEST_F(ChannelMode, PageCaptionsTipsAndPicture) {
    startOnPage(0x05);
    ChannelModePage& p = cm();
    EXPECT_EQ(form->Main_Form_Tab->TabCaption(MainForm::ChannelModeTab), "Channel Mode/VID ");
    EXPECT_EQ(p.Frame1->Caption(), "Channel Mode Register");
    EXPECT_EQ(p.Frame2->Caption(), "VID");
    const std::pair<vb::Label*, const char*> pins[] = {{p.Label1, "FAN 2"},  {p.Label7, "AIN 2"}, {p.Label8, "FAN 1"},
                                                       {p.Label9, "AIN 1"},  {p.Label10, "3.3V"}, {p.Label11, "5V"},
                                                       {p.Label12, "Vcc"},   {p.Label13, "2.5V"}, {p.Label14, "D2+"},
                                                       {p.Label15, "Vccp2"}, {p.Label17, "D2-"}};
    for (auto [l, caption] : pins) {
        EXPECT_EQ(l->Caption(), caption);
        EXPECT_EQ(l->parentWidget(), p.Frame1);
    }
    // These arrays hold a single used element each, whose index has to match its place in the
    // array.
    EXPECT_EQ(p.fan2_ain2_toggle[1]->Index(), 1);
    EXPECT_EQ(p.d2n_vccp2_toggle[0]->Index(), 0);
    const vb::Label* bits[] = {p.vid_bit_0, p.vid_bit_1, p.vid_bit_2, p.vid_bit_3, p.vid_bit_4};
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(bits[b]->ToolTipText(), QString("VID Bit %1").arg(b));
        EXPECT_EQ(bits[b]->parentWidget(), p.Frame2);
    }
    // Headings "4" to "0" from the left, each over its bit.
    for (int c = 0; c < 5; ++c) {
        // Columns count from the left while bits is indexed by bit number, hence 4 - c: column 1
        // is headed "3", and bit 4 must lie to the left of bit 3.
        EXPECT_EQ(p.vid_column[static_cast<size_t>(c)]->Caption(), QString::number(4 - c));
        EXPECT_LT(p.vid_column[static_cast<size_t>(c)]->Top(), bits[4 - c]->Top());
        if (c > 0) {
            EXPECT_LT(bits[5 - c]->Left(), bits[4 - c]->Left());
        }
    }
    // Each switch row between its two pin labels.
    const std::tuple<TOGGLELib::Toggle*, vb::Label*, vb::Label*> rows[] = {
        {p.fan1_ain1_toggle, p.Label8, p.Label9},
        {p.fan2_ain2_toggle[1], p.Label7, p.Label1},
        {p.d2p_25V_toggle, p.Label13, p.Label14},
        {p.d2n_vccp2_toggle[0], p.Label15, p.Label17},
        {p.Vcc_33_5_toggle, p.Label10, p.Label11}};
    // The left label names the switch's off position and the right one its on position. Fan 2's
    // row therefore reads AIN 2, then FAN 2, the reverse of Fan 1's.
    for (auto [s, off, on] : rows) {
        // The margin of 1 lets a label touch the switch without overlapping it. Vertically, the
        // centres of label and switch may differ by less than 60 twips.
        EXPECT_LT(off->Left() + off->Width(), s->Left() + 1);
        EXPECT_GT(on->Left(), s->Left() + s->Width() - 1);
        EXPECT_LT(std::abs((off->Top() + off->Height() / 2) - (s->Top() + s->Height() / 2)), 60);
    }
    // Called by hand because the timer is stopped, so that the picture shows the digits as the
    // chip has them now.
    cm().ShowVidBits();
    screenshot(form, "channel_mode_page");
}

}  // namespace
