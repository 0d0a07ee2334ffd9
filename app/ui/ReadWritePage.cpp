/*
 * Builds the register page and runs it: the digits of the current register, two value boxes for
 * writing it, a switch for continuous reading and the list of registers to pick from. Choosing a
 * list entry makes core::SelectRegister the last step; digits, boxes and timer ticks then read or
 * write without naming a register. Values pass through the shared ValueRead and ValueToWrite, and
 * core::RefreshRegisterDisplay redraws after a read or write. The text colour of a list entry is
 * also its state: the handlers read it back to decide on the next mark.
 */
#include "ReadWritePage.h"

#include "Place.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <core/RegisterDisplay.h>
#include <core/RegisterMap.h>

#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Declarations;
using vb::Label;

namespace {

// ---- Layout, in twips on the page --------------------------------------------------------------
constexpr int Margin = 90;
constexpr int PageWidth = 11700;
constexpr int DigitsTop = Margin, DigitsHeight = 1710;
constexpr int DigitColumn = 1395;
// Each band starts one margin below the one before, so a changed height moves everything under it:
// the middle band starts at 90 + 1710 + 90 = 1890 and the lists at 1890 + 1560 + 90 = 3540.
constexpr int MiddleTop = DigitsTop + DigitsHeight + Margin, MiddleHeight = 1560;
constexpr int ListsTop = MiddleTop + MiddleHeight + Margin;
constexpr int HeaderHeight = 420;  // a panel's caption strip
constexpr int RowHeight = 375;
constexpr int EntryHeight = 300;
constexpr int ColumnPad = 150;       // around an entry column
constexpr int ListGap = 2 * Margin;  // between two list panels
constexpr float EntryFont = 8.25F;

// The list panels' columns, top to bottom.
struct ListPanel {
    const char* name;
    const char* caption;
    std::vector<std::vector<int16_t>> columns;
};
// Each number from 1 to 50 must stand here exactly once, because this table is what fills
// read_writedisplaytext, and connectHandlers uses those labels without a check. A column holds at
// most nine entries, the height the panels are made for. The count of six columns is also written
// into ListColumnWidths, and the order of the panels into createRegisterList.
const ListPanel ListPanels[] = {
    {"SSPanel5", "Other Settings", {{43, 44, 3, 4, 45, 40, 48, 7}}},
    {"SSPanel4", "Measured", {{11, 15, 18, 19, 17, 16, 12, 14, 13}, {38, 39, 41, 42, 46, 47, 49, 50, 10}}},
    {"SSPanel2",
     "Limits",
     {{26, 27, 32, 34, 1, 5, 36, 8}, {30, 31, 24, 25, 33, 35, 2, 6}, {37, 9, 28, 29, 20, 21, 22, 23}}},
};

constexpr vb::OLE_COLOR PanelBack = vb::RGB(236, 238, 242);
constexpr vb::OLE_COLOR HeaderText = vb::RGB(24, 40, 72);
constexpr vb::OLE_COLOR ListBack = vb::RGB(212, 216, 222);

vb::Label* MakeIndexed(QWidget* parent, const QString& name, int16_t index, const QString& caption, int left, int top,
                       int width, int height) {
    vb::Label* l = ui::PlaceLabel(parent, name, caption, left, top, width, height);
    l->setIndex(index);
    return l;
}

// Width in twips of the widest caption of a column, drawn bold.
int ColumnWidth(const QFont& font, const std::vector<int16_t>& column) {
    // Measured in bold because a clicked entry turns bold and does not wrap; a width taken from
    // the plain font would cut it off. Every number in the column must be known to
    // FindRegisterEntry, whose result is used unchecked.
    QFont bold = font;
    bold.setPointSizeF(EntryFont);
    bold.setBold(true);
    const QFontMetrics m(bold);
    int widest = 0;
    for (int16_t e : column)
        widest = std::max(widest, m.horizontalAdvance(QString::fromLatin1(core::FindRegisterEntry(e)->caption)));
    return vb::pixelsToTwips(widest) + 2 * ColumnPad;
}

// The widths of the list panels' columns: each column as wide as its widest caption in bold (and
// its panel's caption) needs, the rest of the page's width shared out evenly.
std::vector<std::vector<int>> ListColumnWidths(const QFont& font) {
    QFont headerFont = font;
    headerFont.setBold(true);
    std::vector<std::vector<int>> widths;
    int used = 0;
    for (const ListPanel& p : ListPanels) {
        std::vector<int>& w = widths.emplace_back();
        int sum = 0;
        for (const auto& column : p.columns) sum += w.emplace_back(ColumnWidth(font, column));
        const int header =
            vb::pixelsToTwips(QFontMetrics(headerFont).horizontalAdvance(QString::fromLatin1(p.caption))) + 480;
        // When the panel's caption needs more room than its columns, the last column takes the
        // difference: columns adding up to 1700 under a caption that needs 2000 make the last one
        // 300 wider.
        if (header > sum) w.back() += header - sum;
        for (int x : w) used += x;
    }
    // The width left after the margin and the two gaps is 11700 - 90 - 360 = 11250. If the columns
    // use 9450 of it, the remaining 1800 give each of the six another 300. With no room left the
    // share is 0 and the columns keep the width they need, even beyond the page.
    const int spare = std::max(0, PageWidth - Margin - 2 * ListGap - used) / 6;
    for (auto& w : widths)
        for (int& x : w) x += spare;
    return widths;
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

// Blanks are dropped wherever they stand, not just at the ends, so "1 2" is read as 12.
QString WithoutBlanks(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!IsBlank(c)) s.append(c);
    return s;
}

// A character that is no digit and a digit too large for the base both give -1: "9" is refused in
// base 8, "f" in base 10.
int DigitOf(QChar c, int base) {
    int d = -1;
    if (c >= u'0' && c <= u'9')
        d = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        d = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        d = c.unicode() - u'A' + 10;
    return d < base ? d : -1;
}

// The leading digits of s from position i in the base.
double LeadingDigits(const QString& s, qsizetype i, int base) {
    // The sum is a double so that a long row of digits grows very large instead of wrapping round
    // to a small value; ByteOf then refuses it. In base 16 "1Fg" gives 1 * 16 + 15 = 31 and stops
    // at the "g"; a text without leading digits gives 0.
    double v = 0;
    for (; i < s.size(); ++i) {
        const int d = DigitOf(s[i], base);
        if (d < 0) break;
        v = v * base + d;
    }
    return v;
}

QString DecimalText(int v) { return QString::number(v); }

}  // namespace

