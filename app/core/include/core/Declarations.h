// Shared state of the main program: register context, bus selection and display state.
// One instance for the program, zero at start.
#pragma once

#include <cstdint>

namespace Declarations {

// Register context.
extern int16_t RegisterAddress;
extern int16_t ValueRead;
extern int16_t ValueToWrite;

// Bus selection (set by the wizard's Finish).
extern int16_t BusMedium;
extern int16_t PrinterPortAddress;
extern int16_t ChipAddress;

// Display state.
extern int16_t SelectedVisualItem;
extern int16_t SelectedRegisterItem;
extern int16_t ShowWrittenValue;
extern int16_t SelectedChannel;
extern int16_t ChartMode;
extern int16_t Fan1Divisor;
extern int16_t Fan2Divisor;
extern int16_t HoverItem;

// Channel-mode flags (0 or 1) and the start-bit notice flag.
extern uint8_t Fan1IsFan;
extern uint8_t Fan2IsFan;
extern uint8_t D2Mode;
extern uint8_t VccIs3V3;
extern uint8_t StartBitNoticeShown;

// Sets every variable back to zero (for tests).
void Reset();

}  // namespace Declarations
