#include "core/RegisterMap.h"

#include "core/Declarations.h"
#include "core/MainView.h"
#include "core/RegisterDisplay.h"

#include <controls/vb.h>

namespace core {

const std::array<RegisterEntry, RegisterEntryCount> RegisterMap = {{
    {1, 0x13, "Int. Temp. Trip", "Internal Temp. Hardware Trip Point", BitNameSet::Plain},
    {2, 0x14, "Ext. Temp.Trip ", "External Temp. Hardware Trip Point", BitNameSet::Plain},
    {3, 0x15, "Test Register", "Test Register", BitNameSet::Plain},
    {4, 0x16, "Channel Mode", "Channel Mode", BitNameSet::ChannelMode},
    {5, 0x17, "Int. Temp. Trip", "Internal temp. hardware trip.", BitNameSet::Plain},
    {6, 0x18, "Ext. Temp.Trip ", "External temp. hardware trip.", BitNameSet::Plain},
    {7, 0x19, "Analog Output", "Analog output", BitNameSet::Plain},
    {8, 0x1A, "AIN1 Low Limit", "AIN1 low limit", BitNameSet::Plain},
    {9, 0x1B, "AIN2 Low Limit", "AIN2 low limit", BitNameSet::Plain},
    {10, 0x20, "2.5V/Ext.Temp 2 ", "2.5V Measured", BitNameSet::Plain},
    {11, 0x21, "Vccp1 ", "Vccp1 Measured", BitNameSet::Plain},
    {12, 0x22, "Vcc ", "Vcc Measured", BitNameSet::Plain},
    {13, 0x23, "5V ", "5V Measured", BitNameSet::Plain},
    {14, 0x24, "12V ", "12V Measured", BitNameSet::Plain},
    {15, 0x25, "Vccp2", "Vccp2 Measured", BitNameSet::Plain},
    {16, 0x26, "Ext. Temp. ", "External Temp. Measured", BitNameSet::Plain},
    {17, 0x27, "Int. Temp. ", "Internal Temp. Measured", BitNameSet::Plain},
    {18, 0x28, "FAN1/AIN1 ", "FAN1/AIN1 Measured", BitNameSet::Plain},
    {19, 0x29, "FAN2/AIN1 ", "FAN1/AIN1 Measured", BitNameSet::Plain},
    {20, 0x2B, "2.5V/Ext.Temp. High", "2.5V/External Temp. High Limit", BitNameSet::Plain},
    {21, 0x2C, "2.5V/Ext.Temp. Low", "2.5V/External Temp. Low Limit", BitNameSet::Plain},
    {22, 0x2D, "Vccp1 High", "Vccp1 High Limit", BitNameSet::Plain},
    {23, 0x2E, "Vccp1 Low", "Vccp1 Low Limit", BitNameSet::Plain},
    {24, 0x2F, "Vcc High", "Vcc High Limit", BitNameSet::Plain},
    {25, 0x30, "Vcc Low", "Vcc Low Limit", BitNameSet::Plain},
    {26, 0x31, "5V High", "5V High Limit", BitNameSet::Plain},
    {27, 0x32, "5V Low", "5V Low Limit", BitNameSet::Plain},
    {28, 0x33, "12V High", "12V High Limit", BitNameSet::Plain},
    {29, 0x34, "12V Low", "12V Low Limit", BitNameSet::Plain},
    {30, 0x35, "Vccp2 High", "Vccp2 High Limit", BitNameSet::Plain},
    {31, 0x36, "Vccp2 Low", "Vccp2 Low Limit", BitNameSet::Plain},
    {32, 0x37, "Ext.Temp High", "External Temp. High Limit", BitNameSet::Plain},
    {33, 0x38, "Ext.Temp.Low", "External Temp. Low Limit", BitNameSet::Plain},
    {34, 0x39, "Int.Temp.High", "Internal Temp. High Limit", BitNameSet::Plain},
    {35, 0x3A, "Int.Temp.Low", "Internal Temp. Low Limit", BitNameSet::Plain},
    {36, 0x3B, "AIN1/Fan1 High", "AIN1/FAN1 High Limit", BitNameSet::Plain},
    {37, 0x3C, "AIN/Fan2 High", "AIN2/FAN2 High Limit", BitNameSet::Plain},
    {38, 0x3E, "Company ID", "Company ID", BitNameSet::Plain},
    {39, 0x3F, "Revision", "Revision Number", BitNameSet::Revision},
    {40, 0x40, "Configuration 1", "Configuration register 1", BitNameSet::Config1},
    {41, 0x41, "INT Status 1", "INT status register 1", BitNameSet::IntStatus1},
    {42, 0x42, "INT Status 2", "INT status register 2", BitNameSet::IntStatus2},
    {43, 0x43, "INT Mask 1", "INT mask register 1", BitNameSet::IntMask1},
    {44, 0x44, "INT Mask 2", "INT mask register 2", BitNameSet::IntMask2},
    {45, 0x46, "Chassis Clear", "Chassis Intrusion clear register ", BitNameSet::Plain},
    {46, 0x47, "VID 0-3/Fan Divisor", "VID 0-3/Fan Divisor register 1", BitNameSet::VidFanDivisor},
    {47, 0x49, "VID 4", "VID 4 register 2", BitNameSet::Vid4},
    {48, 0x4A, "Configuration 2", "Configuration register 2", BitNameSet::Config2},
    {49, 0x4C, "INT Status Mirror 1", "INT status mirror 1", BitNameSet::IntStatus1},
    {50, 0x4D, "INT Status Mirror 2", "INT status mirror 2", BitNameSet::IntStatus2},
}};

const char* const HiddenEntryCaption = "Company ID";

namespace {

const std::array<std::array<const char*, 8>, BitNameSetCount> Sets = {{
    /* Plain */ {{"Bit 0", "Bit 1", "Bit 2", "Bit 3", "Bit 4", "Bit 5", "Bit 6", "Bit 7"}},
    /* ChannelMode */ {{"Fan1/AIN1", "FAN2/AIN2", "2.5V,Vccp/D2", "Int Vcc", "IRQ0 EN", "IRQ1EN", "IRQ2EN", "VID/IRQ"}},
    /* Config1 */ {{"START", "INT Enable", "THERM Enable", "INT Clear", "RESET", "Reserved", "THERM CLR", "Initialisation"}},
    /* IntStatus1 */ {{"2.5V/ExtTemp", "Vccp1", "Vcc", "5V", "Int. Temp.", "Ext. Temp.", "FAN1/AIN1", "FAN2/AIN2"}},
    /* IntStatus2 */ {{"12V", "Vccp2", "Reserved", "Reserved", "Chassis", "Therm. INT", "D1 Fault", "D2 Fault"}},
    /* IntMask1 */ {{"2.5V/ExtTemp", "Vccp1", "Vcc", "5V", "Int. Temp.", "Ext. Temp.", "FAN1/AIN1", "FAN2/AIN2"}},
    /* IntMask2 */ {{"12V", "Vccp2", "Reserved", "Reserved", "Chassis", "Therm.", "D1 Fault", "D2 Fault"}},
    /* VidFanDivisor */ {{"VID", "VID", "VID", "VID", "FAN1 Divisor", "FAN1 Divisor.", "FAN2 Divisor", "FAN2 Divisor"}},
    /* Vid4 */ {{"VID 4", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved"}},
    /* Config2 */ {{"Thrm.INTmask", "Amb.Temp/fan", "Remote Temp/fan", "THERM INT mode", "Reserved", "Reserved", "IRQ3 EN", "IRQ4 EN"}},
    /* Revision */ {{"Bit 0", "Bit 1", "Bit 2", "Bit 3", "Reserved", "Reserved", "Reserved", "Reserved"}},
}};

}  // namespace

const std::array<const char*, 8>& BitNames(BitNameSet set) { return Sets[static_cast<int>(set)]; }

const RegisterEntry* FindRegisterEntry(int entry) {
    if (entry < 1 || entry > RegisterEntryCount) return nullptr;
    return &RegisterMap[entry - 1];
}

void SetBitNames(BitNameSet set) {
    const auto& names = BitNames(set);
    for (int i = 0; i < 8; ++i) View().bitname(i)->setCaption(QString::fromLatin1(names[i]));
}

void SetBitNamesPlain() { SetBitNames(BitNameSet::Plain); }
void SetBitNamesChannelMode() { SetBitNames(BitNameSet::ChannelMode); }
void SetBitNamesConfig1() { SetBitNames(BitNameSet::Config1); }
void SetBitNamesIntStatus1() { SetBitNames(BitNameSet::IntStatus1); }
void SetBitNamesIntStatus2() { SetBitNames(BitNameSet::IntStatus2); }
void SetBitNamesIntMask1() { SetBitNames(BitNameSet::IntMask1); }
void SetBitNamesIntMask2() { SetBitNames(BitNameSet::IntMask2); }
void SetBitNamesVidFanDivisor() { SetBitNames(BitNameSet::VidFanDivisor); }
void SetBitNamesVid4() { SetBitNames(BitNameSet::Vid4); }
void SetBitNamesConfig2() { SetBitNames(BitNameSet::Config2); }
void SetBitNamesRevision() { SetBitNames(BitNameSet::Revision); }

void SelectRegister() {
    if (const RegisterEntry* e = FindRegisterEntry(Declarations::SelectedRegisterItem)) {
        SetBitNames(e->bitNames);
        View().current_reg_type_label()->setCaption(QString::fromLatin1(e->description));
        Declarations::RegisterAddress = e->address;
    }
    ReadAndShowRegister();
    RefreshRegisterDisplay();
}

}  // namespace core