// The tab page becomes the parent, so this object goes with it. connectHandlers has to run last,
// since it connects labels, boxes and buttons made by each of the steps before it.
ReadWritePage::ReadWritePage(vb::Form& window, vb::Timer& Timer3, QWidget* page)
    : QObject(page), window_(window), timer_(Timer3) {
    createDigitPanel(page);
    createReadingPanel(page);
    createRegisterPanel(page);
    createWritePanel(page);
    createRegisterList(page);
    connectHandlers();
}

// Digit panel: the digits in a row, bit 7 leftmost, their names below.
void ReadWritePage::createDigitPanel(QWidget* page) {
    SSPanel3 = ui::PlacePanel(page, "SSPanel3", QString(), Margin, DigitsTop, PageWidth - Margin, DigitsHeight,
                              PanelBack, HeaderText);
    SSPanel3->setToolTipText(QString::fromLatin1(DigitTip));
    // Slots 0 to 7 of bitname hold the names of the bits; 9, 20 and 21 are fixed captions kept in
    // the same array, which is why MainFormView::bitname gives out 0 to 7 alone.
    bitname[9] = MakeIndexed(SSPanel3, "bitname", 9, "(Click Digits)", 150, 90, 3000, 270);
    bitname[9]->setFontSize(8);
    bitname[9]->setForeColor(vb::RGB(96, 96, 96));
    // Centres the row of digits: the panel is 11610 wide and the eight columns take 11160, which
    // leaves about 225 on each side.
    const int digitsLeft = (SSPanel3->Width() - 8 * DigitColumn) / 2;
    vb::Label** digits[8] = {&bit7, &bit6, &bit5, &bit4, &bit3, &bit2, &bit1, &bit0};
    for (int k = 0; k < 8; ++k) {
        // k counts columns from the left and b is the bit shown there: k = 0 is bit 7 and k = 7 is
        // bit 0. The digits array follows the same order, so each label lands in the member of its
        // own bit.
        const int b = 7 - k;
        const int left = digitsLeft + k * DigitColumn;
        Label* d =
            ui::PlaceLabel(SSPanel3, QStringLiteral("bit%1").arg(b), "0", left + 330, 330, DigitColumn - 660, 690);
        d->setBackStyle(1);
        d->setBackColor(vb::vbWhite);
        d->setForeColor(DigitColour);
        d->setFontSize(22);
        d->setFontBold(true);
        d->setAlignment(2);
        d->setWordWrap(false);
        d->setFrameShape(QFrame::StyledPanel);
        d->setMousePointer(vb::vbCustom);
        *digits[k] = d;
        Label* n = MakeIndexed(SSPanel3, "bitname", static_cast<int16_t>(b), QStringLiteral("Bit %1").arg(b), left + 30,
                               1080, DigitColumn - 60, 540);
        n->setFontSize(8);
        n->setAlignment(2);
        bitname[static_cast<size_t>(b)] = n;
    }
}

