// The register page against the simulated chip: bit writes, the two value boxes with their
// readings and range refusal, the list's marks, continuous reading, layout and a screenshot.
#include "FakeBus.h"
#include "Mouse.h"
#include "RegisterDigits.h"
#include "mainform_fixture.h"

#include <ReadWritePage.h>

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <core/MainView.h>
#include <core/RegisterDisplay.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>

#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace {

using core::MarkHover;
using core::MarkPlainRegister;
using core::MarkSelected;
using core::MarkSelectedHover;

// Sends the move to the middle of the widget, with no button held, without moving the real
// pointer. sendEvent handles it before returning, so the event can live on the stack and the marks
// can be checked on the next line.
void MoveOver(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// The main window found and committed through the wizard on the printer port, on its
// "Read/Write" tab; the machine's clock stopped, so registers hold what a test pokes.
class RegisterPage : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        commit(true);
        // Qualified by a virtual call, which already reaches the derived class here because the
        // test object is fully built before SetUp runs.
        if (!entersTab()) return;
        form->Main_Form_Tab->setCurrentTab(MainForm::ReadWriteTab);
        // With the timer off, a poked value reaches the digits only through a click, until a test
        // switches continuous reading on.
        form->Timer3->setEnabled(false);
    }
    virtual bool entersTab() const { return true; }

    ReadWritePage& page() { return *form->readWritePage; }
    // Entries 1 to 50 are the visible list; entry 0 exists too but is hidden.
    vb::Label* entry(int i) { return page().read_writedisplaytext[static_cast<size_t>(i)]; }

    // Pokes the register and clicks its list entry.
    void select(int entryIndex, uint8_t reg, uint8_t value) {
        // The poke comes first because the click is what reads the register. Entry numbers are not
        // addresses: entry 40 happens to be register 0x40, but entry 26 is 0x31, so the caller
        // must pass a matching pair.
        chip().poke(reg, value);
        Click(entry(entryIndex));
    }

    // The digits from left to right.
    std::string digits() { return Digits(page()); }
};

TEST_F(RegisterPage, BitClickWritesTheBitReadsAgainAndShows) {
    select(40, 0x40, 0x01);
    EXPECT_EQ(digits(), "00000001");
    EXPECT_EQ(page().current_reg_type_label->Caption(), "Configuration register 1");
    EXPECT_EQ(page().bitname[3]->Caption(), "INT Clear");
    Click(page().bit3);
    // Bit 3 is worth 0x08, so 0x01 becomes 0x09 and the other bits stay as they were.
    EXPECT_EQ(chip().peek(0x40), 0x09);
    EXPECT_EQ(digits(), "00001001");
    EXPECT_EQ(page().current_reg_address_label->Caption(), "40");
    // A second click on the same digit clears the bit again.
    Click(page().bit3);
    EXPECT_EQ(chip().peek(0x40), 0x01);
    EXPECT_EQ(digits(), "00000001");
}

TEST_F(RegisterPage, DigitShowingOneFollowsTheShownDigitAndTheFreshByte) {
    select(40, 0x40, 0x09);
    ASSERT_EQ(page().bit3->Caption(), "1");
    // The digit shows 1, so the click means "clear bit 3", applied to a byte read afresh: 0x03
    // without 0x08 is still 0x03. Working from the old 0x09 would write 0x01 and lose bit 1, while
    // flipping the bit in the fresh byte would write 0x0B.
    chip().poke(0x40, 0x03);  // bit 3 lost, bit 1 gained since the last reading
    Click(page().bit3);
    EXPECT_EQ(Declarations::ValueToWrite, 0x03);  // the byte just read, unchanged
    EXPECT_EQ(chip().peek(0x40), 0x03);
    EXPECT_EQ(digits(), "00000011");
}

