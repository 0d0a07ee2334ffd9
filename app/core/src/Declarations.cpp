/*
 * Defines the variables through which register access, conversions and display code hand values to
 * each other.
 */
#include "core/Declarations.h"

namespace Declarations {

int16_t RegisterAddress = 0;
int16_t ValueRead = 0;
int16_t ValueToWrite = 0;
int16_t BusMedium = 0;
int16_t PrinterPortAddress = 0;
int16_t ChipAddress = 0;
int16_t SelectedVisualItem = 0;
int16_t SelectedRegisterItem = 0;
int16_t ShowWrittenValue = 0;
int16_t SelectedChannel = 0;
int16_t ChartMode = 0;
// Stays 0 until a divisor is stored; FanSpeed takes 0 as 1.
int16_t Fan1Divisor = 0;
int16_t Fan2Divisor = 0;
int16_t HoverItem = 0;
uint8_t Fan1IsFan = 0;
uint8_t Fan2IsFan = 0;
uint8_t D2Mode = 0;
uint8_t VccIs3V3 = 0;
uint8_t StartBitNoticeShown = 0;

// Leaves the bus-library object and the help window handle as they are, since they live elsewhere.
void Reset() {
    RegisterAddress = ValueRead = ValueToWrite = 0;
    BusMedium = PrinterPortAddress = ChipAddress = 0;
    SelectedVisualItem = SelectedRegisterItem = ShowWrittenValue = 0;
    SelectedChannel = ChartMode = Fan1Divisor = Fan2Divisor = HoverItem = 0;
    Fan1IsFan = Fan2IsFan = D2Mode = VccIs3V3 = StartBitNoticeShown = 0;
}

}  // namespace Declarations