// "Read/Write": the continuous-reading switch and its state.
void ReadWritePage::createReadingPanel(QWidget* page) {
    SSPanel38 =
        ui::PlacePanel(page, "SSPanel38", "Read/Write", Margin, MiddleTop, 3030, MiddleHeight, PanelBack, HeaderText);
    SSRibbon5 = ui::Place<Threed::SSRibbon>(SSPanel38, "SSRibbon5", 195, 540, 2640, 420, "Read Continuously");
    // Starts with the "off" text because Timer3 is silent until the switch turns it on.
    SSPanel7 = ui::Place<Threed::SSPanel>(SSPanel38, "SSPanel7", 195, 1035, 2640, 375, QString::fromLatin1(ReadingOff));
    SSPanel7->setBevelOuter(Threed::ssInset);
    SSPanel7->setBackColor(vb::vbWhite);
}

// Register type and address.
void ReadWritePage::createRegisterPanel(QWidget* page) {
    SSPanel13 =
        ui::PlacePanel(page, "SSPanel13", QString(), 3210, MiddleTop, 4500, MiddleHeight, PanelBack, HeaderText);
    Label* typeCaption = ui::PlaceLabel(SSPanel13, "Label2", "Current Register Type:", 180, 165, 4140, 300);
    typeCaption->setFontBold(true);
    current_reg_type_label = ui::PlaceLabel(SSPanel13, "current_reg_type_label", "Configuration", 180, 480, 4140, 300);
    current_reg_type_label->setWordWrap(false);
    Label* addressCaption = ui::PlaceLabel(SSPanel13, "Label6", "Current Register Address:", 180, 900, 3000, 300);
    addressCaption->setFontBold(true);
    addressCaption->setWordWrap(false);
    current_reg_address_label = ui::PlaceLabel(SSPanel13, "current_reg_address_label", "0", 3210, 900, 420, 300);
    current_reg_address_label->setFontBold(true);
    current_reg_address_label->setWordWrap(false);
    ui::PlaceLabel(SSPanel13, "Label16", "(Hex)", 3660, 900, 720, 300)->setWordWrap(false);
}

// "Write": the two value boxes.
void ReadWritePage::createWritePanel(QWidget* page) {
    SSPanel37 = ui::PlacePanel(page, "SSPanel37", "Write", 7800, MiddleTop, PageWidth - 7800, MiddleHeight, PanelBack,
                               HeaderText);
    bitname[20] = MakeIndexed(SSPanel37, "bitname", 20, "Hex", 210, 585, 570, 300);
    bitname[21] = MakeIndexed(SSPanel37, "bitname", 21, "Dec", 210, 1035, 570, 300);
    Text6 = ui::Place<vb::TextBox>(SSPanel37, "Text6", 810, 525, 1050, 375);
    Text6->setText("00");
    Text7 = ui::Place<vb::TextBox>(SSPanel37, "Text7", 810, 975, 1050, 375);
    Text7->setText("00");
    Command4 = ui::Place<vb::CommandButton>(SSPanel37, "Command4", 1980, 510, 1755, 405, "Press to update");
    Command5 = ui::Place<vb::CommandButton>(SSPanel37, "Command5", 1980, 960, 1755, 405, "Press to update");
    // Both buttons start in the colour for a written value. The boxes got their "00" before
    // connectHandlers ran, so the Change handlers did not see it and cannot mark the buttons as
    // changed.
    for (vb::CommandButton* c : {Command4, Command5}) c->setBackColor(FaceWritten);
}

