/*
 * Programs the chip with one fixed setup on a click, writes the analog output from the slider and
 * clears the chassis latch. Command1_Click keeps the shared Declarations flags and the labels in
 * step with the mode it writes, then picks the Vccp1 limits from the VID code read back. Each read
 * leaves its result in the shared ValueRead, which the next read replaces.
 */
#include "VisualDisplayPage.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <core/Registers.h>

#include <cmath>
#include <cstdint>

using namespace Declarations;
using LinkNewComPort::ReadRegisterAt;
using LinkNewComPort::WriteRegisterAt;

namespace {

// Vccp1 limit codes by VID code 0..30 (code 31: no core).
struct VidLimits {
    uint8_t low;   // Vccp1Low
    uint8_t high;  // Vccp1High
};
// Indexed directly by the VID code, so 31 must be turned away before the lookup. Both bounds fall
// up to code 15, jump up at 16 and fall again.
constexpr VidLimits VidLimitTable[31] = {
    {0x82, 0x9F}, {0x7F, 0x9C}, {0x7C, 0x98}, {0x79, 0x94}, {0x75, 0x90}, {0x72, 0x8C}, {0x6F, 0x88}, {0x6C, 0x84},
    {0x69, 0x80}, {0x65, 0x7C}, {0x62, 0x78}, {0x5F, 0x74}, {0x5C, 0x70}, {0x58, 0x6C}, {0x55, 0x69}, {0x52, 0x65},
    {0xDF, 0xFF}, {0xD9, 0xFF}, {0xD3, 0xFF}, {0xCC, 0xFA}, {0xC6, 0xF2}, {0xBF, 0xEA}, {0xB9, 0xE2}, {0xB2, 0xDA},
    {0xAC, 0xD3}, {0xA6, 0xCB}, {0x9F, 0xC3}, {0x99, 0xBB}, {0x92, 0xB3}, {0x8C, 0xAB}, {0x85, 0xA3},
};
constexpr int NoCore = 31;

// The fixed limits, in the order written.
struct Limit {
    int reg;
    int value;
};
// Vccp1 is absent because its limits depend on the VID code. The temperature codes are two's
// complement, so 0x5A is 90 degrees.
constexpr Limit FixedLimits[] = {
    {QVM3650::Fan2Ain2High, 0xA8}, {QVM3650::Ain2Low, 0x89},     {QVM3650::Fan1Ain1High, 0xA9},
    {QVM3650::V2V5High, 0xD3},     {QVM3650::V2V5Low, 0xAB},     {QVM3650::VccHigh, 0xD3},
    {QVM3650::VccLow, 0xAB},       {QVM3650::V5High, 0xD3},      {QVM3650::V5Low, 0xAB},
    {QVM3650::V12High, 0xD3},      {QVM3650::V12Low, 0xAB},      {QVM3650::Vccp2High, 0x8C},
    {QVM3650::Vccp2Low, 0x72},     {QVM3650::ExtTempHigh, 0x5A}, {QVM3650::ExtTempLow, 0x00},
    {QVM3650::IntTempHigh, 0x5A},  {QVM3650::IntTempLow, 0x00},
};

// The slider's position as a register value: nearest whole number, halves to even.
int16_t SliderValue(double position) { return static_cast<int16_t>(std::nearbyint(position)); }

}  // namespace

void VisualDisplayPage::Command1_Click() {
    WriteRegisterAt(QVM3650::Config1, 0x03);
    WriteRegisterAt(QVM3650::ChannelMode, 0x02);
    WriteRegisterAt(QVM3650::VidFanDivisor, 0x50);

    visualdisplaytext[3]->setCaption("Fan 1");
    visualdisplaytext[4]->setCaption("AIN 2");
    visualdisplaytext[14]->setVisible(false);
    SSPanel11[11]->setVisible(false);
    // Set by hand to match the 0x02 written to ChannelMode: only bit 1 is set, so input 2 is
    // analog and the rest keep their default roles.
    Fan1IsFan = 1;
    Fan2IsFan = 0;
    D2Mode = 0;
    VccIs3V3 = 1;

    WriteRegisterAt(QVM3650::AnalogOutput, 0xFF);
    aout_slider->setSliderPosition(255);

    for (const Limit& l : FixedLimits) WriteRegisterAt(l.reg, l.value);
    WriteRegisterAt(QVM3650::IntMask1, 0x00);
    WriteRegisterAt(QVM3650::IntMask2, 0x00);

    visualdisplaytext_Click(1);
    visualdisplaytext_Click(12);

    ReadRegisterAt(QVM3650::VidFanDivisor);
    // Must be taken before the second read replaces ValueRead. Low bits 0x0D and a top bit of 1
    // give 0x1D, entry 29, so the limits become 0x8C and 0xAB.
    int vid = ValueRead & QVM3650::Vid0To3;
    ReadRegisterAt(QVM3650::Vid4);
    vid |= (ValueRead & QVM3650::Vid4Bit) << 4;
    if (vid == NoCore) {
        vb::MsgBox("VID bits indicate No Core, Vccp Limits not Set", vb::vbOKOnly, "Warning");
    } else {
        WriteRegisterAt(QVM3650::Vccp1Low, VidLimitTable[vid].low);
        WriteRegisterAt(QVM3650::Vccp1High, VidLimitTable[vid].high);
    }

    visualdisplaytext[7]->setVisible(true);
    SSPanel11[1]->setVisible(true);
    visualdisplaytext[9]->setVisible(true);
    SSPanel11[5]->setVisible(true);
    visualdisplaytext[2]->setVisible(true);
}

// Acts on medium 1 only, as aout_slider_SMBusWrite does on medium 0, so at most one of the two
// writes for a given medium.
void VisualDisplayPage::aout_slider_PortWrite() {
    if (BusMedium != 1) return;
    WriteRegisterAt(QVM3650::AnalogOutput, SliderValue(aout_slider->SliderPosition()));
}

void VisualDisplayPage::aout_slider_SMBusWrite() {
    if (BusMedium != 0) return;
    WriteRegisterAt(QVM3650::AnalogOutput, SliderValue(aout_slider->SliderPosition()));
}

void VisualDisplayPage::Intrusion_Click() { WriteRegisterAt(QVM3650::ChassisClear, QVM3650::ClearChassis); }

void VisualDisplayPage::aout_slider_MouseMove(int16_t, int16_t, float, float) { window_.setMousePointer(vb::vbCustom); }
