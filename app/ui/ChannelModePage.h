// The "Channel Mode/VID " tab of the main window: five switches for the mode bits of the
// Channel Mode register beside a pin diagram, and the live view of the five VID bits.
#pragma once

#include <controls/controls.h>

#include <QObject>

#include <array>
#include <cstdint>

class ChannelModePage : public QObject {
    Q_OBJECT
public:
    // Builds the controls on page (a child of window) and connects them; vid_channel_mode's
    // ticks run vid_channel_mode_Timer.
    ChannelModePage(vb::Form& window, vb::Timer& vid_channel_mode, QWidget* page);

    // ---- Controls -------------------------------------------------------------------------
    vb::Frame* Frame1;  // "Channel Mode Register"
    TOGGLELib::Toggle* fan1_ain1_toggle;
    std::array<TOGGLELib::Toggle*, 2> fan2_ain2_toggle{};  // element 1 only
    TOGGLELib::Toggle* d2p_25V_toggle;
    std::array<TOGGLELib::Toggle*, 1> d2n_vccp2_toggle{};  // element 0
    TOGGLELib::Toggle* Vcc_33_5_toggle;
    // The pin diagram: the chip (element 0) and the lead of each switch row (1..5).
    std::array<vb::Image*, 6> Image1{};
    vb::Label* Label1;   // "FAN 2"
    vb::Label* Label7;   // "AIN 2"
    vb::Label* Label8;   // "FAN 1"
    vb::Label* Label9;   // "AIN 1"
    vb::Label* Label10;  // "3.3V"
    vb::Label* Label11;  // "5V"
    vb::Label* Label12;  // "Vcc"
    vb::Label* Label13;  // "2.5V"
    vb::Label* Label14;  // "D2+"
    vb::Label* Label15;  // "Vccp2"
    vb::Label* Label17;  // "D2-"

    vb::Frame* Frame2;                       // "VID"
    std::array<vb::Label*, 5> vid_column{};  // the column headings, "4" .. "0" from the left
    vb::Label* vid_bit_4;
    vb::Label* vid_bit_3;
    vb::Label* vid_bit_2;
    vb::Label* vid_bit_1;
    vb::Label* vid_bit_0;

    // ---- Switches ---------------------------------------------------------------------------
    void fan1_ain1_toggle_Click();
    void fan2_ain2_toggle_Click(int16_t Index);
    void d2p_25V_toggle_Click();
    void d2n_vccp2_toggle_Click(int16_t Index);
    void Vcc_33_5_toggle_Click();
    // The switches from a Channel Mode value, through their states only (no handler runs).
    void ShowChannelMode(int value);

    // ---- VID view ---------------------------------------------------------------------------
    void vid_channel_mode_Timer();
    void ShowVidBits();

    // ---- Pointer ----------------------------------------------------------------------------
    void fan1_ain1_toggle_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void fan2_ain2_toggle_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void d2p_25V_toggle_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void d2n_vccp2_toggle_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void Vcc_33_5_toggle_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Image1_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void Label1_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label7_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label8_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label9_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label10_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label11_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label12_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label13_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label14_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label15_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void Label17_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

    // The pin labels of the diagram, in the order of the members above.
    std::array<vb::Label*, 11> pinLabels() const;

private:
    // Steps of the constructor, in the order they run (the order the controls are made in).
    void createSwitches();
    void createPinLabels();
    void createDiagram();
    void createVidView(QWidget* page);
    void connectHandlers();

    // The two D2 switches: mine was switched, other follows it.
    void SwitchD2(TOGGLELib::Toggle* mine, TOGGLELib::Toggle* other);
    void customPointer() { window_.setMousePointer(vb::vbCustom); }
    void defaultPointer() { window_.setMousePointer(vb::vbDefault); }

    vb::Form& window_;
    vb::Timer& timer_;
};