TEST_F(RegisterPage, DigitOfAReadOnlyRegisterReturnsToItsText) {
    select(38, 0x3E, 0x41);  // Company ID
    ASSERT_EQ(digits(), "01000001");
    Click(page().bit1);
    // The write is attempted: bit 1 is worth 0x02, so 0x41 becomes 0x43. The chip keeps 0x41, and
    // the digits return to it because they are filled from the reading after the write.
    EXPECT_EQ(Declarations::ValueToWrite, 0x43);
    EXPECT_EQ(chip().peek(0x3E), 0x41);
    EXPECT_EQ(digits(), "01000001");
}

// One value-box write: the box, its text, and the byte written (none: refused).
struct BoxCase {
    // True picks Text6 with Command4, false picks Text7 with Command5.
    bool hexBox;
    const char* text;
    // Empty means the text is refused; otherText is then not looked at, since the other box must
    // simply keep what it had.
    std::optional<int> written;
    const char* otherText;  // the other box afterwards (when written)
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BoxCase.
// A failing case is then named like hex "1f" instead of being dumped as raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << (c.hexBox ? "hex \"" : "dec \"") << c.text << '"'; }

class ValueBoxes : public RegisterPage, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(ValueBoxes, WriteOrRefuse) {
    const BoxCase& c = GetParam();
    ReadWritePage& p = page();
    // No case writes 0xAA, so finding it in the register afterwards proves that nothing was
    // written.
    select(26, 0x31, 0xAA);  // 5V High
    vb::TextBox* box = c.hexBox ? p.Text6 : p.Text7;
    vb::TextBox* other = c.hexBox ? p.Text7 : p.Text6;
    vb::CommandButton* button = c.hexBox ? p.Command4 : p.Command5;
    vb::CommandButton* otherButton = c.hexBox ? p.Command5 : p.Command4;
    box->setText(QString::fromUtf8(c.text));
    // Read after the text is set, so the comparison below covers only what the click did.
    const QString otherBefore = other->Text();
    // Drops earlier messages, so that the count below belongs to this click alone.
    boxes->clear();
    Click(button);
    // The flag must be back at 0 whether the byte was written or refused.
    EXPECT_EQ(Declarations::ShowWrittenValue, 0);
    EXPECT_EQ(Declarations::ValueRead, 0xAA);  // nothing read back
    EXPECT_EQ(box->Text(), QString::fromUtf8(c.text));
    if (c.written) {
        EXPECT_EQ(chip().peek(0x31), *c.written);
        // ValueRead still holds 0xAA, so these digits come from the byte written and not from a
        // new reading.
        EXPECT_EQ(digits(), Binary(*c.written));
        EXPECT_EQ(other->Text(), c.otherText);
        EXPECT_EQ(p.Command4->BackColor(), ReadWritePage::FaceWritten);
        EXPECT_EQ(p.Command5->BackColor(), ReadWritePage::FaceWritten);
        EXPECT_EQ(boxes->count(), 0);
    } else {
        EXPECT_EQ(chip().peek(0x31), 0xAA);
        EXPECT_EQ(digits(), "10101010");
        EXPECT_EQ(other->Text(), otherBefore);
        // The refused text is still unsent, so its own button stays marked as changed, while the
        // other button was never touched.
        EXPECT_EQ(button->BackColor(), ReadWritePage::FaceChanged);
        EXPECT_EQ(otherButton->BackColor(), ReadWritePage::FaceWritten);
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_EQ(boxes->last().title, ReadWritePage::RangeTitle);
        EXPECT_EQ(boxes->last().prompt, ReadWritePage::RangeText);
        EXPECT_EQ(boxes->last().icon(), vb::vbExclamation);
        EXPECT_EQ(boxes->last().buttonSet(), vb::vbOKOnly);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RegisterPage, ValueBoxes,
    ::testing::Values(
        BoxCase{true, "1f", 0x1F, "31"}, BoxCase{true, "", 0, "0"}, BoxCase{true, "G7", 0, "0"},
        BoxCase{true, " 1\tf\n", 0x1F, "31"}, BoxCase{true, "FF", 255, "255"}, BoxCase{true, "7z9", 7, "7"},
        BoxCase{true, "100", std::nullopt, ""}, BoxCase{true, "FFFFFFFFFFFFFFFFFFFFFFFFFFFF", std::nullopt, ""},
        BoxCase{false, "2.5", 2, "2"}, BoxCase{false, "3.5", 4, "4"}, BoxCase{false, "12abc", 12, "C"},
        BoxCase{false, "&HFF", 255, "FF"}, BoxCase{false, "&o17", 15, "F"}, BoxCase{false, " 2 0 0 ", 200, "C8"},
        BoxCase{false, "1D2", 100, "64"}, BoxCase{false, "2.55e2", 255, "FF"}, BoxCase{false, "254.5", 254, "FE"},
        BoxCase{false, "-0.4", 0, "0"}, BoxCase{false, "x1", 0, "0"}, BoxCase{false, "-1", std::nullopt, ""},
        BoxCase{false, "255.5", std::nullopt, ""}, BoxCase{false, "256", std::nullopt, ""},
        BoxCase{false, "&H100", std::nullopt, ""}, BoxCase{false, "1e400", std::nullopt, ""}));

// The readings themselves, beyond what a byte can show.
TEST(Readings, ValAndHexAndRounding) {
    // Val reads the longest number at the start and ignores the rest: "1.5.3" stops at the second
    // point, and "1e+" drops the unfinished exponent. Blanks and line feeds are skipped even
    // inside a number, so "1\n0" is 10, but a carriage return ends the reading, so "\r5" is 0. A
    // sign before &H gives 0, as does &O followed by 8, which is no octal digit.
    const std::pair<const char*, double> val[] = {
        {"", 0},       {"+5", 5},     {"-7.25", -7.25}, {".5", 0.5},  {"1.5.3", 1.5}, {"1e", 1},     {"1e+", 1},
        {"1E-1", 0.1}, {"2d3", 2000}, {"-&HFF", 0},     {"&H", 0},    {"&O8", 0},     {"&Hff", 255}, {"&hG", 0},
        {"&", 0},      {"1e-400", 0}, {"0e99999", 0},   {"1\n0", 10}, {"- 3", -3},    {"\r5", 0},
    };
    for (auto [text, expected] : val) EXPECT_DOUBLE_EQ(ReadWritePage::Val(text), expected) << text;
    // A double ends near 1.8e308, so 400 nines become infinity, which ByteOf then refuses. At the
    // small end, "1e-400" above quietly becomes 0.
    EXPECT_TRUE(std::isinf(ReadWritePage::Val(QString(400, u'9'))));
    EXPECT_TRUE(std::isinf(ReadWritePage::Val("0.001e400")));
    // Hex text takes neither a sign nor an &H prefix: the reading stops at the first character and
    // gives 0.
    const std::pair<const char*, double> hex[] = {{"a", 10}, {"0A", 10}, {"1 0", 16}, {"-1", 0}, {"&HFF", 0}};
    for (auto [text, expected] : hex) EXPECT_DOUBLE_EQ(ReadWritePage::HexValue(text), expected) << text;
    // Rounding comes before the range check. That lets -0.5 through as 0 and refuses -0.6, which
    // becomes -1; 255.4 fits and 255.5 does not. NaN and infinity must be turned away before the
    // conversion to an integer, which C++ leaves undefined for them.
    const std::pair<double, std::optional<int16_t>> bytes[] = {{0.5, 0},
                                                               {1.5, 2},
                                                               {2.5, 2},
                                                               {255.4, 255},
                                                               {255.5, std::nullopt},
                                                               {-0.5, 0},
                                                               {-0.6, std::nullopt},
                                                               {NAN, std::nullopt},
                                                               {INFINITY, std::nullopt}};
    for (auto [v, expected] : bytes) EXPECT_EQ(ReadWritePage::ByteOf(v), expected) << v;
}

TEST_F(RegisterPage, TypingTurnsOnlyItsOwnButtonRedAndAWriteTurnsBothGreen) {
    ReadWritePage& p = page();
    select(26, 0x31, 0x00);
    p.Text6->setText("3");
    EXPECT_EQ(p.Command4->BackColor(), ReadWritePage::FaceChanged);
    EXPECT_EQ(p.Command5->BackColor(), ReadWritePage::FaceWritten);
    p.Text7->setText("9");
    EXPECT_EQ(p.Command5->BackColor(), ReadWritePage::FaceChanged);
    // The write from the decimal box also overwrites the unsent "3" in the hex box, which is why
    // both buttons turn green and not just the one pressed.
    Click(p.Command5);
    EXPECT_EQ(chip().peek(0x31), 9);
    EXPECT_EQ(p.Text6->Text(), "9");
    EXPECT_EQ(p.Command4->BackColor(), ReadWritePage::FaceWritten);
    EXPECT_EQ(p.Command5->BackColor(), ReadWritePage::FaceWritten);
}

// A write the bus library fails is reported once; the digits go back to showing readings.
TEST_F(RegisterPage, FailedBoxWriteLeavesTheDigitsToTheReadings) {
    // Done while the simulated chip is still on the bus, so the entry is selected by a good
    // reading and only the write meets the failing bus.
    select(26, 0x31, 0xAA);
    FakeBus bus;  // its writes fail
    LinkNewComPort::ComPort = bus.root();
    page().Text6->setText("5");
    boxes->clear();
    Click(page().Command4);
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->last().title, "Error");
    EXPECT_EQ(Declarations::ShowWrittenValue, 0);
    // The text never reached the chip, so the button still shows it as unsent.
    EXPECT_EQ(page().Command4->BackColor(), ReadWritePage::FaceChanged);
    // The global must let go of the fake before it goes out of scope. Use EXPECT and not ASSERT
    // above, since a failed ASSERT would leave the test before this line.
    LinkNewComPort::ComPort.reset();
}

TEST_F(RegisterPage, ContinuousReadingFollowsTheNewlyClickedEntry) {
    ReadWritePage& p = page();
    select(26, 0x31, 0x11);
    Click(p.SSRibbon5);
    EXPECT_TRUE(p.SSRibbon5->SwitchValue());
    EXPECT_TRUE(form->Timer3->Enabled());
    EXPECT_EQ(form->Timer3->Interval(), 1);
    EXPECT_EQ(p.SSPanel7->Caption(), ReadWritePage::ReadingOn);
    // No click follows, so only a tick of Timer3 can bring 0x22 to the digits.
    chip().poke(0x31, 0x22);
    vb::PumpEvents(20);
    EXPECT_EQ(digits(), Binary(0x22));
    select(27, 0x32, 0x33);
    // Register 0x31 still holds 0x22 and the click itself read 0x33. Only ticks that have moved on
    // to 0x32 can show 0x5A.
    chip().poke(0x32, 0x5A);
    vb::PumpEvents(20);
    EXPECT_EQ(Declarations::RegisterAddress, 0x32);
    EXPECT_EQ(digits(), Binary(0x5A));
    Click(p.SSRibbon5);
    EXPECT_FALSE(form->Timer3->Enabled());
    EXPECT_EQ(p.SSPanel7->Caption(), ReadWritePage::ReadingOff);
    // The digits must stay at 0x5A: a tick still running would bring 0x01.
    chip().poke(0x32, 0x01);
    vb::PumpEvents(20);
    EXPECT_EQ(digits(), Binary(0x5A));
}

TEST_F(RegisterPage, MarksThroughHoverClickAndLeaving) {
    ReadWritePage& p = page();
    MoveOver(entry(20));
    EXPECT_EQ(entry(20)->ForeColor(), MarkHover);
    EXPECT_EQ(Declarations::HoverItem, 20);
    EXPECT_EQ(form->MousePointer(), vb::vbCustom);
    // Makes a second selected entry beside entry 11, which SetUp selected by entering the tab. The
    // click must clear both, so it has to sweep the whole list and not just undo the last
    // selection.
    entry(7)->setForeColor(MarkSelected);
    entry(7)->setFontBold(true);
    Click(entry(20));
    EXPECT_EQ(entry(20)->ForeColor(), MarkSelectedHover);
    EXPECT_TRUE(entry(20)->FontBold());
    for (int i = 1; i <= 50; ++i) {
        if (i == 20) continue;
        EXPECT_EQ(entry(i)->ForeColor(), MarkPlainRegister) << i;
        EXPECT_FALSE(entry(i)->FontBold()) << i;
    }
    // Onto another entry: the selected one stays selected.
    MoveOver(entry(21));
    EXPECT_EQ(entry(20)->ForeColor(), MarkSelected);
    EXPECT_TRUE(entry(20)->FontBold());
    EXPECT_EQ(entry(21)->ForeColor(), MarkHover);
    // Onto a panel: the hovered entry turns plain, the pointer back to the default.
    emit p.SSPanel2->MouseMove(0, 0, 0, 0);
    EXPECT_EQ(entry(21)->ForeColor(), MarkPlainRegister);
    EXPECT_EQ(form->MousePointer(), vb::vbDefault);
    // Back onto the selected one, then onto the "Write" panel: selected again.
    MoveOver(entry(20));
    EXPECT_EQ(entry(20)->ForeColor(), MarkSelectedHover);
    emit p.SSPanel37->MouseMove(0, 0, 0, 0);
    EXPECT_EQ(entry(20)->ForeColor(), MarkSelected);
    MoveOver(entry(20));
    // A click on the panel takes the hover away just as a move over it does.
    Click(p.SSPanel7);
    EXPECT_EQ(entry(20)->ForeColor(), MarkSelected);
    // The digits set the custom pointer; bit 6 and bit 7 set the window's too.
    MoveOver(p.bit7);
    EXPECT_EQ(form->MousePointer(), vb::vbCustom);
}

TEST_F(RegisterPage, ClickOnTheSelectedEntryKeepsItAndReadsAgain) {
    select(44, 0x44, 0x05);
    // The click moves the mark on by one step: a plain entry only becomes hovered, and a hovered
    // one becomes selected. A test that needs a true selection must hover first or click twice.
    ASSERT_EQ(entry(44)->ForeColor(), MarkHover);  // a click without hover first
    Click(entry(44));
    ASSERT_EQ(entry(44)->ForeColor(), MarkSelectedHover);
    entry(45)->setForeColor(MarkHover);  // another entry's mark stays as it is
    chip().poke(0x44, 0x0C);
    // Clicking the selected entry reads the register again, hence 0x0C, but skips the sweep that
    // clears the other marks, so entry 45 keeps its hover colour.
    Click(entry(44));
    EXPECT_EQ(entry(44)->ForeColor(), MarkSelectedHover);
    EXPECT_TRUE(entry(44)->FontBold());
    EXPECT_EQ(entry(45)->ForeColor(), MarkHover);
    EXPECT_EQ(digits(), Binary(0x0C));
}

// The page as the window is built, before the tab is first entered.
class FreshPage : public RegisterPage {
    // Entering the tab selects entry 11 and changes the labels, so the texts the window is built
    // with can be seen only before that.
    bool entersTab() const override { return false; }
};

TEST_F(FreshPage, LayoutTextsAndTheCoreSeesThePage) {
    ReadWritePage& p = page();
    EXPECT_EQ(p.SSPanel38->Caption(), "Read/Write");
    EXPECT_FALSE(p.SSRibbon5->SwitchValue());
    EXPECT_EQ(p.SSPanel7->Caption(), "Continuous Reading is Off");
    EXPECT_EQ(p.SSPanel3->ToolTipText(), "Press any of these Digits to write to the QVT2870");
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(p.bit(b)->Caption(), "0");
        EXPECT_EQ(p.bit(b)->ForeColor(), vb::RGB(0, 0, 255));
        EXPECT_EQ(p.bit(b)->MousePointer(), vb::vbCustom);
        EXPECT_EQ(p.bitname[static_cast<size_t>(b)]->Caption(), QStringLiteral("Bit %1").arg(b));
        if (b > 0) {
            // Bit 0 is the rightmost digit, so each higher bit must lie further left, as in a
            // written binary number.
            EXPECT_LT(p.bit(b)->Left(), p.bit(b - 1)->Left());
        }
    }
    // The array holds more than bit names: 0 to 7 belong to the digits, while 9, 20 and 21 are
    // fixed captions on the page.
    EXPECT_EQ(p.bitname[9]->Caption(), "(Click Digits)");
    EXPECT_EQ(p.bitname[20]->Caption(), "Hex");
    EXPECT_EQ(p.bitname[21]->Caption(), "Dec");
    EXPECT_EQ(p.SSPanel13->Caption(), "");
    EXPECT_EQ(p.current_reg_type_label->Caption(), "Configuration");
    EXPECT_EQ(p.current_reg_address_label->Caption(), "0");
    EXPECT_EQ(p.SSPanel37->Caption(), "Write");
    EXPECT_EQ(p.Text6->Text(), "00");
    EXPECT_EQ(p.Text7->Text(), "00");
    for (vb::CommandButton* c : {p.Command4, p.Command5}) {
        EXPECT_EQ(c->Caption(), "Press to update");
        EXPECT_EQ(c->BackColor(), vb::RGB(0, 255, 0));
    }
    EXPECT_EQ(p.SSPanel5->Caption(), "Other Settings");
    EXPECT_EQ(p.SSPanel4->Caption(), "Measured");
    EXPECT_EQ(p.SSPanel2->Caption(), "Limits");

