/*
 * Builds a page that shows the chip's channel mode register as five switches wired to a drawn
 * chip, with a second frame showing five VID bits. The constructor creates the widgets and then
 * connects their signals, so each widget exists before a handler can refer to it. A switch click
 * reads a register into the shared ValueRead, changes its own bits and writes the result back,
 * while ShowChannelMode goes the other way and sets the switches from a register value. Timer
 * ticks read two more registers for the VID digits. As every read goes through the same ValueRead,
 * a value has to be used before the next read.
 */
#include "ChannelModePage.h"

#include "Place.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <core/Registers.h>

#include <QPainter>
#include <QPainterPath>

using namespace Declarations;
using LinkNewComPort::ReadRegisterAt;
using LinkNewComPort::WriteRegisterAt;

namespace {

// ---- Layout, in twips ------------------------------------------------------------------------------
constexpr int FrameLeft = 240, FrameTop = 240, FrameWidth = 7920, FrameHeight = 6720;
// Rows are counted from 0, so row r has its switch top at 720 + r * 1200: 720 for the first and
// 5520 for the last. Labels, leads and chip pins are placed from the same two constants and move
// along with the switches.
constexpr int RowTop = 720;     // first switch row inside the frame
constexpr int RowPitch = 1200;  // rows of the diagram
// The switch spans 1260 to 2220. The off label ends at 180 + 1020 = 1200 and the on label starts
// at 2340, so neither touches it.
constexpr int SwitchLeft = 1260, SwitchWidth = 960, SwitchHeight = 450;
constexpr int OffLabelLeft = 180, OnLabelLeft = 2340, PinLabelWidth = 1020, PinLabelHeight = 330;
constexpr int LeadLeft = 3420, LeadWidth = 1560, LeadHeight = 450;
// The chip starts exactly where the leads end, at 3420 + 1560 = 4980, so each lead meets its pin
// without a gap. Its right edge at 7620 stays inside the 7920 wide frame.
constexpr int ChipLeft = LeadLeft + LeadWidth, ChipWidth = 2640;
// Sizes PinNames and the loops that draw pins and leads. Image1 needs one element more than this,
// because the chip picture takes element 0.
constexpr int Rows = 5;

// The VID frame starts 240 to the right of the first frame, which ends at 240 + 7920 = 8160. Five
// columns of 540 from 240 end at 2940, within its width of 3180.
constexpr int VidLeft = 8400, VidTop = 240, VidWidth = 3180, VidHeight = 1740;
constexpr int VidColumn = 540, VidFirst = 240;

// Pin names inside the chip, one per switch row from the top.
const char* const PinNames[Rows] = {"FAN1/AIN1", "FAN2/AIN2", "2.5V/D2+", "Vccp2/D2-", "Vcc"};

constexpr vb::OLE_COLOR PinText = vb::RGB(0, 0, 128);

// The vertical middle of a row's switch, in twips inside the frame: 720 + 225 = 945 for row 0 and
// 5745 for row 4.
int rowCentre(int row) { return RowTop + row * RowPitch + SwitchHeight / 2; }

// Reads reg, sets the bits of set and clears those of clear, writes the result back.
void modifyRegister(int reg, int set, int clear) {
    // The read must come directly before the write, since ValueRead is shared and holds whichever
    // register was read last.
    ReadRegisterAt(reg);
    // Clearing comes first, so a bit named in both masks ends up set. With 0x41 read, set 0x04 and
    // clear 0x40, the value written is 0x05; bits in neither mask keep their state.
    WriteRegisterAt(reg, (ValueRead & ~clear) | set);
}

// The chip of the diagram: a package with one pin per switch row on its left edge, the pin's
// name beside it inside the body.
QPixmap ChipPicture(QSize size, int rowPixels, int firstRowPixels) {
    // All sizes here are in pixels; the caller converts from twips. firstRowPixels is the distance
    // from the top of the picture to the middle of the first pin.
    QPixmap pm(size);
    // A new QPixmap has undefined contents, so it is filled first; transparency lets the frame
    // show between the pins.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pinLen = 12;
    // The body leaves 12 pixels at the left for the pins and 6 at the right for the shorter ones.
    const QRectF body(pinLen, 4, size.width() - pinLen - 6, size.height() - 8);
    // Pins, also down the right edge for the look of a package.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB8, 0xB8, 0xC0));
    // The pins are drawn before the body and reach one pixel under it, so the body's outline
    // covers the joint and no gap can appear.
    for (int r = 0; r < Rows; ++r) {
        const qreal y = firstRowPixels + r * rowPixels;
        p.drawRect(QRectF(0, y - 4, pinLen + 1, 8));
        p.drawRect(QRectF(body.right() - 1, y - 4, 6, 8));
    }
    QLinearGradient g(body.topLeft(), body.bottomRight());
    g.setColorAt(0, QColor(0x40, 0x40, 0x48));
    g.setColorAt(1, QColor(0x18, 0x18, 0x1C));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x68, 0x68, 0x70), 1));
    p.drawRoundedRect(body, 6, 6);
    p.setBrush(QColor(0x78, 0x78, 0x80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(body.left() + 8, body.top() + 8, 9, 9));

    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xF0, 0xF0, 0xF0));
    for (int r = 0; r < Rows; ++r) {
        // The same y as for the pins. The text box is 18 high and starts 9 above it, which centres
        // each name on its pin.
        const qreal y = firstRowPixels + r * rowPixels;
        p.drawText(QRectF(body.left() + 8, y - 9, body.width() - 12, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(PinNames[r]));
    }
    f.setPixelSize(16);
    p.setFont(f);
    // The part name runs upwards along the right side. The origin moves to a point 22 pixels
    // inside the right edge at half height, and after the turn by -90 degrees the text box's width
    // lies along the body's height. The saved state undoes both steps.
    p.save();
    p.translate(body.right() - 22, body.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-body.height() / 2, -12, body.height(), 24), Qt::AlignCenter, QStringLiteral("QVM3650"));
    p.restore();
    return pm;
}

