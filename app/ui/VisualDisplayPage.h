// The "Visual Display" tab of the main window: the chart panel with the view headings and the
// strip chart, the bargraph panel with the channel entries, their interrupt lights and the limit
// gauge, the chassis light with the intrusion label, the analog-output slider and EasySetup.
// Owns the polling tick, the interrupt lights, the gauge editing and the limit write-back.
#pragma once

#include <controls/controls.h>

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>

class VisualDisplayPage : public QObject {
    Q_OBJECT
public:
    // Builds the controls on page (a child of window) and connects them; window's visual_timer
    // ticks run visual_timer_Timer.
    VisualDisplayPage(vb::Form& window, vb::Timer& visual_timer, QWidget* page);

    // ---- Controls -------------------------------------------------------------------------
    Threed::SSPanel* SSPanel1;                       // "Graph"
    Threed::SSPanel* SSPanel6;                       // "Bargraph"
    std::array<vb::Label*, 15> visualdisplaytext{};  // no element 13
    STRIPLib::Strip* Strip2;
    LGAUGELib::LGauge* limits_gauge;
    std::array<TOGGLELib::Toggle*, 12> SSPanel11{};  // interrupt lights
    vb::Label* Intrusion;                            // element 13 of its array
    SLIDERLib::GSlider* aout_slider;
    Threed::SSCommand* Command1;  // "EasySetup"

    // ---- Polling tick and lights ------------------------------------------------------------
    // Told of every chart sample after it is added (empty: nobody).
    std::function<void(int16_t trace, double value)> sampleAdded;

    void visual_timer_Timer();
    // From ValueRead just read from INT Status 1 (0x41); no register access.
    void ShowInterruptStatus1();
    // From ValueRead just read from INT Status 2 (0x42); then reads 0x4D for the chassis light.
    void ShowInterruptStatus2();
    // External 2's channel routine: mode 0 shows its reading on the gauge (the tick's call).
    void read_externaltemp2_bargraph_stats(int16_t mode = 0);

    // ---- Limit gauge ----------------------------------------------------------------------
    void limits_gauge_ElementMoving();
    void printer_port_bargraph_move();  // synchronise and clamp, then write back
    void SMBus_bargraph_move();         // synchronise and clamp only
    void limits_gauge_ElementMoved();   // writes back on the SMBus medium
    void limits_gauge_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

    // Write-side conversions of the limit write-back, each giving a code 0..255.
    // floor(v / (C / 255)); above 255 gives 255, below 0 gives 0.
    static int16_t VoltageLimitCode(double v, double C);
    // floor(1350000 / (v x divisor)); above 255, or v at or below 0, gives 255.
    static int16_t FanLimitCount(double rpm, int divisor);
    // v rounded half to even, taken within -128..127, in the 8-bit two's-complement form.
    static int16_t TemperatureLimitCode(double v);
    // Fixed point of the clamps: counts of 1/10000, rounded half to even.
    static int64_t ToFixed(double v);

    // ---- List, panels, lights: pointer and hover ------------------------------------------
    void visualdisplaytext_Click(int16_t Index);
    void visualdisplaytext_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void move_mouse_away();
    void SSPanel1_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void SSPanel6_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void SSPanel11_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void SSPanel11_Click(int16_t Index);

    // ---- EasySetup, analog output, intrusion clear (VisualDisplayPage_Setup.cpp) -------------
    void Command1_Click();
    void aout_slider_PortWrite();
    void aout_slider_SMBusWrite();
    void Intrusion_Click();
    void aout_slider_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

private:
    // Steps of the constructor, in the order they run (the order the controls are made in).
    void createChartPanel(QWidget* page);
    void createBargraphPanel(QWidget* page);
    void createOutputAndSetup();
    void createLimitGauge();
    void connectHandlers();

    void SynchroniseGauge();
    void ClampLowLimitPointer();
    void ClampHighLimitPointer();
    double KeepLimitPointersApart(int16_t other, int16_t dragged, int side);
    void LimitWriteBack();
    void SetLight(int light, bool on);           // written on every call
    void SetLightIfDiffers(int light, bool on);  // written only when it shows otherwise

    vb::Form& window_;
    vb::Timer& timer_;
};
