#include "VisualDisplayPage.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>

#include <cmath>
#include <cstdint>

using namespace Declarations;

namespace {

// Vccp1 limit codes by VID code 0..30 (code 31: no core).
struct VidLimits {
    uint8_t low;   // 0x2E
    uint8_t high;  // 0x2D
};
constexpr VidLimits VidLimitTable[31] = {
    {0x82, 0x9F}, {0x7F, 0x9C}, {0x7C, 0x98}, {0x79, 0x94}, {0x75, 0x90}, {0x72, 0x8C}, {0x6F, 0x88},
    {0x6C, 0x84}, {0x69, 0x80}, {0x65, 0x7C}, {0x62, 0x78}, {0x5F, 0x74}, {0x5C, 0x70}, {0x58, 0x6C},
    {0x55, 0x69}, {0x52, 0x65}, {0xDF, 0xFF}, {0xD9, 0xFF}, {0xD3, 0xFF}, {0xCC, 0xFA}, {0xC6, 0xF2},
    {0xBF, 0xEA}, {0xB9, 0xE2}, {0xB2, 0xDA}, {0xAC, 0xD3}, {0xA6, 0xCB}, {0x9F, 0xC3}, {0x99, 0xBB},
    {0x92, 0xB3}, {0x8C, 0xAB}, {0x85, 0xA3},
};
constexpr int NoCore = 31;

void writeRegister(int reg, int value) {
    RegisterAddress = static_cast<int16_t>(reg);
    ValueToWrite = static_cast<int16_t>(value);
    LinkNewComPort::WriteRegister();
}

void readRegister(int reg) {
    RegisterAddress = static_cast<int16_t>(reg);
    LinkNewComPort::ReadRegister();
}

// The fixed limits, in the order written.
struct Limit {
    int reg;
    int value;
};
constexpr Limit FixedLimits[] = {
    {0x3C, 0xA8}, {0x1B, 0x89}, {0x3B, 0xA9}, {0x2B, 0xD3}, {0x2C, 0xAB}, {0x2F, 0xD3},
    {0x30, 0xAB}, {0x31, 0xD3}, {0x32, 0xAB}, {0x33, 0xD3}, {0x34, 0xAB}, {0x35, 0x8C},
    {0x36, 0x72}, {0x37, 0x5A}, {0x38, 0x00}, {0x39, 0x5A}, {0x3A, 0x00},
};

// The slider's position as a register value: nearest whole number, halves to even.
int16_t SliderValue(double position) { return static_cast<int16_t>(std::nearbyint(position)); }

}  // namespace

void VisualDisplayPage::Command1_Click() {
    writeRegister(0x40, 0x03);
    writeRegister(0x16, 0x02);
    writeRegister(0x47, 0x50);

    visualdisplaytext[3]->setCaption("Fan 1");
    visualdisplaytext[4]->setCaption("AIN 2");
    visualdisplaytext[14]->setVisible(false);
    SSPanel11[11]->setVisible(false);
    Fan1IsFan = 1;
    Fan2IsFan = 0;
    D2Mode = 0;
    VccIs3V3 = 1;

    writeRegister(0x19, 0xFF);
    aout_slider->setSliderPosition(255);

    for (const Limit& l : FixedLimits) writeRegister(l.reg, l.value);
    writeRegister(0x43, 0x00);
    writeRegister(0x44, 0x00);

    visualdisplaytext_Click(1);
    visualdisplaytext_Click(12);

    readRegister(0x47);
    int vid = ValueRead & 0x0F;
    readRegister(0x49);
    vid |= (ValueRead & 0x01) << 4;
    if (vid == NoCore) {
        vb::MsgBox("VID bits indicate No Core, Vccp Limits not Set", vb::vbOKOnly, "Warning");
    } else {
        writeRegister(0x2E, VidLimitTable[vid].low);
        writeRegister(0x2D, VidLimitTable[vid].high);
    }

    visualdisplaytext[7]->setVisible(true);
    SSPanel11[1]->setVisible(true);
    visualdisplaytext[9]->setVisible(true);
    SSPanel11[5]->setVisible(true);
    visualdisplaytext[2]->setVisible(true);
}

void VisualDisplayPage::aout_slider_PortWrite() {
    if (BusMedium != 1) return;
    RegisterAddress = 0x19;
    ValueToWrite = SliderValue(aout_slider->SliderPosition());
    LinkNewComPort::WriteRegister();
}

void VisualDisplayPage::aout_slider_SMBusWrite() {
    if (BusMedium != 0) return;
    RegisterAddress = 0x19;
    ValueToWrite = SliderValue(aout_slider->SliderPosition());
    LinkNewComPort::WriteRegister();
}

void VisualDisplayPage::Intrusion_Click() { writeRegister(0x46, 0x80); }

void VisualDisplayPage::aout_slider_MouseMove(int16_t, int16_t, float, float) {
    window_.setMousePointer(vb::vbCustom);
}
