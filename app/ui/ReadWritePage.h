// The "Read/Write" tab of the main window: the register list in three panels, the selected
// register's bit digits and names, its type and address, the two value boxes and the
// continuous-reading switch. Owns every handler of the page.
#pragma once

#include <controls/controls.h>

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class ReadWritePage : public QObject {
    Q_OBJECT
public:
    // Builds the controls on page (a child of window) and connects them; Timer3's ticks run
    // Timer3_Timer.
    ReadWritePage(vb::Form& window, vb::Timer& Timer3, QWidget* page);

    // ---- Controls -------------------------------------------------------------------------
    Threed::SSPanel* SSPanel38;   // "Read/Write"
    Threed::SSRibbon* SSRibbon5;  // continuous reading
    Threed::SSPanel* SSPanel7;    // continuous-reading state
    Threed::SSPanel* SSPanel3;    // bit digits
    vb::Label* bit7;
    vb::Label* bit6;
    vb::Label* bit5;
    vb::Label* bit4;
    vb::Label* bit3;
    vb::Label* bit2;
    vb::Label* bit1;
    vb::Label* bit0;
    std::array<vb::Label*, 22> bitname{};  // elements 0..7, 9, 20, 21
    Threed::SSPanel* SSPanel13;            // register type and address
    vb::Label* current_reg_type_label;
    vb::Label* current_reg_address_label;
    Threed::SSPanel* SSPanel37;  // "Write"
    vb::TextBox* Text6;          // hexadecimal
    vb::CommandButton* Command4;
    vb::TextBox* Text7;  // decimal
    vb::CommandButton* Command5;
    Threed::SSPanel* SSPanel5;                           // "Other Settings"
    Threed::SSPanel* SSPanel4;                           // "Measured"
    Threed::SSPanel* SSPanel2;                           // "Limits"
    std::array<vb::Label*, 51> read_writedisplaytext{};  // element 0 hidden

    // The digit of bit i (0..7); nullptr outside.
    vb::Label* bit(int i) const;

    // Texts of the page.
    static constexpr const char* DigitTip = "Press any of these Digits to write to the QVT2870";
    static constexpr const char* ReadingOn = "Continuous Reading is On";
    static constexpr const char* ReadingOff = "Continuous Reading is Off";
    // The message shown when a value-box number lies outside 0..255.
    static constexpr const char* RangeTitle = "QVM3650 Evaluation Software";
    static constexpr const char* RangeText =
        "A register takes values from 0 to 255 (hexadecimal 0 to FF). The value was not written.";

    // Faces of Command4 and Command5.
    static constexpr vb::OLE_COLOR FaceWritten = vb::RGB(0, 255, 0);
    static constexpr vb::OLE_COLOR FaceChanged = vb::RGB(255, 0, 0);
    static constexpr vb::OLE_COLOR DigitColour = vb::RGB(0, 0, 255);

    // ---- Value readings ---------------------------------------------------------------------
    // The hexadecimal box: blanks, tabs and line feeds ignored; the leading hexadecimal digits.
    static double HexValue(const QString& text);
    // The decimal box, Basic's Val: blanks, tabs and line feeds ignored; sign, digits, point,
    // exponent (E or D); &H and &O prefixes; 0 when no number starts the text.
    static double Val(const QString& text);
    // v rounded to the nearest integer, halves to even, when that lies in 0..255.
    static std::optional<int16_t> ByteOf(double v);

    // ---- Handlers ---------------------------------------------------------------------------
    // The bit digits, one family: bit b (0..7) clicked.
    void bit_Click(int b);
    void bit0_Click() { bit_Click(0); }
    void bit1_Click() { bit_Click(1); }
    void bit2_Click() { bit_Click(2); }
    void bit3_Click() { bit_Click(3); }
    void bit4_Click() { bit_Click(4); }
    void bit5_Click() { bit_Click(5); }
    void bit6_Click() { bit_Click(6); }
    void bit7_Click() { bit_Click(7); }
    void bit6_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void bit7_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

    void Command4_Click();
    void Command5_Click();
    void Text6_Change();
    void Text7_Change();

    void read_writedisplaytext_Click(int16_t Index);
    void read_writedisplaytext_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);

    void SSRibbon5_Click();
    void Timer3_Timer();

    // The pointer leaves the list for a panel of the page.
    void move_mouse_away_readwrite();
    void SSPanel38_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void SSPanel13_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void SSPanel37_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void SSPanel4_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void SSPanel2_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void SSPanel5_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void SSPanel7_Click();

private:
    // Steps of the constructor, in the order they run (the order the controls are made in).
    void createDigitPanel(QWidget* page);
    void createReadingPanel(QWidget* page);
    void createRegisterPanel(QWidget* page);
    void createWritePanel(QWidget* page);
    void createRegisterList(QWidget* page);
    void createListColumns(QWidget* panel, const std::vector<std::vector<int16_t>>& columns,
                           const std::vector<int>& widths);
    void connectHandlers();

    // Writes a value-box byte; the other box shows it through show.
    void WriteValueBox(std::optional<int16_t> value, vb::TextBox* other, QString (*show)(int));
    vb::Label* entry(int i) const;  // 0..50, else nullptr

    vb::Form& window_;
    vb::Timer& timer_;
};
