/*
 * Ties the numbered entries of the register list to chip addresses, descriptions and the names of
 * their eight bits. SelectRegister takes the entry number from Declarations::SelectedRegisterItem,
 * looks it up in RegisterMap, labels the page, stores the address in
 * Declarations::RegisterAddress, and then has the register read and drawn. The tables are
 * constant; what changes from one selection to the next is held in Declarations and in the
 * window's captions.
 */
#include "core/RegisterMap.h"

#include "core/Declarations.h"
#include "core/MainView.h"
#include "core/RegisterDisplay.h"
#include "core/Registers.h"

#include <controls/vb.h>

namespace core {

// The rows have to stay in entry order without gaps, because FindRegisterEntry goes straight to
// index entry - 1 and does not compare the entry number in the row. Entry 40, for instance, is
// found at index 39. A row put in the middle shifts the ones after it, so their numbers must move
// too.
const std::array<RegisterEntry, RegisterEntryCount> RegisterMap = {{
    {1, QVM3650::IntTempTripPoint, "Int. Temp. Trip", "Internal Temp. Hardware Trip Point", BitNameSet::Plain},
    {2, QVM3650::ExtTempTripPoint, "Ext. Temp.Trip ", "External Temp. Hardware Trip Point", BitNameSet::Plain},
    {3, QVM3650::Test, "Test Register", "Test Register", BitNameSet::Plain},
    {4, QVM3650::ChannelMode, "Channel Mode", "Channel Mode", BitNameSet::ChannelMode},
    {5, QVM3650::IntTempTrip, "Int. Temp. Trip", "Internal temp. hardware trip.", BitNameSet::Plain},
    {6, QVM3650::ExtTempTrip, "Ext. Temp.Trip ", "External temp. hardware trip.", BitNameSet::Plain},
    {7, QVM3650::AnalogOutput, "Analog Output", "Analog output", BitNameSet::Plain},
    {8, QVM3650::Ain1Low, "AIN1 Low Limit", "AIN1 low limit", BitNameSet::Plain},
    {9, QVM3650::Ain2Low, "AIN2 Low Limit", "AIN2 low limit", BitNameSet::Plain},
    {10, QVM3650::V2V5, "2.5V/Ext.Temp 2 ", "2.5V Measured", BitNameSet::Plain},
    {11, QVM3650::Vccp1, "Vccp1 ", "Vccp1 Measured", BitNameSet::Plain},
    {12, QVM3650::Vcc, "Vcc ", "Vcc Measured", BitNameSet::Plain},
    {13, QVM3650::V5, "5V ", "5V Measured", BitNameSet::Plain},
    {14, QVM3650::V12, "12V ", "12V Measured", BitNameSet::Plain},
    {15, QVM3650::Vccp2, "Vccp2", "Vccp2 Measured", BitNameSet::Plain},
    {16, QVM3650::ExtTemp, "Ext. Temp. ", "External Temp. Measured", BitNameSet::Plain},
    {17, QVM3650::IntTemp, "Int. Temp. ", "Internal Temp. Measured", BitNameSet::Plain},
    {18, QVM3650::Fan1Ain1, "FAN1/AIN1 ", "FAN1/AIN1 Measured", BitNameSet::Plain},
    {19, QVM3650::Fan2Ain2, "FAN2/AIN1 ", "FAN1/AIN1 Measured", BitNameSet::Plain},
    {20, QVM3650::V2V5High, "2.5V/Ext.Temp. High", "2.5V/External Temp. High Limit", BitNameSet::Plain},
    {21, QVM3650::V2V5Low, "2.5V/Ext.Temp. Low", "2.5V/External Temp. Low Limit", BitNameSet::Plain},
    {22, QVM3650::Vccp1High, "Vccp1 High", "Vccp1 High Limit", BitNameSet::Plain},
    {23, QVM3650::Vccp1Low, "Vccp1 Low", "Vccp1 Low Limit", BitNameSet::Plain},
    {24, QVM3650::VccHigh, "Vcc High", "Vcc High Limit", BitNameSet::Plain},
    {25, QVM3650::VccLow, "Vcc Low", "Vcc Low Limit", BitNameSet::Plain},
    {26, QVM3650::V5High, "5V High", "5V High Limit", BitNameSet::Plain},
    {27, QVM3650::V5Low, "5V Low", "5V Low Limit", BitNameSet::Plain},
    {28, QVM3650::V12High, "12V High", "12V High Limit", BitNameSet::Plain},
    {29, QVM3650::V12Low, "12V Low", "12V Low Limit", BitNameSet::Plain},
    {30, QVM3650::Vccp2High, "Vccp2 High", "Vccp2 High Limit", BitNameSet::Plain},
    {31, QVM3650::Vccp2Low, "Vccp2 Low", "Vccp2 Low Limit", BitNameSet::Plain},
    {32, QVM3650::ExtTempHigh, "Ext.Temp High", "External Temp. High Limit", BitNameSet::Plain},
    {33, QVM3650::ExtTempLow, "Ext.Temp.Low", "External Temp. Low Limit", BitNameSet::Plain},
    {34, QVM3650::IntTempHigh, "Int.Temp.High", "Internal Temp. High Limit", BitNameSet::Plain},
    {35, QVM3650::IntTempLow, "Int.Temp.Low", "Internal Temp. Low Limit", BitNameSet::Plain},
    {36, QVM3650::Fan1Ain1High, "AIN1/Fan1 High", "AIN1/FAN1 High Limit", BitNameSet::Plain},
    {37, QVM3650::Fan2Ain2High, "AIN/Fan2 High", "AIN2/FAN2 High Limit", BitNameSet::Plain},
    {38, QVM3650::CompanyId, "Company ID", "Company ID", BitNameSet::Plain},
    {39, QVM3650::Revision, "Revision", "Revision Number", BitNameSet::Revision},
    {40, QVM3650::Config1, "Configuration 1", "Configuration register 1", BitNameSet::Config1},
    {41, QVM3650::IntStatus1, "INT Status 1", "INT status register 1", BitNameSet::IntStatus1},
    {42, QVM3650::IntStatus2, "INT Status 2", "INT status register 2", BitNameSet::IntStatus2},
    {43, QVM3650::IntMask1, "INT Mask 1", "INT mask register 1", BitNameSet::IntMask1},
    {44, QVM3650::IntMask2, "INT Mask 2", "INT mask register 2", BitNameSet::IntMask2},
    {45, QVM3650::ChassisClear, "Chassis Clear", "Chassis Intrusion clear register ", BitNameSet::Plain},
    {46, QVM3650::VidFanDivisor, "VID 0-3/Fan Divisor", "VID 0-3/Fan Divisor register 1", BitNameSet::VidFanDivisor},
    {47, QVM3650::Vid4, "VID 4", "VID 4 register 2", BitNameSet::Vid4},
    {48, QVM3650::Config2, "Configuration 2", "Configuration register 2", BitNameSet::Config2},
    {49, QVM3650::IntStatusMirror1, "INT Status Mirror 1", "INT status mirror 1", BitNameSet::IntStatus1},
    {50, QVM3650::IntStatusMirror2, "INT Status Mirror 2", "INT status mirror 2", BitNameSet::IntStatus2},
}};

const char* const HiddenEntryCaption = "Company ID";

namespace {

// BitNames indexes this by the integer value of BitNameSet, so the rows must keep the order of
// that enum; the row comments name the enumerator meant. Within a row the names run from bit 0 to
// bit 7, the opposite of the order in which the digits are read on the page.
const std::array<std::array<const char*, 8>, BitNameSetCount> Sets = {{
    /* Plain */ {{"Bit 0", "Bit 1", "Bit 2", "Bit 3", "Bit 4", "Bit 5", "Bit 6", "Bit 7"}},
    /* ChannelMode */ {{"Fan1/AIN1", "FAN2/AIN2", "2.5V,Vccp/D2", "Int Vcc", "IRQ0 EN", "IRQ1EN", "IRQ2EN", "VID/IRQ"}},
    /* Config1 */
    {{"START", "INT Enable", "THERM Enable", "INT Clear", "RESET", "Reserved", "THERM CLR", "Initialisation"}},
    /* IntStatus1 */ {{"2.5V/ExtTemp", "Vccp1", "Vcc", "5V", "Int. Temp.", "Ext. Temp.", "FAN1/AIN1", "FAN2/AIN2"}},
    /* IntStatus2 */ {{"12V", "Vccp2", "Reserved", "Reserved", "Chassis", "Therm. INT", "D1 Fault", "D2 Fault"}},
    /* IntMask1 */ {{"2.5V/ExtTemp", "Vccp1", "Vcc", "5V", "Int. Temp.", "Ext. Temp.", "FAN1/AIN1", "FAN2/AIN2"}},
    /* IntMask2 */ {{"12V", "Vccp2", "Reserved", "Reserved", "Chassis", "Therm.", "D1 Fault", "D2 Fault"}},
    /* VidFanDivisor */ {{"VID", "VID", "VID", "VID", "FAN1 Divisor", "FAN1 Divisor.", "FAN2 Divisor", "FAN2 Divisor"}},
    /* Vid4 */ {{"VID 4", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved"}},
    /* Config2 */
    {{"Thrm.INTmask", "Amb.Temp/fan", "Remote Temp/fan", "THERM INT mode", "Reserved", "Reserved", "IRQ3 EN",
      "IRQ4 EN"}},
    /* Revision */ {{"Bit 0", "Bit 1", "Bit 2", "Bit 3", "Reserved", "Reserved", "Reserved", "Reserved"}},
}};

}  // namespace

// The enum value is used as an index without a range check, so the argument has to be a real
// enumerator. The reference points into the static table and stays valid for the whole run.
const std::array<const char*, 8>& BitNames(BitNameSet set) { return Sets[static_cast<int>(set)]; }

// Entries count from 1: entry 1 gives row 0 and entry 50 gives row 49. Numbers such as 0, 51 or -3
// give null, which SelectRegister relies on to recognise an entry outside the list.
const RegisterEntry* FindRegisterEntry(int entry) {
    if (entry < 1 || entry > RegisterEntryCount) return nullptr;
    return &RegisterMap[entry - 1];
}

// Overwrites all eight captions, so no name from the previously shown register is left behind.
// View() throws when no window has been set.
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

// An entry outside the list leaves the labels and RegisterAddress alone, yet the read still takes
// place, so the register chosen last is read again.
void SelectRegister() {
    if (const RegisterEntry* e = FindRegisterEntry(Declarations::SelectedRegisterItem)) {
        SetBitNames(e->bitNames);
        View().current_reg_type_label()->setCaption(QString::fromLatin1(e->description));
        // Has to come before ReadAndShowRegister, which takes no argument and reads whatever
        // address is stored here.
        Declarations::RegisterAddress = e->address;
    }
    // The read must precede the refresh, since the digits are normally drawn from the ValueRead it
    // fills. While ShowWrittenValue is not 0 the digits show ValueToWrite instead, even though a
    // fresh value was read.
    ReadAndShowRegister();
    RefreshRegisterDisplay();
}

}  // namespace core