// The register list: three panels of columns over the page's width (see ListColumnWidths), the
// hidden entry 0 on "Measured".
void ReadWritePage::createRegisterList(QWidget* page) {
    const std::vector<std::vector<int>> widths = ListColumnWidths(page->font());
    // Room for the caption strip, nine rows and a little space below: 420 + 3375 + 150 = 3945. It
    // is the same for the three panels, however short their columns are.
    const int listsHeight = HeaderHeight + 9 * RowHeight + 150;
    // In the order of ListPanels, since both are walked with the same k.
    Threed::SSPanel** panels[3] = {&SSPanel5, &SSPanel4, &SSPanel2};
    int left = Margin;
    for (size_t k = 0; k < 3; ++k) {
        const ListPanel& p = ListPanels[k];
        int width = 0;
        for (int w : widths[k]) width += w;
        Threed::SSPanel* panel =
            ui::PlacePanel(page, p.name, p.caption, left, ListsTop, width, listsHeight, PanelBack, HeaderText);
        *panels[k] = panel;
        createListColumns(panel, p.columns, widths[k]);
        left += width + ListGap;
    }
    // Entry 0 gives the array a real label in slot 0, so entry(0) and the view answer a control
    // and not an unset pointer. It stays out of sight and connectHandlers skips it. SSPanel4 must
    // exist by now, so this follows the loop.
    Label* hidden = MakeIndexed(SSPanel4, "read_writedisplaytext", 0, QString::fromLatin1(core::HiddenEntryCaption), 0,
                                0, 1200, EntryHeight);
    hidden->setVisible(false);
    read_writedisplaytext[0] = hidden;
    read_writedisplaytext[43]->setMousePointer(vb::vbIconPointer);
}

// A list panel's entries, column by column from the left, a rule between two columns.
void ReadWritePage::createListColumns(QWidget* panel, const std::vector<std::vector<int16_t>>& columns,
                                      const std::vector<int>& widths) {
    int x = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) {
            auto* rule = new QFrame(panel);
            rule->setFrameShape(QFrame::VLine);
            rule->setFrameShadow(QFrame::Sunken);
            // The rule is a plain Qt frame without the twips Move of the other controls, so its
            // place is converted to pixels by hand. It is two pixels wide and straddles the border
            // between the columns.
            rule->setGeometry(vb::twipsToPixels(x) - 1, vb::twipsToPixels(HeaderHeight + 60), 2,
                              vb::twipsToPixels(9 * RowHeight));
        }
        // Row n, counted from 0, starts at 480 + 375 * n. The ninth one starts at 3480 and ends at
        // 3780, inside the 3945 of the panel.
        int top = HeaderHeight + 60;
        for (int16_t e : columns[c]) {
            Label* l =
                MakeIndexed(panel, "read_writedisplaytext", e, QString::fromLatin1(core::FindRegisterEntry(e)->caption),
                            x + ColumnPad, top, widths[c] - 2 * ColumnPad + 30, EntryHeight);
            l->setWordWrap(false);
            l->setFontSize(EntryFont);
            l->setForeColor(core::MarkPlainRegister);
            l->QLabel::setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            read_writedisplaytext[static_cast<size_t>(e)] = l;
            top += RowHeight;
        }
        x += widths[c];
    }
}

// Notifications.
void ReadWritePage::connectHandlers() {
    // The number is captured by value, so each connection keeps its own bit; a reference to the
    // loop variable would be dangling by the time of the click.
    for (int b = 0; b < 8; ++b) connect(bit(b), &Label::Click, this, [this, b] { bit_Click(b); });
    connect(bit6, &Label::MouseMove, this, &ReadWritePage::bit6_MouseMove);
    connect(bit7, &Label::MouseMove, this, &ReadWritePage::bit7_MouseMove);
    connect(Command4, &vb::CommandButton::Click, this, &ReadWritePage::Command4_Click);
    connect(Command5, &vb::CommandButton::Click, this, &ReadWritePage::Command5_Click);
    connect(Text6, &vb::TextBox::Change, this, &ReadWritePage::Text6_Change);
    connect(Text7, &vb::TextBox::Change, this, &ReadWritePage::Text7_Change);
    for (int16_t i = 1; i <= 50; ++i) {
        Label* l = read_writedisplaytext[static_cast<size_t>(i)];
        connect(l, &Label::Click, this, [this, i] { read_writedisplaytext_Click(i); });
        connect(l, &Label::MouseMove, this,
                [this, i](int16_t b, int16_t s, float x, float y) { read_writedisplaytext_MouseMove(i, b, s, x, y); });
    }
    connect(SSRibbon5, &Threed::SSRibbon::Click, this, &ReadWritePage::SSRibbon5_Click);
    connect(&timer_, &vb::Timer::Tick, this, &ReadWritePage::Timer3_Timer);
    connect(SSPanel38, &Threed::SSPanel::MouseMove, this, &ReadWritePage::SSPanel38_MouseMove);
    connect(SSPanel13, &Threed::SSPanel::MouseMove, this, &ReadWritePage::SSPanel13_MouseMove);
    connect(SSPanel37, &Threed::SSPanel::MouseMove, this, &ReadWritePage::SSPanel37_MouseMove);
    connect(SSPanel4, &Threed::SSPanel::MouseMove, this, &ReadWritePage::SSPanel4_MouseMove);
    connect(SSPanel2, &Threed::SSPanel::MouseMove, this, &ReadWritePage::SSPanel2_MouseMove);
    connect(SSPanel5, &Threed::SSPanel::MouseMove, this, &ReadWritePage::SSPanel5_MouseMove);
    connect(SSPanel7, &Threed::SSPanel::Click, this, &ReadWritePage::SSPanel7_Click);
}