// A lead from a switch to its pin: a trace with a pad at the switch end.
QPixmap LeadPicture(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal y = size.height() / 2.0;
    p.setPen(QPen(QColor(0xB0, 0x80, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    // The line runs to the right edge of the picture, where the chip picture begins.
    p.drawLine(QPointF(8, y), QPointF(size.width(), y));
    p.setPen(QPen(QColor(0x80, 0x58, 0x10), 1));
    p.setBrush(QColor(0xE0, 0xB0, 0x40));
    // Drawn after the line so that the pad, covering x from 2 to 12, hides the line's start at 8.
    p.drawEllipse(QPointF(7, y), 5, 5);
    return pm;
}

// Creates a switch at the given row. The index is -1 for a switch kept in a plain member and
// otherwise the array element it is stored in. The Qt parent owns the switch, so nothing here
// deletes it.
TOGGLELib::Toggle* MakeSwitch(QWidget* parent, const QString& name, int16_t index, int row) {
    auto* t = new TOGGLELib::Toggle(TOGGLELib::tgSwitch, parent);
    t->setName(name);
    t->setIndex(index);
    t->Move(SwitchLeft, RowTop + row * RowPitch, SwitchWidth, SwitchHeight);
    return t;
}

}  // namespace

// The page widget becomes the Qt parent and so owns this object. The timer belongs to the caller;
// it is connected here but not started. Frame1 has to exist before the create methods, which use
// it as parent, and connectHandlers has to come last, because it uses the switches, labels and
// images they store.
ChannelModePage::ChannelModePage(vb::Form& window, vb::Timer& vid_channel_mode, QWidget* page)
    : QObject(page), window_(window), timer_(vid_channel_mode) {
    Frame1 =
        ui::Place<vb::Frame>(page, "Frame1", FrameLeft, FrameTop, FrameWidth, FrameHeight, "Channel Mode Register");
    createSwitches();
    createPinLabels();
    createDiagram();
    createVidView(page);
    connectHandlers();
}

// Switch rows from the top, one switch each (on is right).
void ChannelModePage::createSwitches() {
    // The rows must match PinNames and the labels by position: row 0 is the FAN1/AIN1 pin and row
    // 4 is Vcc. Nothing else ties them together.
    fan1_ain1_toggle = MakeSwitch(Frame1, "fan1_ain1_toggle", -1, 0);
    fan2_ain2_toggle[1] = MakeSwitch(Frame1, "fan2_ain2_toggle", 1, 1);
    d2p_25V_toggle = MakeSwitch(Frame1, "d2p_25V_toggle", -1, 2);
    d2n_vccp2_toggle[0] = MakeSwitch(Frame1, "d2n_vccp2_toggle", 0, 3);
    Vcc_33_5_toggle = MakeSwitch(Frame1, "Vcc_33_5_toggle", -1, 4);
}

// The meanings of each switch row: off at the left, on at the right; "Vcc" over the last switch.
void ChannelModePage::createPinLabels() {
    // Centres a label on its switch: in row 0 the top is 945 - 165 = 780.
    auto labelTop = [](int row) { return rowCentre(row) - PinLabelHeight / 2; };
    auto pinLabel = [&](const char* name, const char* caption, int left, int row, int16_t alignment) {
        vb::Label* l = ui::PlaceLabel(Frame1, name, caption, left, labelTop(row), PinLabelWidth, PinLabelHeight);
        l->setFontBold(true);
        l->setAlignment(alignment);
        return l;
    };
    // Alignment 1 is right and 0 is left, so both captions of a row sit close against the switch
    // between them.
    auto offLabel = [&](const char* name, const char* caption, int row) {
        return pinLabel(name, caption, OffLabelLeft, row, 1);
    };
    auto onLabel = [&](const char* name, const char* caption, int row) {
        return pinLabel(name, caption, OnLabelLeft, row, 0);
    };
    Label8 = offLabel("Label8", "FAN 1", 0);
    Label9 = onLabel("Label9", "AIN 1", 0);
    // This row is the reverse of the first: here off means the analog input and on means the fan.
    // The click handler and ShowChannelMode invert the register bit to agree with it.
    Label7 = offLabel("Label7", "AIN 2", 1);
    Label1 = onLabel("Label1", "FAN 2", 1);
    Label13 = offLabel("Label13", "2.5V", 2);
    Label14 = onLabel("Label14", "D2+", 2);
    Label15 = offLabel("Label15", "Vccp2", 3);
    Label17 = onLabel("Label17", "D2-", 3);
    Label10 = offLabel("Label10", "3.3V", 4);
    Label11 = onLabel("Label11", "5V", 4);
    // The caption sits above the last switch, since both sides are taken by the voltages: its top
    // is 5160 and its bottom 5490, 30 above the switch.
    Label12 = ui::PlaceLabel(Frame1, "Label12", "Vcc", SwitchLeft, RowTop + 4 * RowPitch - PinLabelHeight - 30,
                             SwitchWidth, PinLabelHeight);
    Label12->setFontBold(true);
    Label12->setAlignment(2);
    // pinLabels() returns the members as they are now, so all eleven labels must have been created
    // before this loop.
    for (vb::Label* l : pinLabels()) {
        l->setForeColor(PinText);
        // The qualified call goes straight to QLabel, which takes Qt flags rather than the 0, 1
        // and 2 used above. It keeps the horizontal part already chosen and adds vertical
        // centring, so it has to follow those earlier calls.
        l->QLabel::setAlignment((l->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
}

// The diagram: the chip, and a lead from each switch row to its pin.
void ChannelModePage::createDiagram() {
    // The chip begins 300 above the first switch and ends 300 below the last: top 420, height 4800
    // + 450 + 600 = 5850. The first pin is then 945 - 420 = 525 from the top of the picture and
    // the last 525 from its bottom.
    const int chipTop = RowTop - 300;
    const int chipHeight = (Rows - 1) * RowPitch + SwitchHeight + 600;
    Image1[0] = new vb::Image(Frame1);
    Image1[0]->Move(ChipLeft, chipTop, ChipWidth, chipHeight);
    Image1[0]->setPicture(ChipPicture(QSize(vb::twipsToPixels(ChipWidth), vb::twipsToPixels(chipHeight)),
                                      vb::twipsToPixels(RowPitch), vb::twipsToPixels(rowCentre(0) - chipTop)));
    for (int r = 0; r < Rows; ++r) {
        auto* lead = new vb::Image(Frame1);
        lead->Move(LeadLeft, rowCentre(r) - LeadHeight / 2, LeadWidth, LeadHeight);
        lead->setPicture(LeadPicture(QSize(vb::twipsToPixels(LeadWidth), vb::twipsToPixels(LeadHeight))));
        // Element 0 is the chip, so the lead of row r goes to element r + 1.
        Image1[static_cast<size_t>(r + 1)] = lead;
    }
    // The indexes must be set before connectHandlers runs, which copies each one into its handler.
    for (int16_t i = 0; i < static_cast<int16_t>(Image1.size()); ++i) {
        Image1[static_cast<size_t>(i)]->setName("Image1");
        Image1[static_cast<size_t>(i)]->setIndex(i);
    }
}

// The VID view.
void ChannelModePage::createVidView(QWidget* page) {
    Frame2 = ui::Place<vb::Frame>(page, "Frame2", VidLeft, VidTop, VidWidth, VidHeight, "VID");
    // Columns run from the highest bit at the left, so column c shows bit 4 - c. The array holds
    // the addresses of the members, letting the loop fill them in that order.
    vb::Label** bits[5] = {&vid_bit_4, &vid_bit_3, &vid_bit_2, &vid_bit_1, &vid_bit_0};
    for (int c = 0; c < 5; ++c) {
        const int left = VidFirst + c * VidColumn;
        const QString n = QString::number(4 - c);
        vb::Label* column = ui::PlaceLabel(Frame2, "vid_column", n, left, 420, VidColumn, 330);
        column->setFontBold(true);
        column->setAlignment(2);
        vid_column[static_cast<size_t>(c)] = column;
        // The index is the column position, not the bit number: the heading "4" has index 0.
        vid_column[static_cast<size_t>(c)]->setIndex(static_cast<int16_t>(c));
        vb::Label* b = ui::PlaceLabel(Frame2, "vid_bit_" + n, "0", left + 60, 900, VidColumn - 120, 420);
        b->setFontBold(true);
        b->setAlignment(2);
        b->setBackStyle(1);
        b->setBackColor(vb::vbWindowBackground);
        b->setFontSize(12);
        b->setToolTipText("VID Bit " + n);
        *bits[c] = b;
    }
}

// Notifications.
void ChannelModePage::connectHandlers() {
    // Each tick reads registers, so stopping the timer is what stops the polling of the VID bits.
    connect(&timer_, &vb::Timer::Tick, this, &ChannelModePage::vid_channel_mode_Timer);
    connect(fan1_ain1_toggle, &TOGGLELib::Toggle::Click, this, &ChannelModePage::fan1_ain1_toggle_Click);
    // The element number is fixed in the lambda, because the signal is connected per switch and
    // the handler expects an index. Passing this as context ends the connection when the page
    // object is destroyed.
    connect(fan2_ain2_toggle[1], &TOGGLELib::Toggle::Click, this, [this] { fan2_ain2_toggle_Click(1); });
    connect(d2p_25V_toggle, &TOGGLELib::Toggle::Click, this, &ChannelModePage::d2p_25V_toggle_Click);
    connect(d2n_vccp2_toggle[0], &TOGGLELib::Toggle::Click, this, [this] { d2n_vccp2_toggle_Click(0); });
    connect(Vcc_33_5_toggle, &TOGGLELib::Toggle::Click, this, &ChannelModePage::Vcc_33_5_toggle_Click);
    connect(fan1_ain1_toggle, &TOGGLELib::Toggle::MouseMove, this, &ChannelModePage::fan1_ain1_toggle_MouseMove);
    connect(fan2_ain2_toggle[1], &TOGGLELib::Toggle::MouseMove, this,
            [this](int16_t b, int16_t s, float x, float y) { fan2_ain2_toggle_MouseMove(1, b, s, x, y); });
    connect(d2p_25V_toggle, &TOGGLELib::Toggle::MouseMove, this, &ChannelModePage::d2p_25V_toggle_MouseMove);
    connect(d2n_vccp2_toggle[0], &TOGGLELib::Toggle::MouseMove, this,
            [this](int16_t b, int16_t s, float x, float y) { d2n_vccp2_toggle_MouseMove(0, b, s, x, y); });
    connect(Vcc_33_5_toggle, &TOGGLELib::Toggle::MouseMove, this, &ChannelModePage::Vcc_33_5_toggle_MouseMove);
    for (vb::Image* im : Image1) {
        // Copied by value into the lambda; the loop variable is gone by the time the signal
        // arrives.
        const int16_t i = im->Index();
        connect(im, &vb::Image::MouseMove, this,
                [this, i](int16_t b, int16_t s, float x, float y) { Image1_MouseMove(i, b, s, x, y); });
    }
    connect(Label1, &vb::Label::MouseMove, this, &ChannelModePage::Label1_MouseMove);
    connect(Label7, &vb::Label::MouseMove, this, &ChannelModePage::Label7_MouseMove);
    connect(Label8, &vb::Label::MouseMove, this, &ChannelModePage::Label8_MouseMove);
    connect(Label9, &vb::Label::MouseMove, this, &ChannelModePage::Label9_MouseMove);
    connect(Label10, &vb::Label::MouseMove, this, &ChannelModePage::Label10_MouseMove);
    connect(Label11, &vb::Label::MouseMove, this, &ChannelModePage::Label11_MouseMove);
    connect(Label12, &vb::Label::MouseMove, this, &ChannelModePage::Label12_MouseMove);
    connect(Label13, &vb::Label::MouseMove, this, &ChannelModePage::Label13_MouseMove);
    connect(Label14, &vb::Label::MouseMove, this, &ChannelModePage::Label14_MouseMove);
    connect(Label15, &vb::Label::MouseMove, this, &ChannelModePage::Label15_MouseMove);
    connect(Label17, &vb::Label::MouseMove, this, &ChannelModePage::Label17_MouseMove);
}

// The labels around the switches, for code that treats them alike. The pointers are usable only
// once createPinLabels has run.
std::array<vb::Label*, 11> ChannelModePage::pinLabels() const {
    return {Label1, Label7, Label8, Label9, Label10, Label11, Label12, Label13, Label14, Label15, Label17};
}

// ---- Switches ---------------------------------------------------------------------------------------

void ChannelModePage::fan1_ain1_toggle_Click() {
    // The register is read afresh on each click, so the write changes this one bit and carries
    // over the others as the chip reports them.
    ReadRegisterAt(QVM3650::ChannelMode);
    const bool on = fan1_ain1_toggle->ToggleState();
    WriteRegisterAt(QVM3650::ChannelMode,
                    on ? (ValueRead | QVM3650::Fan1PinIsAin1) : (ValueRead & ~QVM3650::Fan1PinIsAin1));
}

// The index is ignored, as element 1 is the only one used. On clears the bit and selects the fan;
// off sets it and selects the analog input.
void ChannelModePage::fan2_ain2_toggle_Click(int16_t) {
    ReadRegisterAt(QVM3650::ChannelMode);
    const bool on = fan2_ain2_toggle[1]->ToggleState();
    WriteRegisterAt(QVM3650::ChannelMode,
                    on ? (ValueRead & ~QVM3650::Fan2PinIsAin2) : (ValueRead | QVM3650::Fan2PinIsAin2));
}

// On, the 5V side, sets the bit; off, the 3.3V side, clears it.
void ChannelModePage::Vcc_33_5_toggle_Click() {
    ReadRegisterAt(QVM3650::ChannelMode);
    const bool on = Vcc_33_5_toggle->ToggleState();
    WriteRegisterAt(QVM3650::ChannelMode, on ? (ValueRead | QVM3650::VccOn5V) : (ValueRead & ~QVM3650::VccOn5V));
}

// Both D2 switches stand for the single SecondDiode bit, as the diode takes both pins. Either one
// therefore passes itself as the source and the other as the one to bring into line.
void ChannelModePage::d2p_25V_toggle_Click() { SwitchD2(d2p_25V_toggle, d2n_vccp2_toggle[0]); }

void ChannelModePage::d2n_vccp2_toggle_Click(int16_t) { SwitchD2(d2n_vccp2_toggle[0], d2p_25V_toggle); }

// Applies the state of the clicked switch to its partner, the mode bit and the interrupt mask.
void ChannelModePage::SwitchD2(TOGGLELib::Toggle* mine, TOGGLELib::Toggle* other) {
    if (mine->ToggleState()) {
        other->setToggleState(true);
        // Each call reads its register again, so the two changes to IntMask2 add up instead of the
        // second overwriting the first.
        modifyRegister(QVM3650::ChannelMode, QVM3650::SecondDiode, 0);
        modifyRegister(QVM3650::IntMask2, QVM3650::IntVccp2, 0);
        modifyRegister(QVM3650::IntMask2, QVM3650::IntReserved2, QVM3650::Int12V);
    } else {
        // Switching off takes the mask first and the mode bit last, the opposite order to
        // switching on.
        modifyRegister(QVM3650::IntMask2, 0, QVM3650::IntVccp2);
        modifyRegister(QVM3650::IntMask2, 0, QVM3650::Int12V);
        other->setToggleState(false);
        modifyRegister(QVM3650::ChannelMode, 0, QVM3650::SecondDiode);
    }
}

// Sets the switches from a value the caller has already read; no register is accessed here. A
// value of 0 shows the second switch on, because its bit is inverted, and the other four off.
void ChannelModePage::ShowChannelMode(int value) {
    fan1_ain1_toggle->setToggleState((value & QVM3650::Fan1PinIsAin1) != 0);
    fan2_ain2_toggle[1]->setToggleState((value & QVM3650::Fan2PinIsAin2) == 0);
    d2p_25V_toggle->setToggleState((value & QVM3650::SecondDiode) != 0);
    d2n_vccp2_toggle[0]->setToggleState((value & QVM3650::SecondDiode) != 0);
    Vcc_33_5_toggle->setToggleState((value & QVM3650::VccOn5V) != 0);
}

// ---- VID view ---------------------------------------------------------------------------------------

void ChannelModePage::vid_channel_mode_Timer() { ShowVidBits(); }

// The five bits come from two registers: bits 0 to 3 from the low half of the first, and bit 4
// from bit 0 of the second. Reading 0x5A and then 0x81 shows 1 1010.
void ChannelModePage::ShowVidBits() {
    // The lambda looks at ValueRead when it is called, so the four low captions must be set before
    // the second read replaces the value.
    auto digit = [](int bit) { return (ValueRead >> bit) & 1 ? QStringLiteral("1") : QStringLiteral("0"); };
    ReadRegisterAt(QVM3650::VidFanDivisor);
    vid_bit_0->setCaption(digit(0));
    vid_bit_1->setCaption(digit(1));
    vid_bit_2->setCaption(digit(2));
    vid_bit_3->setCaption(digit(3));
    ReadRegisterAt(QVM3650::Vid4);
    vid_bit_4->setCaption(digit(0));
}

// ---- Pointer ----------------------------------------------------------------------------------------

void ChannelModePage::fan1_ain1_toggle_MouseMove(int16_t, int16_t, float, float) { customPointer(); }
// All five switches select the custom pointer. The labels and images around them select the
// default one, so moving from a switch onto a neighbour changes the pointer back.
void ChannelModePage::fan2_ain2_toggle_MouseMove(int16_t, int16_t, int16_t, float, float) { customPointer(); }
void ChannelModePage::d2p_25V_toggle_MouseMove(int16_t, int16_t, float, float) { customPointer(); }
void ChannelModePage::d2n_vccp2_toggle_MouseMove(int16_t, int16_t, int16_t, float, float) { customPointer(); }
void ChannelModePage::Vcc_33_5_toggle_MouseMove(int16_t, int16_t, float, float) { customPointer(); }

// One handler serves the chip and all the leads, so the index makes no difference here.
void ChannelModePage::Image1_MouseMove(int16_t, int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label1_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label7_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label8_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label9_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label10_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label11_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label12_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label13_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label14_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label15_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
void ChannelModePage::Label17_MouseMove(int16_t, int16_t, float, float) { defaultPointer(); }