    // The columns, top to bottom, left to right within each panel.
    const std::pair<Threed::SSPanel*, std::vector<std::vector<int>>> panels[] = {
        {p.SSPanel5, {{43, 44, 3, 4, 45, 40, 48, 7}}},
        {p.SSPanel4, {{11, 15, 18, 19, 17, 16, 12, 14, 13}, {38, 39, 41, 42, 46, 47, 49, 50, 10}}},
        {p.SSPanel2, {{26, 27, 32, 34, 1, 5, 36, 8}, {30, 31, 24, 25, 33, 35, 2, 6}, {37, 9, 28, 29, 20, 21, 22, 23}}},
    };
    // Collects the entries met. The columns list 8 + 18 + 24 = 50 numbers, so a set of 50 at the
    // end means that none is listed twice.
    std::set<int> seen;
    // A selected entry turns bold, which is wider, so the captions are measured in bold although
    // they are still plain here. Entry 1 lends its font for the whole list.
    QFont bold = entry(1)->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    for (const auto& [panel, columns] : panels) {
        // Starts again for each panel because Left() counts from the panel's own edge; lastTop
        // below starts again for each column.
        int lastLeft = -1;
        for (const auto& column : columns) {
            const int left = entry(column[0])->Left();
            EXPECT_GT(left, lastLeft);
            lastLeft = left;
            int lastTop = -1;
            for (int e : column) {
                vb::Label* l = entry(e);
                EXPECT_EQ(l->parentWidget(), panel) << e;
                EXPECT_EQ(l->Left(), left) << e;
                EXPECT_GT(l->Top(), lastTop) << e;
                lastTop = l->Top();
                EXPECT_EQ(l->ForeColor(), MarkPlainRegister) << e;
                EXPECT_FALSE(l->FontBold()) << e;
                // Selected (bold), the caption still fits.
                EXPECT_LE(boldMetrics.horizontalAdvance(l->Caption()), l->width()) << e;
                // Entry 43 is the one exception with a pointer of its own.
                EXPECT_EQ(l->MousePointer(), e == 43 ? vb::vbIconPointer : vb::vbDefault) << e;
                seen.insert(e);
            }
        }
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(entry(0)->Caption(), "Company ID");
    EXPECT_FALSE(entry(0)->Visible());
    EXPECT_EQ(entry(19)->Caption(), "FAN2/AIN1 ");

    // Everything lies within its panel, every panel within the page as it is shown.
    form->Main_Form_Tab->setCurrentTab(MainForm::ReadWriteTab);
    QWidget* tab = form->tabPage(MainForm::ReadWriteTab);
    for (Threed::SSPanel* panel :
         {p.SSPanel38, p.SSPanel3, p.SSPanel13, p.SSPanel37, p.SSPanel5, p.SSPanel4, p.SSPanel2}) {
        EXPECT_EQ(panel->parentWidget(), tab);
        EXPECT_TRUE(tab->rect().contains(panel->geometry())) << panel->Name().toStdString();
        // Direct children only: geometry() is relative to the immediate parent, so deeper widgets
        // can't be compared with the panel's rectangle.
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden()) {
                EXPECT_TRUE(panel->rect().contains(w->geometry())) << w->objectName().toStdString();
            }
    }