vb::Label* ReadWritePage::bit(int i) const {
    switch (i) {
    case 0: return bit0;
    case 1: return bit1;
    case 2: return bit2;
    case 3: return bit3;
    case 4: return bit4;
    case 5: return bit5;
    case 6: return bit6;
    case 7: return bit7;
    default: return nullptr;
    }
}

vb::Label* ReadWritePage::entry(int i) const {
    return i >= 0 && i <= 50 ? read_writedisplaytext[static_cast<size_t>(i)] : nullptr;
}

// ---- Value readings --------------------------------------------------------------------------------

double ReadWritePage::HexValue(const QString& text) { return LeadingDigits(WithoutBlanks(text), 0, 16); }

double ReadWritePage::Val(const QString& text) {
    const QString s = WithoutBlanks(text);
    // Reads the prefixed forms first: "&H1F" gives 31 and "&O17" gives 15. An "&" followed by
    // anything else falls through to the decimal part, finds no digit there and gives 0.
    if (s.size() >= 2 && s[0] == u'&') {
        const QChar p = s[1].toUpper();
        if (p == u'H') return LeadingDigits(s, 2, 16);
        if (p == u'O') return LeadingDigits(s, 2, 8);
    }
    // Sign, digits, point and digits, exponent: the longest prefix that fits.
    qsizetype i = 0;
    QString number;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) number.append(s[i++]);
    QString whole, fraction;
    while (i < s.size() && DigitOf(s[i], 10) >= 0) whole.append(s[i++]);
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && DigitOf(s[i], 10) >= 0) fraction.append(s[i++]);
    }
    // A lone sign or point is no number. A point with digits on just one side is accepted, and the
    // missing side becomes "0" below: ".5" turns into "0.5e0".
    if (whole.isEmpty() && fraction.isEmpty()) return 0;
    int exponent = 0;
    if (i < s.size() && (s[i].toUpper() == u'E' || s[i].toUpper() == u'D')) {
        // j looks ahead without moving i, and the exponent counts only once a digit follows. "5e"
        // and "5e+" therefore give 5, while "-1.5e2x" is put together as "-1.5e2" and gives -150.
        qsizetype j = i + 1;
        int sign = 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) sign = s[j++] == u'-' ? -1 : 1;
        if (j < s.size() && DigitOf(s[j], 10) >= 0) {
            // The cap is applied at each digit, so even a very long exponent cannot overflow the
            // int; 100000 is already far beyond what a double can hold.
            for (; j < s.size() && DigitOf(s[j], 10) >= 0; ++j)
                exponent = std::min(exponent * 10 + DigitOf(s[j], 10), 100000);
            exponent *= sign;
        }
    }
    number += (whole.isEmpty() ? QStringLiteral("0") : whole) + u'.' +
              (fraction.isEmpty() ? QStringLiteral("0") : fraction) + u'e' + QString::number(exponent);
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (ok) return v;
    // Out of the double's range: too large, or too small to be anything but zero.
    const QString digits = whole + fraction;
    // The place of the first nonzero digit relative to the point, shifted by the exponent, tells
    // the two cases apart. "1e400" gives 1 - 0 + 400 = 401, which is positive and so infinite;
    // "1e-400" gives -399 and so 0. ByteOf refuses the infinite result later.
    const qsizetype first = digits.indexOf(QRegularExpression(QStringLiteral("[1-9]")));
    if (first < 0 || whole.size() - first + exponent <= 0) return 0;
    return number.startsWith(u'-') ? -HUGE_VAL : HUGE_VAL;
}

std::optional<int16_t> ReadWritePage::ByteOf(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);  // halves to even
    if (r < 0 || r > 255) return std::nullopt;
    return static_cast<int16_t>(r);
}

// ---- Bit digits -------------------------------------------------------------------------------------

void ReadWritePage::bit_Click(int b) {
    vb::Label* digit = bit(b);
    if (!digit) return;
    const int mask = 1 << b;
    // Reads the register afresh so that the seven other bits are written back as the chip holds
    // them now, not as they were last drawn. The digit on screen decides the direction: for bit 3
    // the mask is 8, so a "1" shown over 0x5A writes 0x52, and a "0" over 0x52 writes 0x5A.
    LinkNewComPort::ReadRegister();
    if (digit->Caption() == QStringLiteral("1")) {
        digit->setCaption("0");
        ValueToWrite = static_cast<int16_t>(ValueRead & ~mask & 0xFF);
    } else {
        digit->setCaption("1");
        ValueToWrite = static_cast<int16_t>((ValueRead | mask) & 0xFF);
    }
    LinkNewComPort::WriteRegister();
    // Read back after the write so that the digits show what the register really holds; a bit the
    // chip did not take returns to its old digit.
    LinkNewComPort::ReadRegister();
    core::RefreshRegisterDisplay();
}

void ReadWritePage::bit6_MouseMove(int16_t, int16_t, float, float) { window_.setMousePointer(vb::vbCustom); }
void ReadWritePage::bit7_MouseMove(int16_t, int16_t, float, float) { window_.setMousePointer(vb::vbCustom); }

// ---- Value boxes ---------------------------------------------------------------------------------------

void ReadWritePage::WriteValueBox(std::optional<int16_t> value, vb::TextBox* other, QString (*show)(int)) {
    // An empty value means the text gave no byte from 0 to 255. The message is all that happens
    // then: the register, the other box and both button colours stay as they are.
    if (!value) {
        vb::MsgBox(QString::fromLatin1(RangeText), vb::vbOKOnly | vb::vbExclamation, QString::fromLatin1(RangeTitle));
        return;
    }
    // ShowWrittenValue is 1 only while this write draws, also when the bus call fails.
    struct Showing {
        Showing() { ShowWrittenValue = 1; }
        ~Showing() { ShowWrittenValue = 0; }
    } showing;
    // Unlike bit_Click this does not read the register back; the drawing runs with
    // ShowWrittenValue set.
    ValueToWrite = *value;
    LinkNewComPort::WriteRegister();
    core::RefreshRegisterDisplay();
    other->setText(show(ValueToWrite));
    // The colours come last because setText on the other box can run its Change handler, which
    // marks that box's button as changed although both boxes now show the written value.
    Command4->setBackColor(FaceWritten);
    Command5->setBackColor(FaceWritten);
}

// Each button reads its own box and fills the other in the other notation: "1F" in the hexadecimal
// box writes 31 and puts "31" into the decimal one. "100" is 256 there and brings up the range
// message; an empty box counts as 0 and is written.
void ReadWritePage::Command4_Click() { WriteValueBox(ByteOf(HexValue(Text6->Text())), Text7, DecimalText); }

void ReadWritePage::Command5_Click() { WriteValueBox(ByteOf(Val(Text7->Text())), Text6, core::HexText); }

void ReadWritePage::Text6_Change() { Command4->setBackColor(FaceChanged); }
void ReadWritePage::Text7_Change() { Command5->setBackColor(FaceChanged); }

// ---- Register list ---------------------------------------------------------------------------------------