    // The core draws on these controls.
    core::MainView& view = core::View();
    // Addresses are compared, here and below, so the core must reach these very objects and not
    // others that look the same.
    EXPECT_EQ(&view, &form->coreView);
    EXPECT_EQ(view.bit(5), p.bit5);
    EXPECT_EQ(view.bitname(7), p.bitname[7]);
    // The core is given the bit names only; the page's other captions in that array stay out of
    // its reach.
    EXPECT_EQ(view.bitname(9), nullptr);
    EXPECT_EQ(view.read_writedisplaytext(50), entry(50));
    EXPECT_EQ(view.current_reg_type_label(), p.current_reg_type_label);
    EXPECT_EQ(view.current_reg_address_label(), p.current_reg_address_label);
    EXPECT_EQ(view.visual_timer(), form->visual_timer);
    EXPECT_EQ(view.window(), form);
}

// Entering the tab selects entry 11 and turns reading off; leaving stops the ticks only.
TEST_F(RegisterPage, LeavingStopsReadingAndComingBackShowsItOff) {
    ReadWritePage& p = page();
    // SetUp has already entered the tab, so this selection was made without a click.
    EXPECT_EQ(entry(11)->ForeColor(), MarkSelectedHover);
    EXPECT_TRUE(entry(11)->FontBold());
    EXPECT_EQ(p.current_reg_address_label->Caption(), "21");
    EXPECT_EQ(p.current_reg_type_label->Caption(), "Vccp1 Measured");
    Click(p.SSRibbon5);
    ASSERT_TRUE(form->Timer3->Enabled());
    form->Main_Form_Tab->setCurrentTab(MainForm::MainTab);
    EXPECT_FALSE(form->Timer3->Enabled());
    // Leaving stops the timer but keeps the switch and its caption on. Coming back sets them to
    // off, so that they match the stopped timer again.
    EXPECT_TRUE(p.SSRibbon5->SwitchValue());
    EXPECT_EQ(p.SSPanel7->Caption(), ReadWritePage::ReadingOn);
    form->Main_Form_Tab->setCurrentTab(MainForm::ReadWriteTab);
    EXPECT_FALSE(p.SSRibbon5->SwitchValue());
    EXPECT_EQ(p.SSPanel7->Caption(), ReadWritePage::ReadingOff);
    // One click must start the reading again; had the switch stayed on, this click would turn it
    // off instead.
    Click(p.SSRibbon5);
    EXPECT_TRUE(form->Timer3->Enabled());
}

TEST_F(RegisterPage, Screenshot) {
    ReadWritePage& p = page();
    select(48, 0x4A, 0x4B);  // Configuration 2: the longest bit names
    // The second click completes the selection. Moving to entry 41 then puts a selected and a
    // hovered entry into the same picture.
    Click(entry(48));
    MoveOver(entry(41));
    Click(p.SSRibbon5);
    // The switch stays on in the picture, while no tick can change the digits before it is taken.
    form->Timer3->setEnabled(false);
    // Unsent text turns Command4 red while Command5 stays green, so the picture shows both
    // colours.
    p.Text6->setText("1f");
    vb::PumpEvents(20);
    screenshot(form, "register_page");
}

}  // namespace