void ReadWritePage::read_writedisplaytext_Click(int16_t Index) {
    // Set before HighlightRegisterItem, which takes no argument and has to find the new choice in
    // the shared variable.
    SelectedRegisterItem = Index;
    core::HighlightRegisterItem();
    if (vb::Label* e = Index >= 1 ? entry(Index) : nullptr) {
        // The colour is read after HighlightRegisterItem, so a change made there counts. A hovered
        // entry, the usual case under the mouse, becomes selected and hovered; a plain, a selected
        // or a selected and hovered one becomes hovered. The first two kinds, hovered and plain,
        // also turn bold. Entry 0 is left out, and a colour outside these four stays.
        const vb::OLE_COLOR c = e->ForeColor();
        if (c == core::MarkSelected) {
            e->setForeColor(core::MarkHover);
        } else if (c == core::MarkPlainRegister || c == core::MarkHover) {
            e->setForeColor(c == core::MarkHover ? core::MarkSelectedHover : core::MarkHover);
            e->setFontBold(true);
        } else if (c == core::MarkSelectedHover) {
            e->setForeColor(core::MarkHover);
        }
    }
    core::SelectRegister();
}

void ReadWritePage::read_writedisplaytext_MouseMove(int16_t Index, int16_t, int16_t, float, float) {
    window_.setMousePointer(vb::vbCustom);
    HoverItem = Index;
    // The pointer can pass from one entry straight to the next without touching the panel between
    // them, so the entry left behind loses its hover mark here: hovered goes back to plain,
    // selected and hovered to selected. SelectedRegisterItem then follows the pointer, not just
    // clicks.
    if (SelectedRegisterItem != Index) {
        if (vb::Label* old = entry(SelectedRegisterItem)) {
            if (old->ForeColor() == core::MarkHover)
                old->setForeColor(core::MarkPlainRegister);
            else if (old->ForeColor() == core::MarkSelectedHover)
                old->setForeColor(core::MarkSelected);
        }
        SelectedRegisterItem = Index;
    }
    // Further moves over the same entry find a hover colour already set and change nothing.
    if (vb::Label* e = entry(Index)) {
        if (e->ForeColor() == core::MarkPlainRegister)
            e->setForeColor(core::MarkHover);
        else if (e->ForeColor() == core::MarkSelected)
            e->setForeColor(core::MarkSelectedHover);
    }
}

// ---- Continuous reading ----------------------------------------------------------------------------------

void ReadWritePage::SSRibbon5_Click() {
    if (SSRibbon5->SwitchValue()) {
        // The interval has to be given as well as the enabling, since the timer is made with 0, at
        // which it stays silent.
        timer_.setInterval(1);
        timer_.setEnabled(true);
        SSPanel7->setCaption(QString::fromLatin1(ReadingOn));
    } else {
        timer_.setEnabled(false);
        SSPanel7->setCaption(QString::fromLatin1(ReadingOff));
    }
}

void ReadWritePage::Timer3_Timer() {
    // Each tick costs a bus read and a redraw for the register selected at that moment, so
    // choosing another entry while this runs takes effect with the next tick.
    LinkNewComPort::ReadRegister();
    core::RefreshRegisterDisplay();
}

// ---- Pointer leaving the list --------------------------------------------------------------------------------

void ReadWritePage::move_mouse_away_readwrite() {
    window_.setMousePointer(vb::vbDefault);
    // HoverItem is shared with the Visual Display tab, so it goes through the range check of
    // entry(). It is not cleared afterwards; a second call finds the plain or selected colour and
    // leaves it alone.
    vb::Label* e = entry(HoverItem);
    if (!e) return;
    if (e->ForeColor() == core::MarkSelectedHover) e->setForeColor(core::MarkSelected);
    if (e->ForeColor() == core::MarkHover) e->setForeColor(core::MarkPlainRegister);
}

// The panels that hold the entries are connected too: a move they report themselves is over their
// bare surface, which means that the pointer has left the entry.
void ReadWritePage::SSPanel38_MouseMove(int16_t, int16_t, float, float) { move_mouse_away_readwrite(); }
void ReadWritePage::SSPanel13_MouseMove(int16_t, int16_t, float, float) { move_mouse_away_readwrite(); }
void ReadWritePage::SSPanel37_MouseMove(int16_t, int16_t, float, float) { move_mouse_away_readwrite(); }
void ReadWritePage::SSPanel4_MouseMove(int16_t, int16_t, float, float) { move_mouse_away_readwrite(); }
void ReadWritePage::SSPanel2_MouseMove(int16_t, int16_t, float, float) { move_mouse_away_readwrite(); }
void ReadWritePage::SSPanel5_MouseMove(int16_t, int16_t, float, float) { move_mouse_away_readwrite(); }
void ReadWritePage::SSPanel7_Click() { move_mouse_away_readwrite(); }
